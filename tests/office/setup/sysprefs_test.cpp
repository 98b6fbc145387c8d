// The system preferences: the options and lists on their cells, page two's amount and number checks,
// "&Cancel" with and without changes, the close boxes, and what "&OK / Save" writes to sysdef.tvy,
// Ndata.tvy and misc32.tvy.
#include <gtest/gtest.h>

#include "office/setup/sysprefs.h"
#include "office/setup/sysprefsrules.h"
#include "tests/office/setup/setupwindow_fixture.h"

namespace {

// An amount or number is read back in every form the window shows one; any other text (or one out of
// range) is refused and changes nothing, never taken as 0.
TEST(SysprefsRules, AmountsAndTheTransactionNumber) {
    OfficeState st;
    // The format has no grouping comma and two decimals, so 12,345.678 typed comes back as
    // $12345.68.
    st.Station.MoneyFormat = "$########0.00";
    const struct {
        const char* typed;
        const char* shown;  // nullptr: refused
        // The value keeps more than the text shows: 12,345.678 is held as 123456780, that is
        // 12345.6780, while the box reads $12345.68.
        int64_t raw;        // ten-thousandths
    } amounts[] = {
        {"12,345.678", "$12345.68", 123456780}, {"9999999.99", "$9999999.99", 99999999900},
        {"$1,000", "$1000.00", 10000000},       {"$100.00", "$100.00", 1000000},
        {" 5.5 ", "$5.50", 55000},              {"", "$0.00", 0},
        {"-5", nullptr, 0},                     {"( 2.50)", nullptr, 0},
        {"10000000", nullptr, 0},               {"12abc", nullptr, 0},
        {"1 234", nullptr, 0},                  {"12%", nullptr, 0},
        {"True", nullptr, 0},                   {"123456789012345", nullptr, 0},
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.typed);
        // The last argument is the amount the box holds already. 0.0007 is in none of the rows, so
        // a check that merely handed the held amount back would fail. An empty box is a real entry
        // of 0 and does not fall back on it.
        const std::optional<office::AmountEntry> e = office::CheckAmountText(st, c.typed, Money::fromRaw(7));
        // This has to be an ASSERT: a refused row has no text to compare with, and a result where
        // none is expected must not reach the comparisons below.
        ASSERT_EQ(e.has_value(), c.shown != nullptr);
        if (!e) continue;
        EXPECT_EQ(e->shown, c.shown);
        EXPECT_EQ(e->value, Money::fromRaw(c.raw));
    }
    // A box left as it showed what it holds keeps it unrounded.
    const std::optional<office::AmountEntry> kept = office::CheckAmountText(st, "$12.35", Money::fromRaw(123456));
    // The held 12.3456 shows as $12.35. Because the text equals what is shown, the result stays
    // 123456; reading the text afresh would give 123500 and lose the last digits each time the box
    // is left.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, Money::fromRaw(123456));
    EXPECT_EQ(office::AmountRefusedText("-5", "New Customer Credit", "$500.00"),
              "\"-5\" is not an amount from 0.00 to 9999999.99, so New Customer Credit stays $500.00.");
    const struct {
        const char* typed;
        const char* shown;  // nullptr: refused, the numbering as it was
        // The number is split at the thousands: 123456 gives block 123 and sequence 456, and 42
        // gives block 0 and sequence 42. The range applies to the value as typed, before its
        // fraction goes: 0.6 and 999999.5 are both refused, while 1,500.5 becomes 1500. Refused
        // rows expect the 77 and 5 set in the loop.
        int block, sequence;
    } numbers[] = {
        {"123456", "123456", 123, 456}, {"42", "000042", 0, 42},        {"999999", "999999", 999, 999},
        {"1,500.5", "001500", 1, 500},  {"0", nullptr, 77, 5},          {"1000000", nullptr, 77, 5},
        {"abc", nullptr, 77, 5},        {"999999.5", nullptr, 77, 5},   {"0.6", nullptr, 77, 5},
        {"(42)", nullptr, 77, 5},       {"42%", nullptr, 77, 5},        {"4 2", nullptr, 77, 5},
        {"077005", "077005", 77, 5},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.typed);
        // An accepted row changes the numbering, so all three fields are set again for each row;
        // otherwise a refused row would be compared with what the row before it left behind.
        st.Numbering.Block = 77;
        st.Numbering.Sequence = 5;
        st.Numbering.NumberText = "077005";
        // Unlike the amount check, which hands its value back, this one stores an accepted number
        // in st itself, so the fields are read from there afterwards.
        const std::optional<std::string> shown = office::CheckNumberText(st, c.typed);
        ASSERT_EQ(shown.has_value(), c.shown != nullptr);
        EXPECT_EQ(st.Numbering.Block, c.block);
        EXPECT_EQ(st.Numbering.Sequence, c.sequence);
        // The text has to move together with block and sequence, or stay with them: 42 stores
        // 000042, padded to six digits, and a refusal leaves 077005.
        EXPECT_EQ(st.Numbering.NumberText, c.shown ? c.shown : "077005");
        if (shown) {
            EXPECT_EQ(*shown, c.shown);
        }
    }
    EXPECT_EQ(office::NumberRefusedText("abc", "077005"),
              "\"abc\" is not a number from 1 to 999999, so the last transaction number stays 077005.");
}

