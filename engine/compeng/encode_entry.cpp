// The encoding entry: one member's plain bytes into an lh5 stream, and the
// encoder's row of the method table.
#include "compeng/compeng.h"
#include "compeng/encoder.h"
#include "compeng/method_table.h"

// Row 0 would be method 1, which the engine has no coder for; row 1 serves
// every other method number.
const ENCODE_SET ENCODE_METHODS[ENCODE_METHOD_COUNT] = {
    {nullptr, nullptr, nullptr},
    {&Lh5Job::huf_output, &Lh5Job::huf_encode_start, &Lh5Job::huf_encode_end},
};

namespace {

constexpr int SHOWN_PCT_MAX = 100;

// Compressed size as a percentage of the plain size, worked in 64 bits: a
// member of more than 42 MB would overflow 32.
int percentage(uint32_t packed, uint32_t plain) {
    if (plain == 0) return SHOWN_PCT_MAX;  // nothing read: nothing to divide by
    const uint64_t pct = static_cast<uint64_t>(packed) * 100u / plain;
    return pct > SHOWN_PCT_MAX ? SHOWN_PCT_MAX : static_cast<int>(pct);
}

}  // namespace

int compeng_encode_member(FILE* in, FILE* out, int32_t size, const CoderSettings& settings) {
    if (size < 0) return ENCODE_BAD_SIZE;
    COMPJOB params{in, out, size, 0, DICT_BITS, LH5_METHOD};
    bool cut;
    {
        Lh5Job job(settings);
        job.huf_alloc_tables();
        // The window obtained does not matter to the reader: a stream coded
        // with 4096 bytes decodes with the 8192-byte window of method 5.
        job.lz_encode_alloc(LH5_METHOD, DICT_BITS, static_cast<uint32_t>(size));
        if (job.progress_on) job.progress_start("", size, "Compressing");
        job.lz_encode(&params);
        cut = job.output_full != 0;
        job.progress_done_pct(
            "", "Compressed",
            percentage(static_cast<uint32_t>(params.packed_size), static_cast<uint32_t>(params.plain_size)));
    }
    // A cut stream stopped reading early, which says nothing about the
    // input. (An empty input has nothing to cut: its stream is empty.)
    if (size != 0 && cut) return ENCODE_NOT_SMALLER;
    const uint32_t read = static_cast<uint32_t>(params.plain_size);
    if (read < static_cast<uint32_t>(size)) return ENCODE_SHORT_INPUT;
    // An empty input needs no stream at all; anything else that filled the
    // output up to its own size is better stored.
    if (size != 0 && params.packed_size >= size) return ENCODE_NOT_SMALLER;
    return ENCODE_OK;
}
