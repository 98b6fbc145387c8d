// The grid window's Edit and Records menus and the quick sort: deleting marked rows, the search over
// the current column, sorting, the bulk commands of the products and the accounting export rows, and
// the edit switch; on a copy of the sample store.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QCoreApplication>

#include "platform/db/query_bounds.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "tests/office/dbwindow/fixture.h"

namespace {

const char* const kDeleteQuestion =
    "Marked rows will be permanently deleted!   Are you sure you wish to delete these records?";
const char* const kStructure =
    " The structure of this Database Table must not be changed -- Deleting records is not allowed.";

std::string SearchPrompt(const std::string& field) {
    return "SEARCH ON " + field +
           "\n\nThis search function will return the FIRST occurrence of the entered characters.\n\nTo search for "
           "characters within the full field, precede the entry with an Asterisk (*)--a trailing Asterisk is "
           "assumed.\n\nFor best results, first sort the column you wish to search, then enter several characters "
           "to search for.\n";
}
std::string NextPrompt(const std::string& field) {
    return "SEARCH ON " + field + "\n\nSelect OK to search for the NEXT occurrence of the entered character string.\n";
}

class RecordsTest : public GridTest {
protected:
    std::string Current(DBMain& w, const std::string& field) {
        return w.TDBGrid1->cellText(w.TDBGrid1->currentRow(), w.TDBGrid1->columnOf(field));
    }
    std::vector<std::string> ColumnTexts(DBMain& w, const std::string& field) {
        w.TDBGrid1->readAll();
        std::vector<std::string> out;
        for (int r = 0; r < w.TDBGrid1->loadedRows(); ++r) out.push_back(w.TDBGrid1->cellText(r, w.TDBGrid1->columnOf(field)));
        return out;
    }
    void Run(const std::string& file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = Db(file);
        d.Execute(sql, values);
        d.Close();
    }
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

// ---- deleting marked rows ----

TEST_F(RecordsTest, TheSalesTotalsAndTheKeysRefuseDeletingAndTheEditWarningComesFirst) {
    const int64_t sales = Count("SALES.MDB", "Sales");
    auto w = Open(11);
    w->TDBGrid1->markRow(0, true);
    prompts.ExpectBox(" The 'Allow Editing' menu selection must first be checked.");
    w->editarray_Click(4);
    w->recordsarray[13]->setChecked(true);
    prompts.ExpectBox(kStructure).title(office::kMessageTitle).icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    w->editarray_Click(4);
    EXPECT_EQ(Count("SALES.MDB", "Sales"), sales);
    auto keys = Open(23);
    keys->TDBGrid1->markRow(0, true);
    prompts.ExpectBox(kStructure);
    keys->editarray_Click(4);
}

TEST_F(RecordsTest, MarkedRowsAreDeletedOnlyAfterYesAndWithNoMarksNothingIs) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    ASSERT_GE(customers, 2);
    auto w = Open(3);
    prompts.ExpectBox(kDeleteQuestion).icon(ui::Icon::Question).buttons(ui::vbYesNoCancel).answer(ui::vbYes);
    w->editarray_Click(4);
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers);
    w->TDBGrid1->markRow(0, true);
    prompts.ExpectBox(kDeleteQuestion).answer(ui::vbNo);
    w->editarray_Click(4);
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers);
    prompts.ExpectBox(kDeleteQuestion).answer(ui::vbYes);
    w->editarray_Click(4);
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers - 1);
    EXPECT_EQ(w->TDBGrid1->loadedRows(), customers - 1);
}

// A marked row that another station changed after the grid read it stays, as that station left it, and
// the box names it; the other marked row goes.
TEST_F(RecordsTest, AMarkedRowChangedAtAnotherStationIsNotDeletedAndTheBoxNamesIt) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    auto w = Open(3);
    ASSERT_EQ(w->TDBGrid1->cellText(0, w->TDBGrid1->columnOf("Customer Code")), "C1001");
    ASSERT_EQ(w->TDBGrid1->cellText(1, w->TDBGrid1->columnOf("Customer Code")), "C1002");
    w->TDBGrid1->markRow(0, true);
    w->TDBGrid1->markRow(1, true);
    Run("CUSTOMER.MDB", "UPDATE [Customer] SET [Phone] = '555-0100' WHERE [Customer Code] = 'C1001'");
    prompts.ExpectBox(kDeleteQuestion).answer(ui::vbYes);
    prompts.ExpectBox("Customer Code C1001 was changed at another station after the grid showed it.  It was not deleted.")
        .title(office::kMessageTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    w->editarray_Click(4);
    prompts.verify();
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers - 1);
    db::Database d = Db("CUSTOMER.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT [Customer Code], [Phone] FROM [Customer] WHERE [Customer Code] IN ('C1001', 'C1002')");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Customer Code").toText(), "C1001");
    EXPECT_EQ(rs("Phone").toText(), "555-0100");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// ---- search ----

