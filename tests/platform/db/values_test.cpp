// What each call form of OpenRecordset and Execute means, above all that a braced list is values under
// every compiler. This file is also compiled by clang (test_platform_db_clang, see CMakeLists.txt), the
// compiler of the fuzz and sanitizer builds, where a lone number in braces once picked the type overload.
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;

class Values : public ::testing::Test {
protected:
    void SetUp() override {
        db::CreateDatabaseFile(dir.str() + "/scratch.mdb", dbtest::Scratch());
        d = ws.OpenDatabase(dir.str() + "/scratch.mdb");
        for (int key = 1; key <= 60; ++key)
            d.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (?, ?)", {key, "row " + std::to_string(key)});
    }

    testsupport::TempDir dir;
    db::Workspace ws;
    db::Database d;
};

TEST_F(Values, ABracedListIsValuesWhateverFollowsIt) {
    const std::string sql = "SELECT [Key], [Text] FROM [Work] WHERE [Key] = ?";
    const std::vector<db::Variant> fifty{50};
    struct Case {
        const char* form;
        db::Recordset rs;
        int type;
    } cases[] = {
        {"(sql, {50})", d.OpenRecordset(sql, {50}), db::dbOpenDynaset},
        {"(sql, {50}, dbOpenSnapshot)", d.OpenRecordset(sql, {50}, db::dbOpenSnapshot), db::dbOpenSnapshot},
        {"(sql, {50}, dbOpenDynaset, dbReadOnly)", d.OpenRecordset(sql, {50}, db::dbOpenDynaset, db::dbReadOnly),
         db::dbOpenDynaset},
        {"(sql, {50L}, dbOpenSnapshot)", d.OpenRecordset(sql, {50L}, db::dbOpenSnapshot), db::dbOpenSnapshot},
        {"(sql, {int16_t(50)}, dbOpenSnapshot)", d.OpenRecordset(sql, {int16_t(50)}, db::dbOpenSnapshot),
         db::dbOpenSnapshot},
        {"(sql, vector, dbOpenSnapshot, 0)", d.OpenRecordset(sql, fifty, db::dbOpenSnapshot, 0), db::dbOpenSnapshot},
        {"(sql, vector)", d.OpenRecordset(sql, fifty), db::dbOpenDynaset},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.rs.Type(), c.type) << c.form;
        EXPECT_EQ(c.rs.RecordCount(), 1) << c.form;
        EXPECT_EQ(c.rs("Text").toText(), "row 50") << c.form;
    }
    // Two values, and a value with a type: as ever.
    db::Recordset two = d.OpenRecordset("SELECT [Key] FROM [Work] WHERE [Key] BETWEEN ? AND ?", {50, 52},
                                        db::dbOpenSnapshot);
    EXPECT_EQ(two.RecordCount(), 3);
    // A statement without ? and values, or with ? and none, is refused with the count it expected.
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset("SELECT [Key] FROM [Work]", {50}, db::dbOpenSnapshot); }), 3061);
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(sql, db::dbOpenSnapshot); }), 3061);
}

TEST_F(Values, ATypeAndOptionsWithoutValues) {
    db::Recordset table = d.OpenRecordset("Work");
    EXPECT_EQ(table.Type(), db::dbOpenTable);
    db::Recordset dynaset = d.OpenRecordset("Work", db::dbOpenDynaset);
    EXPECT_EQ(dynaset.Type(), db::dbOpenDynaset);
    const int snapshot = db::dbOpenSnapshot;  // a type held in a variable, as callers pass it on
    db::Recordset query = d.OpenRecordset("SELECT [Key] FROM [Work] WHERE [Key] > 55", snapshot);
    EXPECT_EQ(query.Type(), db::dbOpenSnapshot);
    EXPECT_EQ(query.RecordCount(), 5);
    db::Recordset held = d.OpenRecordset("Work", db::dbOpenTable, db::dbDenyRead);
    EXPECT_TRUE(db::InAnyDenyRead());
    held.Close();
    EXPECT_FALSE(db::InAnyDenyRead());
    db::Recordset readOnly = d.OpenRecordset("SELECT [Key] FROM [Work]", db::dbOpenDynaset, db::dbReadOnly);
    readOnly.MoveFirst();
    EXPECT_EQ(ErrorOf([&] { readOnly.Edit(); }), 3027);
}

TEST_F(Values, ExecuteTakesABracedListAsValues) {
    d.Execute("DELETE FROM [Work] WHERE [Key] = ?", {50});
    EXPECT_EQ(d.RecordsAffected(), 1);
    d.Execute("DELETE FROM [Work] WHERE [Key] = ?", {49}, db::dbFailOnError);
    EXPECT_EQ(d.RecordsAffected(), 1);
    d.Execute("DELETE FROM [Work] WHERE [Key] > 55", db::dbFailOnError);
    EXPECT_EQ(d.RecordsAffected(), 5);
    d.Execute("DELETE FROM [Work] WHERE [Key] = 1");
    EXPECT_EQ(d.RecordsAffected(), 1);
    EXPECT_EQ(d.OpenRecordset("SELECT [Key] FROM [Work]", db::dbOpenSnapshot).RecordCount(), 52);
    EXPECT_EQ(ErrorOf([&] { d.Execute("DELETE FROM [Work] WHERE [Key] = ?", db::dbFailOnError); }), 3061);
}

}  // namespace
