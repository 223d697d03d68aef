/*
 * Turns a verb's command line into settings and a run's outcome into an exit status. Parsing fills
 * CommonOptions and also writes process-wide state: the pattern list, the date limit, the engine's
 * verbose flag and the console's progress switch. The operand checks come after it, since they
 * rely on the index the parser leaves in opt_state, and they set up the standard streams when the
 * archive is "-". Checks return 0 to go on or the status 2 of a usage error already printed, so
 * callers can pass a nonzero value straight up. Once the pass is over, pass_exit_status gathers
 * errors, failed files and patterns without a match into 0 or 1.
 */
#include "common_options.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands/option_parser.h"
#include "core/console.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/printable.h"
#include "core/progress_meter.h"
#include "date_option.h"
#include "osdep/paths.h"
#include "pass/extract_member.h"
#include "pass/selection.h"
#include "verbs.h"

namespace {

// In getopt form a colon behind a letter means that it takes a value: in "vs:" that is s but not
// v. c must not be 0, because strchr would then find the terminator and p[1] would lie beyond the
// string.
bool takes_argument(const char* letters, int c) {
    const char* p = std::strchr(letters, c);
    return p && p[1] == ':';
}

// Tells the two failures apart by the letter list: a known letter that wants a value must have
// come without one, and anything else is unknown. A name longer than one character leaves c at 0
// and is shown with two dashes.
int option_error(const CommonOptions& options, const char* letters) {
    const std::string& name = opt_state.option_name;
    const int c = name.size() == 1 ? static_cast<unsigned char>(name[0]) : 0;
    std::string text;
    if (c && takes_argument(letters, c))
        text = "option -" + name + " wants a value";
    else
        text = "unknown option '" + printable_name(name.size() > 1 ? "--" + name : "-" + name) + "'";
    return verb_usage_error(options, text.c_str());
}

// Returns 0 when the letter was handled, 2 after a usage error, and -1 when the letter is not a
// shared one. The caller relies on the negative value to offer the letter to the verb.
int take_common(int c, CommonOptions& options) {
    switch (c) {
        case 'v': options.verbose = true; return 0;
        case 'q': options.quiet = true; return 0;
        case 's': select_list.emplace_back(opt_state.optarg); return 0;
        case 'y':
        case 'n':
            // Repeating the same answer is accepted, so "-y -y" passes while "-y -n" is refused in
            // either order.
            if (options.answer && options.answer != c)
                return verb_usage_error(options, "-y and -n exclude each other");
            options.answer = c;
            return 0;
        case 'N': {
            const int64_t seconds = parse_newer(opt_state.optarg);
            // newer_than holds 32 bits, so a later time is refused here rather than cut short by
            // the cast below. Zero and negative results are refused too.
            if (seconds <= 0 || seconds > INT32_MAX)
                return verb_usage_error(options,
                                        "-N wants a date such as 2024-01-31 or \"2024-01-31 12:00\"");
            newer_than = static_cast<int32_t>(seconds);
            return 0;
        }
        default: return -1;
    }
}

}  // namespace

int parse_verb_options(int argc, char** argv, const char* letters, CommonOptions& options,
                       const std::function<int(int, const char*)>& own) {
    // The verbs have no long options (main takes --help and the like): a
    // "--word" is reported as it was written, not as the letters in it.
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0) break;
        // A lone "-" counts as an operand, since it stands for a standard stream.
        if (word[0] != '-' || word[1] == '\0') {
            if (*letters == '+') break;  // options end at the first operand
            continue;
        }
        if (word[1] == '-') {
            const std::string text = "unknown option '" + printable_name(word) + "'";
            return verb_usage_error(options, text.c_str());
        }
        // The value of an option that takes one may be anything: the rest of
        // the word, or the next word when the letter ends it.
        for (const char* p = word + 1; *p; ++p) {
            // Letters are walked until one takes a value; what follows belongs to that value. With
            // "vs:" the word "-vs" ends in s, so the next word is skipped, and "-s --draft" takes
            // "--draft" as a pattern instead of reporting it as a long option.
            if (!takes_argument(letters, static_cast<unsigned char>(*p))) continue;
            if (p[1] == '\0') ++i;
            break;
        }
    }
    // The parser's state is global, so whatever an earlier parse left there must go before this
    // one starts.
    opt_reset();
    opt_state.opterr = 0;  // reported here, as one line naming the verb
    if (*letters == '+') {
        // Options end at the first operand: the words are taken as they stand.
        opt_state.permuted = 1;
        // The plus is a mark for this function, so the parser and option_error see the bare
        // letters.
        ++letters;
    }
    int c;
    while ((c = opt_parse(argc, argv, letters)) != -1) {
        if (c == '?') return option_error(options, letters);
        int status = take_common(c, options);
        // The shared letters come first, so a verb's own handler never sees one that take_common
        // accepts. With no handler given, a letter left over is reported as unknown.
        if (status < 0) status = own ? own(c, opt_state.optarg) : option_error(options, letters);
        if (status != 0) return status;
    }
    // Checked after the loop so that the order of the two options makes no difference.
    if (options.verbose && options.quiet) return verb_usage_error(options, "-v and -q exclude each other");
    engine_state->verbose = options.verbose ? 1 : 0;
    // Progress is for a watcher: not with -q, and never into a file or pipe
    // (the console shows it only on a terminal).
    console_progress(!options.quiet);
    // Hits are counted per run; starting from zero lets report_unmatched_patterns speak of this
    // run alone.
    reset_selection_hits();
    return 0;
}

