// The bound data control of a grid window, without a widget: a database by its file name, a record
// source, and the rows a bound grid reads from it.
//
//   DataControl Data1;
//   Data1.DatabaseName = dataPath + "PRODUCTS.MDB";
//   Data1.RecordSource = "Product1";
//   Data1.Refresh();                       // errors thrown; the earlier source stays on failure
//   grid.setSource(&Data1.Rows());         // new rows at every Refresh, read by position
//
// A record source that names a table, or is the plain "SELECT * FROM [table]" of one, opens the table
// itself (updatable, read by key); so does "SELECT * FROM [table] ORDER BY [field]" (or "… DESC", a
// quick sort), the table in that field's order (Recordset::setOrder): its first rows show as soon as
// they are read, through the field's index or a page at a time, whatever the table's size, and the
// query text is checked as any other (CheckQuery). Any other source is query text that a user can view, save and edit:
// it runs as one statement with db::dbTypedByUser (ATTACH, DETACH and PRAGMA refused), its rows editable
// by key when it reads one table's rows as they stand, read-only otherwise; a query of one table's rows
// shows its first rows at once, the keys of the rest read on the window's later turns (db::dbKeysOnLaterTurns).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/recordsetrows.h"
#include "platform/db/dao.h"

class DataControl {
public:
    std::string DatabaseName;
    std::string RecordSource;

    // Opens the database (again when DatabaseName changed) and the record source. On failure the
    // control keeps what it had and the error is thrown.
    void Refresh();
    db::Recordset& Recordset();  // 3420 before the first Refresh
    db::Database& Database();
    RecordsetRows& Rows();
    bool isOpen() const { return rs_.isOpen(); }

    // The table a source opens as a table (its name as the database knows it), or "" for query text.
    std::string TableOf(const std::string& source) const;
    // The table and field (their names as the database knows them) of a source that is a table's rows in
    // the order of one of its fields, read from its words; none for any other source.
    struct SortedTable {
        std::string table, field;
        bool descending = false;
    };
    std::optional<SortedTable> SortedTableOf(const std::string& source) const;

    // The Validate event's rule for actions 10 (the recordset is being closed) and 11 (the control is
    // being unloaded): a pending edit of an empty recordset is not saved. True when it may be saved.
    static constexpr int kActionClose = 10;
    static constexpr int kActionUnload = 11;
    bool Validate(int action) const;

    void Close();

    // Makes the rows a subclass of RecordsetRows (the employee grid's); called by Refresh.
    virtual ~DataControl() = default;

protected:
    virtual std::unique_ptr<RecordsetRows> MakeRows(db::Recordset& rs) {
        return std::make_unique<RecordsetRows>(rs, Adds());
    }
    // Where the rows keep a row added whose save the server did not tell about (RecordsetRows): with the
    // control, in memory, unless a subclass keeps them elsewhere (the station's file).
    virtual AddsInDoubt& Adds() { return adds_; }
    // A database just opened under DatabaseName, before anything is read from it; a subclass refuses one
    // it must not show by throwing (Archived Data: a database of the store itself). The control then keeps
    // what it had.
    virtual void CheckDatabase(db::Database& d) { (void)d; }
    // Query text about to run as the record source on `d`; a subclass refuses what its table must not run
    // by throwing (the employee grid's Password column). Table sources never come here.
    virtual void CheckQuery(db::Database& d, const std::string& source) {
        (void)d;
        (void)source;
    }

private:
    db::Database db_;
    std::string openName_;
    db::Recordset rs_;
    std::unique_ptr<RecordsetRows> rows_;
    AddsInMemory adds_;
};
