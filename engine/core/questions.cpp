/*
 * Puts the engine's questions to the registered host or, without one, to the console, and turns
 * the reply into a number. ask_confirm and ask_policy go through host_or_console, while ask_cancel
 * takes the same steps itself. Each clears the answer, puts out pending output and escapes the
 * question before showing it. The first character of the reply alone decides.
 */
#include "core/questions.h"

#include <cctype>
#include <string>

#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/paths.h"

char* get_answer(const char* question, char* answer) {
    for (;;) {
        answer[0] = '\0';
        if (question) eng_printf("%s", question);
        input_line(answer);
        if (answer[0] != '!') return answer;
        run_shell();
    }
}

namespace {
// A question is one line, whatever the name in it holds; none stays none.
struct ShownQuestion {
    // given keeps a null question apart from an empty one, since text is empty for both.
    explicit ShownQuestion(const char* question) : given(question != nullptr) {
        if (question) text = printable_name(question);
    }
    const char* c_str() const { return given ? text.c_str() : nullptr; }
    bool given;
    std::string text;
};

// Host questions: the answer buffer is the host's to fill.
void host_or_console(const char* question, int flags, char* answer) {
    // A host that leaves the buffer untouched thus counts as giving an empty answer, not leftover
    // stack bytes.
    answer[0] = answer[1] = answer[2] = '\0';
    output_barrier();
    const ShownQuestion shown(question);
    if (EngineHost* host = current_host())
        host->ask("QXENG", shown.c_str(), flags, answer);
    else
        get_answer(shown.c_str(), answer);
}
}  // namespace

int ask_confirm(const char* question, int32_t* all_word) {
    char answer[ANSWER_SIZE];
    host_or_console(question, all_word ? ASK_YESNO | ASK_ALL : ASK_YESNO, answer);
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (all_word) {
        if (c == 'A') *all_word = 1;
        // *all_word is read whatever the reply, so the caller must set it beforehand; once it is
        // nonzero, even "n" gives 1.
        return (*all_word != 0 || c == 'Y') ? 1 : 0;
    }
    return c == 'Y' ? 1 : 0;
}

int ask_policy(const char* question, int32_t* policy, int default_yes) {
    char answer[ANSWER_SIZE];
    host_or_console(question, ASK_YESNO | ASK_ALL | ASK_FORALL, answer);
    // Case matters here, unlike in ask_confirm: lower case changes the yes bit alone, upper case
    // also sets POLICY_ALL. "N" on a policy holding POLICY_YES clears that bit, adds POLICY_ALL
    // and returns 0.
    switch (answer[0]) {
    case 'y': *policy |= POLICY_YES; break;
    case 'n': *policy &= ~POLICY_YES; break;
    case 'Y': *policy |= POLICY_YES | POLICY_ALL; break;
    case 'N': *policy = (*policy & ~POLICY_YES) | POLICY_ALL; break;
    default:
        if (default_yes)
            *policy |= POLICY_YES;
        else
            *policy &= ~POLICY_YES;
    }
    return *policy & POLICY_YES;
}

int ask_cancel(const char* question) {
    char answer[ANSWER_SIZE];
    answer[0] = answer[1] = answer[2] = '\0';
    output_barrier();
    // The host gets the question too (an "Insert disk" request names the
    // disk); with none it shows its own default question.
    const ShownQuestion shown(question);
    if (EngineHost* host = current_host())
        host->ask("QXENG", shown.c_str(), ASK_CANCEL, answer);
    else
        get_answer(shown.c_str(), answer);
    return answer[0] == '.' ? 1 : 0;
}
