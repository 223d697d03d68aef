#include "stream/temp_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "osdep/file_attrs.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/paths.h"
#include "osdep/temp_names.h"
#include "osdep/temp_registry.h"
#include "stream/file_removal.h"

namespace {

// A stream on a descriptor we own; the descriptor is closed when no stream
// can be made of it.
FILE* stream_on(int fd) {
    if (fd < 0) return nullptr;
    FILE* f = qx_fdopen(fd, "r+");
    if (!f) qx_close(fd);
    return f;
}

}  // namespace

FILE* temp_create(MemberTempName& t) {
    if (t.kept) {
        remove_file(t.path);
        t.kept = false;
    }
    if (t.made) {
        int fd = qx_open_exclusive(t.path);
        if (fd >= 0) {
            temp_register(t.path);
            return stream_on(fd);
        }
        if (errno != EEXIST) return nullptr;
        // Something that is not ours holds the name now: leave it alone.
        t.made = false;
    }
    int fd = make_temp_file(t.path, TEMP_TEMPLATE_MEMBER);
    if (fd < 0) {
        t.path[0] = '\0';
        return nullptr;
    }
    t.made = true;
    return stream_on(fd);
}

FILE* temp_create_unnamed() { return stream_on(make_unnamed_temp_file(TEMP_TEMPLATE_MEMBER)); }

bool temp_holds_parts(const MemberTempName& t) { return t.made && t.kept && path_exists(t.path); }

FILE* temp_reopen(MemberTempName& t) {
    if (!temp_holds_parts(t)) return nullptr;
    return stream_on(qx_open(t.path, O_RDWR));
}

FILE* temp_open_for_part(MemberTempName& t, const char* mode, uint32_t start_from) {
    // "wb+" and "rb+" differ only in whether the collected parts are kept;
    // the target itself is always written from its start when decoded.
    (void)mode;
    FILE* f = nullptr;
    if (start_from != 0 && temp_holds_parts(t)) f = temp_reopen(t);
    if (!f) f = temp_create(t);
    if (!f) {
        char shown[PATH_BUF];
        if (t.path[0]) {
            std::memcpy(shown, t.path, sizeof shown);
        } else if (temp_directory(shown) != 0 || join_path(shown, TEMP_TEMPLATE_MEMBER) != 0) {
            std::snprintf(shown, sizeof shown, "%s", TEMP_TEMPLATE_MEMBER);
        }
        std::fprintf(stderr, "Error opening temporary file %s\n", shown);
        std::fprintf(stderr, "Check TEMP or TMP environment variable.\n");
    }
    return f;
}

void temp_discard(MemberTempName& t) {
    if (t.made) remove_path(t.path);
    t.kept = false;
}
