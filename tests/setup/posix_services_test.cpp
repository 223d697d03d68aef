/*
 * Runs shortcut creation, library registration and the own-path lookup against real files and
 * environment variables instead of mocks. Each test on shortcuts or registration first points the
 * variables the services read at a scratch directory, then calls the service and inspects the
 * files left there. The fixture notes the variables before the test body changes them and puts
 * them back afterwards, so one test's settings don't leak into the next. Return values matter as
 * much as files: 0 is success, and a registration that could not be made still counts as 0.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_services.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory, and environment variables put back afterwards.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_.path();
        // Has to come before the test body's first setenv, or the test's own value would be
        // recorded as the one to put back.
        save("XDG_DATA_HOME");
        save("HOME");
        save("VEXLOR_REGISTER_LOG");
    }
    void TearDown() override {
        // The flag in value.first keeps "was unset" apart from "was set to an empty string": the
        // first is undone with unsetenv, the second with setenv.
        for (auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Copies the value into a std::string at once, since a later setenv may invalidate the pointer
    // getenv returned. The "" stands in for null because a std::string can't be built from a null
    // pointer.
    void save(const char* name) {
        const char* v = getenv(name);
        saved_.emplace_back(name, std::make_pair(v != nullptr, v ? v : ""));
    }
    ScratchDir scratch_;
    fs::path dir;

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

TEST_F(ServicesTest, ShortcutIsADesktopEntryInTheDataFolder) {
    // Neither data nor applications exists yet, so the call has to create both.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const fs::path install = dir / "inst";
    EXPECT_EQ(make_shortcut(nullptr, nullptr, "Vexlor.lnk", install.c_str(), "vrdriv.exe", "VEXLOR"), 0);
    const std::string text = read_file(dir / "data" / "applications" / "Vexlor.desktop");
    // The new lines on both sides make each search match a whole line, so a key that merely ends
    // in "Name=" or a longer value would not pass.
    EXPECT_NE(text.find("\nName=VEXLOR\n"), std::string::npos);
    EXPECT_NE(text.find("\nComment=VEXLOR\n"), std::string::npos);
    // Exec carries quotes around the path and Path does not.
    EXPECT_NE(text.find("\nExec=\"" + (install / "vrdriv.exe").string() + "\"\n"), std::string::npos);
    EXPECT_NE(text.find("\nPath=" + install.string() + "\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "data" / "applications" / "Vexlor.desktop.new"));
}

TEST_F(ServicesTest, ShortcutToARelativeDirectoryIsAbsolute) {
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const fs::path old = fs::current_path();
    // The working directory belongs to the whole process: it is changed for this one call and put
    // back before the checks, so a failing check can't leave later tests inside the scratch
    // directory.
    fs::current_path(dir);
    make_shortcut(nullptr, nullptr, "Vexlor.lnk", "./inst/", "vrdriv.exe", "VEXLOR");
    fs::current_path(old);
    const std::string text = read_file(dir / "data" / "applications" / "Vexlor.desktop");
    // "./inst/" comes out as the scratch directory plus "inst", without the "./" or the trailing
    // slash, and although inst was never created.
    EXPECT_NE(text.find("\nPath=" + (dir / "inst").string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"" + (dir / "inst" / "vrdriv.exe").string() + "\"\n"), std::string::npos);
}

TEST_F(ServicesTest, UnsetOrRelativeDataHomeMeansTheHomeFolder) {
    setenv("HOME", dir.c_str(), 1);
    // An empty value and a relative one must act like no value. The cast gives the null the same
    // type as the strings, which the braced list needs.
    for (const char* value : {"", "relative/data", static_cast<const char*>(nullptr)}) {
        if (value)
            setenv("XDG_DATA_HOME", value, 1);
        else
            unsetenv("XDG_DATA_HOME");
        const fs::path entry = dir / ".local" / "share" / "applications" / "Vexlor.desktop";
        // Takes away the entry of the previous round, so that finding one below proves this round
        // wrote it. On the first round there is nothing to remove, which is no error.
        fs::remove(entry);
        make_shortcut(nullptr, nullptr, "Vexlor.lnk", "/opt/v", "vrdriv.exe", "VEXLOR");
        EXPECT_TRUE(fs::exists(entry)) << (value ? value : "(unset)");
    }
}

TEST_F(ServicesTest, ShortcutInAGroupFolder) {
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // The second argument names a folder below applications, which is created on the way.
    make_shortcut(nullptr, "VEXLOR", "Vexlor.lnk", "/opt/v", "vrdriv.exe", "VEXLOR");
    EXPECT_TRUE(fs::exists(dir / "data" / "applications" / "VEXLOR" / "Vexlor.desktop"));
}

TEST_F(ServicesTest, ShortcutThatCannotBeWrittenIsAFailure) {
    // A file where the folder should be.
    std::ofstream(dir / "data").put('x');
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    EXPECT_NE(make_shortcut(nullptr, nullptr, "Vexlor.lnk", "/opt/v", "vrdriv.exe", "VEXLOR"), 0);
}

// Only an entry the installer wrote gives way: a file or a link of the
// user's at that name stays, and so does a file that happens to carry the
// temporary name of old; the installation's own entry is the one whose
// directory is this installation's.
TEST_F(ServicesTest, OnlyTheInstallersOwnEntryIsReplacedOrClaimed) {
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const fs::path apps = dir / "data" / "applications";
    const fs::path entry = apps / "Vexlor.desktop";
    fs::create_directories(apps);
    write_file(apps / "Vexlor.desktop.new", "the user's\n");
    write_file(dir / "elsewhere.desktop", "[Desktop Entry]\nName=Other\n");
    // A link at the entry's name tests two things: that the link itself stays, and that nothing is
    // written through it into elsewhere.desktop.
    fs::create_symlink(dir / "elsewhere.desktop", entry);
    EXPECT_NE(make_shortcut(nullptr, nullptr, "Vexlor.lnk", (dir / "a").c_str(), "vrdriv.exe", "VEXLOR"), 0);
    EXPECT_TRUE(fs::is_symlink(entry));
    EXPECT_EQ(read_file(dir / "elsewhere.desktop"), "[Desktop Entry]\nName=Other\n");
    EXPECT_FALSE(owns_shortcut(entry.string(), (dir / "a").string()));

    // Removes the link, not its target. Next comes an ordinary file that the installer did not
    // write.
    fs::remove(entry);
    write_file(entry, "[Desktop Entry]\nName=Mine\n");
    EXPECT_NE(make_shortcut(nullptr, nullptr, "Vexlor.lnk", (dir / "a").c_str(), "vrdriv.exe", "VEXLOR"), 0);
    EXPECT_EQ(read_file(entry), "[Desktop Entry]\nName=Mine\n");
    EXPECT_FALSE(owns_shortcut(entry.string(), (dir / "a").string()));

    fs::remove(entry);
    // The first round creates the entry for "a"; the second finds an entry the installer wrote and
    // replaces it, so "b" owns it from here on and "a" no longer does.
    for (const char* target : {"a", "b"})
        EXPECT_EQ(
            make_shortcut(nullptr, nullptr, "Vexlor.lnk", (dir / target).c_str(), "vrdriv.exe", "VEXLOR"), 0);
    EXPECT_TRUE(owns_shortcut(entry.string(), (dir / "b").string()));
    // Appending an empty part adds a trailing slash, which must not change the answer.
    EXPECT_TRUE(owns_shortcut(entry.string(), (dir / "b" / "").string()));
    EXPECT_FALSE(owns_shortcut(entry.string(), (dir / "a").string()));
    EXPECT_EQ(read_file(apps / "Vexlor.desktop.new"), "the user's\n");
    // The two are Vexlor.desktop and the user's Vexlor.desktop.new, so no temporary file was left
    // behind under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(apps), fs::directory_iterator()), 2);
}

TEST_F(ServicesTest, RegistrationCallsTheEntryOnce) {
    fs::create_directory(dir / "inst");
    fs::copy_file(QX_SAMPLE_LIBRARY, dir / "inst" / "vexlor.dll");
    const fs::path log = dir / "register.log";
    setenv("VEXLOR_REGISTER_LOG", log.c_str(), 1);
    EXPECT_EQ(register_server((dir / "inst").c_str(), "vexlor.dll"), 0);
    // Compares the whole log instead of searching it, so a second line would fail the test too.
    EXPECT_EQ(read_file(log), "DllRegisterServer\n");
}

TEST_F(ServicesTest, RegistrationSkipsWhatCannotBeCalled) {
    const fs::path log = dir / "register.log";
    setenv("VEXLOR_REGISTER_LOG", log.c_str(), 1);
    // No library at all, a file that is no library, a library without the entry.
    EXPECT_EQ(register_server(dir.c_str(), "vexlor.dll"), 0);
    std::ofstream(dir / "vexlor.dll") << "not a library";
    EXPECT_EQ(register_server(dir.c_str(), "vexlor.dll"), 0);
    fs::remove(dir / "vexlor.dll");
    fs::copy_file(QX_NO_ENTRY_LIBRARY, dir / "vexlor.dll");
    EXPECT_EQ(register_server(dir.c_str(), "vexlor.dll"), 0);
    // Since the log was never created, none of the three attempts reached an entry, although each
    // returned 0.
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(ServicesTest, OwnPathIsThisProgram) {
    // The argument does not decide the result here; the name expected is that of the test binary,
    // so renaming that target means changing this line.
    EXPECT_EQ(fs::path(own_executable_path("ignored")).filename(), "test_setup");
}

}  // namespace
