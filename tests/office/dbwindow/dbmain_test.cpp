// The grid window on a copy of the sample store: the 24 tables with their captions and menus, start-up
// queries (a rejected one opens the whole table), the status bar, the currency symbol while it is open,
// and the employee table's passwords.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <chrono>

#include "platform/db/query_bounds.h"
#include "platform/db/rowcount.h"

#include "store/passwords.h"
#include "tests/office/dbwindow/fixture.h"

namespace {

// The products' codes as a walk from the first row of the table's own order meets them (or of the order
// of a field, as a Quick Sort shows them).
std::vector<std::string> CodesInTheTablesOrder(db::Database d, const std::string& sortedBy = "") {
    std::vector<std::string> codes;
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    if (!sortedBy.empty()) rs.setOrder(sortedBy, false);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) codes.push_back(rs("Product Code").toText());
    rs.Close();
    d.Close();
    return codes;
}

const char* const kTableNames[24] = {
    "Product1", "Product2", "PO",       "Customer", "Employee", "Vendor",          "Layaway", "Receive",
    "Rent",     "History",  "Kits",     "Sales",    "OpenTran", "Taxexempt",       "SerialNo", "Gift",
    "PaidOut",  "Info",     "Consign",  "Transaction Log", "Drawers", "Sales",     "QBImport", "Programmable Key Matrix"};

TEST_F(GridTest, EachTableOpensWithItsCaptionAndItsMenus) {
    for (int16_t n = 0; n < 24; ++n) {
        if (n == 21) continue;  // the archive: its own test
        SCOPED_TRACE(n);
        auto w = Open(n);
        ASSERT_EQ(w->loadfailed, 0);
        EXPECT_EQ(caption(*w), std::string(kTableNames[n]) + " Database Table");
        EXPECT_EQ(w->mnupo->menuAction()->isVisible(), n == 0);
        EXPECT_EQ(w->recordsarray[10]->isEnabled(), n == 0);  // "&Zero Bar Code Labels"
        EXPECT_EQ(w->recordsarray[11]->isEnabled(), n == 22);  // "&Delete Exported Records (QuickBooks)"
        EXPECT_EQ(w->mnupo2->menuAction()->isVisible(), n == 2);
        if (n == 2) {
            EXPECT_FALSE(w->po2[11]->isEnabled());
        }
        EXPECT_EQ(w->StatusBar1->panels(), n == 0 ? 3 : 2);
        EXPECT_EQ(w->TDBGrid1->allowUpdate(), n != 11);
        EXPECT_EQ(w->recordsarray[13]->isChecked(), n != 11);  // "Allow &Editing"
        EXPECT_EQ(w->TDBGrid1->allowAddNew(), n != 23);
        EXPECT_EQ(w->TDBGrid1->allowDelete(), n != 11 && n != 23);
        EXPECT_EQ(w->mnuQuery->isEnabled(), n != 23);
        EXPECT_EQ(w->TDBGrid1->columnLocked(0), n == 23);
        EXPECT_EQ(w->TDBGrid1->columnLocked(1), n == 23);
        EXPECT_FALSE(w->TDBGrid1->columnLocked(2));
        w->Form_Unload();
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(GridTest, TheSalesTotalsEditOnlyOnceAllowEditingIsChecked) {
    auto w = Open(11);
    ASSERT_FALSE(w->TDBGrid1->allowUpdate());
    EXPECT_FALSE(w->TDBGrid1->editCell(0, 1, "5"));
    w->recordsarray[13]->trigger();
    EXPECT_TRUE(w->recordsarray[13]->isChecked());
    EXPECT_TRUE(w->TDBGrid1->allowUpdate());
}

TEST_F(GridTest, TheKeyTableRefusesAddsDeletesAndEditsOfItsFirstTwoColumns) {
    auto w = Open(23);
    ASSERT_EQ(w->loadfailed, 0);
    ASSERT_GT(w->TDBGrid1->loadedRows(), 0);
    const std::string number = w->TDBGrid1->cellText(0, 0);
    EXPECT_FALSE(w->TDBGrid1->editCell(0, 0, "999"));
    EXPECT_FALSE(w->TDBGrid1->editCell(0, 1, "Somewhere"));
    EXPECT_TRUE(w->TDBGrid1->editCell(0, 2, "Coffee"));
    w->TDBGrid1->readAll();
    EXPECT_FALSE(w->TDBGrid1->editCell(w->TDBGrid1->loadedRows(), 2, "New"));
    EXPECT_EQ(w->TDBGrid1->cellText(0, 0), number);
    EXPECT_EQ(w->TDBGrid1->cellText(0, 2), "Coffee");
    EXPECT_FALSE(w->recordsarray[6]->isEnabled());
    EXPECT_FALSE(w->recordsarray[8]->isEnabled());
}

TEST_F(GridTest, CancellingTheArchiveDialogAndAMissingTableEndTheOpeningWithoutAWord) {
    prompts.ExpectOpen().cancel();
    auto w = Open(21);
    EXPECT_EQ(w->loadfailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, ui::PromptKind::Open);

    std::filesystem::remove(app + "/posdata/pkeys.mdb");
    auto keys = Open(23);
    EXPECT_EQ(keys->loadfailed, 1);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(GridTest, AnArchiveChosenInTheDialogOpensItsSalesTable) {
    db::DBEngine::Workspaces(0).CopyDatabase(data + "/SALES.MDB", app + "/archives/sales2025.mdb");
    prompts.ExpectOpen().answer(app + "/archives/sales2025.mdb");
    auto w = Open(21);
    ASSERT_EQ(w->loadfailed, 0);
    EXPECT_EQ(caption(*w), "Sales Database Table");
    EXPECT_EQ(w->databasefile, app + "/archives/sales2025.mdb");
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].initDir, app + "/archives");
}

// Archived Data on a file that holds the employee table: the store's own file by any spelling (the
// relative one taken from the archive folder too), a copy of it under another name, and a standalone copy
// of the employee database. Each is refused with the same box; nothing opens, so nothing of the
// employee table reaches the grid, an export or an Update Query.
TEST_F(GridTest, ArchivedDataRefusesAFileHoldingTheEmployeesWhateverItsName) {
    const char* const kRefused =
        "Archived Data opens only an archive of sales. This file holds the store's employees (it is the store "
        "itself or a copy of it), so it is not opened.";
    std::filesystem::copy_file(data + "/store.db", app + "/archives/sales2025.mdb");
    db::DBEngine::Workspaces(0).CopyDatabase(data + "/EMPLOYEE.MDB", app + "/archives/staff.mdb");
    struct InFolder {
        std::filesystem::path was = std::filesystem::current_path();
        explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
        ~InFolder() { std::filesystem::current_path(was); }
    };
    const int64_t employees = Count("EMPLOYEE.MDB", "Employee");
    for (const std::string& file : {data + "/store.db", app + "/archives/../posdata/store.db",
                                    std::string("../posdata/store.db"), std::string("../posdata/STORE.DB"),
                                    app + "/archives/sales2025.mdb", std::string("staff.mdb")}) {
        SCOPED_TRACE(file);
        InFolder archives(app + "/archives");
        prompts.ExpectOpen().answer(file);
        prompts.ExpectBox(kRefused).title(office::kMessageTitle).icon(ui::Icon::Exclamation);
        auto w = Open(21);
        EXPECT_EQ(w->loadfailed, 1);
        EXPECT_FALSE(w->Data1.isOpen());
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown().back().text, kRefused);
        w->Form_Unload();
    }
    EXPECT_EQ(prompts.shown().size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(data + "/data.csv"));
    EXPECT_EQ(Count("EMPLOYEE.MDB", "Employee"), employees);
    // An archive of sales alone still opens.
    db::DBEngine::Workspaces(0).CopyDatabase(data + "/SALES.MDB", app + "/archives/sales2024.mdb");
    prompts.ExpectOpen().answer(app + "/archives/sales2024.mdb");
    auto sales = Open(21);
    EXPECT_EQ(sales->loadfailed, 0);
    EXPECT_FALSE(sales->Data1.maskPasswords());
}

