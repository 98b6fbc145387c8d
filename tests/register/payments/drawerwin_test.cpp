// The drawer totals window driven as a cashier would (offscreen), its report as the column text of the
// recording printer, and the report of every station.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/runtime/format.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/opendb.h"
#include "register/payments/drawers.h"
#include "register/payments/drawerwin.h"
#include "register/receipts/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/support/support.h"
#include "tests/register/payments/drawer_clear_child.h"
#include "tests/register/payments/station.h"

namespace {

using namespace payments_test;

// Each test starts from one stored row for TILL1: cash 350.00, check 0 and 20.00 paid out, which
// the window shows as 330.00. A test scripts the cashier through show(), then reads the stored
// row, the audit events and the recorded print jobs to see what the window really did.
struct DrawerWindow : Station {
    DrawerWindow() {
        st.Settings.Cells[SysDefCell::CutCommand] = 8;  // a raw job cuts the paper
        drawerRow("TILL1", "350.00", "0", "20.00");
    }
    // Opens the window and runs `cashier` in it.
    void show(std::function<void(Drawer&)> cashier) {
        // The script is registered before the window opens, because a modal window holds the
        // caller until it closes. Each cashier script therefore has to end with a key or click
        // that closes it.
        modals.Expect("Drawer", [cashier](QDialog& d) { cashier(static_cast<Drawer&>(d)); });
        ShowDrawer(st, devices, nullptr);
        modals.verify();
    }
    // Counts raw entries, so it equals the number of cuts only as long as nothing else is sent to
    // the printer raw.
    size_t cuts() const { return raw->entries.size(); }
    static constexpr const char* kChanged = "Changed or Cleared Drawer Totals";
};

// The report of TILL1 with cash 350.00 of which 20.00 paid out, and check `check`.
std::string Report(const char* check = "0.00") {
    // Lays out one line of 34 columns: the label padded to 21, the amount right-aligned in 13.
    // "Cash:" gets 16 spaces after it and "330.00" gets 7 before it. A longer label or amount
    // would wrap the unsigned subtraction, so neither may exceed its width here.
    auto amount = [](const char* label, const std::string& text) {
        return std::string(label) + std::string(21 - std::string(label).size(), ' ') +
               std::string(13 - text.size(), ' ') + text + "\n";
    };
    // The cash line is net, 350.00 less 20.00, and the paid out amount appears only in the last
    // line. Date and time are literals, so the report matches only under a clock standing at that
    // moment.
    return std::string("          Drawer Totals\n") + "\n" + "Computer Name: TILL1\n" + "Date: 12-13-2026\n" +
           "Time: 09:30:00\n" + "\n" + amount("Cash:", "330.00") + amount("Check:", check) + amount("VISA:", "0.00") +
           amount("MasterCard:", "0.00") + amount("AMEX:", "0.00") + amount("Novus:", "0.00") +
           amount("In-House Credit:", "0.00") + amount("Coupons", "0.00") + amount("Tokens", "0.00") +
           amount("Vouchers", "0.00") + amount("Gift Certificates:", "0.00") + amount("Food Stamps:", "0.00") + "\n" +
           "  (Cash Paid Out:  20.00)\n";
}

TEST_F(DrawerWindow, ShowsCashNetOfPaidOutsAndOKWithoutChangesWritesNothing) {
    show([](Drawer& w) {
        EXPECT_EQ(w.windowTitle(), "Drawer Totals");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[0]);
        EXPECT_EQ(w.Text1[0]->text(), "330.00");
        EXPECT_EQ(w.Text1[1]->text(), "0.00");
        EXPECT_EQ(w.Label5->text(), "20.00");
        EXPECT_EQ(w.Label1[7]->text(), "Coupons");
        EXPECT_FALSE(w.locked());
        // Moves between the boxes without typing and accepts with Enter; passing through a box
        // must not count as a change.
        ui::SendKeys("{DOWN}{DOWN}{UP}~");
    });
    // The row keeps the gross cash: the 330.00 on screen plus the 20.00 paid out.
    EXPECT_EQ(drawer()[0], M("350.00"));
    EXPECT_EQ(drawer()[12], M("20.00"));
    EXPECT_EQ(auditEvents(kChanged), 0);
}

