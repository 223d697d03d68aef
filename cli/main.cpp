// qxeng: the archive engine on the command line. With no host registered the
// engine prints to the console: diagnostics and questions on the standard
// error, listings on the standard output.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/engine_init.h"
#include "archive/packed_archive.h"
#include "core/engine.h"
#include "core/printable.h"
#include "core/process_exit.h"
#include "core/progress_meter.h"
#include "verbs.h"

#ifndef QX_VERSION
// Used when the build defines no QX_VERSION; --version then prints "qxeng unknown".
#define QX_VERSION "unknown"
#endif

namespace {

// The registry is a function-local static, built on the first call. Verbs register from
// constructors of namespace-scope objects in several source files, and the order of initialization
// across files is not fixed, so a plain global vector could be pushed to before it was
// constructed.
std::vector<Verb>& verbs() {
    static std::vector<Verb> all;
    return all;
}

// The help of one verb. The synopsis is more than text to print: print_verb_usage looks for a '['
// in it to decide whether the common options follow.
struct UsageText {
    const char* verb;
    const char* synopsis;
    const char* details;  // the verb's own options and operands
};

// Help text only, kept apart from the registry: an entry here does not make a verb runnable, and
// registering a verb does not give it an entry. The general usage prints the entries in this
// order.
constexpr UsageText USAGE[] = {
    {"a", "qxeng a [-0|-9] [-t] [-h] [-j N] [-v|-q] [-y|-n] [-V SIZE] [-s PATTERN] [-N DATE] ARCHIVE PATH...",
     "      add files: create ARCHIVE (RIRAZO, compressed)\n"
     "      -0       store without compressing\n"
     "      -9       compress harder: a slower search for a smaller archive\n"
     "      -j N     compress on N threads (default: the cores, at most 8); the\n"
     "               archive is the same whatever N is\n"
     "      -t       a Unix tar archive (stored as it is)\n"
     "      -h       follow symbolic links (else they are stored as links)\n"
     "      -V SIZE  volumes of at most SIZE bytes (k = 1024, M = 1024k, at least 512):\n"
     "               ARCHIVE, then its name + 02, 03... (on Windows its first 6\n"
     "               characters + 02...); a file of such a name that is no volume\n"
     "               of this archive is never replaced\n"
     "      -y, -n   replace an existing ARCHIVE without asking / never\n"
     "      PATH: file, directory, pattern, @LISTFILE (\"@\" alone: the standard input),\n"
     "      @@VARIABLE; ARCHIVE \"-\" is the standard output\n"},
    {"x", "qxeng x [-v|-q] [-p] [-y|-n] [-j N] [-s PATTERN] [-N DATE] ARCHIVE [DEST]",
     "      extract ARCHIVE into DEST (default \".\"), asking before existing files are\n"
     "      replaced; quiet unless -v. ARCHIVE \"-\" is the standard input\n"
     "      -p  keep set-user-id, set-group-id and sticky bits, and ignore the umask\n"
     "      -j N  decode members on N threads (default: the processors, at most 8)\n"},
    {"l", "qxeng l [-v] [-y|-n] [-s PATTERN] [-N DATE] ARCHIVE",
     "      list members: kind, stored size, file size, time, name\n"
     "      -v  long listing: kind in words, attributes or mode, sizes, ratio, date,\n"
     "          check-value status\n"},
    {"t", "qxeng t [-y|-n] [-s PATTERN] [-N DATE] ARCHIVE",
     "      tree of the archive's directories with counts, sizes and dates\n"},
    {"v", "qxeng v [-v|-q] [-y|-n] [-s PATTERN] [-N DATE] ARCHIVE...",
     "      check every member: decode it without writing, compare its check values;\n"
     "      one line per member that fails, then a summary per archive (with -v a\n"
     "      line per sound member too; -q: no summary for a sound archive).\n"
     "      ARCHIVE \"-\" is the standard input\n"},
    {"u", "qxeng u [-0|-9] [-v|-q] [-y|-n] [-s PATTERN] ARCHIVE PATH...",
     "      add or replace members; the archive is left as it was if anything fails\n"
     "      -0  store new members without compressing\n"
     "      -9  compress new members hardest\n"},
    {"d", "qxeng d [-v|-q] [-y|-n] [-s PATTERN] ARCHIVE NAME...",
     "      remove members (a name, a directory or a pattern)\n"},
    {"mv", "qxeng mv [-v|-q] [-y|-n] [-s PATTERN] SRC... DEST",
     "      move files into the directory DEST; onto another file system they are\n"
     "      copied, and the sources are left in place\n"},
    {"cp", "qxeng cp [-v|-q] [-y|-n] [-s PATTERN] SRC... DEST", "      copy files into the directory DEST\n"},
    {"run", "qxeng run [-v|-q] [-y|-n] [-s PATTERN] TEMPLATE PATH...",
     "      run a command for every file ($d $n $p $r; built-ins chtime, rm, touch);\n"
     "      each name is one argument, never shell text: to a shell, hand it over\n"
     "      as \"$1\" ($$ is a literal $): 'sh -c \"echo \\\"$$1\\\"\" sh $p'\n"},
    {"sfx",
     "qxeng sfx [--name NAME --shortcut RELPATH [--register RELPATH] [--dir DEFAULT] [--icon RELPATH]] "
     "PROGRAM ARCHIVE OUT",
     "      write OUT: the setup PROGRAM followed by ARCHIVE\n"
     "      --name NAME         an installer of the product NAME, which the setup program\n"
     "                          names in its dialogs\n"
     "      --shortcut RELPATH  the program its shortcut starts (inside the installation)\n"
     "      --register RELPATH  the library it registers\n"
     "      --dir DEFAULT       the installation directory it offers\n"
     "      --icon RELPATH      the shortcut's icon\n"},
};

constexpr const char* COMMON_OPTIONS =
    "common options (each verb takes those its usage names):\n"
    "  -v          member lines (l: the long listing)\n"
    "  -q          no progress and no member lines; errors are always shown\n"
    "  -y, -n      answer every question yes / no for all (a damaged archive: read\n"
    "              on / stop)\n"
    "  -s PATTERN  select members or files by name (repeatable); a pattern with a\n"
    "              separator matches the whole stored name, one without the last part\n"
    "  -N DATE     only what is newer than DATE (2024-01-31, \"2024-01-31 12:00\")\n";

constexpr const char* FOOTER =
    "\nData and listings go to the standard output; errors and questions to the\n"
    "standard error. Questions are read from the terminal; without one the\n"
    "default answer is taken. Exit status: 0 when everything asked for was done,\n"
    "1 when anything failed, was skipped or not found, 2 for a usage error.\n";

// Returns null for a verb without an entry; print_verb_usage then falls back on the whole usage
// text.
const UsageText* usage_of(const char* verb) {
    for (const UsageText& u : USAGE)
        if (std::strcmp(u.verb, verb) == 0) return &u;
    return nullptr;
}

void print_usage() {
    std::fputs("usage:\n", stdout);
    for (const UsageText& u : USAGE) {
        std::string text = u.synopsis;
        // The registry decides what is marked here, so the note goes away by itself once a verb of
        // that name registers.
        if (!find_verb(u.verb)) text += "  (not built yet)";
        std::printf("  %s\n%s", text.c_str(), u.details);
    }
    // The long texts go in as %s arguments rather than as part of the format, so a percent sign in
    // them would be printed as it stands.
    std::printf(
        "\n%s  -h, --help  this text (qxeng VERB --help: that verb's)\n"
        "  --version   the program's version\n"
        "  --unpack-limit N  a gzip or compress layer inside another may unpack to\n"
        "              N times its size (default 16; the outermost: the room in TEMP)\n%s",
        COMMON_OPTIONS, FOOTER);
}

void print_verb_usage(const char* verb) {
    const UsageText* u = usage_of(verb);
    if (!u) {
        print_usage();
        return;
    }
    std::printf("usage: %s\n%s", u->synopsis, u->details);
    if (std::strchr(u->synopsis, '[')) std::printf("\n%s", COMMON_OPTIONS);
}

bool is_help(const char* word) { return std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0; }

}  // namespace