// Archived Data on a name the engine maps onto the store: a file named as the store's Sales database in the
// data folder (pkeys.mdb renamed, as a file dialog's Rename would), by another case, reached from the
// archive folder by a relative name and through a folder link, would open the live Sales rows; each is
// refused with a box naming it, decided by what the engine opened, and the live table keeps every row. A
// file without a Sales table is told, not opened without a word.
TEST_F(GridTest, ArchivedDataRefusesEveryNameTheEngineMapsOntoTheStore) {
    std::filesystem::rename(data + "/pkeys.mdb", data + "/Sales.mdb");
    std::filesystem::create_directory_symlink(data, app + "/archives/live");
    struct InFolder {
        std::filesystem::path was = std::filesystem::current_path();
        explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
        ~InFolder() { std::filesystem::current_path(was); }
    };
    const int64_t rows = Count("SALES.MDB", "Sales");
    ASSERT_EQ(rows, 118);
    for (const std::string& file : {data + "/Sales.mdb", data + "/SALES.MDB", std::string("../posdata/sales.mdb"),
                                    app + "/archives/live/Sales.mdb", data + "/Products.mdb"}) {
        SCOPED_TRACE(file);
        InFolder archives(app + "/archives");
        const std::string text = "Archived Data opens only an archive of sales. " + file +
                                 " is a database of the store itself, not an archive, so it is not opened.";
        prompts.ExpectOpen().answer(file);
        prompts.ExpectBox(text).title(office::kMessageTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        auto w = Open(21);
        EXPECT_EQ(w->loadfailed, 1);
        EXPECT_FALSE(w->Data1.isOpen());
        w->Form_Unload();
    }
    EXPECT_EQ(Count("SALES.MDB", "Sales"), rows);

    db::DBEngine::Workspaces(0).CopyDatabase(data + "/PRODUCTS.MDB", app + "/archives/invdata.mdb");
    prompts.ExpectOpen().answer(app + "/archives/invdata.mdb");
    prompts.ExpectBox(app + "/archives/invdata.mdb holds no Sales table: it is not an archive of sales, so "
                      "Archived Data does not open it.")
        .title(office::kMessageTitle)
        .icon(ui::Icon::Exclamation);
    EXPECT_EQ(Open(21)->loadfailed, 1);
    // A file that is no database says why it did not open.
    testsupport::WriteBytes(app + "/archives/notes.mdb", "not a database");
    prompts.ExpectOpen().answer(app + "/archives/notes.mdb");
    prompts.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::Exclamation);
    EXPECT_EQ(Open(21)->loadfailed, 1);
    ASSERT_FALSE(prompts.shown().empty());
    EXPECT_EQ(prompts.shown().back().text.rfind("Archived Data could not open " + app + "/archives/notes.mdb: ", 0), 0u)
        << prompts.shown().back().text;
}

