// POSIX removes a program that runs as readily as any file: nothing is left
// for a later start of the system.
#include "platform_services.h"

bool remove_at_restart(const std::string&) { return false; }