TEST_F(DrawerWindow, ChangingTheCheckAmountWritesItAndOneAuditEvent) {
    show([](Drawer&) { ui::SendKeys("{DOWN}12.5~"); });
    const auto row = drawer();
    EXPECT_EQ(row[1], M("12.50"));
    // The slots the cashier did not touch keep their values. The net 330.00 of the screen must not
    // end up here.
    EXPECT_EQ(row[0], M("350.00"));
    EXPECT_EQ(row[12], M("20.00"));
    EXPECT_EQ(auditEvents(kChanged), 1);
    // The cash box holds the cash net of the paid outs: 300.00 typed stores 320.00.
    show([](Drawer& w) {
        EXPECT_EQ(w.Text1[1]->text(), "12.50");
        // Six backspaces take away the six characters of "330.00" before the new amount is typed.
        ui::SendKeys("{BS}{BS}{BS}{BS}{BS}{BS}300~");
    });
    EXPECT_EQ(drawer()[0], M("320.00"));
    // The count runs over both windows: one event for each OK that changed something.
    EXPECT_EQ(auditEvents(kChanged), 2);
}

TEST_F(DrawerWindow, F2PrintsTheSavedTotalsAndCutsThePrintButtonCommitsThenRefuses) {
    // F2 leaves the typed 5 uncommitted, so the report still shows the stored check amount of
    // 0.00. Escape then drops the 5.
    show([](Drawer&) { ui::SendKeys("{DOWN}5{F2}{ESC}"); });  // 5 typed, not yet committed
    EXPECT_EQ(printed(), Report());
    EXPECT_EQ(cuts(), 1u);
    // Emptied so that the check for no jobs below speaks of the second window alone.
    recording->jobs.clear();
    prompts.ExpectBox("Drawer totals have been adjusted. You must select OK to save these new totals before printing.")
        .title("Printing Adjusted Drawer Totals")
        .icon(ui::Icon::Information);
    show([](Drawer& w) {
        ui::SendKeys("{DOWN}5");
        // Unlike F2, the click commits the box first: 5 becomes 5.00, the totals now differ from
        // the saved ones, and printing is refused.
        ui::Click(w.command3);
        EXPECT_EQ(w.Text1[1]->text(), "5.00");
        ui::SendKeys("{ESC}");
    });
    EXPECT_TRUE(recording->jobs.empty());
    EXPECT_EQ(drawer()[1], Money());  // Cancel saved nothing
}

// A print that fails says so and why: no printer at all (and where to choose a PDF file instead), or a PDF
// file whose folder has gone since it was chosen.
TEST_F(DrawerWindow, APrintThatFailsSaysWhy) {
    testsupport::TempDir tmp;
    // This folder is never created, so a file inside it cannot be opened for writing.
    const std::string gone = tmp / "gone";
    struct Case {
        const char* name;
        std::string pdf;  // "" no printer at all
        std::string reason;
    };
    const Case cases[] = {
        {"no printer", "",
         "Printer error: no printer is installed. To print into a PDF file instead, choose \"Print to File (PDF)\" in "
         "File > Select Printer."},
        {"folder gone", gone + "/drawer.pdf",
         "Printer error: the file " + gone + "/drawer.pdf cannot be written (the folder " + gone + " does not exist)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new printer object with an empty list of printers. The first case stays
        // that way, the second selects a PDF file on top of it.
        GiveStationPrinter(devices, std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
        if (!c.pdf.empty()) devices.Printer->SetCurrent(prn::PdfFilePrinter(c.pdf, false));
        prompts.ExpectBox("The drawer totals were not printed.\n\n" + c.reason)
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Exclamation);
        // Escape still has to close the window after the failed print.
        show([](Drawer&) { ui::SendKeys("{F2}{ESC}"); });
        // Verified inside the loop, so that a message that did not come is reported under the name
        // of its case.
        prompts.verify();
        // A failed print must not leave a document open behind it.
        EXPECT_FALSE(devices.Printer->DocumentOpen());
    }
}

TEST_F(DrawerWindow, ALockedCashierCanMoveButNotEraseTypeOrZero) {
    st.Settings.AuthLevels[0] = 1;  // protection on
    st.Settings.AuthLevels[AuthFunction::ChangeDrawerTotals] = 5;
    // One level below the required 5, so the window opens locked.
    st.Cashier.Level = 4;
    prompts.ExpectBox("Required Authorization Level = 5");
    show([](Drawer& w) {
        EXPECT_TRUE(w.locked());
        w.command5_Click();  // Erase
        w.Tnumber1_Click(7);
        w.Tnumber1_Click(11);  // "<<"
        ui::SendKeys("9{BS}");
        EXPECT_EQ(w.Text1[0]->text(), "330.00");
        // Keys 12 to 15 only move between boxes or within one, so they go on working while the
        // window is locked.
        w.Tnumber1_Click(13);  // the next box
        EXPECT_EQ(w.CurrentBox, 1);
        EXPECT_EQ(w.Text1[1]->text(), "0.00");
        w.Tnumber1_Click(12);  // back
        EXPECT_EQ(w.CurrentBox, 0);
        w.Tnumber1_Click(14);  // caret left and right
        w.Tnumber1_Click(15);
        EXPECT_EQ(w.Text1[0]->text(), "330.00");
        ui::SendKeys("{F5}");  // Zero All: refused
        EXPECT_EQ(w.Text1[1]->text(), "0.00");
        // Zero All switches the print button off, so a button still enabled shows that nothing was
        // zeroed.
        EXPECT_TRUE(w.command3->isEnabled());
        ui::SendKeys("~");
    });
    EXPECT_EQ(drawer()[0], M("350.00"));
    EXPECT_EQ(auditEvents(kChanged), 0);
}

TEST_F(DrawerWindow, ZeroAllThenUndoSavesNothingAndThenOKLeavesOnlyTheCashInTheDrawer) {
    // A second station's row, to show at the end that zeroing touches only the station's own.
    drawerRow("OTHER", "10");
    show([](Drawer& w) {
        // The 7 is typed into the check box first, so Zero All has an unsaved entry to wipe as
        // well as the stored amounts. Cash goes to the starting cash of 100.00, not to zero.
        ui::SendKeys("{DOWN}7{F5}");
        EXPECT_EQ(w.Text1[0]->text(), "100.00");
        EXPECT_EQ(w.Text1[1]->text(), "0.00");
        EXPECT_EQ(w.Label5->text(), "0.00");
        EXPECT_FALSE(w.command3->isEnabled());
        EXPECT_EQ(w.command2->text(), "&Undo");
        ui::Click(w.command2);
    });
    // Zeroing changed only the screen. After Undo the row still holds the gross cash and the paid
    // out amount, and the 7 is gone too.
    EXPECT_EQ(drawer()[0], M("350.00"));
    EXPECT_EQ(drawer()[12], M("20.00"));
    // The button does the same as F5, and this time Enter saves it.
    show([](Drawer& w) { ui::Click(w.command4); ui::SendKeys("~"); });
    const auto row = drawer();
    EXPECT_EQ(row[0], M("100.00"));
    // Slot 12, the paid out amount, is cleared as well, so the stored cash is 100.00 with nothing
    // added.
    for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i], Money()) << i;
    // Only the saved zeroing is logged; the undone one left no event.
    EXPECT_EQ(auditEvents(kChanged), 1);
    EXPECT_EQ(drawer("OTHER")[0], M("10"));
}

