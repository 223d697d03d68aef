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
#include "archive/member_checks.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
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

using Id = MemberTable::Id;

// Reads a loaded member's header again, where the loading found it. The
// archive is locked against our own runs but not against others: a header
// that is no longer the member loaded there stops the update.
bool read_again(TARFILE* from, const MemberTable& t, Id node, const std::string& name, TARMEMBER* m) {
    // The name is compared under the platform's rule: a directory the run
    // adds may have given the member's path the case it has on disk.
    if (tar_header_at(from, t.hdr_pos(node), m) && same_file_name(tree_stored_name(m->name), name)) {
        take_directory_entry(m);
        return true;
    }
    eng_printf("qxeng: %s: the archive changed while it was being updated.\n", printable_name(name).c_str());
    engine_state->error = ERR_NONE;
    return false;
}

int write_node(TARFILE* archive, const MemberTable& t, TARFILE* loaded_from, Id node) {
    // A loaded member is read from the archive it was loaded from: its
    // stored bytes, compressed or not, are copied as they are. A member the
    // run added comes from its file.
    const NodeHeader* added = t.added(node);
    const bool copied = !added;
    const int selector = archive->variant == VARIANT_UNIX_TAR ? MEMBER_PLAIN : member_selector;
    std::unique_ptr<TARMEMBER> m(copied ? new COPYTARMEMBER(loaded_from) : new_member(archive, selector));
    alloc_check(m.get(), "member record");
    std::string name = t.path(node);
    if (added) {
        added->restore(*m);
    } else if (!read_again(loaded_from, t, node, name, m.get())) {
        return 0;
    }
    if ((m->nm1 & NM1_KIND_MASK) == 0) m->nm1 |= NM1_WHOLE;
    // A kind stored without data is read without any: a size its header
    // claimed would have the bytes after it (its trailer) copied as its data,
    // and the archive written could not be read back.
    if (!member_has_data(m->nm1)) m->size = 0;
    m->start_from = 0;
    m->done = 0;
    if ((m->attr & FA_DIREC) && name_ends_in_separator(m->name)) name += PATH_SEP;
    // A member loaded from an archive is known by its stored name alone.
    if (copied || !m->name[0]) std::snprintf(m->name, sizeof m->name, "%s", name.c_str());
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
    const MemberTable& t;
    TARFILE* loaded_from;
    // Stored names, separators as "/": kept only when the tree holds a hard
    // link, which is all they are for.
    bool track = false;
    std::set<std::string> written;
    std::vector<Id> waiting;  // hard links whose target is still to come

    static std::string key(std::string name) {
        for (char& c : name)
            if (c == '\\') c = '/';
        return name;
    }

    bool write(Id node) {
        if (!write_node(archive, t, loaded_from, node)) return false;
        if (!track) return true;
        written.insert(key(t.path(node)));
        // Links that waited for this member follow it.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (written.count(key(t.linkname(*it)))) {
                const Id link = *it;
                waiting.erase(it);
                if (!write(link)) return false;
                it = waiting.begin();
            } else {
                ++it;
            }
        }
        return true;
    }

    bool walk(Id node) {
        // A directory's own entry goes before what it holds, as in the
        // archives that have such entries: its mode and time come back with it.
        const bool entry = node != MemberTable::ROOT && t.has_record(node) && t.is_dir(node);
        if (entry && !write(node)) return false;
        // The list holds the latest child first: walked from its end the
        // members keep the order of the archive, new files after them.
        std::vector<Id> children;
        for (Id n = t.first_child(node); n != MemberTable::NONE; n = t.next(n)) children.push_back(n);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!walk(*it)) return false;
        if (t.is_dir(node)) return true;
        if (!t.has_record(node)) {
            engine_state->error = ERR_OPEN;
            report_error(t.path(node).c_str());
            return false;
        }
        if (t.is_hard_link(node) && !written.count(key(t.linkname(node)))) {
            waiting.push_back(node);
            return true;
        }
        return write(node);
    }
};

}  // namespace

int add_tree_members(TARFILE* archive, const MemberTable& members, TARFILE* loaded_from) {
    const bool has_links = members.any_at_or_below(
        MemberTable::ROOT, [&](Id n) { return members.has_record(n) && members.is_hard_link(n); });
    TreeWriter writer{archive, members, loaded_from, has_links, {}, {}};
    if (!writer.walk(MemberTable::ROOT)) return 0;
    // A link whose target is not in the tree at all (removed, or never
    // there) goes in last, as it was.
    for (Id link : std::vector<Id>(writer.waiting))
        if (!write_node(archive, members, loaded_from, link)) return 0;
    return 1;
}
