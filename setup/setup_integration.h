// What an installation adds to the system beside its files: the shortcut,
// the library's registration and the uninstall entry, each noted in the
// install record; and the uninstall that takes them all back.
#pragma once

#include <cstdio>
#include <string>

class InstallRecord;
class SetupServices;
class SetupUi;

// Shortcut, registration and uninstall entry for the product in directory,
// each noted in record, which is then saved. False when the record could
// not be saved (reported as save_record_or_report does): the installation
// is not complete, since nothing can uninstall it.
bool install_integration(SetupUi& ui, SetupServices& services, const std::string& directory,
                         const std::string& executable_path, InstallRecord& record);

// save_record, with a failure shown in the error box with the system's
// reason. False on failure.
bool save_record_or_report(const std::string& directory, const InstallRecord& record);

// Removes what the record in directory lists. A file changed since it was
// installed is kept unless the user (asked through ui) says otherwise; with
// keep_changed no question is asked and it is kept. Every step is written
// to log when given. 0 when everything recorded is gone or kept as asked,
// 1 when something could not be removed or there is no record.
// The running program (executable_path) is never removed.
int uninstall(SetupUi& ui, SetupServices& services, const std::string& directory, bool keep_changed,
              FILE* log, const std::string& executable_path);