// POLICY_ALL by itself means no to everything, and POLICY_YES beside it turns that into yes. The
// words are global, so they must be set before the pass that consults them.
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
    std::fprintf(stderr, "qxeng: %s: %s (see 'qxeng %s --help')\n", options.verb, text, options.verb);
    return 2;
}

int check_archive_name(const CommonOptions& options, const char* archive) {
    if (!*archive) return verb_usage_error(options, "an empty archive name names no file");
    // A length equal to PATH_BUF is refused as well, because the terminating null needs the last
    // place.
    if (std::strlen(archive) >= PATH_BUF) return verb_usage_error(options, "archive path too long");
    return 0;
}

int report_unmatched_patterns(const char* where) {
    int unmatched = 0;
    for (size_t i = 0; i < select_list.size(); ++i) {
        // The hit counters are matched to the patterns by index, so select_list must keep its
        // order from parsing until here. Empty patterns are passed over without a message.
        if (select_list[i].empty() || selection_hits(i) > 0) continue;
        std::fprintf(stderr, "qxeng: %s: no %s matches this pattern.\n",
                     printable_name(select_list[i]).c_str(), where);
        ++unmatched;
    }
    return unmatched;
}

int check_archive_output(const CommonOptions& options, const char* archive) {
    if (std::strcmp(archive, "-") != 0) return 0;
    if (stdout_is_terminal())
        return verb_usage_error(options,
                                "an archive is not written to a terminal; redirect the standard output");
    // From here on the standard output belongs to the archive: a member line printed there would
    // end up inside it, and newline translation on some platforms would alter its bytes.
    console_data_to_stderr(true);
    use_binary_mode(stdout);
    return 0;
}

void note_archive_input(const char* archive) {
    if (std::strcmp(archive, "-") != 0) return;
    // The standard input carries the archive, so an answer read from it would swallow archive
    // bytes.
    console_answers_from_terminal(true);
    use_binary_mode(stdin);
}

int check_archive_input(const CommonOptions& options, const char* archive) {
    // The refusal comes first, so a rejected call leaves the console and stdin mode as they were.
    if (std::strcmp(archive, "-") == 0 && stdin_is_terminal())
        return verb_usage_error(options,
                                "an archive is not read from a terminal; redirect the standard input");
    note_archive_input(archive);
    return 0;
}

// Call it after parse_verb_options has succeeded, as optind is then the first operand. *archive is
// already set when one of the later checks fails, so it should be used only on a return of 0.
int take_read_archive(const CommonOptions& options, int argc, char** argv, const char** archive) {
    const int operands = argc - opt_state.optind;
    if (operands < 1) return verb_usage_error(options, "no archive given");
    if (operands > 1) return verb_usage_error(options, "too many operands");
    *archive = argv[opt_state.optind];
    if (int status = check_archive_name(options, *archive)) return status;
    if (int status = check_archive_input(options, *archive)) return status;
    // A damaged archive asks whether to read on.
    if (options.answer) answer_policy_questions(options.answer == 'y');
    return 0;
}

RunProgress::RunProgress(const CommonOptions& options, uint64_t total) {
    // The member lines of -v are the run's progress then.
    if (options.quiet || options.verbose) return;
    // The variable must be a whole decimal number of milliseconds: "250" sets the delay, while an
    // empty value, "250ms" and "-1" leave it alone. The minus needs its own test because strtoul
    // accepts it and wraps the value round to a huge one.
    if (const char* delay = std::getenv("QXENG_PROGRESS_DELAY")) {
        char* end = nullptr;
        const unsigned long ms = std::strtoul(delay, &end, 10);
        if (*delay && !*end && delay[0] != '-') progress_meter_set_delay(std::chrono::milliseconds(ms));
    }
    progress_meter_start(total);
}

// Runs on every way out of the scope, also when the constructor returned early and never started
// the meter.
RunProgress::~RunProgress() { progress_meter_finish(); }

// Any failure, such as a missing file, counts as 0; the size feeds a progress total, where a short
// figure does no harm to the run.
uint64_t size_of_file(const char* path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

// The array ends with a null pointer.
uint64_t size_of_paths(const char* const* paths) {
    namespace fs = std::filesystem;
    uint64_t total = 0;
    for (; *paths; ++paths) {
        std::error_code ec;
        const fs::path top(*paths);
        if (fs::is_directory(top, ec)) {
            for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec),
                 end;
                 !ec && it != end; it.increment(ec)) {
                // A separate error code keeps one unreadable file from ending the walk: ec stops
                // the loop, size_ec merely leaves that file out of the sum.
                std::error_code size_ec;
                if (it->is_regular_file(size_ec)) {
                    const auto size = it->file_size(size_ec);
                    if (!size_ec) total += size;
                }
            }
        } else {
            total += size_of_file(*paths);
        }
    }
    return total;
}

// noun is given in the singular and gets its "s" here: one failure prints "1 member not
// extracted", three print "3 members not extracted", for the noun "member" and done "extracted".
// Status 1 stays distinct from the 2 of a usage error.
int pass_exit_status(const char* noun, const char* done) {
    const int error = engine_state->error;
    const int32_t failed = extract_failures();
    if (failed > 0)
        std::fprintf(stderr, "qxeng: %d %s%s not %s.\n", static_cast<int>(failed), noun,
                     failed == 1 ? "" : "s", done);
    const int unmatched = report_unmatched_patterns(noun);
    return (error != ERR_NONE && error != ERR_EOF) || failed > 0 || reported_errors() > 0 || unmatched > 0
               ? 1
               : 0;
}