TEST_F(RecordsTest, SearchFindsAPrefixOrWithAStarAMiddleAndAnApostropheIsText) {
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1004'", {"O'Neil Lamp"});
    auto w = Open(0);
    Column(*w, "Description One");
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).title("Search").answer("  Ba ");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "Ballpoint Pens");
    EXPECT_EQ(w->searchtext, "Ba");
    prompts.ExpectInput(NextPrompt("DESCRIPTION ONE")).title("Search Next").answer("Ba");
    w->editarray_Click(7);
    EXPECT_EQ(Current(*w, "Description One"), "Batteries AA");
    EXPECT_EQ(prompts.shown().back().defaultText, "Ba");
    // Without a star only the start of a field matches: "Cola, 12 oz Can" comes first but holds "ca" later.
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer("ca");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "Camp Stove");
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer("*ook");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "Notebook");
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer("o'neil");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "O'Neil Lamp");
    // Nothing found: the cursor stays, nothing is said.
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer("zzz");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "O'Neil Lamp");
    // A cancelled prompt moves nothing and empties the default of the next one.
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).cancel();
    w->editarray_Click(6);
    EXPECT_EQ(w->searchtext, "");
    prompts.ExpectInput(NextPrompt("DESCRIPTION ONE")).cancel();
    w->editarray_Click(7);
    EXPECT_EQ(prompts.shown().back().defaultText, "");
    EXPECT_EQ(Current(*w, "Description One"), "O'Neil Lamp");
}

// A search for a % or an _ finds that character, not any text: both are plain characters of a search, only
// * and ? stand for others (the start of a value, anywhere in it, and the next one after).
TEST_F(RecordsTest, APercentOrAnUnderscoreIsSearchedAsItself) {
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1004'", {"Tape 50% off"});
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1005'", {"Glue_Stick"});
    auto w = Open(0);
    Column(*w, "Description One");
    for (const char* typed : {"*_", "*%", "%", "_"}) {
        SCOPED_TRACE(typed);
        const bool underscore = std::string(typed).find('_') != std::string::npos;
        const bool anywhere = typed[0] == '*';
        w->TDBGrid1->setCurrentRow(0);
        Column(*w, "Description One");
        prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer(typed);
        w->editarray_Click(6);
        // Found only where the character stands (a value starting with it: none here).
        EXPECT_EQ(Current(*w, "Description One"),
                  anywhere ? (underscore ? "Glue_Stick" : "Tape 50% off") : Current(*w, "Description One"));
        if (!anywhere) {
            EXPECT_EQ(w->TDBGrid1->currentRow(), 0);
        }
    }
}

