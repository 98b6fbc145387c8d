// The product look-up list: paging and scrolling over the four indexes, circular at both ends, and the
// window's tags, keys and hand-back of codes, on a real store.
#include "register/accounts/lookupp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "tests/register/accounts/products_fixture.h"

namespace {

// The parse result is dereferenced unchecked, so pass only literals that Money::parse accepts.
Money LookuppM(const char* text) { return *Money::parse(text); }

// Product codes of the page from the top row down, in a form that compares directly with Repeat.
std::vector<std::string> Codes(const ProductPager& pager) {
    std::vector<std::string> codes;
    for (const LookupRow& r : pager.rows()) codes.push_back(r.Code);
    return codes;
}

// Builds the expected page by walking the cycle from index `from` and wrapping with the modulo:
// Repeat({"A1", "B2", "C3"}, 1) begins B2, C3, A1, B2. The cycle must not be empty, or the modulo
// divides by zero.
std::vector<std::string> Repeat(const std::vector<std::string>& cycle, size_t from, size_t count = kLookupRows) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(cycle[(from + i) % cycle.size()]);
    return out;
}

// Three products whose orders differ in every index.
class LookupThree : public ProductStore {
protected:
    // Starts from an empty store so that these rows are the whole list and the wrap points are
    // known. C3 has no second description, which the tests on joined descriptions rely on.
    void SetUp() override {
        open(store::Contents::Empty);
        addProduct("A1", {{"Description One", "Zinc"}, {"Description Two", "Plate"}, {"SKU", "S2"},
                          {"Open Indexed", "O3"}, {"Standard Price", LookuppM("1.50")}, {"Inventory Qty", LookuppM("7")}});
        addProduct("B2", {{"Description One", "Brass"}, {"Description Two", "Rod"}, {"SKU", "S3"},
                          {"Open Indexed", "O1"}, {"Standard Price", LookuppM("1234.5")}, {"Inventory Qty", LookuppM("0")}});
        addProduct("C3", {{"Description One", "Mica"}, {"SKU", "S1"}, {"Open Indexed", "O2"},
                          {"Standard Price", LookuppM("0")}, {"Inventory Qty", LookuppM("-2")}});
    }
};

