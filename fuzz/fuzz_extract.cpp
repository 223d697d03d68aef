// Fuzz target of a whole extraction pass, as qxeng x runs it: the RIRAZO and
// tar readers, volumes, split parts, member streams, the decoder, target
// paths and recovery after damage, followed by the tree listing of the same
// archive. The input is cut at "\n@VOL@\n" into up to three volume files;
// the first byte chooses the form (a signature line put in front, recovery
// taken or declined). Nothing may be written outside the destination, and
// every temporary file must be gone afterwards.

#include <cstdlib>
#include <string>

#include "fuzz_extract_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > fuzz_extract::INPUT_CAP) return 0;
    const std::string& root = fuzz_archive::scratch_dir();
    const uint8_t mode = data[0];
    const size_t volumes = fuzz_extract::write_volumes(data + 1, size - 1, mode & 1);
    const std::string dest = root + "/dest";

    fuzz_extract::extract(dest, mode & 2, 1);
    if (mode & 4) tree_list_archive(fuzz_extract::volume_names()[0].c_str());

    // Only the volumes and the destination may be there now.
    if (fuzz_archive::entries(root) > static_cast<int>(volumes) + 1) std::abort();
    fuzz_archive::remove_tree(dest);
    fuzz_extract::remove_volumes(volumes);
    if (fuzz_archive::entries(root) != 0) std::abort();
    fuzz_archive::end_run();
    return 0;
}
