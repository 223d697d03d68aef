// The message table. The plain block is laid out and enciphered by the
// compiler; the program carries only the enciphered bytes and deciphers them
// in place on first use.
#include "core/tmsg.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/maton.h"
#include "core/maton_core.h"

namespace {

// Items 7 and 8 are the RIRAZO signature lines (34 characters each); the
// others are texts of the engine.
constexpr std::string_view ITEMS[] = {
    "qxeng",                               // 0 the engine's name in its reports
    "QXENG ERROR",                         // 1 caption of error notices
    "QXENG",                               // 2 caption of questions
    "QX ENGINE",                           // 3 caption of plain messages
    "VEXLOR",                              // 4 the product
    "Continue ?",                          // 5 default question of a notice
    "Unknown error encountered",           // 6 text of an unknown fault
    "RIRAZO DATA FILE!! VER 0.99 <<<>>>",  // 7 alternate signature
    "RIRAZO DATA FILE!! VER 1.00 <<<>>>",  // 8 primary signature
};
constexpr int ITEM_COUNT = sizeof(ITEMS) / sizeof(ITEMS[0]);
constexpr size_t HEAD = 8;  // marker, length, two words no access reads

constexpr size_t block_length() {
    size_t n = HEAD + 2 * ITEM_COUNT;
    for (auto item : ITEMS) n += item.size() + 1;
    return n;
}
constexpr size_t LENGTH = block_length();
static_assert(LENGTH < 0x8000, "the length word is signed 16-bit");

using Block = std::array<uint8_t, LENGTH>;

constexpr void put16(Block& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

constexpr Block plain_block() {
    Block b{};
    put16(b, 0, MSG_MARK_PLAIN);
    put16(b, 2, LENGTH);
    put16(b, 4, ITEM_COUNT);
    put16(b, 6, 1);  // table layout version
    size_t at = HEAD + 2 * ITEM_COUNT;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        put16(b, HEAD + 2 * i, static_cast<uint32_t>(at));
        for (char c : ITEMS[i]) b[at++] = static_cast<uint8_t>(c);
        b[at++] = 0;
    }
    return b;
}

constexpr Block stored_block() {
    Block b = plain_block();
    put16(b, 0, MSG_MARK_STORED);
    uint8_t key[MATON_KEY_BUFFER] = {};
    for (int i = 0; i < MATON_KEY_LENGTH; ++i) key[i] = static_cast<uint8_t>(maton_detail::KEY[i]);
    maton_detail::Ring ring;
    maton_detail::seed(ring, key, MATON_KEY_LENGTH);
    maton_detail::run(ring, b.data() + 4, LENGTH - 4);
    return b;
}

constexpr Block STORED = stored_block();
static_assert(STORED[8 + 2 * MSG_SIG_PRIMARY] != plain_block()[8 + 2 * MSG_SIG_PRIMARY] ||
                  STORED[40] != plain_block()[40],
              "the stored table must be enciphered");

Block program_table = STORED;

int16_t get16(const uint8_t* b) { return static_cast<int16_t>(b[0] | (b[1] << 8)); }

}  // namespace

uint8_t* tmsg_table() { return program_table.data(); }

void msg_decipher(uint8_t* table) {
    uint8_t key[MATON_KEY_BUFFER] = {};
    std::memcpy(key, maton_key, MATON_KEY_LENGTH);
    int length = get16(table + 2);
    if (length > 4) maton_stream(table + 4, static_cast<size_t>(length - 4), key, MATON_KEY_LENGTH);
}

const char* msg_item(uint8_t* table, int index) {
    if (get16(table) != MSG_MARK_PLAIN) msg_decipher(table);
    table[0] = MSG_MARK_PLAIN & 0xFF;
    table[1] = MSG_MARK_PLAIN >> 8;
    return reinterpret_cast<const char*>(table + get16(table + 8 + 2 * index));
}