TEST(SysprefsRules, OptionsAndLists) {
    // The index of an option is also the index of its check box in the window, and the cell is its
    // position in sysdef.tvy counted from 1. Neither follows from the other (box 18 is cell 36,
    // box 21 is cell 30), so a row moved in the table would write to another setting.
    const struct {
        int box;
        const char* caption;
        int cell;
    } options[] = {{0, "Use food stamps", 2},
                   {18, "Don't warn to close previous day's sales ", 36},
                   {21, "Sort product info alphabetically", 30},
                   {23, "Don't Use Average Cost", 15},
                   {27, "Separate tender accounts in QuickBooks", 49}};
    for (const auto& o : options) {
        // The text is compared to the last character, so the blank at the end of the caption for
        // cell 36 counts.
        EXPECT_STREQ(office::PrefOptions()[o.box].caption, o.caption);
        EXPECT_EQ(office::PrefOptions()[o.box].cell, o.cell);
    }
    const auto& quantity = office::PrefLists()[2];
    EXPECT_STREQ(quantity.label, "Decimal Places In Quantity:");
    EXPECT_EQ(quantity.cell, 3);
    ASSERT_EQ(quantity.entries.size(), 3u);
    EXPECT_STREQ(quantity.entries[2], "One Decimal Place");
    EXPECT_EQ(office::PrefLists()[4].cell, 43);
    // The cell stores the position of the entry, counted from 0, and not the amount: $20.00 is
    // saved as 4 in cell 43.
    EXPECT_STREQ(office::PrefLists()[4].entries[4], "$20.00");
    // A value beyond its list shows no entry and is kept until an entry is picked.
    EXPECT_EQ(office::ListEntryOf(2, 3), 2);
    // The second argument is the number of entries. With three of them the positions are 0 to 2,
    // so a stored 3 has no entry and gives -1, which a combo box shows as nothing selected.
    EXPECT_EQ(office::ListEntryOf(3, 3), -1);
    // Here the second argument is the value held. No selection gives it back, so a stored 3
    // survives a save; a picked entry replaces it, as the next line shows.
    EXPECT_EQ(office::ListValueOf(-1, 3), 3);
    EXPECT_EQ(office::ListValueOf(1, 3), 1);
}

class Sysprefs : public SetupWindowTest {
protected:
    // The cast is not checked at run time. It holds only because the handler was registered under
    // the name of this window, so W belongs in a "sysprefs" handler and P in a "sysprefs2" one.
    static sysprefs& W(QDialog& d) { return static_cast<sysprefs&>(d); }
    static sysprefs2& P(QDialog& d) { return static_cast<sysprefs2&>(d); }
    // The window is modal, so the handler that works in it must be registered before this is
    // called; the files are checked once it has returned.
    void Open() { Menu("&Setup", "&System Setup"); }
};

TEST_F(Sysprefs, FoodStampsTickedAndClearedAndACellOfFiveSavedAsOne) {
    // The cells are set in the files before Load, so that the window starts from them.
    Poke(2, 0);
    // A nonzero value other than 1 shows as ticked and is written back as 1, though the user never
    // touches this box.
    Poke(4, 5);  // "Don't allow negative quantities"
    Load();
    modals.Expect("sysprefs", [](QDialog& d) {
        auto& w = W(d);
        EXPECT_EQ(w.Label1->text().toStdString(), "System Preferences");
        EXPECT_EQ(w.SSCheck1[0]->text().toStdString(), "Use food stamps");
        EXPECT_EQ(w.SSCheck1[1]->value(), 1);
        EXPECT_EQ(w.SSCheck1[0]->value(), 0);
        // SendKeys types into whatever has the focus, so the box needs it first.
        w.SSCheck1[0]->setFocus();
        ui::SendKeys("~");  // Enter toggles
        EXPECT_EQ(w.SSCheck1[0]->value(), 1);
        ui::Click(w.Command1[0]);
    });
    Open();
    EXPECT_EQ(Byte("sysdef.tvy", 2), 1);
    // The box for cell 4 read 1, and that is what the save writes in place of the 5.
    EXPECT_EQ(Byte("sysdef.tvy", 4), 1);
    // The save also brings the settings in memory up to date, so the running program and the file
    // agree.
    EXPECT_EQ(st.Settings.Cells[2], 1);

    modals.Expect("sysprefs", [](QDialog& d) {
        auto& w = W(d);
        w.SSCheck1[0]->setValue(0);
        ui::Click(w.Command1[0]);
    });
    Open();
    EXPECT_EQ(Byte("sysdef.tvy", 2), 0);
}

