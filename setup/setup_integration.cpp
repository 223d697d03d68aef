#include "setup_integration.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/errors.h"
#include "core/output.h"
#include "install_record.h"
#include "message_box.h"
#include "osdep/file_attrs.h"
#include "product_info.h"
#include "setup_services.h"
#include "setup_ui.h"
#include "show_box.h"

namespace fs = std::filesystem;

namespace {

void note(FILE* log, const std::string& line) {
    if (!log) return;
    std::string safe;
    for (char c : line) {
        const unsigned char u = static_cast<unsigned char>(c);
        safe += u < 0x20 || u == 0x7f ? '?' : c;
    }
    std::fprintf(log, "%s\n", safe.c_str());
}

bool unchanged(const fs::path& file, const RecordedFile& f) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    FileStatus st;
    if (file_status(file.string().c_str(), &st) != 0) return false;
    return static_cast<int64_t>(size) == f.size && st.mtime == f.mtime;
}

// The record lies in a directory others may write to: a path it names is
// used only when it stays inside the installation directory, and only when
// no directory on the way there was turned into a link since (removing
// through one would remove a file elsewhere). Empty when it is not to be
// touched.
fs::path inside(const fs::path& dir, const std::string& rel) {
    if (!rel.empty() && !is_inner_path(rel)) return {};
    fs::path at = dir;
    std::error_code ec;
    const fs::path relative = fs::path(rel).lexically_normal();
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (part->empty() || *part == ".") continue;
        at /= *part;
        // The last part may be a link of the product's own; it is removed
        // as a link, never followed.
        if (std::next(part) != relative.end() && fs::is_symlink(fs::symlink_status(at, ec))) return {};
    }
    return at.make_preferred();
}

// The shortcut the record names, when it is one the installer can have made:
// a file of the system's shortcut folder.
bool is_shortcut_file(SetupServices& services, const std::string& path) {
    const std::string folder_file = services.shortcut_file(nullptr, "x");
    if (folder_file.empty() || path.empty()) return false;
    const fs::path folder = fs::path(folder_file).parent_path().lexically_normal();
    const fs::path shortcut = fs::path(path).lexically_normal();
    std::error_code ec;
    return shortcut.parent_path() == folder && !fs::is_directory(fs::symlink_status(shortcut, ec));
}

// Whether file lies below directory (both as the record made them).
bool is_within(const fs::path& file, const fs::path& directory) {
    const fs::path f = file.lexically_normal(), d = directory.lexically_normal();
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue;
        if (fi == f.end() || *fi != *di) return false;
    }
    return true;
}

// Whether nothing but file (and directories on its way) is left in directory.
bool only_holds(const fs::path& directory, const fs::path& file) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(directory, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && is_within(file, it->path())) continue;
        if (!fs::equivalent(it->path(), file, ec)) return false;
    }
    return !ec;
}

}  // namespace

bool save_record_or_report(const std::string& directory, const InstallRecord& record) {
    std::string reason;
    if (save_record(directory, record, &reason)) return true;
    const std::string line =
        "Cannot save the install record " + record_path(directory) + ": " + reason + "\n";
    eng_message(ERROR_CAPTION, line.c_str());
    return false;
}

bool install_integration(SetupUi& ui, SetupServices& services, const std::string& directory,
                         const std::string& executable_path, InstallRecord& record) {
    const ProductTexts& t = product_texts();
    const std::string key = services.add_uninstall_entry(directory, t.product, executable_path, record);
    if (!t.target.empty() &&
        services.make_shortcut(&ui, nullptr, t.link_name.c_str(), directory.c_str(), t.target.c_str(),
                               t.description.c_str(), t.icon.empty() ? nullptr : t.icon.c_str()) == 0)
        record.shortcut = services.shortcut_file(nullptr, t.link_name.c_str());
    if (!t.library.empty()) {
        services.register_server(directory.c_str(), t.library.c_str());
        record.library = t.library;
    }
    if (!key.empty()) record.uninstall_key = key;
    // The uninstaller left in the directory carries no payload: the record
    // tells it whose product it removes.
    if (product_is_named()) record.product = t.product;
    return save_record_or_report(directory, record);
}

