// qxeng u: adds files to an existing archive, replacing the members of the
// same names; every other member is kept as it was.
#include <cstring>
#include <vector>

#include "commands/option_parser.h"
#include "common_options.h"
#include "compeng/coder_settings.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/dir_search.h"
#include "pass/update_context.h"
#include "verbs.h"

namespace {

int run_update(int argc, char** argv) {
    bool stored = false;
    bool strongest = false;
    CommonOptions options{"u"};
    const auto own = [&](int c, const char*) {
        if (c == '0')
            stored = true;
        else if (c == '9')
            strongest = true;
        else
            return verb_usage_error(options, "unknown option");
        return 0;
    };
    // Symbolic links go in as links, as qxeng a stores them.
    search_keeps_links = true;
    if (int status = parse_verb_options(argc, argv, "09vqyns:", options, own)) return status;
    if (stored && strongest) return verb_usage_error(options, "-0 and -9 exclude each other");
    const int first = opt_state.optind;
    const int operands = argc - first;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands < 2) return verb_usage_error(options, "no path to add given");
    const char* archive = argv[first];
    if (std::strcmp(archive, "-") == 0)
        return verb_usage_error(options, "an archive on the standard input cannot be updated");
    if (int status = check_archive_name(options, archive)) return status;
    if (options.answer) answer_update_questions(options.answer == 'y');

    std::vector<const char*> names;
    for (int i = first + 1; i < argc; ++i) names.push_back(argv[i]);
    names.push_back(nullptr);
    // New files are compressed unless asked otherwise; a tar archive stores
    // them plain whatever this says.
    member_selector = stored ? 0 : 1;
    if (strongest) lz_search_kind = LZ_SEARCH_OPTIMAL;
    int result;
    {
        RunProgress progress(options, size_of_file(archive) + size_of_paths(names.data()));
        result = tar_update(archive, names.data(), UPDATE_REPLACE);
    }
    const int unmatched = report_unmatched_patterns("file");
    return result == 0 && unmatched == 0 && reported_errors() == 0 ? 0 : 1;
}

const VerbRegistration registration{Verb{"u", run_update}};

}  // namespace
