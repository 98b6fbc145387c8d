// A line's product statistics and stock: the running figures rounded after each change, the kit and
// commission marks, the dates a sale and a return leave, and the inventory with its bulk packs, kits and
// rentals, on a real store in a temporary folder.
#include <gtest/gtest.h>

#include <optional>

#include "common/enums.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/tender/inventory.h"
#include "register/tender/prodstats.h"
#include "tests/register/tender/posting_fixture.h"

namespace {

// Posts one sale line at a time against products that each test adds to the store, then reads the
// product back and compares exact decimal figures. Line fills row 1, PostStatistics runs read,
// change and save for it, and the inventory steps are called directly by the tests. The steps
// share their state through st: the header's SalesReturn and VoidMode say which way a posting
// goes, and DialogExchange.PostFailed says whether it failed. Those flags stay as the last posting
// left them, so cases that depend on them set them first. Message boxes are announced to prompts
// before the call that shows them.
class ProductPosting : public PostingStoreTest {
protected:
    // Line 1 of `qty` at `price` of product `code`.
    void Line(const std::string& code, const char* qty, const char* price = "0", int16_t type = LineType::Product) {
        // inventoryupdate and inventoryzero are given no line number, so the current line is
        // pointed at row 1 here together with the row itself.
        st.TransHeader.LineCount = 1;
        st.TransHeader.CurrentLine = 1;
        st.SaleLine.ProductCode[1] = code;
        st.SaleLine.Quantity[1] = M(qty);
        st.SaleLine.Price[1] = M(price);
        st.SaleLine.TypeCode[1] = type;
    }
    // The statistics step of the posting loop for line 1.
    ProductSalesRecord PostStatistics(bool subtract) {
        ProductSalesRecord ps;
        // The read leaves the product record in edit mode and putproductshort saves that edit, so
        // the change has to come between the two. A save without the read before it fails with
        // error 3020.
        getproductshort(st, st.SaleLine.ProductCode[1], ps);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        ChangeProductSales(st, ps, 1, subtract);
        putproductshort(st, ps);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        return ps;
    }
    // The inventory step for line 1, as the loops call it: a return's quantity negated around the call.
    void PostInventory(bool subtract) {
        if (subtract) st.SaleLine.Quantity[1] = -st.SaleLine.Quantity[1];
        inventoryupdate(st);
        if (subtract) st.SaleLine.Quantity[1] = -st.SaleLine.Quantity[1];
    }
    // The product that the shared Product1 handle stands on; a test reads it to prove that a step
    // put the handle back.
    std::string CurrentCode() { return st.DbHandles.Product1("Product Code").toText(); }
};

// The sum is rounded after each change, so a sale and its return need not cancel.
TEST_F(ProductPosting, TheRunningFigureIsRoundedAfterEachChange) {
    // Three at 0.335 come to 1.005, half a cent past a whole one. The sale gives 10.00 + 1.005 =
    // 11.005, kept as 11.01; its return gives 11.01 - 1.005 = 10.005, kept as 10.01 and not 10.00.
    // The return alone gives 8.995, kept as 9.00.
    struct Case {
        const char* name;
        std::vector<bool> subtract;  // the changes in order: false a sale, true a return
        const char* day;
    } cases[] = {
        {"sale", {false}, "11.01"},
        {"sale then its return", {false, true}, "10.01"},
        {"return alone", {true}, "9.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new product for each case, so that the figures start again from 10.00.
        const std::string code = "R" + std::to_string(++n);
        addProduct(code, {{"Day Sales", M("10.00")},
                          {"Month Sales", M("10.00")},
                          {"Year Sales", M("10.00")},
                          {"Life Sales", M("10.00")}});
        Line(code, "3", "0.335");
        for (bool subtract : c.subtract) {
            st.TransHeader.SalesReturn = subtract ? -1 : 0;
            PostStatistics(subtract);
        }
        EXPECT_EQ(product(code, "Day Sales"), M(c.day));
        EXPECT_EQ(product(code, "Month Sales"), M(c.day));
        EXPECT_EQ(product(code, "Life Sales"), M(c.day));
        EXPECT_EQ(product(code, "Year Sales"), M(c.day));
    }
}

TEST_F(ProductPosting, KitMarkAndCommissionRuleAreReadFromTheProduct) {
    // The kit mark is trimmed and its case ignored, so " k " gives 1 while "C" gives 0. Commission
    // codes 3 and -1 read as 0. The employee is credited under code 2 but not under code 1 or 3,
    // and " E1 " loses its blanks.
    struct Case {
        const char* kitted;
        int commission;
        const char* employee;
        int16_t kit;
        int16_t code;
        const char* credited;
    } cases[] = {
        {" k ", 0, "", 1, 0, ""},      {"C", 1, "E1", 0, 1, ""},        {"", 2, " E1 ", 0, 2, "E1"},
        {"K", 3, "E1", 1, 0, ""},      {"", -1, "E1", 0, 0, ""},        {"", 2, "", 0, 2, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.kitted + "' " + std::to_string(c.commission));
        const std::string code = "K" + std::to_string(++n);
        addProduct(code, {{"Kitted/Carry Along", c.kitted},
                          {"Commission Code", static_cast<int16_t>(c.commission)},
                          {"Employee ID", c.employee}});
        // Both outputs start with values that no case expects, so a field that getproductshort
        // left untouched would fail the comparison instead of passing by luck.
        st.CurrentProduct.KitOrCarryAlong = -1;
        ProductSalesRecord ps;
        ps.CommissionEmployee = "stale";
        getproductshort(st, code, ps);
        EXPECT_EQ(st.CurrentProduct.KitOrCarryAlong, c.kit);
        EXPECT_EQ(ps.CommissionCode, c.code);
        EXPECT_EQ(ps.CommissionEmployee, c.credited);
        // Nothing saves the record here, so the edit that getproductshort opened is dropped before
        // the next case uses the same handle.
        st.DbHandles.Product1.CancelUpdate();
    }
}

TEST_F(ProductPosting, ASaleDatesTheProductAReturnOnlyNumbersItAndAVoidNeither) {
    // A void is posted as a subtraction like a return, so Day Qty goes from 4 to 3 in both. They
    // differ in the marks left behind: the return writes its number to the product, the void
    // writes neither number nor date.
    struct Case {
        const char* name;
        int16_t salesReturn, voidMode;
        bool dated, numbered;
    } cases[] = {
        {"sale", 0, 0, true, true},
        {"return", -1, 0, false, true},
        {"void", 0, 3, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "D" + std::to_string(++n);
        addProduct(code, {{"Day Qty", M("4")}});
        st.Numbering.NumberText = "000321";
        st.TransHeader.SalesReturn = c.salesReturn;
        st.TransHeader.VoidMode = c.voidMode;
        Line(code, "1", "2.00");
        PostStatistics(c.salesReturn != 0 || c.voidMode != 0);
        EXPECT_EQ(product(code, "Day Qty"), M(c.name == std::string("sale") ? "5" : "3"));
        // The raw column is read as a Variant because a date that was never written has to be told
        // from a written one by its null.
        const db::Variant date = stored(suite::fn::Products, "product1", "Product Code", code, "Date of Last Sale");
        if (c.dated) {
            EXPECT_EQ(date.kind(), db::VarKind::Date);  // a real date, handed over as mm-dd-yyyy
            EXPECT_EQ(date.toDate(), rt::MakeDate(2026, 12, 13));
        } else {
            EXPECT_TRUE(date.IsNull());
        }
        const db::Variant last = stored(suite::fn::Products, "product1", "Product Code", code, "Last Transaction");
        // A null becomes "(none)" so that one comparison covers both the numbered cases and the
        // void.
        EXPECT_EQ(last.IsNull() ? std::string("(none)") : last.toText(), c.numbered ? "000321" : "(none)");
    }
}

TEST_F(ProductPosting, LifeFiguresFollowCell18AndConsignmentFiguresCell35) {
    addProduct("L1", {{"Life Qty", M("7")}, {"Life Sales", M("70")}, {"Consignment Qty", M("1")}});
    // Two at 1.50 add 2 to the quantities and 3.00 to the sales. With NoLifeSales on, the life
    // figures hold at 7 and 70; with TrackConsignment on, the consignment quantity goes from 1 to
    // 3 and its sales, not set on the product, become 3.00.
    st.Settings.Cells[SysDefCell::NoLifeSales] = 1;
    st.Settings.Cells[SysDefCell::TrackConsignment] = 1;
    Line("L1", "2", "1.50");
    PostStatistics(false);
    EXPECT_EQ(product("L1", "Life Qty"), M("7"));
    EXPECT_EQ(product("L1", "Life Sales"), M("70"));
    EXPECT_EQ(product("L1", "Consignment Qty"), M("3"));
    EXPECT_EQ(product("L1", "Consignment Sales"), M("3.00"));

    // The same line is posted again with both cells off. Now the life figures move, 7 + 2 = 9 and
    // 70 + 3.00 = 73.00, and the consignment quantity stays at the 3 that the first posting left.
    st.Settings.Cells[SysDefCell::NoLifeSales] = 0;
    st.Settings.Cells[SysDefCell::TrackConsignment] = 0;
    PostStatistics(false);
    EXPECT_EQ(product("L1", "Life Qty"), M("9"));
    EXPECT_EQ(product("L1", "Life Sales"), M("73.00"));
    EXPECT_EQ(product("L1", "Consignment Qty"), M("3"));
}

TEST_F(ProductPosting, AProductDeletedSinceItWasRungUpFailsTheLine) {
    prompts.ExpectBox("A record within this transaction has been deleted or changed by another user!")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    ProductSalesRecord ps;
    // GONE was never added. A code that is not found is reported as a product deleted or changed
    // since it was rung up, with a message of its own and not the general error box.
    getproductshort(st, "GONE", ps);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
}

TEST_F(ProductPosting, OtherErrorsShowTheLeadInAndOnlyGetproductshortBeeps) {
    addProduct("E1");
    ProductSalesRecord ps;
    // Nothing in edit mode: the save fails.
    prompts.ExpectBox().icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    // No getproductshort came first, so the update has no edit to save, which is DAO error 3020.
    putproductshort(st, ps);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(prompts.beeps(), 0);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub putproductshort.  (ERROR:  3020)"), std::string::npos)
        << prompts.shown()[0].text;

    // With the handle closed the read fails with 3420, an invalid object, before it can find out
    // whether E1 exists. That leads to the general box and not to the deleted-product message.
    st.DbHandles.Product1.Close();
    prompts.ExpectBox().icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    getproductshort(st, "E1", ps);
    EXPECT_EQ(prompts.beeps(), 1);
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_NE(prompts.shown()[1].text.find("\nIn Sub getproductshort.  (ERROR:  3420)"), std::string::npos)
        << prompts.shown()[1].text;
}

// Inside the recording's transaction the guard fails any box: the step keeps it for after the rollback.
TEST_F(ProductPosting, InsideATransactionTheBoxIsKeptUntilTheRollback) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    suite::PostingNotes notes;
    ws.BeginTrans();
    ProductSalesRecord ps;
    // Given the notes, getproductshort still sets PostFailed at once, so the caller knows to roll
    // back, but it puts the message in the notes.
    getproductshort(st, "GONE", ps, &notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_TRUE(prompts.shown().empty());
    ws.Rollback();
    // The box is announced only after the rollback, since one shown earlier would have been
    // unexpected.
    prompts.ExpectBox("A record within this transaction has been deleted or changed by another user!")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(notes.ShowAll());
}

// Stock of a product "P", its bulk pack "B" (per units of P) and B's own pack "T" (perTop packs of B).
struct Stock {
    const char* name;
    const char* inv;
    const char* per;   // "" for no bulk product
    const char* bulk;
    const char* perTop;  // "" for no level-3 product
    const char* top;
    const char* qty;   // a sale; negative for a return
    const char* invAfter;
    const char* bulkAfter;
    const char* topAfter;
};

// A sale opens packs while the loose stock would not end above zero. With 2 loose and 12 to a
// pack, a sale of 14 is met exactly by one pack, yet a second is opened: 2 + 24 - 14 = 12, and the
// packs go from 5 to 3. When the packs run out the rest goes negative: 2 + 12 - 30 = -16. Stock
// that is already negative, -1 or -2 packs, opens nothing. An empty B is refilled from T first: T
// 2 to 1, B 10 less 1 is 9, P 12 - 5 = 7.
TEST_F(ProductPosting, InventoryBreaksDownAndGathersPacks) {
    // A return gathers whole packs from the new loose total: 30 + 1 = 31 makes two packs of 12 and
    // leaves 7. The division is rounded to four decimals before the whole packs are taken, so
    // 35.9995 / 12 counts as 3 and leaves -0.0005. Gathering climbs a level too: 11 + 1 fills one
    // B, which makes 10 of them and so one T.
    const Stock cases[] = {
        {"enough loose units", "20", "", "", "", "", "5", "15", "", ""},
        {"no bulk product", "2", "", "", "", "", "5", "-3", "", ""},
        {"per of 0", "2", "0", "5", "", "", "5", "-3", "5", ""},
        {"one pack opened", "2", "12", "5", "", "", "5", "9", "4", ""},
        {"a need met exactly opens one more", "2", "12", "5", "", "", "14", "12", "3", ""},
        {"bulk runs out", "2", "12", "1", "", "", "30", "-16", "0", ""},
        {"third level", "0", "12", "0", "10", "2", "5", "7", "9", "1"},
        {"level 3 empty", "0", "12", "0", "10", "0", "5", "-5", "0", "0"},
        {"already negative", "-1", "12", "5", "", "", "5", "-6", "5", ""},
        {"bulk negative", "1", "12", "-2", "", "", "5", "-4", "-2", ""},
        {"nothing", "3", "12", "5", "", "", "0", "3", "5", ""},
        {"return gathers one pack", "11", "12", "3", "", "", "-1", "0", "4", ""},
        {"return gathers every whole pack", "30", "12", "0", "", "", "-1", "7", "2", ""},
        {"return below a pack", "-16", "12", "0", "", "", "-1", "-15", "0", ""},
        {"return to four decimals", "34.9995", "12", "0", "", "", "-1", "-0.0005", "3", ""},
        {"return gathers bulk packs too", "11", "12", "9", "10", "0", "-1", "0", "0", "1"},
        {"return without a bulk product", "4", "", "", "", "", "-2", "6", "", ""},
    };
    int n = 0;
    for (const Stock& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++n);
        const std::string p = "P" + id, b = "B" + id, t = "T" + id;
        // Pack products are added only where the case gives their size, so an empty string means
        // that no such product is linked.
        if (*c.perTop) addProduct(t, {{"Inventory Qty", M(c.top)}});
        if (*c.per) {
            Fields bulk = {{"Inventory Qty", M(c.bulk)}};
            if (*c.perTop) bulk.insert(bulk.end(), {{"Bulk Product Code", t}, {"Bulk Brkdwn Qty", M(c.perTop)}});
            addProduct(b, bulk);
        }
        Fields own = {{"Inventory Qty", M(c.inv)}};
        // The code is stored with blanks around it, so the pack is found only if the step trims it
        // first.
        if (*c.per) own.insert(own.end(), {{"Bulk Product Code", " " + b + " "}, {"Bulk Brkdwn Qty", M(c.per)}});
        addProduct(p, own);
        // The handle is parked on an unrelated product, so that a step that moves it to P, B or T
        // and does not return is noticed.
        addProduct("ENTRY" + id);
        st.DbHandles.Product1.Seek("=", {"ENTRY" + id});

        Line(p, c.qty);
        inventoryupdate(st);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_EQ(CurrentCode(), "ENTRY" + id);  // the table is back where it was
        EXPECT_EQ(product(p, "Inventory Qty"), M(c.invAfter));
        if (*c.per) {
            EXPECT_EQ(product(b, "Inventory Qty"), M(c.bulkAfter));
        }
        if (*c.perTop) {
            EXPECT_EQ(product(t, "Inventory Qty"), M(c.topAfter));
        }
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ProductPosting, AMissingProductFailsTheInventoryAtTheEdit) {
    // No product has this code, so no record is current when the edit comes, DAO error 3021.
    // Unlike getproductshort, this step has no special message for it: the general box appears,
    // with a beep.
    Line("GONE", "1");
    prompts.ExpectBox().icon(ui::Icon::Information);
    inventoryupdate(st);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(prompts.beeps(), 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub inventoryupdate.  ERROR:  3021)"), std::string::npos)
        << prompts.shown()[0].text;
}

TEST_F(ProductPosting, AKitPostsItsStockComponentsThroughTheScratchLine) {
    // C1 has no type given, C2 is a service and C3 has type 9. Stock is taken from C1 and C3,
    // while the service keeps its 10.
    addProduct("C1", {{"Inventory Qty", M("10")}});
    addProduct("C2", {{"Inventory Qty", M("10")}, {"Type Code", int16_t(LineType::Service)}});
    addProduct("C3", {{"Inventory Qty", M("10")}, {"Type Code", int16_t(9)}});
    // " c1 " has to match C1 in spite of blanks and case. The empty code in row 3, although it has
    // a quantity, and the unknown one in row 4 are passed over without failing the kit, and row 5
    // is still posted after them.
    addRow(suite::fn::Kits, "Kits",
           {{"Product Code", "KIT"},
            {"Product 1", " c1 "}, {"Qty 1", M("2")},
            {"Product 2", "C2"}, {"Qty 2", M("1")},
            {"Product 3", ""}, {"Qty 3", M("5")},
            {"Product 4", "NOWHERE"}, {"Qty 4", M("1")},
            {"Product 5", "C3"}, {"Qty 5", M("1")}});
    // Three kits take 3 x 2 = 6 of C1 and 3 x 1 = 3 of C3, leaving 4 and 7. The second round
    // returns them to the stock the first one left, back to 10, so the order of the two matters.
    for (const char* qty : {"3", "-3"}) {
        SCOPED_TRACE(qty);
        // putkit closes the Kits table when it is done, so the table is opened again before each
        // call.
        ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
        // The components are posted as lines of their own through the scratch row, so the current
        // line has to point there.
        st.TransHeader.CurrentLine = kScratchLine;
        putkit(st, "KIT", M(qty));
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_FALSE(st.DbHandles.Kits.isOpen());
        EXPECT_EQ(product("C1", "Inventory Qty"), M(qty == std::string("3") ? "4" : "10"));
        EXPECT_EQ(product("C2", "Inventory Qty"), M("10"));
        EXPECT_EQ(product("C3", "Inventory Qty"), M(qty == std::string("3") ? "7" : "10"));
        // Row 16 stays in the scratch line: empty.
        EXPECT_EQ(st.SaleLine.ProductCode[kScratchLine], "");
        EXPECT_EQ(st.SaleLine.Quantity[kScratchLine], Money());
    }
    // A kit that is not in Kits: nothing, and the table is closed.
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    putkit(st, "NOKIT", M("1"));
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    EXPECT_FALSE(st.DbHandles.Kits.isOpen());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ProductPosting, AKitThatCannotBeReadFailsWithItsOwnName) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    // A closed handle gives error 3420 and fails the posting, whereas a kit that is merely absent
    // from an open table posts nothing and does not fail.
    st.DbHandles.Kits.Close();
    prompts.ExpectBox().icon(ui::Icon::Information);
    putkit(st, "KIT", M("1"));
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub putkit.  ERROR:  3420)"), std::string::npos)
        << prompts.shown()[0].text;
}

TEST_F(ProductPosting, ARentalIsMarkedOutBySaleAndInByReturnOrVoid) {
    struct Case {
        const char* name;
        int16_t salesReturn, voidMode;
        const char* after;
    } cases[] = {{"sale", 0, 0, "0"}, {"return", -1, 0, "1"}, {"void", 0, 1, "1"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "RENT" + std::to_string(++n);
        // Stock starts at 5 so that the results 0 and 1 prove the figure is set outright; adding
        // or taking 1 would give 6 or 4.
        addProduct(code, {{"Inventory Qty", M("5")}, {"Type Code", int16_t(LineType::Rental)}});
        st.TransHeader.SalesReturn = c.salesReturn;
        st.TransHeader.VoidMode = c.voidMode;
        Line(code, "1", "20.00", LineType::Rental);
        PostStatistics(c.salesReturn != 0 || c.voidMode != 0);
        inventoryzero(st);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_EQ(product(code, "Inventory Qty"), M(c.after));
    }
}

}  // namespace
