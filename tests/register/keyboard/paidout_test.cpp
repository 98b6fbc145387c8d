// The keyboard register's cash paid out window opened from `Selvo`'s Actions menu and typed into as a
// cashier types: the amount box shows the money format, selects its text on entry and checks what was
// typed when it is left; OK records the PaidOut row, the sales rows and the drawer row in one transaction
// or nothing at all; F2 opens the drawer; the window fits 640 by 480.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/print/recording.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchpads.h"
#include "register/core/enums.h"
#include "register/payments/drawers.h"
#include "register/payments/paidoutwin.h"
#include "register/tender/sales.h"
#include "tests/register/payments/paidout_rows.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

const char* const kPaidOutEvent = "Cash Paid Out.";
const char* const kDrawerEvent = "Opened Cash Drawer from Cash Paid Out Window.";

QWidget* PaidoutFocus() { return QApplication::focusWidget(); }
std::string PaidoutStr(const QString& s) { return s.toStdString(); }

struct KeyboardPaidOut : till::Till {
    KeyboardPaidOut() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    void SetUp() override {
        till::Till::SetUp();
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        // This station's drawer: cash 350.00 with 20.00 paid out so far.
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        d.Execute("DELETE FROM [Drawers] WHERE [Computer Name] = ?", {db::Variant(st.Station.ComputerName)});
        d.Close();
        std::vector<std::pair<std::string, db::Variant>> row{{"Computer Name", st.Station.ComputerName}};
        for (const char* c : kDrawerColumns) row.emplace_back(c, Money());
        row[1 + TenderSlot::Cash].second = M("350");
        row[1 + TenderSlot::CashPaidOut].second = M("20");
        addRow(suite::fn::Drawers, "Drawers", row);
    }

    // Actions "&Cash Paid Out" with the window answered by `cashier`.
    void paidOut(std::function<void(PaidOut&)> cashier) {
        modals.Expect("PaidOut", [cashier](QDialog& d) { cashier(static_cast<PaidOut&>(d)); });
        cr->mnuoptionarray_Click(0);
        modals.verify();
    }

    std::vector<paidout_rows::Row> rows() { return paidout_rows::Rows(data); }
    std::array<Money, 3> salesPaidOut() { return paidout_rows::SalesPaidOut(data); }
    // This station's drawer row as stored, column by column ("NULL" for an empty one).
    std::vector<std::string> drawer() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Drawers] WHERE [Computer Name] = ?",
                                           {db::Variant(st.Station.ComputerName)}, db::dbOpenSnapshot);
        std::vector<std::string> row;
        if (!rs.Eof())
            for (const char* c : kDrawerColumns) row.push_back(rs(c).textOr("NULL"));
        d.Close();
        return row;
    }
    Money drawerAmount(size_t slot) { return *Money::parse(drawer().at(slot)); }
    int auditEvents(const std::string& line) {
        const std::string log = read(std::string(suite::fn::AuditLog));
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
    static void key(int code) { ui::SendKey(PaidoutFocus(), code); }
};

