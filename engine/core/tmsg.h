// The enciphered message table: deciphered in place on first access.
#pragma once

#include <cstdint>

constexpr int MSG_SIG_ALTERNATE = 7;
constexpr int MSG_SIG_PRIMARY = 8;
constexpr uint16_t MSG_MARK_PLAIN = 229;   // marker once deciphered
constexpr uint16_t MSG_MARK_STORED = 228;  // marker as built into the program

// The program's table (writable; deciphered in place).
uint8_t* tmsg_table();
// Item index's text; deciphers the table first when its marker is not 229.
const char* msg_item(uint8_t* table, int index);
void msg_decipher(uint8_t* table);
