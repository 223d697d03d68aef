// Writing the tree into an archive: each node's member goes in whole, its
// data copied unchanged from the archive it was loaded from, or taken from
// its file on disk.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_attrs.h"
#include "osdep/paths.h"
#include "pass/update_context.h"
#include "pass/write_member.h"
#include "stream/copy_member.h"
#include "stream/member_records.h"
#include "tree/node_header.h"

namespace {

// Closes the member's source whatever way the writing ends.
struct SourceGuard {
    TARMEMBER* member;
    ~SourceGuard() {
        if (member->file) member->close();
        member->file = nullptr;
    }
};

int fail(TARMEMBER* m, int32_t code) {
    if (code != ERR_NONE) engine_state->error = code;
    report_error(m->name);
    return 0;
}

int write_node(TARFILE* archive, TREENODE* root, TREENODE* node) {
    const NodeHeader& record = *node->record;
    // Loaded members keep the archive they were read from; their stored
    // bytes, compressed or not, are copied as they are.
    const bool copied = record.archive && record.archive != archive;
    const int selector = archive->variant == VARIANT_UNIX_TAR ? MEMBER_PLAIN : member_selector;
    std::unique_ptr<TARMEMBER> m(copied ? new COPYTARMEMBER(record.archive) : new_member(archive, selector));
    alloc_check(m.get(), "member record");
    record.restore(*m);
    if ((m->nm1 & NM1_KIND_MASK) == 0) m->nm1 |= NM1_WHOLE;
    m->start_from = 0;
    m->done = 0;
    std::string name = node->path_to(root);
    if ((record.attr & FA_DIREC) && record.name_ends_in_separator()) name += PATH_SEP;
    // A member loaded from an archive is known by its stored name alone.
    if (!m->name[0]) std::snprintf(m->name, sizeof m->name, "%s", name.c_str());
    engine_state->go_on = 0;
    engine_state->error = ERR_NONE;
    errno = 0;
    if (!m->open_source() || (!m->file && m->size != 0)) {
        note_system_reason(ERR_OPEN);
        return fail(m.get(), ERR_OPEN);
    }
    SourceGuard guard{m.get()};
    // From here on the name is the one stored: the disk path was for
    // opening the source.
    if (name.size() >= sizeof m->name) return fail(m.get(), ERR_OVERFLOW);
    std::memcpy(m->name, name.c_str(), name.size() + 1);
    // A new member's size is known once its source is open (a compressing
    // member has compressed it by then). The member lines of an update are
    // what it adds: a member kept as it was goes unmentioned.
    const int verbose = engine_state->verbose;
    if (copied) engine_state->verbose = 0;
    write_member_part(archive, m.get(), 0, m->size, m->size);
    engine_state->verbose = verbose;
    if (engine_state->error != ERR_NONE) return fail(m.get(), ERR_NONE);
    return 1;
}

}  // namespace

namespace {

// The walk over the tree. A hard link is only made, on extraction, to a
// member that came before it: one whose target the tree puts later (the
// tree groups members by directory, an archive need not) waits until its
// target is written.
struct TreeWriter {
    TARFILE* archive;
    TREENODE* root;
    // Stored names, separators as "/": kept only when the tree holds a hard
    // link, which is all they are for.
    bool track = false;
    std::set<std::string> written;
    std::vector<TREENODE*> waiting;  // hard links whose target is still to come

    static std::string key(std::string name) {
        for (char& c : name)
            if (c == '\\') c = '/';
        return name;
    }

    bool write(TREENODE* node) {
        if (!write_node(archive, root, node)) return false;
        if (!track) return true;
        written.insert(key(node->path_to(root)));
        // Links that waited for this member follow it.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (written.count(key((*it)->record->linkname()))) {
                TREENODE* link = *it;
                waiting.erase(it);
                if (!write(link)) return false;
                it = waiting.begin();
            } else {
                ++it;
            }
        }
        return true;
    }

    bool walk(TREENODE* node) {
        // A directory's own entry goes before what it holds, as in the
        // archives that have such entries: its mode and time come back with it.
        const bool entry = node != root && node->record && node->is_dir();
        if (entry && !write(node)) return false;
        // The list holds the latest child first: walked from its end the
        // members keep the order of the archive, new files after them.
        std::vector<TREENODE*> children;
        for (TREENODE* n = node->children; n; n = n->next) children.push_back(n);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!walk(*it)) return false;
        if (node->is_dir()) return true;
        if (!node->record) {
            engine_state->error = ERR_OPEN;
            report_error(node->path_to(root).c_str());
            return false;
        }
        if ((node->record->nm1 & NM1_KIND_MASK) == NM1_HARD_LINK &&
            !written.count(key(node->record->linkname()))) {
            waiting.push_back(node);
            return true;
        }
        return write(node);
    }
};

bool holds_hard_link(const TREENODE* node) {
    if (node->record && (node->record->nm1 & NM1_KIND_MASK) == NM1_HARD_LINK) return true;
    for (const TREENODE* n = node->children; n; n = n->next)
        if (holds_hard_link(n)) return true;
    return false;
}

}  // namespace

int add_tree_members(TARFILE* archive, TREENODE* root, TREENODE* node) {
    TreeWriter writer{archive, root, holds_hard_link(node), {}, {}};
    if (!writer.walk(node)) return 0;
    // A link whose target is not in the tree at all (removed, or never
    // there) goes in last, as it was.
    for (TREENODE* link : std::vector<TREENODE*>(writer.waiting))
        if (!write_node(archive, root, link)) return 0;
    return 1;
}
