#include <gtest/gtest.h>

#include <set>
#include <string>

#include "osdep/file_io.h"
#include "osdep/sibling_temp.h"
#include "support/scratch_dir.h"

namespace {

// A run may hold more of these files at once than one call tries names
// (a set of thousands of volumes is renamed only at its end): each still
// gets a name of its own, beside the path it stands in for.
TEST(SiblingTemp, ManyHeldAtOnceEachGetAName) {
    ScratchDir d;
    const std::string path = d.path() + "/v.rz";
    std::set<std::string> names;
    for (int i = 0; i < 2500; ++i) {
        char name[4096];
        const int fd = create_sibling_temp(path.c_str(), name, sizeof name);
        ASSERT_GE(fd, 0) << "file " << i;
        qx_close(fd);
        EXPECT_EQ(std::string(name).rfind(d.path() + "/.qx", 0), 0u) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

}  // namespace
