// qxeng x: extracts an archive into a directory, asking on the terminal
// before existing files are replaced. Quiet unless -v, as tar is. -j sets
// the threads that decode members while the pass writes earlier ones.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "common_options.h"
#include "pass/member_meta.h"
#include "verbs.h"

namespace {

// Most threads -j sets, and the default's ceiling: past a few the disk,
// not the decoder, sets the pace.
constexpr long MOST_THREADS = 64;
constexpr unsigned DEFAULT_THREADS_CEILING = 8;

int default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0) return 1;
    return static_cast<int>(cores < DEFAULT_THREADS_CEILING ? cores : DEFAULT_THREADS_CEILING);
}

int run_extract(int argc, char** argv) {
    CommonOptions options{"x"};
    int threads = default_threads();
    const auto own = [&](int c, const char* arg) {
        if (c == 'p') {
            // Set-id and sticky bits come back only when asked for, as tar's -p.
            keep_special_mode_bits = true;
            return 0;
        }
        if (c != 'j') return verb_usage_error(options, "unknown option");
        char* end = nullptr;
        const long n = std::strtol(arg ? arg : "", &end, 10);
        if (!arg || !*arg || *end || n < 1 || n > MOST_THREADS)
            return verb_usage_error(options, "-j takes a number of threads from 1 to 64");
        threads = static_cast<int>(n);
        return 0;
    };
    if (int status = parse_verb_options(argc, argv, "vqpyns:N:j:", options, own)) return status;
    decode_threads = threads;
    const int first = opt_state.optind;
    const int operands = argc - first;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands > 2) return verb_usage_error(options, "too many operands");
    const char* archive = argv[first];
    const char* destination = operands == 2 ? argv[first + 1] : ".";
    if (!*destination) return verb_usage_error(options, "an empty destination names no directory");
    if (int status = check_archive_name(options, archive)) return status;
    if (options.answer) answer_policy_questions(options.answer == 'y');
    if (int status = check_archive_input(options, archive)) return status;

    // The member lines are the verbose form; the errors show either way.
    uint32_t flags = PASS_EXTRACT_READ;
    if (!options.verbose) flags |= PASS_QUIET;
    const char* names[] = {destination, nullptr};
    {
        RunProgress progress(options, size_of_file(archive));
        tar_start_pass(archive, names, flags, nullptr);
    }
    // The archive ended inside a member split over volumes.
    finish_extract_pass();

    return pass_exit_status("member", "extracted");
}

const VerbRegistration registration{Verb{"x", run_extract}};

}  // namespace