TEST_F(KeyboardPaidOut, TheAmountBoxShowsTheMoneyFormatAndWhatIsTypedDecidesWhatIsRecorded) {
    struct Case {
        const char* what;
        const char* format;
        std::function<void(PaidOut&)> cashier;
        const char* explanation;  // nullptr: nothing recorded
        const char* amount;
    };
    const std::string fortyOne = "Window cleaner for the front, paid in ca$h";
    const Case cases[] = {
        {"nothing typed", "########0.00", [](PaidOut&) { key(ui::vbKeyReturn); }, nullptr, nullptr},
        {"an explanation only", "$########0.00",
         [](PaidOut& w) {
             key(ui::vbKeyDown);
             EXPECT_EQ(PaidoutFocus(), w.Text1);
             ui::TypeText(w.Text1, "Stamps");
             key(ui::vbKeyReturn);
         },
         "Stamps", "0"},
        {"an amount only, Enter in its box", "########0.00",
         [](PaidOut& w) {
             ui::TypeText(w.Text2, "7.5");
             key(ui::vbKeyReturn);
         },
         "", "7.5"},
        {"an explanation over 40 characters", "########0.00",
         [&](PaidOut& w) {
             ui::TypeText(w.Text2, "5");
             key(ui::vbKeyDown);
             ui::TypeText(w.Text1, fortyOne);
             key(ui::vbKeyReturn);
         },
         "Window cleaner for the front, paid in ca", "5"},
    };
    for (const char* format : {"########0.00", "$########0.00"}) {
        SCOPED_TRACE(format);
        st.Station.MoneyFormat = format;
        paidOut([format](PaidOut& w) {
            const std::string zero = format[0] == '$' ? "$0.00" : "0.00";
            EXPECT_EQ(PaidoutFocus(), w.Text2);
            EXPECT_EQ(PaidoutStr(w.Text2->text()), zero);
            EXPECT_EQ(PaidoutStr(w.Text2->selectedText()), zero) << "typing replaces it";
            ui::TypeText(w.Text2, "$1,234.5");
            key(ui::vbKeyDown);
            EXPECT_EQ(PaidoutFocus(), w.Text1);
            EXPECT_EQ(PaidoutStr(w.Text2->text()), format[0] == '$' ? "$1234.50" : "1234.50");
            EXPECT_EQ(w.Amount, M("1234.5"));
            key(ui::vbKeyUp);
            EXPECT_EQ(PaidoutFocus(), w.Text2);
            EXPECT_EQ(PaidoutStr(w.Text2->selectedText()), PaidoutStr(w.Text2->text())) << "selected again on entry";
            key(ui::vbKeyReturn);
        });
        ASSERT_FALSE(rows().empty());
        EXPECT_EQ(rows().back().amount, M("1234.5"));
        EXPECT_EQ(rows().back().explanation, "");
    }
    size_t recorded = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st.Station.MoneyFormat = c.format;
        paidOut(c.cashier);
        ASSERT_NO_FATAL_FAILURE(paidout_rows::ExpectCase(rows(), recorded, c.explanation, c.amount));
    }
    EXPECT_EQ(drawerAmount(TenderSlot::CashPaidOut), M("2501.5"));  // 20 + 2 x 1234.5 + 7.5 + 5
    EXPECT_EQ(drawerAmount(TenderSlot::Cash), M("350"));
    EXPECT_EQ(auditEvents(kPaidOutEvent), 5);
    EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
    prompts.verify();
}

TEST_F(KeyboardPaidOut, F2OpensTheDrawerLeavingTheFocusAndF4AndF5DoNothing) {
    st.Settings.Cells[SysDefCell::DrawerType] = 3;  // the drawer character printed
    st.Settings.Cells[SysDefCell::DrawerAscii] = 7;
    st.Settings.Cells[SysDefCell::DrawerTimes] = 1;
    const std::array<Money, 3> sales = salesPaidOut();
    paidOut([this](PaidOut& w) {
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command4, nullptr) << "no Erase button";
        ui::TypeText(w.Text2, "12");
        for (int k : {ui::vbKeyF4, ui::vbKeyF5}) {
            key(k);
            EXPECT_EQ(PaidoutStr(w.Text2->text()), "12") << k;
        }
        key(ui::vbKeyF2);
        EXPECT_EQ(PaidoutFocus(), w.Text2);
        EXPECT_EQ(PaidoutStr(w.Text2->text()), "12") << "the box is not left";
        key(ui::vbKeyDown);
        ui::TypeText(w.Text1, "Ice");
        for (int k : {ui::vbKeyF4, ui::vbKeyF5, ui::vbKeyF2}) key(k);
        EXPECT_EQ(PaidoutFocus(), w.Text1);
        EXPECT_EQ(PaidoutStr(w.Text1->text()), "Ice");
        key(ui::vbKeyDown);
        EXPECT_EQ(PaidoutFocus(), w.command1);
        ui::Click(w.command3);  // the button as the mouse presses it: the same, the focus on the button
        EXPECT_EQ(PaidoutFocus(), w.command3);
        key(ui::vbKeyEscape);
    });
    ASSERT_EQ(recording->jobs.size(), 3u);
    for (const prn::RecordedJob& job : recording->jobs)
        EXPECT_EQ(std::get<prn::RecordedText>(job.pages.at(0).items.at(0)).text, "\x07");
    EXPECT_EQ(auditEvents(kDrawerEvent), 3);
    EXPECT_EQ(auditEvents(kPaidOutEvent), 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(salesPaidOut(), sales);
    EXPECT_EQ(drawerAmount(TenderSlot::CashPaidOut), M("20"));
    prompts.verify();
}

// Alt+O, as the keyboard delivers it, presses OK: the drawer's button does not share it.
TEST_F(KeyboardPaidOut, AltOPressesOk) {
    paidOut([](PaidOut& w) {
        ui::TypeText(w.Text2, "3");
        QTest::keyClick(PaidoutFocus(), Qt::Key_O, Qt::AltModifier);
        QTest::qWait(300);  // a button pressed by its shortcut clicks when its pressed look has shown
        if (w.isVisible()) {
            ADD_FAILURE() << "the window is still up";
            key(ui::vbKeyEscape);
        }
    });
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].amount, M("3"));
    EXPECT_TRUE(recording->jobs.empty()) << "no drawer opened";
    EXPECT_EQ(auditEvents(kDrawerEvent), 0);
}

