// Fuzz target of the RIRAZO header reader, trailer reader and
// resynchronisation: the input follows a primary signature line, and after
// every damaged header the walk resynchronises, as the pass driver does.
#include "archive/archive_ops.h"
#include "fuzz_archive_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_archive::input_path();
    const std::string head = std::string(sig_primary) + "\r\n";
    const std::string& path = fuzz_archive::write_input(data, size, head);
    TARFILE* a = taropen(path.c_str(), 1, VARIANT_RIRAZO);
    if (!a) return 0;
    TARMEMBER m(a);
    for (int recoveries = 0; recoveries < 8; ++recoveries) {
        try {
            while (tar_next_header(a, &m)) tar_skip_member(a, &m);
            break;
        } catch (const EngineFault&) {
            if (!tar_recover(a)) break;
        }
    }
    tar_close(a);
    return 0;
}
