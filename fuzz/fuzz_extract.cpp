// Fuzz target of a whole extraction pass, as qxeng x runs it: the RIRAZO and
// tar readers, volumes, split parts, member streams, the decoder, target
// paths and recovery after damage, followed by the tree listing of the same
// archive. The input is cut at "\n@VOL@\n" into up to three volume files;
// the first byte chooses the form (a signature line put in front, recovery
// taken or declined). Nothing may be written outside the destination, and
// every temporary file must be gone afterwards.

#include <cstdlib>
#include <string>

#include "archive/archive_ops.h"
#include "core/engine_state.h"
#include "fuzz_archive_common.h"
#include "pass/archive_tree.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"

namespace {

constexpr size_t INPUT_CAP = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > INPUT_CAP) return 0;
    const std::string& root = fuzz_archive::scratch_dir();
    const uint8_t mode = data[0];
    std::vector<std::string> volumes = fuzz_archive::split_at(data + 1, size - 1, "\n@VOL@\n");
    if (volumes.size() > 3) volumes.resize(3);
    const std::string names[] = {root + "/vol.rz", root + "/vol02.rz", root + "/vol03.rz"};
    for (size_t i = 0; i < volumes.size(); ++i) {
        std::string text = volumes[i];
        if (mode & 1) text = std::string(sig_primary) + "\r\n" + text;
        fuzz_archive::write_file(names[i], text.data(), text.size());
    }
    const std::string dest = root + "/dest";
    const int before = fuzz_archive::entries(root);

    engine_init();
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = POLICY_ALL | POLICY_YES;
    skip_error_policy = POLICY_ALL | POLICY_YES;
    recovery_policy = (mode & 2) ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    const char* pass_names[] = {dest.c_str(), nullptr};
    tar_start_pass(names[0].c_str(), pass_names, PASS_EXTRACT_READ, nullptr);
    finish_extract_pass();
    if (mode & 4) tree_list_archive(names[0].c_str());

    // Only the volumes and the destination may be there now.
    const int after = fuzz_archive::entries(root);
    if (after > before + 1) std::abort();
    fuzz_archive::remove_tree(dest);
    for (size_t i = 0; i < volumes.size(); ++i) std::remove(names[i].c_str());
    if (fuzz_archive::entries(root) != 0) std::abort();
    return 0;
}
