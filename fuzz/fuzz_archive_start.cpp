// Fuzz target of where an archive begins in a program file (the ELF image
// end, the MZ start field) and of the choice the setup program makes with
// it: is there an archive in the program at all. The input is the program
// file; what is found there is walked as the extraction would.
#include "archive/archive_ops.h"
#include "archive/archive_start.h"
#include "fuzz_archive_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const std::string& path = fuzz_archive::write_input(data, size);
    engine_state->error = 0;
    TARFILE* a = taropen(path.c_str(), OPEN_READ, 1);
    if (!a) return 0;
    const int64_t start = archive_start_offset(a);
    if (start < 0) std::abort();
    TARMEMBER m(a);
    try {
        for (int i = 0; i < 16 && tar_next_header(a, &m); ++i) tar_skip_member(a, &m);
    } catch (const EngineFault&) {
    }
    tar_close(a);
    return 0;
}
