// The product's shortcut: a shell link in the Start menu's Programs folder.
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "com_ref.h"
#include "platform_services.h"
#include "win_paths.h"

namespace {

constexpr HRESULT PATH_TOO_LONG = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

HRESULT programs_folder(std::string& folder) {
    LPITEMIDLIST list = nullptr;
    const HRESULT hr = SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list);
    if (FAILED(hr)) return hr;
    char path[MAX_PATH] = "";
    const BOOL found = SHGetPathFromIDListA(list, path);
    CoTaskMemFree(list);
    if (!found) return E_FAIL;
    folder = path;
    return S_OK;
}

}  // namespace

std::string shortcut_file(const char* group, const char* link_name) {
    std::string path;
    if (FAILED(programs_folder(path))) return "";
    if (group && *group) path = join_windows_path(path, group);
    return join_windows_path(path, link_name);
}

// A shell link carries no mark of ours: the link of the product's name is
// taken as the installation's, the latest one made.
bool owns_shortcut(const std::string&, const std::string&) { return true; }

int make_shortcut(SetupUi*, const char* group, const char* link_name, const char* directory,
                  const char* target, const char* description, const char* icon) {
    std::string link_path;
    HRESULT hr = programs_folder(link_path);
    if (FAILED(hr)) return hr;
    if (group && *group) {
        link_path = join_windows_path(link_path, group);
        if (!CreateDirectoryA(link_path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return HRESULT_FROM_WIN32(GetLastError());
    }
    link_path = join_windows_path(link_path, link_name);
    // The link starts the program from wherever it is clicked: its paths are
    // absolute even when the directory was typed relative.
    const std::string dir = full_windows_path(directory);
    const std::string target_path = join_windows_path(dir, target);
    if (link_path.size() >= MAX_PATH || target_path.size() >= MAX_PATH) return PATH_TOO_LONG;

    ComRef<IShellLinkA> link;
    hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.out());
    if (FAILED(hr)) return hr;
    link->SetPath(target_path.c_str());
    link->SetDescription(description);
    link->SetWorkingDirectory(dir.c_str());
    if (icon && *icon) link->SetIconLocation(join_windows_path(dir, icon).c_str(), 0);

    ComRef<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.out());
    if (FAILED(hr)) return hr;
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    return file->Save(wide, TRUE);
}
