// The equipment setup: the drawer methods as options and signal list, what each method enables, the
// ASCII and times check, the ports and pole settings each tab settles, and what "&OK / Save" and
// "&Cancel" leave in sysdef.tvy, the station's Localdef.tvy and misc32.tvy.
#include <gtest/gtest.h>

#include "office/setup/equipment.h"
#include "office/setup/equipmentrules.h"
#include "office/setup/sysprefs.h"
#include "tests/office/setup/setupwindow_fixture.h"

namespace {

// The number is read from the text the check returns, not from what was typed, so the two
// functions are pinned as the pair the window uses.
TEST(EquipmentRules, AsciiAndTimesBoxes) {
    // Anything outside 1 to 255 becomes 1 and is not clamped: "256" gives 1, not 255. A fraction
    // in range stays as typed and is rounded only when read, with halves going to the even number,
    // so "2.6" gives 3 but "2.5" gives 2.
    const struct {
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {{"0", "1", 1},     {"256", "1", 1}, {"abc", "1", 1},   {"1234", "1", 1}, {"7", "7", 7},
                 {"2.6", "2.6", 3}, {"255", "255", 255}, {"", "1", 1}, {"0.4", "1", 1},  {"2.5", "2.5", 2}};
    for (const auto& c : cases) {
        const std::string shown = office::CheckDrawerNumberText(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(office::DrawerNumberOf(shown), c.value) << c.typed;
    }
}

TEST(EquipmentRules, WhatEachMethodEnablesAndStores) {
    // Methods 0 to 5 have an option of their own. Larger numbers such as 9 and 22 are entries of
    // the signal list, so they all land on option 4. Only method 2 needs both the port and the
    // ASCII boxes.
    const struct {
        int method, option;
        bool signalList, portAndSpeed, ascii;
    } cases[] = {{0, 0, false, false, false}, {1, 1, false, true, false}, {2, 2, false, true, true},
                 {3, 3, false, false, true},  {4, 4, true, false, false}, {5, 5, false, false, false},
                 {9, 4, true, false, false},  {22, 4, true, false, false}};
    for (const auto& c : cases) {
        const office::DrawerChoices d = office::DrawerChoicesOf(c.method);
        EXPECT_EQ(d.option, c.option) << c.method;
        EXPECT_EQ(d.signalList, c.signalList) << c.method;
        EXPECT_EQ(d.portAndSpeed, c.portAndSpeed) << c.method;
        EXPECT_EQ(d.ascii, c.ascii) << c.method;
    }
    EXPECT_STREQ(office::DrawerMethodNames()[9], "ASCII 1,7,7 (ICD Serial  COMx)");
    EXPECT_STREQ(office::DrawerMethodNames()[18], "ASCII 130");
    office::EquipmentValues v;
    // Option 4 only says that the list is in use. The number to store comes from the picked entry,
    // passed as the second argument (-1 when none is picked), or else from the method that was
    // loaded.
    v.method = 4;
    v.loadedMethod = 2;
    // The loaded method 2 is not a list signal, so with nothing picked there is nothing to keep
    // and 0 is stored.
    EXPECT_EQ(office::StoredDrawerMethod(v, -1), 0);
    // List entries count from 0 but stand for later methods: entry 11 is method 18, the "ASCII
    // 130" checked above.
    EXPECT_EQ(office::StoredDrawerMethod(v, 11), 18);
    v.loadedMethod = 30;  // beyond the list: kept until an entry is picked
    EXPECT_EQ(office::StoredDrawerMethod(v, -1), 30);
}

class EquipmentWindow : public SetupWindowTest {
protected:
    // The cast is unchecked, so it is valid only inside a handler that was expected under the name
    // "Equipment".
    static Equipment& W(QDialog& d) { return static_cast<Equipment&>(d); }
    // The window runs to its end inside this call. A test therefore registers its handler first
    // and can check the files as soon as this returns.
    void Open() { Menu("&Setup", "&Equipment Setup"); }
    // Load() comes once, after the last poke, so that the settings in memory match the file before
    // the window opens.
    void Cells(std::initializer_list<std::pair<int, uint8_t>> cells) {
        for (auto [n, v] : cells) Poke(n, v);
        Load();
    }
    // A cell has the same number in both files and in memory, and a save has to leave all three
    // alike. Checking one alone would miss a save that reached only part of them.
    void ExpectCell(int n, uint8_t v) {
        EXPECT_EQ(Byte("sysdef.tvy", n), v) << "sysdef.tvy cell " << n;
        EXPECT_EQ(Byte("Localdef.tvy", n), v) << "Localdef.tvy cell " << n;
        EXPECT_EQ(st.Settings.Cells[static_cast<size_t>(n)], v) << "cell " << n;
    }
};

TEST_F(EquipmentWindow, AStoredSignalOpensOnTheListAndIsSavedAgain) {
    // Cell 26 holds the drawer method, 27 its port, 24 and 23 the pole settings. Cells 25 and 40
    // are the positions in Combo2 and Combo3, set here to numbers those lists do not have.
    Cells({{26, 19}, {27, 0}, {24, 0}, {23, 0}, {25, 7}, {40, 9}});
    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        EXPECT_EQ(w.SSTab1->tab(), 0);
        EXPECT_TRUE(w.Option1[4]->isChecked());
        EXPECT_EQ(w.Option1[4]->text().toStdString(), "&Unique Cash Drawer Signals");
        EXPECT_EQ(w.Combo1->currentText().toStdString(), "Open Drawer File (open.txt)");
        EXPECT_TRUE(w.Frame[4]->isEnabled());
        EXPECT_FALSE(w.Frame[3]->isEnabled());
        EXPECT_TRUE(w.Option2[0]->isChecked());  // COM1 for a new station
        EXPECT_EQ(w.Combo2->currentIndex(), -1);  // beyond their lists
        EXPECT_EQ(w.Combo3->currentIndex(), -1);
        ui::Click(w.vaBtn1[0]);
    });
    Open();
    ExpectCell(26, 19);
    // The lists showed no entry for these two cells, yet the stored numbers must survive a save;
    // writing the index -1 back would destroy them.
    ExpectCell(25, 7);
    ExpectCell(40, 9);
    // The drawer tab was shown, so the 0 stored for the port is settled as COM1 and saved as 1.
    ExpectCell(27, 1);
    ExpectCell(24, 0);  // the pole tab was never shown
}

TEST_F(EquipmentWindow, SignalsChosenFromTheListOrNone) {
    Cells({{26, 2}});
    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        // Moving from method 2 to the list selects no entry, and saving in that state stores 0
        // rather than the old 2.
        ui::Click(w.Option1[4]);
        EXPECT_EQ(w.Combo1->currentIndex(), -1);
        ui::Click(w.vaBtn1[0]);
    });
    Open();
    ExpectCell(26, 0);

    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        ui::Click(w.Option1[4]);
        // The entry is found by its text, so the test does not depend on its place in the list;
        // what reaches cell 26 is the method number 18, not the index.
        w.Combo1->setCurrentIndex(w.Combo1->findText("ASCII 130"));
        ui::Click(w.vaBtn1[0]);
    });
    Open();
    ExpectCell(26, 18);
}

