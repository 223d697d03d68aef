/*
 * Works out the CRC-32 of two adjoining runs without rereading their bytes.
 */
#include <zlib.h>

#include "archive/check_values.h"

uint32_t crc32_join(uint32_t first, uint32_t second, int32_t second_length) {
    return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_length)));
}
