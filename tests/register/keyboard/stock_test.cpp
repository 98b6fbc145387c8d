// The keyboard register's stock windows opened from `Selvo`'s Actions menu and typed into as a cashier
// types: the quick inventory window looks a code up as the code box is left, through the chooser too, and
// starts over after Apply; the rental turn-in window turns an item in on Enter; both fit 640 by 480.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "register/accounts/lookupp.h"
#include "register/accounts/rentin.h"
#include "register/core/enums.h"
#include "register/sales/invqwik.h"
#include "register/sales/prodsel.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

// Shown in Label3[4], the same label that carries the stock quantity after a good look-up, so that
// one label tells the two results apart.
const char* const kNotFound = "Product Not Found in Database.";

// The constructor's body runs after the base till's own and before a test opens a window, so the
// windows opened from the menu see the keyboard build.
struct KeyboardStock : till::Till {
    KeyboardStock() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    // The key goes to whatever widget has the focus at that moment, so a row of calls follows the
    // focus as each key moves it; a test that needs a certain box checks the focus first.
    static void key(int code) { ui::SendKey(QApplication::focusWidget(), code); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static std::string text(const QLineEdit* box) { return box->text().toStdString(); }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    // The cast is unchecked: pass only a dialog that was expected under the name "invqwik".
    static invqwik& quick(QDialog& d) { return static_cast<invqwik&>(d); }

    // Actions "&Quick Inventory Adjustments" with the window answered by `run`.
    void quickInventory(std::function<void(invqwik&)> run) {
        // The answer has to be queued before the menu click, because the window opens and `run` is
        // called inside that click. `run` must also close the window, here with Escape, or the
        // click does not return.
        modals.Expect("invqwik", [run](QDialog& d) { run(quick(d)); });
        cr->mnuoptionarray_Click(13);
        modals.verify();
    }
    // What the products table holds for `code` (not the register's own recordset).
    Money stored(const std::string& code, const char* field) {
        // Opens the file afresh, so a value seen here has reached the database and not just the
        // window's labels. A code with no row gives a default Money rather than an error.
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        db::Recordset rs =
            d.OpenRecordset("SELECT * FROM product1 WHERE [Product Code] = ?", {code}, db::dbOpenSnapshot);
        return rs.Eof() ? Money() : rs(field).toMoney();
    }
    int rentRows(const std::string& code) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Customer)));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Rent] WHERE [Product Code] = ?", {code}, db::dbOpenSnapshot);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        return n;
    }
};

