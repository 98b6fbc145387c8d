// The rights table editor: the box-to-cell tables and placement, the leave check and read-back with
// halves to even, the two pages sharing one working copy, OK and Cancel on sysdef.tvy, and protection
// switched on taking effect at once in the running office.
#include <gtest/gtest.h>

#include <set>

#include "office/setup/passlist.h"
#include "office/setup/passlistrules.h"
#include "tests/office/setup/setupwindow_fixture.h"

namespace {

constexpr int64_t kLevel = 29500;  // level cell k at position 29500 + k

// A box left with a level keeps it (above 99 it is 99); a text that is no level, or a negative one, is
// refused (the window says so and shows the level again), never taken as 0 (off).
TEST(PasslistRules, LeavingABoxAndReadingItBack) {
    const struct {
        const char* typed;
        const char* shown;  // nullptr: refused
        int saved;
    } cases[] = {
        {"150", "99", 99}, {"abc", nullptr, 0}, {"-3", nullptr, 0},  {"7.5", "7.5", 8},    {"6.5", "6.5", 6},
        {"", "0", 0},      {"99", "99", 99},    {"0", "0", 0},       {" 12 ", " 12 ", 12}, {"99.5", "99", 99},
        {"5 0", nullptr, 0}, {"50%", nullptr, 0}, {"( 5)", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<std::string> shown = office::CheckLevelText(c.typed);
        ASSERT_EQ(shown.has_value(), c.shown != nullptr);
        if (!shown) continue;
        EXPECT_EQ(*shown, c.shown);
        EXPECT_EQ(office::LevelOfText(*shown), c.saved);
    }
    EXPECT_EQ(office::LevelRefusedText("abc", " 5"), "\"abc\" is not a level from 0 to 99, so the box stays 5.");
    EXPECT_EQ(office::LevelOfText("300"), 255);
    EXPECT_EQ(office::LevelText(5, false), "5");
    EXPECT_EQ(office::LevelText(5, true), " 5");
}

TEST(PasslistRules, BoxesCellsAndPlaces) {
    const struct {
        int box;
        const char* label;
        int cell;
    } reg[] = {{0, "Show Inventory/Cost Info:", 1}, {3, "Accept Credit Cards:", 17},
               {13, "Show Drawer Totals:", 16},     {14, "Change/Clear Drawer Totals:", 5},
               {16, "Allow to Close Register:", 39}, {25, "Allow Void Last Transaction:", 11},
               {32, "Rent Items Recorded as Out:", 38}, {37, "Open Cash Drawer (No Sale):", 4},
               {38, "Add Products 'On-the-Fly':", 15}, {44, "Reserved:", 45}},
      off[] = {{0, "Access Selvo Office:", 50}, {23, "Modify Password Levels:", 73},
               {26, "Access Mngt & Custom Reports:", 76}, {40, "Access Drawer Totals DB:", 90}, {44, "Reserved:", 94}};
    for (const auto& c : reg) {
        EXPECT_STREQ(office::RegisterLevelBoxes()[c.box].label, c.label);
        EXPECT_EQ(office::RegisterLevelBoxes()[c.box].cell, c.cell) << c.label;
    }
    for (const auto& c : off) {
        EXPECT_STREQ(office::OfficeLevelBoxes()[c.box].label, c.label);
        EXPECT_EQ(office::OfficeLevelBoxes()[c.box].cell, c.cell) << c.label;
    }
    // The register page edits each of cells 1 to 45 once.
    std::set<int> cells;
    for (const auto& b : office::RegisterLevelBoxes()) cells.insert(b.cell);
    EXPECT_EQ(cells.size(), 45u);
    EXPECT_EQ(*cells.begin(), 1);
    EXPECT_EQ(*cells.rbegin(), 45);

    const struct {
        int box, boxLeft, boxTop, labelLeft, labelTop;
    } places[] = {{0, 2540, 180, 80, 240}, {16, 5700, 540, 3240, 600}, {44, 8660, 5220, 6200, 5280}};
    for (const auto& p : places) {
        const office::LevelBoxPlace at = office::PlaceOfLevelBox(p.box);
        EXPECT_EQ(at.boxLeft, p.boxLeft);
        EXPECT_EQ(at.boxTop, p.boxTop);
        EXPECT_EQ(at.labelLeft, p.labelLeft);
        EXPECT_EQ(at.labelTop, p.labelTop);
    }
}

class Passlist : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        Poke(kLevel + 0, 0);   // protection off
        Poke(kLevel + 1, 5);   // "Show Inventory/Cost Info:"
        Poke(kLevel + 50, 5);  // "Access Selvo Office:"
        Poke(kLevel + 47, 9);  // passes through
        Poke(kLevel + 96, 7);
        Load();
    }
    static passlist& W(QDialog& d) { return static_cast<passlist&>(d); }
};