// Modes -4 and -6 give the same product order with this data, so the first row's key is what tells
// them apart: "B2" against "O1".
TEST_F(LookupThree, ThreeProductsFillTheRowsFiveTimesOverInEachIndexOrder) {
    struct Case {
        int16_t mode;
        std::vector<std::string> order;
        std::string firstKey;
    };
    const Case cases[] = {
        {-3, {"A1", "B2", "C3"}, "A1"},
        {-4, {"B2", "C3", "A1"}, "B2"},  // description order; column 1 shows the code
        {-5, {"C3", "A1", "B2"}, "S1"},
        {-6, {"B2", "C3", "A1"}, "O1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new pager for each mode, so that no position is carried over from the index before.
        ProductPager pager(st);
        pager.setMode(c.mode);
        pager.seekproducts("", 0);
        EXPECT_EQ(Codes(pager), Repeat(c.order, 0));
        EXPECT_EQ(pager.rows()[0].Key, c.firstKey);
        // Page Down goes on after row 14 (the third product), circularly.
        pager.seekproducts("", 1);
        // Fifteen rows are five full rounds of three products, so the next page begins with the
        // same product as this one.
        EXPECT_EQ(Codes(pager), Repeat(c.order, 0));
    }
}

// The search text is matched against the key of the chosen index, while the check reads the
// product code. "m" in mode -4 finds the description "Mica" and so C3; "O9" in mode -6 lies past
// "O3" and wraps to "O1", which is B2.
TEST_F(LookupThree, SearchStartsAtOrAfterTheTextAndAfterTheLastKeyAtTheFirst) {
    struct Case {
        int16_t mode;
        std::string text;
        std::string first;
    };
    const Case cases[] = {
        {-3, "b", "B2"},   // case does not matter
        {-3, "B3", "C3"},  // between keys: the next one
        {-3, "ZZ", "A1"},  // after every key: the first product
        {-4, "m", "C3"},
        {-5, "S2", "A1"},
        {-6, "O9", "B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProductPager pager(st);
        pager.setMode(c.mode);
        pager.seekproducts(c.text, 0);
        EXPECT_EQ(pager.rows()[0].Code, c.first);
    }
}

TEST_F(LookupThree, RowsShowTheirColumnsAndTheScrolledRowSeparatesItsDescriptions) {
    ProductPager pager(st);
    pager.setMode(-3);
    pager.seekproducts("", 0);
    const LookupRow& a = pager.rows()[0];
    // A page filled by seekproducts joins the two descriptions with nothing between them, unlike a
    // row brought in by scrolling.
    EXPECT_EQ(a.Descriptions, "ZincPlate");
    EXPECT_EQ(a.Price, "1.50 ");
    EXPECT_EQ(a.OnHand, "7 ");
    // A zero price has no digit before the point, and the trailing blank belongs to the text.
    EXPECT_EQ(pager.rows()[2].Price, ".00 ");
    EXPECT_EQ(pager.rows()[2].OnHand, "-2 ");
    // Down on row 14: the list moves one product on; the new bottom row joins with a blank.
    pager.scrolldown();
    // The page now starts at B2, so row 14 holds (1 + 14) % 3 = 0, that is A1, and row 13 holds
    // C3. Having no second description, C3 gets no trailing blank.
    EXPECT_EQ(Codes(pager), Repeat({"A1", "B2", "C3"}, 1));
    EXPECT_EQ(pager.rows()[14].Descriptions, "Zinc Plate");
    EXPECT_EQ(pager.rows()[13].Descriptions, "Mica");
}

// Fifteen rows are three full rounds of five products, so paging either way lands on the same
// starting product. The scroll steps are what shift the page, by one product at a time.
TEST_F(LookupThree, PagingAndScrollingAreCircularAndContinueFromTheRowsShown) {
    // Five products so that pages do not repeat.
    addProduct("D4", {{"Description One", "Iron"}});
    addProduct("E5", {{"Description One", "Lead"}});
    const std::vector<std::string> all = {"A1", "B2", "C3", "D4", "E5"};
    ProductPager pager(st);
    pager.setMode(-3);
    pager.seekproducts("C", 0);
    // "C" sorts before "C3", so the search stops at index 2 of the list and the page runs C3, D4,
    // E5, A1 and on.
    EXPECT_EQ(Codes(pager), Repeat(all, 2));
    pager.pageup();  // the 15 before C3
    EXPECT_EQ(Codes(pager), Repeat(all, 2));
    pager.seekproducts("", 1);  // Page Down right after Page Up: after the last row shown
    EXPECT_EQ(Codes(pager), Repeat(all, 2));
    pager.scrollup();
    EXPECT_EQ(Codes(pager), Repeat(all, 1));
    pager.scrollup();
    EXPECT_EQ(Codes(pager), Repeat(all, 0));
    pager.scrollup();  // before the first comes the last
    EXPECT_EQ(Codes(pager), Repeat(all, 4));
    pager.scrolldown();
    EXPECT_EQ(Codes(pager), Repeat(all, 0));
}

// The cashier's level 4 falls one short of the 5 set for ShowInventoryCost. The column must come
// out blank without a refusal box, since a list would otherwise prompt while it is merely being
// filled.
TEST_F(LookupThree, WithoutTheInventoryRightTheOnHandColumnIsEmptyAndNothingIsSaid) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ShowInventoryCost] = 5;
    st.Cashier.Level = 4;
    ProductPager pager(st);
    pager.setMode(-3);
    pager.seekproducts("", 0);
    for (const LookupRow& r : pager.rows()) EXPECT_EQ(r.OnHand, "");
    EXPECT_TRUE(prompts.shown().empty());
}

