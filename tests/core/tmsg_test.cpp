/*
 * Checks the cipher maton_stream(), where the same call with the same key both enciphers and
 * deciphers, and the message table that relies on it. The table is stored enciphered; the first
 * msg_item() deciphers it in place and changes the mark in its first word, and later calls go by
 * that mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/maton.h"
#include "core/tmsg.h"

namespace {

// The key stands at the front and the rest of the buffer is zero. Every cipher run gets a new
// buffer, so that both directions start from the same key state.
std::vector<uint8_t> key_buffer() {
    std::vector<uint8_t> key(MATON_KEY_BUFFER, 0);
    std::memcpy(key.data(), maton_key, MATON_KEY_LENGTH);
    return key;
}

TEST(Maton, RoundTripRestoresEveryByte) {
    std::mt19937 rng(5);
    for (size_t length : {0u, 1u, 33u, 34u, 1629u, 5000u}) {
        std::vector<uint8_t> plain(length);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> data = plain;
        auto key = key_buffer();
        maton_stream(data.data(), data.size(), key.data(), MATON_KEY_LENGTH);
        // An empty buffer cannot change and a very short one could match by chance, so a
        // difference is demanded only from 34 bytes on.
        if (length >= 34) {
            EXPECT_NE(data, plain);
        }
        key = key_buffer();
        maton_stream(data.data(), data.size(), key.data(), MATON_KEY_LENGTH);
        EXPECT_EQ(data, plain) << "length " << length;
    }
}

TEST(Maton, KeyMatters) {
    // Equal all-zero data and keys one bit apart mean that a difference in the results can come
    // only from the key.
    std::vector<uint8_t> a(64, 0), b(64, 0);
    auto k1 = key_buffer();
    auto k2 = key_buffer();
    k2[3] ^= 1;
    maton_stream(a.data(), a.size(), k1.data(), MATON_KEY_LENGTH);
    maton_stream(b.data(), b.size(), k2.data(), MATON_KEY_LENGTH);
    EXPECT_NE(a, b);
}

TEST(MessageTable, StoredEncipheredAndDecipheredOnce) {
    // A private copy of the program's table, as stored.
    uint8_t* program = tmsg_table();
    // The length is stored low byte first, so bytes 0x34 0x12 would mean 0x1234. It counts from
    // the start of the table, header included.
    int length = program[2] | (program[3] << 8);
    ASSERT_GT(length, 8);
    std::vector<uint8_t> table(program, program + length);
    if ((table[0] | (table[1] << 8)) == MSG_MARK_PLAIN) {
        // Already deciphered by an earlier test: encipher the copy back.
        auto key = key_buffer();
        // The mark and the length word, four bytes together, lie outside the enciphered part, so
        // the mark has to be put back by hand.
        maton_stream(table.data() + 4, table.size() - 4, key.data(), MATON_KEY_LENGTH);
        table[0] = MSG_MARK_STORED;
        table[1] = 0;
    }
    std::vector<uint8_t> stored = table;
    const char word[] = "RIRAZO";
    EXPECT_EQ(std::search(stored.begin(), stored.end(), word, word + 6), stored.end())
        << "no plain text in the stored table";

    EXPECT_STREQ(msg_item(table.data(), MSG_SIG_PRIMARY), "RIRAZO DATA FILE!! VER 1.00 <<<>>>");
    const char* alternate = msg_item(table.data(), MSG_SIG_ALTERNATE);
    EXPECT_EQ(std::strlen(alternate), 34u);
    EXPECT_EQ(table[0] | (table[1] << 8), MSG_MARK_PLAIN);
    // Length word never enciphered.
    EXPECT_EQ(table[2], stored[2]);
    EXPECT_EQ(table[3], stored[3]);

    // Marked plain: the next access must not decipher again.
    std::vector<uint8_t> after = table;
    EXPECT_STREQ(msg_item(table.data(), MSG_SIG_PRIMARY), "RIRAZO DATA FILE!! VER 1.00 <<<>>>");
    // A second cipher run would turn the plain text back into enciphered bytes, so the whole table
    // is compared and not just one message.
    EXPECT_EQ(table, after);
}

}  // namespace