TEST_F(KeyboardStock, QuickInventoryLooksTheCodeUpAsItsBoxIsLeftAndStartsOverAfterApply) {
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    // The log's length before the window opens; the search below starts there, so an earlier entry
    // with the same words cannot satisfy it.
    const size_t logged = read(std::string(suite::fn::AuditLog)).size();
    quickInventory([this, logged](invqwik& w) {
        EXPECT_EQ(w.vaBtn1[3], nullptr) << "no Erase button";
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        EXPECT_EQ(w.Letters1[0], nullptr);
        EXPECT_NE(read(std::string(suite::fn::AuditLog))
                      .find("Entered the Quick Products Adjustments Window -- Adjustments follow.", logged),
                  std::string::npos)
            << "the start event is written at load";
        EXPECT_EQ(focus(), w.Text1);
        EXPECT_FALSE(w.vaBtn2->isEnabled());

        // An unknown code, left by Enter, by Down or for the new-cost box: a beep and the words in the
        // inventory line each time; the focus stays in the code box and Apply stays disabled.
        ui::TypeText(w.Text1, "NOPE");
        // The third way presses no key at all, so the look-up has to hang on the box losing the
        // focus and not only on Enter or Down.
        const std::pair<const char*, std::function<void()>> leavings[] = {
            {"Enter", [] { key(ui::vbKeyReturn); }},
            {"Down", [] { key(ui::vbKeyDown); }},
            {"the new-cost box", [&w] { w.Text3->setFocus(); }},
        };
        for (const auto& [how, leave] : leavings) {
            SCOPED_TRACE(how);
            // Counted afresh for each way of leaving: exactly one more beep is allowed, so a
            // look-up run twice, by the key and again by the focus change, would fail.
            const int beeps = prompts.beeps();
            leave();
            EXPECT_EQ(prompts.beeps(), beeps + 1);
            EXPECT_EQ(text(w.Label3[4]), kNotFound);
            // The next round depends on this too: its key goes to the focused box, which must
            // still be the code box with NOPE in it.
            EXPECT_EQ(focus(), w.Text1);
            EXPECT_FALSE(w.vaBtn2->isEnabled());
            EXPECT_TRUE(w.vaBtn1[1]->isEnabled());
            EXPECT_EQ(text(w.Text1), "NOPE");
        }

        // F5 empties the box; a known code left by Enter shows the product and goes on to the adjustment.
        key(ui::vbKeyF5);
        ui::TypeText(w.Text1, "1001");
        key(ui::vbKeyReturn);
        EXPECT_EQ(text(w.Label3[11]), "Coffee Mug");
        EXPECT_EQ(text(w.Label3[4]), "24.00 ");
        EXPECT_EQ(text(w.Label3[8]), "3.50");
        EXPECT_EQ(text(w.Text3), "3.50");
        EXPECT_EQ(focus(), w.Text2);
        EXPECT_TRUE(w.vaBtn2->isEnabled());
        EXPECT_FALSE(w.vaBtn1[1]->isEnabled());
        EXPECT_TRUE(w.Check1->isEnabled());

        // Six more at a new cost: the cost box selects its text on entry, Enter applies.
        ui::TypeText(w.Text2, "6");
        key(ui::vbKeyDown);
        EXPECT_EQ(focus(), w.Text3);
        // With the old cost selected, the "4" typed next replaces 3.50 instead of joining it.
        EXPECT_EQ(w.Text3->selectedText().toStdString(), "3.50");
        ui::TypeText(w.Text3, "4");
        key(ui::vbKeyReturn);
        // The new average is weighted by quantity: 24 at 3.50 is 84, 6 at 4.00 is 24, and 108 / 30
        // gives 3.60.
        EXPECT_EQ(text(w.Label3[5]), "Last Item Updated: 1001, 30.00 , $4.00, $3.60");
        EXPECT_EQ(focus(), w.Text1);
        EXPECT_EQ(text(w.Text1), "");
        EXPECT_EQ(text(w.Text2), "");
        EXPECT_EQ(text(w.Text3), "");
        EXPECT_EQ(text(w.Label3[11]), "");
        EXPECT_FALSE(w.vaBtn2->isEnabled());
        EXPECT_TRUE(w.vaBtn1[1]->isEnabled());
        key(ui::vbKeyEscape);
    });
    EXPECT_EQ(stored("1001", "Inventory Qty"), M("30"));
    EXPECT_EQ(stored("1001", "Current Cost"), M("4"));
    EXPECT_EQ(stored("1001", "Average Cost"), M("3.6"));
    const std::string log = read(std::string(suite::fn::AuditLog));
    // The log holds the change, 6, and not the new quantity, 30.
    EXPECT_NE(log.find("Product Code: 1001  Adjustment:  6 \r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("NOPE"), std::string::npos) << "nothing applied, nothing logged";
    prompts.verify();
}

TEST_F(KeyboardStock, WithoutAverageCostsTheAverageAndItsBoxNeverShow) {
    for (uint8_t noAverage : {0, 1}) {
        SCOPED_TRACE(noAverage);
        st.Settings.Cells[SysDefCell::NoAverageCost] = noAverage;
        quickInventory([noAverage](invqwik& w) {
            // Read again at load, after the look-up and after Apply, since each of these steps
            // refreshes the window and could bring a hidden control back.
            auto shown = [&w] {
                return std::vector<bool>{w.Label3[7]->isVisible(), w.Label3[9]->isVisible(), w.Check1->isVisible()};
            };
            // All three are visible when the setting is 0 and all three hidden when it is 1.
            const std::vector<bool> expected(3, noAverage == 0);
            EXPECT_EQ(shown(), expected) << "at load";
            ui::TypeText(w.Text1, "1001");
            key(ui::vbKeyReturn);
            EXPECT_EQ(focus(), w.Text2);
            EXPECT_EQ(shown(), expected) << "after the look-up";
            key(ui::vbKeyF3);
            EXPECT_EQ(w.Check1->value(), 0) << "F3 unticks it";
            ui::TypeText(w.Text2, "1");
            // Enter in the adjustment box applies at once, without a visit to the cost box, which
            // keeps the 3.50 filled in by the look-up.
            key(ui::vbKeyReturn);
            EXPECT_EQ(shown(), expected) << "after Apply";
            key(ui::vbKeyEscape);
        });
    }
    // Both rounds work on the same store, each adding one: 24 + 1 + 1 = 26.
    EXPECT_EQ(stored("1001", "Inventory Qty"), M("26"));
    EXPECT_EQ(stored("1001", "Average Cost"), M("3.5"));
}

TEST_F(KeyboardStock, ACodeChosenInTheChooserIsTypedWithEnterAndLookedUp) {
    quickInventory([this](invqwik& w) {
        // An unknown code is left in the box on purpose: if opening the chooser looked it up, the
        // beep count below would rise.
        ui::TypeText(w.Text1, "NOPE");
        modals.Expect("ProdSel", [this, &w](QDialog& d) {
            auto& chooser = static_cast<ProdSel&>(d);
            EXPECT_EQ(chooser.command7, nullptr) << "the keyboard chooser";
            EXPECT_EQ(st.DialogExchange.DialogResult, 1) << "single-product mode";
            EXPECT_EQ(text(w.Text1), "") << "the code box emptied first";
            key(ui::vbKeyReturn);
        });
        // Queued along with the chooser before F9 is pressed, as both windows open and close
        // within that one key call.
        modals.Expect("lookupP", [](QDialog&) {
            key(ui::vbKeyDown);
            key(ui::vbKeyReturn);
        });
        const int beeps = prompts.beeps();
        key(ui::vbKeyF9);
        EXPECT_EQ(prompts.beeps(), beeps) << "the open chooser looks nothing up";
        // The test sends no key of its own after F9, so the code, the product name and the move to
        // the adjustment box all come from the choice itself.
        EXPECT_EQ(text(w.Text1), "1002");
        EXPECT_EQ(text(w.Label3[11]), "Notebook");
        EXPECT_EQ(focus(), w.Text2);
        EXPECT_TRUE(w.vaBtn2->isEnabled());
        key(ui::vbKeyEscape);
    });
    EXPECT_EQ(lines(), 0) << "the chosen code is not rung up";
    prompts.verify();
}

TEST_F(KeyboardStock, EnterOnARentedCodeTurnsItInAndEmptiesTheBox) {
    db::Recordset& p = st.DbHandles.Product1;
    p.Seek("=", {"4001"});
    // Stops the test here, because after a failed Seek there is no valid current record for Edit
    // to work on.
    ASSERT_FALSE(p.NoMatch());
    p.Edit();
    // Starting from zero makes the count at the end exact: one turn-in must leave 1.
    p.Fields("Inventory Qty").setValue(Money());
    p.Update();
    addRow(suite::fn::Customer, "Rent",
           {{"Product Code", "4001"}, {"Description", "Carpet Cleaner"}, {"Customer Code", "C1001"},
            {"Last Name", "Smith"}, {"Date Due", rt::DateSerial(2026, 12, 20)}, {"Time Due", rt::TimeSerial(17, 0, 0)},
            {"Reserve For", "Jones"}});
    modals.Expect("Rentin", [this](QDialog& d) {
        auto& w = static_cast<Rentin&>(d);
        EXPECT_EQ(w.vaBtn2, nullptr) << "no clear button";
        EXPECT_EQ(w.vaBtn3, nullptr) << "no turn-in button";
        EXPECT_EQ(w.Letters1[0], nullptr);
        EXPECT_EQ(focus(), w.Text1);
        // Each row is compared with the one above, hence the start at 1; the 440 twips are
        // converted to pixels by the same function for every gap.
        for (size_t i = 1; i < 6; ++i) EXPECT_EQ(w.Label1[i]->y() - w.Label1[i - 1]->y(), ui::tw(440)) << i;
        ui::TypeText(w.Text1, "4001");
        key(ui::vbKeyF5);
        EXPECT_EQ(text(w.Text1), "4001") << "no F5 key";
        key(ui::vbKeyReturn);
        // The date and time come from the rental row added above: 17:00 is shown as 5:00:00 PM.
        const char* first[6] = {"4001", "Turn-In Recorded.", "C1001", "12/20/2026", "5:00:00 PM", "Jones"};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(text(w.Label2[i]), first[i]) << i;
        EXPECT_EQ(text(w.Text1), "");
        EXPECT_EQ(focus(), w.Text1);
        // Back again: it is in stock now and has no rental.
        ui::TypeText(w.Text1, "4001");
        key(ui::vbKeyReturn);
        // The four empty texts show that the first turn-in's customer, due date, due time and
        // reservation do not linger beside the refusal.
        const char* again[6] = {"4001", "Item Was Not Rented Out!", "", "", "", ""};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(text(w.Label2[i]), again[i]) << i;
        EXPECT_EQ(text(w.Text1), "");
        key(ui::vbKeyEscape);
    });
    cr->mnuoptionarray_Click(12);
    modals.verify();
    prompts.verify();
    // One and not two: the second Enter found no rental and added nothing to stock.
    EXPECT_EQ(stored("4001", "Inventory Qty"), M("1"));
    EXPECT_EQ(rentRows("4001"), 0);
}

// Both windows opened from the menu on a screen of 640 by 480 pixels.
using KeyboardStockSmall = till::OnScreenOf<KeyboardStock>;

TEST_F(KeyboardStockSmall, BothWindowsFitAndAreCentred) {
    // Filled by the handlers themselves, so the comparison at the end proves that both windows
    // really opened, and in this order.
    std::vector<std::string> seen;
    for (const auto& [window, item] : {std::pair{"invqwik", 13}, std::pair{"Rentin", 12}}) {
        SCOPED_TRACE(window);
        // The handler keeps its own copy of the name as a string, while `seen` is shared by
        // reference across both rounds.
        modals.Expect(window, [&seen, window = std::string(window)](QDialog& d) {
            seen.push_back(window);
            till::ExpectFitsAndCentred(d, 640, 480);
            key(ui::vbKeyEscape);
        });
        cr->mnuoptionarray_Click(item);
        modals.verify();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"invqwik", "Rentin"}));
    prompts.verify();
}

}  // namespace