int uninstall(SetupUi& ui, SetupServices& services, const std::string& directory, bool keep_changed,
              FILE* log, const std::string& executable_path) {
    InstallRecord record;
    if (!load_record(directory, record)) {
        note(log, "No installation is recorded in " + directory + ".");
        return 1;
    }
    if (!product_is_named() && !record.product.empty()) {
        ProductInfo named;
        named.name = record.product;
        use_product(named);
    }
    const ProductTexts& t = product_texts();
    int failures = 0;
    const fs::path dir(directory);
    fs::path running;  // the uninstaller itself, removed at the next start
    std::error_code ec;
    // The library goes while it is still there to be asked.
    if (!record.library.empty() && !inside(dir, record.library).empty() &&
        fs::exists(dir / record.library, ec)) {
        if (services.unregister_server(directory.c_str(), record.library.c_str()) == 0)
            note(log, "Unregistered " + record.library);
    }
    if (!record.shortcut.empty()) {
        if (!is_shortcut_file(services, record.shortcut))
            note(log, "Kept " + record.shortcut + " (not in the shortcut folder)");
        else if (!fs::exists(fs::symlink_status(record.shortcut, ec)))
            ;  // already gone
        else if (!services.owns_shortcut(record.shortcut, directory))
            note(log, "Kept " + record.shortcut + " (not this installation's shortcut)");
        else if (fs::remove(record.shortcut, ec))
            note(log, "Removed " + record.shortcut);
    }
    // A key name of our making holds no separator: one that does would reach
    // another program's entry.
    if (!record.uninstall_key.empty() && record.uninstall_key.find('\\') == std::string::npos &&
        record.uninstall_key.find('/') == std::string::npos)
        services.remove_uninstall_entry(record.uninstall_key);
    for (const RecordedFile& f : record.files) {
        const fs::path file = inside(dir, f.path);
        if (file.empty() || f.path.empty()) {
            note(log, "Kept " + f.path + " (not inside " + directory + ")");
            ++failures;
            continue;
        }
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        // The uninstaller that runs cannot remove itself (on Windows): it
        // stays, and with it the directory.
        if (fs::equivalent(file, executable_path, ec)) {
            if (services.remove_at_restart(file.string())) {
                running = file;
                note(log, "Removing " + file.string() + " at the next start (it is running)");
            } else {
                note(log, "Kept " + file.string() + " (it is running)");
            }
            continue;
        }
        // A size below 0 marks a file of the installer's own making: no
        // user edits it, it goes whatever it holds.
        if (f.size >= 0 && !unchanged(file, f)) {
            bool remove_it = false;
            if (!keep_changed) {
                const std::string question =
                    file.string() + " was changed since it was installed. Remove it ?";
                remove_it = show_box(&ui, question.c_str(), t.caption.c_str(),
                                     BOX_YESNO | BOX_ICON_WARNING) == BUTTON_YES;
            }
            if (!remove_it) {
                note(log, "Kept " + file.string() + " (changed since it was installed)");
                continue;
            }
        }
        if (fs::remove(file, ec)) {
            note(log, "Removed " + file.string());
        } else {
            note(log, "Cannot remove " + file.string() + ": " + ec.message());
            ++failures;
        }
    }
    fs::remove(dir / RECORD_NAME, ec);
    // Deepest first; a directory that still holds something (the user's own
    // files, or ones kept) stays.
    std::vector<std::string> dirs = record.directories;
    std::sort(dirs.begin(), dirs.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& d : dirs) {
        const fs::path p = inside(dir, d);
        if (p.empty()) continue;
        if (fs::is_directory(p, ec) && fs::is_empty(p, ec) && fs::remove(p, ec)) {
            note(log, "Removed " + p.string());
        } else if (!running.empty() && is_within(running, p) && only_holds(p, running) &&
                   services.remove_at_restart(p.string())) {
            // Empty but for the uninstaller: it goes after it.
            note(log, "Removing " + p.string() + " at the next start");
        } else if (fs::exists(p, ec)) {
            note(log, "Kept " + p.string() + " (not empty)");
        }
    }
    return failures == 0 ? 0 : 1;
}
