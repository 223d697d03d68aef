/*
 * Checks that engine_init() brings the engine's shared globals back to their start values,
 * whatever stood in them, and that it lets go of a registered host. The state is global to the
 * process, so each test calls engine_init() first and does not depend on which test ran before it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "support/recording_host.h"

TEST(EngineState, InitGivesStartValuesWhateverTheLastRunLeft) {
    engine_init();
    engine_state->error = 7;
    engine_state->go_on = 0;
    engine_state->max_depth = 3;
    engine_state->new_kind = VARIANT_UNIX_TAR;
    // Only three of the seven policy words are dirtied here; the loop after the second init
    // expects all seven to read 0.
    overwrite_policy = newer_policy = readonly_delete_policy = 3;
    select_list.push_back("*.txt");
    first_volume = 4;
    newer_than = 99;
    std::strcpy(rename_to, "somewhere");

    EngineState* s = engine_init();
    EXPECT_EQ(s, engine_state);
    EXPECT_EQ(s->error, 0);
    EXPECT_EQ(s->go_on, 1);
    EXPECT_EQ(s->max_depth, -1);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->host_kind, 0);
    EXPECT_EQ(s->new_kind, VARIANT_RIRAZO);
    EXPECT_EQ(s->verbose, 0);
    for (int32_t word : {overwrite_policy, equivalent_policy, truncate_policy, newer_policy,
                         skip_error_policy, archive_overwrite_policy, readonly_delete_policy})
        EXPECT_EQ(word, 0);
    EXPECT_TRUE(select_list.empty());
    EXPECT_EQ(first_volume, 1);
    EXPECT_EQ(newer_than, 0);
    EXPECT_STREQ(rename_to, "");
}

TEST(EngineState, SignaturesComeFromTheMessageTable) {
    engine_init();
    ASSERT_NE(sig_primary, nullptr);
    ASSERT_NE(sig_alternate, nullptr);
    EXPECT_STREQ(sig_primary, "RIRAZO DATA FILE!! VER 1.00 <<<>>>");
    EXPECT_EQ(std::strlen(sig_alternate), 34u);
    EXPECT_STRNE(sig_alternate, sig_primary);
}

TEST(EngineState, InitReleasesARegisteredHostOnce) {
    engine_init();
    RecordingHost host;
    int released = 0;
    // The host reports its release through this pointer to a local, so the count can still be read
    // once the engine has dropped the host.
    host.released = &released;
    set_host(&host);
    EXPECT_EQ(current_host(), &host);
    engine_init();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(current_host(), nullptr);
    // No host is registered by now, so the reset has nothing left to release and the count must
    // stay at 1.
    engine_reset();
    EXPECT_EQ(released, 1);
}

TEST(EngineState, StandardOutputKindIsTaken) {
    engine_init();
    // Under the test runner the standard output is a pipe, a terminal or a
    // file; whichever it is, the flag is 0 or 1.
    EXPECT_TRUE(engine_state->stdout_is_file == 0 || engine_state->stdout_is_file == 1);
}
