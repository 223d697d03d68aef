// qxeng x: extracts an archive into a directory, asking on the terminal
// before existing files are replaced.
#include <cstdio>
#include <cstring>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/member_meta.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "common_options.h"
#include "verbs.h"

namespace {

int run_extract(int argc, char** argv) {
    uint32_t flags = PASS_EXTRACT_READ;
    CommonOptions options{"x"};
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "vqpyns:")) != -1) {
        int status = 0;
        switch (take_common_option(c, options, &status)) {
        case OptionTaken::yes: continue;
        case OptionTaken::error: return status;
        case OptionTaken::no: break;
        }
        if (c == 'p') {
            // Set-id and sticky bits come back only when asked for, as tar's -p.
            keep_special_mode_bits = true;
            continue;
        }
        if (c != 'q') return verb_usage_error(options, "unknown option");
        flags |= PASS_QUIET;
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands > 2) return verb_usage_error(options, "too many operands");
    const char* archive = argv[opt_state.optind];
    const char* destination = operands == 2 ? argv[opt_state.optind + 1] : ".";
    if (std::strlen(archive) >= sizeof tar_path) return verb_usage_error(options, "archive path too long");
    if (options.answer) answer_policy_questions(options.answer == 'y');

    reset_extract_state();
    std::snprintf(tar_path, sizeof tar_path, "%s", archive);
    const char* names[] = {destination, nullptr};
    engine_state->go_on = 1;
    tar_dispatch(tar_path, names, flags, nullptr);

    return pass_exit_status("member", "extracted");
}

const VerbRegistration registration{Verb{"x", run_extract}};

}  // namespace
