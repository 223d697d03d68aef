// The engine's own fault: a damage the reading code cannot step over in place
// (a header line longer than its buffer). It is thrown, and the pass guard
// around the member walk catches it and asks whether to resynchronise at the
// next signature and read on.
#pragma once

#include <cstdint>
#include <exception>

constexpr uint32_t FAULT_ARRAY_BOUNDS = 0xC000008Cu;

struct EngineFault : std::exception {
    explicit EngineFault(uint32_t c) : code(c) {}
    const char* what() const noexcept override;
    uint32_t code;
};

// A fixed text per known code, else "Unknown error encountered".
const char* fault_text(uint32_t code);
