// Fuzz target of the lh5 decoder. The first four bytes give the plain size
// (little-endian, capped so that a run stays short), the rest is the
// compressed stream. The decoder must end, stay inside its tables (the
// sanitizers watch) and never produce more than the plain size. A bad table
// is also reported on the standard error stream: run with -close_fd_mask=2
// to keep the fuzzer's own output readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compeng/compeng.h"
#include "core/engine.h"
#include "fuzz_engine.h"

namespace {

// Longer outputs reach no code that shorter ones do not, and cost time.
constexpr uint32_t PLAIN_CAP = 1u << 16;

ssize_t count_write(void* cookie, const char*, size_t n) {
    *static_cast<uint64_t*>(cookie) += n;
    return static_cast<ssize_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine::quiet_engine();
    if (size < 4) return 0;
    uint32_t plain = 0;
    std::memcpy(&plain, data, 4);
    plain %= PLAIN_CAP + 1;
    FILE* in = fmemopen(const_cast<uint8_t*>(data + 4), size - 4 > 0 ? size - 4 : 1, "rb");
    if (!in) return 0;
    uint64_t produced = 0;
    cookie_io_functions_t io = {nullptr, count_write, nullptr, nullptr};
    FILE* out = fopencookie(&produced, "w", io);
    const int result =
        compeng_decode_member(in, out, static_cast<int32_t>(size - 4), static_cast<int32_t>(plain));
    std::fclose(out);
    std::fclose(in);
    if (produced > plain) std::abort();
    if (result == 0 && produced != plain) std::abort();
    engine_state->error = 0;
    return 0;
}
