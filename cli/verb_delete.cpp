// qxeng d: removes members from an archive, by name (a directory with all
// it holds) or by pattern over the whole name, narrowed with -s to what the
// patterns of the member selection select there (-s alone: in the whole
// archive); every other member is kept as it was.
#include <cstring>
#include <vector>

#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/update_context.h"
#include "verbs.h"

namespace {

int run_delete(int argc, char** argv) {
    CommonOptions options{"d"};
    if (int status = parse_verb_options(argc, argv, "vqyns:", options)) return status;
    const int first = opt_state.optind;
    const int operands = argc - first;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands < 2 && select_list.empty()) return verb_usage_error(options, "no member name given");
    const char* archive = argv[first];
    if (std::strcmp(archive, "-") == 0)
        return verb_usage_error(options, "an archive on the standard input cannot be updated");
    if (int status = check_archive_name(options, archive)) return status;
    if (options.answer) answer_update_questions(options.answer == 'y');

    std::vector<const char*> names;
    for (int i = first + 1; i < argc; ++i) names.push_back(argv[i]);
    names.push_back(nullptr);
    const int result = tar_update(archive, names.data(), UPDATE_REMOVE_NAMED);
    return result == 0 && reported_errors() == 0 ? 0 : 1;
}

const VerbRegistration registration{Verb{"d", run_delete}};

}  // namespace
