// qxeng a: creates an archive from files, directories, patterns, list files
// ("@FILE", "@" for the standard input) and variable lists ("@@NAME"); with
// -V SIZE the archive is a set of volume files of at most SIZE bytes each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/volume_names.h"
#include "archive/volume_write.h"
#include "commands/option_parser.h"
#include "common_options.h"
#include "compeng/coder_settings.h"
#include "compeng/compeng.h"
#include "core/console.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/thread_count.h"
#include "osdep/dir_search.h"
#include "pass/add_paths.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "stream/compress_ahead.h"
#include "thread_option.h"
#include "verbs.h"

namespace {

// The workers that compress members ahead of the pass, for as long as the
// pass runs (also when it ends in an exit request).
struct AheadWorkers {
    explicit AheadWorkers(int threads) { compress_ahead_begin(threads, run_coder_settings()); }
    ~AheadWorkers() { compress_ahead_end(); }
    AheadWorkers(const AheadWorkers&) = delete;
    AheadWorkers& operator=(const AheadWorkers&) = delete;
};

// The smallest volume: room for the header of a member with the longest
// name and its trailer, and some data beside them.
constexpr int64_t MIN_VOLUME_SIZE = 512;
constexpr int64_t MAX_VOLUME_SIZE = INT64_C(1) << 40;

// A volume size: decimal bytes, optionally followed by k (1024 bytes) or M
// (1024 k).
bool parse_volume_size(const char* text, int64_t* size) {
    int64_t value = 0;
    const char* p = text;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > MAX_VOLUME_SIZE) return false;
    }
    if (*p == 'k' || *p == 'K') {
        value *= 1024;
        ++p;
    } else if (*p == 'm' || *p == 'M') {
        value *= 1024 * 1024;
        ++p;
    }
    if (*p != '\0' || value < MIN_VOLUME_SIZE || value > MAX_VOLUME_SIZE) return false;
    *size = value;
    return true;
}

int run_add(int argc, char** argv) {
    bool stored = false;
    bool strongest = false;
    int threads = default_thread_count();
    int64_t volume_size = 0;
    bool unix_tar = false;
    CommonOptions options{"a"};
    const auto own = [&](int c, const char* arg) {
        switch (c) {
            case '0': stored = true; return 0;
            case '9': strongest = true; return 0;
            case 'j':
                if (!parse_threads(arg, &threads)) return verb_usage_error(options, THREADS_USAGE);
                return 0;
            case 't': unix_tar = true; return 0;
            case 'h':
                // Links are followed, to directories too; one that cannot be
                // is still seen, to be reported.
                search_keeps_links = false;
                search_follows_all_links = true;
                return 0;
            case 'V':
                if (!parse_volume_size(arg, &volume_size))
                    return verb_usage_error(
                        options, "-V wants a volume size of at least 512 bytes, such as 100000, 360k or 1M");
                return 0;
            default: return verb_usage_error(options, "unknown option");
        }
    };
    // Symbolic links are stored as links, as tar does; -h follows them.
    search_keeps_links = true;
    if (int status = parse_verb_options(argc, argv, "09thvqyns:N:V:j:", options, own)) return status;
    const int operands = argc - opt_state.optind;
    if (stored && strongest) return verb_usage_error(options, "-0 and -9 exclude each other");
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands < 2) return verb_usage_error(options, "no path to add given");
    const char* archive = argv[opt_state.optind];
    if (int status = check_archive_name(options, archive)) return status;
    if (options.answer)
        archive_overwrite_policy = options.answer == 'y' ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;

    // The pass reads the names up to the first empty one: an empty argument
    // must not hide the paths after it.
    std::vector<const char*> names;
    int empty_paths = 0;
    for (int i = opt_state.optind + 1; i < argc; ++i) {
        if (*argv[i]) {
            names.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "qxeng: an empty path names no file.\n");
            ++empty_paths;
        }
    }
    names.push_back(nullptr);

    if (int status = check_archive_output(options, archive)) return status;
    if (volume_size) {
        if (unix_tar)
            return verb_usage_error(options, "-V makes RIRAZO volumes: a Unix tar archive (-t) has no parts");
        if (std::strcmp(archive, "-") == 0)
            return verb_usage_error(options,
                                    "-V writes volume files: it cannot write to the standard output");
    }

    engine_state->new_kind = unix_tar ? VARIANT_UNIX_TAR : VARIANT_RIRAZO;
    // A tar header cannot say that data is compressed.
    member_selector = stored || unix_tar ? 0 : 1;
    if (strongest && unix_tar)
        return verb_usage_error(options,
                                "-9 compresses: a Unix tar archive (-t) holds its files as they are");
    lz_search_kind = strongest ? LZ_SEARCH_OPTIMAL : LZ_SEARCH_CHAINS;
    // One archive file: members are written whole, wherever the disk ends.
    // With volumes, members are cut where a volume is full, and the next
    // volume file is made beside the first.
    volume_limit = volume_size;
    volumes_side_by_side = volume_size ? 1 : 0;
    {
        // The sizes are only worth a walk of their own when the meter shows.
        const bool metered = !options.quiet && !options.verbose && console_progress_shown();
        RunProgress progress(options, metered ? size_of_paths(names.data()) : 0);
        AheadWorkers workers(member_selector == 1 ? threads : 1);
        tar_start_pass(archive, names.data(), PASS_ADD | PASS_CREATE, nullptr, volume_size != 0);
    }

    const int error = engine_state->error;
    int32_t failed = add_failures() + empty_paths;
    if (members_added() == 0 && error == ERR_NONE) {
        // An archive of nothing is no archive: any file of that name stays.
        // The standard output has taken what was written already.
        if (std::strcmp(archive, "-") == 0)
            std::fprintf(stderr, "qxeng: nothing added to the archive on the standard output.\n");
        else
            std::fprintf(stderr, "qxeng: nothing to add; %s is not written.\n", archive);
        if (failed == 0) failed = 1;
    }
    const int unmatched = report_unmatched_patterns("file");
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d path%s or file%s not added.\n", static_cast<int>(failed),
                     failed == 1 ? "" : "s", failed == 1 ? "" : "s");
    return (error != ERR_NONE && error != ERR_EOF) || failed > 0 || reported_errors() > 0 || unmatched > 0
               ? 1
               : 0;
}

const VerbRegistration registration{Verb{"a", run_add}};

}  // namespace
