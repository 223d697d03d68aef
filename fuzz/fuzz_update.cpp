// Fuzz target of update and delete on a damaged or hostile archive: the
// input is an archive (first byte: a signature line put in front or not;
// the name to remove follows up to a NUL). Removing a member and adding a
// small file must either succeed or leave the archive byte for byte as it
// was, and leave no temporary file behind. When they succeed nothing else
// changed: every member of the result was in the archive before, header and
// bytes, and an addition kept every member of another name.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/member_checks.h"
#include "archive/read_buffer.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/fault.h"
#include "fuzz_archive_common.h"
#include "osdep/file_attrs.h"
#include "pass/update_context.h"

namespace {

constexpr size_t INPUT_CAP = 1 << 15;

// A member as the result must keep it: its stored name, the header fields
// an update copies, and its stored bytes.
struct Kept {
    std::string name, linkname, bytes;
    int32_t nm1 = 0, size = 0, size_of_file = 0;
    uint32_t attr = 0;
    bool operator==(const Kept& o) const {
        return name == o.name && linkname == o.linkname && bytes == o.bytes && nm1 == o.nm1 &&
               size == o.size && size_of_file == o.size_of_file && attr == o.attr;
    }
};

// The members of the archive at path, or false when it cannot be read
// whole.
bool members(const std::string& path, std::vector<Kept>* out) {
    TARFILE* a = taropen(path.c_str(), OPEN_READ, VARIANT_RIRAZO);
    if (!a) return false;
    TARMEMBER m(a);
    bool whole = true;
    try {
        while (tar_next_header(a, &m)) {
            // A member of no kind is written back as a whole one.
            const int32_t kind = (m.nm1 & NM1_KIND_MASK) ? m.nm1 & NM1_KIND_MASK : NM1_WHOLE;
            // A kind without data of its own is read without any, whatever
            // size its header claims; only a link has a target.
            const bool link = kind == NM1_HARD_LINK || kind == NM1_SYMLINK;
            Kept k;
            k.name = tree_stored_name(m.name);
            k.linkname = link ? m.linkname : "";
            k.nm1 = kind;
            k.size = member_has_data(kind) ? m.size : 0;
            k.size_of_file = m.size_of_file;
            k.attr = m.attr;
            if (member_has_data(kind) && m.size > 0) {
                // The input is small: a member that claims more than it can
                // hold is cut short, and is not to be read into memory.
                if (m.size > static_cast<int32_t>(4 * INPUT_CAP)) {
                    whole = false;
                    break;
                }
                k.bytes.resize(static_cast<size_t>(m.size));
                if (tar_read(&k.bytes[0], 1, k.bytes.size(), a, "") != static_cast<long>(k.bytes.size())) {
                    whole = false;
                    break;
                }
                tar_end_member(a, &m);
            } else {
                tar_skip_member(a, &m);
            }
            // A directory entry's attributes and name ending are the update's to
            // settle; its name is what must stay. A name ending in a separator
            // is a directory whatever its attributes say.
            const size_t n = std::strlen(m.name);
            if ((k.attr & FA_DIREC) || (n > 0 && (m.name[n - 1] == '/' || m.name[n - 1] == '\\')))
                k = Kept{k.name, {}, {}};
            out->push_back(std::move(k));
        }
    } catch (const EngineFault&) {
        // A fault the engine raises for bad input ends the reading.
        whole = false;
    }
    whole = whole && (engine_state->error == ERR_NONE || engine_state->error == ERR_EOF);
    tar_close(a);
    engine_state->error = ERR_NONE;
    return whole;
}

// Every member of after is one of before; with kept_name, every member of
// before of another name is in after.
void check_kept(const std::vector<Kept>& before, const std::vector<Kept>& after,
                const std::string* kept_name) {
    for (const Kept& k : after) {
        if (kept_name && k.name == *kept_name) continue;
        if (std::find(before.begin(), before.end(), k) == before.end()) std::abort();
    }
    if (!kept_name) return;
    for (const Kept& k : before) {
        // The archive's own top directory ("./") is the tree's root.
        if (k.name.empty() || k.name == *kept_name) continue;
        if (std::find_if(after.begin(), after.end(), [&](const Kept& a) { return a.name == k.name; }) ==
            after.end())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > INPUT_CAP) return 0;
    const std::string& root = fuzz_archive::scratch_dir();
    const uint8_t mode = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t rest_size = size - 1;
    const void* nul = std::memchr(rest, 0, rest_size);
    const size_t name_len = nul ? static_cast<const char*>(nul) - rest : 0;
    const std::string name(rest, name_len);
    std::string archive = std::string(rest + (nul ? name_len + 1 : 0), rest_size - (nul ? name_len + 1 : 0));
    if (mode & 1) archive = std::string(sig_primary) + "\r\n" + archive;
    const std::string path = root + "/a.rz";
    fuzz_archive::write_file(path, archive.data(), archive.size());
    const std::string added = root + "/added.txt";
    fuzz_archive::write_file(added, "added\n", 6);

    engine_init();
    readonly_delete_policy = skip_error_policy = POLICY_ALL | POLICY_YES;
    std::vector<Kept> before;
    const bool readable = members(path, &before);
    const char* remove_names[] = {name.empty() ? "x" : name.c_str(), nullptr};
    if (tar_update(path.c_str(), remove_names, UPDATE_REMOVE_NAMED) != 0) {
        if (fuzz_archive::read_file(path) != archive) std::abort();
    } else if (readable) {
        std::vector<Kept> after;
        if (!members(path, &after) || after.size() >= before.size()) std::abort();
        check_kept(before, after, nullptr);
        before = std::move(after);
    }
    const std::string now = fuzz_archive::read_file(path);
    if (mode & 2) {
        const char* add_names[] = {added.c_str(), nullptr};
        if (tar_update(path.c_str(), add_names, UPDATE_REPLACE) != 0) {
            if (fuzz_archive::read_file(path) != now) std::abort();
        } else if (readable) {
            std::vector<Kept> after;
            if (!members(path, &after)) std::abort();
            const std::string added_name = tree_stored_name(added.c_str());
            check_kept(before, after, &added_name);
        }
    }
    std::remove(path.c_str());
    std::remove(added.c_str());
    if (fuzz_archive::entries(root) != 0) std::abort();
    fuzz_archive::end_run();
    return 0;
}
