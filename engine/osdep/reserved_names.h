// Names that Windows keeps for its devices, whatever the folder.
#pragma once

#include <cstddef>

// True when one path component (len bytes at name, no separator) names a
// device on Windows: CON, PRN, AUX, NUL, COM1-COM9 or LPT1-LPT9 in any case,
// alone or with any extension ("aux.txt", "com1.tar.gz"), even with blanks
// before the dot; or a name that ends in a dot or a blank, which Windows
// cuts off and so writes to another file. "." and ".." are not names.
bool is_reserved_device_name(const char* name, size_t len);

// Whether the platform built for refuses such names.
#ifdef _WIN32
constexpr bool SYSTEM_RESERVES_DEVICE_NAMES = true;
#else
constexpr bool SYSTEM_RESERVES_DEVICE_NAMES = false;
#endif
