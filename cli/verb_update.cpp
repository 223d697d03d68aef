// qxeng u: adds files to an existing archive, replacing the members of the
// same names; every other member is kept as it was.
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "pass/update_context.h"
#include "verbs.h"

namespace {

void answer_all(bool yes) {
    const int32_t word = yes ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    readonly_delete_policy = skip_error_policy = word;
}

int run_update(int argc, char** argv) {
    bool stored = false;
    int answer = 0;
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "0vyns:")) != -1) {
        switch (c) {
        case '0':
            stored = true;
            break;
        case 'v':
            engine_state->verbose = 1;
            break;
        case 'y':
        case 'n':
            if (answer && answer != c) return usage_error("u: -y and -n exclude each other");
            answer = c;
            break;
        case 's':
            select_list.emplace_back(opt_state.optarg);
            break;
        default:
            return usage_error("u: unknown option");
        }
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return usage_error("u: no archive given");
    if (operands < 2) return usage_error("u: no path to add given");
    const char* archive = argv[opt_state.optind];
    if (std::strcmp(archive, "-") == 0) return usage_error("u: an archive on the standard input cannot be updated");
    if (std::strlen(archive) >= sizeof tar_path) return usage_error("u: archive path too long");
    if (answer) answer_all(answer == 'y');

    std::vector<const char*> names;
    for (int i = opt_state.optind + 1; i < argc; ++i) names.push_back(argv[i]);
    names.push_back(nullptr);
    // New files are compressed unless asked otherwise; a tar archive stores
    // them plain whatever this says.
    member_selector = stored ? 0 : 1;
    return tar_update(archive, names.data(), UPDATE_REPLACE) == 0 ? 0 : 1;
}

const VerbRegistration registration{Verb{"u", run_update}};

}  // namespace
