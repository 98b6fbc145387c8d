// The on-the-fly product: finishing the price and quantity boxes, the product1 row and the line it
// fills, and the window driven as a cashier drives it, on a real store.
#include "register/accounts/onthefly.h"

#include <gtest/gtest.h>

#include <string>

#include "common/filenames.h"
#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/store_fixture.h"

namespace {

using testsupport::ChildHear;
using testsupport::ChildSay;

// Another station in the middle of writing to product1: holds the store's write lock until told to let go.
POS_TEST_CHILD(writing_station) {
    // Runs as a separate process; args[0] is the path of the products data file. The lock comes
    // from the uncommitted transaction, so "ok" is sent only after Update, when the parent can
    // count on the store being held. ChildHear then blocks until the parent writes a line, and the
    // rollback makes sure that "HELD" never becomes a row.
    store::RegisterWithLayer();
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(args[0]);
    ws.BeginTrans();
    db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
    t.AddNew();
    t.Fields("Product Code").setValue("HELD");
    t.Update();
    ChildSay("ok");
    ChildHear();
    ws.Rollback();
    return 0;
}

// Dereferences the parse result unchecked, so the text has to be a valid amount.
Money OntheflyM(const char* text) { return *Money::parse(text); }

const char* const kRangeBox = "This number is too large or too small.";

// `typed` goes into the box, `shown` is the text left in it and `price` is the amount returned.
struct PriceCase {
    const char* typed;
    const char* shown;
    const char* price;
    const char* box;  // the box shown on the way, or nullptr
};

// FinishOnTheFlyPrice returns the amount and rewrites the box text in place, so both are checked.
// Half a cent rounds up (12.345 gives 12.35). A zero shows as "0.00" although 0.5 shows as ".50".
// Text without a number becomes zero quietly, while a negative or out-of-range price becomes zero
// after a box.
TEST(OnTheFlyBoxes, PriceIsCleanedShownWithTwoDecimalsAndNeverNegative) {
    const PriceCase cases[] = {
        {"12", "12.00", "12", nullptr},
        {"0.5", ".50", "0.5", nullptr},
        {"$1,250", "1250.00", "1250", nullptr},
        {"12.345", "12.35", "12.35", nullptr},
        {"", "0.00", "0", nullptr},
        {"abc", "0.00", "0", nullptr},
        {"-5", "0.00", "0", "Negative prices are not allowed.  To enter a negative amount into a transaction, "
                            "first enter the quantity as negative, then adjust to the desired price."},
        {"10000000", "0.00", "0", kRangeBox},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new script for each case, so that shown() counts only the boxes of this case.
        ui::test::PromptScript prompts;
        if (c.box) prompts.ExpectBox();
        std::string box = c.typed;
        EXPECT_EQ(FinishOnTheFlyPrice(box), OntheflyM(c.price));
        EXPECT_EQ(box, c.shown);
        if (c.box) {
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_NE(prompts.shown()[0].text.find(c.box), std::string::npos) << prompts.shown()[0].text;
        }
    }
}

// The quantity is rounded to the decimals of the station's mask, so the returned value agrees with
// the text: 2.345 under two decimals is 2.35 in both. The mask's trailing blank is part of the
// text shown.
TEST(OnTheFlyBoxes, QuantityKeepsTheDecimalsShownAndHonoursNegativeQuantities) {
    RegisterState st;
    st.Station.QuantityFormat = "########0.00 ";
    struct {
        const char* typed;
        int noNegative;
        const char* shown;
        const char* quantity;
        bool box;
    } cases[] = {
        {"2.345", 0, "2.35 ", "2.35", false},
        {"1,000", 0, "1000.00 ", "1000", false},
        {"-2", 0, "-2.00 ", "-2", false},
        {"-2", 1, "0.00 ", "0", true},
        {"", 0, "0.00 ", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same "-2" is kept with this cell at 0, and turned into zero after a box with it at
        // 1.
        st.Settings.Cells[SysDefCell::NoNegativeQty] = static_cast<uint8_t>(c.noNegative);
        ui::test::PromptScript prompts;
        if (c.box)
            prompts.ExpectBox("System Options are set to disallow negative quantities.")
                .title("Negative Quantity")
                .icon(ui::Icon::Information);
        std::string box = c.typed;
        EXPECT_EQ(FinishOnTheFlyQuantity(st, box), OntheflyM(c.quantity));
        EXPECT_EQ(box, c.shown);
    }
    // A whole-number mask keeps whole units only.
    st.Station.QuantityFormat = "########0 ";
    std::string box = "1.6";
    // No decimals in the mask, so 1.6 is rounded to 2 and not cut to 1.
    EXPECT_EQ(FinishOnTheFlyQuantity(st, box), OntheflyM("2"));
}

// A store holding one product, "TAKEN", and a sale whose current line is 2. That is why the tests
// look at index 2 of the SaleLine arrays.
class OnTheFlyStore : public ::testing::Test {
protected:
    RegisterStore f;
    RegisterState st;
    ui::test::PromptScript prompts;
    FakeScreen screen;  // the mouse pointer goes back to the station's after each write

    void SetUp() override {
        f.prepare(st);
        EXPECT_CALL(screen, SetMousePointer(::testing::_)).Times(::testing::AnyNumber());
        st.Station.QuantityFormat = "########0.00 ";
        f.AddRow(std::string(suite::fn::Products), "product1",
                 {{"Product Code", "TAKEN"}, {"Standard Sales Qty", Money::fromWhole(1)}});
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
        // The sales screen's part: a new line made current for the typed code.
        st.TransHeader.LineCount = 2;
        st.TransHeader.CurrentLine = 2;
        st.CurrentProduct.ProductCode = "NEW1";
    }
    // Lets go of the open recordsets while the store fixture still exists.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // The product1 row of a code, or no row (NoMatch).
    db::Recordset& Row(const std::string& code) {
        db::Recordset& t = st.DbHandles.Product1;
        t.Seek("=", {code});
        return t;
    }
};

TEST_F(OnTheFlyStore, AddsTheProductInItsDepartmentAndFillsTheLine) {
    OnTheFlyEntry e;
    e.Price = OntheflyM("4.50");
    e.Quantity = OntheflyM("3");
    e.TaxCode = 5;
    e.TypeCode = LineType::Rental;
    e.DescriptionOne = "A description of thirty chars";
    e.DescriptionTwo = "Second";
    e.SalesUnit = "EAC";
    e.SerialNumbered = true;
    // Set to something other than Standard beforehand, to prove that adding the product resets it.
    st.SaleLine.PriceLevel[2] = PriceLevel::OverRide;
    ASSERT_TRUE(AddOnTheFlyProduct(st, screen, e));

    db::Recordset& r = Row("NEW1");
    ASSERT_FALSE(r.NoMatch());
    EXPECT_EQ(r("Description One").toText(), "A description of thirty c");
    EXPECT_EQ(r("Description Two").toText(), "Second");
    EXPECT_EQ(r("Sales Unit").toText(), "EA");
    EXPECT_EQ(r("Department").toText(), "On-The-Fly");
    EXPECT_EQ(r("Tax Code").toLong(), 5);
    EXPECT_EQ(r("Type Code").toLong(), 2);
    EXPECT_EQ(r("Standard Price").toMoney(), OntheflyM("4.50"));
    // The quantity sold, 3, belongs to the line only. The product row gets a standard sales
    // quantity of 1, and a rental also gets an inventory of 1.
    EXPECT_EQ(r("Standard Sales Qty").toMoney(), OntheflyM("1"));
    EXPECT_EQ(r("Inventory Qty").toMoney(), OntheflyM("1"));
    // Yes/no fields are stored as -1 for yes and 0 for no.
    EXPECT_EQ(r("Serial Number").toLong(), -1);
    EXPECT_EQ(r("Food Stamp").toLong(), 0);

    const auto& l = st.SaleLine;
    EXPECT_EQ(l.PriceLevel[2], PriceLevel::Standard);
    EXPECT_EQ(l.Quantity[2], OntheflyM("3"));
    EXPECT_EQ(l.TypeCode[2], LineType::Rental);
    EXPECT_EQ(l.DescriptionTwo[2], "Second");
    // A new product's line is marked as already warned about availability, on top of the flags
    // chosen in the entry.
    EXPECT_EQ(l.LineFlags[2], LineFlag::AvailabilityWarned | LineFlag::SerialNumber);
    EXPECT_EQ(st.CurrentProduct.StandardPrice, OntheflyM("4.50"));
    EXPECT_EQ(st.CurrentProduct.TaxCode, 5);
    EXPECT_EQ(st.CurrentProduct.DescriptionOne, "A description of thirty c");
    EXPECT_EQ(st.CurrentProduct.SalesUnit, "EA");

    // Any other kind leaves the inventory unset.
    st.CurrentProduct.ProductCode = "NEW2";
    e.TypeCode = LineType::Service;
    e.FoodStamp = true;
    ASSERT_TRUE(AddOnTheFlyProduct(st, screen, e));
    EXPECT_TRUE(Row("NEW2")("Inventory Qty").moneyOr(Money()).isZero());  // the field's default
    EXPECT_EQ(Row("NEW2")("Food Stamp").toLong(), -1);
}

// The code exists already, so the insert fails on the duplicate key. The line and CurrentProduct
// are filled only after a successful write; the quantity of 7 and the zero price show that neither
// was touched.
TEST_F(OnTheFlyStore, ARowThatCannotBeWrittenChangesNothing) {
    // Another station made the product in the meantime.
    st.CurrentProduct.ProductCode = "TAKEN";
    st.SaleLine.Quantity[2] = OntheflyM("7");
    prompts.ExpectBox().icon(ui::Icon::Information);
    OnTheFlyEntry e;
    e.Price = OntheflyM("1");
    EXPECT_FALSE(AddOnTheFlyProduct(st, screen, e));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("In On-the-fly-1.  ERROR: "), std::string::npos);
    EXPECT_EQ(prompts.beeps(), 1);
    // Tells the sales screen that the product was not stored, since the box alone leaves no trace
    // in the state.
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(st.SaleLine.Quantity[2], OntheflyM("7"));
    EXPECT_TRUE(st.CurrentProduct.StandardPrice.isZero());
    // The existing row was made without a department, so a null here shows it was not overwritten
    // with "On-The-Fly".
    EXPECT_EQ(Row("TAKEN")("Department").IsNull(), true);
}

// A locked store gets a Retry/Cancel box, unlike a duplicate code, which only informs. The hook
// counts the program's own waits, and the short bounds keep the database layer's wait for the lock
// brief.
TEST_F(OnTheFlyStore, AStationHoldingTheStoreIsRetriedThenCancelDropsTheLine) {
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    OnTheFlyEntry e;
    e.Price = OntheflyM("2");
    {
        testsupport::Child other("writing_station", {f.dataFile(std::string(suite::fn::Products))});
        // Blocks until the child reports that it holds the lock; without this the write could get
        // in first and succeed.
        ASSERT_EQ(other.readLine(), "ok");
        prompts.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
        EXPECT_FALSE(AddOnTheFlyProduct(st, screen, e));
        ASSERT_EQ(prompts.shown().size(), 1u);
        const std::string& box = prompts.shown()[0].text;
        // The last 15 characters are the whole tag naming the place that failed, its two leading
        // blanks included.
        EXPECT_EQ(box.substr(box.size() - 15), "  (on-th-fly-1)");
        EXPECT_EQ(waits, 0);  // the layer waited its bound already: no quiet retries on top
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_EQ(st.SaleLine.LineFlags[2], 0);
        // The line releases the child, and waiting for its exit makes sure that the lock is gone
        // before the next attempt.
        other.writeLine("go");
        other.wait();
    }
    // The bounds reach beyond this test's own objects, so they are put back for whatever runs
    // next.
    db::ResetWaitBounds();
    st.DialogExchange.PostFailed = 0;
    // The same entry goes through once the store is free, which shows that the cancelled attempt
    // left nothing half written. "HELD" was rolled back with the child's transaction.
    EXPECT_TRUE(AddOnTheFlyProduct(st, screen, e));
    EXPECT_FALSE(Row("NEW1").NoMatch());
    EXPECT_TRUE(Row("HELD").NoMatch());
}

// Drives the window through its button handlers and focus changes, then checks the line and the
// stored row after it closes. The tax code preset from the settings, 3, must give way to 0 once
// the gift certificate type is picked.
TEST_F(OnTheFlyStore, CashierMakesAGiftCertificateProductWithTheKeys) {
    st.Settings.Cells[SysDefCell::OtfTaxCode] = 3;
    ui::test::ModalScript modals;
    modals.Expect("Onthefly", [](QDialog& d) {
        auto& w = static_cast<Onthefly&>(d);
        EXPECT_EQ(w.Label1->text().toStdString(), "Entering Product:  NEW1");
        EXPECT_EQ(w.Combo1->currentIndex(), 3);
        EXPECT_EQ(w.FieldState, 1);
        EXPECT_EQ(w.Text1->text().toStdString(), "");  // "0.00" emptied on entering
        EXPECT_TRUE(w.SSCheck1->isHidden());          // food stamps off
        // Letters have no place in the price box.
        w.Letters1_Click(0);
        w.Tnumber1_Click(2);
        w.Tnumber1_Click(5);
        // Index 10 is the decimal point, so the clicks 2, 5, 10, 5 type "25.5".
        w.Tnumber1_Click(10);
        w.Tnumber1_Click(5);
        EXPECT_EQ(w.Text1->text().toStdString(), "25.5");
        // The type code list: a digit picks "4-Gift Certificate", which makes the tax code nontaxable.
        w.Combo2->setFocus();
        EXPECT_EQ(w.Text1->text().toStdString(), "25.50");
        EXPECT_FALSE(w.SSPanel2->isHidden());
        w.Tnumber1_Click(4);
        EXPECT_EQ(w.Combo2->currentIndex(), 4);
        EXPECT_EQ(w.Combo1->currentIndex(), 0);
        // Description 1 through the letter keys, "<<" taking one back.
        w.Text3->setFocus();
        EXPECT_TRUE(w.SSPanel2->isHidden());
        // Letter keys count from A = 0: 6, 8, 5, 19 type G, I, F, T, and 27 removes the T.
        for (int k : {6, 8, 5, 19, 27}) w.Letters1_Click(k);
        EXPECT_EQ(w.Text3->text().toStdString(), "GIF");
        ui::SendKey(w.Text3, ui::vbKeyF10);  // turns the hidden food-stamp box over all the same
        ui::SendKey(w.Text3, ui::vbKeyReturn);
    });
    EXPECT_TRUE(ShowOnthefly(st, screen));
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.SaleLine.TypeCode[2], LineType::GiftCertificate);
    // The hidden check box still feeds the entry, so the F10 press ends up in the line's flags and
    // in the product row.
    EXPECT_EQ(st.SaleLine.LineFlags[2], LineFlag::AvailabilityWarned | LineFlag::FoodStamp);
    EXPECT_EQ(st.CurrentProduct.StandardPrice, OntheflyM("25.50"));
    EXPECT_EQ(st.CurrentProduct.TaxCode, 0);
    EXPECT_EQ(st.CurrentProduct.DescriptionOne, "GIF");
    EXPECT_EQ(Row("NEW1")("Food Stamp").toLong(), -1);
}

