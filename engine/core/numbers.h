#pragma once

#include <cstdint>

// Decimal text with a "," after every third digit from the right. Four
// rotating buffers: up to four results may be used at once.
const char* num_commas(uint32_t value);
