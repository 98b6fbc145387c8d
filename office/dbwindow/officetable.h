// The grid window's vocabulary: the 24 tables it shows (`OfficeTable`), the query it shows them with
// (`GridQuery`), what each table changes in the window's menus, and what later procedures ask of the
// window (`GridScreen`).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/db/dao.h"

namespace office {

inline constexpr int16_t kOfficeTableCount = 24;
inline constexpr int16_t kArchiveTable = 21;  // picked in an open dialog at every opening
inline constexpr int16_t kKeysTable = 23;     // the station's own product keys
inline constexpr int16_t kSalesTable = 11;    // opens without editing

struct OfficeTable {
    const char* caption;   // the main window's menu entry
    const char* file;      // under the data folder ("" for tables 21 and 23)
    const char* table;     // the record source
    int16_t right;         // the AuthFunction the opener checks (-1: none)
};

// Table n, 0 to 23 (n outside gives table 0).
const OfficeTable& OfficeTableOf(int16_t n);

// What the opening sets on the menus and the grid for table n.
struct TableMenus {
    bool mnupo = false;          // the products' "P&Os" menu
    bool zeroBarCodes = false;   // "&Zero Bar Code Labels"
    bool deleteExported = false; // "&Delete Exported Records (QuickBooks)"
    bool mnupo2 = false;         // the purchase orders' "P&Os" menu, its po2(11) disabled
    bool editing = true;         // "Allow &Editing" checked, AllowUpdate and AllowDelete on
    bool addNew = true;          // AllowAddNew
    bool deleting = true;        // AllowDelete
    bool queryMenu = true;       // the "&Query" menu
    bool recordForms = true;     // recordsarray(6) to (8)
    int lockedColumns = 0;       // columns 0 to lockedColumns-1 read-only
    int statusPanels = 2;        // "Row:", the first column (and the second on table 0)
};
TableMenus MenusOf(int16_t n);

// The grid's current query: the record source is SelectPart, WherePart and OrderPart joined in order.
struct GridQueryRecord {
    std::string TableName;
    std::string SelectPart;
    std::string WherePart;
    std::string OrderPart;
    std::string UpdatePrefix;
    std::string Source() const { return SelectPart + WherePart + OrderPart; }
};

// "SELECT * FROM [" table "] " and "UPDATE [" table "] SET ".
std::string TableSelect(const std::string& table);
std::string TableUpdatePrefix(const std::string& table);

// "Startup " and the table number: the name of a table's start-up query.
std::string StartupQueryName(int16_t n);

// What the procedures that work on the grid's rows (rounding, order quantities, receiving) ask of the
// grid window `DBMain`.
class GridScreen {
public:
    virtual ~GridScreen() = default;
    virtual db::Recordset& GridRecordset() = 0;
    virtual GridQueryRecord& GridQuery() = 0;
    virtual void requery() = 0;
    virtual void formatcolumns() = 0;
    // 1 while no long calculation runs; Esc and a confirmed grid click set it back to 1.
    virtual int16_t& stopcalc() = 0;
    // The database of the grid's recordset (its data control's).
    virtual db::Database& GridDatabase() = 0;
    // Lets pending window events run (Esc, a grid click) between the batches of a long run.
    virtual void LetEventsRun() = 0;
};

}  // namespace office
