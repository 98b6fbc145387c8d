// The start-up's question about a day that was not closed, answered by a cashier who lacks the rights
// to close the registers or to go on without closing them.
#include <gtest/gtest.h>

#include "register/core/settingsfiles.h"
#include "register/payments/regclosewin.h"
#include "tests/register/sales/fixture.h"

namespace {

struct RefusalCase {
    const char* name;
    int answer;
    int closeLevel;   // level required to close the registers
    int bypassLevel;  // level required to go on without closing
    const char* box;  // the box after the question, or ""
    ui::Icon icon;
    bool goesOn;
};

class EndOfDayRights : public SalesStore, public ::testing::WithParamInterface<RefusalCase> {};

// The sample cashier has level 1.
TEST_P(EndOfDayRights, ARefusedCashierEnds) {
    const RefusalCase c = GetParam();
    std::string sysdef = read("sysdef.tvy");
    auto level = [&](int function, int required) {
        sysdef[static_cast<size_t>(suite::SysDefFile::LevelBase + function - 1)] = static_cast<char>(required);
    };
    level(AuthFunction::ProtectionOn, 1);
    level(AuthFunction::CloseRegister, c.closeLevel);
    level(AuthFunction::BypassCloseWarning, c.bypassLevel);
    write("sysdef.tvy", sysdef);
    // Yesterday's numbers, the register still open.
    std::string ndata(100, '\0');
    ndata[8] = 3;
    ndata[12] = 1;
    ndata.replace(16, 10, "12-12-2026");
    ndata[98] = static_cast<char>(1212 & 0xff);
    ndata[99] = static_cast<char>(1212 >> 8);
    write("Ndata.tvy", ndata);

    expectSignOn();
    prompts.ExpectBox("The system indicates that the previous day's sales have not been closed/cleared.  Do you wish "
                      "to close the register now?\r\rPress Yes to Close, No to Continue, or Cancel to Exit.")
        .answer(c.answer);
    if (*c.box) prompts.ExpectBox(c.box).icon(c.icon);
    // Allowed to close, the cashier leaves the close window with Cancel: the day stays open.
    if (c.answer == ui::vbYes && c.closeLevel == 0)
        modals.Expect("regclose", [](QDialog& d) { static_cast<RegClose&>(d).command1_Click(1); });
    CR cr(st, env());
    EXPECT_EQ(cr.Form_Load(), c.goesOn);
    EXPECT_EQ(prompts.shown().size(), *c.box ? 2u : 1u);
    EXPECT_EQ(cr.unloaded(), !c.goesOn);
    EXPECT_EQ(cr.isVisible(), c.goesOn);
    if (c.goesOn) cr.Form_Unload();
}
INSTANTIATE_TEST_SUITE_P(
    Answers, EndOfDayRights,
    ::testing::Values(
        RefusalCase{"YesWithoutTheCloseRight", ui::vbYes, 5, 5, "Required Authorization Level = 5", ui::Icon::Critical,
                    false},
        RefusalCase{"YesWithoutTheCloseRightButMayGoOn", ui::vbYes, 5, 0, "Required Authorization Level = 5",
                    ui::Icon::Critical, true},
        RefusalCase{"YesAndTheDayStaysOpen", ui::vbYes, 0, 5, "", ui::Icon::None, false},
        RefusalCase{"No", ui::vbNo, 0, 5, "", ui::Icon::None, false},
        RefusalCase{"NoButMayGoOn", ui::vbNo, 5, 0, "", ui::Icon::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
