// The Modify Receipt window on the settings cells in memory: what it shows of each layout, what its
// options, lists and arrows change, Cancel, the lists storing their choices when a key sets a button off,
// the printer and invoice windows it opens, "Defaults" and cell 142 across the real NewTransaction on
// the sample store, and the tender window's F6 and "Receipt" button that open it.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/print/recording.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/core/enums.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/settingsfiles.h"
#include "register/receipts/invoice.h"
#include "register/receipts/printselect.h"
#include "register/receipts/rcptselect.h"
#include "register/tender/tender.h"
#include "tests/register/receipts/printer_list.h"
#include "tests/register/receipts/receipt_cells.h"
#include "tests/register/tender/tender_till.h"

namespace {

using receipt_cells::Cells;
using receipt_cells::kOpening;
using receipt_cells::SetCells;
using receipt_cells::TwelveOf;

using receipts_test::PrinterOver;

// The copies list and statement list as shown: entry texts.
std::string copies(const Rcptselect& w) {
    return w.List1->currentItem() ? w.List1->currentItem()->text().toStdString() : "";
}
std::string statement(const Rcptselect& w) { return w.Combo1->currentText().toStdString(); }
// A copies entry chosen as a person does: the list takes the focus and the entry is selected.
void chooseCopies(Rcptselect& w, int copies) {
    w.List1->setFocus();
    ui::DoEvents();
    w.List1->setCurrentRow(copies - 1);
}
// A statement typed over the list's text.
void typeStatement(Rcptselect& w, const std::string& typed) {
    w.Combo1->setFocus();
    ui::DoEvents();
    w.Combo1->lineEdit()->selectAll();
    ui::TypeText(w.Combo1, typed);
}

class ModifyReceipt : public ::testing::Test {
protected:
    ModifyReceipt() {
        SetCells(st, kOpening);
        st.StationSettings.PrinterDevice = "Printer Not Selected";
        st.StationSettings.PrinterPort = "N/A";
    }
    // Opens the window; `inside` acts on it, and Cancel closes it unless `inside` did.
    void open(const std::function<void(Rcptselect&)>& inside, prn::Printer* printer = nullptr) {
        modals.Expect("Rcptselect", [inside](QDialog& d) {
            auto& w = static_cast<Rcptselect&>(d);
            inside(w);
            if (w.isVisible()) w.command2_Click();
        });
        ShowRcptselect(st, printer, nullptr);
    }

    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
};

TEST_F(ModifyReceipt, OpensOnTheStoredLayoutWithReceiptPrintingTurnedOn) {
    open([&](Rcptselect& w) {
        EXPECT_EQ(w.windowTitle(), "Modify Receipt ");
        EXPECT_EQ(w.SSOption[2]->text(), "0ff");  // written with a zero
        EXPECT_TRUE(w.SSOption[1]->isChecked());
        EXPECT_EQ(st.Settings.cell(SysDefCell::PrintReceipts), 1);
        EXPECT_TRUE(w.SSOption[3]->isChecked());
        EXPECT_TRUE(w.SSOption[6]->isChecked());
        EXPECT_TRUE(w.SSOption[10]->isChecked());
        ASSERT_EQ(w.List1->count(), 99);
        EXPECT_EQ(w.List1->item(0)->text(), " 1");
        EXPECT_EQ(w.List1->item(98)->text(), " 99");
        ASSERT_EQ(w.Combo1->count(), 27);
        EXPECT_EQ(w.Combo1->itemText(0), "None");
        EXPECT_EQ(w.Combo1->itemText(26), "Z");
        EXPECT_EQ(copies(w), " 2");
        EXPECT_EQ(statement(w), "A");
        EXPECT_FALSE(w.command1[3]->isEnabled());
        EXPECT_EQ(w.Label3->text().toStdString(), "Current Printer:  Printer Not Selected");
    });
}

TEST_F(ModifyReceipt, OpenThenCancelPutsAllTwelveCellsBackReceiptPrintingIncluded) {
    open([&](Rcptselect& w) {
        for (int option : {4, 7, 11}) ui::Click(w.SSOption[static_cast<size_t>(option)]);
        chooseCopies(w, 9);
        typeStatement(w, "q");
        ui::Click(w.SSOption[2]);
        EXPECT_NE(TwelveOf(st), kOpening);
        ui::SendKey(w.SSOption[2], ui::vbKeyEscape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(TwelveOf(st), kOpening);
}

struct LayoutCase {
    const char* name;
    int option;  // SSOption of the layout
    int layout;  // cell 100
    int format, copiesCell, statementCell;
    bool invoiceEnabled;  // "Invoice" once the layout is in invoice format
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ModifyReceiptLayout : public ModifyReceipt, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ModifyReceiptLayout, ShowsAndChangesTheCellsOfTheChosenLayoutOnly) {
    const LayoutCase& c = GetParam();
    open([&](Rcptselect& w) {
        ui::Click(w.SSOption[static_cast<size_t>(c.option)]);
        // The layout's own format, copies and statement file.
        EXPECT_EQ(w.SSOption[7]->isChecked(), kOpening.at(c.format) != 0);
        EXPECT_EQ(copies(w), " " + std::to_string(kOpening.at(c.copiesCell)));
        EXPECT_EQ(statement(w), std::string(1, static_cast<char>('A' - 1 + kOpening.at(c.statementCell))));
        EXPECT_EQ(w.command1[3]->isEnabled(), c.layout == 1);  // the tractor-fed layout opens in invoice format
        ui::Click(w.SSOption[6]);
        EXPECT_FALSE(w.command1[3]->isEnabled());
        chooseCopies(w, 3);
        typeStatement(w, "c");
        EXPECT_EQ(statement(w), "C");
        ui::Click(w.SSOption[7]);
        EXPECT_EQ(w.command1[3]->isEnabled(), c.invoiceEnabled);
        ui::Click(w.command1[0]);
        EXPECT_FALSE(w.isVisible());
    });
    Cells expected = kOpening;
    expected[100] = c.layout;
    expected[140] = 1;
    expected[c.format] = 1;
    expected[c.copiesCell] = 3;
    expected[c.statementCell] = 3;
    EXPECT_EQ(TwelveOf(st), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifyReceiptLayout,
    ::testing::Values(LayoutCase{"Tape", 3, 0, 72, 62, 71, false}, LayoutCase{"TractorFed", 4, 1, 99, 88, 97, true},
                      LayoutCase{"Laser", 5, 2, 125, 115, 124, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(ModifyReceipt, AStatementThatNamesNoEntryIsNone) {
    const std::pair<const char*, int> cases[] = {{"z", 26}, {"c", 3}, {"none", 0}, {"ab", 0}, {"7", 0}};
    for (bool byKey : {false, true}) {
        for (auto [typed, cell] : cases) {
            SCOPED_TRACE(std::string(typed) + (byKey ? ", Enter" : ", OK clicked"));
            open([&](Rcptselect& w) {
                typeStatement(w, typed);
                if (byKey) {
                    ui::SendKey(w.Combo1, ui::vbKeyReturn);
                } else {
                    ui::Click(w.command1[0]);
                }
                EXPECT_FALSE(w.isVisible());
            });
            EXPECT_EQ(st.Settings.cell(SysDefCell::TapeStatementFile), cell);
        }
    }
}

// A key that sets a button off while the copies list has the focus: the list's choice is in its cell
// before the button acts.
struct KeyCase {
    const char* name;
    int key;
    const char* window;  // the window the button opens ("" none)
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ModifyReceiptKeys : public ModifyReceipt, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ModifyReceiptKeys, TheCopiesListStoresItsChoiceBeforeTheButtonActs) {
    const KeyCase& c = GetParam();
    SetCells(st, {{100, 2}, {125, 1}});  // laser in invoice format: "Invoice" is enabled
    int seen = -1;
    open([&](Rcptselect& w) {
        if (*c.window) modals.Expect(c.window, [&](QDialog& d) {
            seen = st.Settings.cell(SysDefCell::LaserCopies);
            d.reject();
        });
        w.List1->setFocus();
        ui::DoEvents();
        ui::SendKey(w.List1, ui::vbKeyDown);
        ui::SendKey(w.List1, ui::vbKeyDown);
        EXPECT_EQ(copies(w), " 8");
        ui::SendKey(w.List1, c.key);
        if (*c.window) {
            EXPECT_EQ(seen, 8);
        }
    });
    if (c.key == ui::vbKeyReturn) {
        EXPECT_EQ(st.Settings.cell(SysDefCell::LaserCopies), 8);
    }
    EXPECT_EQ(prompts.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifyReceiptKeys,
                         ::testing::Values(KeyCase{"EnterForOk", ui::vbKeyReturn, ""},
                                           KeyCase{"F2ForPrinter", ui::vbKeyF2, "printselect"},
                                           KeyCase{"F4ForInvoice", ui::vbKeyF4, "Invoice"}),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(ModifyReceipt, F4WhileInvoiceIsDisabledOnlyBeeps) {
    open([&](Rcptselect& w) {
        ASSERT_FALSE(w.command1[3]->isEnabled());
        ui::SendKey(w.List1, ui::vbKeyF4);
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(modals.history().size(), 1u);
}

TEST_F(ModifyReceipt, TheArrowsMoveTheListLeftLastAndNothingElse) {
    open([&](Rcptselect& w) {
        chooseCopies(w, 2);
        ui::Click(w.Tnumber1[1]);  // down: the copies list, left for the arrow, is the one it moves
        EXPECT_EQ(QApplication::focusWidget(), w.List1);
        EXPECT_EQ(w.ListMarker, 0);
        EXPECT_EQ(copies(w), " 3");
        ui::Click(w.Tnumber1[1]);
        EXPECT_EQ(copies(w), " 4");
        typeStatement(w, "b");
        ui::Click(w.Tnumber1[0]);  // up: the statement list, left last
        EXPECT_EQ(statement(w), "A");
        EXPECT_EQ(st.Settings.cell(SysDefCell::TapeCopies), 4);
        // A choice of an option, or a click on the window's background, forgets the list.
        ui::Click(w.SSOption[10]);
        ui::Click(w.Tnumber1[1]);
        EXPECT_EQ(statement(w), "A");
        EXPECT_EQ(copies(w), " 4");
        w.Combo1->setFocus();
        ui::DoEvents();
        w.SSOption[10]->setFocus();  // leaving the list names it...
        ui::DoEvents();
        EXPECT_EQ(w.ListMarker, 1);
        ui::test::MousePress(&w, QPointF(2, 2));  // ...and the background forgets it
        EXPECT_EQ(w.ListMarker, 0);
        ui::Click(w.Tnumber1[0]);
        EXPECT_EQ(statement(w), "A");
        ui::Click(w.command1[0]);
    });
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeCopies), 4);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeStatementFile), 1);
}

TEST_F(ModifyReceipt, PrinterOpensThePrinterSelectionAndShowsTheChoice) {
    auto printer = PrinterOver({{"Office", "ipp://office", "", true}, {"Receipt", "usb://a", "", false}});
    open([&](Rcptselect& w) {
        modals.Expect("printselect", [](QDialog& d) {
            auto& p = static_cast<printselect&>(d);
            p.List1->setCurrentRow(2);
            p.command1_Click();
        });
        ui::Click(w.command1[1]);
        EXPECT_EQ(w.Label3->text().toStdString(), "Current Printer:  Receipt on usb://a");
        EXPECT_TRUE(w.isVisible());
    }, printer.get());
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Receipt");
    EXPECT_EQ(printer->Port(), "usb://a");
}

TEST_F(ModifyReceipt, InvoiceOpensTheInvoiceLinesOfAnInvoiceLayout) {
    SetCells(st, {{100, 1}});
    open([&](Rcptselect& w) {
        modals.Expect("Invoice", [](QDialog& d) {
            auto& i = static_cast<Invoice&>(d);
            i.Text1[0]->setText("Terms: COD");
            i.vaBtn1_Click(0);
        });
        ui::Click(w.command1[3]);
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(st.Settings.Captions[5], "Terms: COD");
}

// ---- on the sample store: the stored settings and the next transaction ----

struct StoredSettings : till::Till {
    // The station's stored receipt settings: tape, one copy of each layout, receipt printing off.
    void SetUp() override {
        till::Till::SetUp();
        stationCells({{SysDefCell::TapeCopies, 1}, {SysDefCell::TractorCopies, 1}, {SysDefCell::LaserCopies, 1},
                      {SysDefCell::TractorStatementFile, 2}});
        ASSERT_TRUE(GetSystemDefaults(st, 1));
        stored = TwelveOf(st);
    }
    void modify(const std::function<void(Rcptselect&)>& inside) {
        modals.Expect("Rcptselect", [inside](QDialog& d) { inside(static_cast<Rcptselect&>(d)); });
        ShowRcptselect(st, nullptr, nullptr);
    }
    Cells stored;
};

TEST_F(StoredSettings, NoKeepsTheLayoutAndCopiesForTheNextTransactionsAndYesBringsTheStoredOnesBack) {
    modify([&](Rcptselect& w) {
        ui::Click(w.SSOption[4]);
        chooseCopies(w, 3);
        ui::Click(w.SSOption[11]);
        ui::Click(w.command1[0]);
    });
    ASSERT_EQ(st.Settings.cell(SysDefCell::KeepReceiptChanges), 1);
    for (int sale = 0; sale < 2; ++sale) {
        NewTransaction(st, *cr, 0);
        EXPECT_EQ(st.Settings.cell(SysDefCell::DefaultReceiptType), 1);
        EXPECT_EQ(st.Settings.cell(SysDefCell::TractorCopies), 3);
    }
    modify([&](Rcptselect& w) {
        EXPECT_TRUE(w.SSOption[11]->isChecked());
        ui::Click(w.SSOption[10]);
        ui::Click(w.command1[0]);
    });
    EXPECT_EQ(st.Settings.cell(SysDefCell::KeepReceiptChanges), 0);
    NewTransaction(st, *cr, 0);
    EXPECT_EQ(TwelveOf(st), stored);
}

TEST_F(StoredSettings, DefaultsShowsTheStoredSettingsAgain) {
    st.Settings.Captions[5] = "Edited";
    modify([&](Rcptselect& w) {
        ui::Click(w.SSOption[5]);
        ui::Click(w.SSOption[7]);
        chooseCopies(w, 5);
        typeStatement(w, "d");
        ui::Click(w.SSOption[11]);
        ui::SendKey(w.Combo1, ui::vbKeyF3);
        EXPECT_EQ(TwelveOf(st), stored);
        EXPECT_TRUE(w.SSOption[2]->isChecked());  // "0ff", as stored
        EXPECT_TRUE(w.SSOption[3]->isChecked());
        EXPECT_TRUE(w.SSOption[6]->isChecked());
        EXPECT_TRUE(w.SSOption[10]->isChecked());
        EXPECT_EQ(copies(w), " 1");
        EXPECT_EQ(statement(w), "None");
        EXPECT_FALSE(w.command1[3]->isEnabled());
        ui::Click(w.SSOption[4]);
        EXPECT_EQ(statement(w), "B");
        ui::Click(w.command1[0]);
    });
    EXPECT_EQ(st.Settings.Captions[5], "Edited");  // "Defaults" leaves the invoice lines alone
}

// ---- the tender window opens it ----

struct TenderReceiptKey : till::TenderingTill {
    // A mug rung up, then the tender window with the part inside it.
    void mugInTender(const std::function<void(Tender&)>& inside, bool direct = false) {
        enter("1001");
        tender(inside, direct);
    }
    int opened(const std::string& name) const {
        int n = 0;
        for (const std::string& w : modals.history()) n += w == name;
        return n;
    }
};

TEST_F(TenderReceiptKey, F6AndTheReceiptButtonOpenItOnceAndTheTenderShowsTheNewCopies) {
    const std::function<void(Tender&)> presses[] = {
        [](Tender& t) { ui::SendKey(t.Text1[0], ui::vbKeyF6); },
        [](Tender& t) { ui::Click(t.vaBtn[6]); },
    };
    for (const auto& press : presses) {
        mugInTender([&](Tender& t) {
            modals.Expect("Rcptselect", [](QDialog& d) {
                auto& w = static_cast<Rcptselect&>(d);
                chooseCopies(w, 3);
                ui::Click(w.command1[0]);
            });
            press(t);
            EXPECT_EQ(st.ReceiptCopies, 3);
            EXPECT_EQ(t.Label9->text().toStdString().rfind("3 copy(s)   (currently ", 0), 0u);
        });
    }
    EXPECT_EQ(opened("Rcptselect"), 2);
    EXPECT_EQ(opened("Tender"), 2);
}

TEST_F(TenderReceiptKey, ACashierWithoutTheRightGetsAccessDeniedAndNoWindow) {
    st.Settings.AuthLevels[0] = 1;
    st.Settings.AuthLevels[AuthFunction::ChangeDefaultReceipt] = 5;
    mugInTender([&](Tender& t) {
        prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
        ui::SendKey(t.Text1[0], ui::vbKeyF6);
    });
    EXPECT_EQ(opened("Rcptselect"), 0);
}

}  // namespace
