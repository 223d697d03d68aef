// What the portable engine needs to know of the platform it runs on.
#pragma once

#include <cstddef>

#ifdef _WIN32
constexpr char PATH_SEP = '\\';        // the separator the engine adds
constexpr const char* PATH_SEP_STR = "\\";
constexpr bool HAS_DRIVES = true;      // "X:" names a drive
#else
constexpr char PATH_SEP = '/';
constexpr const char* PATH_SEP_STR = "/";
constexpr bool HAS_DRIVES = false;
#endif

// The engine's path buffers hold at most this many bytes, the NUL included.
constexpr size_t PATH_BUF = 256;
