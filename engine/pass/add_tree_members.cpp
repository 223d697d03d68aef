// Writing the tree into an archive: each node's member goes in whole, its
// data copied unchanged from the archive it was loaded from, or taken from
// its file on disk.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/member_checks.h"
#include "archive/tar_file.h"
#include "archive/tar_global.h"
#include "archive/tar_member.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
#include "osdep/name_key.h"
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

// The names members were written under, by the key of their path in the
// tree: what a hard link written after its target must name.
using WrittenNames = std::map<std::string, std::string>;

// What the members written so far leave to those after them.
struct WriteState {
    WrittenNames written;  // kept only when the tree holds a hard link
    // The pax global headers the archive read begins with, and whether they
    // are still to be written (ahead of the first member written).
    std::string globals;
    bool globals_due = true;
};

// The archive's global headers go ahead of the first member written,
// whichever it is, and only there: the member they were read before may be
// gone, come later or have new data, and they hold for all that follows.
void place_globals(TARMEMBER* m, const WriteState& s) {
    if (s.globals.empty()) return;
    std::string& raw = m->meta.raw_header;
    const bool has = raw.compare(0, s.globals.size(), s.globals) == 0;
    if (s.globals_due && !has) {
        raw = s.globals + raw;
        // A member without headers to copy (one the run adds, or one whose
        // headers could not be kept) gets new ones after these.
        if (raw.size() == s.globals.size()) m->meta.raw_name.clear();
    } else if (!s.globals_due && has) {
        raw.erase(0, s.globals.size());
    }
}

std::string tree_key(const std::string& stored) { return file_name_key(stored); }

// A hard link's target as extraction looks it up: "/" separators, no
// leading "/".
std::string spelled(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    return name;
}

// Whether a member read as raw is at path with only "." and empty parts
// taken from its name ("./a.txt", "d//f"). A drive, a leading separator, a
// ".." part or a separator of another platform is taken away on purpose:
// such a name is written as its path.
bool same_path_spelled_otherwise(const char* raw, const std::string& path) {
    auto separator = [](char c) { return c == '/' || c == PATH_SEP; };
    if (separator(raw[0])) return false;
    std::string joined, part;
    for (const char* p = raw;; ++p) {
        if (*p && !separator(*p)) {
            part += *p;
            continue;
        }
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!joined.empty()) joined += PATH_SEP;
            joined += part;
        }
        part.clear();
        if (!*p) break;
    }
    return joined == path && tree_stored_name(raw) == path;
}

// Makes a hard link name its target the way the target was written, when
// the run wrote it: a name that changed (or was spelled otherwise, as with
// "./") leaves extraction nothing to link to.
void name_target_as_written(TARMEMBER* m, const WrittenNames& written) {
    if ((m->nm1 & NM1_KIND_MASK) != NM1_HARD_LINK) return;
    const auto target = written.find(tree_key(tree_stored_name(m->linkname)));
    if (target == written.end() || spelled(target->second) == spelled(m->linkname)) return;
    if (target->second.size() >= sizeof m->linkname) return;
    std::memcpy(m->linkname, target->second.c_str(), target->second.size() + 1);
    // The headers read with the member name the old target: it gets new
    // ones (after the global headers it had).
    m->meta.raw_header.resize(leading_global_headers(m->meta.raw_header));
    m->meta.raw_name.clear();
}

int write_node(TARFILE* archive, const MemberTable& t, TARFILE* loaded_from, Id node, WriteState& s,
               std::string* written_as) {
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
    if (copied && same_path_spelled_otherwise(m->name, name)) {
        // A member whose path the run left as it was keeps the name it was
        // read with ("./a.txt" stays so), and so its headers: the names its
        // hard links give stay right.
        name = m->name;
    } else if ((m->attr & FA_DIREC) && name_ends_in_separator(m->name)) {
        name += PATH_SEP;
    }
    name_target_as_written(m.get(), s.written);
    if (copied && m->meta.sparse && archive->variant == VARIANT_UNIX_TAR && m->meta.raw_name != name) {
        // A tar header made anew holds no sparse map: the file would come
        // back as its stored pieces alone.
        eng_printf(
            "qxeng: %s is a sparse file whose tar header would have to be made anew under its new name, "
            "which this engine cannot do.\n",
            printable_name(name).c_str());
        engine_state->error = ERR_NONE;
        return 0;
    }
    if (archive->variant == VARIANT_UNIX_TAR) place_globals(m.get(), s);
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
    s.globals_due = false;
    if (written_as) *written_as = name;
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
    // The names written are kept only when the tree holds a hard link,
    // which is all they are for.
    bool track = false;
    WriteState state;
    std::vector<Id> waiting;  // hard links whose target is still to come

    // The key of the member a hard link names, however the name is spelled.
    std::string target_key(Id link) const { return tree_key(tree_stored_name(t.linkname(link).c_str())); }

    bool write(Id node) {
        std::string as;
        if (!write_node(archive, t, loaded_from, node, state, &as)) return false;
        if (!track) return true;
        state.written[tree_key(t.path(node))] = as;
        // Links that waited for this member follow it.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (state.written.count(target_key(*it))) {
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
        if (t.is_hard_link(node) && !state.written.count(target_key(node))) {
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
    writer.state.globals = archive_global_headers(loaded_from);
    if (!writer.walk(MemberTable::ROOT)) return 0;
    // A link whose target is not in the tree at all (removed, or never
    // there) goes in last, as it was.
    for (Id link : std::vector<Id>(writer.waiting))
        if (!write_node(archive, members, loaded_from, link, writer.state, nullptr)) return 0;
    return 1;
}
