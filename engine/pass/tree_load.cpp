// Loading the archive being updated into the tree: every member becomes a
// node that keeps where its header lies, and the archive stays open so that
// the members' data can be copied from it unchanged.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/archive_kind.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"
#include "osdep/sibling_temp.h"
#include "osdep/temp_registry.h"
#include "pass/update_context.h"

namespace {

// Why member cannot join the tree beside the node already there under its
// name, or null when it can. Two members of exactly one name are one file
// written twice, and the later one counts, as it would when extracting. The
// tree finds names under the platform's rule: members whose names differ
// only in case (where that makes them one), and a file and a directory of
// one name, would otherwise become one node and a member would be lost.
const char* conflict(const MemberTable& t, MemberTable::Id existing, const std::string& stored, bool is_dir) {
    if (existing == MemberTable::NONE || existing == MemberTable::ROOT) return nullptr;
    if (t.path(existing) != stored) return "differs only in case from another member";
    const bool existing_dir = t.is_dir(existing) || t.first_child(existing) != MemberTable::NONE;
    if (is_dir)
        return t.has_record(existing) && !t.is_dir(existing) ? "is a directory and also a file" : nullptr;
    return existing_dir ? "is a file and also a directory" : nullptr;
}

// The path of a loaded hard link that names target (the first found).
std::string linked_to(const MemberTable& t, MemberTable::Id target) {
    std::string found;
    t.any_at_or_below(MemberTable::ROOT, [&](MemberTable::Id n) {
        if (n == MemberTable::ROOT || !t.loaded(n) || !t.is_hard_link(n) ||
            t.find(tree_stored_name(t.linkname(n).c_str())) != target)
            return false;
        found = t.path(n);
        return true;
    });
    return found;
}

}  // namespace

uint32_t TREELOAD::op_kind() { return PASS_READ | PASS_KEEP_OPEN | PASS_EVERY_MEMBER; }

int TREELOAD::op_begin() {
    engine_state->go_on = 0;
    context->archive = nullptr;
    const size_t length = std::strlen(tar_path);
    if (length >= sizeof context->path) {
        update_failure(*context, tar_path, "has a path that is too long");
        return -1;
    }
    std::memcpy(context->path, tar_path, length + 1);
    // The new archive is written once, beside the file the archive is (a link
    // is followed), so that a rename can put it in that file's place. Owner
    // access only until it takes the original's.
    std::error_code ec;
    std::string target = std::filesystem::canonical(tar_path, ec).string();
    if (ec) target = tar_path;
    int fd = -1;
    {
        InterruptsHeld held;  // made and registered as one step
        fd = create_sibling_temp(target.c_str(), context->temp_path, sizeof context->temp_path, 0600);
        if (fd >= 0) temp_register(context->temp_path);
    }
    if (fd < 0) {
        context->temp_path[0] = '\0';
        engine_state->error = ERR_OPEN;
        report_error("temporary archive");
        ++context->failures;
        return -1;
    }
    qx_close(fd);
    return 0;
}

int TREELOAD::op_member(TARFILE* archive, TARMEMBER* member, pass_ctx*) {
    context->archive = archive;
    ++context->loaded;
    const int32_t kind = member->nm1 & NM1_KIND_MASK;
    if (kind == NM1_CONTINUED || kind == NM1_FINAL_PART) {
        update_failure(*context, member->name,
                       "is split over volumes: an archive of several volumes cannot be updated");
        return 1;
    }
    // Where "\" is no separator it may be part of a tar member's name, but
    // the tree reads it as one: "a\b" would be written back as "a/b", or
    // taken for a member "a/b" stored again and dropped.
    if (PATH_SEP != '\\' && archive->variant == VARIANT_UNIX_TAR && std::strchr(member->name, '\\')) {
        update_failure(*context, printable_name(member->name).c_str(),
                       "holds a \"\\\" in its name, which the update would take for a separator: "
                       "an archive holding it cannot be updated");
        return 1;
    }
    take_directory_entry(member);
    const bool is_dir = (member->attr & FA_DIREC) != 0;
    const std::string stored = tree_stored_name(member->name);
    if (stored.empty()) {
        // The entry of the archive's own top directory ("./"): the tree's
        // root stands for it.
        if (!is_dir) {
            update_failure(*context, member->name, "has no name that could be written back");
            return 1;
        }
        tar_skip_member(archive, member);
        return 0;
    }
    MemberTable& t = context->members;
    MemberTable::Id node = t.find(stored);
    if (const char* why = conflict(t, node, stored, is_dir)) {
        update_failure(*context, member->name, why);
        return 1;
    }
    const bool hard_link = kind == NM1_HARD_LINK;
    const bool in_tree = node != MemberTable::NONE && t.has_record(node);
    if (in_tree && hard_link && tree_stored_name(member->linkname) == stored) {
        // A hard link to its own name, stored again (tar does so for a name
        // it is given twice): the member before it is the file, and the link
        // adds nothing to it. Taking the link's place would lose the data.
        tar_skip_member(archive, member);
        return 0;
    }
    if (in_tree && t.is_link_target(node)) {
        // A hard link loaded before names the earlier member: the later one
        // would give it other data, or none.
        const std::string why = "is stored again after the hard link " + printable_name(linked_to(t, node)) +
                                " to its earlier copy, which would be given the later copy's data";
        update_failure(*context, printable_name(member->name).c_str(), why.c_str());
        return 1;
    }
    // The node keeps where the header lies; its path is the member's name
    // from here on. A later member of the same name takes the node's place
    // in the tree, as extracting would take its file.
    if (node == MemberTable::NONE) node = is_dir ? t.make_dirs(stored) : t.add_path(stored, member->attr);
    t.set_attr(node, member->attr);
    t.set_loaded(node, member->hdr_pos, hard_link, hard_link ? member->linkname : "");
    if (hard_link) {
        const MemberTable::Id target = t.find(tree_stored_name(member->linkname));
        if (target != MemberTable::NONE && target != MemberTable::ROOT && target != node &&
            t.has_record(target) && !t.is_dir(target))
            t.mark_link_target(target);
    }
    tar_skip_member(archive, member);
    return 0;
}