// A search is a typed text run over the table: it holds to a typed query's bounds, so a text that takes
// long to match (here every place of a long note tried against a run of thousands of ?s) stops at its
// time or at Esc, says so, and leaves the cursor where it was.
TEST_F(RecordsTest, ASearchStopsAtItsTimeOrAtEscAndTheCursorStays) {
    struct Bounds {
        explicit Bounds(std::chrono::milliseconds time) {
            db::QueryBounds b;
            b.time = time;
            db::SetTypedQueryBounds(b);
        }
        ~Bounds() { db::SetTypedQueryBounds(db::QueryBounds{}); }
    };
    Run("CUSTOMER.MDB", "UPDATE [Customer] SET [Notes] = ?", {std::string(4'000'000, 'A')});
    auto w = Open(3);
    Column(*w, "Notes", 1);
    const std::string slow = "*" + std::string(3000, '?') + "B";
    {
        Bounds time(std::chrono::milliseconds(1));
        prompts.ExpectInput(SearchPrompt("NOTES")).answer(slow);
        prompts.ExpectBox("The query took too long and was stopped.").title(office::kMessageTitle);
        w->editarray_Click(6);
        EXPECT_EQ(w->TDBGrid1->currentRow(), 1);
    }
    Bounds time(std::chrono::milliseconds(60'000));
    Column(*w, "Notes", 0);
    EscAtCheck esc;
    prompts.ExpectInput(NextPrompt("NOTES")).answer(slow);
    prompts.ExpectBox("The query was stopped.").title(office::kMessageTitle);
    w->editarray_Click(7);
    EXPECT_EQ(w->TDBGrid1->currentRow(), 0);
}

// ---- sort ----

TEST_F(RecordsTest, DescendingReplacesAnEarlierOrderAndKeepsTheFilter) {
    auto w = Open(0);
    w->GridQuery().WherePart = "WHERE [Standard Price] < 20 ";
    w->requery();
    Column(*w, "Product Code");
    w->sortarray_Click(0);
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Product Code]");
    Column(*w, "Description One");
    w->sortarray_Click(1);
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Description One] DESC");
    EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Standard Price] < 20 ");
    std::vector<std::string> shown = ColumnTexts(*w, "Description One");
    ASSERT_GE(shown.size(), 3u);
    std::vector<std::string> sorted = shown;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return rt::UCase(a) > rt::UCase(b);
    });
    EXPECT_EQ(shown, sorted);
    for (const std::string& d : shown) EXPECT_NE(d, "Desk Lamp");  // 24.99 stays filtered out
}

TEST_F(RecordsTest, ASortTheEngineRefusesShowsSortErrorAndTheUnsortedGrid) {
    auto w = Open(0);
    w->GridQuery().SelectPart = "SELECT [Product Code], [Standard Price] * 2 FROM [Product1] ";
    w->GridQuery().OrderPart = "ORDER BY [Product Code] DESC";
    w->Data1.RecordSource = w->GridQuery().Source();
    w->Data1.Refresh();
    w->TDBGrid1->setSource(&w->Data1.Rows());
    ASSERT_EQ(w->TDBGrid1->colCount(), 2);
    w->TDBGrid1->setCurrentIndex(w->TDBGrid1->model()->index(0, 1));
    prompts.ExpectBox().title("SORT ERROR").icon(ui::Icon::None).buttons(ui::vbOKOnly);
    w->sortarray_Click(1);
    EXPECT_EQ(w->GridQuery().OrderPart, "");
    EXPECT_EQ(w->Data1.RecordSource, "SELECT [Product Code], [Standard Price] * 2 FROM [Product1] ");
    EXPECT_EQ(ColumnTexts(*w, "Product Code").front(), "1001");
}

