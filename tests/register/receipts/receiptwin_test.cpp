// The receipt window over a real store's Receipt table: the receipt it opens on, paging, editing under
// the right and writing the edit back, the printer line, printing in the window's receipt type through
// the recording printer, and the ways it closes without showing a receipt.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/db/dao.h"
#include "platform/print/recording.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/receipts/printselect.h"
#include "register/receipts/receiptwin.h"
#include "register/receipts/reprint.h"
#include "tests/register/core/store_fixture.h"
#include "tests/register/receipts/station_fixture.h"
#include "tests/support/support.h"

namespace {

using receipts_test::ReceiptStation;
using receipts_test::Texts;

constexpr const char* kReceiptWinTitle = "Selvo\u00ae Cash Register";

// Read as raw bytes, so a comparison with a fixture covers its CR LF line ends too.
std::string Fixture(const std::string& name) { return testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/" + name); }

// Drives the real window against a real store. SetUp files three receipts, Open shows the window
// and runs a test's steps inside it, and Filed, LastReceiptFile and Printed then read the three
// places a receipt can end up: the store, the last-receipt file and the recording printer.
// Elsewhere plays the other station by changing the store behind the window's back.
class ReceiptWindow : public ::testing::Test {
protected:
    void SetUp() override {
        f.prepare(st);
        // The tests read, block or pre-fill Temprcpt.tvy in this folder, so it has to exist before
        // the window opens.
        std::filesystem::create_directories(f.app + "/POSDATA");
        File("003011", "ELEVEN\r\n");
        File("003012", Fixture("tape/sale_format_a.txt"));
        File("003013", "THIRTEEN\r\nSECOND LINE\r\n");
        // Block and sequence make up the number, three digits apiece: 3 and 12 give 003012. That
        // is the middle one of the three receipts, so a test can page both ways from the opening.
        Number(3, 12);
        station.cell(SysDefCell::DefaultReceiptType, 0);
    }
    void File(const std::string& number, const std::string& text) {
        f.AddRow("Receipt.mdb", "Receipt", {{"Transaction", number}, {"Receipt", text}});
    }
    void Number(int block, int sequence) {
        st.Numbering.PastBlock = static_cast<int16_t>(block);
        st.Numbering.PastSequence = static_cast<int16_t>(sequence);
    }
    // Looks the receipt up through a database opened for this call, so it sees what has reached
    // the store and not what the window holds. "(none)" stands for a missing row and so differs
    // from a receipt filed with an empty text; a null text reads as empty.
    std::string Filed(const std::string& number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(f.dataFile("Receipt.mdb"));
        db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
        rs.setIndex("Transaction");
        rs.Seek("=", {number});
        std::string text = rs.NoMatch() ? "(none)" : rs("Receipt").textOr("");
        rs.Close();
        d.Close();
        return text;
    }
    // Another station's work on a filed receipt: its text set to `text`, or (nullptr) the receipt deleted.
    void Elsewhere(const std::string& number, const char* text) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(f.dataFile("Receipt.mdb"));
        db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
        rs.setIndex("Transaction");
        rs.Seek("=", {number});
        // A failed ASSERT returns from this helper and not from the calling test, which then goes
        // on with the store unchanged.
        ASSERT_FALSE(rs.NoMatch());
        if (text) {
            // DAO order: Edit opens the current row for change, setValue fills the copy, and
            // Update writes it. Without Update the new text would be dropped.
            rs.Edit();
            rs.Fields("Receipt").setValue(std::string(text));
            rs.Update();
        } else {
            rs.Delete();
        }
        rs.Close();
        d.Close();
    }
    std::string LastReceiptFile() { return testsupport::ReadBytes(f.app + "/POSDATA/Temprcpt.tvy"); }
    int16_t Open(const std::function<void(receipt&)>& act) {
        // Queued before the window is shown, because ShowReceiptWindow is modal: the steps run
        // while it is open, and the result comes back once it has closed. Steps therefore have to
        // end by closing the window. Checks on the result or the store's final state belong after
        // Open.
        modals.Expect("receipt", [&](QDialog& d) { act(static_cast<receipt&>(d)); });
        return ShowReceiptWindow(st, station.devices, nullptr);
    }
    // What PrintTempReceipt prints from the last-receipt file as it is now, in `layout`, on a fresh recording.
    std::vector<std::vector<std::string>> PrintedAs(int16_t layout) {
        // The recording is set aside and put back at the end, so that a comparison print does not
        // mix with the jobs under test and Printed gives the same answer before and after. The
        // clear is needed because a moved-from vector has no guaranteed content.
        auto before = std::move(station.recording->jobs);
        station.recording->jobs.clear();
        PrintTempReceipt(st, station.devices, layout);
        std::vector<std::vector<std::string>> jobs;
        for (const prn::RecordedJob& j : station.recording->jobs) jobs.push_back(Texts(j));
        station.recording->jobs = std::move(before);
        return jobs;
    }
    // One list of texts for a job, in the order printed, the same shape as PrintedAs returns, so
    // the two compare directly.
    std::vector<std::vector<std::string>> Printed() {
        std::vector<std::vector<std::string>> jobs;
        for (const prn::RecordedJob& j : station.recording->jobs) jobs.push_back(Texts(j));
        return jobs;
    }

    RegisterStore f;
    ReceiptStation station;
    // This reference and the next bind to members of station, so station has to stay declared
    // above them.
    RegisterState& st = station.st;
    ui::test::PromptScript& prompts = station.prompts;
    ui::test::ModalScript modals;
};

TEST_F(ReceiptWindow, OpensOnTheReceiptOfBlockAndSequenceReadOnlyInTheCellsReceiptType) {
    const int16_t result = Open([&](receipt& w) {
        EXPECT_EQ(w.windowTitle(), "Receipt PreView");
        EXPECT_EQ(w.Data1Caption->text(), "003012");
        EXPECT_EQ(w.ReceiptText(), Fixture("tape/sale_format_a.txt"));
        EXPECT_TRUE(w.Text1->isReadOnly());
        EXPECT_EQ(w.Text1->font().family(), QString("Courier New"));
        // The menu index is the receipt type itself: the cell set to 0 in SetUp checks item 0.
        EXPECT_TRUE(w.mnuReceiptType[0]->isChecked());
        EXPECT_FALSE(w.mnuReceiptType[2]->isChecked());
        for (QAction* a : {w.mnuCut, w.mnuCopy, w.mnuPaste}) EXPECT_FALSE(a->isEnabled());
        EXPECT_FALSE(w.Frame1->isVisible());
        EXPECT_EQ(w.Label1->text(), "Current Printer:  EPSON TM-T88 on LPT1:");
        ui::SendKeys("{ESC}");
    });
    // The window's result tells its caller how it ended: -12 closed without printing, 0 once a
    // print was tried, -1 when there was no receipt to show. DialogResult carries the same value.
    EXPECT_EQ(result, -12);
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_TRUE(station.recording->jobs.empty());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ReceiptWindow, PagesInNumberOrderAndStaysOnTheLastAndTheFirst) {
    Open([&](receipt& w) {
        // The keys of the text box, then the bar's buttons; each row: the key or button, the number shown.
        const struct {
            const char* keys;
            // A row sets either keys or button and leaves the other null; the loop picks by keys.
            QToolButton* button;
            const char* shown;
        } steps[] = {
            {"{PGDN}", nullptr, "003013"}, {"{PGDN}", nullptr, "003013"}, {"{PGUP}", nullptr, "003012"},
            {"{PGUP}", nullptr, "003011"}, {"{PGUP}", nullptr, "003011"}, {nullptr, w.Data1Buttons[3], "003013"},
            {nullptr, w.Data1Buttons[0], "003011"}, {nullptr, w.Data1Buttons[2], "003012"},
            {nullptr, w.Data1Buttons[1], "003011"},
        };
        // The paging keys belong to the text box, so it needs the focus first. From 003012 two
        // page downs give 003013 twice, since the last receipt is not passed; three page ups give
        // 003012, 003011 and 003011 again. Buttons 0 to 3 then act as first, previous, next and
        // last.
        w.Text1->setFocus();
        for (const auto& s : steps) {
            if (s.keys) ui::SendKeys(s.keys);
            else ui::Click(s.button);
            EXPECT_EQ(w.Data1Caption->text(), s.shown) << (s.keys ? s.keys : "button");
        }
        // Goes to the last receipt once more to see that the text follows the row, not just the
        // number in the caption.
        ui::Click(w.Data1Buttons[3]);
        EXPECT_EQ(w.ReceiptText(), "THIRTEEN\r\nSECOND LINE\r\n");
        w.command2_Click();
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
}

TEST_F(ReceiptWindow, TheChosenReceiptTypePrintsThatLayoutAndLeavesTheCell) {
    const int16_t result = Open([&](receipt& w) {
        w.mnuReceiptType[2]->trigger();
        EXPECT_TRUE(w.mnuReceiptType[2]->isChecked());
        EXPECT_FALSE(w.mnuReceiptType[0]->isChecked());
        EXPECT_EQ(w.ReceiptType(), 2);
        ui::SendKeys("{F2}");
    });
    EXPECT_EQ(result, 0);
    // The chosen type holds for this window; the station's own setting is still 0 after the print.
    EXPECT_EQ(st.Settings.cell(SysDefCell::DefaultReceiptType), 0);
    // The file holds the text and one line end more.
    EXPECT_EQ(LastReceiptFile(), Fixture("tape/sale_format_a.txt") + "\r\n");
    const auto printed = Printed();
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed, PrintedAs(2));
    // Without this check the comparison above would prove little: if layouts 2 and 0 printed
    // alike, the choice in the menu could be ignored unnoticed.
    EXPECT_NE(printed, PrintedAs(0));
}

// A print that fails says why; Print Last Receipt then prints this receipt in the layout the window chose.
TEST_F(ReceiptWindow, APrintThatFailsSaysWhy) {
    // Set before the window opens, so that the failure strikes in the middle of the print started
    // by F2.
    station.recording->FailAt(3);
    const int16_t result = Open([&](receipt& w) {
        prompts.ExpectBox().title(kReceiptWinTitle).icon(ui::Icon::Exclamation);
        w.mnuReceiptType[1]->trigger();
        ui::SendKeys("{F2}");
    });
    // A print that fails still closes the window with 0, unlike a last-receipt file that cannot be
    // written, which keeps the window open.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // Compared by its beginning, as the operation number and the cause that follow belong to the
    // printer error.
    EXPECT_EQ(prompts.shown()[0].text.rfind("The receipt was not printed.\n\nPrinter error (operation ", 0), 0u)
        << prompts.shown()[0].text;
    EXPECT_EQ(st.LastReceiptLayout, 1);
}

TEST_F(ReceiptWindow, ACashierBelowTheRightCannotUnlockTheText) {
    // Level 10 is below the 50 asked for. The next test uses a level of exactly 50, which is
    // enough, so the bound is inclusive.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::EditReceipts] = 50;
    st.Cashier.Level = 10;
    prompts.ExpectBox("Required Authorization Level = 50").title("Access Denied");
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        EXPECT_FALSE(w.mnuAllowEditing->isChecked());
        EXPECT_TRUE(w.Text1->isReadOnly());
        for (QAction* a : {w.mnuCut, w.mnuCopy, w.mnuPaste}) EXPECT_FALSE(a->isEnabled());
        w.Text1->setFocus();
        // The text box is still read-only, so the typed letter must not land; the filed text after
        // the close shows that it did not.
        ui::TypeText(w.Text1, "X");
        ui::SendKeys("{ESC}");
    });
    EXPECT_EQ(Filed("003012"), Fixture("tape/sale_format_a.txt"));
}

