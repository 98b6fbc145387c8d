// Products into label texts, and the purchase orders to print, on a store in a temporary data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labels/labeldb.h"
#include "labels/settings.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "tests/labels/fixture.h"

namespace {

// Fixture for the product and purchase order tests. SetUp fills the two databases, the labels code
// under test opens them through the shared state `st`, and the tests read the results back from
// `st.LabelDb`.
class LabelDb : public LabelTest {
protected:
    void SetUp() override {
        // The opens below look for products.mdb and PO.mdb in `posdata`, so the store has to be
        // there first.
        copyStore();
        db::Workspace ws = db::DBEngine::Workspaces(0);
        {
            db::Database d = ws.OpenDatabase(posdata + "/products.mdb");
            db::Recordset p = d.OpenRecordset("product1", db::dbOpenTable);
            // Description and price are Variants so that a row can hold Null in either of them.
            auto add = [&](const char* code, db::Variant description, db::Variant price) {
                p.AddNew();
                p.Fields("Product Code").setValue(code);
                p.Fields("Description One").setValue(description);
                p.Fields("Standard Price").setValue(price);
                p.Update();
            };
            // The trailing blanks are part of the stored description; the expected labels show
            // "Widget, blue" without them.
            add("A1", "Widget, blue   ", Money::fromWhole(5));
            // A raw Money value counts ten-thousandths, so 12345678910 is 1234567.8910, which two
            // decimals show as 1234567.89.
            add("BIG", "Big one", Money::fromRaw(12345678910));
            // Both fields are Null here: on a label the description becomes empty text and the
            // price 0.00.
            add("NULLS", db::Variant(), db::Variant());
            d.Close();
        }
        db::Database d = ws.OpenDatabase(posdata + "/PO.mdb");
        db::Recordset po = d.OpenRecordset("PO", db::dbOpenTable);
        // The rows go in out of number order, so a sorted result cannot come from the order of
        // insertion. "A1" and "a1" differ in case alone, and "D'4" carries an apostrophe.
        for (auto [number, code] : std::vector<std::pair<const char*, const char*>>{
                 {"C3", "c3-row"}, {"A1", "A1-row"}, {"D'4", "quote-row"}, {"B2", "b2-row"}, {"a1", "a1-row"}}) {
            po.AddNew();
            po.Fields("PO Number").setValue(number);
            po.Fields("Product Code").setValue(code);
            po.Fields("Quantity Ordered").setValue(Money::fromWhole(2));
            po.Update();
        }
        d.Close();
    }

    // Walks the recordset that OpenPO left in the shared state and leaves it at its end. Since the
    // rewind is skipped at Eof, a second call without a new OpenPO would return nothing: call it
    // once per open and keep the result.
    std::vector<std::string> poRows() {
        std::vector<std::string> codes;
        db::Recordset& rs = st.LabelDb.PORecordset;
        // MoveFirst on an empty recordset is an error in DAO, and an empty result is a case the
        // tests expect.
        if (!rs.Eof()) rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) codes.push_back(rs.Fields("Product Code").Value().toText());
        return codes;
    }
};

// One call of GetLabelProduct: the settings it runs under, the product code passed in, and the two
// label lines expected afterwards.
struct ProductCase {
    int dollar;
    int media;
    int mode;
    const char* code;
    const char* first;
    const char* second;  // the second line afterwards; it holds "before" when the call comes
};

