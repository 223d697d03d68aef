// The cipher of the message table: XOR with the keystream of a ring of 33
// byte cells run as rule 30 on eight parallel bit planes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MATON_KEY_LENGTH = 11;
constexpr int MATON_KEY_BUFFER = 16;

// The program's built-in key (MATON_KEY_LENGTH characters).
extern const char maton_key[MATON_KEY_LENGTH + 1];

// Enciphers or deciphers data in place (its own inverse). key is a work
// buffer of MATON_KEY_BUFFER bytes holding key_length key bytes; the cipher
// extends the key inside it.
void maton_stream(uint8_t* data, size_t length, uint8_t* key, int key_length);