TEST_F(ReceiptWindow, AnAllowedEditIsPrintedKeptInTheLastReceiptFileAndFiledOnPageDown) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::EditReceipts] = 50;
    st.Cashier.Level = 50;
    prompts.ExpectBox("All changes made to past receipts will be saved!")
        .title("Edit Past Receipts")
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly);
    // Typed on the empty line after the last line end.
    const std::string edited = Fixture("tape/sale_format_a.txt") + "PAID IN FULL";
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        EXPECT_TRUE(w.mnuAllowEditing->isChecked());
        EXPECT_FALSE(w.Text1->isReadOnly());
        for (QAction* a : {w.mnuCut, w.mnuCopy, w.mnuPaste}) EXPECT_TRUE(a->isEnabled());
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "PAID IN FULL");
        // Paging files the edit before it leaves the receipt, so the store already has it while
        // the window shows 003013. Paging back then reads it from there.
        ui::SendKeys("{PGDN}");
        EXPECT_EQ(w.Data1Caption->text(), "003013");
        EXPECT_EQ(Filed("003012"), edited);
        ui::SendKeys("{PGUP}");
        EXPECT_EQ(w.ReceiptText(), edited);
        // Unchecked again: read-only, the editing items off.
        w.mnuAllowEditing->trigger();
        EXPECT_TRUE(w.Text1->isReadOnly());
        EXPECT_FALSE(w.mnuPaste->isEnabled());
        ui::Click(w.vaBtn1);
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(LastReceiptFile(), edited + "\r\n");
    EXPECT_EQ(Printed(), PrintedAs(0));
    const auto printed = Printed();
    ASSERT_FALSE(printed.empty());
    // PrintedAs prints from the same last-receipt file, so the two would also agree if the edit
    // were missing from both. Searching the lines proves that it reached the paper.
    bool paid = false;
    for (const auto& job : printed)
        for (const std::string& line : job) paid = paid || line.find("PAID IN FULL") != std::string::npos;
    EXPECT_TRUE(paid);
}

