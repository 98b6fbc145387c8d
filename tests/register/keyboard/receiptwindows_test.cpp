// The keyboard register's printer choice and receipt window, opened from `Selvo` as a cashier opens them:
// File "&Select Printer" over a fixed list of installed printers (the entry it opens on, what Enter, a
// double click and Esc leave in the station's settings, the first 25 printers only); the receipt window
// from File "View or Print Past &Receipts", from the recall key's choice 4 and from the tender's F7,
// locked with its "Printing...." notice hidden, and F2 printing the receipt on screen; both fit 640 by 480.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/print/recording.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/core/enums.h"
#include "register/receipts/printselect.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/receiptwin.h"
#include "register/receipts/reprint.h"
#include "register/sales/tpast.h"
#include "register/sales/wo.h"
#include "tests/register/receipts/printer_list.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/support/support.h"

namespace {

const std::vector<prn::PrinterInfo> kInstalled = {
    {"Office", "ipp://office", "", true}, {"Receipt", "usb://a", "", false}, {"Receipt", "/dev/ttyS0", "", false}};

using receipts_test::PrintedTexts;

// The keyboard register signed on to the sample store.
struct SelvoReceipts : till::Till {
    SelvoReceipts() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    // The station's installed printers, each printing on the fixture's recording; the station's own
    // printer is `device` on `port`.
    void installed(std::vector<prn::PrinterInfo> printers, const std::string& device, const std::string& port) {
        cr->devices().Printer = std::make_unique<prn::Printer>(
            [rec = recording](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
                return std::make_unique<prn::RecordingBackend>(rec);
            },
            std::move(printers));
        st.StationSettings.PrinterDevice = device;
        st.StationSettings.PrinterPort = port;
    }
    // File "&Select Printer" with the window answered by `act`.
    void selectPrinter(const std::function<void(printselect&)>& act) {
        modals.Expect("printselect", [act](QDialog& d) { act(static_cast<printselect&>(d)); });
        cr->menufilearray_Click(0);
        modals.verify();
    }
    // The past number typed into the keyboard TPast window and entered.
    void pastNumber(const std::string& typed) {
        modals.Expect("TPast", [typed](QDialog& d) {
            auto& w = static_cast<TPast&>(d);
            ui::TypeText(w.Text1, typed);
            ui::SendKey(w.Text1, ui::vbKeyReturn);
        });
    }
    void expectReceipt(const std::function<void(receipt&)>& act) {
        modals.Expect("receipt", [act](QDialog& d) { act(static_cast<receipt&>(d)); });
    }
    std::string lastReceiptFile() const { return testsupport::ReadBytes(files::ResolvePath(LastReceiptPath(st))); }
};

// ---- the printer choice ----------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    std::string device, port;  // the station's printer when the window opens
    int startRow;              // the entry it opens on
    std::function<void(printselect&)> act;
    int chosen;                // the entry stored; -1: nothing changes
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

struct SelvoPrinterChoice : SelvoReceipts, ::testing::WithParamInterface<CloseCase> {};

TEST_P(SelvoPrinterChoice, FileSelectPrinterStoresTheChosenEntryOnEnterAndDoubleClickOnly) {
    const CloseCase& c = GetParam();
    installed(kInstalled, c.device, c.port);
    const std::string current = cr->devices().Printer->Port();
    selectPrinter([&](printselect& w) {
        EXPECT_EQ(w.windowTitle(), "Select Printer");
        EXPECT_EQ(w.Tnumber1[0], nullptr) << "no arrow buttons";
        EXPECT_EQ(w.Tnumber1[1], nullptr);
        ASSERT_EQ(w.List1->count(), 5);
        EXPECT_EQ(w.List1->item(0)->text(), "Printer Not Selected");
        EXPECT_EQ(w.List1->item(2)->text(), "Receipt on usb://a");
        EXPECT_EQ(w.List1->item(4)->text(), "Print to File (PDF)");
        EXPECT_EQ(w.List1->currentRow(), c.startRow);
        EXPECT_EQ(QApplication::focusWidget(), w.List1);
        c.act(w);
    });
    EXPECT_TRUE(prompts.shown().empty());
    if (c.chosen < 0) {
        EXPECT_EQ(st.StationSettings.PrinterDevice, c.device);
        EXPECT_EQ(st.StationSettings.PrinterPort, c.port);
        EXPECT_EQ(cr->devices().Printer->Port(), current);
        return;
    }
    const prn::PrinterInfo& p = kInstalled[static_cast<size_t>(c.chosen - 1)];
    EXPECT_EQ(st.StationSettings.PrinterDevice, p.deviceName);
    EXPECT_EQ(st.StationSettings.PrinterPort, p.port);
    EXPECT_EQ(cr->devices().Printer->Port(), p.port) << "the chosen printer is the current one";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelvoPrinterChoice,
    ::testing::Values(
        CloseCase{"DownThenEnter", "Receipt", "usb://a", 2,
                  [](printselect& w) {
                      ui::SendKey(w.List1, ui::vbKeyDown);
                      EXPECT_EQ(w.List1->currentRow(), 3);
                      ui::SendKey(w.List1, ui::vbKeyReturn);
                  },
                  3},
        CloseCase{"UpThenEnter", "Receipt", "/dev/ttyS0", 3,
                  [](printselect& w) {
                      ui::SendKey(w.List1, ui::vbKeyUp);
                      ui::SendKey(w.List1, ui::vbKeyUp);
                      ui::SendKey(w.List1, ui::vbKeyReturn);
                  },
                  1},
        CloseCase{"DoubleClick", "Office", "ipp://office", 1,
                  [](printselect& w) {
                      QListWidget* list = w.List1;
                      ui::test::MouseDoubleClick(list->viewport(), list->visualItemRect(list->item(2)).center());
                  },
                  2},
        CloseCase{"EscapeAfterDown", "Receipt", "usb://a", 2,
                  [](printselect& w) {
                      ui::SendKey(w.List1, ui::vbKeyDown);
                      ui::SendKey(w.List1, ui::vbKeyEscape);
                  },
                  -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Thirty installed printers: the first 25 are listed; the station's printer, the 26th, is not, so entry 0
// is selected and Enter stores "Printer Not Selected", leaving the current printer as it was.
TEST_F(SelvoReceipts, MoreThan25PrintersListTheFirst25AndAnUnlistedStationPrinterLeavesEntry0) {
    std::vector<prn::PrinterInfo> thirty;
    for (int i = 1; i <= 30; ++i) thirty.push_back({"P" + std::to_string(i), "usb://" + std::to_string(i), "", i == 1});
    installed(thirty, "P26", "usb://26");
    selectPrinter([](printselect& w) {
        ASSERT_EQ(w.List1->count(), 27);
        EXPECT_EQ(w.List1->item(25)->text(), "P25 on usb://25");
        EXPECT_EQ(w.List1->item(26)->text(), "Print to File (PDF)");
        EXPECT_EQ(w.List1->currentRow(), 0);
        ui::SendKey(w.List1, ui::vbKeyReturn);
    });
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Printer Not Selected");
    EXPECT_EQ(st.StationSettings.PrinterPort, "N/A");
    EXPECT_EQ(cr->devices().Printer->Port(), "usb://1");
}

// ---- the receipt window ----------------------------------------------------------------------------------

struct Opening {
    const char* name;
    std::function<void(SelvoReceipts&)> open;  // what the cashier does
    std::function<void(SelvoReceipts&)> before = {};  // the windows that come before the past number's
};

void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

struct SelvoPastReceipt : SelvoReceipts, ::testing::WithParamInterface<Opening> {};

// The receipt of 3012 opens locked, its notice hidden, and F2 prints the text on screen in the station's
// receipt type: it goes to the last-receipt file and the recording printer, and the window closes with 0.
TEST_P(SelvoPastReceipt, OpensTheFiledReceiptLockedAndF2PrintsIt) {
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 1;
    st.Settings.Cells[SysDefCell::TractorReverse] = 0;
    st.Settings.Cells[SysDefCell::TractorAdvance] = 0;
    recording->jobs.clear();
    std::string shown;
    const Opening& way = GetParam();
    if (way.before) way.before(*this);
    pastNumber("3012");
    expectReceipt([&](receipt& w) {
        EXPECT_EQ(w.windowTitle(), "Receipt PreView");
        EXPECT_EQ(w.Data1Caption->text(), "003012");
        EXPECT_NE(w.Text1->toPlainText().indexOf("#003012"), -1);
        EXPECT_TRUE(w.Text1->isReadOnly());
        EXPECT_FALSE(w.mnuAllowEditing->isChecked());
        EXPECT_FALSE(w.Frame1->isVisible());
        EXPECT_TRUE(w.mnuReceiptType[1]->isChecked());
        shown = w.ReceiptText();
        ui::SendKey(&w, ui::vbKeyF2);
        EXPECT_FALSE(w.isVisible());
    });
    way.open(*this);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(lastReceiptFile(), shown + "\r\n");
    const std::vector<std::string> printed = PrintedTexts(*recording);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "   #003012          "), printed.end());
    EXPECT_EQ(st.Settings.cell(SysDefCell::DefaultReceiptType), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SelvoPastReceipt,
    ::testing::Values(
        Opening{"FileViewOrPrintPastReceipts", [](SelvoReceipts& t) { t.cr->menufilearray_Click(2); }},
        Opening{"RecallChoice4", [](SelvoReceipts& t) { ui::SendKey(t.cr->Text1, ui::vbKeyF6); },
                [](SelvoReceipts& t) { t.modals.Expect("Recall", [](QDialog&) { ui::SendKeys("{F4}"); }); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A number under which no receipt is filed: no window, "Could not Find Past Transaction: " and the number.
TEST_F(SelvoReceipts, APastNumberWithoutAReceiptOpensNoWindow) {
    pastNumber("1000");
    prompts.ExpectBox("Could not Find Past Transaction: 001000").title("Selvo\u00ae POS Cash Register");
    cr->menufilearray_Click(2);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
}

// The tender's F7 with "print" chosen in the work-order window: the receipt window opens on the receipt
// just filed under the sale's own number; F2 prints it and the transaction is stored.
TEST_F(SelvoReceipts, TheTendersF7OpensTheStoredTicketsReceiptAndF2PrintsIt) {
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 0;
    auto* t = new RecordingTender(st, *cr, cr->devices(), cr.get());
    t->realFiling = true;
    t->realPreview = true;
    enter("1001");
    recording->jobs.clear();
    std::string number;
    modals.Expect("Tender", [&](QDialog&) {
        number = st.Numbering.NumberText;
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF2); });
        expectReceipt([&](receipt& r) {
            EXPECT_EQ(r.Data1Caption->text().toStdString(), number);
            EXPECT_TRUE(r.Text1->isReadOnly());
            EXPECT_FALSE(r.Frame1->isVisible());
            ui::SendKey(&r, ui::vbKeyF2);
        });
        modals.Expect("Trecorded", [](QDialog& d) { d.accept(); });
        ui::SendKey(t->Text1[0], ui::vbKeyF7);
        if (t->isVisible()) t->Command2_Click();
    });
    ui::SendKey(cr->Text1, ui::vbKeyF8);
    modals.verify();
    ASSERT_GE(t->calls.size(), 2u);
    EXPECT_EQ(t->calls[0], "file 0 open");
    EXPECT_EQ(t->calls[1], "preview");
    const std::vector<std::string> printed = PrintedTexts(*recording);
    EXPECT_NE(std::find_if(printed.begin(), printed.end(),
                           [&](const std::string& line) { return line.find("#" + number) != std::string::npos; }),
              printed.end())
        << "the ticket printed from the receipt window";
    EXPECT_EQ(lines(), 0) << "the transaction was stored";
}

// ---- a 640 x 480 screen -----------------------------------------------------------------------------------

struct SelvoReceiptsSmallScreen : till::OnScreenOf<SelvoReceipts> {};

TEST_F(SelvoReceiptsSmallScreen, BothWindowsFitAndAreCentred) {
    installed(kInstalled, "Office", "ipp://office");
    selectPrinter([](printselect& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        w.command2_Click();
    });
    pastNumber("3012");
    expectReceipt([](receipt& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        w.command2_Click();
    });
    cr->menufilearray_Click(2);
    modals.verify();
    EXPECT_EQ(st.DialogExchange.DialogResult, -12);
}

}  // namespace
