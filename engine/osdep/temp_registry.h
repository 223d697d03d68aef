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
// The run's own files in the temporary directory, noted as they are made
// (also those that no directory shows for long): a walk over that
// directory meets them, maybe just before they go, and must not take them
// for the user's. made_by_this_run tells, whether or not the file is still
// there.
// A name is noted before the file is made, and forgotten when the making
// fails (the name may be someone else's file).
void note_made_by_this_run(const char* path);
void forget_made_by_this_run(const char* path);
bool made_by_this_run(const char* path);
// A new run: the files of the earlier ones are forgotten.
void forget_temp_history();
// Removes every registered file. Safe inside a signal handler: no
// allocation, no locks, only the system's unlink.
void remove_registered_temps();
// Installs the handlers that remove the registered files when the run is
// interrupted (SIGINT, SIGTERM, SIGHUP; Ctrl-C and console close on
// Windows) and then end the process as the signal would have. Once per run.
void install_interrupt_cleanup();
// For a program that has its own account to settle when it is interrupted
// (the installer's record of what it placed): from now on the first
// interrupt is only noted, and the pass being run ends at its next member
// (the standard input then reads as ended, so that no question waits for
// an answer); a second one ends the process as before. interrupt_noted tells which
// signal came (0: none), and end_as_interrupted then ends the process as
// that signal would have, its files removed first.
void note_first_interrupt();
int interrupt_noted();
[[noreturn]] void end_as_interrupted(int sig);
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
