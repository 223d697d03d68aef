// The product's main program in the sample installer: the shortcut starts it.
#include <cstdio>

int main() {
    std::puts("VEXLOR driver 1.0");
    return 0;
}
