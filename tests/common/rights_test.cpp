// The rights rule with the caller's level: the register passes its cashier's, the back office its user's,
// and the levels run from 0 to 100.
#include <gtest/gtest.h>

#include "common/rights.h"
#include "platform/ui/testing.h"

namespace {

TEST(Rights, TheCallersLevelMeetsTheRequiredLevel) {
    struct Case { int protection, function, required, level, quiet, result; } cases[] = {
        {0, 12, 50, 0, 0, 0},   // protection off: everything allowed, no box
        {1, 12, 0, 0, 0, 0},    // required 0: open to everyone
        {1, 12, 5, 7, 0, 0},
        {1, 12, 5, 5, 0, 0},
        {1, 12, 5, 3, 1, 1},    // refused quietly: no box
        {1, 100, 9, 9, 0, 0},   // the back office's functions go up to 100
        {1, 100, 9, 8, 1, 1},
        {1, 101, 0, 99, 0, 1},  // outside the levels: refused quietly
        {1, -1, 0, 99, 0, 1},
    };
    ui::test::PromptScript prompts;
    for (const Case& c : cases) {
        suite::SuiteState st;
        st.Settings.AuthLevels[0] = static_cast<uint8_t>(c.protection);
        if (c.function >= 0 && c.function <= 100)
            st.Settings.AuthLevels[static_cast<size_t>(c.function)] = static_cast<uint8_t>(c.required);
        EXPECT_EQ(suite::CheckAuthorization(st, static_cast<int16_t>(c.level), static_cast<int16_t>(c.function),
                                            static_cast<int16_t>(c.quiet)),
                  c.result)
            << c.function << " " << c.level;
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST(Rights, ARefusalSaysTheRequiredLevel) {
    ui::test::PromptScript prompts;
    prompts.ExpectBox("Required Authorization Level = 7")
        .title("Access Denied")
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Critical)
        .answer(ui::vbOK);
    suite::SuiteState st;
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[80] = 7;
    EXPECT_EQ(suite::CheckAuthorization(st, 6, 80, 0), 1);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace
