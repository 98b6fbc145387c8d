// The product look-up chooser with its list, end to end on a real store: the starting mode, the entry
// box's text, searching again after the list's Search, the tags kept, the codes handed back and entered
// in order.
#include "register/sales/prodsel.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/accounts/lookupp.h"
#include "register/core/lookup.h"
#include "register/sales/salesflows.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/accounts/products_fixture.h"

namespace {

using Action = std::function<void(QDialog&)>;

// Windows are scripted before ShowProdSel is called, and an action runs once its window is up.
// Scripts nest: the Return key in the chooser's action opens the list, the list's action runs to
// its end, and only then does the key call return to the chooser's action.
class Chooser : public ProductStore {
protected:
    QLineEdit entry;  // stands in for the sales screen's entry box

    void SetUp() override { open(); }

    void expect(const char* window, const Action& action) { modals.Expect(window, action); }
    // The cast is unchecked, so it fits only inside an action registered under the name of the
    // same window.
    static ProdSel& chooser(QDialog& d) { return static_cast<ProdSel&>(d); }
    static lookupP& list(QDialog& d) { return static_cast<lookupP&>(d); }
    static void key(int code) { ui::SendKey(nullptr, code); }
    static std::string text(QLineEdit* box) { return box->text().toStdString(); }
};

// Cells 0 to 3 give the modes -3 to -6 in order. A value beyond them, 5 here, falls back to
// product code.
TEST_F(Chooser, StartsInTheModeOfSettingsCellOne) {
    struct Case {
        uint8_t cell;
        int16_t mode;
        const char* caption;
    };
    const Case cases[] = {
        {0, -3, "Lookup by Product Code"},
        {1, -4, "Lookup by Product Description"},
        {2, -5, "Lookup by Product SKU"},
        {3, -6, "Lookup by Product Open Indexed"},
        {5, -3, "Lookup by Product Code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.cell});
        // Set before the chooser is shown, because it takes its starting mode from this cell as it
        // opens.
        st.Settings.Cells[SysDefCell::DefaultLookup] = c.cell;
        expect("ProdSel", [&](QDialog& d) {
            EXPECT_EQ(chooser(d).Label4->text().toStdString(), c.caption);
            EXPECT_EQ(st.DialogExchange.LookupMode, c.mode);
            key(ui::vbKeyEscape);
        });
        ShowProdSel(st, &entry);
    }
}

TEST_F(Chooser, ModeKeysAndTouchKeysAndTheEntryBoxText) {
    entry.setText("10");
    // Leftovers in the five slots, so the check for emptied slots has something to find.
    st.DialogExchange.ProdSelCodes = {"x", "x", "x", "x", "x"};
    expect("ProdSel", [&](QDialog& d) {
        ProdSel& w = chooser(d);
        EXPECT_EQ(text(w.Text2), "10");
        EXPECT_EQ(w.Text2->selectedText().toStdString(), "10");
        EXPECT_EQ(HandedBackCodes(st).size(), 0u) << "activation empties the slots";
        // F3 comes last, so its -3 is a real change from -6 and not just a starting mode left
        // alone.
        const std::pair<int, int16_t> keys[] = {{ui::vbKeyF4, -4}, {ui::vbKeyF6, -5}, {ui::vbKeyF7, -6}, {ui::vbKeyF3, -3}};
        for (auto [k, mode] : keys) {
            key(k);
            EXPECT_EQ(st.DialogExchange.LookupMode, mode);
        }
        // The box starts as "10", all selected. Key 0 makes it "0", Left and B give "B0", Right
        // moves behind the 0, and then a point and a space follow. One more letter is typed and
        // removed by Backspace, and the dash completes "B0. -".
        w.Tnumber1_Click(0);   // types over the selection
        w.Tnumber1_Click(12);  // Left
        w.Letters1_Click(1);
        w.Tnumber1_Click(13);  // Right
        w.Tnumber1_Click(10);
        w.Letters1_Click(26);
        w.Letters1_Click(25);
        w.Letters1_Click(27);  // Backspace
        w.Tnumber1_Click(11);
        EXPECT_EQ(text(w.Text2), "B0. -");
        key(ui::vbKeyF5);
        EXPECT_EQ(text(w.Text2), "");
        ui::Click(w.command2);
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(text(&entry), "10") << "Cancel before OK leaves the entry box";
    EXPECT_EQ(HandedBackCodes(st).size(), 0u);
}

// A store of three products.
class ChooserThree : public Chooser {
protected:
    // Does not call the base SetUp, which would open the store with its usual products. The
    // descriptions sort differently from the codes (Brass, Mica, Zinc), so a list in the order A1,
    // B2, C3 is in code order.
    void SetUp() override {
        open(store::Contents::Empty);
        addProduct("A1", {{"Description One", "Zinc"}});
        addProduct("B2", {{"Description One", "Brass"}});
        addProduct("C3", {{"Description One", "Mica"}});
    }
};

// After the last product the list starts over with the first. Fifteen codes are five full rounds
// of three, so paging in either direction lands on the same rows.
TEST_F(ChooserThree, PagingOverThreeProductsFillsTheRowsFiveTimesOver) {
    expect("ProdSel", [&](QDialog&) { key(ui::vbKeyReturn); });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        auto shown = [&] {
            std::string codes;
            for (auto* box : w.Text1) codes += text(box);
            return codes;
        };
        const std::string five = "A1B2C3A1B2C3A1B2C3A1B2C3A1B2C3";
        EXPECT_EQ(shown(), five);
        key(ui::vbKeyPageDown);
        EXPECT_EQ(shown(), five);
        ui::Click(w.vaBtn1[2]);  // Page Up
        EXPECT_EQ(shown(), five);
        key(ui::vbKeyEscape);
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(HandedBackCodes(st).size(), 0u);
}

TEST_F(Chooser, TagsInBoxesZeroAndTwoAreHandedBackAndRungUpInThatOrder) {
    entry.setText("300");
    expect("ProdSel", [&](QDialog& d) {
        EXPECT_EQ(text(chooser(d).Text2), "300");
        // This call returns only after the list has been opened, worked through and closed, which
        // is why the next check can look at the chooser's end.
        key(ui::vbKeyReturn);
        EXPECT_FALSE(d.isVisible()) << "the list's end closes the chooser";
    });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        EXPECT_EQ(text(&entry), "") << "OK empties the entry box";
        EXPECT_EQ(text(w.Text1[0]), "3001");
        key(ui::vbKeyF2);           // 3001 into box 0
        key(ui::vbKeyDown);
        key(ui::vbKeyF2);           // 3002 into box 1
        key(ui::vbKeyDown);
        key(ui::vbKeyF2);           // 3003 into box 2
        // Emptying a box does not move the later ones up: 3003 stays in box 2.
        ui::Click(w.Command1[1]);   // box 1 emptied
        key(ui::vbKeyDown);
        // The picked row goes to the last slot, index 4, and not to the free box 1.
        key(ui::vbKeyReturn);       // 3004 picked
    });
    ShowProdSel(st, &entry);
    const std::array<std::string, 5> handed = {"3001", "", "3003", "", "3004"};
    EXPECT_EQ(st.DialogExchange.ProdSelCodes, handed);

    // The sales screen enters each code as if typed: the product becomes the next line.
    std::vector<std::string> typed;
    FakeScreen screen;
    EXPECT_CALL(screen, DoEvents()).Times(::testing::AnyNumber());
    // This and the next expectation play the sales screen: the code handed over is put into the
    // entry box, and EnterLine reads it back from there, so the order and content of both calls
    // are tested together.
    EXPECT_CALL(screen, SetEntryText(::testing::_)).WillRepeatedly([&](const std::string& code) {
        entry.setText(QString::fromStdString(code));
    });
    EXPECT_CALL(screen, EnterLine()).WillRepeatedly([&] {
        typed.push_back(text(&entry));
        // Lines count from 1, as at the register. The product is looked up by the entered code and
        // its code and description are copied to the new line.
        const int16_t line = ++st.TransHeader.LineCount;
        st.TransHeader.CurrentLine = line;
        std::string code = text(&entry);
        getproduct(st, code, 0);
        st.SaleLine.ProductCode[static_cast<size_t>(line)] = st.CurrentProduct.ProductCode;
        st.SaleLine.DescriptionOne[static_cast<size_t>(line)] = st.CurrentProduct.DescriptionOne;
    });
    const int entered = EnterHandedBackCodes(st, screen);
    EXPECT_EQ(entered, 3);
    EXPECT_EQ(typed, (std::vector<std::string>{"3001", "3003", "3004"}));
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "Camp Stove");
    EXPECT_EQ(st.SaleLine.DescriptionOne[2], "Lighter");
    EXPECT_EQ(st.SaleLine.DescriptionOne[3], "Tent, 2 Person");
}

TEST_F(Chooser, SearchThenCancelBringsTheListBackWithItsTags) {
    // Makes product code the chooser's own mode, so that going back to -3 can be told apart from
    // the description mode chosen with F4.
    st.Settings.Cells[SysDefCell::DefaultLookup] = 0;
    expect("ProdSel", [&](QDialog& d) {
        ProdSel& w = chooser(d);
        key(ui::vbKeyF4);  // by description
        w.Text2->setText("s");
        // Opens the list. Its Search key hides it and ends this call, and the action goes on in
        // the chooser.
        key(ui::vbKeyReturn);
        // Back from the list's Search: the chooser is activated again.
        EXPECT_EQ(st.DialogExchange.LookupPending, 1);
        ASSERT_NE(w.list(), nullptr);
        EXPECT_FALSE(w.list()->isVisible());
        EXPECT_EQ(st.DialogExchange.LookupMode, -3) << "the chooser starts again in its own mode";
        // With a list waiting, Escape does not end the look-up; the second list script below runs
        // inside this call.
        key(ui::vbKeyEscape);  // the hidden list comes back as it was
    });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Lookup Sorted by Description");
        EXPECT_EQ(text(w.Text2[0]), "Sleeping BagRated 20 F");
        key(ui::vbKeyDown);
        key(ui::vbKeyF2);  // the second row tagged
        EXPECT_EQ(text(w.Text5[0]), "3004");
        key(ui::vbKeyF9);  // Search
    });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        // The list is still the one sorted by description, although the chooser has gone back to
        // product code mode.
        EXPECT_EQ(w.windowTitle().toStdString(), "Lookup Sorted by Description");
        EXPECT_EQ(w.CurrentRow, 1) << "the highlighted row as it was";
        EXPECT_EQ(text(w.Text5[0]), "3004");
        // Hands back the tags alone. Return would also have picked the highlighted row, as other
        // tests here show.
        key(ui::vbKeyF8);  // Enter Tagged Only
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(HandedBackCodes(st), (std::vector<std::string>{"3004"}));
    // Finishing the list clears the mark, so the next use of the chooser starts without a waiting
    // list.
    EXPECT_EQ(st.DialogExchange.LookupPending, 0);
}