// With no row to wrap to, the pager throws instead of returning an empty page; whoever calls
// seekproducts has to be ready for that.
TEST_F(ProductStore, AnEmptyProductsTableFailsTheSearch) {
    open(store::Contents::Empty);
    ProductPager pager(st);
    pager.setMode(-4);
    EXPECT_THROW(pager.seekproducts("", 0), rt::RuntimeError);
}

// ---- the window ----------------------------------------------------------------------------------------

class LookupWindow : public LookupThree {
protected:
    // The base SetUp must run first because it opens the store. The "old" codes are there so that
    // a slot the window fails to overwrite shows up in the comparisons.
    void SetUp() override {
        LookupThree::SetUp();
        st.DialogExchange.LookupMode = -3;
        st.DialogExchange.LookupResult = "";
        st.DialogExchange.ProdSelCodes = {"old", "old", "old", "old", "old"};
    }
    // The action is registered before RunModal, which returns only once the window has closed, so
    // each action has to end by closing it. The list is destroyed on return; tests read the
    // outcome from st.
    void run(const std::function<void(lookupP&)>& action) {
        lookupP list(st);
        modals.Expect("lookupP", [&](QDialog& d) { action(static_cast<lookupP&>(d)); });
        ui::RunModal(list);
    }
    // Static, so that the lambdas that capture nothing can call it.
    static void key(int code) { ui::SendKey(nullptr, code); }
};

// Four tag boxes feed slots 0 to 3 and the highlighted row goes to slot 4. Emptying box 1 leaves a
// gap: C3 stays in slot 2 and does not move up.
TEST_F(LookupWindow, TagsInBoxesZeroAndTwoHandBackSlotsZeroTwoAndFour) {
    run([](lookupP& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Lookup by Product");
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "A1");
        key(ui::vbKeyF2);                     // A1 into box 0
        key(ui::vbKeyDown);
        ui::Click(w.vaBtn1[6]);               // B2 into box 1
        key(ui::vbKeyDown);
        key(ui::vbKeyF2);                     // C3 into box 2
        ui::Click(w.Command1[1]);             // box 1 emptied
        // Three products repeat down the page, so row 4 holds 4 % 3 = 1, which is B2.
        w.Row_Click(4);                       // B2 highlighted
        key(ui::vbKeyReturn);
    });
    const std::array<std::string, 5> expected = {"A1", "", "C3", "", "B2"};
    EXPECT_EQ(st.DialogExchange.ProdSelCodes, expected);
    // Reading the codes back passes over the empty slots and keeps their order.
    EXPECT_EQ(HandedBackCodes(st), (std::vector<std::string>{"A1", "C3", "B2"}));
    // The window shares Product1 with the rest of the register, so it has to leave the recordset
    // on the product code index.
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
}

TEST_F(LookupWindow, AFifthTagChangesNothingAndTheSameProductMayBeTaggedTwice) {
    run([](lookupP& w) {
        // The rows passed are A1, B2, C3, A1, B2. The first four fill the boxes, the second A1
        // included, and the last B2 finds no box free.
        for (int i = 0; i < 5; ++i) {
            key(ui::vbKeyF2);
            key(ui::vbKeyDown);
        }
        EXPECT_EQ(w.Text5[0]->text().toStdString(), "A1");
        EXPECT_EQ(w.Text5[3]->text().toStdString(), "A1");
        // Hands back the boxes without the highlighted row, so slot 4 ends up empty instead of
        // keeping "old".
        ui::Click(w.vaBtn1[7]);  // Enter Tagged Only
    });
    const std::array<std::string, 5> expected = {"A1", "B2", "C3", "A1", ""};
    EXPECT_EQ(st.DialogExchange.ProdSelCodes, expected);
}

TEST_F(LookupWindow, EnterTaggedOnlyWithoutTagsSaysSoAndStaysThenCancelHandsBackNothing) {
    prompts.ExpectBox("No Items Are Tagged.").title("No Tagged Items").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    run([](lookupP& w) {
        key(ui::vbKeyF8);
        EXPECT_TRUE(w.isVisible());
        // One product is tagged before Escape to show that cancelling drops tags as well and
        // blanks all five slots.
        key(ui::vbKeyF2);
        key(ui::vbKeyEscape);
    });
    for (const std::string& c : st.DialogExchange.ProdSelCodes) EXPECT_EQ(c, "");
}

