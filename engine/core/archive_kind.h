// The kind of an archive: the format (and for RIRAZO the signature) an
// archive object holds, and the class a creating pass makes (new_kind).
#pragma once

#include <cstdint>

constexpr int32_t VARIANT_RIRAZO = 1;      // RIRAZO with the primary signature
constexpr int32_t VARIANT_RIRAZO_ALT = 2;  // RIRAZO with the alternate signature (read only)
constexpr int32_t VARIANT_UNIX_TAR = 3;    // Unix tar
