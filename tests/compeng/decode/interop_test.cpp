// Every lh5 and lh4 member that other LHA programs wrote decodes to the
// bytes their MANIFEST lists.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "compeng/decode/decode_support.h"
#include "core/errors.h"
#include "support/rirazo.h"

namespace {

const std::string FIXTURES = std::string(QX_SOURCE_DIR) + "/tests/interop/data/rirazo";

struct Expected {
    std::string sha;
    int32_t length;
    std::string method;
};

// Splits each line at tabs into digest, length and method, and takes the rest of the line as the
// name, which is the map's key. If the MANIFEST can't be opened the map stays empty, which the
// test rejects; a repeated name keeps its last line.
std::map<std::string, Expected> manifest() {
    std::map<std::string, Expected> out;
    std::ifstream f(FIXTURES + "/MANIFEST");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream fields(line);
        Expected e;
        std::string len, name;
        std::getline(fields, e.sha, '\t');
        std::getline(fields, len, '\t');
        std::getline(fields, e.method, '\t');
        std::getline(fields, name);
        // std::stoi throws on an empty field, so the MANIFEST may hold no blank line.
        e.length = std::stoi(len);
        out[name] = e;
    }
    return out;
}

std::vector<std::string> archives() {
    std::vector<std::string> out;
    if (DIR* d = opendir(FIXTURES.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The size test must come first: for a name under four bytes, size() - 4 would wrap
            // around and compare would throw.
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tar") == 0) out.push_back(FIXTURES + "/" + n);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps failures in the same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Interop, EveryCompressedMemberDecodesToItsManifestBytes) {
    const auto expected = manifest();
    ASSERT_FALSE(expected.empty());
    int lh5 = 0, lh4 = 0;
    for (const std::string& path : archives()) {
        for (const RirazoMember& m : rirazo_members(read_file(path))) {
            if (!(m.nm1 & 0x100)) continue;
            auto it = expected.find(m.name);
            // Fatal, because the lines below dereference the iterator.
            ASSERT_NE(it, expected.end()) << m.name;
            ASSERT_EQ(m.size_of_file, it->second.length) << m.name;
            DigestRun run = decode_digest(Bytes(m.data.begin(), m.data.end()), m.size_of_file,
                                          static_cast<int32_t>(m.data.size()));
            EXPECT_EQ(run.result, 0) << m.name;
            EXPECT_EQ(run.length, static_cast<uint64_t>(it->second.length)) << m.name;
            EXPECT_EQ(run.sha, it->second.sha) << m.name;
            (it->second.method == "-lh4-" ? lh4 : lh5) += 1;
        }
    }
    // Exact totals catch an empty run: with no archive found, the loop above checks nothing. Any
    // method other than -lh4- counts as lh5.
    EXPECT_EQ(lh5, 38);
    EXPECT_EQ(lh4, 2);
}

TEST(Interop, Sha256MatchesKnownDigests) {
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc = "abc";
    EXPECT_EQ(sha256_hex(Bytes(abc.begin(), abc.end())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes, one padding byte and the 8-byte length make 65, so SHA-256 needs a second
    // 64-byte block.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(sha256_hex(Bytes(two.begin(), two.end())),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
