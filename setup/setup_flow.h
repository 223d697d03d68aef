// The setup flow: welcome, progress and extraction, shortcut and
// registration, completion.
#pragma once

#include <cstdint>
#include <string>

#include "setup_options.h"

class InstallRecord;
class SetupServices;
class SetupUi;

// The whole flow on ui, with the shortcut and the registration made through
// services. 0 when the installation completed or the user left at the
// welcome dialog; 1 when it did not complete, also when the engine gave up
// on the run (whatever status it chose: a script reads 2 as a usage error).
int setup_main(SetupUi& ui, SetupServices& services, const std::string& executable_path);
// The same with the command line's choices: a target skips the welcome
// dialog, the overwrite rule answers the questions about existing files.
int setup_main(SetupUi& ui, SetupServices& services, const std::string& executable_path,
               const SetupOptions& options);

// How one extraction runs.
struct RunSettings {
    OverwriteRule overwrite = OverwriteRule::Ask;
    bool record = false;       // keep the install record in the directory
    uint64_t total_bytes = 0;  // the payload's size, for the progress bar
    int threads = 0;           // decoding threads; 0: the machine's default
};

// Unpacks the archive into directory with the progress console and the host
// in place. True when the installation completed: the pass ended without an
// error, no member failed, no error was reported and no question was given up.
// When the engine gave up on the run, its reason has been shown, false is
// returned and *exit_status (when given) is the status it gave up with
// (never 0); otherwise *exit_status is 0.
bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               int* exit_status = nullptr);
// With record, the install record is left there as it was saved.
bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               const RunSettings& settings, int* exit_status = nullptr, InstallRecord* record = nullptr);

// The executable itself when it carries an archive of its own (appended to
// it) or when anything follows its program image (an archive that is
// damaged or cut short); otherwise "vexlor.tar" beside it when that file
// exists (a bare setup program with its product beside it), else the
// executable.
std::string setup_archive_path(const std::string& executable_path);
// Whether the executable's file holds an archive the engine can read.
bool program_carries_archive(const std::string& executable_path);

// format with its one "%s" replaced by directory.
std::string format_with_directory(const char* format, const std::string& directory);
std::string format_with_directory(const std::string& format, const std::string& directory);

// Sets the engine's answers for existing targets as the rule says; Ask
// leaves them to the questions.
void apply_overwrite_rule(OverwriteRule rule);

// The question asked when the payload does not fit: empty when it does.
std::string space_question(const std::string& directory, uint64_t needed, uint64_t free_bytes);
