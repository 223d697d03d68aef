// CRC-32 with carry-less multiplication: the same check values as zlib's
// crc32 (reflected 0x04C11DB7), folded 64 bytes at a time on processors that
// multiply without carries (PCLMULQDQ). check_values.cpp picks it when the
// processor has the instruction, and zlib's routine elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

// True when built for x86 and the processor running us has the
// instruction. Looked up once.
bool crc32_fold_available();
// Continues crc (0 to begin, as zlib's crc32) over n bytes; by zlib's
// routine when the folding form is not available.
uint32_t crc32_fold(uint32_t crc, const void* data, size_t n);
