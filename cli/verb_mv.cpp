// qxeng mv: moves files into a directory, by renaming where source and
// destination share a volume, else by copying.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/dir_search.h"
#include "pass/extract_member.h"
#include "pass/other_operations.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "verb_move_copy.h"
#include "verbs.h"

int run_move_or_copy(int argc, char** argv, bool copy) {
    CommonOptions common{copy ? "cp" : "mv"};
    if (int status = parse_verb_options(argc, argv, "vqyns:", common)) return status;
    const int operands = argc - opt_state.optind;
    if (operands < 2) return verb_usage_error(common, "a source and a destination are needed");
    const char* destination = argv[argc - 1];
    if (!*destination) return verb_usage_error(common, "an empty destination names no directory");
    if (std::strlen(destination) >= PATH_BUF) return verb_usage_error(common, "destination path too long");
    if (common.answer) answer_policy_questions(common.answer == 'y');

    std::vector<const char*> names(argv + opt_state.optind, argv + argc - 1);
    names.push_back(nullptr);
    // A link is moved as itself, never what it leads to: a link to a
    // directory named or found would have that directory's files taken away
    // from where it is.
    search_keeps_links = true;
    MoveOptions options;
    options.mode = copy ? MOVE_ALWAYS_COPY : MOVE_BY_RENAME;
    // A copied file's line is the verbose form, as a moved file's is.
    uint32_t flags = PASS_MOVE | PASS_MEASURE;
    if (!common.verbose) flags |= PASS_QUIET;
    {
        // A rename moves no bytes; a copy moves them all.
        RunProgress progress(common, size_of_paths(names.data()));
        tar_start_pass(destination, names.data(), flags, &options);
    }

    const int status = pass_exit_status("file", copy ? "copied" : "moved");
    return status != 0 || paths_not_found() > 0 ? 1 : 0;
}

namespace {

int run_move(int argc, char** argv) { return run_move_or_copy(argc, argv, false); }

const VerbRegistration registration{Verb{"mv", run_move}};

}  // namespace
