// The uninstaller that runs from the installation directory cannot remove
// its own file: Windows is asked to remove it, and then the directory, when
// it next starts (a directory that holds anything by then stays).
#include <windows.h>

#include "platform_services.h"

bool remove_at_restart(const std::string& path) {
    return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}
