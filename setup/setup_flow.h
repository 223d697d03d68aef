// The setup flow: welcome, progress and extraction, shortcut and
// registration, completion.
#pragma once

#include <string>

class SetupServices;
class SetupUi;

// The whole flow on ui, with the shortcut and the registration made through
// services. 0 when the installation completed or the user left at the
// welcome dialog; when it did not complete, the status the engine gave up
// with, else 1.
int setup_main(SetupUi& ui, SetupServices& services, const std::string& executable_path);

// Unpacks the archive into directory with the progress console and the host
// in place. True when the installation completed: the pass ended without an
// error, no member failed, no error was reported and no question was given up.
// When the engine gave up on the run, its reason has been shown, false is
// returned and *exit_status (when given) is the status to end with (never 0);
// otherwise *exit_status is 0.
bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               int* exit_status = nullptr);

// The executable itself when it carries an archive of its own (appended to
// it); otherwise "vexlor.tar" beside it when that file exists (a bare setup
// program with its product beside it), else the executable.
std::string setup_archive_path(const std::string& executable_path);
// Whether the executable's file holds an archive the engine can read.
bool program_carries_archive(const std::string& executable_path);

// format with its one "%s" replaced by directory.
std::string format_with_directory(const char* format, const std::string& directory);
