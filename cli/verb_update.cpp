// qxeng u: adds files to an existing archive, replacing the members of the
// same names; every other member is kept as it was.
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "pass/update_context.h"
#include "common_options.h"
#include "verbs.h"

namespace {

int run_update(int argc, char** argv) {
    bool stored = false;
    CommonOptions options{"u"};
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "0vyns:")) != -1) {
        int status = 0;
        switch (take_common_option(c, options, &status)) {
        case OptionTaken::yes: continue;
        case OptionTaken::error: return status;
        case OptionTaken::no: break;
        }
        if (c != '0') return verb_usage_error(options, "unknown option");
        stored = true;
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands < 2) return verb_usage_error(options, "no path to add given");
    const char* archive = argv[opt_state.optind];
    if (std::strcmp(archive, "-") == 0) return verb_usage_error(options, "an archive on the standard input cannot be updated");
    if (std::strlen(archive) >= PATH_BUF) return verb_usage_error(options, "archive path too long");
    if (options.answer) answer_update_questions(options.answer == 'y');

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