TEST_F(LookupWindow, SingleProductModeDisablesTaggingButF2AndF8StillAct) {
    // DialogResult is read here as an input: 1 opens the window for a single product.
    st.DialogExchange.DialogResult = 1;
    run([](lookupP& w) {
        EXPECT_FALSE(w.vaBtn1[6]->isEnabled());
        EXPECT_FALSE(w.vaBtn1[7]->isEnabled());
        for (auto* b : w.Command1) EXPECT_FALSE(b->isEnabled());
        key(ui::vbKeyF2);
        EXPECT_EQ(w.Text5[0]->text().toStdString(), "A1");
        key(ui::vbKeyF8);
    });
    EXPECT_EQ(st.DialogExchange.ProdSelCodes[0], "A1");
}

// The handlers are called directly because they take the key code by reference and set it to 0 to
// swallow a key. A second key-down counts only after Form_KeyUp.
TEST_F(LookupWindow, AKeyHeldDownDoesNotRepeatAndTheRowButtonsScroll) {
    run([](lookupP& w) {
        int down = ui::vbKeyDown;
        w.Form_KeyDown(down, 0);
        int again = ui::vbKeyDown;
        w.Form_KeyDown(again, 0);  // no key came up between
        EXPECT_EQ(again, 0);
        EXPECT_EQ(w.CurrentRow, 1);
        int up = ui::vbKeyDown;
        w.Form_KeyUp(up, 0);
        // Row 1 plus 13 clicks reaches row 14, the last; from there a click moves the list and
        // leaves the highlight where it is.
        for (int i = 0; i < 13; ++i) ui::Click(w.vaBtn1[0]);
        EXPECT_EQ(w.CurrentRow, 14);
        ui::Click(w.vaBtn1[0]);  // on row 14: the list moves
        EXPECT_EQ(w.CurrentRow, 14);
        EXPECT_EQ(w.Text1[14]->text().toStdString(), "A1");
        EXPECT_EQ(w.Text2[14]->text().toStdString(), "Zinc Plate");
        // After the scroll the page reads B2, C3, A1, so row 2 is A1. A double click chooses it at
        // once, into slot 4.
        w.Row_DblClick(2);
    });
    EXPECT_EQ(st.DialogExchange.ProdSelCodes[4], "A1");
}

TEST_F(LookupWindow, ARecordDeletedUnderThePageIsFoundAgainByTheTopRow) {
    addProduct("D4", {{"Description One", "Iron"}});
    run([this](lookupP& w) {
        // Four products put 14 % 4 = 2, C3, on the bottom row. Deleting exactly that record takes
        // away the page's place in the table, so paging has to find it again from row 0.
        ASSERT_EQ(w.Pager.Rows[14].Code, "C3");  // the page is kept by row 14
        db::Recordset& p = st.DbHandles.Product1;
        p.Seek("=", {"C3"});
        p.Delete();
        key(ui::vbKeyPageUp);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Text1[0]->text().toStdString(), "A1");
        // With C3 gone the cycle is A1, B2, D4, and fifteen rows back from A1 is five full rounds,
        // which starts at A1 again.
        EXPECT_EQ(w.Text1[2]->text().toStdString(), "D4");
        key(ui::vbKeyReturn);
    });
    EXPECT_EQ(st.DialogExchange.ProdSelCodes[4], "A1");
}

// The empty table that makes ProductPager throw must not bring an error out of the window: it
// unloads itself, shows no box and still puts the product code index back. The scripted action
// only lets pending events run.
TEST_F(ProductStore, AListWithNothingToShowClosesWithoutAWord) {
    open(store::Contents::Empty);
    st.DialogExchange.LookupMode = -5;
    lookupP list(st);
    modals.Expect("lookupP", [](QDialog&) { ui::DoEvents(); });
    ui::RunModal(list);
    EXPECT_TRUE(list.unloaded());
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
}

}  // namespace
