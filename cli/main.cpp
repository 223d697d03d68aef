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
    {"a", "qxeng a [-0] [-t] [-v] [-V SIZE] [-s PATTERN] [-N DATE] ARCHIVE PATH...\n"
          "      add files: create ARCHIVE (RIRAZO, compressed; -0 stored, -t Unix tar;\n"
          "      -V volumes of at most SIZE bytes: k = 1024, M = 1024k, at least 512; ARCHIVE,\n"
          "      then its name cut to 6 characters + 02, 03...). PATH: file, directory, pattern,\n"
          "      @LISTFILE, @@VARIABLE"},
    {"x", "qxeng x [-v] [-q] [-y|-n] [-s PATTERN] ARCHIVE [DEST]\n"
          "      extract ARCHIVE into DEST (default \".\"); -q quiet"},
    {"l", "qxeng l [-s PATTERN] ARCHIVE\n"
          "      list members: kind, stored size, file size, time, name"},
    {"t", "qxeng t [-s PATTERN] ARCHIVE\n"
          "      tree of the archive's directories with counts, sizes and dates"},
    {"u", "qxeng u [-0] [-v] [-s PATTERN] ARCHIVE PATH...\n"
          "      add or replace members; the archive is left as it was if anything fails"},
    {"d", "qxeng d [-v] [-s PATTERN] ARCHIVE NAME...\n"
          "      remove members (a name, a directory or a pattern)"},
    {"mv", "qxeng mv [-v] [-y|-n] [-s PATTERN] SRC... DEST\n"
           "      move files into the directory DEST"},
    {"cp", "qxeng cp [-v] [-y|-n] [-s PATTERN] SRC... DEST\n"
           "      copy files into the directory DEST"},
    {"run", "qxeng run [-v] [-s PATTERN] TEMPLATE PATH...\n"
            "      run a command for every file ($d $n $p $r; built-ins chtime, rm, touch)"},
    {"sfx", "qxeng sfx [--name NAME --shortcut RELPATH [--register RELPATH] [--dir DEFAULT]\n"
            "          [--icon RELPATH]] PROGRAM ARCHIVE OUT\n"
            "      write OUT: the setup PROGRAM followed by ARCHIVE; with --name, an installer\n"
            "      of the product NAME (its shortcut, library, default directory and icon)"},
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
               "  -y, -n      answer every policy question yes / no for all\n"
               "  -v          verbose\n"
               "  -h, --help  this text\n"
               "  ARCHIVE \"-\" is the standard input (or output when creating)\n"
               "\nQuestions are read from the terminal; without one the default answer is taken.\n"
               "Exit status: 0 on success, 1 when an operation reported an error,\n"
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
    // "qxeng VERB --help" is a request for the usage, not an unknown option.
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            print_usage(false);
            return 0;
        }
    }
    engine_init();
    return verb->run(argc - 1, argv + 1);
}