TEST_F(Chooser, ANewSearchKeepsTheTagsAndTheClosedListLeavesNoFlagBehind) {
    expect("ProdSel", [&](QDialog& d) {
        ProdSel& w = chooser(d);
        w.Text2->setText("2");
        key(ui::vbKeyReturn);
        EXPECT_EQ(st.DialogExchange.LookupPending, 1);
        // A new search from the waiting state: the list moves from 2001 to 6001, while the tag
        // 2001 stays in box 0. Return then adds 6001, and both come back in that order.
        w.Text2->setText("6");
        ui::Click(w.command1);
    });
    expect("lookupP", [&](QDialog& d) {
        EXPECT_EQ(text(list(d).Text1[0]), "2001");
        key(ui::vbKeyF2);
        key(ui::vbKeyF9);
    });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        EXPECT_EQ(w.CurrentRow, 0);
        EXPECT_EQ(text(w.Text1[0]), "6001");
        EXPECT_EQ(text(w.Text5[0]), "2001");
        key(ui::vbKeyReturn);
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(HandedBackCodes(st), (std::vector<std::string>{"2001", "6001"}));
    EXPECT_EQ(st.DialogExchange.LookupPending, 0);

    // The next use: Cancel closes the chooser at once, no list comes back.
    expect("ProdSel", [&](QDialog& d) {
        // If the waiting mark had been left set, Escape would bring a list back here instead of
        // closing the chooser.
        key(ui::vbKeyEscape);
        EXPECT_FALSE(d.isVisible());
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(HandedBackCodes(st).size(), 0u);
}

TEST_F(Chooser, ClosingTheChooserOverAHiddenListDropsItAndPutsTheTableBack) {
    expect("ProdSel", [&](QDialog& d) {
        key(ui::vbKeyF6);  // by SKU
        key(ui::vbKeyReturn);
        EXPECT_EQ(st.DialogExchange.LookupPending, 1);
        // Closing the window differs from Escape: the hidden list is dropped with its tag, and
        // nothing is handed back.
        d.close();
        EXPECT_FALSE(d.isVisible());
    });
    expect("lookupP", [&](QDialog& d) {
        EXPECT_EQ(list(d).windowTitle().toStdString(), "Lookup by SKU");
        // A search by SKU switches the index of the shared product table. It has to be back on the
        // product code once the chooser has ended, even when the list never closed by itself.
        EXPECT_EQ(st.DbHandles.Product1.Index(), "SKU");
        key(ui::vbKeyF2);
        key(ui::vbKeyF9);
    });
    ShowProdSel(st, &entry);
    EXPECT_EQ(HandedBackCodes(st).size(), 0u);
    EXPECT_EQ(st.DialogExchange.LookupPending, 0);
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
}

TEST_F(Chooser, ForOneProductOnlyTheListOffersNoTagging) {
    entry.setText("1004");
    expect("ProdSel", [&](QDialog&) { key(ui::vbKeyReturn); });
    expect("lookupP", [&](QDialog& d) {
        lookupP& w = list(d);
        EXPECT_FALSE(w.vaBtn1[6]->isEnabled());
        EXPECT_FALSE(w.vaBtn1[7]->isEnabled());
        // Rows count from 0, so this is the row below 1004. Its code goes to slot 4, the same slot
        // that Return uses.
        w.Row_DblClick(1);
    });
    // The last argument asks for one product only, which switches off the two tagging buttons
    // checked above.
    ShowProdSel(st, &entry, nullptr, true);
    const std::array<std::string, 5> handed = {"", "", "", "", "1005"};
    EXPECT_EQ(st.DialogExchange.ProdSelCodes, handed);
}

}  // namespace
