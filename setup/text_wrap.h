// Breaking a dialog's text into lines that fit its width, so that nothing
// is cut: at spaces first, then after a path separator, and anywhere in a
// run that fits no other way.
#pragma once

#include <functional>
#include <string>

// fits tells whether one line is narrow enough. The result keeps the text's
// own line ends and adds "\n" where a line is broken.
std::string wrap_text(const std::string& text, const std::function<bool(const std::string&)>& fits);