TEST_F(LabelDb, AProductBecomesTheLabelsLinesByMediaAndContentMode) {
    ASSERT_TRUE(labels::OpenProducts(st));
    // Media 1 puts what it shows on one line, price first, then five blanks, then the description;
    // media 4 puts the description on the first line and the price on the second. Mode 0 shows
    // both, 1 the description, 2 the price and 3 neither. Mode 7 leaves the code itself as the
    // line. A code that is not found gives "did not find" and empties the second line under both
    // media.
    const ProductCase cases[] = {
        {1, 1, 2, "A1", "$5.00", "before"},
        {0, 1, 2, "A1", "5.00", "before"},
        {0, 1, 2, "BIG", "1234567.89", "before"},
        {1, 1, 2, "BIG", "$1234567.89", "before"},
        {0, 1, 0, "A1", "5.00     Widget, blue", "before"},
        {1, 1, 0, "A1", "$5.00     Widget, blue", "before"},
        {0, 1, 1, "A1", "Widget, blue", "before"},
        {0, 4, 0, "A1", "Widget, blue", "5.00"},
        {0, 4, 1, "A1", "Widget, blue", ""},
        {0, 4, 2, "A1", "", "5.00"},
        {1, 4, 2, "A1", "", "$5.00"},
        {0, 4, 3, "A1", "", "before"},
        {0, 1, 3, "A1", "", "before"},
        {0, 4, 3, "NOPE", "did not find", ""},
        {0, 1, 0, "NOPE", "did not find", ""},
        {0, 4, 0, "NULLS", "", "0.00"},
        {0, 1, 0, "NULLS", "0.00     ", "before"},
        {0, 4, 7, "A1", "A1", "before"},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " dollar " + std::to_string(c.dollar) + " media " + std::to_string(c.media) +
                     " mode " + std::to_string(c.mode));
        st.LabelSettings.DollarSign = static_cast<int16_t>(c.dollar);
        // The dollar sign reaches the text through the format, so the format has to change
        // together with the setting.
        st.PriceFormat = c.dollar ? "$########0.00" : "########0.00";
        st.PrintMedia = static_cast<int16_t>(c.media);
        st.LabelSettings.ContentMode = static_cast<int16_t>(c.mode);
        // Set again for each case, so that "before" afterwards means this call left the second
        // line alone, and a text left by the previous case cannot pass for a result.
        st.LabelDb.LabelSecondLine = "before";
        // The call takes the code and returns the first line in the same string, hence a fresh
        // copy per case.
        std::string line = c.code;
        labels::GetLabelProduct(st, line);
        EXPECT_EQ(line, c.first);
        EXPECT_EQ(st.LabelDb.LabelSecondLine, c.second);
    }
    // A product that is not found is told by the label text, without a message box.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LabelDb, PurchaseOrdersAreSelectedByTheBoundNumberOrAllInNumberOrder) {
    st.LabelDb.PONumber = "A1";
    ASSERT_TRUE(labels::OpenPO(st));
    // The number is matched without regard to case, so "A1" also selects the order numbered "a1".
    EXPECT_EQ(poRows(), (std::vector<std::string>{"A1-row", "a1-row"}));

    st.LabelDb.PONumber = "";
    ASSERT_TRUE(labels::OpenPO(st));
    // Kept in a variable because poRows runs the recordset to its end.
    const std::vector<std::string> all = poRows();
    // The first two rows are "A1" and "a1", equal apart from case, so their order is left open and
    // the checks start at the third.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], "b2-row");
    EXPECT_EQ(all[3], "c3-row");
    EXPECT_EQ(all[4], "quote-row");

    // An apostrophe is part of the number, not of the statement: a number that no order has is not found,
    // and one that an order has is.
    st.LabelDb.PONumber = "D'4";
    ASSERT_TRUE(labels::OpenPO(st));
    EXPECT_EQ(poRows(), std::vector<std::string>{"quote-row"});
    // Pasted between quotes in a statement, the second number would close the literal and match
    // every order, and the lone apostrophe would leave a literal unclosed. As bound values they
    // are plain texts that match no order, and the open still succeeds.
    for (const char* number : {"O'1", "A1' OR '1'='1", "x'", "'"}) {
        st.LabelDb.PONumber = number;
        ASSERT_TRUE(labels::OpenPO(st)) << number;
        EXPECT_TRUE(poRows().empty()) << number;
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LabelDb, AnOpenProductsDatabaseKeepsAnExclusiveOpenOut) {
    ASSERT_TRUE(labels::OpenProducts(st));
    try {
        // The second argument asks for an exclusive open, which must fail while `st` holds the
        // products database open.
        db::DBEngine::Workspaces(0).OpenDatabase(posdata + "/products.mdb", true);
        ADD_FAILURE() << "an exclusive open went through";
    } catch (const rt::RuntimeError& e) {
        // 3045 is the DAO error for a file that is already in use.
        EXPECT_EQ(e.number(), 3045);
    }
}

TEST_F(LabelDb, ADatabaseThatCannotBeOpenedIsReportedAndTheConnectionGoesOff) {
    // The folder is made again but left empty, so it is the database files that are not found,
    // which gives error 3024.
    std::filesystem::remove_all(posdata);
    std::filesystem::create_directories(posdata);
    // Starts as connected, so that the 0 checked after the failed open is the work of
    // OpenProducts.
    st.LabelSettings.ProductDbConnected = 1;
    prompts.ExpectBox("Couldn't find file '" + posdata + "/products.mdb'.  Error:  3024")
        .icon(ui::Icon::Critical)
        .title("Open Database Error");
    EXPECT_FALSE(labels::OpenProducts(st));
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 0);
    prompts.ExpectBox("Couldn't find file '" + posdata + "/PO.mdb'.  Error:  3024")
        .icon(ui::Icon::Critical)
        .title("Open Database Error");
    EXPECT_FALSE(labels::OpenPO(st));
}

TEST(LabelDbText, APurchaseOrderQuantityGivesWholeLabelsFromNoneTo5000) {
    struct Case {
        db::Variant quantity;
        int labels;
    };
    // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 7.5 gives 8. The upper limit
    // is judged before rounding: 5000.0001 would round to 5000 but gives 0. Null and negative
    // quantities give 0 as well.
    const Case cases[] = {
        {db::Variant(), 0},
        {db::Variant(Money::fromRaw(25000)), 2},       // 2.5
        {db::Variant(Money::fromRaw(35000)), 4},       // 3.5
        {db::Variant(Money::fromRaw(35001)), 4},
        {db::Variant(Money::fromRaw(24999)), 2},
        {db::Variant(Money::fromWhole(5000)), 5000},
        {db::Variant(Money::fromRaw(50000001)), 0},    // 5000.0001
        {db::Variant(Money::fromRaw(-1)), 0},
        {db::Variant(Money::fromRaw(4000)), 0},        // 0.4
        {db::Variant(7.5), 8},
    };
    for (const Case& c : cases) EXPECT_EQ(labels::POLabelCount(c.quantity), c.labels) << c.quantity.toText();
}

TEST(LabelDbText, NullToTextRawKeepsBlanksAndTheOpenErrorHasTheNumbersBlank) {
    EXPECT_EQ(labels::NullToTextRaw(db::Variant()), "");
    EXPECT_EQ(labels::NullToTextRaw(db::Variant("  A1  ")), "  A1  ");
    // A positive number carries a blank in the place of its sign, which makes two blanks after the
    // colon; a negative one has its minus there.
    EXPECT_EQ(labels::OpenErrorText("Oops", 3024), "Oops  Error:  3024");
    EXPECT_EQ(labels::OpenErrorText("Oops", -5), "Oops  Error: -5");
}

}  // namespace
