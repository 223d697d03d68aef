// qxeng v: reads every member of one or more archives and decodes it without
// writing a file, checking every check value present. One line per member
// that fails, then a summary; members without check values are decoded all
// the same (damaged compressed data still shows) and counted apart.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/check_values.h"
#include "archive/member_checks.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "commands/option_parser.h"
#include "common_options.h"
#include "compeng/compeng.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "core/progress_meter.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "verbs.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using TempFile = std::unique_ptr<FILE, FileCloser>;

class VerifyOperation : public TAROPERATION {
public:
    int32_t checked = 0, failed = 0, unchecked = 0;

    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx*) override {
        const int32_t kind = m->nm1 & NM1_KIND_MASK;
        const bool has_data = kind != NM1_NO_DATA && kind != NM1_HARD_LINK && kind != NM1_SYMLINK;
        if (!has_data) {
            tar_skip_member(archive, m);
            // Nothing of its own to check: a directory or a link.
            count(m, true, nullptr, false);
            return engine_state->error != ERR_NONE ? 1 : 0;
        }
        const char* why = nullptr;
        const bool compressed = (m->nm1 & NM1_COMPRESSED) != 0;
        if (m->start_from == 0)
            begin_file(m->name);
        else if (name_ != m->name || next_offset_ != static_cast<int64_t>(m->start_from))
            why = "a part arrives without the parts before it";
        if (!why && !read_part(archive, m, compressed))
            why = "the archive ends inside its data";
        else if (!why && m->meta.has_part_crc && part_crc_ != m->meta.part_crc)
            why = "the stored data does not match its check value";
        const int error = engine_state->error;
        tar_end_member(archive, m);
        if (error != ERR_NONE) engine_state->error = error;
        if (engine_state->error != ERR_NONE) {
            count(m, false, why ? why : "its trailer is damaged", true);
            return 1;
        }
        if (!why && (kind == NM1_WHOLE || kind == NM1_FINAL_PART)) why = finish_file(m, compressed);
        if (why || kind == NM1_WHOLE || kind == NM1_FINAL_PART) count(m, why == nullptr, why, true);
        if (why) name_.clear();
        return 0;
    }

private:
    std::string name_;
    int64_t next_offset_ = 0;
    uint32_t file_crc_ = 0, part_crc_ = 0;
    bool has_checks_ = false;
    TempFile collected_;

    void begin_file(const char* name) {
        name_ = name;
        next_offset_ = 0;
        file_crc_ = 0;
        has_checks_ = false;
        collected_.reset();
    }

    bool read_part(TARFILE* archive, TARMEMBER* m, bool compressed) {
        if (compressed && !collected_) collected_.reset(std::tmpfile());
        has_checks_ = has_checks_ || m->meta.has_part_crc || m->meta.has_file_crc;
        part_crc_ = 0;
        std::vector<char> buf(1 << 16);
        int64_t left = m->size;
        while (left > 0) {
            const size_t want =
                left < static_cast<int64_t>(buf.size()) ? static_cast<size_t>(left) : buf.size();
            const long n = tar_read(buf.data(), 1, want, archive, "verify");
            if (n <= 0) return false;
            progress_meter_advance(static_cast<uint64_t>(n));
            part_crc_ = crc32_update(part_crc_, buf.data(), static_cast<size_t>(n));
            if (compressed) {
                if (!collected_ || std::fwrite(buf.data(), 1, static_cast<size_t>(n), collected_.get()) !=
                                       static_cast<size_t>(n))
                    return false;
            } else {
                file_crc_ = crc32_update(file_crc_, buf.data(), static_cast<size_t>(n));
            }
            left -= n;
        }
        next_offset_ += m->size;
        return true;
    }

    const char* finish_file(TARMEMBER* m, bool compressed) {
        if (compressed) {
            TempFile plain(std::tmpfile());
            if (!collected_ || !plain) return "no temporary file for decoding";
            std::fflush(collected_.get());
            std::rewind(collected_.get());
            const int32_t saved_verbose = engine_state->verbose;
            engine_state->error = ERR_NONE;
            const int decoded = compeng_decode_member(collected_.get(), plain.get(),
                                                      static_cast<int32_t>(next_offset_), m->size_of_file);
            engine_state->verbose = saved_verbose;
            const int error = engine_state->error;
            engine_state->error = ERR_NONE;
            collected_.reset();
            if (decoded != 0 || error != ERR_NONE) return "its compressed data does not decode";
            std::fflush(plain.get());
            std::rewind(plain.get());
            if (!stream_crc32(plain.get(), m->size_of_file, &file_crc_)) return "it decodes short";
        } else if (!plain_parts_add_up(*m, next_offset_)) {
            return "its parts do not add up to its length";
        }
        if (m->meta.has_file_crc && file_crc_ != m->meta.file_crc)
            return "its bytes do not match the file's check value";
        return nullptr;
    }

    // A member with data of its own counts apart when it had no check value
    // to compare (old archives, Unix tar): only its decoding was checked.
    void count(const TARMEMBER* m, bool ok, const char* why, bool with_data) {
        ++checked;
        const std::string name = printable_name(m->name);
        if (!ok) {
            ++failed;
            eng_printf("%s: %s\n", name.c_str(), why);
        } else {
            const bool unchecked_member = with_data && !has_checks_;
            if (unchecked_member) ++unchecked;
            // The member lines of -v: what was found sound, and how.
            if (engine_state->verbose)
                eng_list(" v %s\t%s\n", name.c_str(), unchecked_member ? "decoded (no check values)" : "ok");
        }
        has_checks_ = false;
    }
};