TEST_F(Sysprefs, AnotherStationsSaveWhileTheWindowIsOpenStays) {
    Poke(2, 0);
    Poke(36, 0);
    Load();
    modals.Expect("sysprefs", [this](QDialog& d) {
        std::string bytes = read("sysdef.tvy");
        bytes[35] = 1;  // another station: "Don't warn to close previous day's sales "
        // Cells count from 1 and the string from 0, so index 35 is cell 36.
        write("sysdef.tvy", bytes);
        W(d).SSCheck1[0]->setValue(1);
        ui::Click(W(d).Command1[0]);
    });
    Open();
    EXPECT_EQ(Byte("sysdef.tvy", 2), 1);
    // This window still shows cell 36 as clear, since it read the file earlier. The save must
    // therefore put only its own changes over the file as it stands now; writing every box would
    // undo the other station's tick.
    EXPECT_EQ(Byte("sysdef.tvy", 36), 1);
}

TEST_F(Sysprefs, ATenderKeyChangedOnPageTwoIsAskedAboutAndAbandoned) {
    Poke(43, 0);
    Load();
    // Copies of the files a save could touch, to show that an abandoned change reaches none of
    // them.
    const std::string sysdef = read("sysdef.tvy"), local = read("Localdef.tvy"), misc = read("misc32.tvy");
    modals.Expect("sysprefs", [this](QDialog& d) {
        auto& w = W(d);
        // The handler for page two is set inside the one for page one, before the click that opens
        // the page, because that click does not return until the page is closed.
        modals.Expect("sysprefs2", [](QDialog& d2) {
            auto& p = P(d2);
            EXPECT_EQ(p.Combo2[4]->currentText().toStdString(), "OFF");
            p.Combo2[4]->setCurrentIndex(4);
            EXPECT_EQ(p.Combo2[4]->currentText().toStdString(), "$20.00");
            // Closing page two with its button hands the change to page one without writing a
            // file. That pending change is what makes Cancel ask.
            ui::Click(p.Command1);
        });
        ui::Click(w.Command1[2]);
        prompts.ExpectBox("Your changes will be lost.   Select OK to abandon your changes.")
            .title("Selvo\u00ae Point-of-Sale Office")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKCancel)
            .answer(ui::vbCancel);
        ui::Click(w.Command1[1]);
        EXPECT_TRUE(w.isVisible()) << "Cancel in the question keeps the window";
        // The question comes again on the second Cancel, as the first answer kept both the window
        // and the change. Only OK here lets the window close.
        prompts.ExpectBox("Your changes will be lost.   Select OK to abandon your changes.").answer(ui::vbOK);
        ui::Click(w.Command1[1]);
    });
    Open();
    EXPECT_EQ(read("sysdef.tvy"), sysdef);
    EXPECT_EQ(read("Localdef.tvy"), local);
    EXPECT_EQ(read("misc32.tvy"), misc);
    EXPECT_EQ(st.Settings.Cells[43], 0);
}