// No-break spaces (byte A0 in the last-receipt file) stay no-break spaces: in the edit written back to
// the store and in the reprint's last-receipt file.
TEST_F(ReceiptWindow, NoBreakSpacesAreFiledAndPrintedAsTheyStand) {
    // Qt's toPlainText() turns no-break spaces into ordinary ones, so a window that took its text
    // that way would fail here.
    File("003014", "TOTAL\u00a0\u00a05.00\r\nNO\u00a0REFUNDS\r\n");
    Number(3, 14);
    prompts.ExpectBox("All changes made to past receipts will be saved!");
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "OK");
        // Paging up to 003013 files the edit, and paging down returns to 003014, so F2 prints the
        // text as read back from the store.
        ui::SendKeys("{PGUP}");
        EXPECT_EQ(Filed("003014"), "TOTAL\u00a0\u00a05.00\r\nNO\u00a0REFUNDS\r\nOK");
        ui::SendKeys("{PGDN}");
        ui::SendKeys("{F2}");
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    // In Windows-1252 a no-break space is the single byte A0. The literal is split before 5.00
    // because a hex escape takes as many hex digits as follow and would swallow the 5; the R of
    // REFUNDS is no hex digit and needs no split.
    EXPECT_EQ(LastReceiptFile(), "TOTAL\xA0\xA0" "5.00\r\nNO\xA0REFUNDS\r\nOK\r\n");
}

