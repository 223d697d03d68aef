// Fuzz target of the path arguments that name other paths: "@LISTFILE" (one
// path a line, LF or CR LF) and "@@VARIABLE" (pieces separated by ";"),
// with patterns, over a small tree of the fuzzer's own. The walk routine
// stops each walk at its first find, so that a list naming "/" stays quick.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/engine_state.h"
#include "fuzz_archive_common.h"
#include "pass/path_walk.h"

namespace {

int visits = 0;
int first_find(void*, const char* prefix, dta*) {
    if (!prefix) std::abort();
    ++visits;
    return WALK_STOP;
}

const std::string& tree() {
    static const std::string top = [] {
        const std::string& root = fuzz_archive::scratch_dir();
        const std::string t = root + "/tree";
        std::filesystem::create_directories(t + "/sub/deeper");
        fuzz_archive::write_file(t + "/a.txt", "a", 1);
        fuzz_archive::write_file(t + "/sub/b.c", "b", 1);
        fuzz_archive::write_file(t + "/sub/deeper/c.h", "c", 1);
        if (chdir(t.c_str()) != 0) std::abort();
        return t;
    }();
    return top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string& top = tree();
    const std::string list = fuzz_archive::scratch_dir() + "/list";
    fuzz_archive::write_file(list, data, size);
    engine_state->max_depth = 2;
    visits = 0;
    const std::string at_list = "@" + list;
    atPathTraverse(at_list.c_str(), nullptr, first_find, nullptr);
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (value.find('\0') == std::string::npos) {
        setenv("QXFUZZLIST", value.c_str(), 1);
        int32_t root_len = 0;
        atPathTraverse("@@qxfuzzlist", &root_len, first_find, nullptr);
    }
    (void)top;
    engine_state->error = 0;
    return 0;
}
