// The interface through which the engine reaches the program that embeds it.
#pragma once

#include <cstdint>

// Flags of EngineHost::ask.
constexpr int ASK_YESNO = 0x01;   // answer is "y" or "n"
constexpr int ASK_ALL = 0x02;     // "a" (yes for all) is accepted too
constexpr int ASK_FORALL = 0x04;  // "Y" and "N" (for all) are accepted too
constexpr int ASK_NOTICE = 0x08;  // a warning notice; no answer expected
constexpr int ASK_CANCEL = 0x10;  // "." cancels

// Reference-counted: the engine holds one reference from set_host until the
// next engine_reset, which calls release once.
class EngineHost {
public:
    // Drops one reference; returns what is left, destroying the host at 0.
    virtual int release() = 0;
    virtual int error_box(const char* caption, const char* text) = 0;
    // A piece of engine output: several lines, one, or part of one.
    virtual int print(const char* text) = 0;
    // Writes the answer character into answer[0] (clearing answer[0..2] first).
    virtual int ask(const char* caption, const char* text, int flags, char* answer) = 0;

protected:
    virtual ~EngineHost() = default;
};
