// The automaton behind maton_stream, written so that it also runs at compile
// time: the message table is enciphered by the compiler with the same code
// that deciphers it when the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace maton_detail {

constexpr int RING = 33;
constexpr int WARM_UP_STEPS = 43;
constexpr int EXTENDED_KEY = 14;  // key length 11 + 3 masked copies of its first byte
constexpr uint8_t START_CELL_0 = 0x5B;
constexpr uint8_t START_CELL_17 = 0xC6;
constexpr uint8_t KEY_MASKS[3] = {0xA7, 0x3D, 0x6E};
constexpr char KEY[] = "Vx7#qLr!mZ2";  // MATON_KEY_LENGTH characters

struct Ring {
    uint8_t cell[RING] = {};

    // Every cell of the next generation from the previous one, never in place:
    // new[k] = old[k-1] ^ (old[k] | old[k+1]).
    constexpr void step() {
        uint8_t old[RING] = {};
        for (int k = 0; k < RING; ++k) old[k] = cell[k];
        for (int k = 0; k < RING; ++k)
            cell[k] = static_cast<uint8_t>(old[(k + RING - 1) % RING] ^ (old[k] | old[(k + 1) % RING]));
    }
};

// Extends key (a buffer of at least EXTENDED_KEY bytes) and seeds the ring.
constexpr void seed(Ring& ring, uint8_t* key, int key_length) {
    for (int k = 0; k < RING; ++k) ring.cell[k] = 0;
    ring.cell[0] = START_CELL_0;
    ring.cell[17] = START_CELL_17;
    for (int m = 0; m < 3; ++m) key[key_length + m] = static_cast<uint8_t>(key[0] & KEY_MASKS[m]);
    for (int i = 0; i < key_length + 3; ++i) ring.cell[i % RING] ^= key[i];
    for (int s = 0; s < WARM_UP_STEPS; ++s) ring.step();
}

constexpr void run(Ring& ring, uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        ring.step();
        data[i] = static_cast<uint8_t>(data[i] ^ ring.cell[0]);
    }
}

}  // namespace maton_detail
