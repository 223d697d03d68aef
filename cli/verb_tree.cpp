// qxeng t: the tree of an archive's directories with their file counts,
// byte totals and date ranges.
#include <cstring>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "pass/archive_tree.h"
#include "verbs.h"

namespace {

int run_tree(int argc, char** argv) {
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "s:")) != -1) {
        if (c != 's') return usage_error("t: unknown option");
        select_list.emplace_back(opt_state.optarg);
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return usage_error("t: no archive given");
    if (operands > 1) return usage_error("t: too many operands");
    const char* archive = argv[opt_state.optind];
    if (std::strlen(archive) >= sizeof tar_path) return usage_error("t: archive path too long");
    return tree_list_archive(archive) == 0 ? 0 : 1;
}

const VerbRegistration registration({"t", run_tree});

}  // namespace
