// The update as a whole, through the engine: members keep their order with
// new files after them, a found file can name the member to remove, and an
// update that cannot be done leaves the archive and no temporary file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_ops.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "pass/update_context.h"
#include "update_scratch.h"

namespace {

// Records each member's name during a read pass without extracting anything.
class NameLister : public TAROPERATION {
public:
    int op_member(TARFILE*, TARMEMBER* member, pass_ctx*) override {
        names.push_back(member->name);
        // The member's data has to be passed over here, or the next header would be looked for in
        // the middle of it.
        tar_skip_member(gtar_tp, member);
        return 0;
    }
    std::vector<std::string> names;
};

class WholeUpdate : public UpdateScratch {
protected:
    // An archive of the given files, in the order given.
    static void create(const char* archive, const std::vector<const char*>& paths, int32_t kind) {
        // The engine takes a list ended by a null pointer, so the names are copied and the end
        // mark is added to the copy.
        std::vector<const char*> names(paths);
        names.push_back(nullptr);
        engine_state->new_kind = kind;
        member_selector = kind == VARIANT_UNIX_TAR ? 0 : 1;
        tar_start_pass(archive, names.data(), PASS_ADD | PASS_CREATE | PASS_NO_ASK, nullptr, false);
        // A result of 1 is accepted along with 0, so creation is stopped only by other error
        // values.
        ASSERT_TRUE(engine_state->error == 0 || engine_state->error == 1) << engine_state->error;
    }
    static std::vector<std::string> members(const char* archive) {
        NameLister lister;
        // The state is shared with the pass that ran before, so its stop flag and error are
        // cleared to keep them out of this listing.
        engine_state->go_on = 0;
        engine_state->error = 0;
        const char* none[] = {nullptr};
        std::snprintf(tar_path, sizeof tar_path, "%s", archive);
        tar_dispatch(tar_path, none, PASS_READ, &lister);
        // Stored names may use either separator; turning them all to / lets the tests compare
        // against one spelling.
        for (std::string& n : lister.names)
            for (char& c : n)
                if (c == '\\') c = '/';
        return lister.names;
    }
    static int update(const char* archive, std::vector<const char*> names, int32_t change) {
        names.push_back(nullptr);
        return tar_update(archive, names.data(), change);
    }
};

TEST_F(WholeUpdate, MembersKeepTheirOrderAndNewFilesFollow) {
    for (int32_t kind : {VARIANT_RIRAZO, VARIANT_UNIX_TAR}) {
        SCOPED_TRACE(kind);
        file("src/m.txt", "m");
        file("src/b.txt", "b");
        file("src/z/y.txt", "y");
        // The files are given in an order that is not alphabetical, so an update that sorted its
        // members would be noticed. The changed src/b.txt must keep its third place, and the new
        // src/a.txt must come fourth although it sorts first.
        create("ar", {"src/m.txt", "src/z/y.txt", "src/b.txt"}, kind);
        const std::vector<std::string> before = members("ar");
        ASSERT_EQ(before.size(), 3u);
        file("src/b.txt", "b, changed");
        file("src/a.txt", "a, new");
        // create leaves this at 0 in the Unix tar round, so it is set again and both updates run
        // with the same value.
        member_selector = 1;
        EXPECT_EQ(update("ar", {"src/b.txt", "src/a.txt"}, UPDATE_REPLACE), 0);
        std::vector<std::string> want = before;
        want.push_back("src/a.txt");
        EXPECT_EQ(members("ar"), want);
        EXPECT_TRUE(temp_files().empty());
    }
}

TEST_F(WholeUpdate, AFoundFileNamesTheMemberToRemove) {
    file("src/a.txt", "a");
    file("src/b.txt", "b");
    create("ar.rz", {"src/a.txt", "src/b.txt"}, 1);
    // The path is that of a file on disk, and the member filed under the same name is what gets
    // removed.
    EXPECT_EQ(update("ar.rz", {"src/b.txt"}, UPDATE_REMOVE), 0);
    EXPECT_EQ(members("ar.rz"), std::vector<std::string>{"src/a.txt"});
}

TEST_F(WholeUpdate, WhatCannotBeDoneLeavesTheArchive) {
    file("src/a.txt", "a");
    file("src/b.txt", "b");
    create("ar.rz", {"src/a.txt"}, 1);
    // The whole content is kept, not just the member list, so even a rewrite that preserved the
    // members but changed a byte would fail.
    const std::string before = contents("ar.rz");
    struct Case {
        const char* what;
        std::vector<const char*> names;
        int32_t change;
    };
    // src/b.txt exists on disk but was never put in the archive, so the removals fail for want of
    // a member and not of a file. src/none.txt does not exist at all.
    const Case cases[] = {
        {"an unknown change", {"src/b.txt"}, 0},
        {"removing a file that is no member", {"src/b.txt"}, UPDATE_REMOVE},
        {"removing a name that is no member", {"src/b.txt"}, UPDATE_REMOVE_NAMED},
        {"adding a path that finds nothing", {"src/none.txt"}, UPDATE_ADD},
    };
    // All rows run on the same archive, which works only because each failed update leaves it as
    // it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(update("ar.rz", c.names, c.change), 0);
        EXPECT_EQ(contents("ar.rz"), before);
        EXPECT_TRUE(temp_files().empty());
        EXPECT_EQ(update_context.archive, nullptr);
    }
}

