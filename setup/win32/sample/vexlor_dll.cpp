// The product's library in the Windows sample installer. Its registration
// entry leaves a trace, one line per call, in the file that
// VEXLOR_REGISTER_LOG names, so that a test can see the setup program
// called it.
#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) long __stdcall DllRegisterServer() {
    const char* log = std::getenv("VEXLOR_REGISTER_LOG");
    if (!log || !*log) return 0;
    if (FILE* f = std::fopen(log, "ab")) {
        std::fputs("DllRegisterServer\n", f);
        std::fclose(f);
    }
    return 0;
}