TEST_F(ReceiptWindow, AnEditIsFiledWhenTheWindowClosesWithoutPrinting) {
    prompts.ExpectBox("All changes made to past receipts will be saved!");
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "VOID");
        w.mnuExit->trigger();
    });
    // -12 says that nothing was printed, not that nothing was saved: the edit is in the store all
    // the same.
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_EQ(Filed("003012"), Fixture("tape/sale_format_a.txt") + "VOID");
    EXPECT_TRUE(station.recording->jobs.empty());
}

// An edit the store refuses is told, and the window is not closed over it unasked: No keeps it open and
// the edit on screen, and once the store takes it again the close files it.
TEST_F(ReceiptWindow, AnEditTheStoreRefusesIsNotLostAtTheClose) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a trigger of the store file";
    // The trigger is part of the store file's schema, so creating it over a separate connection
    // also binds the window's own. RAISE(ABORT) undoes the UPDATE, and the row keeps its old text.
    auto refuse = [&](bool on) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(f.dataFile("store.db").c_str(), &h), SQLITE_OK);
        const char* sql = on ? "CREATE TRIGGER refuse_receipt BEFORE UPDATE ON [Receipt] "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                             : "DROP TRIGGER refuse_receipt;";
        EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    };
    prompts.ExpectBox("All changes made to past receipts will be saved!");
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "VOID");
        // Switched on after the typing, so that the first write to meet it is the one made by the
        // close. Two boxes follow in this order: the refusal, then the question whether to lose
        // the changes.
        refuse(true);
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        prompts.ExpectBox("The changes to this receipt were not saved.  Close the window and lose them?")
            .title(kReceiptWinTitle)
            .buttons(ui::vbYesNo)
            .answer(ui::vbNo);
        w.mnuExit->trigger();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.ReceiptText(), Fixture("tape/sale_format_a.txt") + "VOID");
        // The answer No left the edit pending, so a second exit tries the write again; with the
        // trigger gone it succeeds and the window closes without a box.
        refuse(false);
        w.mnuExit->trigger();
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_EQ(Filed("003012"), Fixture("tape/sale_format_a.txt") + "VOID");
}

