// The keyboard register's on-the-fly window, typed into as a cashier types at the counter: an unknown code
// answered Yes opens it with a price of ".00" and the price selected, each box is checked as the focus
// leaves it, F9 and F10 tick their boxes, and Enter moves to OK, which asks about a zero price before it
// writes the product and the line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <memory>
#include <string>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/format.h"
#include "platform/ui/keys.h"
#include "register/accounts/onthefly.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

const char* const kOntheflyTitle = "Selvo\u00ae POS Cash Register";
const char* const kNegativePrice =
    "Negative prices are not allowed.  To enter a negative amount into a transaction, first enter the quantity as "
    "negative, then adjust to the desired price.";
const char* const kZeroQuestion = "Price and/or Quantity are zero!   Enter Item Anyway?";

// The sales window with the price keypad that a zero-priced line opens set aside: the keypad's own
// keyboard form is tried with its window; here only that it was asked for counts.
class KeypadAside : public WatchedCR {
public:
    using WatchedCR::WatchedCR;
    int keypads = 0;
    void AskQuantity() override { ++keypads; }
};

struct KeyboardOnTheFly : till::Till {
    KeypadAside* window = nullptr;

    KeyboardOnTheFly() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
    void SetUp() override {
        expectSignOn();
        auto w = std::make_unique<KeypadAside>(st, env());
        window = w.get();
        cr = std::move(w);
        ASSERT_TRUE(cr->Form_Load());
    }
    static Onthefly& form(QDialog& d) { return static_cast<Onthefly&>(d); }
    static void key(int code) { ui::SendKey(QApplication::focusWidget(), code); }
    static std::string text(QLineEdit* box) { return box->text().toStdString(); }
    // The product1 rows of a code made on the fly.
    int onTheFlyRows(const std::string& code) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        db::Recordset rs = d.OpenRecordset("SELECT [Standard Price] FROM product1 WHERE [Product Code] = ? AND "
                                           "[Department] = ?",
                                           {code, "On-The-Fly"}, db::dbOpenSnapshot);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        return n;
    }
};

TEST_F(KeyboardOnTheFly, TypedPricesAreCheckedWhenLeftAndAZeroPriceIsAskedAbout) {
    prompts.ExpectBox("NEW7 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    modals.Expect("Onthefly", [this](QDialog& d) {
        Onthefly& w = form(d);
        // No keys, no Erase button; the price opens as ".00", selected, the quantity as 1.
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        EXPECT_EQ(w.Letters1[0], nullptr);
        EXPECT_EQ(w.command3, nullptr);
        EXPECT_EQ(text(w.Text1), ".00");
        EXPECT_EQ(w.Text1->selectedText().toStdString(), ".00");
        EXPECT_EQ(text(w.Text2), rt::Format(M("1"), st.Station.QuantityFormat));
        EXPECT_EQ(w.Combo1->currentIndex(), st.Settings.cell(SysDefCell::OtfTaxCode));
        EXPECT_EQ(st.DialogExchange.DialogResult, 1);

        // -5 typed over the selection and left: the box says why and the price is 0 again.
        ui::TypeText(w.Text1, "-5");
        prompts.ExpectBox(kNegativePrice).title("Negative Price").icon(ui::Icon::Information);
        key(ui::vbKeyDown);
        prompts.verify();
        EXPECT_EQ(QApplication::focusWidget(), w.Combo1) << "Down moves to the next box";
        EXPECT_EQ(text(w.Text1), ".00");
        EXPECT_TRUE(w.Price.isZero());

        // Up goes back; a price typed and left is shown with two decimals.
        key(ui::vbKeyUp);
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        ui::TypeText(w.Text1, "$1,250.5");
        key(ui::vbKeyDown);
        EXPECT_EQ(text(w.Text1), "1250.50");
        EXPECT_EQ(w.Price, M("1250.50"));

        // F9 and F10 tick and untick their boxes wherever the focus is.
        for (int expected : {1, 0}) {
            key(ui::vbKeyF9);
            EXPECT_EQ(w.SSCheck2->value(), expected);
            key(ui::vbKeyF10);
            EXPECT_EQ(w.SSCheck1->value(), expected);
        }
        EXPECT_EQ(QApplication::focusWidget(), w.Combo1);

        // Back to the price: 0 this time, then Enter from the description. The question comes once the
        // box has been left; No keeps the window.
        w.Text1->setFocus();
        ui::TypeText(w.Text1, "0");
        w.Text3->setFocus();
        EXPECT_EQ(text(w.Text1), ".00");
        ui::TypeText(w.Text3, "Blue widget");
        prompts.ExpectBox(kZeroQuestion).title(kOntheflyTitle).icon(ui::Icon::Question).buttons(ui::vbYesNoCancel)
            .answer(ui::vbNo);
        key(ui::vbKeyReturn);
        prompts.verify();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(onTheFlyRows("NEW7"), 0);
        // Yes writes it.
        prompts.ExpectBox(kZeroQuestion).answer(ui::vbYes);
        key(ui::vbKeyReturn);
    });
    enter("NEW7");
    prompts.verify();
    EXPECT_EQ(onTheFlyRows("NEW7"), 1);
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "NEW7");
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "Blue widget");
    EXPECT_TRUE(price(1).isZero());
    EXPECT_EQ(cell(1, 1), "NEW7");
    EXPECT_EQ(window->keypads, 1) << "the zero price goes on to the price keypad";
}

TEST_F(KeyboardOnTheFly, QuantitiesAreCheckedWhenLeftAndEscapeMakesNothing) {
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    prompts.ExpectBox("NEW8 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    modals.Expect("Onthefly", [this](QDialog& d) {
        Onthefly& w = form(d);
        w.Text2->setFocus();
        EXPECT_EQ(w.Text2->selectedText(), w.Text2->text()) << "entering the quantity selects it";
        ui::TypeText(w.Text2, "-2");
        prompts.ExpectBox("System Options are set to disallow negative quantities.")
            .title("Negative Quantity")
            .icon(ui::Icon::Information);
        key(ui::vbKeyDown);
        prompts.verify();
        EXPECT_TRUE(w.Quantity.isZero());
        EXPECT_EQ(text(w.Text2), rt::Format(Money(), st.Station.QuantityFormat));
        key(ui::vbKeyEscape);
    });
    enter("NEW8");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(onTheFlyRows("NEW8"), 0);
    EXPECT_EQ(window->keypads, 0);
}

TEST_F(KeyboardOnTheFly, APricedProductIsRungUpByTypingAndEnter) {
    prompts.ExpectBox("NEW9 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    modals.Expect("Onthefly", [](QDialog& d) {
        Onthefly& w = form(d);
        ui::TypeText(w.Text1, "2.5");
        key(ui::vbKeyReturn);  // the price is checked on the way to OK: no question
    });
    enter("NEW9");
    EXPECT_TRUE(prompts.shown().size() == 1u) << "only the question whether to make it";
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(price(1), M("2.50"));
    EXPECT_EQ(onTheFlyRows("NEW9"), 1);
    EXPECT_EQ(window->keypads, 0);
}

}  // namespace
