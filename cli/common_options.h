// What the verbs share: the options -v, -y / -n and -s, the answers for all
// that -y and -n give, usage errors naming the verb, and the exit status of
// a pass.
#pragma once

struct CommonOptions {
    const char* verb;
    int answer = 0;  // 'y', 'n' or none
};

enum class OptionTaken { yes, no, error };

// Takes c when it is a shared option (-v verbose, -s selection pattern, -y /
// -n); on a clash of -y and -n the usage error's status is left in *status.
OptionTaken take_common_option(int c, CommonOptions& options, int* status);

// Every policy question of an extracting or copying run answered the same
// way for all. "No for all" leaves archive_overwrite_policy alone: while that
// word is set extraction writes without asking, the opposite of keeping files.
void answer_policy_questions(bool yes);
// Only the questions an update can ask: removing read-only files, skipping errors.
void answer_update_questions(bool yes);

// "qxeng: <verb>: <text>" and the usage on stderr; returns 2.
int verb_usage_error(const CommonOptions& options, const char* text);

// 0 when the pass ended with no error (or the end of the archive), no file
// failed and no error was reported on the way (an earlier volume's error is
// not hidden by a later volume's clean end); else 1, after
// "qxeng: N <noun>s not <done>." on stderr when files failed.
int pass_exit_status(const char* noun, const char* done);
