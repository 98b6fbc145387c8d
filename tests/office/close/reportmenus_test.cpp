// The main window's "&Reports" entries and toolbar button open the report windows with their requests.
#include "office/main/menus.h"

#include "tests/office/close/fixture.h"

namespace {

// Captions are compared whole, ampersand included, and the first match wins. A missing caption
// throws, so a renamed entry fails the test at its trace line.
const office::MenuEntry& Find(const std::vector<office::MenuEntry>& entries, const std::string& caption) {
    for (const office::MenuEntry& e : entries)
        if (e.caption == caption) return e;
    throw std::runtime_error("no entry " + caption);
}

using ReportMenusTest = CloseTest;

TEST_F(ReportMenusTest, EachEntryOpensItsWindowWithItsRequest) {
    struct Case {
        const char* caption;
        bool toolbar;
        const char* window;
        int16_t modeWord2, modeWord;
    } cases[] = {
        {"&Sales Report", false, "ReportForm", 0, -1},
        {"&Tax Report", false, "ReportForm", 1, -1},
        {"Tender &Accounts", false, "ReportForm", 2, -1},
        {"&Miscellaneous Sales Info", false, "ReportForm", 3, -1},
        {"&General Journal Entry", false, "ReportForm", 4, -1},
        {"Print &Master Sales Report", false, "ReportForm", 5, -1},
        {"Sales Reports", true, "ReportForm", 0, -1},
        {"Sales/&Cost/Profit Report", false, "mgntrpts", -1, 0},
        {"&Inventory Value Report", false, "mgntrpts", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        RecordingScreen screen;
        // Both words start at -1, so a -1 in the table means the entry must leave that word alone:
        // "&Tax Report" gives ModeWord2 1 with ModeWord still -1, "&Inventory Value Report" the
        // reverse.
        st.FormArgs.ModeWord2 = st.FormArgs.ModeWord = -1;
        const auto& entry = Find(c.toolbar ? office::Toolbar() : office::MenuTree(), c.caption);
        office::RunEntry(st, screen, entry, c.toolbar);
        // The screen is new in each round, so this also fails when an entry opens a second window.
        EXPECT_EQ(screen.opened, std::vector<std::string>{c.window});
        EXPECT_EQ(st.FormArgs.ModeWord2, c.modeWord2);
        EXPECT_EQ(st.FormArgs.ModeWord, c.modeWord);
    }
    // Checked once after the loop, it covers the nine entries together.
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