// The guard and the mask follow the tables a file holds, not the window or the name it was opened by: the
// store's file under another name and a standalone copy of the employee database, opened as a grid's
// data, show the passwords masked, refuse a query that reads them and an update that writes them.
TEST_F(GridTest, AnyFileHoldingTheEmployeeTableIsGuardedAndMaskedWhateverItsName) {
    std::filesystem::copy_file(data + "/store.db", app + "/archives/sales2025.mdb");
    db::DBEngine::Workspaces(0).CopyDatabase(data + "/EMPLOYEE.MDB", app + "/staff.mdb");
    const auto errorOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    for (const std::string& file : {app + "/archives/sales2025.mdb", app + "/staff.mdb"}) {
        SCOPED_TRACE(file);
        office::GridData g(st);
        g.DatabaseName = file;
        g.RecordSource = "employee";
        g.Refresh();
        EXPECT_TRUE(g.maskPasswords());
        int pw = -1;
        for (int i = 0; i < g.Recordset().FieldCount(); ++i)
            if (g.Recordset().Fields(i).Name() == "Password") pw = i;
        ASSERT_GE(pw, 0);
        EXPECT_TRUE(g.Rows().Masked(pw));
        const std::vector<ui::GridRow> rows = g.Rows().ReadAt(0, 10);
        ASSERT_FALSE(rows.empty());
        for (const ui::GridRow& r : rows) EXPECT_EQ(r.Cells[static_cast<size_t>(pw)].text, "********");
        g.RecordSource = "SELECT [Employee ID], [Password] AS P FROM [Employee]";
        EXPECT_EQ(errorOf([&] { g.Refresh(); }), 3219);
        EXPECT_EQ(errorOf([&] { office::CheckTypedStatement(g.Database(), "UPDATE [employee] SET [Password] = ''"); }),
                  3219);
        EXPECT_EQ(errorOf([&] { office::CheckTypedStatement(g.Database(), "SELECT * INTO [x] FROM [Employee]"); }),
                  3219);
        g.Close();
    }
    // A file without the employee table is not guarded.
    office::GridData products(st);
    products.DatabaseName = data + "/PRODUCTS.MDB";
    products.RecordSource = "SELECT [Product Code] AS [Password] FROM [Product1]";
    products.Refresh();
    EXPECT_FALSE(products.maskPasswords());
    EXPECT_FALSE(products.Rows().Masked(0));
    products.Close();
}

TEST_F(GridTest, AStoredStartupQueryOpensTheTableWithIt) {
    StoreQuery("Startup 3", 3, "SELECT * FROM [Customer] ", "WHERE [Customer Code] = 'NOSUCH'");
    auto w = Open(3);
    EXPECT_EQ(caption(*w), "Customer Startup Query");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 0);
    EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Customer Code] = 'NOSUCH'");
    // Table 5 has no start-up query.
    EXPECT_EQ(caption(*Open(5)), "Vendor Database Table");
}

TEST_F(GridTest, AStartupQueryTheEngineRefusesOpensTheWholeTable) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    ASSERT_GT(customers, 0);
    for (const char* select : {"DELETE FROM [Customer]", "SELECT * FROM [Nowhere] ",
                               "ATTACH DATABASE 'x.db' AS x", "SELECT * FROM [Customer]; DELETE FROM [Customer]"}) {
        SCOPED_TRACE(select);
        {
            db::Database d = Db("POSQuery.mdb");
            d.Execute("DELETE FROM [POSQuery]");
            d.Close();
        }
        StoreQuery("Startup 3", 3, select);
        st.GridPrefs.RememberWidths = 1;
        auto w = Open(3);
        ASSERT_EQ(w->loadfailed, 0);
        EXPECT_EQ(caption(*w), "Customer Database Table");
        EXPECT_FALSE(w->formatarray[9]->isChecked());  // "Remember Column &Widths" left unchecked
        EXPECT_EQ(w->TDBGrid1->colCount(), w->fieldcount);
        w->Form_Unload();
    }
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers);
    EXPECT_TRUE(prompts.shown().empty());
}

// A start-up query its bounds stop (time, a value's length, the rows' memory) opens the whole table as a
// refused one does, and says that the start-up query was stopped and why.
TEST_F(GridTest, AStartupQueryStoppedByItsBoundsOpensTheWholeTableAndSaysWhy) {
    using namespace std::chrono_literals;
    TightTypedBounds bounds(300ms);
    std::string from = "[Product1] AS a0";
    for (int i = 1; i < 14; ++i) from += ", [Product1] AS a" + std::to_string(i);
    const int64_t products = Count("PRODUCTS.MDB", "Product1");
    ASSERT_GE(products, 10);  // 10 to the 14th rows: no machine counts them within the bound
    const struct {
        std::string select, where, reason;
    } cases[] = {
        {"SELECT * FROM [Product1] ", "WHERE (SELECT COUNT(*) FROM " + from + ") > 0",
         "The query took too long and was stopped."},
        {"SELECT [Product Code], Space(2000000) AS x FROM [Product1] ", "",
         "The query made a value larger than a query may make and was stopped."},
        {"SELECT [Product Code], Space(900000) AS x FROM [Product1] ", "",
         "The query returned more rows than the window can hold and was stopped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        {
            db::Database d = Db("POSQuery.mdb");
            d.Execute("DELETE FROM [POSQuery]");
            d.Close();
        }
        StoreQuery("Startup 0", 0, c.select, c.where);
        const std::string text = "The start-up query was stopped, so the whole table is shown.\r\r" + c.reason;
        prompts.ExpectBox(text).title(office::kMessageTitle).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        auto w = Open(0);
        ASSERT_EQ(w->loadfailed, 0);
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown().back().text, text);
        EXPECT_EQ(caption(*w), "Product1 Database Table");
        EXPECT_EQ(w->TDBGrid1->colCount(), w->fieldcount);
        w->TDBGrid1->readAll();
        EXPECT_EQ(w->TDBGrid1->loadedRows(), products);
        w->Form_Unload();
    }
    EXPECT_EQ(prompts.shown().size(), 3u);
}

