// The uninstall entry under the current user's Uninstall key: the system's
// list of programs shows the product and runs "setup --uninstall DIR" for it.
// The setup program itself (without its payload) is left in the
// installation directory for that.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "install_record.h"
#include "platform_services.h"
#include "win_paths.h"

namespace {

constexpr const char* UNINSTALL_ROOT = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* UNINSTALLER_NAME = "uninstall.exe";
constexpr size_t START_FIELD = 0x38;

void set_string(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

// The program part of the setup executable: what lies before the archive
// start it records at 0x38.
bool copy_program_part(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < START_FIELD + 4) return false;
    uint32_t start = 0;
    for (int i = 0; i < 4; ++i)
        start |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[START_FIELD + i])) << (8 * i);
    if (start > 0 && start < bytes.size()) bytes.resize(start);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Whether the uninstaller may be written at path: nothing is there, or what
// is there is the one an earlier installation left (recorded as a file of
// the installer's own making).
bool uninstaller_name_free(const std::string& path, const InstallRecord& record) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    for (const RecordedFile& f : record.files)
        if (f.path == UNINSTALLER_NAME) return f.size < 0;
    return false;
}

// The key's name: the product's name with the characters a key name may
// not hold left out.
std::string key_name(const std::string& product) {
    std::string name;
    for (char c : product)
        if (c != '\\' && static_cast<unsigned char>(c) >= 0x20) name += c;
    return name.empty() ? "Product" : name;
}

}  // namespace

std::string add_uninstall_entry(const std::string& directory, const std::string& product,
                                const std::string& executable_path, InstallRecord& record) {
    const std::string dir = full_windows_path(directory);
    const std::string uninstaller = join_windows_path(dir, UNINSTALLER_NAME);
    // A file of that name that the record does not know as an uninstaller
    // of ours is someone's (a payload file, the user's): it stays, and the
    // system's list gets no entry that would run it.
    if (!uninstaller_name_free(uninstaller, record)) return "";
    if (!copy_program_part(executable_path, uninstaller)) return "";
    // The uninstaller is one of the files the uninstall removes.
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Its time is not compared: it is ours whatever it says.
    if (GetFileAttributesExA(uninstaller.c_str(), GetFileExInfoStandard, &data))
        record.add_file({UNINSTALLER_NAME, -1, -1});
    const std::string name = key_name(product);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(UNINSTALL_ROOT) + name).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return "";
    set_string(key, "DisplayName", product);
    set_string(key, "InstallLocation", dir);
    set_string(key, "UninstallString", "\"" + uninstaller + "\" --uninstall \"" + dir + "\"");
    set_string(key, "QuietUninstallString", "\"" + uninstaller + "\" --uninstall \"" + dir + "\" --yes");
    const DWORD one = 1;
    RegSetValueExA(key, "NoModify", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegSetValueExA(key, "NoRepair", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    return name;
}

void remove_uninstall_entry(const std::string& key) {
    if (key.empty()) return;
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(UNINSTALL_ROOT) + key).c_str());
}