// An edit is written only over the receipt as the window showed it: one changed at another station meanwhile
// is told and shown as it stands (the window stays on it, at the close as at a page); one deleted there is
// told and the window goes on to the next receipt. Neither is written.
TEST_F(ReceiptWindow, AnEditOfAReceiptChangedOrDeletedAtAnotherStationIsToldAndNotWritten) {
    prompts.ExpectBox("All changes made to past receipts will be saved!");
    Open([&](receipt& w) {
        w.mnuAllowEditing->trigger();
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "VOID");
        // Changes the row after the window has read it, so the text it finds at the write is no
        // longer the one it showed.
        Elsewhere("003012", "REPRINTED\r\n");
        prompts.ExpectBox("Receipt 003012 was changed at another station.  Your changes were not saved; the receipt is "
                          "shown as it stands now.")
            .title(kReceiptWinTitle)
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        w.mnuExit->trigger();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.ReceiptText(), "REPRINTED\r\n");
        EXPECT_EQ(w.Data1Caption->text(), "003012");
        EXPECT_EQ(Filed("003012"), "REPRINTED\r\n");

        // The refused edit is gone, as the text was replaced by the other station's. A new one has
        // to be typed for the next write to be attempted.
        w.Text1->setFocus();
        w.Text1->moveCursor(QTextCursor::End);
        ui::TypeText(w.Text1, "VOID");
        Elsewhere("003012", nullptr);
        prompts.ExpectBox("Receipt 003012 was deleted at another station.  Your changes were not saved.")
            .title(kReceiptWinTitle)
            .icon(ui::Icon::Exclamation);
        ui::SendKeys("{PGUP}");
        // Page up was pressed, yet the window moves forward to 003013 and not back to 003011: with
        // its row deleted it goes on to the next one.
        EXPECT_EQ(w.Data1Caption->text(), "003013");
        EXPECT_EQ(Filed("003012"), "(none)");
        w.mnuExit->trigger();
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    // Both neighbours are unchanged, so the dropped edit did not land on another row.
    EXPECT_EQ(Filed("003011"), "ELEVEN\r\n");
    EXPECT_EQ(Filed("003013"), "THIRTEEN\r\nSECOND LINE\r\n");
}