// Zero All with a misc32.tvy found not to read whole: the file is read again; while it stays cut short the
// drawer is not zeroed (its starting cash is not known), once repaired its starting cash goes in the cash box.
TEST_F(DrawerWindow, ZeroAllWhileTheStartingCashDoesNotReadWholeIsRefusedUntilRepaired) {
    const std::string misc = data + "/misc32.tvy";
    // Three items only, so reading stops at item 4. The starting cash of 150 is there to be read,
    // but a file that is cut short counts as unknown as a whole.
    testsupport::WriteBytes(misc, " 150 \r\n 500.25 \r\nSpringfield\r\n");
    // Marks the settings as not read whole, which is what makes Zero All read the file again.
    st.SettingsHealth.MiscUnread = true;
    // Two boxes come in this order: the reading reports the damaged file, then Zero All reports
    // its refusal.
    prompts.ExpectBox(misc +
                      " is damaged: it ends before its 12 items (at item 4).  It has been left as it is.\n\nWhat it "
                      "holds (the drawer's starting cash, the credit limit of new customers, the store's city, state "
                      "and zip, the pole display's lines, the open text captions and the names of the user defined "
                      "tenders) is not in effect until it is repaired.");
    prompts.ExpectBox("The drawer totals were not zeroed: " + misc +
                      " does not read whole, and the drawer's starting cash it holds, which Zero All leaves in the "
                      "cash box, is not known.  Repair it, then zero the drawer again.")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Exclamation);
    show([](Drawer& w) {
        ui::SendKeys("{F5}");
        EXPECT_EQ(w.Text1[0]->text(), "330.00");
        EXPECT_TRUE(w.command3->isEnabled());
        ui::SendKeys("~");
    });
    prompts.verify();
    EXPECT_EQ(drawer()[0], M("350.00"));
    EXPECT_EQ(drawer()[12], M("20.00"));
    EXPECT_EQ(auditEvents(kChanged), 0);

    // Twelve items now: five with text and seven blank lines, which count as items too.
    testsupport::WriteBytes(misc, " 150 \r\n 500.25 \r\nSpringfield\r\nIL\r\n62701\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    show([](Drawer& w) {
        ui::SendKeys("{F5}");
        EXPECT_EQ(w.Text1[0]->text(), "150.00");
        ui::SendKeys("~");
    });
    // A complete reading clears the mark, and the row gets the 150.00 from the file instead of the
    // earlier 100.00.
    EXPECT_FALSE(st.SettingsHealth.MiscUnread);
    EXPECT_EQ(drawer()[0], M("150.00"));
}

