// Changing the loaded tree and writing it: files found on disk are added in
// place of the members of their names (or name the members to remove), or
// members are removed by name; then the whole tree goes into the archive
// the pass creates.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
#include "osdep/paths.h"
#include "osdep/temp_registry.h"
#include "pass/add_paths.h"
#include "pass/file_meta_add.h"
#include "pass/path_walk.h"
#include "pass/selection.h"
#include "pass/update_context.h"
#include "stream/member_records.h"
#include "tree/node_header.h"

namespace {

int walk_found(void* data, const char* prefix, dta* found) {
    return static_cast<TREEUPDATE*>(data)->op_file(nullptr, prefix, found);
}

bool same_file(const char* a, const char* b) {
    if (!a[0] || !b[0]) return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

using Id = MemberTable::Id;

// The node that holds the member stored under stored, or NONE.
Id member_node(const MemberTable& t, const std::string& stored) {
    const Id node = t.find(stored);
    if (node == MemberTable::NONE || node == MemberTable::ROOT || !same_file_name(t.path(node), stored))
        return MemberTable::NONE;
    return node;
}

// The member line of a removal (-v): the member, or the directory that goes
// with all it holds.
void note_removed(const MemberTable& t, Id node) {
    if (engine_state->verbose) eng_list(" d %s\n", printable_name(t.path(node)).c_str());
}

// Unlinks, in one walk of dir's list (latest first), every child for which
// remove says so; returns how many went.
template <typename Remove>
int remove_children_if(MemberTable& t, Id dir, Remove remove) {
    int removed = 0;
    for (Id child = t.first_child(dir); child != MemberTable::NONE;) {
        const Id next = t.next(child);
        if (remove(child)) {
            t.remove(child);
            ++removed;
        }
        child = next;
    }
    return removed;
}

// Whether a node stands for a file (not a directory, nor the way to members).
bool is_file_node(const MemberTable& t, Id n) {
    return !t.is_dir(n) && t.first_child(n) == MemberTable::NONE;
}

// Removes the file nodes below dir whose name part the selection patterns
// select; returns how many.
int remove_selected(MemberTable& t, Id dir) {
    int below = 0;
    const int here = remove_children_if(t, dir, [&](Id child) {
        below += remove_selected(t, child);
        const bool selected =
            is_file_node(t, child) && name_selected(std::string(t.name(child)).c_str(), t.attr(child));
        if (selected) note_removed(t, child);
        return selected;
    });
    return here + below;
}

// What a name the user gave takes away at node: the node with all it holds,
// or, with a selection, only what the patterns select there (a file, or the
// files below a directory). Says how many went through removed; true when
// node itself is to be unlinked.
bool take_named(MemberTable& t, Id node, bool selecting, int* removed) {
    if (!selecting) {
        note_removed(t, node);
        ++*removed;
        return true;
    }
    if (!is_file_node(t, node)) {
        *removed += remove_selected(t, node);
        return false;
    }
    if (!name_selected(std::string(t.name(node)).c_str(), t.attr(node))) return false;
    note_removed(t, node);
    ++*removed;
    return true;
}

// Takes away (take_named) what the nodes below dir whose full name matches
// pattern stand for; returns how many went.
int remove_matching(MemberTable& t, Id dir, const char* pattern, bool selecting) {
    int removed = 0;
    remove_children_if(t, dir, [&](Id child) {
        if (wildcard_match(pattern, t.path(child).c_str())) return take_named(t, child, selecting, &removed);
        removed += remove_matching(t, child, pattern, selecting);
        return false;
    });
    return removed;
}

// The names remove a member, a directory with all it holds, or what a
// pattern over the whole name matches; with -s as well, the selection
// narrows each name to what it selects there, as it narrows what u adds.
// The selection alone takes what it selects in the whole archive.
void remove_named(UPDATECONTEXT& c, const char** names) {
    MemberTable& t = c.members;
    const bool selecting = !select_list.empty();
    bool named = false;
    for (const char** name = names; name && *name; ++name) {
        if (!**name) continue;
        named = true;
        int removed = 0;
        bool found = false;
        if (has_wildcards(*name)) {
            // Either separator in the pattern stands for the one the tree
            // joins names with.
            std::string pattern = *name;
            for (char& ch : pattern)
                if (is_path_separator(static_cast<unsigned char>(ch))) ch = PATH_SEP;
            removed = remove_matching(t, MemberTable::ROOT, pattern.c_str(), selecting);
        } else {
            const Id node = member_node(t, tree_stored_name(*name));
            found = node != MemberTable::NONE;
            if (found && take_named(t, node, selecting, &removed)) t.remove(node);
        }
        if (removed) continue;
        if (selecting && (found || has_wildcards(*name)))
            update_failure(c, *name, "holds no member that the patterns select");
        else
            update_failure(c, *name, "is not in the archive");
    }
    if (selecting && !named && !remove_selected(t, MemberTable::ROOT))
        update_failure(c, c.path, "holds no member that the patterns select");
}

// The member that a hard link's target names, when the tree holds it as a
// file; else NONE.
Id link_target(const MemberTable& t, const std::string& linkname) {
    const Id target = t.find(tree_stored_name(linkname.c_str()));
    if (target == MemberTable::NONE || target == MemberTable::ROOT || !t.has_record(target) ||
        t.is_dir(target))
        return MemberTable::NONE;
    return target;
}

// The hard links of the tree whose target is in it too, as (link, target).
// A link member holds no data of its own: the target's member does.
void linked_targets(const MemberTable& t, Id dir, std::vector<std::pair<std::string, std::string>>* out) {
    for (Id n = t.first_child(dir); n != MemberTable::NONE; n = t.next(n)) {
        if (t.has_record(n) && t.is_hard_link(n)) {
            const std::string linkname = t.linkname(n);
            if (link_target(t, linkname) != MemberTable::NONE) out->emplace_back(t.path(n), linkname);
        }
        linked_targets(t, n, out);
    }
}

// A removal that takes away the member whose data a remaining hard link
// names would leave that link with nothing to extract: its file would be
// lost. The user removes both, or neither.
void refuse_orphaned_links(UPDATECONTEXT& c, const std::vector<std::pair<std::string, std::string>>& links) {
    const MemberTable& t = c.members;
    for (const auto& link : links) {
        const Id still = t.find(link.first);
        if (still == MemberTable::NONE || !t.has_record(still) || !t.is_hard_link(still)) continue;
        if (link_target(t, link.second) != MemberTable::NONE) continue;
        const std::string why = "holds the data of the hard link " + printable_name(link.first) +
                                ", which would be left with none: remove both, or neither";
        update_failure(c, printable_name(link.second).c_str(), why.c_str());
    }
}

// A file that takes the place of the member whose data a remaining hard
// link names would give that link the file's data: the link's own file
// would be lost. The user replaces both, or neither.
void refuse_replaced_link_targets(UPDATECONTEXT& c,
                                  const std::vector<std::pair<std::string, std::string>>& links) {
    const MemberTable& t = c.members;
    for (const auto& link : links) {
        const Id still = t.find(link.first);
        if (still == MemberTable::NONE || !t.loaded(still) || !t.is_hard_link(still)) continue;
        const Id target = link_target(t, link.second);
        if (target == MemberTable::NONE || t.loaded(target)) continue;
        const std::string why = "holds the data of the hard link " + printable_name(link.first) +
                                ", which would be given the new file's data: replace both, or neither";
        update_failure(c, printable_name(link.second).c_str(), why.c_str());
    }
}

// The nearest node above stored's own that is a member other than a
// directory (a file or a link), or NONE: nothing can be stored below it.
Id member_above(const MemberTable& t, const std::string& stored) {
    for (size_t end = 0; end < stored.size(); ++end) {
        if (!is_path_separator(static_cast<unsigned char>(stored[end]))) continue;
        const Id node = t.find(std::string_view(stored).substr(0, end));
        if (node == MemberTable::NONE) return MemberTable::NONE;
        if (t.has_record(node) && !t.is_dir(node)) return node;
    }
    return MemberTable::NONE;
}

}  // namespace

uint32_t TREEUPDATE::op_kind() { return PASS_CREATE | PASS_NO_ASK; }

int TREEUPDATE::op_begin() {
    engine_state->max_depth = -1;
    const int32_t k = context->kind;
    return k == UPDATE_KIND_REPLACE || k == UPDATE_KIND_COPY || k == UPDATE_KIND_KEEP ? 0 : -1;
}

int TREEUPDATE::op_member(TARFILE* archive, TARMEMBER*, pass_ctx* ctx) {
    target = archive;
    // Members the reader passed over (named when it did) would be missing
    // from the archive written back.
    if (passed_over_members > 0)
        update_failure(*context, context->path,
                       "holds members this engine cannot copy; it is left as it was");
    std::vector<std::pair<std::string, std::string>> links;
    linked_targets(context->members, MemberTable::ROOT, &links);
    switch (context->change) {
        case UPDATE_REMOVE_NAMED: remove_named(*context, ctx->names); break;
        case UPDATE_ADD:
        case UPDATE_REPLACE:
        case UPDATE_REMOVE:
            for (const char** name = ctx->names; name && *name && **name; ++name)
                context->failures += atPathTraverse(*name, &root_len, walk_found, this);
            break;
        default: update_failure(*context, context->path, "cannot be changed in this way"); break;
    }
    if (!links.empty()) {
        refuse_orphaned_links(*context, links);
        refuse_replaced_link_targets(*context, links);
    }
    // Neither format reads an archive without members back (tar programs
    // take an empty file for no archive at all): the last member is not
    // removed, the file itself is what the user would remove.
    if (context->failures == 0 && context->loaded > 0 &&
        !context->members.any_at_or_below(MemberTable::ROOT,
                                          [&](Id n) { return context->members.has_record(n); }))
        update_failure(*context, context->path, "would hold no member: remove the file itself instead");
    // A tree that is not what was asked for is not written at all.
    if (context->failures == 0 && !add_tree_members(archive, context->members, context->archive)) {
        ++context->failures;
        // Reported with the member's name already: the end of the pass need
        // not report it again.
        engine_state->error = ERR_NONE;
    }
    target = nullptr;
    return 1;
}

int TREEUPDATE::op_file(void*, const char* prefix, dta* found) {
    UPDATECONTEXT& c = *context;
    // Its path would name another file, which the member would replace or
    // be stored as.
    const bool backslash = found_name_holds_backslash(found);
    const bool removing = c.change == UPDATE_REMOVE;
    if (found->attr & FA_DIREC) {
        if (backslash && found->visit == 0) {
            report_backslash_name(
                prefix, found,
                removing ? "not removed, nor anything in it" : "not added, nor anything in it");
            ++c.failures;
            return WALK_NO_DESCEND;
        }
        // A directory new to the archive goes in with its own entry, so that
        // its mode and time (and an empty one) come back, as qxeng a stores
        // it. Once, before what it holds; not for a selection of files.
        if (c.change != UPDATE_REMOVE && found->visit == 0 && select_list.empty()) {
            const int32_t failures = c.failures;
            add_directory(prefix, found);
            if (c.failures != failures) return WALK_NO_DESCEND;
        }
        return WALK_GO_ON;
    }
    if (!selected_file(prefix, found, nullptr)) return WALK_GO_ON;
    if (backslash) {
        report_backslash_name(prefix, found, removing ? "not removed" : "not added");
        ++c.failures;
        return WALK_GO_ON;
    }
    std::unique_ptr<TARMEMBER> member(new_member(target, member_selector));
    alloc_check(member.get(), "member record");
    member->level = engine_state->level;
    member->os_kind = engine_state->host_kind;
    if (dta_to_member(member.get(), prefix, found) != 0) {
        update_failure(c, found->name, "has a path that is too long");
        return WALK_GO_ON;
    }
    const char* path = member->name;
    // A file of this run's own in its temporary directory is never added.
    if (made_by_this_run(path)) return WALK_GO_ON;
    if (same_file(path, c.path) || same_file(path, c.temp_path) || is_archive_stream(target, path)) {
        eng_printf("qxeng: %s is the archive itself, not added.\n", path);
        return WALK_GO_ON;
    }
    const std::string stored = tree_stored_name(path);
    if (stored.empty()) {
        update_failure(c, path, "has no name to be stored under");
        return WALK_GO_ON;
    }

    MemberTable& t = c.members;
    if (c.change == UPDATE_REMOVE) {
        const Id node = member_node(t, stored);
        if (node != MemberTable::NONE) {
            note_removed(t, node);
            t.remove(node);
        } else
            update_failure(c, path, "is not in the archive");
        return WALK_GO_ON;
    }

    take_file_meta(member.get(), found);
    // A symbolic link goes in as a link, as qxeng a stores it.
    const bool link = (found->ffblk.mode & STMODE_TYPE_MASK) == STMODE_LINK;
    if (link && !make_symlink_member(member.get())) {
        update_failure(c, path, "is a link that cannot be read");
        return WALK_GO_ON;
    }
    // The search record keeps 32 bits of the size; the status has them all.
    FileStatus status;
    if (link) {
        status.is_regular = true;
        status.size = 0;
    } else if (const int err = file_status(path, &status)) {
        update_failure(c, path, std::strerror(err));
        return WALK_GO_ON;
    }
    if (!status.is_regular) {
        // A pipe or a device would block the reading or never end.
        eng_printf("qxeng: %s is not a regular file, not added.\n", path);
        return WALK_GO_ON;
    }
    if (status.size > ADD_SIZE_LIMIT) {
        update_failure(c, path, "is 2 GiB or larger: the archive cannot hold it");
        return WALK_GO_ON;
    }
    member->size = member->size_of_file = static_cast<int32_t>(status.size);
    // A second name of a file this update adds goes in as a hard link to the
    // first one (the tree is written with a link after its target).
    if (!link && !make_hard_link_member(member.get(), found) && found->ffblk.nlink > 1)
        stored_files.emplace(std::make_pair(found->ffblk.device, found->ffblk.inode), stored);

    Id node = t.find(stored);
    if (node != MemberTable::NONE) {
        if (t.is_dir(node) || t.first_child(node) != MemberTable::NONE) {
            update_failure(c, path, "is a directory in the archive");
            return WALK_GO_ON;
        }
        if (!same_file_name(t.path(node), stored)) {
            update_failure(c, path, "differs only in case from a member of the archive");
            return WALK_GO_ON;
        }
        // The file takes the member's place, under the name it has on disk.
        t.rename(node, MemberTable::last_part(stored));
        t.set_attr(node, member->attr);
    } else {
        if (const Id above = member_above(t, stored); above != MemberTable::NONE) {
            const std::string why =
                "cannot be stored: " + printable_name(t.path(above)) + " is not a directory in the archive";
            update_failure(c, path, why.c_str());
            return WALK_GO_ON;
        }
        node = t.add_path(stored, member->attr);
    }
    // The copy keeps no archive: its data comes from the file.
    t.set_added(node, NodeHeader::of(*member));
    return WALK_GO_ON;
}

void TREEUPDATE::add_directory(const char* prefix, dta* found) {
    UPDATECONTEXT& c = *context;
    std::unique_ptr<TARMEMBER> member(new_member(target, MEMBER_PLAIN));
    alloc_check(member.get(), "member record");
    member->level = engine_state->level;
    member->os_kind = engine_state->host_kind;
    if (dta_to_member(member.get(), prefix, found) != 0) return;
    take_file_meta(member.get(), found);
    make_directory_member(member.get());
    const std::string stored = tree_stored_name(member->name);
    if (stored.empty()) return;
    MemberTable& t = c.members;
    Id node = t.find(stored);
    if (node != MemberTable::NONE && t.has_record(node) && !t.is_dir(node)) {
        // What it holds would be stored below a file or a link.
        update_failure(c, printable_name(stored).c_str(), "is not a directory in the archive");
        return;
    }
    if (node != MemberTable::NONE && (t.has_record(node) || !t.is_dir(node))) return;
    if (node == MemberTable::NONE)
        node = t.make_dirs(stored);
    else
        t.rename(node, MemberTable::last_part(stored));
    t.set_attr(node, member->attr);
    if (t.is_dir(node)) t.set_added(node, NodeHeader::of(*member));
}

int TREEUPDATE::op_end() {
    const int32_t k = context->kind;
    if ((k == UPDATE_KIND_REPLACE || k == UPDATE_KIND_COPY) && context->failures == 0 && copytar2tar() != 0)
        ++context->failures;
    return 0;
}