// The F11 and F12 tenders are the shared file's here (the registers take the station's own), and a save
// that leaves them alone keeps the station's.
TEST_F(Sysprefs, PageTwoShowsTheSharedF11AndF12TendersAndASaveKeepsTheStations) {
    // Writes one byte of the named file at a position counted from 1. The two files are set apart
    // on purpose, 4 in the shared one and 0 in the station's, so that it shows which of them the
    // page reads.
    const auto set = [this](const char* file, int64_t position, uint8_t value) {
        std::string bytes = read(file);
        bytes.at(static_cast<size_t>(position - 1)) = static_cast<char>(value);
        write(file, bytes);
    };
    set("sysdef.tvy", 43, 4);
    set("sysdef.tvy", 44, 4);
    set("Localdef.tvy", 43, 0);
    set("Localdef.tvy", 44, 0);
    Load();
    modals.Expect("sysprefs", [this](QDialog& d) {
        auto& w = W(d);
        modals.Expect("sysprefs2", [](QDialog& d2) {
            auto& p = P(d2);
            EXPECT_EQ(p.Combo2[4]->currentText().toStdString(), "$20.00");
            EXPECT_EQ(p.Combo2[5]->currentText().toStdString(), "$20.00");
            ui::Click(p.Command1);
        });
        ui::Click(w.Command1[2]);
        // Turned to whatever it was not, so that the save has a real change to write whatever the
        // sample holds.
        w.SSCheck1[0]->setValue(w.SSCheck1[0]->value() == 1 ? 0 : 1);
        ui::Click(w.Command1[0]);
    });
    Open();
    EXPECT_EQ(Byte("sysdef.tvy", 43), 4);
    // The page showed the shared 4, but nobody picked it. Writing shown values to both files would
    // replace the station's 0.
    EXPECT_EQ(Byte("Localdef.tvy", 43), 0);
    EXPECT_EQ(Byte("Localdef.tvy", 44), 0);
}

TEST_F(Sysprefs, PageTwoUntouchedThenCancelClosesWithoutAsking) {
    Load();
    modals.Expect("sysprefs", [this](QDialog& d) {
        // Opening page two fills its boxes and lists, and that alone must not count as a change,
        // or Cancel would ask for no reason.
        modals.Expect("sysprefs2", [](QDialog& d2) { ui::Click(P(d2).Command1); });
        ui::Click(W(d).Command1[2]);
        ui::Click(W(d).Command1[1]);  // no box expected
    });
    Open();
}

TEST_F(Sysprefs, AValueBeyondItsListShowsNoEntryAndIsSavedUnchanged) {
    Poke(3, 3);   // three decimal places, which the list does not offer
    Poke(11, 1);
    Load();
    modals.Expect("sysprefs", [this](QDialog& d) {
        modals.Expect("sysprefs2", [](QDialog& d2) {
            auto& p = P(d2);
            EXPECT_EQ(p.Combo2[2]->currentIndex(), -1);
            // One list is changed so that the save has something to write from this page, while
            // the list without a selection is left alone.
            p.Combo2[3]->setCurrentIndex(2);
            ui::Click(p.Command1);
        });
        ui::Click(W(d).Command1[2]);
        ui::Click(W(d).Command1[0]);
    });
    Open();
    // The empty selection must not be stored as such: the held 3 goes back, and only cell 11 takes
    // its new entry, 2.
    EXPECT_EQ(Byte("sysdef.tvy", 3), 3);
    EXPECT_EQ(Byte("sysdef.tvy", 11), 2);
}

TEST_F(Sysprefs, TheCloseBoxesKeepNothing) {
    Load();
    const std::string sysdef = read("sysdef.tvy");
    const std::string city = st.MiscText.CommonCity;
    modals.Expect("sysprefs", [this](QDialog& d) {
        auto& w = W(d);
        modals.Expect("sysprefs2", [](QDialog& d2) {
            auto& p = P(d2);
            p.Text2[5]->setText("Elsewhere");
            // Closed by the window's close box and not by its button, so the city typed above is
            // dropped.
            p.close();
        });
        ui::Click(w.Command1[2]);
        // PrefsEdit holds the entries being edited and MiscText the ones in force. They must be
        // equal again here, or a later save from page one would write the dropped city.
        EXPECT_EQ(st.PrefsEdit.CommonCity, st.MiscText.CommonCity);
        w.SSCheck1[0]->setValue(w.SSCheck1[0]->value() == 1 ? 0 : 1);
        // An option has been changed, and Cancel would ask about it; the close box discards it
        // without a question.
        w.close();  // no question
    });
    Open();
    EXPECT_EQ(read("sysdef.tvy"), sysdef);
    EXPECT_EQ(st.MiscText.CommonCity, city);
}

