// The per-file routine of moving and copying: each file found becomes a
// member record, and the file itself stands in for the archive data.
#include <cstring>
#include <string>

#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/file_io.h"
#include "osdep/path_text.h"
#include "osdep/platform.h"
#include "pass/add_paths.h"
#include "pass/extract_member.h"
#include "pass/file_removal.h"
#include "pass/path_qualify.h"
#include "pass/path_walk.h"
#include "pass/selection.h"

namespace {

// A move must not walk into its own destination. On a system whose names
// differ by case, only the same spelling is the same directory.
bool same_directory(const char* a, const char* b) {
    if (PATH_SEP == '/') return std::strcmp(a, b) == 0;
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

enum EntryKind { ENTRY_FILE = 1, ENTRY_DIR_FIRST = 2, ENTRY_DIR_SECOND = 3 };

}  // namespace

int tar_pass_func(void* data, const char* prefix, dta* found) {
    auto* walk = static_cast<TARWALK*>(data);
    if (!selected_file(prefix, found, nullptr)) return WALK_GO_ON;

    TARMEMBER member;
    member.level = engine_state->level;
    member.os_kind = engine_state->host_kind;
    if (dta_to_member(&member, prefix, found) != 0) return WALK_GO_ON;  // cannot be named

    const bool is_dir = (found->attr & FA_DIREC) != 0;
    if (rename_to[0] && is_dir && found->visit == 0) {
        char qualified[PATH_BUF] = "";
        if (qualify_directory(qualified, member.name) != 0) {
            engine_state->error = ERR_CD;
            return WALK_STOP;
        }
        return same_directory(qualified, rename_to) ? WALK_NO_DESCEND : WALK_GO_ON;
    }

    const int kind = !is_dir ? ENTRY_FILE : found->visit == 0 ? ENTRY_DIR_FIRST : ENTRY_DIR_SECOND;
    if (kind != ENTRY_FILE) {
        if (walk->copy == 0 && kind == ENTRY_DIR_SECOND) {
            // Everything below has moved out: the emptied source goes too.
            strip_trailing_separator(member.name);
            remove_path(member.name);
        }
        return WALK_GO_ON;
    }

    TARFILE* archive = walk->archive;
    const char* names[] = {archive ? archive->path : "", nullptr};
    pass_ctx ctx{names, walk->flags, walk->tar_name};
    int root_len = walk->root_len;

    FILE* source = nullptr;
    if (walk->copy == 1) {
        source = qx_fopen(member.name, "rb");
        if (!source) {
            if (ask_skip_unopened(member.name)) return WALK_GO_ON;
            engine_state->error = ERR_OPEN;
            return WALK_STOP;
        }
        // The read buffer must not serve bytes of the previous file.
        tar_reset_buffer();
        if (archive) archive->file = source;
    }
    int result = walk->routine ? walk->routine(&root_len, archive, &member, &ctx) : 0;
    if (source) {
        if (archive && archive->file == source) archive->file = nullptr;
        tar_reset_buffer();
        std::fclose(source);
    }
    return result == 0 ? WALK_GO_ON : WALK_STOP;
}
