// qxeng x: extracts an archive into a directory, asking on the terminal
// before existing files are replaced. Quiet unless -v, as tar is. -j sets
// the threads that decode members while the pass writes earlier ones.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/thread_count.h"
#include "pass/extract_member.h"
#include "pass/member_meta.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "thread_option.h"
#include "verbs.h"

namespace {

int run_extract(int argc, char** argv) {
    CommonOptions options{"x"};
    int threads = default_thread_count();
    const auto own = [&](int c, const char* arg) {
        if (c == 'p') {
            // Set-id and sticky bits come back only when asked for, as tar's -p.
            keep_special_mode_bits = true;
            return 0;
        }
        if (c != 'j') return verb_usage_error(options, "unknown option");
        if (!parse_threads(arg, &threads)) return verb_usage_error(options, THREADS_USAGE);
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
