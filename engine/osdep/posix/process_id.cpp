/*
 * Gives the system's id of this process as an unsigned long.
 */
#include "osdep/process_id.h"

#include <unistd.h>

unsigned long current_process_id() { return static_cast<unsigned long>(::getpid()); }