// A quick sort of the whole table is the window's own read of the table in that column's order, not a
// typed query: no typed bound stops it (here a memory bound no list of the rows' keys fits in), its rows
// show in the order asked, a cell written lands on its own row, and Search finds in that order. A sort
// of the table under a filter typed in the builder still runs as the typed query it is.
TEST_F(RecordsTest, AQuickSortOfTheWholeTableReadsItInOrderOutsideTheTypedBounds) {
    struct Bounds {
        Bounds() {
            db::QueryBounds b;
            b.memory = 16;
            db::SetTypedQueryBounds(b);
        }
        ~Bounds() { db::SetTypedQueryBounds(db::QueryBounds{}); }
    };
    auto tight = std::make_optional<Bounds>();
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = '1004'", {"ballpoint refill"});
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Vendor Code] = Null WHERE [Product Code] = '1002'");
    auto w = Open(0);
    const auto expected = [&](const std::string& field, bool descending) {
        std::vector<std::string> all;
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT " + db::SqlName(field) + " FROM [Product1]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) all.push_back(rs.Fields(0).Value().textOr(""));
        d.Close();
        std::stable_sort(all.begin(), all.end(), [&](const std::string& a, const std::string& b) {
            return descending ? rt::UCase(a) > rt::UCase(b) : rt::UCase(a) < rt::UCase(b);
        });
        return all;
    };
    // Description One has an index, Vendor Code none (and a Null, which comes first going up).
    for (const char* field : {"Description One", "Vendor Code"})
        for (int descending : {0, 1}) {
            SCOPED_TRACE(std::string(field) + (descending ? " descending" : ""));
            Column(*w, field);
            w->sortarray_Click(descending);
            EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY " + db::SqlName(field) + (descending ? " DESC" : ""));
            EXPECT_EQ(ColumnTexts(*w, field), expected(field, descending == 1));
        }
    // Going up by Description One, "Ballpoint Pens" and "ballpoint refill" are neighbours whatever their
    // case; a price typed into the second row is stored on that row's product.
    Column(*w, "Description One");
    w->sortarray_Click(0);
    const std::vector<std::string> codes = ColumnTexts(*w, "Product Code");
    const std::vector<std::string> texts = ColumnTexts(*w, "Description One");
    const auto ball = std::find(texts.begin(), texts.end(), "Ballpoint Pens");
    ASSERT_NE(ball, texts.end());
    ASSERT_EQ(*(ball + 1), "ballpoint refill");
    const int row = static_cast<int>(ball - texts.begin()) + 1;
    w->recordsarray[13]->setChecked(true);
    w->recordsarray_Click(13);
    const int price = w->TDBGrid1->columnOf("Standard Price");
    ASSERT_TRUE(w->TDBGrid1->editCell(row, price, "7.25"));
    {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT [Standard Price] FROM [Product1] WHERE [Product Code] = '1004'",
                                           db::dbOpenSnapshot);
        EXPECT_EQ(rs.Fields(0).Value().toMoney().toString(), "7.25");
        EXPECT_EQ(codes[static_cast<size_t>(row)], "1004");
        d.Close();
    }
    // Search in the sorted rows (a typed search, under the usual bounds): the first "ba" going up is the
    // pens, the next one the refill.
    tight.reset();
    Column(*w, "Description One");
    prompts.ExpectInput(SearchPrompt("DESCRIPTION ONE")).answer("BA");
    w->editarray_Click(6);
    EXPECT_EQ(Current(*w, "Description One"), "Ballpoint Pens");
    prompts.ExpectInput(NextPrompt("DESCRIPTION ONE")).answer("BA");
    w->editarray_Click(7);
    EXPECT_EQ(Current(*w, "Description One"), "ballpoint refill");
    EXPECT_EQ(w->TDBGrid1->currentRow(), row);

    // Under a typed filter the sort is the typed query: the bound stops it, which is said, and the grid
    // keeps its order.
    tight.emplace();
    w->GridQuery().WherePart = "WHERE [Standard Price] < 20 ";
    Column(*w, "Product Code");
    prompts.ExpectBox("The query returned more rows than the window can hold and was stopped.")
        .title(office::kMessageTitle);
    w->sortarray_Click(0);
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Description One]");
    EXPECT_EQ(ColumnTexts(*w, "Product Code"), codes);
}

// A Quick Sort by a column without an index sorts the whole table before its first rows: Esc stops it
// (here given through the stop check at its first asking, the check asked at every chance, so that however
// soon the sort would end it is stopped), the user is told, and the grid keeps its rows and its order; the next sort runs.
TEST_F(RecordsTest, AQuickSortWithoutAnIndexIsStoppedByEscAndTheGridStaysAsItWas) {
    AddProducts(2000, 500000);
    auto w = Open(0);
    Column(*w, "Description One");
    w->sortarray_Click(1);
    const std::vector<std::string> codes = ColumnTexts(*w, "Product Code");
    ASSERT_GT(codes.size(), 2000u);
    const std::string source = w->Data1.RecordSource;
    Column(*w, "Vendor Code", 3);
    {
        EscAtCheck esc;
        prompts.ExpectBox("The query was stopped.").title(office::kMessageTitle).buttons(ui::vbOKOnly);
        w->sortarray_Click(0);
    }
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Description One] DESC");
    EXPECT_EQ(w->Data1.RecordSource, source);
    EXPECT_EQ(ColumnTexts(*w, "Product Code"), codes);
    EXPECT_EQ(w->TDBGrid1->currentRow(), 3);
    // The window goes on: the same sort without Esc.
    Column(*w, "Vendor Code");
    w->sortarray_Click(0);
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Vendor Code]");
    EXPECT_EQ(ColumnTexts(*w, "Product Code").size(), codes.size());
}

