// How an archive is opened: the open kind in the low byte of the archive's
// mode, and the mode bits a pass hands on to taropen. The pass flags carry
// the same bits in the same places (pass/pass_ctx.h builds on these).
#pragma once

#include <cstdint>

constexpr int32_t OPEN_READ = 1;
constexpr int32_t OPEN_CREATE = 2;
constexpr int32_t OPEN_NO_STREAM = 4;  // measuring, or a move/copy destination
constexpr int32_t OPEN_KIND_MASK = 0xFF;
constexpr int32_t MODE_EMPTY_ARCHIVE = 0x100;    // accepted as an empty archive
constexpr int32_t MODE_PLAIN_STREAM = 0x400000;  // reads bypass the read buffer
constexpr int32_t MODE_NO_ASK = 0x800000;        // create without asking to overwrite
