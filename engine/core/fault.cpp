/*
 * Looks a fault code up in a small table; EngineFault::what uses the same lookup, so the text it
 * returns is a literal that outlives the exception.
 */
#include "core/fault.h"

namespace {
struct KnownFault {
    uint32_t code;
    const char* text;
};
constexpr KnownFault KNOWN_FAULTS[] = {
    {FAULT_ARRAY_BOUNDS, "Array bounds exceeded"},
    {0xC0000005u, "Access violation"},
    {0xC0000094u, "Integer division by zero"},
    {0xC00000FDu, "Stack overflow"},
};
}  // namespace

const char* fault_text(uint32_t code) {
    for (const auto& f : KNOWN_FAULTS)
        if (f.code == code) return f.text;
    return "Unknown error encountered";
}

const char* EngineFault::what() const noexcept { return fault_text(code); }
