// Fuzz target of the qxeng command line: the input's NUL-separated words are
// the arguments, run in a small scratch folder of its own that is set up
// afresh for every run. Only the verbs that stay inside that folder are
// run (no programs are started, nothing is moved), and no word may name a
// place outside it (no leading "/", no "..", no list file).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "fuzz_archive_common.h"

int qxeng_cli_main(int argc, char** argv);

namespace {

const char* const VERBS[] = {"l", "t", "x", "d", "u", "a", "--help", "nosuchverb", "v"};

void set_up(const std::string& dir) {
    fuzz_archive::remove_tree(dir);
    std::filesystem::create_directories(dir + "/docs");
    fuzz_archive::write_file(dir + "/docs/one.txt", "one\n", 4);
    fuzz_archive::write_file(dir + "/two.bin", "\x01\x02\x03", 3);
    static const std::string archive = [] {
        std::string a;
        const std::string sig = sig_primary;
        a += sig + "\r\ndocs/one.txt\r\n1 3 13 4 4 24576 8911 32 0\r\none\n4 0000\r\n";
        a += sig +
             "\r\ntwo.bin\r\n1 3 13 3 3 24576 8911 32 0\r\n\x01\x02\x03"
             "3 0001\r\n";
        return a;
    }();
    fuzz_archive::write_file(dir + "/a.rz", archive.data(), archive.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024) return 0;
    static const std::string dir = fuzz_archive::scratch_dir() + "/cli";
    static const bool ready = [] {
        set_up(dir);
        return chdir(dir.c_str()) == 0;
    }();
    if (!ready) std::abort();

    std::vector<std::string> words = {"qxeng", VERBS[data[0] % (sizeof VERBS / sizeof *VERBS)]};
    std::string word;
    for (size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (word[0] == '/' || word[0] == '@' || word.find("..") != std::string::npos) return 0;
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // A run the engine gave up on (a declined question) comes back with its
    // status; the archive it may have held open is closed so the next run
    // starts clean.
    qxeng_cli_main(static_cast<int>(words.size()), argv.data());
    if (gtar_tp) tar_close(gtar_tp);
    gtar_tp = nullptr;
    set_up(dir);
    return 0;
}