TEST_F(GridTest, TheStatusBarShowsTheRowAndTheProductAndRowZeroOnTheNewRowLine) {
    auto w = Open(0);
    ui::BoundGrid& g = *w->TDBGrid1;
    g.setCurrentRow(0);
    w->RowColChange();
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   1");
    EXPECT_EQ(w->StatusBar1->panelText(2), "   " + g.cellText(0, 0));
    EXPECT_EQ(w->StatusBar1->panelText(3), "   " + g.cellText(0, 1));
    EXPECT_FALSE(g.cellText(0, 0).empty());
    g.setCurrentRow(2);
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   3");
    g.readAll();
    g.setCurrentIndex(g.model()->index(g.loadedRows(), 0));
    ASSERT_TRUE(g.onNewRow());
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   0");
}

TEST_F(GridTest, TheRowsNearTheEndOfALargeTableAreTheRowsAWalkFromItsFirstRowFinds) {
    {
        db::Database d = Db("PRODUCTS.MDB");
        for (int i = 0; i < 500; ++i)
            d.Execute("INSERT INTO [product1] ([Product Code]) VALUES (?)", {db::Variant(std::to_string(900000 + i * 7 % 500))});
        d.Close();
    }
    // The table's own order, walked from its first row.
    std::vector<std::string> walked = CodesInTheTablesOrder(Db("PRODUCTS.MDB"));
    ASSERT_GT(walked.size(), 500u);
    auto w = Open(0);
    ui::BoundGrid& g = *w->TDBGrid1;
    const int n = static_cast<int>(walked.size());
    ASSERT_EQ(g.loadedRows(), n);
    g.moveLast();
    EXPECT_EQ(g.currentRow(), n - 1);
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(n));
    const int code = g.columnOf("Product Code");
    for (int r : {n - 1, n - 2, n - 40, n - 41, n - 199, n - 200, n - 201, n - 250, n / 2, 41, 0})
        EXPECT_EQ(g.cellText(r, code), walked[static_cast<size_t>(r)]) << r;
    // A row the grid deletes near the end: the rows after it move up, counted back from the last as well.
    g.setCurrentRow(n - 3);
    g.deleteCurrentRow();
    walked.erase(walked.begin() + (n - 3));
    ASSERT_EQ(g.loadedRows(), n - 1);
    for (int r : {n - 2, n - 3, n - 4, n - 150})
        EXPECT_EQ(g.cellText(r, code), walked[static_cast<size_t>(r)]) << r;
    w->Form_Unload();
}

TEST_F(GridTest, TheStatusBarFollowsTheRowReachedByTheBarAndTheKeysAcrossPagesAndTheNewRowLine) {
    AddProducts(1500, 700000);
    const std::vector<std::string> walked = CodesInTheTablesOrder(Db("PRODUCTS.MDB"));
    auto w = Open(0);
    w->resize(800, 500);
    w->show();
    ui::DoEvents();
    ui::BoundGrid& g = *w->TDBGrid1;
    ASSERT_EQ(g.loadedRows(), static_cast<int>(walked.size()));
    const auto shows = [&](int r) {
        EXPECT_EQ(g.currentRow(), r);
        EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(r + 1));
        EXPECT_EQ(w->StatusBar1->panelText(2), "   " + walked[static_cast<size_t>(r)]);
    };
    // The bar to the middle and a click on the second row in sight.
    QScrollBar& bar = *g.verticalScrollBar();
    bar.setValue(bar.maximum() / 2);
    ui::DoEvents();
    const int top = g.rowAt(1);
    ASSERT_GT(top, 500);
    const QPointF at(10, g.rowViewportPosition(top + 1) + 3);
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(t, at, g.viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g.viewport(), &click);
    }
    shows(top + 1);
    // Down across a page's edge, and Ctrl+End to the last row.
    g.setCurrentRow(ui::kGridPageRows * 20 - 1);
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(&g, &press);
    };
    key(Qt::Key_Down, Qt::NoModifier);
    shows(ui::kGridPageRows * 20);
    // Ctrl+End goes to the new-row line, which has no row number; Up to the last row.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(g.onNewRow());
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   0");
    key(Qt::Key_Up, Qt::NoModifier);
    shows(static_cast<int>(walked.size()) - 1);

    // A product added on the new-row line is looked for in the table.
    const int added = g.loadedRows();
    ASSERT_TRUE(g.editCell(added, g.columnOf("Product Code"), "0000-FIRST"));
    g.setCurrentRow(added);
    const std::vector<std::string> now = CodesInTheTablesOrder(Db("PRODUCTS.MDB"));
    const auto place = std::find(now.begin(), now.end(), "0000-FIRST") - now.begin();
    ASSERT_LT(place, static_cast<long>(now.size()));
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(place + 1));
    w->Form_Unload();
}