// On the employee table a sort by another column keeps the Password column masked.
TEST_F(RecordsTest, AQuickSortOfTheEmployeesKeepsThePasswordsMasked) {
    auto w = Open(4);
    Column(*w, "Last Name");
    w->sortarray_Click(1);
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [Last Name] DESC");
    const std::vector<std::string> shown = ColumnTexts(*w, "Password");
    ASSERT_FALSE(shown.empty());
    for (const std::string& p : shown) EXPECT_EQ(p, "********");
    EXPECT_TRUE(w->Data1.maskPasswords());
}

// The Password column is no operand of a search or a sort: a search would tell the hash a character at a
// time (the cursor moves or stays), so Search and Search Next refuse it before asking for a text, also on a
// column that only bears the name (its criterion would name the table's Password); Quick Sort refuses it
// too, and the grid keeps its rows and its cursor.
TEST_F(RecordsTest, ThePasswordColumnIsNeitherSearchedNorSorted) {
    const char* const kNoSearch = "The Password column cannot be searched: a password is kept only as a hash.";
    const char* const kNoSort = "The Password column cannot be sorted: a password is kept only as a hash.";
    auto w = Open(4);
    const std::vector<std::string> ids = ColumnTexts(*w, "Employee ID");
    Column(*w, "Password", 1);
    prompts.ExpectBox(kNoSearch).title(office::kMessageTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    w->editarray_Click(6);
    prompts.ExpectBox(kNoSearch).title(office::kMessageTitle);
    w->editarray_Click(7);
    EXPECT_EQ(w->TDBGrid1->currentRow(), 1);
    for (int descending : {0, 1}) {
        prompts.ExpectBox(kNoSort).title(office::kMessageTitle).icon(ui::Icon::Exclamation);
        w->sortarray_Click(descending);
    }
    EXPECT_EQ(w->GridQuery().OrderPart, "");
    EXPECT_EQ(ColumnTexts(*w, "Employee ID"), ids);

    w->GridQuery().SelectPart = "SELECT [Employee ID], [Last Name] AS [Password] FROM [Employee] ";
    w->requery();
    ASSERT_EQ(ColumnTexts(*w, "Password").size(), ids.size());
    Column(*w, "Password", 1);
    prompts.ExpectBox(kNoSearch).title(office::kMessageTitle);
    w->editarray_Click(6);
    EXPECT_EQ(w->TDBGrid1->currentRow(), 1);
    EXPECT_EQ(prompts.shown().size(), 5u);
}

// ---- the records menu ----

TEST_F(RecordsTest, ZeroBarCodeLabelsSetsEveryProductsCountAfterOk) {
    Run("PRODUCTS.MDB", "UPDATE [Product1] SET [Bar Code Labels] = 3");
    auto w = Open(0);
    const std::string warning = "All values in the Bar Code Labels column will be returned to zero.";
    prompts.ExpectBox(warning).title("Zeroing Bar Code Labels").icon(ui::Icon::Exclamation).buttons(ui::vbOKCancel).answer(ui::vbCancel);
    w->recordsarray_Click(10);
    {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT SUM([Bar Code Labels]) AS n FROM [Product1]", db::dbOpenSnapshot);
        EXPECT_EQ(rs("n").toLong(), 3 * Count("PRODUCTS.MDB", "Product1"));
        rs.Close();
        d.Close();
    }
    prompts.ExpectBox(warning).answer(ui::vbOK);
    w->recordsarray_Click(10);
    db::Database d = Db("PRODUCTS.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT SUM([Bar Code Labels]) AS n FROM [Product1]", db::dbOpenSnapshot);
    EXPECT_EQ(rs("n").toLong(), 0);
    rs.Close();
    d.Close();
    EXPECT_EQ(Current(*w, "Bar Code Labels"), "0");
}

TEST_F(RecordsTest, DeleteExportedRecordsRemovesOnlyTheRowsMarkedE) {
    Run("QBImport.MDB", "DELETE FROM [QBImport]");
    for (const char* mark : {"E", "e", "", "X", "EE"})
        Run("QBImport.MDB", "INSERT INTO [QBImport] ([Date], [Exported], [Sales]) VALUES (?, ?, ?)",
            {rt::MakeDate(2026, 12, 1), std::string(mark), Money::fromWhole(10)});
    Run("QBImport.MDB", "INSERT INTO [QBImport] ([Date], [Sales]) VALUES (?, ?)", {rt::MakeDate(2026, 12, 2), Money::fromWhole(5)});
    auto w = Open(22);
    prompts.ExpectBox("All QuickBooks records with an E in the Exported Field will be deleted.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKCancel)
        .answer(ui::vbOK);
    w->recordsarray_Click(11);
    EXPECT_EQ(Count("QBImport.MDB", "QBImport"), 4);
    db::Database d = Db("QBImport.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [QBImport] WHERE [Exported] = 'E'", db::dbOpenSnapshot);
    EXPECT_EQ(rs("n").toLong(), 0);
    rs.Close();
    d.Close();
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 4);
}

// The exported rows go only as the grid showed them while the warning was read: one another station changed
// since, or a row it marked exported since, keeps every row, as it left them, and this is told; one it deleted
// is gone either way and the others go.
TEST_F(RecordsTest, ExportedRecordsChangedAtAnotherStationAfterTheGridShowedThemAreNotDeleted) {
    struct Case {
        const char* name;
        const char* other;  // the other station's statement, while the warning is read
        const char* told;   // the box after OK, or none
        int64_t left;       // rows afterwards
    };
    const char* changed = "The exported QuickBooks records were changed at another station after the grid showed them: "
                          "a record was changed, or marked as exported.  Nothing was deleted; the records are shown "
                          "again as they stand.";
    const Case cases[] = {
        {"an exported record's figure changed", "UPDATE [QBImport] SET [Sales] = 11 WHERE [Exported] = 'e'", changed,
         4},
        {"a record marked as exported", "UPDATE [QBImport] SET [Exported] = 'E' WHERE [Exported] = 'X'", changed, 4},
        {"an exported record deleted", "DELETE FROM [QBImport] WHERE [Exported] = 'e'", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("QBImport.MDB", "DELETE FROM [QBImport]");
        for (const char* mark : {"E", "e", "", "X"})
            Run("QBImport.MDB", "INSERT INTO [QBImport] ([Date], [Exported], [Sales]) VALUES (?, ?, ?)",
                {rt::MakeDate(2026, 12, 1), std::string(mark), Money::fromWhole(10)});
        auto w = Open(22);
        prompts.ExpectBox("All QuickBooks records with an E in the Exported Field will be deleted.")
            .answer(ui::vbOK)
            .meanwhile([&] { Run("QBImport.MDB", c.other); });
        if (c.told) prompts.ExpectBox(c.told).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        w->recordsarray_Click(11);
        prompts.verify();
        EXPECT_EQ(Count("QBImport.MDB", "QBImport"), c.left);
        EXPECT_EQ(w->TDBGrid1->loadedRows(), c.left);
    }
}

TEST_F(RecordsTest, AllowEditingSwitchesCellEditingAndTheAddCommandsWarn) {
    auto w = Open(3);
    w->recordsarray[13]->trigger();
    EXPECT_FALSE(w->recordsarray[13]->isChecked());
    EXPECT_FALSE(w->TDBGrid1->allowUpdate());
    EXPECT_TRUE(w->TDBGrid1->allowAddNew());
    prompts.ExpectBox(" The 'Allow Editing' menu selection must first be checked.");
    w->recordsarray_Click(6);
    w->recordsarray[13]->trigger();
    EXPECT_TRUE(w->TDBGrid1->allowUpdate());
    w->recordsarray_Click(6);  // the cursor on the new-row line
    EXPECT_TRUE(w->TDBGrid1->onNewRow());
    {
        ui::test::ModalScript modals;  // items 7 and 8: the record form to add and to update
        std::vector<std::string> titles;
        for (int item : {7, 8}) {
            modals.Expect("SchemaForm", [&](QDialog& d) {
                titles.push_back(d.windowTitle().toStdString());
                d.reject();
            });
            w->recordsarray_Click(item);
        }
        modals.verify();
        EXPECT_EQ(titles, (std::vector<std::string>{"Add New Records", "Update Records"}));
    }
    w->recordsarray_Click(1);
    EXPECT_EQ(w->TDBGrid1->currentRow(), w->TDBGrid1->loadedRows() - 1);
    w->recordsarray_Click(0);
    EXPECT_EQ(w->TDBGrid1->currentRow(), 0);
}

}  // namespace