TEST_F(Passlist, LeaveChecksRoundingAndTheCheckedValueOfTheBoxBeingEdited) {
    Poke(kLevel + 18, 4);  // "abc" typed over it is refused
    Poke(kLevel + 19, 3);  // "-3" typed over it is refused
    Poke(kLevel + 35, 150);  // box 15: left as shown, kept above 99
    Load();
    modals.Expect("passlist", [this](QDialog& d) {
        auto& w = W(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Cash Register Password Levels");
        EXPECT_EQ(w.label1[3]->text().toStdString(), "Accept Credit Cards:");
        EXPECT_EQ(w.SSCheck1->text().toStdString(), "&&Password Protection On/Off   ( X=On )");
        const struct {
            size_t box;
            const char* typed;
            const char* shown;  // once the next box has the focus
            const char* box_text;  // the box said, or nullptr
        } left[] = {{3, "150", "99", nullptr},
                    {4, "abc", "4", "\"abc\" is not a level from 0 to 99, so the box stays 4."},
                    {5, "-3", "3", "\"-3\" is not a level from 0 to 99, so the box stays 3."},
                    {6, "7.5", "7.5", nullptr}};
        for (const auto& c : left) {
            SCOPED_TRACE(c.typed);
            if (c.box_text) prompts.ExpectBox(c.box_text).title("Illegal Numeric Expression").icon(ui::Icon::Exclamation);
            Type(w.Text1[c.box], c.typed);
            ui::SendKeys("{TAB}");
            prompts.verify();
            EXPECT_EQ(w.Text1[c.box]->text().toStdString(), c.shown);
        }
        // Entered and left as it showed a level above 99: kept.
        EXPECT_EQ(w.Text1[15]->text().toStdString(), "150");
        w.Text1[15]->setFocus();
        ui::SendKeys("{TAB}");
        EXPECT_EQ(w.Text1[15]->text().toStdString(), "150");
        Type(w.Text1[7], "6.5");
        Type(w.Text1[8], "150");  // still being edited when OK is pressed
        ui::Click(w.Command1[0]);
    });
    Menu("", "&Password");
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 17), 99);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 18), 4);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 19), 3);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 35), 150);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 20), 8);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 29), 6);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 30), 99);
    EXPECT_EQ(st.Settings.AuthLevels[30], 99);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 47), 9);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 96), 7);
}

TEST_F(Passlist, BothPagesShareOneCopyThatOKSavesFromEitherPage) {
    modals.Expect("passlist", [](QDialog& d) {
        auto& w = W(d);
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "5");
        Type(w.Text1[3], "12");
        ui::Click(w.Command1[2]);
        EXPECT_EQ(w.windowTitle().toStdString(), "Selvo\u00ae Office Password Levels");
        EXPECT_EQ(w.label1[23]->text().toStdString(), "Modify Password Levels:");
        EXPECT_EQ(w.Text1[0]->text().toStdString(), " 5");
        Type(w.Text1[23], "7");
        ui::Click(w.Command1[2]);
        EXPECT_EQ(w.Text1[3]->text().toStdString(), "12");
        ui::Click(w.Command1[2]);
        EXPECT_EQ(w.Text1[23]->text().toStdString(), " 7");
        ui::Click(w.Command1[0]);  // on the office page
    });
    Button("Password Setup");
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 17), 12);
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 73), 7);
}

TEST_F(Passlist, CancelAfterChangesOnBothPagesAndOKWithoutChangesKeepTheFile) {
    const std::string before = read("sysdef.tvy");
    const auto levels = st.Settings.AuthLevels;
    modals.Expect("passlist", [](QDialog& d) {
        auto& w = W(d);
        Type(w.Text1[3], "12");
        w.SSCheck1->setValue(1);
        ui::Click(w.Command1[2]);
        Type(w.Text1[23], "7");
        ui::Click(w.Command1[1]);
    });
    Menu("", "&Password");
    EXPECT_EQ(read("sysdef.tvy"), before);
    EXPECT_EQ(st.Settings.AuthLevels, levels);

    modals.Expect("passlist", [](QDialog& d) { ui::Click(W(d).Command1[0]); });
    Menu("", "&Password");
    EXPECT_EQ(read("sysdef.tvy"), before);
    EXPECT_EQ(st.Settings.AuthLevels, levels);
}

TEST_F(Passlist, ProtectionSwitchedOnRefusesTheEditorToNobodyAtOnce) {
    ASSERT_EQ(st.Settings.AuthLevels[0], 0);
    st.OfficeUser.Level = 0;
    modals.Expect("passlist", [](QDialog& d) {
        auto& w = W(d);
        ui::Click(w.Command1[2]);
        Type(w.Text1[23], "5");  // "Modify Password Levels:"
        w.SSCheck1->setFocus();
        ui::SendKeys(" ");
        ui::Click(w.Command1[0]);
    });
    Menu("", "&Password");
    EXPECT_EQ(Byte("sysdef.tvy", kLevel + 0), 1);
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
    Menu("", "&Password");
}

}  // namespace