// A typed query of one table's rows shows its first page at once; the keys of the rest are read on the
// window's idle turns (the suite's start-up sets them going), and the grid then takes in their count.
TEST_F(GridTest, ATypedQuerysFirstRowsShowAtOnceAndItsCountComesOnTheWindowsIdleTurns) {
    AddProducts(1000, 700000);
    struct FirstPageOnly {
        std::chrono::milliseconds before = db::testing::SetKeysAtOpening(std::chrono::milliseconds(0));
        ~FirstPageOnly() { db::testing::SetKeysAtOpening(before); }
    } firstPage;
    auto w = Open(0);
    w->resize(800, 500);
    w->show();
    ui::DoEvents();
    w->Data1.RecordSource = "SELECT [Product Code] FROM [Product1] WHERE [Product Code] LIKE '7?????" "'";  // (no trigraph)
    w->Data1.Refresh();
    ui::BoundGrid& g = *w->TDBGrid1;
    g.setSource(&w->Data1.Rows());
    ui::DoEvents();
    EXPECT_TRUE(w->Data1.Recordset().KeysUnderWay());
    ASSERT_EQ(g.model()->rowCount(), ui::kGridPageRows + 1);
    EXPECT_EQ(g.cellText(0, 0), "700000");
    // The window's event loop, waiting for events as a person's window does: its idle turns read the keys.
    QEventLoop loop;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g.model()->rowCount() == ui::kGridPageRows + 1 && std::chrono::steady_clock::now() < until) {
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_FALSE(w->Data1.Recordset().KeysUnderWay());
    EXPECT_EQ(g.model()->rowCount(), 1000 + 1);
    EXPECT_EQ(g.cellText(999, 0), "700999");
    w->Form_Unload();
}

// The count of a large table's rows comes after the first rows show, on a connection of its own: held
// back here, the window answers meanwhile within the rows it has (Down moves the cursor and the status
// bar, a typed cell is written to the row it shows), rows another station adds meanwhile are in the count
// when it arrives, which the rows and the scroll bar then take in with the cursor left where the keys
// put it; Ctrl+End pressed before the count arrived lands on the new-row line after every row; and a
// window closed while its count is still on its way closes at once.
TEST_F(GridTest, TheWindowAnswersKeysWhileItsRowsAreStillBeingCounted) {
    AddProducts(300, 600000);
    const std::vector<std::string> walked = CodesInTheTablesOrder(Db("PRODUCTS.MDB"));
    const int n = static_cast<int>(walked.size());
    ASSERT_GT(n, 300);
    // Counted apart from the rows beyond the first page on (a table of fewer rows than a count apart is
    // worth is counted at once).
    struct Apart {
        int64_t before = db::testing::SetRowCountApartFrom(ui::kGridPageRows + 1);
        ~Apart() { db::testing::SetRowCountApartFrom(before); }
    } apart;
    struct Hold {
        Hold() { db::testing::HoldRowCounts(true); }
        ~Hold() { db::testing::HoldRowCounts(false); }
    };
    // The window open and shown, its first page painted.
    auto openShown = [&] {
        auto window = Open(0);
        window->resize(800, 500);
        window->show();
        ui::DoEvents();
        return window;
    };
    auto hold = std::make_unique<Hold>();
    auto w = openShown();
    ui::BoundGrid& g = *w->TDBGrid1;
    // The first page and the new-row line: the count has not arrived.
    ASSERT_EQ(g.model()->rowCount(), ui::kGridPageRows + 1);
    const int bar = g.verticalScrollBar()->maximum();

    g.setCurrentRow(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&g, &down);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   2");
    EXPECT_EQ(w->StatusBar1->panelText(2), "   " + walked[1]);

    const int description = g.columnOf("Description One");
    ASSERT_GE(description, 0);
    const QModelIndex cell = g.model()->index(2, description);
    g.setCurrentIndex(cell);
    g.edit(cell);
    ui::DoEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText("Typed While Counting");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    ui::DoEvents();
    {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs =
            d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE [Description One] = ?", {"Typed While Counting"});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs("Product Code").toText(), walked[2]);
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());
        // Another station's products, added while the count waits.
        for (const char* code : {"999990", "999991", "999992"})
            d.Execute("INSERT INTO [product1] ([Product Code]) VALUES (?)", {db::Variant(std::string(code))});
        d.Close();
    }
    ASSERT_EQ(g.model()->rowCount(), ui::kGridPageRows + 1);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   3");

    // The count let go: it arrives on its own, with the rows added meanwhile.
    hold.reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g.model()->rowCount() == ui::kGridPageRows + 1 && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(g.model()->rowCount(), n + 3 + 1);
    EXPECT_GT(g.verticalScrollBar()->maximum(), bar);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(g.cellText(2, description), "Typed While Counting");
    w->Form_Unload();

    // Ctrl+End while the count is let go but not yet taken in: the count first, then the last line.
    hold = std::make_unique<Hold>();
    auto again = openShown();
    ui::BoundGrid& h = *again->TDBGrid1;
    ASSERT_EQ(h.model()->rowCount(), ui::kGridPageRows + 1);
    hold.reset();
    h.setFocus();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&h, &end);
    EXPECT_EQ(h.model()->rowCount(), n + 3 + 1);
    EXPECT_TRUE(h.onNewRow());
    EXPECT_EQ(h.currentIndex().row(), n + 3);
    again->Form_Unload();
    again.reset();

    // Closed while its count is held: the window goes at once.
    hold = std::make_unique<Hold>();
    auto third = Open(0);
    third->resize(800, 500);
    third->show();
    ui::DoEvents();
    ASSERT_EQ(third->TDBGrid1->model()->rowCount(), ui::kGridPageRows + 1);
    third->close();
    third.reset();
    EXPECT_TRUE(prompts.shown().empty());
}

