#include "common_options.h"

#include <cstdio>
#include <string>

#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/extract_member.h"
#include "verbs.h"

OptionTaken take_common_option(int c, CommonOptions& options, int* status) {
    switch (c) {
    case 'v':
        engine_state->verbose = 1;
        return OptionTaken::yes;
    case 's':
        select_list.emplace_back(opt_state.optarg);
        return OptionTaken::yes;
    case 'y':
    case 'n':
        if (options.answer && options.answer != c) {
            *status = verb_usage_error(options, "-y and -n exclude each other");
            return OptionTaken::error;
        }
        options.answer = c;
        return OptionTaken::yes;
    default:
        return OptionTaken::no;
    }
}

void answer_policy_questions(bool yes) {
    const int32_t word = yes ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = word;
    skip_error_policy = readonly_delete_policy = recovery_policy = word;
    if (yes) archive_overwrite_policy = word;
}

void answer_update_questions(bool yes) {
    const int32_t word = yes ? (POLICY_ALL | POLICY_YES) : POLICY_ALL;
    readonly_delete_policy = skip_error_policy = word;
}

int verb_usage_error(const CommonOptions& options, const char* text) {
    const std::string message = std::string(options.verb) + ": " + text;
    return usage_error(message.c_str());
}

int pass_exit_status(const char* noun, const char* done) {
    const int error = engine_state->error;
    const int32_t failed = extract_failures();
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d %s%s not %s.\n", static_cast<int>(failed), noun,
                     failed == 1 ? "" : "s", done);
    return (error != ERR_NONE && error != ERR_EOF) || failed > 0 || reported_errors() > 0 ? 1 : 0;
}
