// RIRAZO members: signature line, name line, numbers line, the stored data,
// and a trailer line whose flags mark the archive's last member.
#include "archive/rirazo.h"

#include <cstring>
#include <new>
#include <string>

#include "archive/archive_times.h"
#include "archive/check_values.h"
#include "archive/header_numbers.h"
#include "archive/member_names.h"
#include "archive/read_buffer.h"
#include "archive/rirazo_fields.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_io.h"

namespace {

TARFILE* make_rirazo() { return new (std::nothrow) RIRAZOFILE(); }

constexpr int64_t I32_MAX = INT32_MAX;
constexpr int64_t I32_MIN = INT32_MIN;
constexpr int64_t U32_MAX = UINT32_MAX;
constexpr int32_t TRAILER_LAST = 0x1;

// Which signature a line carries: the variant, or 0.
int32_t signature_variant(const char* text) {
    if (sig_primary && std::strcmp(text, sig_primary) == 0) return VARIANT_RIRAZO;
    if (sig_alternate && std::strcmp(text, sig_alternate) == 0) return VARIANT_RIRAZO_ALT;
    return 0;
}

// The numbers line. Sizes and offsets must fit the 32-bit fields and their
// sum must too, or the header is bad.
// text is left just after the last number.
bool parse_numbers(const char*& text, bool with_level, TARMEMBER* m) {
    int64_t v[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    struct Range {
        int64_t lo, hi;
    };
    static constexpr Range RANGES[9] = {
        {I32_MIN, I32_MAX}, {I32_MIN, I32_MAX}, {I32_MIN, I32_MAX},  // level os_kind nm1
        {0, I32_MAX},       {0, I32_MAX},                            // size size_of_file
        {0, U32_MAX},       {I32_MIN, I32_MAX}, {0, U32_MAX},        // tartime tardate attr
        {0, I32_MAX},                                                // start_from
    };
    bool ok = true;
    for (int i = with_level ? 0 : 2; i < 9; ++i)
        ok = take_number(text, 10, RANGES[i].lo, RANGES[i].hi, &v[i]) && ok;
    if (ok && v[3] + v[8] > I32_MAX) ok = false;
    if (!ok) return false;
    m->level = static_cast<int32_t>(v[0]);
    m->os_kind = static_cast<int32_t>(v[1]);
    m->nm1 = static_cast<int32_t>(v[2]);
    m->size = static_cast<int32_t>(v[3]);
    m->size_of_file = static_cast<int32_t>(v[4]);
    m->tartime = static_cast<uint32_t>(v[5]);
    m->tardate = static_cast<int32_t>(v[6]);
    m->attr = static_cast<uint32_t>(v[7]);
    m->start_from = static_cast<uint32_t>(v[8]);
    return true;
}

// Resynchronisation reads the stream itself, not the read buffer.
long raw_read(TARFILE* a, char* buf, size_t n) {
    if (a->mode & MODE_PLAIN_STREAM) return static_cast<long>(std::fread(buf, 1, n, a->file));
    return qx_read(stream_fd(a->file), buf, n);
}
int64_t raw_seek(TARFILE* a, int64_t pos) {
    if (a->mode & MODE_PLAIN_STREAM) return qx_fseek(a->file, pos, SEEK_SET);
    return qx_lseek(stream_fd(a->file), pos, SEEK_SET);
}
int64_t raw_tell(TARFILE* a) {
    if (a->mode & MODE_PLAIN_STREAM) return qx_ftell(a->file);
    return qx_lseek(stream_fd(a->file), 0, SEEK_CUR);
}

// Why a RIRAZO header cannot hold name, or null when it can. The name is a
// line of its own: a line break inside it would end it early, and the
// reader keeps lines of at most RIRAZO_LINE_MAX - 2 characters.
const char* unstorable_name(const char* name) {
    if (std::strpbrk(name, "\r\n")) return "it holds a line break";
    if (std::strlen(name) > static_cast<size_t>(RIRAZO_LINE_MAX - 2))
        return "it is longer than 254 characters";
    return nullptr;
}

// Where the first signature of either version begins in buf, or -1. One
// scan for both: a member of the older version before one of the current
// must not be passed over. Only where the signatures' first byte occurs is
// the rest compared.
long find_signature(const char* buf, long n) {
    const char* const end = buf + n;
    const char* sigs[] = {sig_primary, sig_alternate};
    const char* p = buf;
    while (end - p >= RIRAZO_SIG_LEN) {
        const char* next = end;
        for (const char* sig : sigs) {
            if (!sig) continue;
            const void* hit = std::memchr(p, sig[0], static_cast<size_t>(next - p));
            if (hit) next = static_cast<const char*>(hit);
        }
        if (end - next < RIRAZO_SIG_LEN) break;
        for (const char* sig : sigs)
            if (sig && std::memcmp(next, sig, RIRAZO_SIG_LEN) == 0) return static_cast<long>(next - buf);
        p = next + 1;
    }
    return -1;
}

// Nine decimal numbers between spaces and nothing else: the numbers line
// as a writer of the plain format makes it.
bool plain_numbers_line(const char* text) {
    int numbers = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (*p == '-') ++p;
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') ++p;
        ++numbers;
        if (*p && *p != ' ') return false;
    }
    return numbers == 9;
}

// A header line of length bytes that holds a NUL: every string use of it
// would end there and read only what comes before (a numbers line cut so
// would pass for one of the plain format, with no header check).
bool holds_nul(const char* line, int length) {
    return length > 0 && std::memchr(line, '\0', static_cast<size_t>(length)) != nullptr;
}

// Reports a header whose line holds a NUL as damaged.
int nul_in_header(const char* name, const char* which) {
    eng_printf("qxeng: the header of %s is damaged: its %s line holds a NUL byte.\n",
               printable_name(name).c_str(), which);
    engine_state->error = ERR_BAD_TAR;
    return 0;
}

}  // namespace

