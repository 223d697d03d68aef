// Fuzz target of the Unix tar header reader, its extension records (GNU long
// names, pax records) and the padding after member data. The reader is run
// on the input directly, since a random block rarely passes the probe's
// checksum; the probe and the opening are run as well.
#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/unix_tar.h"
#include "fuzz_archive_common.h"
#include "osdep/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz_archive::write_input(data, size);
    UNIXTARFILE t;
    t.mode = 1;
    t.file = qx_fopen(path.c_str(), "rb");
    if (!t.file) return 0;
    TARMEMBER m(&t);
    for (int i = 0; i < 64 && tar_next_header(&t, &m); ++i) tar_skip_member(&t, &m);
    tar_lseek(&t, 0, 0);
    t.probe();
    tar_reset_buffer();
    std::fclose(t.file);
    t.file = nullptr;
    if (TARFILE* a = taropen(path.c_str(), OPEN_READ, VARIANT_RIRAZO)) tar_close(a);
    return 0;
}
