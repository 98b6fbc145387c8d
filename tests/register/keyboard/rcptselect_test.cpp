// The keyboard register's Modify Receipt window and its invoice lines window: the copies typed into a box
// and checked as it is left or as OK acts at once, the statement list stored by OK while it has the focus,
// F4 beeping while "Invoice" is disabled, receipt printing shown as it stands, Cancel putting all twelve
// cells back; the invoice lines without keys or highlight; the keyboard tender's F6 opening the window
// after the rights check; both windows on a 640 x 480 screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "common/enums.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "platform/ui/touchpads.h"
#include "register/core/enums.h"
#include "register/receipts/invoice.h"
#include "register/receipts/rcptselect.h"
#include "register/tender/tender.h"
#include "tests/register/receipts/receipt_cells.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/tender/tender_till.h"

namespace {

using receipt_cells::Cells;
using receipt_cells::kOpening;
using receipt_cells::SetCells;
using receipt_cells::TwelveOf;

std::string RcptselectStr(const QString& s) { return s.toStdString(); }

class KeyboardModifyReceipt : public ::testing::Test {
protected:
    KeyboardModifyReceipt() {
        SetRegisterBuild(st, RegisterBuild::Keyboard);
        SetCells(st, kOpening);
        st.StationSettings.PrinterDevice = "Printer Not Selected";
        st.StationSettings.PrinterPort = "N/A";
        st.StationSettings.FocusColour = 0x00FFFF;  // yellow: blue 0, green 255, red 255
    }
    // Opens the window; `inside` acts on it, and Cancel closes it unless `inside` did.
    void open(const std::function<void(Rcptselect&)>& inside) {
        modals.Expect("Rcptselect", [inside](QDialog& d) {
            auto& w = static_cast<Rcptselect&>(d);
            inside(w);
            if (w.isVisible()) w.command2_Click();
        });
        ShowRcptselect(st, nullptr, nullptr);
        modals.verify();
    }
    static void typeCopies(Rcptselect& w, const std::string& typed) {
        w.Text1->setFocus();
        ui::DoEvents();
        ui::SendKey(w.Text1, ui::vbKeyDelete);  // the selected entry
        ui::TypeText(w.Text1, typed);
    }

    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
};

TEST_F(KeyboardModifyReceipt, OpensWithACopiesBoxAndReceiptPrintingAsCell140HoldsIt) {
    for (int printing : {0, 1}) {
        SCOPED_TRACE(printing);
        st.Settings.Cells[SysDefCell::PrintReceipts] = static_cast<uint8_t>(printing);
        open([&](Rcptselect& w) {
            EXPECT_EQ(w.List1, nullptr);
            for (ui::ColorButton* b : w.Tnumber1) EXPECT_EQ(b, nullptr);
            ASSERT_NE(w.Text1, nullptr);
            EXPECT_EQ(RcptselectStr(w.Text1->text()), "2");  // the tape layout's copies, as a plain number
            EXPECT_EQ(RcptselectStr(w.Text1->toolTip()), "1 to 99");
            EXPECT_EQ(w.SSOption[1]->isChecked(), printing == 1);
            EXPECT_EQ(w.SSOption[2]->isChecked(), printing == 0);
            EXPECT_EQ(st.Settings.cell(SysDefCell::PrintReceipts), printing);
            ui::Click(w.SSOption[4]);  // the tractor-fed layout shows its own copies
            EXPECT_EQ(RcptselectStr(w.Text1->text()), "4");
            ui::Click(w.command1[0]);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(st.Settings.cell(SysDefCell::PrintReceipts), printing);
        SetCells(st, kOpening);
    }
}

// ---- the copies box ----

struct CopiesCase {
    const char* typed;
    const char* shown;  // the box once left
    int stored;
};
void PrintTo(const CopiesCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class KeyboardCopies : public KeyboardModifyReceipt, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(KeyboardCopies, AreCheckedWhenTheBoxIsLeftAndWhenOkActsAtOnce) {
    const CopiesCase& c = GetParam();
    SetCells(st, {{100, 2}});  // the laser layout: copies in cell 115
    // Left for the statement list: the box shows and stores the checked entry, back on white.
    open([&](Rcptselect& w) {
        typeCopies(w, c.typed);
        EXPECT_NE(w.Text1->styleSheet().indexOf("#ffff00"), -1);  // highlighted while typed into
        w.Combo1->setFocus();
        ui::DoEvents();
        EXPECT_EQ(RcptselectStr(w.Text1->text()), c.shown);
        EXPECT_NE(w.Text1->styleSheet().indexOf("#ffffff"), -1);
        EXPECT_EQ(st.Settings.cell(SysDefCell::LaserCopies), c.stored);
        ui::Click(w.command1[0]);
    });
    EXPECT_EQ(st.Settings.cell(SysDefCell::LaserCopies), c.stored);
    // Typed, then OK at once: a click, Enter, and the button's action with the box still focused.
    const std::function<void(Rcptselect&)> oks[] = {
        [](Rcptselect& w) { ui::test::MouseClick(w.command1[0]); },
        [](Rcptselect& w) { ui::SendKey(w.Text1, ui::vbKeyReturn); },
        [](Rcptselect& w) { w.command1_Click(0); },
    };
    for (size_t k = 0; k < std::size(oks); ++k) {
        SCOPED_TRACE(k);
        st.Settings.Cells[SysDefCell::LaserCopies] = 6;
        open([&](Rcptselect& w) {
            typeCopies(w, c.typed);
            oks[k](w);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(st.Settings.cell(SysDefCell::LaserCopies), c.stored);
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeCopies), 2);  // the other layouts' left alone
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardCopies,
                         ::testing::Values(CopiesCase{"0", "1", 1}, CopiesCase{"100", "1", 1},
                                           CopiesCase{"abc", "1", 1}, CopiesCase{"", "1", 1},
                                           CopiesCase{"99", "99", 99}, CopiesCase{"12abc", "12", 12},
                                           CopiesCase{"$3", "3", 3}));

TEST_F(KeyboardModifyReceipt, CopiesTypedThenCancelLeaveTheCellAsItWas) {
    open([&](Rcptselect& w) {
        typeCopies(w, "9");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(TwelveOf(st), kOpening);
}

// ---- the statement list, Invoice, Cancel ----

TEST_F(KeyboardModifyReceipt, OkWithTheStatementListFocusedStoresItsPosition) {
    const std::function<void(Rcptselect&)> oks[] = {
        [](Rcptselect& w) { ui::SendKey(w.Combo1, ui::vbKeyReturn); },
        [](Rcptselect& w) { w.command1_Click(0); },
    };
    for (const auto& ok : oks) {
        SetCells(st, kOpening);
        open([&](Rcptselect& w) {
            w.Combo1->setFocus();
            ui::DoEvents();
            ui::SendKey(w.Combo1, ui::vbKeyDown);  // "A" to "B"
            ui::SendKey(w.Combo1, ui::vbKeyDown);
            EXPECT_EQ(RcptselectStr(w.Combo1->currentText()), "C");
            ok(w);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeStatementFile), 3);
        // A letter typed in small counts as its capital.
        open([&](Rcptselect& w) {
            w.Combo1->setFocus();
            ui::DoEvents();
            w.Combo1->lineEdit()->selectAll();
            ui::TypeText(w.Combo1, "q");
            ok(w);
        });
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeStatementFile), 17);
    }
}

TEST_F(KeyboardModifyReceipt, F4WhileInvoiceIsDisabledBeepsAndOpensNothing) {
    // Tape in invoice format, and the tractor-fed layout in standard format.
    for (const Cells& cells : {Cells{{100, 0}, {72, 1}}, Cells{{100, 1}, {99, 0}}}) {
        SetCells(st, cells);
        open([&](Rcptselect& w) {
            EXPECT_FALSE(w.command1[3]->isEnabled());
            ui::SendKey(w.Combo1, ui::vbKeyF4);
            EXPECT_TRUE(w.isVisible());
        });
    }
    EXPECT_EQ(prompts.beeps(), 2);
    EXPECT_EQ(modals.history().size(), 2u);  // the two Modify Receipt windows only
    // The laser layout in invoice format: F4 opens the invoice lines, no beep.
    SetCells(st, {{100, 2}, {125, 1}});
    open([&](Rcptselect& w) {
        modals.Expect("Invoice", [](QDialog& d) { d.reject(); });
        ui::SendKey(w.Combo1, ui::vbKeyF4);
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(prompts.beeps(), 2);
}

TEST_F(KeyboardModifyReceipt, CancelAfterChangingTwoTypesRestoresAllTwelveCells) {
    open([&](Rcptselect& w) {
        ui::Click(w.SSOption[1]);
        ui::Click(w.SSOption[4]);  // tractor-fed: standard format, 7 copies, "C"
        ui::Click(w.SSOption[6]);
        typeCopies(w, "7");
        w.Combo1->setFocus();
        ui::DoEvents();
        w.Combo1->lineEdit()->selectAll();
        ui::TypeText(w.Combo1, "c");
        ui::Click(w.SSOption[5]);  // laser: invoice format, 11 copies
        ui::Click(w.SSOption[7]);
        typeCopies(w, "11");
        ui::Click(w.SSOption[11]);
        Cells changed = kOpening;
        changed[140] = 1, changed[100] = 2, changed[142] = 1, changed[99] = 0, changed[88] = 7, changed[97] = 3,
        changed[125] = 1, changed[115] = 11;
        EXPECT_EQ(TwelveOf(st), changed);
        ui::SendKey(w.Text1, ui::vbKeyEscape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(TwelveOf(st), kOpening);
}

// ---- the invoice lines ----

class KeyboardInvoiceLines : public KeyboardModifyReceipt {
protected:
    void SetUp() override {
        st.Settings.Captions[5] = "Terms: net 30";
        st.Settings.Captions[6] = "PO 4471";
    }
    void openInvoice(const std::function<void(Invoice&)>& inside) {
        modals.Expect("Invoice", [inside](QDialog& d) {
            auto& w = static_cast<Invoice&>(d);
            inside(w);
            if (w.isVisible()) w.vaBtn1_Click(1);
        });
        ShowInvoice(st, nullptr);
        modals.verify();
    }
};

TEST_F(KeyboardInvoiceLines, LoadsWithoutPadsCapsKeyOrHighlightAndKeeps78Characters) {
    openInvoice([&](Invoice& w) {
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        for (ui::ColorButton* key : w.Tnumber1) EXPECT_EQ(key, nullptr);
        for (ui::ColorButton* key : w.Letters1) EXPECT_EQ(key, nullptr);  // the caps key among them
        EXPECT_EQ(RcptselectStr(w.Text1[0]->text()), "Terms: net 30");
        EXPECT_EQ(RcptselectStr(w.Text1[1]->text()), "PO 4471");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[0]);
        ui::SendKey(w.Text1[0], ui::vbKeyDown);
        EXPECT_EQ(QApplication::focusWidget(), w.Text1[1]);
        for (QLineEdit* box : w.Text1) EXPECT_EQ(RcptselectStr(box->styleSheet()), "");
        w.Text1[0]->setText(QString(100, 'x'));
        ui::SendKeys("{END} by air" + std::string(80, 'y') + "~");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(st.Settings.Captions[5], std::string(78, 'x'));
    EXPECT_EQ(st.Settings.Captions[6], ("PO 4471 by air" + std::string(80, 'y')).substr(0, 78));
    openInvoice([&](Invoice& w) {
        w.Text1[0]->setText("typed");
        ui::SendKey(w.Text1[0], ui::vbKeyEscape);
    });
    EXPECT_EQ(st.Settings.Captions[5], std::string(78, 'x'));
}

// ---- F6 in the keyboard tender ----

struct SelvoReceiptKey : till::TenderingTill {
    SelvoReceiptKey() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
    int opened(const std::string& name) const {
        int n = 0;
        for (const std::string& w : modals.history()) n += w == name;
        return n;
    }
};

TEST_F(SelvoReceiptKey, F6OpensTheWindowAndTheTenderShowsItsChoices) {
    ASSERT_EQ(st.Settings.cell(SysDefCell::PrintReceipts), 0);  // the sample station prints no receipts
    enter("1001");
    tender([&](Tender& t) {
        // Opened and closed: receipt printing stays off.
        modals.Expect("Rcptselect", [](QDialog& d) {
            auto& w = static_cast<Rcptselect&>(d);
            EXPECT_TRUE(w.SSOption[2]->isChecked());
            ui::SendKeys("~");
        });
        ui::SendKey(t.Text1[0], ui::vbKeyF6);
        EXPECT_EQ(RcptselectStr(t.Label9->text()), "Receipt Printing = OFF");
        // Printing turned on, 3 copies typed and Enter.
        modals.Expect("Rcptselect", [](QDialog& d) {
            auto& w = static_cast<Rcptselect&>(d);
            ui::Click(w.SSOption[1]);
            w.Text1->setFocus();
            ui::DoEvents();
            ui::SendKeys("3~");
        });
        ui::SendKey(t.Text1[0], ui::vbKeyF6);
        EXPECT_EQ(st.ReceiptCopies, 3);
        EXPECT_EQ(RcptselectStr(t.Label9->text()).rfind("3 copy(s)   (currently ", 0), 0u) << RcptselectStr(t.Label9->text());
    });
    EXPECT_EQ(opened("Rcptselect"), 2);
}

// The receipt line at the foot of the tender window: a station without a printer has none selected, and a
// PDF file in a deep folder shows by its name, the line ending before the OK button and its text whole in it.
TEST_F(SelvoReceiptKey, TheReceiptLineNamesThePrinterAndStaysClearOfTheButtons) {
    st.Settings.Cells[SysDefCell::PrintReceipts] = 1;
    const struct {
        const char* device;
        std::string port;
        const char* shown;
    } rows[] = {
        {"", "", "1 copy(s)   (currently Printer Not Selected)"},
        {"Print to File (PDF)", "/home/store/Documents/register receipts/front counter/receipt.pdf",
         "1 copy(s)   (currently Print to File (PDF) on receipt.pdf)"},
    };
    enter("1001");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shown);
        st.StationSettings.PrinterDevice = r.device;
        st.StationSettings.PrinterPort = r.port;
        tender([&](Tender& t) {
            const QString text = t.Label9->text();
            EXPECT_EQ(RcptselectStr(text), r.shown);
            EXPECT_LE(t.Label9->geometry().right(), t.command1->geometry().left()) << "clear of OK";
            EXPECT_LE(t.Label9->fontMetrics().horizontalAdvance(text), t.Label9->width()) << "whole in its place";
        });
    }
}

TEST_F(SelvoReceiptKey, F6WithoutTheRightGetsAccessDeniedAndNoWindow) {
    st.Settings.AuthLevels[0] = 1;
    st.Settings.AuthLevels[AuthFunction::ChangeDefaultReceipt] = 5;
    enter("1001");
    tender([&](Tender& t) {
        prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
        ui::SendKey(t.Text1[0], ui::vbKeyF6);
        EXPECT_TRUE(t.isVisible());
    });
    prompts.verify();
    EXPECT_EQ(opened("Rcptselect"), 0);
}

struct SelvoReceiptKeySmallScreen : till::OnScreenOf<SelvoReceiptKey> {};

TEST_F(SelvoReceiptKeySmallScreen, BothWindowsFitAndAreCentred) {
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 2;
    st.Settings.Cells[SysDefCell::LaserInvoiceDefault] = 1;
    enter("1001");
    tender([&](Tender& t) {
        modals.Expect("Rcptselect", [&](QDialog& d) {
            auto& w = static_cast<Rcptselect&>(d);
            till::ExpectFitsAndCentred(w, 640, 480);
            modals.Expect("Invoice", [](QDialog& i) {
                till::ExpectFitsAndCentred(i, 640, 480);
                i.reject();
            });
            ui::SendKey(w.Combo1, ui::vbKeyF4);
            w.command2_Click();
        });
        ui::SendKey(t.Text1[0], ui::vbKeyF6);
    });
    EXPECT_EQ(opened("Invoice"), 1);
}

}  // namespace