TEST_F(EquipmentWindow, AsciiBoxesTheirCheckAndAMethodWithoutThem) {
    Cells({{26, 2}, {28, 27}, {29, 1}});
    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "27");
        Type(w.Text1[0], "1234");
        // The check runs when the box is left, so the Tab is what turns "1234" into "1".
        ui::SendKeys("{TAB}");
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "1");
        Type(w.Text1[0], "7");
        Type(w.Text1[1], "2.6");
        ui::Click(w.Option1[1]);  // the times box is left first
        // Method 1 has no ASCII boxes, so they are emptied on screen. The numbers typed before are
        // kept apart from the boxes and still reach cells 28 and 29, the 2.6 rounded to 3.
        EXPECT_EQ(w.Text1[1]->text().toStdString(), "");
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "");
        EXPECT_FALSE(w.Frame[3]->isEnabled());
        EXPECT_TRUE(w.Frame[2]->isEnabled());
        ui::Click(w.vaBtn1[0]);
    });
    Open();
    ExpectCell(26, 1);
    ExpectCell(28, 7);
    ExpectCell(29, 3);
}

TEST_F(EquipmentWindow, ThePoleTabSettlesItsPortAndTheLinesWaitForMisc32) {
    // Both pole cells start on values that match no choice: 0 in cell 24 and 9 in cell 23. Showing
    // the tab settles them to the first choice of each group, saved below as 1 and 0.
    Cells({{24, 0}, {23, 9}, {25, 2}});
    const std::string misc = read("misc32.tvy");
    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        w.SSTab1->setTab(1);
        EXPECT_TRUE(w.Option5[0]->isChecked());
        EXPECT_TRUE(w.Option3[0]->isChecked());
        EXPECT_EQ(w.Combo2->currentText().toStdString(), "4800,n,8,1");
        // The two spaces at the end are part of the test: a pole line is kept as typed, not
        // trimmed.
        Type(w.Text2[0], "Welcome  ");
        ui::Click(w.vaBtn1[0]);
    });
    Open();
    ExpectCell(24, 1);
    ExpectCell(23, 0);
    ExpectCell(25, 2);
    EXPECT_EQ(st.MiscText.PoleLine1, "Welcome  ");
    EXPECT_EQ(read("misc32.tvy"), misc) << "the pole lines wait for the next write of misc32.tvy";
    // The system preferences' save writes them.
    modals.Expect("sysprefs", [](QDialog& d) { ui::Click(static_cast<sysprefs&>(d).Command1[0]); });
    Menu("&Setup", "&System Setup");
    // Looking for the line breaks on both sides proves that the whole line, with its trailing
    // spaces, was written.
    EXPECT_NE(read("misc32.tvy").find("\r\nWelcome  \r\n"), std::string::npos);
}

TEST_F(EquipmentWindow, CancelChangesNothing) {
    Cells({{26, 2}});
    // Files and memory are both recorded, because a window that edited the live settings directly
    // would pass a check of the files alone.
    const std::string sysdef = read("sysdef.tvy"), local = read("Localdef.tvy");
    const auto cells = st.Settings.Cells;
    const std::string line = st.MiscText.PoleLine1;
    modals.Expect("Equipment", [](QDialog& d) {
        auto& w = W(d);
        // Something is changed on each tab, so Cancel has drawer choices, pole choices and a text
        // line to drop.
        ui::Click(w.Option1[3]);
        w.SSTab1->setTab(1);
        ui::Click(w.Option3[2]);
        Type(w.Text2[0], "Changed");
        ui::Click(w.vaBtn1[1]);
    });
    Open();
    EXPECT_EQ(read("sysdef.tvy"), sysdef);
    EXPECT_EQ(read("Localdef.tvy"), local);
    EXPECT_EQ(st.Settings.Cells, cells);
    EXPECT_EQ(st.MiscText.PoleLine1, line);
}

}  // namespace
