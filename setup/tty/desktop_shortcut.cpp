// The shortcut on POSIX: a desktop entry in the user's applications folder.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "desktop_entry.h"
#include "osdep/whole_writes.h"
#include "platform_services.h"

namespace fs = std::filesystem;

namespace {

std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

// $XDG_DATA_HOME/applications, or ~/.local/share/applications when it is
// unset, empty or not absolute (such a value is to be ignored).
fs::path applications_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data && *data == '/')
        base = data;
    else
        base = fs::path(home_directory()) / ".local" / "share";
    return base / "applications";
}

// The directory as the launcher must name it, to find the program wherever
// it is started from: absolute, and with ".." after a link leading where the
// system resolves it, not where the spelling suggests. Empty when the
// system cannot tell.
std::string launch_directory(const char* directory, std::error_code& ec) {
    fs::path dir = fs::absolute(directory, ec);
    if (ec) return "";
    dir = fs::weakly_canonical(dir, ec);
    if (ec) return "";
    std::string text = dir.string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The text of the regular file at path (never through a link), as long as
// an entry can be; false for anything else there.
bool read_entry(const fs::path& path, std::string& text) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return text.size() <= 64 * 1024;
}

}  // namespace

std::string shortcut_file(const char* group, const char* link_name) {
    fs::path folder = applications_folder();
    if (group && *group) folder /= group;
    return (folder / desktop_file_name(link_name)).string();
}

int make_shortcut(SetupUi*, const char* group, const char* link_name, const char* directory,
                  const char* target, const char* description, const char* icon) {
    std::error_code ec;
    const std::string dir_text = launch_directory(directory, ec);
    if (ec) return ec.value();

    fs::path folder = applications_folder();
    if (group && *group) folder /= group;
    fs::create_directories(folder, ec);
    if (ec) return ec.value();
    const fs::path entry = folder / desktop_file_name(link_name);
    // An entry of that name that the installer did not write is the user's
    // own: it stays as it is, and so no shortcut is made. One of ours (an
    // earlier installation's, wherever it went) gives way to this one.
    if (fs::exists(fs::symlink_status(entry, ec))) {
        std::string old;
        if (!read_entry(entry, old) || !is_own_desktop_entry(old)) return EEXIST;
    }
    const std::string icon_path = icon && *icon ? (fs::path(dir_text) / icon).string() : "";
    const std::string text = desktop_entry_text(description, description,
                                                (fs::path(dir_text) / target).string(), dir_text, icon_path);

    // Written under a name nobody uses and renamed into place, so that a
    // half-written entry is never seen and no other file is written over.
    return replace_contents(entry.c_str(), text.data(), text.size());
}

bool owns_shortcut(const std::string& file, const std::string& directory) {
    std::error_code ec;
    const std::string dir_text = launch_directory(directory.c_str(), ec);
    std::string text;
    return !ec && read_entry(file, text) && is_own_desktop_entry(text, dir_text);
}