// FieldState follows the focused box: 1 is the price, 4 the quantity. Leaving either box by an
// arrow key runs the same finishing step as the functions tested above, so a forbidden negative
// becomes zero after its box and the focus moves on all the same.
TEST_F(OnTheFlyStore, ArrowKeysMoveBetweenBoxesAndEachEntryIsFinishedOnLeaving) {
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    ui::test::ModalScript modals;
    // The two boxes are expected in this order because the price is left before the quantity.
    prompts.ExpectBox().title("Negative Price");
    prompts.ExpectBox("System Options are set to disallow negative quantities.");
    modals.Expect("Onthefly", [](QDialog& d) {
        auto& w = static_cast<Onthefly&>(d);
        EXPECT_EQ(w.Text2->text().toStdString(), "1.00 ");
        ui::TypeText(w.Text1, "-5");
        ui::SendKey(w.Text1, ui::vbKeyDown);
        EXPECT_EQ(w.FieldState, 2);
        EXPECT_EQ(w.Text1->text().toStdString(), "0.00");
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyDown);
        EXPECT_EQ(w.FieldState, 4);
        ui::SendKey(w.Text2, ui::vbKeyF5);  // Erase empties the quantity box
        EXPECT_EQ(w.Text2->text().toStdString(), "");
        ui::TypeText(w.Text2, "-3");
        ui::SendKey(w.Text2, ui::vbKeyUp);
        EXPECT_EQ(w.FieldState, 3);
        EXPECT_EQ(w.Text2->text().toStdString(), "0.00 ");
        EXPECT_EQ(w.Quantity, Money());
        // Closing the window now must give the same result as Cancel: ShowOnthefly returns false
        // and no product row is made.
        w.close();  // the close box is Cancel
    });
    EXPECT_FALSE(ShowOnthefly(st, screen));
    EXPECT_TRUE(Row("NEW1").NoMatch());
}

// The quantity stands at its default of 1, so the zero price alone is enough to raise the
// question. Answering No returns to the entry, with the emptied price box finished back to "0.00".
TEST_F(OnTheFlyStore, AZeroPriceAsksAndEscapeLeavesNothing) {
    ui::test::ModalScript modals;
    prompts.ExpectBox("Price and/or Quantity are zero!   Enter Item Anyway?")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    modals.Expect("Onthefly", [](QDialog& d) {
        auto& w = static_cast<Onthefly&>(d);
        ui::SendKey(w.Text1, ui::vbKeyReturn);
        ASSERT_TRUE(w.isVisible());  // No keeps the window open
        EXPECT_EQ(w.Text1->text().toStdString(), "0.00");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    EXPECT_FALSE(ShowOnthefly(st, screen));
    // Accepting leaves 0 in DialogResult and cancelling leaves 1, in step with the value
    // ShowOnthefly returns.
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    EXPECT_TRUE(Row("NEW1").NoMatch());
}

}  // namespace
