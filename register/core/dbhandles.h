// The handles through which the register reaches its databases: one database handle and one or two
// table handles per database number, plus the tables that their own procedures open. A handle holds
// nothing until its database is opened; opening a number again replaces its handles.
#pragma once

#include "platform/db/dao.h"

struct DbHandlesRecord {
    using DatabaseHandle = db::Database;
    using TableHandle = db::Recordset;

    DatabaseHandle ProductsDb;  // 1
    TableHandle Product1, Product2;
    DatabaseHandle KitsDb;      // 2
    TableHandle Kits;
    DatabaseHandle GiftDb;      // 3
    TableHandle Gift;
    DatabaseHandle CustomerDb;  // 4
    TableHandle Customer, Layaway, Receive, Rent;
    DatabaseHandle HistoryDb;   // 5
    TableHandle History;
    DatabaseHandle SerialNoDb;  // 6
    TableHandle SerialNo;
    DatabaseHandle TaxExmptDb;  // 7
    TableHandle TaxExempt;
    DatabaseHandle EmployeeDb;  // 8
    TableHandle Employee;
    DatabaseHandle OpenTranDb;  // 9
    TableHandle OpenTran;
    DatabaseHandle DrawersDb;   // 10
    TableHandle Drawers;
    DatabaseHandle QBImportDb;  // 11
    TableHandle QBImport;
    DatabaseHandle PKeysDb;     // 12, the station's product keys
    TableHandle PKeys;
    // Opened by their own procedures.
    DatabaseHandle SalesDb;
    TableHandle Sales;
    DatabaseHandle TActionDb;
    TableHandle TransactionLog;
    DatabaseHandle ReceiptDb;
    TableHandle Receipt;
};
