/*
 * Looks through the archive before the installation and gathers its members, their total size and
 * the product description. The engine calls the walk's op_member for the members it meets: the
 * description goes through a temporary file and is parsed, while others are noted and their data
 * skipped. Failures show up in the engine's error code and in the silent host's count, and both
 * decide whether the payload is readable.
 */
#include "payload.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "archive/archive_ops.h"
#include "archive/engine_init.h"
#include "archive/tar_member.h"
#include "core/engine.h"
#include "core/engine_host.h"
#include "core/errors.h"
#include "osdep/file_io.h"
#include "osdep/temp_names.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"

namespace {

// A host that shows nothing: the walk is a look ahead, its errors come
// again, to the user, when the installation itself reads the archive.
class SilentHost : public EngineHost {
public:
    int release() override {
        // The count starts at one for the creator. The destructor is private, so the object must
        // come from new and end through release.
        if (--refs_ > 0) return refs_;
        delete this;
        return 0;
    }
    int error_box(const char*, const char*) override {
        ++errors;
        return 0;
    }
    int print(const char*) override { return 0; }
    int ask(const char*, const char*, int flags, char* answer) override {
        // A notice comes by this call rather than error_box, and counts as an error all the same.
        if (flags & ASK_NOTICE) ++errors;
        if (answer) {
            // Three characters are cleared, so a caller's answer buffer must hold at least that
            // many.
            answer[0] = answer[1] = answer[2] = '\0';
            // Never wait for a volume or retry a damaged header.
            if (flags & ASK_CANCEL) answer[0] = '.';
        }
        return 0;
    }
    int errors = 0;

private:
    ~SilentHost() override = default;
    int refs_ = 1;
};

// The member's data into a temporary file, read back whole.
bool read_member_text(TARFILE* archive, TARMEMBER* m, std::string& text) {
    char temp[PATH_BUF];
    const int fd = make_temp_file(temp);
    if (fd < 0) return false;
    // Only the name is needed from here on; the target is opened anew through the member.
    qx_close(fd);
    // The member's own name is overwritten, so anything that depends on it must be done before
    // this call. The whole buffer is copied, so the name field must be at least PATH_BUF bytes
    // long.
    std::memcpy(m->name, temp, sizeof temp);
    bool ok = false;
    if (m->open_target("wb+")) {
        m->extract(archive, m->size, temp);
        const int error = engine_state->error;
        // close comes first in the condition, so it runs even after a failed extract. The error
        // code is checked from before and after it, so a failure in either step rejects the text.
        ok = m->close() == 0 && error == 0 && engine_state->error == 0;
    }
    if (ok) {
        std::ifstream in(temp, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::remove(temp);
    return ok;
}

class PayloadWalk : public TAROPERATION {
public:
    explicit PayloadWalk(Payload& p) : payload_(p) {}
    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx*) override {
        if (is_product_member(m->name)) {
            std::string text;
            if (!read_member_text(archive, m, text)) {
                payload_.problem = "the product description cannot be read";
                // An unreadable description is noted in problem and the error cleared, so that the
                // remaining members can still be listed.
                engine_state->error = 0;
                tar_end_member(archive, m);
            } else if (parse_product_description(text, payload_.product, payload_.problem)) {
                payload_.has_product = true;
                tar_end_member(archive, m);
            } else {
                tar_end_member(archive, m);
            }
            return engine_state->error != 0 ? 1 : 0;
        }
        const int32_t kind = m->nm1 & NM1_KIND_MASK;
        PayloadMember member{m->name, m->size_of_file, kind};
        // A part continued on a later volume counts where it ends.
        if (kind == NM1_WHOLE || kind == NM1_FINAL_PART)
            payload_.total_bytes += static_cast<uint64_t>(m->size_of_file);
        // Each part of a split file gets its own entry, even one that adds nothing to the total.
        payload_.members.push_back(member);
        tar_skip_member(archive, m);
        return engine_state->error != 0 ? 1 : 0;
    }

private:
    Payload& payload_;
};

}  // namespace

// Leading "./" or ".\" is dropped as often as it occurs, so "././" before the name still matches.
// The rest must be equal, case included.
bool is_product_member(const char* name) {
    while (name[0] == '.' && (name[1] == '/' || name[1] == '\\')) name += 2;
    return std::strcmp(name, PRODUCT_MEMBER) == 0;
}

Payload read_payload(const std::string& archive_path) {
    Payload payload;
    engine_init();
    auto* host = new SilentHost;
    set_host(host);
    std::snprintf(tar_path, sizeof tar_path, "%s", archive_path.c_str());
    engine_state->go_on = 1;
    PayloadWalk walk(payload);
    const char* names[] = {nullptr};
    tar_dispatch(tar_path, names, PASS_READ | PASS_QUIET, &walk);
    const int error = engine_state->error;
    // The end-of-file code is a normal finish. An unreadable payload may still carry the members
    // met before the failure.
    payload.readable = (error == ERR_NONE || error == ERR_EOF) && host->errors == 0;
    return payload;
}

std::string payload_listing(const Payload& payload) {
    std::string out;
    char line[64];
    for (const PayloadMember& m : payload.members) {
        // Sizes are right-aligned in 12 columns: 1234 gets eight spaces before it. A longer number
        // widens its column and is not cut.
        std::snprintf(line, sizeof line, "%12lld  ", static_cast<long long>(m.size));
        out += line;
        out += m.name;
        out += "\n";
    }
    std::snprintf(line, sizeof line, "%12llu  ", static_cast<unsigned long long>(payload.total_bytes));
    out += line;
    out += std::to_string(payload.members.size()) + " files\n";
    return out;
}
