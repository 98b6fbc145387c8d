// Typed SQL (db::dbTypedByUser) that compares a field with a literal of the other kind stops with 13
// before anything runs; what is typed correctly runs as before.
#include "platform/db/typed_compare.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

struct CompareCase {
    const char* sql;
    int error;
};

TEST_F(StoreTest, ComparingAFieldWithALiteralOfTheOtherKindIsATypeMismatch) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    const CompareCase cases[] = {
        {"SELECT * FROM [product1] WHERE [SKU] = 5", 13},
        {"SELECT * FROM [product1] WHERE [Notes]<>-2.5", 13},
        {"SELECT * FROM [product1] WHERE [Standard Price] > '10'", 13},
        {"SELECT * FROM [product1] WHERE [Tax Code] = \"1\"", 13},
        {"SELECT * FROM [product1] WHERE [Food Stamp] = 'Yes'", 13},
        {"SELECT * FROM [product1] WHERE [Last Sold] >= '1/1/2020'", 13},
        {"SELECT * FROM [product1] WHERE [product1].[SKU] = 5", 13},
        {"SELECT * FROM [product1] WHERE [sku] = 'A' AND [Shelf] <= '3'", 13},
        // Written as the advice says, or nothing to compare: no mismatch.
        {"SELECT * FROM [product1] WHERE [SKU] = '5'", 0},
        {"SELECT * FROM [product1] WHERE [SKU] = \"ABC Company\"", 0},
        {"SELECT * FROM [product1] WHERE [Standard Price] > 10.00", 0},
        {"SELECT * FROM [product1] WHERE [Food Stamp] = Yes", 0},
        {"SELECT * FROM [product1] WHERE [Last Sold] >= #1/1/2020#", 0},
        {"SELECT * FROM [product1] WHERE [Description One] = '[SKU] = 5'", 0},
        {"SELECT * FROM [product1] WHERE [Standard Price] > 2 * [Weight]", 0},
        {"SELECT * FROM [product1] WHERE [Nowhere] = 5", 3061},  // an unknown name: a parameter, as before
        {"SELECT * FROM [product1] ORDER BY [SKU]", 0},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(c.sql, db::dbOpenDynaset, db::dbTypedByUser); }), c.error);
        // The program's own SQL is not the user's: the layer leaves it to SQLite.
        if (c.error == 13) {
            EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(c.sql, db::dbOpenDynaset); }), 0);
        }
    }
}

// The program's own SQL is not checked: a literal beside a field of the other kind is taken as the
// field's type takes it (a number beside text as its text, a text beside a number as the number it
// spells, one that spells none after every number), the same rows on every engine.
TEST_F(StoreTest, TheProgramsOwnSqlComparesALiteralOfTheOtherKindAsTheFieldsTypeTakesIt) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    rs.setIndex("Product Code");
    struct Row {
        const char* code;
        const char* sku;
        const char* price;
        int shelf;
        db::Variant tax, foodStamp, notes;
    };
    const Row rows[] = {{"A1", "5", "1.00", 1, 1, true, "-2.5"},
                        {"A2", "5.0", "12.00", 3, 2, false, "x"},
                        {"A3", "abc", "10.00", 2, db::Variant(), db::Variant(), db::Variant()}};
    for (const Row& r : rows) {
        dbtest::AddProduct(rs, r.code, r.sku, Money::parse(r.price).value(), r.shelf);
        rs.Seek("=", {r.code});
        rs.Edit();
        rs.Fields("Tax Code").setValue(r.tax);
        rs.Fields("Food Stamp").setValue(r.foodStamp);
        rs.Fields("Notes").setValue(r.notes);
        rs.Update();
    }
    const struct {
        const char* where;
        int64_t rows;
    } cases[] = {
        {"[SKU] = 5", 1},       {"[SKU] = 5.0", 1},          {"5 = [SKU]", 1},
        {"[Notes] <> -2.5", 1}, {"[SKU] > 4", 3},            {"[Tax Code] = ' 1 '", 1},
        {"[Tax Code] = '1.0'", 1}, {"[Tax Code] < '2.5'", 2}, {"[Food Stamp] = 'Yes'", 0},
        {"[Food Stamp] <> 'Yes'", 2}, {"[Standard Price] > '10'", 1}, {"[Shelf] >= 'x'", 0},
        {"'x' > [Shelf]", 3},   {"[Standard Price] < 'abc'", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        db::Recordset found = d.OpenRecordset(std::string("SELECT * FROM [product1] WHERE ") + c.where, db::dbOpenSnapshot);
        EXPECT_EQ(found.RecordCount(), c.rows);
    }
}

TEST_F(StoreTest, ATypedUpdateWithAMismatchChangesNoRow) {
    db::Database d = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    dbtest::AddProduct(rs, "A1", "5", Money::parse("1.00").value());
    EXPECT_EQ(ErrorOf([&] {
                  d.Execute("UPDATE [product1] SET [Standard Price] = 9 WHERE [SKU] = 5",
                            db::dbFailOnError | db::dbTypedByUser);
              }),
              13);
    d.Execute("UPDATE [product1] SET [Standard Price] = 9 WHERE [SKU] = '5'", db::dbFailOnError | db::dbTypedByUser);
    EXPECT_EQ(d.RecordsAffected(), 1);
}

}  // namespace
