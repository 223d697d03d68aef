// RIRAZO archives written and read by the tests themselves, byte by byte as
// the format lays them out, never through the engine's own header code, so
// that a fault there cannot hide in the fixture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

constexpr const char* RIRAZO_SIGNATURE = "RIRAZO DATA FILE!! VER 1.00 <<<>>>";
constexpr uint32_t DOS_NOON = 12u << 11;                       // 12:00:00
constexpr int32_t DOS_1995_06_15 = (15 << 9) | (6 << 5) | 15;  // 1995-06-15

// One member part: its header numbers, name and stored bytes.
struct RirazoMember {
    std::string name;
    std::string data;           // the stored bytes
    int32_t nm1 = 13;           // NM1_WHOLE
    int32_t size_of_file = -1;  // writing: -1 for the length of data
    uint32_t start_from = 0;
    uint32_t tartime = DOS_NOON;
    int32_t tardate = DOS_1995_06_15;
    int32_t level = 1;
    int32_t os_kind = 3;
    uint32_t attr = 32;
    bool last = false;  // reading: the trailer marks the end of the set
};

// The archive of members in order. The last member's trailer marks the end
// of the set when last is set (a volume that is not the last one has none).
inline std::string rirazo_archive(const std::vector<RirazoMember>& members, bool last = true) {
    std::string out;
    for (size_t i = 0; i < members.size(); ++i) {
        const RirazoMember& m = members[i];
        const long sof = m.size_of_file < 0 ? static_cast<long>(m.data.size()) : m.size_of_file;
        out += std::string(RIRAZO_SIGNATURE) + "\r\n" + m.name + "\r\n";
        out += std::to_string(m.level) + " " + std::to_string(m.os_kind) + " " + std::to_string(m.nm1) + " " +
               std::to_string(m.data.size()) + " " + std::to_string(sof) + " " + std::to_string(m.tartime) +
               " " + std::to_string(m.tardate) + " " + std::to_string(m.attr) + " " +
               std::to_string(m.start_from) + "\r\n";
        out += m.data;
        const bool end = last && i + 1 == members.size();
        out += std::to_string(m.data.size()) + (end ? " 0001" : " 0000") + std::string(1, '\0') + "\r\n";
    }
    return out;
}

// The member parts of an archive, up to the one whose trailer marks the end
// of the set (or the end of the bytes). Throws std::runtime_error at a byte
// that does not fit the layout.
inline std::vector<RirazoMember> rirazo_members(const std::string& bytes) {
    std::vector<RirazoMember> members;
    size_t pos = 0;
    auto line = [&]() {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos)
            throw std::runtime_error("a line without its end at " + std::to_string(pos));
        std::string text = bytes.substr(pos, end - pos);
        pos = end + 2;
        return text;
    };
    while (pos < bytes.size()) {
        if (line() != RIRAZO_SIGNATURE)
            throw std::runtime_error("no signature before " + std::to_string(pos));
        RirazoMember m;
        m.name = line();
        const std::string numbers = line();
        long v[9];
        const char* p = numbers.c_str();
        for (long& n : v) {
            char* end = nullptr;
            n = std::strtol(p, &end, 10);
            if (end == p) throw std::runtime_error("fewer than nine header numbers for " + m.name);
            p = end;
        }
        m.level = static_cast<int32_t>(v[0]);
        m.os_kind = static_cast<int32_t>(v[1]);
        m.nm1 = static_cast<int32_t>(v[2]);
        m.size_of_file = static_cast<int32_t>(v[4]);
        m.tartime = static_cast<uint32_t>(v[5]);
        m.tardate = static_cast<int32_t>(v[6]);
        m.attr = static_cast<uint32_t>(v[7]);
        m.start_from = static_cast<uint32_t>(v[8]);
        if (v[3] < 0 || pos + static_cast<size_t>(v[3]) > bytes.size())
            throw std::runtime_error("the data of " + m.name + " is cut");
        m.data = bytes.substr(pos, static_cast<size_t>(v[3]));
        pos += static_cast<size_t>(v[3]);
        const std::string trailer = line();
        const size_t space = trailer.find(' ');
        if (space == std::string::npos || std::strtol(trailer.c_str(), nullptr, 10) != v[3])
            throw std::runtime_error("a trailer that does not match " + m.name);
        m.last = (std::strtol(trailer.substr(space + 1, 4).c_str(), nullptr, 16) & 1) != 0;
        members.push_back(std::move(m));
        if (members.back().last) break;
    }
    return members;
}