// A failure inside the transaction (the sales figures without their last row, a drawer row that cannot be
// read) records nothing anywhere, and its box shows after the rollback.
TEST_F(KeyboardPaidOut, AFailedSalesUpdateOrDrawerReadLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        std::string_view table;
        const char* sql;
        db::Variant value;
        const char* message;
    };
    // The drawer first: the sales figures, once damaged, fail before the drawer is read.
    const Case cases[] = {
        {"drawer", suite::fn::Drawers, "UPDATE [Drawers] SET [Food Stamps] = NULL WHERE [Computer Name] = ?",
         db::Variant(st.Station.ComputerName), "In Sub DrawerSave.  ERROR: "},
        {"sales", suite::fn::Sales, "DELETE FROM [sales] WHERE [Record] = ?", db::Variant(int16_t{117}),
         kSalesStructureMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(c.table)));
            d.Execute(c.sql, {c.value});
            d.Close();
        }
        const std::array<Money, 3> sales = salesPaidOut();
        const std::vector<std::string> drawerBefore = drawer();
        const size_t shown = prompts.shown().size();
        prompts.ExpectBox();
        paidOut([](PaidOut& w) {
            ui::TypeText(w.Text2, "25");
            key(ui::vbKeyDown);
            ui::TypeText(w.Text1, "Stamps");
            key(ui::vbKeyReturn);
        });
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        const ui::ShownPrompt& box = prompts.shown().back();
        EXPECT_NE(box.text.find(c.message), std::string::npos) << box.text;
        EXPECT_FALSE(box.whileBusy);
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(salesPaidOut(), sales);
        EXPECT_EQ(drawer(), drawerBefore);
        EXPECT_EQ(auditEvents(kPaidOutEvent), 0);
        EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
    }
    prompts.verify();
}

// Activation alone resets the amount: a box closing over the window, while the amount is being typed or
// after it was left, changes neither what is shown nor what is recorded.
TEST_F(KeyboardPaidOut, AMessageBoxOverTheWindowLeavesTheTypedAmount) {
    prompts.ExpectBox("Any box");
    prompts.ExpectBox("Another box");
    paidOut([](PaidOut& w) {
        ui::TypeText(w.Text2, "12");
        ui::MsgBox("Any box", ui::vbOKOnly, "");
        EXPECT_EQ(PaidoutStr(w.Text2->text()), "12");
        EXPECT_EQ(PaidoutFocus(), w.Text2);
        key(ui::vbKeyDown);
        EXPECT_EQ(w.Amount, M("12"));
        ui::MsgBox("Another box", ui::vbOKOnly, "");
        EXPECT_EQ(w.Amount, M("12"));
        EXPECT_EQ(PaidoutStr(w.Text2->text()), "$12.00");
        ui::TypeText(w.Text1, "Ice");
        key(ui::vbKeyReturn);
    });
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].amount, M("12"));
    EXPECT_EQ(drawerAmount(TenderSlot::CashPaidOut), M("32"));
    prompts.verify();
}

// An amount outside the limits is reported as its box is left and becomes 0.
TEST_F(KeyboardPaidOut, AnAmountOutsideTheLimitsBecomesZeroAfterItsBox) {
    prompts.ExpectBox(" 12345678\nThis number is too large or too small.\nPlease check the number and enter again.")
        .title("Illegal Numeric Expression");
    paidOut([](PaidOut& w) {
        ui::TypeText(w.Text2, "12345678");
        key(ui::vbKeyDown);
        EXPECT_EQ(w.Amount, Money());
        EXPECT_EQ(PaidoutStr(w.Text2->text()), "$0.00");
        key(ui::vbKeyReturn);
    });
    EXPECT_TRUE(rows().empty());
    prompts.verify();
}

using KeyboardPaidOutSmall = till::OnScreenOf<KeyboardPaidOut>;

TEST_F(KeyboardPaidOutSmall, FitsAndIsCentred) {
    paidOut([](PaidOut& w) {
        EXPECT_EQ(PaidoutStr(w.windowTitle()), "Cash Paid Out");
        till::ExpectFitsAndCentred(w, 640, 480);
        std::vector<std::string> captions;
        for (QPushButton* b : w.findChildren<QPushButton*>()) captions.push_back(PaidoutStr(b->text()));
        EXPECT_EQ(captions, (std::vector<std::string>{"&OK", "&Cancel", "&Open Drawer"}));
        EXPECT_NEAR(ui::Width(w), 5955, 90);  // the frame round the window's 5955 x 2925 twips
        EXPECT_NEAR(ui::Height(w), 2925, 90);
        key(ui::vbKeyEscape);
    });
    prompts.verify();
}

}  // namespace
