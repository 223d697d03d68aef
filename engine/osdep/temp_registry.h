// The files a run has made for its own use and must not leave behind: the
// temporary copies of members, the new archive being written, the file that
// replaces a target. Each is registered while it exists, so that an
// interrupt (or an exit on a fault) can still remove it.
#pragma once

// Notes path (copied) as a file of ours. False when every slot is taken:
// the file is then only removed by its owner's own path.
bool temp_register(const char* path);
// The file is gone or has become the user's (renamed into place).
void temp_unregister(const char* path);
// Removes every registered file. Safe inside a signal handler: no
// allocation, no locks, only the system's unlink.
void remove_registered_temps();
// Installs the handlers that remove the registered files when the run is
// interrupted (SIGINT, SIGTERM, SIGHUP; Ctrl-C and console close on
// Windows) and then end the process as the signal would have. Once per run.
void install_interrupt_cleanup();
// Holds off the interrupts above while it lives, so that a file created and
// then registered cannot be left behind by a signal that falls in between.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    unsigned char saved_[128];  // the platform's saved signal mask
};