// ---- two stations ----


// A close of the registers on another station while the window is open: OK writes only what the cashier
// changed onto the fresh row.
TEST_F(DrawerWindow, ACloseOnAnotherStationMeanwhileStaysAndOnlyTheChangedSlotIsWritten) {
    show([this](Drawer&) {
        testsupport::Child other("drawer_clear", {data});
        // Waiting for the child to end makes sure its clearing is stored before the cashier
        // presses OK here.
        ASSERT_EQ(other.wait(), 0);
        ui::SendKeys("{DOWN}12~");
    });
    auto row = drawer();
    // 100.00 comes from the other station's clearing. Writing back the whole row as loaded would
    // have restored 350.00.
    EXPECT_EQ(row[0], M("100.00"));
    EXPECT_EQ(row[1], M("12.00"));
    EXPECT_EQ(row[12], Money());
    // The cash box changed instead: the typed cash plus the fresh paid out (0, not the 20.00 shown).
    drawerRow("TILL2", "350.00", "0", "20.00");
    // The window works on the row of the station's own name, so the second half runs on a fresh
    // row.
    st.Station.ComputerName = "TILL2";
    show([this](Drawer&) {
        testsupport::Child other("drawer_clear", {data});
        ASSERT_EQ(other.wait(), 0);
        ui::SendKeys("{BS}{BS}{BS}{BS}{BS}{BS}300~");
    });
    row = drawer("TILL2");
    // 300.00 typed plus 0 paid out; the 20.00 still on screen would have made it 320.00.
    EXPECT_EQ(row[0], M("300.00"));
    EXPECT_EQ(row[1], Money());
    EXPECT_EQ(row[12], Money());
}

// ---- every station's report ----

struct AllDrawers : DrawerWindow {
    void printAll() {
        // A fatal assertion returns only from this helper, which is why it has to be void. The
        // drawers table must be open before the rows are read and is expected to be closed again
        // afterwards.
        ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
        PrintAllDrawers(st, devices, ReadAllDrawers(st));
        EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
    }
};

TEST_F(AllDrawers, OnlyStationsWithActivityArePrintedWithoutACut) {
    // Exactly the starting cash and nothing else counts as no activity. TILL3 has the same cash,
    // but its 5.00 paid out is enough to get it printed.
    drawerRow("TILL2", "100.00");
    drawerRow("TILL3", "100.00", "0", "5.00");
    printAll();
    ASSERT_EQ(recording->jobs.size(), 2u);  // TILL1 and TILL3
    EXPECT_EQ(printed().find("Computer Name: TILL2"), std::string::npos);
    EXPECT_NE(printed().find("Computer Name: TILL3"), std::string::npos);
    EXPECT_NE(printed().find("  (Cash Paid Out:  5.00)"), std::string::npos);
    // No cut is sent although the fixture sets a cut command.
    EXPECT_EQ(cuts(), 0u);
    // TILL1 comes first, and its report is the same text the window prints.
    EXPECT_EQ(printed().substr(0, Report().size()), Report());
}

TEST_F(AllDrawers, NoActivityAnywhereSaysSo) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    // Clearing brings TILL1 down to its starting cash, and TILL2 is then added with just that
    // amount, so neither has anything to report.
    DrawersClear(st);
    drawerRow("TILL2", "100.00");
    prompts.ExpectBox("All Drawers Were Empty--No Drawer Reports Printed")
        .title("No Drawer Activity to Print")
        .icon(ui::Icon::Information);
    printAll();
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(AllDrawers, AWideAmountKeepsEveryDigit) {
    st.Station.MoneyFormat = "$#,##0.00";
    st.TenderState.DrawerTotals.fill(Money());
    // The single-drawer report takes its amounts from these totals in memory, so no row has to be
    // stored.
    st.TenderState.DrawerTotals[1] = M("1234567890.12");
    PrintDrawer(st, devices, "TILL1", 0);
    // The amount is 17 characters, four more than its 13 columns. It takes the extra room from the
    // padding after the label, so the line still ends at column 34.
    EXPECT_NE(printed().find("Check:           $1,234,567,890.12\n"), std::string::npos) << printed();
}

}  // namespace