int run_verify(int argc, char** argv) {
    CommonOptions options{"v"};
    if (int status = parse_verb_options(argc, argv, "vqyns:N:", options)) return status;
    if (argc - opt_state.optind < 1) return verb_usage_error(options, "no archive given");
    for (int i = opt_state.optind; i < argc; ++i) {
        if (int status = check_archive_name(options, argv[i])) return status;
        if (std::strcmp(argv[i], "-") == 0 && argc - opt_state.optind > 1)
            return verb_usage_error(options, "the standard input is one archive: \"-\" goes alone");
        if (int status = check_archive_input(options, argv[i])) return status;
    }
    // A damaged archive asks whether to read on.
    if (options.answer) answer_policy_questions(options.answer == 'y');
    int status = 0;
    for (int i = opt_state.optind; i < argc; ++i) {
        const char* archive = argv[i];
        std::snprintf(tar_path, sizeof tar_path, "%s", archive);
        engine_state->go_on = 1;
        engine_state->error = ERR_NONE;
        errors_reported = 0;
        VerifyOperation verify;
        const char* names[] = {nullptr};
        {
            RunProgress progress(options, size_of_file(archive));
            tar_dispatch(tar_path, names, PASS_READ | PASS_QUIET, &verify);
        }
        const int error = engine_state->error;
        const bool bad =
            verify.failed > 0 || (error != ERR_NONE && error != ERR_EOF) || reported_errors() > 0;
        // An archive that could not be opened at all was never looked at:
        // nothing says it is damaged.
        const bool unread =
            error == ERR_OPEN && verify.checked == 0 && verify.failed == 0 && verify.unchecked == 0;
        // -q leaves the status to tell of a sound archive.
        if (bad || !options.quiet)
            std::printf("%s: %d members checked, %d failed, %d without check values%s\n",
                        printable_name(archive).c_str(), static_cast<int>(verify.checked),
                        static_cast<int>(verify.failed), static_cast<int>(verify.unchecked),
                        unread ? ": NOT READ"
                        : bad  ? ": DAMAGED"
                               : ": ok");
        if (bad) status = 1;
    }
    // Patterns are counted over all the archives.
    if (report_unmatched_patterns("member") > 0) status = 1;
    return status;
}

const VerbRegistration registration({"v", run_verify});

}  // namespace
