// Names for the engine's temporary files, made unique in the temporary
// directory.
#pragma once

#include <cstddef>

#include "osdep/platform.h"

// Templates of the engine's temporary files.
constexpr const char* TEMP_TEMPLATE_MEMBER = "lzzXXXXX";  // member data, the default
constexpr const char* TEMP_TEMPLATE_UPDATE = "trqXXXXX";  // archive being updated
constexpr const char* TEMP_TEMPLATE_PACKED = "ccqXXXXX";  // unpacked packed archive
// The temporary directory: TEMP, else TMP, else the platform's default.
// 0, or -1 when it does not fit in cap bytes.
int temp_directory(char* dest, size_t cap = PATH_BUF);
// Builds in dest (PATH_BUF bytes) the name of a file that does not exist yet
// in the temporary directory (template null: TEMP_TEMPLATE_MEMBER). Returns 0,
// or -1 when no name fits. The name is only reserved by creating the file
// with make_temp_file (or qx_open_exclusive): never open it otherwise.
int make_temp_name(char* dest, const char* name_template = nullptr);
// A temporary file that no listing of the temporary directory shows (see
// qx_open_exclusive_unnamed) and that needs no removing: the open
// descriptor (read/write), or -1.
int make_unnamed_temp_file(const char* name_template = nullptr);
// make_temp_name, then creates the file exclusively with owner-only access,
// trying further names when one appears meanwhile. Returns the open
// descriptor (read/write) and the name in dest, or -1.
int make_temp_file(char* dest, const char* name_template = nullptr);
