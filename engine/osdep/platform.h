// What the portable engine needs to know of the platform it runs on.
#pragma once

#include <cstddef>

#ifdef _WIN32
constexpr char PATH_SEP = '\\';  // the separator the engine adds
constexpr const char* PATH_SEP_STR = "\\";
constexpr bool HAS_DRIVES = true;  // "X:" names a drive
// Volume files keep six characters of the archive's name before their
// number, as on the floppies the format was made for.
constexpr bool SHORT_VOLUME_NAMES = true;
#else
constexpr char PATH_SEP = '/';
constexpr const char* PATH_SEP_STR = "/";
constexpr bool HAS_DRIVES = false;
// Names are long here: a volume keeps the whole name, so that the sets of
// backup_monday.rz and backup_tuesday.rz never share a volume name.
constexpr bool SHORT_VOLUME_NAMES = false;
#endif

// The engine's path buffers hold at most this many bytes, the NUL included.
constexpr size_t PATH_BUF = 256;