// Rows deleted leave gaps in the row ids: once the rows are counted apart and the grid has marked the
// places in their order, the scroll thumb dragged far down shows the rows there, read by key from the
// mark before them (no more of the engine's work than a drag half as far), one after another as a walk
// from the first row meets them, with the status bar on the row; Up and Page Down from there land on its
// true neighbours.
TEST_F(GridTest, TheThumbDraggedFarAfterRowsWereDeletedShowsTheRowsThereReadFromAMark) {
    AddProducts(3000, 600000);
    {
        db::Database d = Db("PRODUCTS.MDB");
        d.Execute("DELETE FROM [product1] WHERE [Product Code] >= '600100' AND [Product Code] < '600200'");
        d.Close();
    }
    const std::vector<std::string> walked = CodesInTheTablesOrder(Db("PRODUCTS.MDB"));
    ASSERT_GT(walked.size(), 500u);
    struct Apart {
        int64_t before = db::testing::SetRowCountApartFrom(ui::kGridPageRows + 1);
        int64_t every = db::testing::SetPositionMarkEvery(16);
        ~Apart() {
            db::testing::SetRowCountApartFrom(before);
            db::testing::SetPositionMarkEvery(every);
        }
    } apart;
    auto w = Open(0);
    w->resize(800, 500);
    w->show();
    ui::BoundGrid& g = *w->TDBGrid1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((g.model()->rowCount() < static_cast<int>(walked.size()) || !w->Data1.Rows().PositionsMarked()) &&
           std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(g.model()->rowCount(), static_cast<int>(walked.size()) + 1);
    ASSERT_TRUE(w->Data1.Rows().PositionsMarked());
    QScrollBar* thumb = g.verticalScrollBar();
    // The engine's work of a drag, from the top of the grid each time.
    const auto drag = [&](int value) {
        thumb->setValue(0);
        g.viewport()->repaint();
        return db::testing::EngineSteps(w->Data1.Recordset(), [&] {
            thumb->setValue(value);
            g.viewport()->repaint();
        });
    };
    // A quarter of the way down and three quarters: as much work for the one as for the other.
    const int64_t quarter = drag(thumb->maximum() / 4), far = drag(thumb->maximum() * 3 / 4);
    if (quarter >= 0) {
        EXPECT_LT(far, quarter + quarter / 4) << "a quarter down " << quarter << ", three quarters " << far;
    }
    const int top = g.rowAt(0);
    ASSERT_GT(top, static_cast<int>(walked.size()) / 2);
    const int code = g.columnOf("Product Code");
    for (int r = top; r < top + 10; ++r) EXPECT_EQ(g.cellText(r, code), walked[static_cast<size_t>(r)]) << r;
    g.setCurrentIndex(g.model()->index(top + 3, code));
    EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(top + 4));
    EXPECT_EQ(w->StatusBar1->panelText(2), "   " + walked[static_cast<size_t>(top + 3)]);
    g.setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&g, &up);
    EXPECT_EQ(g.cellText(g.currentRow(), code), walked[static_cast<size_t>(top + 2)]);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&g, &pageDown);
    EXPECT_EQ(g.cellText(g.currentRow(), code), walked[static_cast<size_t>(g.currentRow())]);
    w->Form_Unload();
}

