// qxeng run: runs a command for every file found under the given paths, and
// for every directory after its contents. The template's $d, $n, $p and $r
// name parts of each path; chtime, rm and touch are built in. Other commands
// are started directly, never through a command interpreter.
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/dir_search.h"
#include "pass/other_operations.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "verbs.h"

namespace {

int run_run(int argc, char** argv) {
    CommonOptions options{"run"};
    // Options only before the template ("+"): what follows it is the
    // command's business and the paths.
    if (int status = parse_verb_options(argc, argv, "+vqyns:", options)) return status;
    const int operands = argc - opt_state.optind;
    if (operands < 2) return verb_usage_error(options, "a template and at least one path are needed");
    const char* command = argv[opt_state.optind];
    if (std::strlen(command) >= sizeof engine_state->command)
        return verb_usage_error(options, "template too long");
    std::snprintf(engine_state->command, sizeof engine_state->command, "%s", command);

    // rm asks before it removes a read-only file.
    if (options.answer) answer_policy_questions(options.answer == 'y');
    std::vector<const char*> names(argv + opt_state.optind + 1, argv + argc);
    names.push_back(nullptr);
    // The command is run on a link itself, never on what lies beyond it:
    // rm of a link to a directory removes the link, not that directory's
    // files.
    search_keeps_links = true;
    tar_start_pass(".", names.data(), PASS_RUN | PASS_MEASURE, nullptr);
    const int error = engine_state->error;
    const int unmatched = report_unmatched_patterns("file");
    const int failed = command_exit_failures();
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d command%s ended with a failure status.\n", failed,
                     failed == 1 ? "" : "s");
    return (error != ERR_NONE && error != ERR_EOF) || command_start_failures() > 0 || failed > 0 ||
                   paths_not_found() > 0 || unmatched > 0 || reported_errors() > 0
               ? 1
               : 0;
}

const VerbRegistration registration{Verb{"run", run_run}};

}  // namespace
