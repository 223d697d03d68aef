// qxeng x: extracts an archive into a directory, asking on the terminal
// before existing files are replaced. Quiet unless -v, as tar is.
#include <cstdio>
#include <cstring>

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

int run_extract(int argc, char** argv) {
    CommonOptions options{"x"};
    const auto own = [&](int c, const char*) {
        if (c != 'p') return verb_usage_error(options, "unknown option");
        // Set-id and sticky bits come back only when asked for, as tar's -p.
        keep_special_mode_bits = true;
        return 0;
    };
    if (int status = parse_verb_options(argc, argv, "vqpyns:N:", options, own)) return status;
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