// Rows another station deletes while the grid is open, in the table's order and after a Quick Sort: the
// thumb dragged to the end shows the rows there are and no blank line after them (the cursor, on a row
// that went, moves to the last row there is, the status bar with it); the last row is the table's last;
// a row another station adds shows at its turn.
TEST_F(GridTest, RowsAnotherStationDeletedLeaveNoBlankLineAndTheLastRowIsTheTablesLast) {
    const struct {
        const char* order;
        int codes;  // the first of the products added for the case
    } cases[] = {{"", 600000}, {"Description One", 700000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.order ? "sorted" : "the table's order");
        AddProducts(400, c.codes);
        auto w = Open(0);
        w->resize(800, 500);
        w->show();
        ui::DoEvents();
        ui::BoundGrid& g = *w->TDBGrid1;
        if (*c.order) {
            Column(*w, c.order);
            w->sortarray_Click(0);
            ui::DoEvents();
        }
        const int code = g.columnOf("Product Code");
        const int before = g.loadedRows();
        ASSERT_EQ(before, static_cast<int>(CodesInTheTablesOrder(Db("PRODUCTS.MDB"), c.order).size()));
        g.setCurrentRow(before - 1);
        {
            // (codes compare as text: some of the sample's lie in the range too)
            db::Database d = Db("PRODUCTS.MDB");
            d.Execute("DELETE FROM [product1] WHERE [Product Code] >= ? AND [Product Code] < ?",
                      {db::Variant(std::to_string(c.codes)), db::Variant(std::to_string(c.codes + 350))});
            d.Close();
        }
        const std::vector<std::string> left = CodesInTheTablesOrder(Db("PRODUCTS.MDB"), c.order);
        const int n = static_cast<int>(left.size());
        ASSERT_LT(n, before - 300);

        // Up to the top and down to the end again (the rows at the end were read before they went).
        QScrollBar& thumb = *g.verticalScrollBar();
        thumb.setValue(0);
        g.viewport()->repaint();
        thumb.setValue(thumb.maximum());
        g.viewport()->repaint();
        ui::DoEvents();
        g.viewport()->repaint();
        EXPECT_EQ(g.loadedRows(), n);
        EXPECT_EQ(g.model()->rowCount(), n + 1);  // and the new-row line
        EXPECT_LE(g.rowAt(g.viewport()->height() - 1), n) << "a line past the new-row line";
        for (int r = 0; r < g.loadedRows(); ++r) ASSERT_EQ(g.cellText(r, code), left[static_cast<size_t>(r)]) << r;
        EXPECT_EQ(g.currentRow(), n - 1);
        EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(n));
        EXPECT_EQ(w->StatusBar1->panelText(2), "   " + left.back());

        // The last row deleted too and two products added by another station: Last lands on the table's
        // last row as it stands, and every row shows at its turn.
        {
            db::Database d = Db("PRODUCTS.MDB");
            d.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant(left.back())});
            for (int added : {c.codes + 900, c.codes + 901})
                d.Execute("INSERT INTO [product1] ([Product Code]) VALUES (?)", {db::Variant(std::to_string(added))});
            d.Close();
        }
        const std::vector<std::string> now = CodesInTheTablesOrder(Db("PRODUCTS.MDB"), c.order);
        g.moveLast();
        ASSERT_EQ(g.loadedRows(), static_cast<int>(now.size()));
        EXPECT_EQ(g.currentRow(), static_cast<int>(now.size()) - 1);
        EXPECT_EQ(g.cellText(g.currentRow(), code), now.back());
        EXPECT_EQ(w->StatusBar1->panelText(1), "Row:   " + std::to_string(now.size()));
        for (int r = 0; r < g.loadedRows(); ++r) ASSERT_EQ(g.cellText(r, code), now[static_cast<size_t>(r)]) << r;
        w->Form_Unload();
    }
}

TEST_F(GridTest, TheCurrencySymbolIsBlankWhileTheWindowIsOpenAndComesBackAfter) {
    EXPECT_EQ(rt::Format(Money::fromCents(123456), "Currency"), "$1,234.56");
    {
        auto w = Open(0);
        EXPECT_EQ(rt::Format(Money::fromCents(123456), "Currency"), " 1,234.56");
        EXPECT_EQ(rt::Format(Money::fromCents(-5), "Currency"), "( 0.05)");
        w->Form_Unload();
    }
    EXPECT_EQ(rt::CurrencySymbol(), "$");
    // A failed opening saved nothing and puts nothing back.
    rt::SetCurrencySymbol("EUR");
    std::filesystem::remove(app + "/posdata/pkeys.mdb");
    Open(23)->Form_Unload();
    EXPECT_EQ(rt::CurrencySymbol(), "EUR");
    rt::SetCurrencySymbol("$");
}

TEST_F(GridTest, ThePasswordColumnShowsNoClearTextAndATypedPasswordSignsOn) {
    auto w = Open(4);
    ui::BoundGrid& g = *w->TDBGrid1;
    const int col = g.columnOf("Password");
    ASSERT_GE(col, 0);
    g.readAll();
    for (int r = 0; r < g.loadedRows(); ++r) EXPECT_EQ(g.cellText(r, col), "********");
    const std::string id = g.cellText(0, g.columnOf("Employee ID"));
    ASSERT_TRUE(g.editCell(0, col, " newpass "));
    EXPECT_EQ(g.cellText(0, col), "********");
    w->Form_Unload();

    db::Database d = Db("EMPLOYEE.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT [Password] FROM [Employee] WHERE [Employee ID] = ?", {id});
    const std::string stored = rs("Password").toText();
    EXPECT_EQ(stored.find("newpass"), std::string::npos);
    EXPECT_EQ(stored.find("NEWPASS"), std::string::npos);
    // What the register's sign-on checks: the entry in any case, blanks around it.
    EXPECT_TRUE(store::PasswordMatches(stored, "NewPass"));
    EXPECT_FALSE(store::PasswordMatches(stored, "4321"));
}

