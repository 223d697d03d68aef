// The text of a desktop entry (the freedesktop.org launcher file), which
// stands for the product's shortcut where there is no Start menu.
#pragma once

#include <string>

// A value of type string: backslash, new line, tab and carriage return
// escaped, so that no text can end the line and start a key of its own.
std::string desktop_string(const std::string& value);

// One argument of an Exec line: always quoted, with the characters that
// quoting leaves special escaped, and "%" doubled so that no field code
// is read into it.
std::string desktop_exec_argument(const std::string& argument);

// An application entry that starts target in directory.
// icon, when not empty, is the path of the entry's icon.
std::string desktop_entry_text(const std::string& name, const std::string& comment, const std::string& target,
                               const std::string& directory, const std::string& icon = "");

// The line that marks an entry as the installer's own: an entry of the
// product's name without it is the user's, and is neither replaced nor
// removed.
extern const char* const DESKTOP_MARK;

// Whether text is an entry the installer wrote, and (when directory is not
// empty) one that starts the product installed in directory.
bool is_own_desktop_entry(const std::string& text, const std::string& directory = "");

// The entry's file name for a shortcut name: "Vexlor.lnk" -> "Vexlor.desktop".
std::string desktop_file_name(const std::string& link_name);