// Runs while static objects are initialized, as each verb's file constructs its registration
// object, so those verbs are in the registry before main looks one up. The Verb is copied into the
// vector.
VerbRegistration::VerbRegistration(const Verb& verb) { verbs().push_back(verb); }

// Names must match exactly, and null means no such verb. The result points into the registry's
// vector, so a later registration could leave it dangling; run_program looks verbs up only after
// static registration has taken place.
const Verb* find_verb(const char* name) {
    for (const Verb& v : verbs())
        if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
}

// Prints the message and returns 2, the status of a usage error, so a caller can report and leave
// in one return statement. Words taken from the command line are passed through printable_name
// before they are put into a message.
int usage_error(const char* message) {
    std::fprintf(stderr, "qxeng: %s (see 'qxeng --help')\n", message);
    return 2;
}

namespace {

// Settles help, version and unknown verbs before the engine is started, then takes out
// --unpack-limit and hands the remaining words to the verb. The result is the exit status, which
// main may still raise if the output cannot be written.
int run_program(int argc, char** argv) {
    if (argc < 2) return usage_error("no verb given");
    const char* verb_name = argv[1];
    if (is_help(verb_name) || std::strcmp(verb_name, "help") == 0) {
        // The name is checked against the registry, not the usage table: a verb that has help text
        // but is not registered is reported as unknown, with status 2.
        if (argc > 2 && !find_verb(argv[2])) {
            const std::string message = "unknown verb '" + printable_name(argv[2]) + "'";
            return usage_error(message.c_str());
        }
        if (argc > 2)
            print_verb_usage(argv[2]);
        else
            print_usage();
        return 0;
    }
    if (std::strcmp(verb_name, "--version") == 0) {
        std::printf("qxeng %s\n", QX_VERSION);
        return 0;
    }
    const Verb* verb = find_verb(verb_name);
    if (!verb) {
        // An option before any verb is one the program does not know.
        const std::string message = std::string(verb_name[0] == '-' ? "unknown option '" : "unknown verb '") +
                                    printable_name(verb_name) + "'";
        return usage_error(message.c_str());
    }
    // "qxeng VERB --help" is a request for that verb's usage, not an unknown
    // option. For qxeng a, -h is tar's: follow symbolic links.
    const bool h_is_help = std::strcmp(verb_name, "a") != 0;
    // The search ends at "--", so a file operand after it may be called --help. Words are compared
    // whole: -vh is not caught here and is left to the verb's own option parser.
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (is_help(argv[i]) && (h_is_help || std::strcmp(argv[i], "-h") != 0)) {
            print_verb_usage(verb_name);
            return 0;
        }
    }
    // The bound on packed archives applies to every verb that reads one:
    // taken here, before the verb's own options.
    std::vector<char*> args(argv, argv + argc);
    // 0 means that the option was not given and the engine's own bound stays. The check below
    // refuses 0 as a value, so the two cases cannot be confused.
    uint64_t unpack_limit = 0;
    // The index moves on only past words that are kept. After an erase the next word has slid into
    // place i: in "v --unpack-limit 32 a.gz" two words go at i = 2, and args[2] is then a.gz. If
    // the option is repeated, the last value counts.
    for (size_t i = 2; i < args.size() && std::strcmp(args[i], "--") != 0;) {
        const char* value = nullptr;
        size_t used = 0;
        if (std::strcmp(args[i], "--unpack-limit") == 0) {
            if (i + 1 >= args.size()) return usage_error("--unpack-limit wants a number");
            value = args[i + 1];
            used = 2;
        } else if (std::strncmp(args[i], "--unpack-limit=", 15) == 0) {
            // 15 is the length of "--unpack-limit=", so the value starts right after the equals
            // sign. With nothing there it is an empty string, which the check below refuses.
            value = args[i] + 15;
            used = 1;
        } else {
            ++i;
            continue;
        }
        char* end = nullptr;
        // strtoull leaves end at the first character it did not use, so "16x" is refused by the
        // test of *end. An empty value also leaves *end zero, hence the test of *value, and a
        // minus sign is accepted and wrapped to a huge number, hence the test for it.
        const unsigned long long ratio = std::strtoull(value, &end, 10);
        if (!*value || *end || ratio < 1 || value[0] == '-')
            return usage_error("--unpack-limit wants a whole number of at least 1");
        unpack_limit = ratio;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + used));
    }
    // Ends the list with a null pointer, as argv itself ends; the copy above stopped short of that
    // one. The null counts in args.size(), which the call of the verb allows for.
    args.push_back(nullptr);
    // The engine never ends the process: where it must give up on the run it
    // unwinds to here with the status to exit with.
    try {
        // Inside the try block, so that an exit request raised during the start is turned into a
        // status as well.
        engine_init();
        if (unpack_limit) set_unpack_ratio(unpack_limit);
        // The verb sees its own name as argv[0]. The 2 taken off are the program's name and the
        // final null: "qxeng l x.tar" makes four entries, and the verb gets an argc of 2.
        return verb->run(static_cast<int>(args.size()) - 2, args.data() + 1);
    } catch (const ExitRequest& request) {
        // The progress line goes before the run does.
        progress_meter_finish();
        // The engine ends a run with status 0 where a question it cannot go
        // on past was answered no: for the command line the run did not do
        // what was asked, which is status 1.
        return request.status() == 0 ? 1 : request.status();
    }
}

}  // namespace

int main(int argc, char** argv) {
    int status = run_program(argc, argv);
    // A listing or an archive that did not reach the standard output (a
    // full disk, a closed descriptor) is no success.
    errno = 0;
    // Output is buffered, so a failed write may show only now. fflush reports the bytes still
    // waiting, ferror a write that failed earlier; in the second case errno may still be 0, and
    // the message then gives no reason.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Saved at once, because later library calls may change errno and the value is used twice
        // below.
        const int reason = errno;
        std::fprintf(stderr, "qxeng: the standard output could not be written%s%s.\n", reason ? ": " : "",
                     reason ? std::strerror(reason) : "");
        // Only a success is turned into 1; a status that already tells of a failure, such as 2 for
        // a usage error, is kept.
        if (status == 0) status = 1;
    }
    return status;
}
