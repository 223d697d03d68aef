/*
 * Defines global stream pointers, sizes and a flag, initially null or zero.
 */
#include "compeng/lh5.h"

FILE* in_file = nullptr;
FILE* out_file = nullptr;
uint32_t packed_size = 0;
uint32_t plain_size = 0;
int output_full = 0;
