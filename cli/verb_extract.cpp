// qxeng x: extracts an archive into a directory, asking on the terminal
// before existing files are replaced.
#include <cstdio>
#include <cstring>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "verbs.h"

namespace {

// Every policy question of the run answered the same way for all. "No for
// all" leaves archive_overwrite_policy alone: while that word is non-zero
// extraction writes without asking, which is the opposite of keeping files.
void answer_all(bool yes) {
    const int32_t word = yes ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = word;
    skip_error_policy = readonly_delete_policy = word;
    if (yes) archive_overwrite_policy = word;
}

int run_extract(int argc, char** argv) {
    uint32_t flags = PASS_EXTRACT_READ;
    int answer = 0;  // 'y', 'n' or none
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "vqyns:")) != -1) {
        switch (c) {
        case 'v':
            engine_state->verbose = 1;
            break;
        case 'q':
            flags |= PASS_QUIET;
            break;
        case 'y':
        case 'n':
            if (answer && answer != c) return usage_error("x: -y and -n exclude each other");
            answer = c;
            break;
        case 's':
            select_list.emplace_back(opt_state.optarg);
            break;
        default:
            return usage_error("x: unknown option");
        }
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return usage_error("x: no archive given");
    if (operands > 2) return usage_error("x: too many operands");
    const char* archive = argv[opt_state.optind];
    const char* destination = operands == 2 ? argv[opt_state.optind + 1] : ".";
    if (std::strlen(archive) >= sizeof tar_path) return usage_error("x: archive path too long");
    if (answer) answer_all(answer == 'y');

    reset_extract_state();
    std::snprintf(tar_path, sizeof tar_path, "%s", archive);
    const char* names[] = {destination, nullptr};
    engine_state->go_on = 1;
    tar_dispatch(tar_path, names, flags, nullptr);

    const int error = engine_state->error;
    const int32_t failed = extract_failures();
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d member%s not extracted.\n", static_cast<int>(failed),
                     failed == 1 ? "" : "s");
    return (error != ERR_NONE && error != ERR_EOF) || failed > 0 ? 1 : 0;
}

const VerbRegistration registration{Verb{"x", run_extract}};

}  // namespace
