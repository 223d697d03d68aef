// qxeng d: removes members from an archive, by name (a directory with all
// it holds), by pattern over the whole name, or with -s by the patterns of
// the member selection; every other member is kept as it was.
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

int run_delete(int argc, char** argv) {
    int answer = 0;
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "vyns:")) != -1) {
        switch (c) {
        case 'v':
            engine_state->verbose = 1;
            break;
        case 'y':
        case 'n':
            if (answer && answer != c) return usage_error("d: -y and -n exclude each other");
            answer = c;
            break;
        case 's':
            select_list.emplace_back(opt_state.optarg);
            break;
        default:
            return usage_error("d: unknown option");
        }
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return usage_error("d: no archive given");
    if (operands < 2 && select_list.empty()) return usage_error("d: no member name given");
    const char* archive = argv[opt_state.optind];
    if (std::strcmp(archive, "-") == 0) return usage_error("d: an archive on the standard input cannot be updated");
    if (std::strlen(archive) >= sizeof tar_path) return usage_error("d: archive path too long");
    if (answer) answer_all(answer == 'y');

    std::vector<const char*> names;
    for (int i = opt_state.optind + 1; i < argc; ++i) names.push_back(argv[i]);
    names.push_back(nullptr);
    return tar_update(archive, names.data(), UPDATE_REMOVE_NAMED) == 0 ? 0 : 1;
}

const VerbRegistration registration{Verb{"d", run_delete}};

}  // namespace
