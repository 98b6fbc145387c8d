// The record form: FindCriteria, the rows and their scrolling, the leave rules, Add, Update with another
// station's sale in between, navigation, Find, and the employee table's passwords.
#include <gtest/gtest.h>

#include <QApplication>

#include <tuple>

#include "office/dbwindow/recordform.h"
#include "office/dbwindow/schemaform.h"
#include "platform/ui/geometry.h"
#include "store/maker.h"
#include "store/passwords.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"

// Runs as another station in a separate process:
// AnUpdateWritesOnlyTheChangedBoxSoASaleMadeMeanwhileKeepsItsStock starts it with the database
// path and a product code. The parent test checks that it ends with 0 before going on.
POS_TEST_CHILD(form_sell_one) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    // The engine subtracts from the stored quantity, so the sale depends on no figure read
    // earlier.
    d.Execute("UPDATE [Product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = ?", {args.at(1)});
    d.Close();
    return 0;
}

namespace {

// One call of FindCriteria: `type` and `typed` go in, `typeAfter` and `criterion` are what the
// same two variables hold afterwards. A refused entry comes back as type 99 with an empty
// criterion.
struct CriteriaCase {
    int16_t type;
    const char* typed;
    int16_t typeAfter;
    const char* criterion;
};

// The type decides how the value is quoted: types 10 and 12 in apostrophes, type 8 between #
// signs, type 1 as -1 or 0. For "  <= O'Brien " the outer spaces go, <= is taken as the operator
// and the apostrophe is doubled, giving <='O''Brien'. An entry without an operator gets =, and in
// "=<x" just the = is the operator, so <x stays text.
TEST(FindCriteria, EachEntryBecomesAnOperatorAndALiteralOfItsFieldsType) {
    const CriteriaCase cases[] = {
        {5, ">= 5", 5, ">=5"},
        {10, "smith", 10, "='smith'"},
        {1, "<>y", 1, "<>-1"},
        {1, "true", 1, "=-1"},
        {1, "no", 1, "=0"},
        {10, "=<x", 10, "='<x'"},
        {10, "  <= O'Brien ", 10, "<='O''Brien'"},
        {12, "a \"big\" one", 12, "='a \"big\" one'"},
        {3, "<12", 3, "<12"},
        {7, "-1.5", 7, "=-1.5"},
        {2, "4", 2, "=4"},
        {8, ">1/2/2020", 8, ">#1/2/2020#"},
        // What the field's type cannot compare, and what a number or date field cannot hold.
        {4, "5 OR 1=1", 99, ""},
        {8, "soon", 99, ""},
        {9, "x", 99, ""},
        {11, "x", 99, ""},
    };
    for (const CriteriaCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // FindCriteria rewrites both arguments in place, so it works on copies and the case keeps
        // its input.
        int16_t type = c.type;
        std::string criterion = c.typed;
        office::FindCriteria(type, criterion);
        EXPECT_EQ(type, c.typeAfter);
        EXPECT_EQ(criterion, c.criterion);
    }
}

// Shared helpers for driving the record form from a grid window. The form is modal, so a test
// hands its steps to InForm as a callback, while Where and Product read the database on a
// connection of their own and so see what was stored, not what the form shows.
class FormTest : public GridTest {
protected:
    ui::test::ModalScript modals;
    void TearDown() override { rt::SetCurrencySymbol("$"); }

