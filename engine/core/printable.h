// Names as they are shown: a stored name may hold any byte, and a control
// character printed raw moves the cursor, clears the screen or retitles the
// terminal. Shown names carry such bytes escaped, as tar shows them.
#pragma once

#include <string>
#include <string_view>

// Control characters (below 0x20, and 0x7F) as "\t", "\n", "\r" or "\ooo";
// everything else as it stands.
std::string printable_name(std::string_view name);
// A message as it reaches a terminal: the same escapes, except that its line
// ends and tabs stand, and a text that is only the bell rings it.
std::string printable_text(std::string_view text);
