/*
 * Returns the calling process's Win32 id as a plain unsigned long.
 */
#include "osdep/process_id.h"

#include <windows.h>

unsigned long current_process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }
