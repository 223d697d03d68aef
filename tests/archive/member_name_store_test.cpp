#include "archive/member_name_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every name comes back as it went in, whatever it shares with the one
// before: none, all of it, more than the next is long; empty names, names
// of every length up to a path buffer's, and enough of them to fill many
// blocks (a name never straddles two).
TEST(MemberNameStore, GivesBackEveryNameAsWritten) {
    std::vector<std::string> names = {"usr/include/a.h",
                                      "usr/include/a.h",
                                      "usr/include/ab.h",
                                      "usr/include/",
                                      "usr/include/sys/x.h",
                                      "",
                                      "z",
                                      "usr/include/sys/y.h",
                                      "usr/include/sys"};
    for (size_t i = 0; i < 3000; ++i)
        names.push_back("dir" + std::to_string(i / 50) + "/" +
                        std::string(i % 255, 'a' + static_cast<char>(i % 26)));
    names.push_back(std::string(255, '\xff'));
    MemberNameStore store;
    for (const std::string& n : names) store.append(n);
    ASSERT_EQ(store.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(store.at(i), names[i]) << i;
    // In any order, and again after more are added.
    store.append("last");
    EXPECT_EQ(store.at(names.size()), "last");
    EXPECT_EQ(store.at(17), names[17]);
    EXPECT_EQ(store.at(0), names[0]);
}