TEST_F(Sysprefs, PageTwoAmountsNumberCaptionsAndListsReachTheirFiles) {
    Poke(3, 2);
    Load();
    ASSERT_TRUE(office::FromDisk(st));
    // Kept to compare the part of the file after the numbering, which a save must leave alone.
    const std::string ndata = read("Ndata.tvy");
    modals.Expect("sysprefs", [this](QDialog& d) {
        modals.Expect("sysprefs2", [this](QDialog& d2) {
            auto& p = P(d2);
            EXPECT_EQ(p.Combo2[2]->count(), 3);
            EXPECT_EQ(p.Combo2[2]->currentText().toStdString(), "One Decimal Place");
            Type(p.Text1[0], "12,345.678");
            // Leaving the box is what starts the check, so the Tab is needed before the text and
            // the held amount can be compared.
            ui::SendKeys("{TAB}");
            EXPECT_EQ(p.Text1[0]->text().toStdString(), "$12345.68");
            // The edited amount is stored as soon as the box is left, with its third decimal,
            // while the page is still open.
            EXPECT_EQ(st.PrefsEdit.DrawerCash, Money::fromRaw(123456780));
            // Refused with a box: each box shows again what it holds, never 0.
            const Money credit = st.PrefsEdit.NewCustomerCredit;
            // The credit comes from the sample store, so the text to expect in the refusal is read
            // from the box itself.
            const std::string creditShown = p.Text1[1]->text().toStdString();
            prompts.ExpectBox("\"-4\" is not an amount from 0.00 to 9999999.99, so New Customer Credit stays " +
                              creditShown + ".")
                .title("Illegal Numeric Expression")
                .icon(ui::Icon::Exclamation);
            Type(p.Text1[1], "-4");
            ui::SendKeys("{TAB}");
            // Each expected box is settled before the next one is set up, so a refusal that comes
            // late cannot pass for the one that follows.
            prompts.verify();
            EXPECT_EQ(p.Text1[1]->text().toStdString(), creditShown);
            EXPECT_EQ(st.PrefsEdit.NewCustomerCredit, credit);
            prompts.ExpectBox("\"( 2.50)\" is not an amount from 0.00 to 9999999.99, so Cleared Cash Drawer Cash "
                              "stays $12345.68.")
                .title("Illegal Numeric Expression");
            Type(p.Text1[0], "( 2.50)");
            ui::SendKeys("{TAB}");
            prompts.verify();
            EXPECT_EQ(p.Text1[0]->text().toStdString(), "$12345.68");
            EXPECT_EQ(st.PrefsEdit.DrawerCash, Money::fromRaw(123456780));
            const std::string number = p.Text1[2]->text().toStdString();
            prompts.ExpectBox("\"12abc\" is not a number from 1 to 999999, so the last transaction number stays " +
                              number + ".")
                .title("Illegal Numeric Expression");
            Type(p.Text1[2], "12abc");
            ui::SendKeys("{TAB}");
            prompts.verify();
            EXPECT_EQ(p.Text1[2]->text().toStdString(), number);
            // The blanks on both sides are to be trimmed: the name is looked for below as a line
            // of its own in misc32.tvy.
            Type(p.Text2[5], "  Springfield  ");
            // No Tab follows, so the number has to be checked and taken by the time the page has
            // closed.
            Type(p.Text1[2], "123456");
            p.Combo2[4]->setCurrentIndex(4);  // "Tender F11:" $20.00, a station cell
            ui::Click(p.Command1);
        });
        ui::Click(W(d).Command1[2]);
        ui::Click(W(d).Command1[0]);
    });
    Open();
    EXPECT_EQ(st.MiscText.CommonCity, "Springfield");
    EXPECT_EQ(st.MiscText.DrawerCash, Money::fromRaw(123456780));
    EXPECT_NE(read("misc32.tvy").find("\r\nSpringfield\r\n"), std::string::npos);
    EXPECT_EQ(Byte("sysdef.tvy", 3), 2);
    EXPECT_EQ(Byte("sysdef.tvy", 43), 4);
    // A tender picked by the user goes to the shared file and to the station's own, unlike one
    // that was merely shown.
    EXPECT_EQ(Byte("Localdef.tvy", 43), 4);
    const std::string now = read("Ndata.tvy");
    // The sequence is stored low byte first: 456 is 200 + 256 * 1. The casts matter where char is
    // signed, as a byte of 200 would otherwise count as -56. The block, 123, is read the same way
    // from bytes 4 and 5.
    EXPECT_EQ(static_cast<uint8_t>(now[0]) + 256 * static_cast<uint8_t>(now[1]), 456);
    EXPECT_EQ(static_cast<uint8_t>(now[4]) + 256 * static_cast<uint8_t>(now[5]), 123);
    // The numbering lies within the first eight bytes; everything after them must come through the
    // save unchanged.
    EXPECT_EQ(now.substr(8), ndata.substr(8));

    // Saved again without touching the number: Ndata.tvy is not written (a register's number taken
    // meanwhile stays).
    std::string taken = now;
    taken[0] = static_cast<char>(200);
    write("Ndata.tvy", taken);
    modals.Expect("sysprefs", [](QDialog& d) { ui::Click(W(d).Command1[0]); });
    Open();
    EXPECT_EQ(read("Ndata.tvy"), taken);
}

}  // namespace
