// qxeng: the archive engine on the command line. With no host registered the
// engine prints to the console and reads its answers from the standard input.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "verbs.h"

namespace {

std::vector<Verb>& verbs() {
    static std::vector<Verb> all;
    return all;
}

struct UsageLine {
    const char* verb;
    const char* text;
};

constexpr UsageLine USAGE[] = {
    {"a", "qxeng a [-0] [-t] [-v] [-V SIZE] ARCHIVE PATH...  add files: create ARCHIVE (RIRAZO, compressed;\n"
          "                                                   -0 stored, -t Unix tar; -V volumes of SIZE bytes)"},
    {"x", "qxeng x [-v] [-q] ARCHIVE [DEST]                 extract ARCHIVE into DEST (default \".\")"},
    {"l", "qxeng l ARCHIVE                                  list members: kind, sizes, time, name"},
    {"t", "qxeng t ARCHIVE                                  tree of the archive's directories"},
    {"u", "qxeng u ARCHIVE PATH...                          add or replace members"},
    {"d", "qxeng d ARCHIVE NAME...                          remove members"},
    {"mv", "qxeng mv SRC... DEST                             move files"},
    {"cp", "qxeng cp SRC... DEST                             copy files"},
    {"run", "qxeng run TEMPLATE PATH...                       run a command for every file ($d $n $p $r;\n"
            "                                                   built-ins chtime, rm, touch)"},
    {"sfx", "qxeng sfx PROGRAM ARCHIVE OUT                    write OUT: PROGRAM followed by ARCHIVE"},
};

}  // namespace

VerbRegistration::VerbRegistration(const Verb& verb) { verbs().push_back(verb); }

const Verb* find_verb(const char* name) {
    for (const Verb& v : verbs())
        if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
}

void print_usage(bool to_stderr) {
    FILE* out = to_stderr ? stderr : stdout;
    std::fputs("usage:\n", out);
    for (const UsageLine& u : USAGE) {
        std::string text = u.text;
        if (!find_verb(u.verb)) text += "  (not built yet)";
        std::fprintf(out, "  %s\n", text.c_str());
    }
    std::fputs("\ncommon options:\n"
               "  -s PATTERN  select members or files by name (repeatable)\n"
               "  -N DATE     only what is newer than DATE\n"
               "  -y, -n      answer every overwrite question yes / no for all\n"
               "  -v          verbose\n"
               "  -h, --help  this text\n"
               "\nExit status: 0 on success, 1 when an operation reported an error,\n"
               "2 when the command line cannot be understood.\n",
               out);
}

int usage_error(const char* message) {
    std::fprintf(stderr, "qxeng: %s\n", message);
    print_usage(true);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage_error("no verb given");
    const char* verb_name = argv[1];
    if (std::strcmp(verb_name, "-h") == 0 || std::strcmp(verb_name, "--help") == 0 ||
        std::strcmp(verb_name, "help") == 0) {
        print_usage(false);
        return 0;
    }
    const Verb* verb = find_verb(verb_name);
    if (!verb) {
        std::string message = std::string("unknown verb '") + verb_name + "'";
        return usage_error(message.c_str());
    }
    engine_init();
    return verb->run(argc - 1, argv + 1);
}
