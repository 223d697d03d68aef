// Fuzz target of the extraction pass with decode workers (qxeng x -j): the
// members' data decoded on other threads while the pass reads on, settled
// in archive order. The input is framed as for the single-threaded target
// (volumes cut at "\n@VOL@\n"; first byte: bit 0 a signature line in
// front, bit 1 recovery taken, bits 2-3 two to five workers). The same
// archive is extracted once without workers and once with them: both must
// end alike (error, members not extracted) and leave the same tree,
// nothing outside their destinations and no temporary file behind.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_extract_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > fuzz_extract::INPUT_CAP) return 0;
    const std::string& root = fuzz_archive::scratch_dir();
    const uint8_t mode = data[0];
    const size_t volumes = fuzz_extract::write_volumes(data + 1, size - 1, mode & 1);
    // Names of one length: a member's path may just fit below one of them.
    const std::string alone = root + "/dest1", shared = root + "/dest2";
    const int threads = 2 + ((mode >> 2) & 3);

    const fuzz_extract::Outcome by_one = fuzz_extract::extract(alone, mode & 2, 1);
    const fuzz_extract::Outcome by_many = fuzz_extract::extract(shared, mode & 2, threads);
    if (!(by_one == by_many)) {
        std::fprintf(stderr, "without workers: error %d, %d failed%s; with %d: error %d, %d failed%s\n",
                     by_one.error, by_one.failures, by_one.ended ? ", run ended" : "", threads, by_many.error,
                     by_many.failures, by_many.ended ? ", run ended" : "");
        std::abort();
    }

    if (fuzz_archive::entries(root) > static_cast<int>(volumes) + 2) std::abort();
    const auto one = fuzz_extract::contents(alone), many = fuzz_extract::contents(shared);
    if (one != many) {
        // What differs, for whoever reads the finding.
        for (const auto* side : {&one, &many}) {
            std::fprintf(stderr, side == &one ? "without workers:\n" : "with %d workers:\n", threads);
            for (const auto& e : *side)
                std::fprintf(stderr, "  %s %c %zu bytes\n", e.first.c_str(), e.second[0],
                             e.second.size() - 1);
        }
        std::abort();
    }
    fuzz_archive::remove_tree(alone);
    fuzz_archive::remove_tree(shared);
    fuzz_extract::remove_volumes(volumes);
    if (fuzz_archive::entries(root) != 0) std::abort();
    fuzz_archive::end_run();
    return 0;
}
