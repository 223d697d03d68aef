// The update context and the run of one update: the loading pass over the
// archive, the writing pass into the temporary archive, and the end that
// either puts the result in the original's place or throws it away.
#include "pass/update_context.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_lock.h"
#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
#include "osdep/paths.h"
#include "pass/pass_driver.h"
#include "stream/file_removal.h"

UPDATECONTEXT update_context;

namespace {

bool pass_failed() { return engine_state->error != ERR_NONE && engine_state->error != ERR_EOF; }

// The settings the update changes for its passes, put back whatever way it
// ends.
struct SavedSettings {
    std::vector<std::string> select = select_list;
    int32_t newer = newer_than;
    int32_t depth = engine_state->max_depth;
    int32_t go_on = engine_state->go_on;
    int32_t new_kind = engine_state->new_kind;
    ~SavedSettings() {
        select_list = select;
        newer_than = newer;
        engine_state->max_depth = depth;
        engine_state->go_on = go_on;
        engine_state->new_kind = new_kind;
    }
};

// Whether the loaded archive can be written back as it was read.
bool can_write_back(UPDATECONTEXT& c) {
    TARFILE* a = c.archive;
    if (f_stdio_) {
        update_failure(c, "-", "is the standard input, which cannot be updated");
        return false;
    }
    if (a->temp_path[0]) {
        // Written back it would be an unpacked archive under the packed name.
        update_failure(c, c.path, "is a packed archive, which cannot be updated");
        return false;
    }
    if (a->variant == VARIANT_RIRAZO && c.loaded > 0 && a->state != STATE_LAST_SEEN) {
        update_failure(c, c.path,
                       "continues on another volume: an archive of several volumes cannot be updated");
        return false;
    }
    return true;
}

bool load(UPDATECONTEXT& c) {
    if (c.load.op_begin() != 0) return false;
    const char* none[] = {nullptr};
    tar_dispatch(tar_path, none, c.load.op_kind(), &c.load);
    // An archive without members is loaded all the same: it is still open.
    if (!c.archive) c.archive = gtar_tp;
    gtar_tp = nullptr;
    if (c.failures || pass_failed() || !c.archive) return false;
    return can_write_back(c);
}

bool write_temporary(UPDATECONTEXT& c, const char** names) {
    if (c.update.op_begin() != 0) {
        update_failure(c, c.path, "cannot be updated in this way");
        return false;
    }
    engine_state->error = ERR_NONE;
    engine_state->go_on = 0;
    // The temporary archive was created for us alone: it is written without
    // the overwrite question.
    tar_dispatch(c.temp_path, names, c.update.op_kind(), &c.update);
    if (pass_failed()) ++c.failures;
    return c.failures == 0;
}

}  // namespace

void reset_update_context(UPDATECONTEXT& c) {
    c.members.clear();
    if (c.archive) tar_close(c.archive);
    c.archive = nullptr;
    c.path[0] = '\0';
    c.temp_path[0] = '\0';
    c.kind = UPDATE_KIND_REPLACE;
    c.change = 0;
    c.failures = 0;
    c.loaded = 0;
}

int tar_update(const char* archive_path, const char** names, int32_t change) {
    UPDATECONTEXT& c = update_context;
    reset_update_context(c);
    // Held until the new archive is in place: a second run that changes
    // this archive meanwhile would lose this one's change, or it ours.
    ArchiveLock lock;
    if (std::strcmp(archive_path, "-") != 0 && !lock.acquire(archive_path)) {
        eng_printf("qxeng: %s is left unchanged.\n", archive_path);
        return 1;
    }
    c.change = change;
    SavedSettings saved;
    // Cut to fit, the path would name some other archive to rewrite.
    const size_t length = std::strlen(archive_path);
    if (length >= sizeof tar_path) {
        update_failure(c, archive_path, "has a path that is too long");
        return 1;
    }
    std::memcpy(tar_path, archive_path, length + 1);
    engine_state->error = ERR_NONE;

    // Every member goes into the tree: leaving one out would remove it.
    // Selection is for the files (or members) the change takes.
    select_list.clear();
    newer_than = 0;
    bool ok = load(c);
    select_list = saved.select;
    newer_than = saved.newer;

    if (ok) {
        engine_state->new_kind = c.archive->variant == VARIANT_UNIX_TAR ? VARIANT_UNIX_TAR : VARIANT_RIRAZO;
        ok = write_temporary(c, names);
    }
    if (ok) {
        c.update.op_end();
        ok = c.failures == 0;
    }
    if (!ok) {
        if (c.temp_path[0]) remove_path(c.temp_path);
        c.temp_path[0] = '\0';
        if (c.path[0]) eng_printf("qxeng: %s is left unchanged.\n", c.path);
    }
    reset_update_context(c);
    return ok ? 0 : 1;
}

void update_failure(UPDATECONTEXT& c, const char* name, const char* why) {
    eng_printf("qxeng: %s %s.\n", name, why);
    ++c.failures;
}

bool name_ends_in_separator(const char* name) {
    const size_t n = std::strlen(name);
    return n > 0 && is_path_separator(static_cast<unsigned char>(name[n - 1]));
}

void take_directory_entry(TARMEMBER* member) {
    if (name_ends_in_separator(member->name)) member->attr |= FA_DIREC;
}

std::string tree_stored_name(const char* path) {
    // A drive prefix is a first part of one letter and a ":" ("C:/"), and a
    // second one after it; extraction drops those too. Any other ":" is kept
    // as part of a name ("abc:/f", "a/x:/f", "a:b"): dropping what comes
    // before it would rename the member, and another update would rename it
    // again until it took the name of some other member.
    const char* p = path;
    for (int drives = 0; drives < 2; ++drives) {
        if (!std::isalpha(static_cast<unsigned char>(p[0])) || p[1] != ':' ||
            !is_path_separator(static_cast<unsigned char>(p[2])))
            break;
        p += 3;
    }
    std::vector<std::string> parts;
    std::string current;
    auto end_part = [&]() {
        if (current == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (; *p; ++p) {
        if (is_path_separator(static_cast<unsigned char>(*p)))
            end_part();
        else
            current += *p;
    }
    end_part();
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += PATH_SEP;
        joined += part;
    }
    return joined;
}
