// The second monitor's window of both registers ("&Show Second Monitor" of Preferences) shows its captions
// whole at 1024 by 768: empty, with a line rung up, and with "ID Required" up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/receipts/multimon.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/support/caption_walk.h"

namespace {

struct SecondMonitorCaptions : till::OnScreenOf<till::Till, 1024, 768>, ::testing::WithParamInterface<RegisterBuild> {
    SecondMonitorCaptions() { SetRegisterBuild(st, GetParam()); }
};

TEST_P(SecondMonitorCaptions, TheDisplayShowsItsCaptionsWhole) {
    std::vector<std::string> cut;
    std::set<std::string> seen;
    cr->menuParray_Click(GetParam() == RegisterBuild::Keyboard ? 13 : 8);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    testsupport::Look(*display, "empty", cut, seen);
    enter("1001");
    ASSERT_EQ(st.TransHeader.LineCount, 1);
    testsupport::Look(*display, "a line", cut, seen);
    display->Label5->show();
    testsupport::Look(*display, "ID Required", cut, seen);
    EXPECT_EQ(seen.count("Multimon"), 1u) << ::testing::PrintToString(seen);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Registers, SecondMonitorCaptions,
                         ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                         [](const auto& info) { return info.param == RegisterBuild::Touch ? "Touch" : "Keyboard"; });

}  // namespace