// The Password cell's own editor, as a user meets it: it opens empty (never holding the mask as if it
// were the value); Enter or a click on another cell with nothing typed, or with the mask typed back,
// writes nothing; a typed password is stored as the sign-on's hash of it, never as typed.
TEST_F(GridTest, ThePasswordCellsEditorOpensEmptyAndOnlyATypedPasswordIsStoredHashed) {
    auto w = Open(4);
    w->resize(900, 400);
    w->show();
    ui::DoEvents();
    ui::BoundGrid& g = *w->TDBGrid1;
    const int col = g.columnOf("Password");
    ASSERT_GE(col, 0);
    const std::string id = g.cellText(0, g.columnOf("Employee ID"));
    const auto stored = [&] {
        db::Database d = Db("EMPLOYEE.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT [Password] FROM [Employee] WHERE [Employee ID] = ?", {id});
        const std::string hash = rs("Password").toText();
        d.Close();
        return hash;
    };
    const std::string before = stored();
    ASSERT_EQ(before.rfind("$argon2", 0), 0u);
    ASSERT_EQ(g.cellText(0, col), "********");
    const QModelIndex cell = g.model()->index(0, col);
    // Opens the cell's editor as a double-click does, types `text` into it and leaves it by Enter or by a
    // click on another cell.
    const auto editAndLeave = [&](const std::string& text, bool byEnter) {
        g.setCurrentIndex(cell);
        g.edit(cell);
        ui::DoEvents();
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) {
            ADD_FAILURE() << "no editor opened";
            return;
        }
        EXPECT_EQ(editor->text().toStdString(), "");
        if (!text.empty()) editor->setText(QString::fromStdString(text));
        if (byEnter) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &enter);
        } else {
            g.setCurrentIndex(g.model()->index(0, g.columnOf("Employee ID")));
        }
        ui::DoEvents();
    };
    for (bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter);
        editAndLeave("", byEnter);
        EXPECT_EQ(stored(), before);
        editAndLeave("********", byEnter);
        EXPECT_EQ(stored(), before);
        editAndLeave("   ", byEnter);
        EXPECT_EQ(stored(), before);
    }
    // The same through the grid's own write, as a paste would come.
    EXPECT_FALSE(g.editCell(0, col, "********"));
    EXPECT_FALSE(g.editCell(0, col, ""));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(prompts.shown().empty());

    editAndLeave("5678", true);
    const std::string typed = stored();
    EXPECT_NE(typed, before);
    EXPECT_EQ(typed.rfind("$argon2", 0), 0u);
    EXPECT_EQ(typed.find("5678"), std::string::npos);
    EXPECT_TRUE(store::PasswordMatches(typed, "5678"));
    EXPECT_FALSE(store::PasswordMatches(typed, "********"));
    EXPECT_EQ(g.cellText(0, col), "********");
    w->Form_Unload();
}

TEST_F(GridTest, EscStopsACalculationAndAClickAsksFirst) {
    auto w = Open(0);
    w->stopcalc() = 0;
    prompts.ExpectBox("Calculations are not completed.  Do you wish to Cancel anyway?")
        .title(office::kMessageTitle)
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    w->Click();
    EXPECT_EQ(w->stopcalc(), 0);
    int key = 27;
    w->Form_KeyPress(key);
    EXPECT_EQ(w->stopcalc(), 1);
    EXPECT_EQ(key, 0);  // the window stays open
    w->Click();         // asks nothing now
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(GridTest, ResetShowsTheWholeTableAgainWithItsColumnsAndCaption) {
    StoreQuery("Startup 0", 0, "SELECT [Description One], [Product Code] FROM [Product1] ", "",
               "ORDER BY [Description One]");
    auto w = Open(0);
    EXPECT_EQ(caption(*w), "Product1 Startup Query");
    EXPECT_EQ(w->TDBGrid1->colCount(), 2);
    w->filearray[8]->trigger();
    EXPECT_EQ(caption(*w), "Product1 Database Table");
    EXPECT_EQ(w->TDBGrid1->colCount(), w->fieldcount);
    EXPECT_TRUE(w->TDBGrid1->allowUpdate());
    EXPECT_TRUE(w->TDBGrid1->editCell(0, 1, "Reset and edited"));
}

}  // namespace

namespace {

TEST(BuildSelect, TheSelectListFollowsTheVisibleColumnsInDisplayOrder) {
    const std::string plain = "SELECT * FROM [Product1] ";
    struct Case {
        std::vector<office::GridColumnInfo> cols;
        int fields;
        int16_t layoutchanged;
        const char* select;  // nullptr: no visible column
    };
    const Case cases[] = {
        {{{"Product Code", 0, true}, {"SKU", 1, true}}, 2, 0, "SELECT * FROM [Product1] "},
        {{{"Product Code", 0, true}, {"SKU", 1, true}}, 2, 1, "SELECT [Product Code], [SKU] FROM [Product1] "},
        {{{"Product Code", 0, true}, {"SKU", 1, true}}, 3, 0, "SELECT [Product Code], [SKU] FROM [Product1] "},
        {{{"Product Code", 1, true}, {"SKU", 0, true}}, 2, 0, "SELECT [SKU], [Product Code] FROM [Product1] "},
        {{{"Product Code", 0, true}, {"SKU", 1, false}, {"Location", 2, true}}, 3, 0,
         "SELECT [Product Code], [Location] FROM [Product1] "},
        {{{"Product Code", 0, false}, {"SKU", 1, false}}, 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        office::GridQueryRecord q;
        q.TableName = "Product1";
        q.SelectPart = "before";
        const bool built = office::BuildSelect(q, c.cols, c.fields, 2 + (c.cols.size() == 3 ? 1 : 0), c.layoutchanged,
                                               plain);
        EXPECT_EQ(built, c.select != nullptr);
        EXPECT_EQ(q.SelectPart, c.select ? c.select : "before");
    }
}

TEST_F(GridTest, MovingAColumnMarksTheLayoutChanged) {
    auto w = Open(0);
    EXPECT_EQ(w->layoutchanged, 0);
    w->TDBGrid1->horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(w->layoutchanged, 1);
    w->buildselect();
    EXPECT_EQ(w->GridQuery().SelectPart.rfind("SELECT [Description One], [Description Two], [Product Code], ", 0), 0u);
}

}  // namespace
