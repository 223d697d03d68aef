#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "osdep/temp_registry.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace {

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// What an interrupt removes is exactly what is registered now: files let go
// (in any order) stay, freed slots are taken again, a name registered twice
// is one file, and a full registry refuses rather than forgets.
TEST(TempRegistry, RemovesExactlyTheFilesStillRegistered) {
    ScratchDir root;
    const auto dir = std::filesystem::path(root.path());
    const auto path = [&](const std::string& name) { return (dir / name).string(); };
    for (const char* name : {"a", "b", "c", "d"}) write_file(path(name), name);

    ASSERT_TRUE(temp_register(path("a").c_str()));
    ASSERT_TRUE(temp_register(path("b").c_str()));
    ASSERT_TRUE(temp_register(path("c").c_str()));
    ASSERT_TRUE(temp_register(path("c").c_str()));
    temp_unregister(path("c").c_str());
    temp_unregister(path("b").c_str());
    ASSERT_TRUE(temp_register(path("d").c_str()));
    remove_registered_temps();
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"b", "c"}));

    // Every slot taken: one more is refused until one is let go.
    int taken = 0;
    while (taken < 100000 && temp_register(path("many" + std::to_string(taken)).c_str())) ++taken;
    EXPECT_GE(taken, 128);
    EXPECT_LT(taken, 100000);
    EXPECT_FALSE(temp_register(path("one more").c_str()));
    temp_unregister(path("many0").c_str());
    EXPECT_TRUE(temp_register(path("one more").c_str()));
    for (int i = 1; i < taken; ++i) temp_unregister(path("many" + std::to_string(i)).c_str());
    temp_unregister(path("one more").c_str());
    remove_registered_temps();
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"b", "c"}));
}
