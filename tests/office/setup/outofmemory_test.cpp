// Memory that runs out in the work of an office window's button: the work ends with a box, the store's
// settings file and the settings the office holds are as before the click or wholly as after it, never a
// part of either, and the window goes on: its next click does the work.
#include <gtest/gtest.h>

#include "office/setup/passlist.h"
#include "tests/office/setup/setupwindow_fixture.h"
#include "tests/support/failing_new.h"

namespace {

constexpr int64_t kPasswordLevel = 29500;  // level cell k at position 29500 + k

class PasslistOutOfMemory : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        Poke(kPasswordLevel + 1, 5);  // "Show Inventory/Cost Info:"
        Load();
    }
    static passlist& W(QDialog& d) { return static_cast<passlist&>(d); }
};

TEST_F(PasslistOutOfMemory, OKThatRunsOutOfMemoryIsToldChangesNothingHalfwayAndTheNextOKSaves) {
    // The allocations of OK / Save: each fails in turn below.
    std::int64_t perClick = 0;
    modals.Expect("passlist", [&](QDialog& d) {
        Type(W(d).Text1[0], "12");
        const std::int64_t made = testsupport::AllocationsMade();
        ui::Click(W(d).Command1[0]);
        perClick = testsupport::AllocationsMade() - made;
    });
    Button("Password Setup");
    ASSERT_EQ(Byte("sysdef.tvy", kPasswordLevel + 1), 12);
    ASSERT_GT(perClick, 0);

    const std::string before = read("sysdef.tvy");
    for (std::int64_t nth = 1; nth <= perClick; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + std::to_string(perClick));
        write("sysdef.tvy", before);
        Load();
        const auto levels = st.Settings.AuthLevels;
        modals.Expect("passlist", [&](QDialog& d) {
            Type(W(d).Text1[0], "7");
            prompts.ExpectBox().answer(ui::vbOK);
            const std::size_t shown = prompts.shown().size();
            testsupport::FailNthAllocation(nth);
            ui::Click(W(d).Command1[0]);
            ASSERT_TRUE(testsupport::AllocationFailed());
            prompts.verify();
            ASSERT_EQ(prompts.shown().size(), shown + 1);
            EXPECT_EQ(prompts.shown().back().text, "Out of memory (error 7).");
            EXPECT_EQ(prompts.shown().back().title, "Cash Register Password Levels");
            if (!d.isVisible()) return;  // it ran out after the save, in closing the window
            // Nothing of the click is kept: the file and the office's settings are as they were.
            EXPECT_EQ(read("sysdef.tvy"), before);
            EXPECT_EQ(st.Settings.AuthLevels, levels);
            // The window goes on: OK saves.
            ui::Click(W(d).Command1[0]);
            EXPECT_FALSE(d.isVisible());
        });
        Button("Password Setup");
        EXPECT_EQ(Byte("sysdef.tvy", kPasswordLevel + 1), 7);
        EXPECT_EQ(st.Settings.AuthLevels[1], 7);
    }
}

}  // namespace
