// What an installation created, kept in the installation directory so that
// an uninstall removes exactly that: the files (with the size and time they
// had, so that a file the user changed since is recognised), the directories,
// the shortcut, the registered library and, on Windows, the uninstall entry.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The record's file name inside the installation directory.
constexpr const char* RECORD_NAME = ".setup-record";

struct RecordedFile {
    std::string path;  // relative to the installation directory, "/" separated
    int64_t size = 0;
    int64_t mtime = 0;
};

class InstallRecord {
public:
    std::vector<RecordedFile> files;
    std::vector<std::string> directories;  // relative; "" is the directory itself
    std::string shortcut;                  // absolute path of the shortcut file
    std::string library;                   // relative path of the registered library
    std::string uninstall_key;             // Windows: the key under the user's Uninstall key
    std::string product;                   // the product's name when it is not VEXLOR

    bool has_file(const std::string& path) const;
    void add_file(const RecordedFile& file);
    void add_directory(const std::string& path);

    // The record's text, and the record read back from it.
    std::string text() const;
    static InstallRecord parse(const std::string& text);

private:
    // Where each path is in files (and in directories): a product of
    // thousands of them is recorded in time that grows with their number,
    // not its square.
    std::unordered_map<std::string, size_t> index_;
    std::unordered_map<std::string, size_t> dir_index_;
    size_t dir_indexed_ = 0;  // entries of directories the index covers
};

// dir joined with the record's name.
std::string record_path(const std::string& directory);
// Reads the record of directory; false when there is none.
bool load_record(const std::string& directory, InstallRecord& record);
// Writes it (through a file beside, renamed into place); false on failure,
// with the system's reason in *reason when given.
bool save_record(const std::string& directory, const InstallRecord& record, std::string* reason = nullptr);
