// The product's library in the Windows sample installer. Its registration
// entries leave a trace, one line per call, in the file that
// VEXLOR_REGISTER_LOG names, so that a test can see the setup program
// called them.
#include <cstdio>
#include <cstdlib>

namespace {
long trace(const char* entry) {
    const char* log = std::getenv("VEXLOR_REGISTER_LOG");
    if (!log || !*log) return 0;
    if (FILE* f = std::fopen(log, "ab")) {
        std::fputs(entry, f);
        std::fputs("\n", f);
        std::fclose(f);
    }
    return 0;
}
}  // namespace

extern "C" __declspec(dllexport) long __stdcall DllRegisterServer() { return trace("DllRegisterServer"); }

extern "C" __declspec(dllexport) long __stdcall DllUnregisterServer() { return trace("DllUnregisterServer"); }
