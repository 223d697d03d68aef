// Fuzz target of update and delete on a damaged or hostile archive: the
// input is an archive (first byte: a signature line put in front or not;
// the name to remove follows up to a NUL). Removing a member and adding a
// small file must either succeed or leave the archive byte for byte as it
// was, and leave no temporary file behind.

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "fuzz_archive_common.h"
#include "pass/update_context.h"

namespace {

constexpr size_t INPUT_CAP = 1 << 15;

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
    const char* remove_names[] = {name.empty() ? "x" : name.c_str(), nullptr};
    if (tar_update(path.c_str(), remove_names, UPDATE_REMOVE_NAMED) != 0 &&
        fuzz_archive::read_file(path) != archive)
        std::abort();
    const std::string now = fuzz_archive::read_file(path);
    if (mode & 2) {
        const char* add_names[] = {added.c_str(), nullptr};
        if (tar_update(path.c_str(), add_names, UPDATE_REPLACE) != 0 && fuzz_archive::read_file(path) != now)
            std::abort();
    }
    std::remove(path.c_str());
    std::remove(added.c_str());
    if (fuzz_archive::entries(root) != 0) std::abort();
    fuzz_archive::end_run();
    return 0;
}
