// The engine's own fault: raised where the original system raised a
// structured exception (an over-long header line), caught by the pass guard.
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
