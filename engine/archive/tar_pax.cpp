#include "archive/tar_pax.h"

#include <cstdint>

namespace {
// A record longer than this is damage, not a value.
constexpr int64_t PAX_RECORD_MAX = 1 << 20;
}  // namespace

void pax_record(std::string* out, const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    // The length's digits count themselves: grow until the number is stable.
    size_t len = body.size() + 1;
    while (std::to_string(len).size() + body.size() != len) len = std::to_string(len).size() + body.size();
    *out += std::to_string(len) + body;
}

bool pax_parse(const std::string& data, PaxRecords* records) {
    size_t pos = 0;
    while (pos < data.size()) {
        // Zero padding after the last record ends the data.
        if (data[pos] == '\0') break;
        const size_t sp = data.find(' ', pos);
        if (sp == std::string::npos || sp == pos) return false;
        int64_t len = 0;
        for (size_t i = pos; i < sp; ++i) {
            if (data[i] < '0' || data[i] > '9' || len > PAX_RECORD_MAX) return false;
            len = len * 10 + (data[i] - '0');
        }
        const size_t end = pos + static_cast<size_t>(len);
        if (len <= 0 || end > data.size() || end <= sp + 1 || data[end - 1] != '\n') return false;
        const std::string rec = data.substr(sp + 1, end - 1 - (sp + 1));
        const size_t eq = rec.find('=');
        if (eq == std::string::npos) return false;
        records->emplace_back(rec.substr(0, eq), rec.substr(eq + 1));
        pos = end;
    }
    return true;
}
