// The shortcut on POSIX: a desktop entry in the user's applications folder.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "desktop_entry.h"
#include "osdep/file_io.h"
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

}  // namespace

std::string shortcut_file(const char* group, const char* link_name) {
    fs::path folder = applications_folder();
    if (group && *group) folder /= group;
    return (folder / desktop_file_name(link_name)).string();
}

int make_shortcut(SetupUi*, const char* group, const char* link_name, const char* directory,
                  const char* target, const char* description, const char* icon) {
    std::error_code ec;
    // The launcher must find the program wherever it is started from, in
    // the directory the files went to: ".." after a link leads where the
    // system resolves it, not where the spelling suggests.
    fs::path dir = fs::absolute(directory, ec);
    if (ec) return ec.value();
    dir = fs::weakly_canonical(dir, ec);
    if (ec) return ec.value();
    std::string dir_text = dir.string();
    if (dir_text.size() > 1 && dir_text.back() == '/') dir_text.pop_back();

    fs::path folder = applications_folder();
    if (group && *group) folder /= group;
    fs::create_directories(folder, ec);
    if (ec) return ec.value();
    const fs::path entry = folder / desktop_file_name(link_name);
    const std::string icon_path = icon && *icon ? (fs::path(dir_text) / icon).string() : "";
    const std::string text = desktop_entry_text(description, description,
                                                (fs::path(dir_text) / target).string(), dir_text, icon_path);

    // Written beside and renamed into place, so that a half-written entry is
    // never seen.
    const std::string temp = entry.string() + ".new";
    FILE* f = qx_fopen(temp.c_str(), "w");
    if (!f) return errno ? errno : EIO;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(temp.c_str());
        return EIO;
    }
    fs::rename(temp, entry, ec);
    if (ec) {
        std::remove(temp.c_str());
        return ec.value();
    }
    return 0;
}