    // The row of the field named `name` (0 when the form has none).
    static int RowOf(SchemaForm& f, const std::string& name) {
        // Boxes are numbered from 1 and Fields() from 0, hence the i - 1. Row 0 is never a field,
        // which lets it mean "not found".
        for (int i = 1; i <= f.FieldCount; ++i)
            if (f.form->Fields()[static_cast<size_t>(i - 1)].name == name) return i;
        return 0;
    }
    static std::string Box(SchemaForm& f, const std::string& name) { return f.BoxText(RowOf(f, name)); }
    // Sets the text without leaving the box. A test of the leave rules has to call
    // FieldText_LostFocus itself.
    static void Type(SchemaForm& f, const std::string& name, const std::string& text) {
        f.SetBoxText(RowOf(f, name), text);
    }
    // Opens the record form in `mode` on the grid window and runs `act` in it.
    void InForm(DBMain& w, int mode, const std::function<void(SchemaForm&)>& act) {
        // The expectation has to stand before the menu item is triggered, because the trigger
        // opens the form and comes back only once the form is closed.
        modals.Expect("SchemaForm", [&](QDialog& d) {
            act(static_cast<SchemaForm&>(d));
            // Closes the form so that the trigger returns. A failed ASSERT inside `act` leaves
            // only that callback, so the form is still closed here.
            d.reject();
        });
        // Mode 0 is Add (records item 7), mode 1 is Update (records item 8) and mode 2 is Find
        // (query item 8).
        if (mode == 2) w.queryarray[8]->trigger();
        else w.recordsarray[mode == 0 ? 7 : 8]->trigger();
    }
    // Counts the rows a statement returns. The count is taken before the database is closed.
    int64_t Where(const std::string& file, const std::string& sql) {
        db::Database d = Db(file);
        db::Recordset rs = d.OpenRecordset(sql, {}, db::dbOpenSnapshot);
        const int64_t n = rs.RecordCount();
        d.Close();
        return n;
    }
    db::Variant Product(const std::string& code, const std::string& field) {
        db::Database d = Db("products.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Product1] WHERE [Product Code] = ?", {code});
        // An unknown code gives an empty Variant instead of a read past the end of the rows.
        db::Variant v = rs.Eof() ? db::Variant() : rs(field);
        d.Close();
        return v;
    }
};

TEST_F(FormTest, AddOnTheProductsStartsWithOneInTheTwoQuantitiesAndRefusesADuplicateCode) {
    auto w = Open(0);
    InForm(*w, 0, [&](SchemaForm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Add New Records");
        EXPECT_EQ(Box(f, "Order In Qty Of"), "1");
        EXPECT_EQ(Box(f, "Standard Sales Qty"), "1");
        EXPECT_EQ(Box(f, "Standard Price"), "");
        Type(f, "Product Code", "NEW1");
        Type(f, "Description One", "New widget");
        Type(f, "Standard Price", "4.25");
        Type(f, "Serial Number", "Yes");
        // A successful Add names the new key in the title, then empties the boxes and fills in the
        // starting values again, so the next record can be typed at once.
        f.AddButton->click();
        EXPECT_EQ(f.windowTitle().toStdString(), "Added:  NEW1");
        EXPECT_EQ(Box(f, "Product Code"), "");
        EXPECT_EQ(Box(f, "Order In Qty Of"), "1");
        EXPECT_EQ(Box(f, "Serial Number"), "No");

        Type(f, "Product Code", "NEW1");
        prompts.ExpectBox("That Item is already in the database!").title("Duplicate Primary Key")
            .icon(ui::Icon::Exclamation);
        f.AddButton->click();
        EXPECT_EQ(prompts.beeps(), 1);
        EXPECT_EQ(Box(f, "Product Code"), "NEW1");  // the boxes keep their texts
        Type(f, "Order In Qty Of", "6");
        // Clear also goes back to the starting values: the 6 typed above becomes 1 again, not an
        // empty box.
        f.ClearButton[1]->click();
        EXPECT_EQ(Box(f, "Product Code"), "");
        EXPECT_EQ(Box(f, "Order In Qty Of"), "1");
    });
    EXPECT_EQ(Product("NEW1", "Description One").toText(), "New widget");
    EXPECT_EQ(Product("NEW1", "Standard Price").toMoney(), Money::fromCents(425));
    EXPECT_TRUE(Product("NEW1", "Serial Number").toBool());
    // The 1 comes from the prefilled box, which was never typed in. The refused second Add left
    // the first record as it was.
    EXPECT_EQ(Product("NEW1", "Order In Qty Of").toLong(), 1);

    // On another table, and in find mode, nothing is filled in.
    InForm(*w, 2, [&](SchemaForm& f) { EXPECT_EQ(Box(f, "Order In Qty Of"), ""); });
    auto c = Open(3);
    InForm(*c, 0, [&](SchemaForm& f) {
        for (int i = 1; i <= f.FieldCount; ++i) EXPECT_EQ(f.BoxText(i), "");
    });
}

// A payment added on A/R Transactions whose save the server did not tell about (3720; the server saved it):
// the form keeps its boxes, and the next Add asks the server first, tells that it was saved and clears the
// form as added; the payment is there once. Nothing is left to ask afterwards.
TEST_F(FormTest, AnAddWhoseSaveIsNotKnownIsAskedAboutAndNeverAddedTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    // Customer and reference together pick out this one payment, so a second copy of it would make
    // the count 2.
    const std::string paid = "SELECT * FROM [Receive] WHERE [Customer Code] = 'C1001' AND [Reference] = 'CHK 512'";
    auto w = Open(7);
    InForm(*w, 0, [&](SchemaForm& f) {
        Type(f, "Customer Code", "C1001");
        Type(f, "Transaction Date", "12/16/2026");
        Type(f, "Payment", "40.00");
        Type(f, "Reference", "CHK 512");
        {
            // The broken commit lasts only for this block. The second click on Add below runs with
            // the connection working again.
            testsupport::CommitUnasked cut;
            prompts.ExpectBox().title(office::kMessageTitle);  // not known (3720)
            f.AddButton->click();
            // Checked inside the block, so a missing box is reported for the first Add and not
            // confused with the box of the second.
            prompts.verify();
        }
        EXPECT_NE(prompts.shown().back().text.find("whether the server saved them is not known"), std::string::npos)
            << prompts.shown().back().text;
        EXPECT_EQ(Box(f, "Customer Code"), "C1001");  // not shown as added
        // The record is already stored while the form still shows it as not added. This is the
        // state in which a plain repeat of the Add would store it twice.
        EXPECT_EQ(Where("customer.mdb", paid), 1);  // the server had it
        prompts.ExpectBox("The server saved the record C1001 added to A/R Transactions when the connection to it "
                          "broke. It is not made again.")
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly);
        // Nothing is retyped: the boxes kept from the first try are what this Add starts from.
        f.AddButton->click();
        prompts.verify();
        EXPECT_EQ(f.windowTitle().toStdString(), "Added:  C1001");
        EXPECT_EQ(Box(f, "Customer Code"), "");
    });
    EXPECT_EQ(Where("customer.mdb", paid), 1);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// Leaving a box tidies what can be read and leaves the rest alone. "$1,234.50" loses its sign and
// comma, "(2.50)" becomes -2.50, an empty price becomes 0, and the 30 characters of the
// description are cut to 25, ending at y. "12a" and "maybe" stay as typed; they are refused only
// when the record is saved.
TEST_F(FormTest, ABoxLeftIsMadeWhatItsFieldTakes) {
    auto w = Open(0);
    InForm(*w, 0, [&](SchemaForm& f) {
        const struct {
            const char* field;
            const char* typed;
            const char* left;
        } cases[] = {
            {"Standard Price", "12a", "12a"},   {"Standard Price", " 3.5 ", "3.5"},
            {"Standard Price", "$1,234.50", "1234.50"}, {"Standard Price", "(2.50)", "-2.50"},
            {"Standard Price", "", "0"},
            {"Serial Number", "y", "Yes"},      {"Serial Number", "1", "Yes"},
            {"Serial Number", "true", "Yes"},   {"Serial Number", "-1", "Yes"},   {"Serial Number", "off", "No"},
            {"Serial Number", "maybe", "maybe"},
            {"Description One", "abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwxy"},
            {"Sales Unit", " EA ", "EA"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            Type(f, c.field, c.typed);
            // The handler is called directly with the row number, so the test does not depend on
            // the window system moving the focus.
            f.FieldText_LostFocus(RowOf(f, c.field));
            EXPECT_EQ(Box(f, c.field), c.left);
        }
    });
}

// A number typed in any form a window shows one is stored as that number, and a text that is no number
// or no Yes/No is refused with a box naming the field: nothing of the record is written, never a 0.
TEST_F(FormTest, UpdateStoresEveryShownFormOfANumberAndRefusesWhatIsNone) {
    auto w = Open(0);
    const std::string code = w->TDBGrid1->cellText(0, 0);
    const Money price = Product(code, "Standard Price").toMoney();
    InForm(*w, 1, [&](SchemaForm& f) {
        ASSERT_EQ(Box(f, "Product Code"), code);
        // The box is not left before the click, so Update itself has to read the currency sign and
        // the comma.
        Type(f, "Standard Price", "$1,234.50");
        f.UpdateButton->click();
        EXPECT_EQ(Product(code, "Standard Price").toMoney(), Money::fromCents(123450));
        for (const auto& [field, typed, text] :
             {std::tuple{"Standard Price", "1 234", "\"1 234\" is not a number for Standard Price."},
              std::tuple{"Serial Number", "maybe", "\"maybe\" is neither Yes nor No for Serial Number."}}) {
            SCOPED_TRACE(typed);
            // A valid change goes in along with the bad one. If it were stored, the record would
            // have been written in part.
            Type(f, "Description One", "Changed too");
            Type(f, field, typed);
            prompts.ExpectBox(std::string("Update Error: ") + text).title(office::kMessageTitle)
                .icon(ui::Icon::Exclamation);
            f.UpdateButton->click();
            EXPECT_EQ(Product(code, "Standard Price").toMoney(), Money::fromCents(123450));
            EXPECT_NE(Product(code, "Description One").toText(), "Changed too");
            // Puts back a value the field takes, so the next round fails on its own field alone.
            // The name is compared as a std::string because `field` is a char pointer, and == on
            // two pointers would compare addresses.
            Type(f, field, field == std::string("Serial Number") ? "No" : "1234.5");
        }
    });
    // Shows that the price was a different one at the start, so finding 1234.50 above proves a
    // write.
    EXPECT_NE(price, Money::fromCents(123450));
}

// A value longer than a box holds shows its beginning; a change to that box is refused (it would store the
// beginning alone), while the other boxes are written and the long value stays whole.
TEST_F(FormTest, ALongValueShowsItsBeginningAndIsNeverWrittenBackCut) {
    // Longer than the 32,767 characters a box shows, so 7,233 of them stay out of sight.
    const std::string notes(40'000, 'n');
    const auto customer = [&](const std::string& field) {
        db::Database d = Db("CUSTOMER.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Customer] WHERE [Customer Code] = 'C1001'", db::dbOpenSnapshot);
        const std::string v = rs(field).textOr("");
        d.Close();
        return v;
    };
    {
        db::Database d = Db("CUSTOMER.MDB");
        d.Execute("UPDATE [Customer] SET [Notes] = ? WHERE [Customer Code] = 'C1001'", {notes});
        d.Close();
    }
    auto w = Open(3);
    InForm(*w, 1, [&](SchemaForm& f) {
        ASSERT_EQ(Box(f, "Customer Code"), "C1001");
        EXPECT_EQ(Box(f, "Notes").size(), 32767u);
        // Same length as the text shown, with only the last character different: a change is
        // recognised by content, not by length.
        Type(f, "Notes", std::string(32766, 'n') + "x");
        prompts.ExpectBox("Update Error: Notes holds more than 32,767 characters, more than its box shows: it is "
                          "changed by an Update Query.")
            .title(office::kMessageTitle);
        f.UpdateButton->click();
        EXPECT_EQ(customer("Notes"), notes);
        // Typing the shown beginning back makes the box count as unchanged. Update then leaves
        // Notes out and writes City alone, which is why the full 40,000 characters are still there
        // at the end.
        Type(f, "Notes", std::string(32767, 'n'));
        Type(f, "City", "Shelbyville");
        f.UpdateButton->click();
    });
    EXPECT_EQ(customer("City"), "Shelbyville");
    EXPECT_EQ(customer("Notes"), notes);
}

TEST_F(FormTest, ManyRowsShowTheScrollBarAndTheFocusScrollsTheBoxIntoView) {
    // A stored startup query with two columns gives a form of two rows, few enough to need no
    // scroll bar. Its box width is the measure for the long form below.
    StoreQuery("Startup 3", 3, "SELECT [Customer Code], [Last Name] FROM [Customer] ");
    auto few = Open(3);
    int wide = 0;
    InForm(*few, 1, [&](SchemaForm& f) {
        EXPECT_EQ(f.FieldCount, 2);
        EXPECT_TRUE(f.ScrollBar->isHidden());
        wide = f.FieldText[1]->width();
        EXPECT_NEAR(f.RowPitch, 418.95, 1e-9);
    });
    auto w = Open(0);
    InForm(*w, 1, [&](SchemaForm& f) {
        // The steps below put the focus on box 20, so the form must have more rows than that.
        ASSERT_GT(f.FieldCount, 20);
        EXPECT_FALSE(f.ScrollBar->isHidden());
        // The boxes give up the width of the scroll bar, compared with the form that has none.
        EXPECT_EQ(f.FieldText[1]->width(), wide - ui::tw(255));
        const int m = f.ScrollBar->maximum();
        EXPECT_EQ(m, office::ScrollMaxOf(f.FieldCount, f.innerHeight(), f.RowPitch));
        EXPECT_EQ(f.ScrollBar->value(), 1);
        f.FocusBox(20);  // below the rows in view: it becomes the bottom row
        // The bar's value is the top row in view. At its maximum m the last row is at the bottom,
        // so FieldCount - m + 1 rows fit. With 40 fields and m = 25 that is 16 rows, and box 20 at
        // the bottom needs 20 + 25 - 40 = 5 at the top: rows 5 to 20.
        EXPECT_EQ(f.ScrollBar->value(), 20 + m - f.FieldCount);
        // The rows sit on one background that moves up by a row pitch for each row scrolled past.
        // RowPitch is in units of which 15 make a pixel, while y() is in pixels.
        EXPECT_EQ(f.Background->y(), -office::RoundEven(f.RowPitch * (f.ScrollBar->value() - 1)) / 15);
        f.FocusBox(2);  // above them: the top row
        EXPECT_EQ(f.ScrollBar->value(), 2);
    });
}

// Prev on the first record steps in front of it while its text stays on show, so the following
// Next lands on the first record again and only the one after that reaches the second.
TEST_F(FormTest, PrevOnTheFirstRecordBeepsAndNextShowsItAgain) {
    auto w = Open(3);
    InForm(*w, 1, [&](SchemaForm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Update Records");
        const std::string first = f.BoxText(1);
        ASSERT_FALSE(first.empty());
        f.NavigationButton[2]->click();
        EXPECT_EQ(prompts.beeps(), 1);
        EXPECT_EQ(f.BoxText(1), first);
        f.NavigationButton[3]->click();
        EXPECT_EQ(f.BoxText(1), first);
        f.NavigationButton[3]->click();
        EXPECT_NE(f.BoxText(1), first);
        f.NavigationButton[1]->click();  // Last
        f.NavigationButton[3]->click();  // past it
        EXPECT_EQ(prompts.beeps(), 2);
        // One flash for each of the five clicks, including the two that beeped because there was
        // no record to go to.
        EXPECT_EQ(f.flashes, 5);
    });
}

TEST_F(FormTest, AnUpdateWritesOnlyTheChangedBoxSoASaleMadeMeanwhileKeepsItsStock) {
    auto w = Open(0);
    w->TDBGrid1->setCurrentRow(0);
    const std::string code = w->TDBGrid1->cellText(0, 0);
    const Money stock = Product(code, "Inventory Qty").toMoney();
    InForm(*w, 1, [&](SchemaForm& f) {
        ASSERT_EQ(Box(f, "Product Code"), code);
        // The sale happens after the form has read the record, so the form's quantity box now
        // holds a stock that is one too high.
        testsupport::Child sale("form_sell_one", {data + "/products.mdb", code});
        // Waiting for the child makes sure the sale is stored before Update runs; otherwise the
        // order of the two writes would be left to chance.
        ASSERT_EQ(sale.wait(), 0);
        Type(f, "Standard Price", "9.99");
        f.UpdateButton->click();
        EXPECT_EQ(f.windowTitle().toStdString(), "Updated:  " + code);
    });
    EXPECT_EQ(Product(code, "Standard Price").toMoney(), Money::fromCents(999));
    // One piece as Money is 100 cents. Had the form written its unchanged quantity box as well,
    // the old stock would be back and the sale lost.
    EXPECT_EQ(Product(code, "Inventory Qty").toMoney(), stock - Money::fromCents(100));
}

TEST_F(FormTest, OnAGridShowingAQueryTheUpdateGoesToTheTablesRecord) {
    StoreQuery("Startup 0", 0, "SELECT * FROM [Product1] ", "WHERE [Vendor Code] = 'ACME' ", "ORDER BY [Description One]");
    auto w = Open(0);
    ASSERT_EQ(caption(*w), "Product1 Startup Query");
    // The second row of a filtered and sorted query need not be the table's second record, so the
    // update has to find its record by key and not by position.
    w->TDBGrid1->setCurrentRow(1);
    const std::string code = w->TDBGrid1->cellText(1, 0);
    InForm(*w, 1, [&](SchemaForm& f) {
        ASSERT_EQ(Box(f, "Product Code"), code);
        Type(f, "Description Two", "Updated here");
        f.UpdateButton->click();
        EXPECT_EQ(f.windowTitle().toStdString(), "Updated:  " + code);
    });
    EXPECT_EQ(Product(code, "Description Two").toText(), "Updated here");
}

TEST_F(FormTest, AFailedUpdateStoresNothingOfTheRecord) {
    auto w = Open(0);
    w->TDBGrid1->setCurrentRow(0);
    const std::string code = w->TDBGrid1->cellText(0, 0);
    const Money price = Product(code, "Standard Price").toMoney();
    InForm(*w, 1, [&](SchemaForm& f) {
        // A good value beside the bad date: the check at the end shows that it was not stored on
        // its own.
        Type(f, "Standard Price", "9.99");
        ASSERT_GT(RowOf(f, "Date of Last Sale"), 0);
        Type(f, "Date of Last Sale", "not a date");  // the date cannot be stored
        prompts.ExpectBox().title(office::kMessageTitle);
        f.UpdateButton->click();
        // back() on an empty list is undefined, so the test stops here when no box was shown.
        ASSERT_EQ(prompts.shown().size(), 1u);
        // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
        // rest of the message open.
        EXPECT_EQ(prompts.shown().back().text.rfind("Update Error: ", 0), 0u);
    });
    EXPECT_EQ(Product(code, "Standard Price").toMoney(), price);
}

TEST_F(FormTest, AnEmployeeAddedWithAPasswordSignsOnWithItAndTheFormNeverShowsTheHash) {
    auto w = Open(4);
    InForm(*w, 0, [&](SchemaForm& f) {
        const int p = RowOf(f, "Password");
        ASSERT_GT(p, 0);
        // FieldText is numbered like the rows, from 1, so the result of RowOf is its index as it
        // stands.
        EXPECT_EQ(f.FieldText[static_cast<size_t>(p)]->echoMode(), QLineEdit::Password);
        Type(f, "Employee ID", "NEWB");
        Type(f, "Password", "abc");
        Type(f, "Level", "1");
        f.AddButton->click();
        EXPECT_EQ(f.windowTitle().toStdString(), "Added:  NEWB");
    });
    db::Database d = Db("EMPLOYEE.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT [Password] FROM [Employee] WHERE [Employee ID] = ?", {"NEWB"});
    ASSERT_FALSE(rs.Eof());
    // Kept for the second half of the test, where the stored text must be exactly the same after
    // an update that did not touch the password.
    const std::string stored = rs("Password").toText();
    d.Close();
    EXPECT_NE(stored, "abc");
    // Typed as abc and matched as ABC: the case of the letters does not matter here.
    EXPECT_TRUE(store::PasswordMatches(stored, "ABC"));

    // Shown for update: the box is empty, and an update that leaves it so keeps the password.
    w->Form_Unload();
    auto u = Open(4);
    // The grid may hold only part of its rows so far. All are read first so that the loop is sure
    // to meet the new employee.
    u->TDBGrid1->readAll();
    for (int r = 0; r < u->TDBGrid1->loadedRows(); ++r)
        if (u->TDBGrid1->cellText(r, 0) == "NEWB") u->TDBGrid1->setCurrentRow(r);
    InForm(*u, 1, [&](SchemaForm& f) {
        ASSERT_EQ(Box(f, "Employee ID"), "NEWB");
        EXPECT_EQ(Box(f, "Password"), "");
        Type(f, "Last Name", "Newman");
        f.UpdateButton->click();
    });
    d = Db("EMPLOYEE.MDB");
    rs = d.OpenRecordset("SELECT * FROM [Employee] WHERE [Employee ID] = ?", {"NEWB"});
    // An empty password box means "not changed". Taken as a value, it would replace the password
    // at every edit of another field.
    EXPECT_EQ(rs("Password").toText(), stored);
    EXPECT_EQ(rs("Last Name").toText(), "Newman");
    d.Close();

    // A find on the password is refused, and the grid keeps its query.
    InForm(*u, 2, [&](SchemaForm& f) {
        Type(f, "Password", "abc");
        prompts.ExpectBox("SQL Error:  Your Field Value is incorrect").title(office::kMessageTitle)
            .icon(ui::Icon::Exclamation);
        f.FindButton[0]->click();
    });
    EXPECT_EQ(u->GridQuery().WherePart, "");
}

// A Find that fails runs the grid's query back under Esc, as every re-run does: Esc at its first check
// stops it, and the grid keeps its condition and rows.
TEST_F(FormTest, AFailedFindRunsTheQueryBackUnderEsc) {
    auto w = Open(0);
    // Set directly and run with requery, so the grid really shows the filtered rows that the
    // failed Find has to bring back.
    w->GridQuery().WherePart = "WHERE [Standard Price] < 20 ";
    w->requery();
    const int rows = w->TDBGrid1->loadedRows();
    InForm(*w, 2, [&](SchemaForm& f) {
        Type(f, "Standard Price", "5 OR 1=1");
        // Must live across the click on Find, since it gives Esc when the running query first asks
        // whether to stop.
        EscAtCheck esc;
        prompts.ExpectBox("SQL Error:  Your Field Value is incorrect").title(office::kMessageTitle);
        f.FindButton[0]->click();
        // Proves that the run back did ask about Esc. Without this the checks below would pass
        // even if Esc had never come into play.
        EXPECT_GT(esc.asked(), 0);
    });
    EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Standard Price] < 20 ");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), rows);
}

TEST_F(FormTest, FindSetsTheGridsConditionAndAFailureBringsThePreviousOneBack) {
    {
        db::Database d = Db("CUSTOMER.MDB");
        // A name with both kinds of quotes, given to the customer with the lowest code. It goes in
        // as a parameter, so only the Find below has to quote it.
        d.Execute("UPDATE [Customer] SET [Last Name] = ? WHERE [Customer Code] IN (SELECT MIN([Customer Code]) FROM "
                  "[Customer])",
                  {"Joe \"Big\" O'Neil"});
        d.Close();
    }
    auto w = Open(3);
    // A condition easy to recognise, so the test can tell the earlier one brought back from one
    // that was simply emptied.
    w->GridQuery().WherePart = "WHERE [Customer Code] <> 'x' ";
    InForm(*w, 2, [&](SchemaForm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Find...");
        // Every box empty: no condition, which the engine refuses.
        prompts.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::Exclamation);
        f.FindButton[0]->click();
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown().back().text.rfind("SQL Error:  ", 0), 0u);
        EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Customer Code] <> 'x' ");

        Type(f, "Last Name", "Joe \"Big\" O'Neil");
        f.FindButton[0]->click();
        // Double quotes pass unchanged inside the apostrophes and only the apostrophe of O'Neil is
        // doubled.
        EXPECT_EQ(w->GridQuery().WherePart, " WHERE [Last Name] ='Joe \"Big\" O''Neil' ");
        EXPECT_EQ(w->TDBGrid1->loadedRows(), 1);

        // An operator button after the text: the whole entry is the value.
        f.FocusBox(RowOf(f, "Last Name"));
        f.QueryButton[0]->click();
        EXPECT_EQ(Box(f, "Last Name"), "Joe \"Big\" O'Neil=");
        Type(f, "Customer Code", "zzz");
        // This button joins the filled boxes with OR. The conditions follow the order of the
        // fields, so Customer Code comes first although it was typed last.
        f.FindButton[1]->click();
        EXPECT_EQ(w->GridQuery().WherePart,
                  " WHERE [Customer Code] ='zzz' OR [Last Name] ='Joe \"Big\" O''Neil=' ");
        // No row, although either condition would do: the added = is part of the name looked for.
        // Had it been dropped, the customer found above would show again.
        EXPECT_EQ(w->TDBGrid1->loadedRows(), 0);
    });
}

}  // namespace
