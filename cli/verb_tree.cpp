// qxeng t: the tree of an archive's directories with their file counts,
// byte totals and date ranges.
#include <cstring>

#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/archive_tree.h"
#include "verbs.h"

namespace {

int run_tree(int argc, char** argv) {
    CommonOptions options{"t"};
    if (int status = parse_verb_options(argc, argv, "vqyns:N:", options)) return status;
    const char* archive = nullptr;
    if (int status = take_read_archive(options, argc, argv, &archive)) return status;
    engine_state->verbose = 0;  // the tree is the listing; no progress lines in it
    const int listed = tree_list_archive(archive);
    const int unmatched = report_unmatched_patterns("member");
    return listed == 0 && unmatched == 0 && reported_errors() == 0 ? 0 : 1;
}

const VerbRegistration registration({"t", run_tree});

}  // namespace