TEST_F(WholeUpdate, SelectionIsForTheFilesNotTheMembers) {
    file("src/a.txt", "a");
    file("src/b.dat", "b");
    create("ar.rz", {"src/a.txt", "src/b.dat"}, 1);
    file("src/c.txt", "c");
    file("src/d.dat", "d");
    // The pattern limits which files under src are taken in. src/d.dat is therefore not added,
    // while src/b.dat, already a member, stays although it does not match.
    select_list = {"*.txt"};
    EXPECT_EQ(update("ar.rz", {"src"}, UPDATE_ADD), 0);
    // The list is global, so it is emptied before the archive is read back and before other tests
    // run.
    select_list.clear();
    EXPECT_EQ(members("ar.rz"), (std::vector<std::string>{"src/a.txt", "src/b.dat", "src/c.txt"}));
}

}  // namespace

namespace {

// Where each member's header lies in the archive at path, by stored name.
std::vector<std::pair<std::string, int64_t>> header_positions(TARFILE* a) {
    std::vector<std::pair<std::string, int64_t>> out;
    TARMEMBER m(a);
    // Each header is followed by its member's data, which must be skipped to reach the next
    // header. The loop runs to the end of the archive, so the caller gets it back positioned
    // there.
    while (tar_next_header(a, &m)) {
        out.emplace_back(tree_stored_name(m.name), m.hdr_pos);
        tar_skip_member(a, &m);
    }
    // Whatever error reading to the end may have set is cleared, so that it does not count against
    // the writing that follows.
    engine_state->error = 0;
    return out;
}

TEST_F(WholeUpdate, AMemberIsWrittenOnlyFromItsOwnHeader) {
    // The header read again for a member must be that member's: one that
    // has become some other member's (the file changed under the update)
    // stops the writing.
    file("src/a.txt", "a");
    file("src/b.txt", "bb");
    create("ar.rz", {"src/a.txt", "src/b.txt"}, VARIANT_RIRAZO);
    for (bool own : {true, false}) {
        SCOPED_TRACE(own);
        TARFILE* from = taropen("ar.rz", OPEN_READ, VARIANT_RIRAZO);
        ASSERT_NE(from, nullptr);
        const auto at = header_positions(from);
        ASSERT_EQ(at.size(), 2u);
        MemberTable table;
        // The table always holds the first member's name. In the second round it is paired with
        // the position of the other member's header, so the header read there is for src/b.txt
        // while src/a.txt is expected.
        table.set_loaded(table.add_path(at[0].first, 0), own ? at[0].second : at[1].second, false, "");
        TARFILE* out = taropen("out.rz", OPEN_CREATE | MODE_NO_ASK, VARIANT_RIRAZO);
        ASSERT_NE(out, nullptr);
        // The result is the number of members written: 1 when the header matches, 0 when it
        // belongs to another member.
        EXPECT_EQ(add_tree_members(out, table, from), own ? 1 : 0);
        // This has to be set before tar_close, which is where the unfinished output is dealt with.
        out->abandoned = !own;
        tar_close(out);
        tar_close(from);
        // Only the matching round leaves an archive worth reading back.
        if (own) {
            EXPECT_EQ(members("out.rz"), std::vector<std::string>{"src/a.txt"});
        }
    }
}

}  // namespace
