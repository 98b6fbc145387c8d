// The other stations of the period-close tests: child processes of the test program on the same store.
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"
#include "store/maker.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// A register that reads the sales table each time it is told "read" and answers "read", or the number of
// the error the read gave; "end" ends it. args: the Sales.mdb path.
POS_TEST_CHILD(close_sales_reader) {
    store::RegisterWithLayer();
    for (;;) {
        const std::string line = testsupport::ChildHear();
        if (line != "read") return 0;
        try {
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
            db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable);
            rs.MoveFirst();
            rs.Close();
            d.Close();
            testsupport::ChildSay("read");
        } catch (const rt::RuntimeError& e) {
            testsupport::ChildSay(std::to_string(e.number()));
        }
    }
}

// A sales report of another office holding the sales table deny-read until told. args: the Sales.mdb path.
POS_TEST_CHILD(close_sales_holder) { return testsupport::HoldTableDenyRead(args.at(0), "sales"); }

// A station in the middle of a recording: the store's write lock held until told. args: a database path.
POS_TEST_CHILD(close_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// A register's close adding its day row to QBImport, then ending. args: the QBImport.mdb path.
POS_TEST_CHILD(close_qb_adder) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    d.Execute("INSERT INTO [QBImport] ([Date], [Exported], [Cash]) VALUES (#3/16/2026#, '', 7)", db::dbFailOnError);
    d.Close();
    testsupport::ChildSay("added");
    return 0;
}

// A register recording a sale every args[1] milliseconds, args[2] times: in one transaction the sales
// table's Current of row 13 goes up by 1 and a receipt dated today is filed. Then it says how many it
// recorded and how many failed. args: the data folder, the interval, the count.
POS_TEST_CHILD(close_recorder) {
    store::RegisterWithLayer();
    const std::string data = args.at(0);
    const int interval = std::stoi(args.at(1));
    const int sales = std::stoi(args.at(2));
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database salesDb = ws.OpenDatabase(data + "/Sales.mdb");
    db::Database receipts = ws.OpenDatabase(data + "/Receipt.mdb");
    int recorded = 0, failed = 0;
    testsupport::ChildSay("started");
    for (int i = 0; i < sales; ++i) {
        try {
            ws.BeginTrans();
            salesDb.Execute("UPDATE [sales] SET [Current] = [Current] + 1 WHERE [Record] = 13", db::dbFailOnError);
            receipts.Execute("INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES (?, Date(), 'sale')",
                             {db::Variant("R" + std::to_string(i))}, db::dbFailOnError);
            ws.CommitTrans();
            ++recorded;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
            ++failed;
        }
        ::usleep(static_cast<useconds_t>(interval) * 1000);
    }
    salesDb.Close();
    receipts.Close();
    testsupport::ChildSay(std::to_string(recorded) + " " + std::to_string(failed));
    return 0;
}

// A register posting its sales totals as the tender's OK does, every args[1] microseconds until told
// "end": the sales table opened deny-read (a table another holds is tried again at once), then in one
// transaction Current of row 13 goes up by 1. Then it says how many it posted. args: the Sales.mdb path,
// the interval.
POS_TEST_CHILD(close_poster) {
    store::RegisterWithLayer();
    const int interval = std::stoi(args.at(1));
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    int posted = 0;
    testsupport::ChildSay("started");
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0) break;  // "end", or the test gone
        try {
            db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
            rs.setIndex("Record");
            ws.BeginTrans();
            rs.Seek("=", {db::Variant(int16_t{13})});
            rs.Edit();
            rs.Fields("Current").setValue(rs("Current").moneyOr(Money()) + Money::fromWhole(1));
            rs.Update();
            ws.CommitTrans();
            rs.Close();
            ++posted;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
        }
        ::usleep(static_cast<useconds_t>(interval));
    }
    d.Close();
    testsupport::ChildSay(std::to_string(posted));
    return 0;
}

// A register at work while the office's zeroing asks its question: told "go", it says "started", then
// sells P1 (2.50, one) to the customer C1, takes back one P2 (1.50), and the office beside it deletes P3
// and adds R1 (3.00, two), each a statement of its own through the layer (which waits for the store as a
// register does); then it says how many failed ("done 0"). args: the data folder (with its slash).
POS_TEST_CHILD(zero_other_register) {
    store::RegisterWithLayer();
    const std::string data = args.at(0);
    if (testsupport::ChildHear() != "go") return 1;
    testsupport::ChildSay("started");
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products = ws.OpenDatabase(data + "products.mdb");
    db::Database customers = ws.OpenDatabase(data + "customer.mdb");
    int failed = 0;
    const auto run = [&](db::Database& d, const char* sql) {
        try {
            d.Execute(sql, db::dbFailOnError);
        } catch (const rt::RuntimeError&) {
            ++failed;
        }
    };
    run(products, "UPDATE [product1] SET [Life Sales] = [Life Sales] + 2.5, [Life Qty] = [Life Qty] + 1 "
                  "WHERE [Product Code] = 'P1'");
    run(customers, "UPDATE [customer] SET [Life Sales] = [Life Sales] + 2.5 WHERE [Customer Code] = 'C1'");
    run(products, "UPDATE [product1] SET [Life Sales] = [Life Sales] - 1.5, [Life Qty] = [Life Qty] - 1 "
                  "WHERE [Product Code] = 'P2'");
    run(products, "DELETE FROM [product1] WHERE [Product Code] = 'P3'");
    run(products, "INSERT INTO [product1] ([Product Code], [Life Sales], [Life Qty]) VALUES ('R1', 3, 2)");
    products.Close();
    customers.Close();
    testsupport::ChildSay("done " + std::to_string(failed));
    return 0;
}

// A window of another office holding the products' table deny-read until told. args: the products.mdb path.
POS_TEST_CHILD(zero_products_holder) { return testsupport::HoldTableDenyRead(args.at(0), "product1"); }
