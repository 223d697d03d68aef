// Small archives built in memory for the archive and pass tests, a private
// temporary directory, and a walk that records what a reader saw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive/archive_ops.h"
#include "archive/archive_times.h"
#include "archive/read_buffer.h"
#include "archive/rirazo.h"
#include "archive/unix_tar.h"
#include "core/engine.h"
#include "support/file_bytes.h"
#include "support/rirazo.h"
#include "support/scratch_dir.h"

namespace fixtures {

using ::read_file;
using ::write_file;

// A fresh directory, removed with everything in it; file names a path in it.
class TempDir : public ScratchDir {
public:
    std::string file(const std::string& name) const { return *this / name; }
    // Names of the entries, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct MemberSpec {
    std::string name;
    std::string data;
    int32_t nm1 = NM1_WHOLE;
    uint32_t tartime = 45056;  // 22:00:00
    int32_t tardate = 8012;    // 1995-10-12
};

inline void fill_member(TARMEMBER* m, const MemberSpec& s) {
    std::snprintf(m->name, sizeof m->name, "%s", s.name.c_str());
    m->level = 1;
    m->os_kind = 3;
    m->nm1 = s.nm1;
    m->size = static_cast<int32_t>(s.data.size());
    m->size_of_file = m->size;
    m->tartime = s.tartime;
    m->tardate = s.tardate;
    m->attr = 32;
    m->start_from = 0;
    tar_time_cvt(&m->time, m->tardate, m->tartime);
}

// An RIRAZO archive; the last trailer is flagged as the end when last is set.
inline std::string rirazo_bytes(const std::vector<MemberSpec>& specs, bool last = true) {
    std::vector<RirazoMember> members;
    for (const MemberSpec& s : specs) {
        RirazoMember m;
        m.name = s.name;
        m.data = s.data;
        m.nm1 = s.nm1;
        m.tartime = s.tartime;
        m.tardate = s.tardate;
        members.push_back(m);
    }
    return rirazo_archive(members, last);
}

// A Unix tar archive as the engine writes it, with the two end blocks.
inline std::string tar_bytes(const std::vector<MemberSpec>& specs) {
    UNIXTARFILE a;
    std::string out;
    for (const MemberSpec& s : specs) {
        TARMEMBER m;
        fill_member(&m, s);
        unixtime2TARTIME(&m.time, 1000000000);
        ArchiveBlock head, tail;
        int32_t hl = a.constru_head(&m, m.size, &head);
        int32_t tl = a.constru_tail(&m, m.size, &tail);
        out.append(head.get(), static_cast<size_t>(hl));
        out += s.data;
        out.append(tail.get(), static_cast<size_t>(tl));
    }
    out.append(1024, '\0');
    return out;
}

// A raw tar header block with a correct (unsigned) checksum.
inline std::string tar_block(const std::string& name, char type, int64_t size,
                             const std::string& linkname = "", bool ustar = false,
                             const std::string& prefix = "") {
    std::string b(512, '\0');
    b.replace(0, std::min<size_t>(name.size(), 100), name.substr(0, 100));
    std::snprintf(&b[100], 8, "%07o", 0644);
    std::snprintf(&b[108], 8, "%07o", 0);
    std::snprintf(&b[116], 8, "%07o", 0);
    char num[16];
    std::snprintf(num, sizeof num, "%011llo", static_cast<unsigned long long>(size));
    b.replace(124, 11, num, 11);
    std::snprintf(num, sizeof num, "%011llo", 1000000000ull);
    b.replace(136, 11, num, 11);
    b[156] = type;
    b.replace(157, std::min<size_t>(linkname.size(), 100), linkname.substr(0, 100));
    if (ustar) {
        b.replace(257, 8,
                  std::string("ustar\0"
                              "00",
                              8));
        b.replace(345, prefix.size(), prefix);
    }
    b.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : b) sum += c;
    std::snprintf(num, sizeof num, "%06o", sum);
    b.replace(148, 7, num, 7);
    return b;
}

inline std::string pad512(const std::string& data) {
    std::string out = data;
    out.append((512 - data.size() % 512) % 512, '\0');
    return out;
}

// What a reading walk saw.
struct WalkResult {
    bool opened = false;
    std::vector<std::string> names;
    std::vector<int32_t> sizes;
    int error = 0;       // error code at the end of the walk (or of opening)
    int32_t state = 0;   // archive state after the walk
    bool fault = false;  // the walk ended in the engine's fault
};

inline WalkResult walk_archive(const std::string& path, int32_t flags = OPEN_READ) {
    WalkResult r;
    TARFILE* a = taropen(path.c_str(), flags, VARIANT_RIRAZO);
    r.error = engine_state->error;
    if (!a) return r;
    r.opened = true;
    TARMEMBER m(a);
    try {
        while (tar_next_header(a, &m)) {
            r.names.push_back(m.name);
            r.sizes.push_back(m.size);
            tar_skip_member(a, &m);
        }
    } catch (const EngineFault&) {
        r.fault = true;
    }
    r.error = engine_state->error;
    r.state = a->state;
    tar_close(a);
    return r;
}

}  // namespace fixtures