TEST_F(ReceiptWindow, PrinterNotSelectedShowsTheDeviceAlone) {
    Open([&](receipt& w) {
        // Expected from inside the steps, because this dialog opens on top of the receipt window
        // while that one is still showing.
        modals.Expect("printselect", [](QDialog& d) {
            auto& p = static_cast<printselect&>(d);
            p.List1->setCurrentRow(0);
            p.command1_Click();
        });
        w.mnuSelectPrinter->trigger();
        // The port is N/A after this choice, and the label leaves out the " on ..." part it shows
        // for a real printer.
        EXPECT_EQ(w.Label1->text(), "Current Printer:  Printer Not Selected");
        w.command2_Click();
    });
    EXPECT_EQ(st.StationSettings.PrinterPort, "N/A");
}

TEST_F(ReceiptWindow, NoReceiptUnderTheNumberClosesAtOnceWithMinusOne) {
    // SetUp files nothing under 003014. The empty modal history below shows that the window was
    // never put up, not that it opened and closed.
    Number(3, 14);
    EXPECT_EQ(ShowReceiptWindow(st, station.devices, nullptr), -1);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    EXPECT_TRUE(modals.history().empty());
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(f.app + "/POSDATA/Temprcpt.tvy"));
}

TEST_F(ReceiptWindow, AStoreThatCannotBeOpenedShowsItsBoxAndGivesMinusTwelve) {
    // Receipt.mdb is kept inside store.db, so removing that file makes the open fail, while the
    // box still names Receipt.mdb.
    std::filesystem::remove(f.dataFile("store.db"));
    prompts.ExpectBox("Couldn't find file '" + f.dataFile("Receipt.mdb") + "'.")
        .title(kReceiptWinTitle)
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly);
    EXPECT_EQ(ShowReceiptWindow(st, station.devices, nullptr), -12);
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_TRUE(modals.history().empty());
}

TEST_F(ReceiptWindow, ALastReceiptFileThatCannotBeWrittenLeavesTheWindowOpenAndPrintsNothing) {
    const std::string path = f.app + "/POSDATA/Temprcpt.tvy";
    std::filesystem::create_directories(path);  // a folder where the file goes
    prompts.ExpectBox().title(kReceiptWinTitle).icon(ui::Icon::Exclamation);
    Open([&](receipt& w) {
        w.vaBtn1_Click();
        EXPECT_TRUE(w.isVisible());
        // Frame1 must not be left showing after the failure, since the window stays in use.
        EXPECT_FALSE(w.Frame1->isVisible());
        w.command2_Click();
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
    EXPECT_TRUE(station.recording->jobs.empty());
}

// A receipt whose text the last-receipt file cannot hold (a character Windows-1252 has not) is not printed:
// the box names the file, the line and the character, the window stays open, and the file keeps the receipt
// before it.
TEST_F(ReceiptWindow, AReceiptTheLastReceiptFileCannotHoldIsToldAndNotPrinted) {
    // The line that cannot be kept is the second one. Had the file been written line by line,
    // HEADING would already have replaced the receipt before; BEFORE still standing shows that it
    // is replaced whole or not at all.
    File("003014", "HEADING\r\nVitamin \u03a9-3   4.99\r\n");
    Number(3, 14);
    testsupport::WriteBytes(f.app + "/POSDATA/Temprcpt.tvy", "BEFORE\r\n");
    prompts
        .ExpectBox("The receipt was not printed: it could not be written to the last-receipt file " + f.app +
                   "/POSDATA/Temprcpt.tvy:\n\nthe receipt line \"Vitamin \u03a9-3   4.99\" holds \"\u03a9\", a character "
                   "this file cannot keep (its text is Windows-1252)")
        .title(kReceiptWinTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    Open([&](receipt& w) {
        w.vaBtn1_Click();
        EXPECT_TRUE(w.isVisible());
        w.command2_Click();
    });
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(LastReceiptFile(), "BEFORE\r\n");
    EXPECT_TRUE(station.recording->jobs.empty());
    // The limit is the last-receipt file's alone: the store keeps the character, and the failed
    // print leaves the filed text as it was.
    EXPECT_EQ(Filed("003014"), "HEADING\r\nVitamin \u03a9-3   4.99\r\n");
}

}  // namespace