const ArchiveClass RIRAZOFILE::class_record = {"RIRAZOFILE", sizeof(RIRAZOFILE), CLASS_SCHEMA,
                                               &TARFILE::class_record, make_rirazo};

RIRAZOFILE::RIRAZOFILE() { std::strcpy(tar_ext, "TAR"); }

const ArchiveClass* RIRAZOFILE::runtime_class() const { return &class_record; }

int RIRAZOFILE::probe() {
    char sig[RIRAZO_SIG_LEN + 1] = {};
    if (tar_read(sig, 1, RIRAZO_SIG_LEN, this, "") < RIRAZO_SIG_LEN) return 0;
    int32_t v = signature_variant(sig);
    if (!v) return 0;
    variant = v;
    return 1;
}

int RIRAZOFILE::read_header(TARMEMBER* m) {
    char line[RIRAZO_LINE_MAX];
    m->hdr_pos = tar_tell(this);
    m->meta = MemberMeta{};
    checked_trailer_ = false;
    if (cut_short_) {
        // The last member's trailer was missing: the data ended inside it.
        engine_state->error = ERR_UNEXPECTED_EOF;
        return 0;
    }
    const int sig_length = tar_getline(this, line, RIRAZO_LINE_MAX, &line_end_);
    if (sig_length == -1) {
        // Nothing left is the normal end; a partial line is a cut archive.
        engine_state->error = line[0] ? ERR_UNEXPECTED_EOF : ERR_EOF;
        return 0;
    }
    const int32_t v = signature_variant(line);
    if (!v || holds_nul(line, sig_length)) {
        engine_state->error = ERR_BAD_SIGNATURE;
        return 0;
    }
    if (last_flagged_) {
        // Our writer marks only the archive's very last trailer.
        eng_printf("qxeng: a member follows the end mark of the archive: a trailer is damaged.\n");
        ++errors_reported;
        last_flagged_ = false;
        engine_state->error = ERR_BAD_TAR;
        return 0;
    }
    // The header check covers the bytes as they were read, line ends too.
    std::string raw = line;
    raw += '\r';
    raw += static_cast<char>(line_end_);
    const int name_length = tar_getline(this, m->name, RIRAZO_LINE_MAX, &line_end_);
    if (name_length == -1) {
        engine_state->error = ERR_UNEXPECTED_EOF;
        return 0;
    }
    if (holds_nul(m->name, name_length)) return nul_in_header(m->name, "name");
    raw += m->name;
    raw += '\r';
    raw += static_cast<char>(line_end_);
    const int numbers_length = tar_getline(this, line, RIRAZO_LINE_MAX, &line_end_);
    if (numbers_length == -1) {
        engine_state->error = ERR_UNEXPECTED_EOF;
        return 0;
    }
    if (holds_nul(line, numbers_length)) return nul_in_header(m->name, "numbers");
    const bool with_level = v == VARIANT_RIRAZO && !short_headers;
    const char* rest = line;
    if (!parse_numbers(rest, with_level, m)) {
        engine_state->error = ERR_BAD_TAR;
        return 0;
    }
    m->linkname[0] = '\0';
    size_t check_at = std::string::npos;
    uint32_t check = 0;
    const bool fields_ok = parse_rirazo_fields(rest, m, &check_at, &check);
    if (check_at != std::string::npos) {
        raw.append(line, static_cast<size_t>(rest - line) + check_at);
        if (!fields_ok || line_end_ != '\n' || crc32_update(0, raw.data(), raw.size()) != check) {
            eng_printf("qxeng: the header of %s is damaged: its check value does not match.\n", m->name);
            engine_state->error = ERR_BAD_TAR;
            return 0;
        }
        checked_trailer_ = true;
        seen_checked_header_ = true;
    } else if (seen_checked_header_ && !plain_numbers_line(line)) {
        // Lines run together (a line end damaged): what is read as the
        // numbers is some other line.
        eng_printf("qxeng: the header of %s is damaged: its check value is missing.\n", m->name);
        engine_state->error = ERR_BAD_TAR;
        return 0;
    } else if (!fields_ok || m->meta.has_mtime || m->meta.has_part_crc || m->meta.has_file_crc ||
               m->meta.has_mode) {
        // Our writer puts the header check after every set of fields: fields
        // without it mean that it was damaged out of recognition.
        eng_printf("qxeng: the header of %s is damaged: its check value is missing.\n", m->name);
        engine_state->error = ERR_BAD_TAR;
        return 0;
    }
    tar_time_cvt(&m->time, m->tardate, m->tartime);
    // The exact time stands in for the DOS words, which hold local time
    // from 1980 to 2107 in two-second steps.
    if (m->meta.has_mtime) unixtime2TARTIME(&m->time, m->meta.mtime);
    part_len_ = m->size;
    normalize_member_name(m);
    return 1;
}

