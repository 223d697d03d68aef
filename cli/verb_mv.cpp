// qxeng mv: moves files into a directory, by renaming where source and
// destination share a volume, else by copying.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "pass/other_operations.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "verb_move_copy.h"
#include "verbs.h"

int run_move_or_copy(int argc, char** argv, bool copy) {
    const char* verb = copy ? "cp" : "mv";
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
            if (answer && answer != c) return usage_error((std::string(verb) + ": -y and -n exclude each other").c_str());
            answer = c;
            break;
        case 's':
            select_list.emplace_back(opt_state.optarg);
            break;
        default:
            return usage_error((std::string(verb) + ": unknown option").c_str());
        }
    }
    const int operands = argc - opt_state.optind;
    if (operands < 2) return usage_error((std::string(verb) + ": a source and a destination are needed").c_str());
    const char* destination = argv[argc - 1];
    if (std::strlen(destination) >= sizeof tar_path)
        return usage_error((std::string(verb) + ": destination path too long").c_str());
    if (answer) {
        const int32_t word = answer == 'y' ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
        overwrite_policy = equivalent_policy = truncate_policy = newer_policy = word;
        skip_error_policy = readonly_delete_policy = word;
        if (answer == 'y') archive_overwrite_policy = word;
    }

    std::vector<const char*> names(argv + opt_state.optind, argv + argc - 1);
    names.push_back(nullptr);
    MoveOptions options;
    options.mode = copy ? MOVE_ALWAYS_COPY : MOVE_BY_RENAME;
    reset_extract_state();
    reset_paths_not_found();
    std::snprintf(tar_path, sizeof tar_path, "%s", destination);
    engine_state->go_on = 1;
    engine_state->error = ERR_NONE;
    const uint32_t flags = PASS_MOVE | PASS_MEASURE;
    tar_volumes(tar_path, names.data(), routine_for_flags(flags), flags, &options);

    const int error = engine_state->error;
    const int32_t failed = extract_failures();
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d file%s not copied.\n", static_cast<int>(failed), failed == 1 ? "" : "s");
    return (error != ERR_NONE && error != ERR_EOF) || failed > 0 || paths_not_found() > 0 ? 1 : 0;
}

namespace {

int run_move(int argc, char** argv) { return run_move_or_copy(argc, argv, false); }

const VerbRegistration registration{Verb{"mv", run_move}};

}  // namespace
