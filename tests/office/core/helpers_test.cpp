// The office's text helpers and the arithmetic of centring a window, as tables of cases.
#include <gtest/gtest.h>

#include "office/core/helpers.h"
#include "platform/ui/testing.h"

namespace {

TEST(OfficeHelpers, QuotingSplicesTheBarAndTheApostropheAsTheirCodes) {
    EXPECT_EQ(office::SqlQuoteBar(std::string("O'Neil|Co")), "O''Neil' & chr(124) & 'Co");
    EXPECT_EQ(office::SqlQuoteChr(std::string("O'Neil|Co")), "O' & chr(39) & 'Neil' & chr(124) & 'Co");
    EXPECT_EQ(office::SqlQuoteBar(std::nullopt), std::nullopt);
    EXPECT_EQ(office::SqlQuoteChr(std::nullopt), std::nullopt);
    EXPECT_EQ(office::ReplaceText(std::string("'''"), "'", "''"), "''''''");
    EXPECT_EQ(office::ReplaceText(std::string("plain"), "'", "''"), "plain");
}

TEST(OfficeHelpers, NumberCheckPassesTheRangeAndRefusesWhatLiesOutside) {
    ui::test::PromptScript prompts;
    const struct {
        Money amount;
        const char* refusal;  // nullptr: passes unchanged
    } cases[] = {
        {Money::fromWhole(-999999), nullptr},
        {Money::fromCents(999999999), nullptr},
        {Money::fromCents(0), nullptr},
        {Money::fromCents(-99999901), "-999999.01\nThis number is too large or too small.\nPlease check the number and enter again."},
        {Money::fromWhole(10000000), " 10000000\nThis number is too large or too small.\nPlease check the number and enter again."},
    };
    for (const auto& c : cases) {
        if (c.refusal)
            prompts.ExpectBox(c.refusal).title("Illegal Numeric Expression").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
        EXPECT_EQ(office::NumberCheck(c.amount), c.refusal ? Money() : c.amount);
        prompts.verify();
    }
}

TEST(OfficeHelpers, CenterFullScreenCentresPlainlyOnTallScreensAndUsesTheWorkAreaOnSmallOnes) {
    const struct {
        int screenW, screenH, workW, workH, winW, winH, mainTop;
        int left, top;
    } cases[] = {
        // 800 x 600: centred on the screen whatever the work area.
        {800, 600, 800, 560, 6000, 4500, 0, 3000, 2250},
        // 640 x 480: centred on the work area.
        {640, 480, 640, 440, 6000, 4500, 0, 1800, 1050},
        // Wider than the work area: left edge 0; taller: 80 twips below the main window's top.
        {640, 480, 640, 440, 10000, 7000, 300, 0, 380},
    };
    for (const auto& c : cases) {
        const office::Placement p =
            office::FullScreenPlacement(c.screenW, c.screenH, c.workW, c.workH, c.winW, c.winH, c.mainTop);
        EXPECT_EQ(p.left, c.left) << c.screenH << " " << c.winW;
        EXPECT_EQ(p.top, c.top) << c.screenH << " " << c.winH;
    }
}

}  // namespace