int RIRAZOFILE::end_member(TARMEMBER* m) {
    char line[RIRAZO_TRAILER_MAX];
    const int n = tar_getline(this, line, RIRAZO_TRAILER_MAX, &line_end_);
    if (n == -1) {
        cut_short_ = true;
        return 0;
    }
    if (variant != VARIANT_RIRAZO) return 0;
    const char* p = line;
    int64_t size = 0, flags = 0;
    take_number(p, 10, INT64_MIN, INT64_MAX, &size);
    take_number(p, 16, INT64_MIN, INT64_MAX, &flags);
    if (checked_trailer_) {
        // A header we wrote promises the trailer's exact bytes: anything
        // else is damage that would otherwise pass unseen.
        char expect[RIRAZO_TRAILER_MAX];
        const int k = std::snprintf(expect, sizeof expect, "%ld 000", static_cast<long>(part_len_));
        const bool exact = n == k + 2 && std::memcmp(line, expect, static_cast<size_t>(k)) == 0 &&
                           (line[k] == '0' || line[k] == '1') && line[k + 1] == '\0' && line_end_ == '\n';
        if (!exact) {
            eng_printf("qxeng: the trailer of %s is damaged.\n", m ? m->name : "a member");
            // Counted for the run's status: the next header read sets the
            // error code anew, and a listing would end as if all were well.
            ++errors_reported;
            engine_state->error = ERR_BAD_TAR;
            state = STATE_LAST_SEEN;
            return 0;
        }
        if (flags & TRAILER_LAST) last_flagged_ = true;
    }
    if (flags & TRAILER_LAST) state = STATE_LAST_SEEN;
    return 0;
}

void RIRAZOFILE::restart_reading() {
    cut_short_ = false;
    checked_trailer_ = false;
    last_flagged_ = false;
}

int RIRAZOFILE::resync() {
    cut_short_ = false;
    checked_trailer_ = false;
    last_flagged_ = false;
    char buf[RIRAZO_RESYNC_READ];
    int64_t pos = raw_tell(this);
    for (;;) {
        long n = raw_read(this, buf, sizeof buf);
        if (n <= 0) {
            engine_state->error = ERR_EOF;
            return 0;
        }
        const long i = find_signature(buf, n);
        if (i >= 0) {
            raw_seek(this, pos + i);
            return 1;
        }
        // The next read overlaps this one so that a signature lying across
        // the boundary is still found.
        if (n >= RIRAZO_SIG_LEN) {
            pos += n - (RIRAZO_SIG_LEN - 1);
            raw_seek(this, pos);
        } else {
            pos += n;
        }
    }
}

