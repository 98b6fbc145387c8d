// The other stations of the period-close tests: child processes of the test program on the same store.
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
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
POS_TEST_CHILD(close_sales_holder) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    rs.Close();
    d.Close();
    return 0;
}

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
