// What the verbs share: the options that mean the same in every verb that
// takes them (-v, -q, -y / -n, -s, -N), their parse, usage errors naming the
// verb, and the exit status of a run.
#pragma once

#include <cstdint>
#include <functional>

struct CommonOptions {
    const char* verb;
    int answer = 0;  // 'y', 'n' or none
    bool verbose = false;
    bool quiet = false;
};

// Parses argv with the verb's option letters (getopt form). The shared
// letters among them are taken here: -v verbose, -q quiet, -s PATTERN
// (repeatable), -y / -n, -N DATE. A leading "+" ends the options at the
// first operand instead of taking them from anywhere. Every other letter goes to own, which
// returns 0 or a usage error's status. Returns 0 when the options are
// understood (opt_state.optind is then the first operand), else the status
// of the usage error already printed.
int parse_verb_options(int argc, char** argv, const char* letters, CommonOptions& options,
                       const std::function<int(int letter, const char* arg)>& own = {});

// Every policy question of an extracting or copying run answered the same
// way for all. "No for all" leaves archive_overwrite_policy alone: while that
// word is set extraction writes without asking, the opposite of keeping files.
void answer_policy_questions(bool yes);
// Only the questions an update can ask: removing read-only files, skipping errors.
void answer_update_questions(bool yes);

// "qxeng: <verb>: <text>" and where to read more, one line on stderr; returns 2.
int verb_usage_error(const CommonOptions& options, const char* text);

// The archive operand: neither empty nor longer than a path may be. Returns
// 0, or the usage error's status.
int check_archive_name(const CommonOptions& options, const char* archive);

// Tells of every -s pattern that selected nothing; the count of them.
int report_unmatched_patterns(const char* where);

// The archive operand "-" when it stands for the standard output: refused
// when that is a terminal (an archive on the screen helps nobody), and the
// member lines then go to stderr, leaving the standard output to the
// archive. Returns 0, or the usage error's status.
int check_archive_output(const CommonOptions& options, const char* archive);
// The archive operand "-" as the standard input: answers then come from the
// terminal itself.
void note_archive_input(const char* archive);
// The same, refusing "-" when the standard input is a terminal: an archive is
// not typed. Returns 0, or the usage error's status.
int check_archive_input(const CommonOptions& options, const char* archive);
// The one operand of a verb that only reads an archive (l, t): checked as an
// input, and -y/-n answering whether to read on past damage. Returns 0 with
// *archive set, or the usage error's status.
int take_read_archive(const CommonOptions& options, int argc, char** argv, const char** archive);

// The progress display of a long run (shown only on a terminal, not with
// -q or -v, whose member lines are the progress then): total is what the run
// moves, the archive's size or the bytes of the files given.
struct RunProgress {
    RunProgress(const CommonOptions& options, uint64_t total);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;
};
uint64_t size_of_file(const char* path);
// The bytes of the files at the paths, directories walked (patterns and
// lists count as nothing).
uint64_t size_of_paths(const char* const* paths);

// 0 when the pass ended with no error (or the end of the archive), no file
// failed, no error was reported on the way (an earlier volume's error is not
// hidden by a later volume's clean end) and every pattern selected
// something; else 1, after "qxeng: N <noun>s not <done>." on stderr when
// files failed.
int pass_exit_status(const char* noun, const char* done);