int32_t RIRAZOFILE::constru_head(TARMEMBER* m, int32_t part_len, ArchiveBlock* out) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%ld %ld %ld %ld %ld %ld %ld %ld %ld", static_cast<long>(m->level),
                  static_cast<long>(m->os_kind), static_cast<long>(m->nm1), static_cast<long>(part_len),
                  static_cast<long>(m->size_of_file), static_cast<long>(m->tartime),
                  static_cast<long>(m->tardate), static_cast<long>(m->attr),
                  static_cast<long>(m->start_from));
    if (out) {
        if (const char* why = unstorable_name(m->name)) {
            // Written, the member would end the archive for every reader.
            eng_printf("qxeng: %s: %s, which a RIRAZO header cannot hold; not added.\n",
                       printable_name(m->name).c_str(), why);
            engine_state->error = ERR_OVERFLOW;
            out->reset();
            return 0;
        }
    }
    std::string fields = rirazo_fields(*m, part_len, out == nullptr);
    const size_t name_len = std::strlen(m->name);
    // A member with fields gets the header check too; one without any (a
    // record made by hand) keeps the plain format byte for byte.
    const std::string check_sample = fields.empty() ? std::string() : rirazo_header_check(0);
    if (std::strlen(numbers) + fields.size() + check_sample.size() > RIRAZO_NUMBERS_MAX) {
        eng_printf("qxeng: %s: its header fields do not fit the numbers line, not added.\n", m->name);
        engine_state->error = ERR_OVERFLOW;
        if (out) out->reset();
        return 0;
    }
    std::string numbers_line = std::string(numbers) + fields;
    if (out && !fields.empty()) {
        std::string covered =
            std::string(sig_primary, RIRAZO_SIG_LEN) + "\r\n" + m->name + "\r\n" + numbers_line;
        numbers_line += rirazo_header_check(crc32_update(0, covered.data(), covered.size()));
    } else {
        numbers_line += check_sample;
    }
    const size_t num_len = numbers_line.size();
    const size_t len = name_len + num_len + RIRAZO_SIG_LEN + 6;
    if (out) {
        *out = make_archive_block(len, "stf");
        char* p = out->get();
        std::memcpy(p, sig_primary, RIRAZO_SIG_LEN);
        p += RIRAZO_SIG_LEN;
        *p++ = '\r';
        *p++ = '\n';
        std::memcpy(p, m->name, name_len);
        p += name_len;
        *p++ = '\r';
        *p++ = '\n';
        std::memcpy(p, numbers_line.data(), num_len);
        p += num_len;
        *p++ = '\r';
        *p++ = '\n';
    }
    return static_cast<int32_t>(len);
}

int32_t RIRAZOFILE::constru_tail(TARMEMBER*, int32_t part_len, ArchiveBlock* out) {
    char text[24];
    const int k = std::snprintf(text, sizeof text, "%ld", static_cast<long>(part_len));
    const size_t len = static_cast<size_t>(k) + 8;
    if (out) {
        *out = make_archive_block(len, "stf2");
        char* p = out->get();
        std::memcpy(p, text, static_cast<size_t>(k));
        std::memcpy(p + k, " 0000\0\r\n", 8);
    }
    return static_cast<int32_t>(len);
}

int RIRAZOFILE::write_end() {
    // Turns the flags of the final trailer from 0000 into 0001; an archive
    // without a member has no trailer to mark, and nothing is written.
    static const char TRAILER_END[4] = {'0', '\0', '\r', '\n'};
    if (!file || members.empty()) return 0;
    if (held_trailer.size() >= 4 &&
        std::memcmp(held_trailer.data() + held_trailer.size() - 4, TRAILER_END, 4) == 0) {
        held_trailer[held_trailer.size() - 4] = '1';
        write_held_trailer(this);
        return 0;
    }
    std::fflush(file);
    const int fd = stream_fd(file);
    int64_t end = qx_lseek(fd, 0, SEEK_END);
    if (end < 4) return 0;
    char last[4];
    if (qx_lseek(fd, end - 4, SEEK_SET) < 0 || qx_read(fd, last, 4) != 4 ||
        std::memcmp(last, TRAILER_END, 4) != 0)
        return 0;
    qx_lseek(fd, end - 4, SEEK_SET);
    zfwrite("1", 1, 1, file, "lastbyte");
    qx_lseek(fd, 0, SEEK_END);
    return 0;
}
