// The rows of a recordset for a bound grid (platform/ui/gridsource.h): read as the grid asks (a
// table-type recordset reads no row ahead), written, added and deleted through the same recordset. A
// cell write puts only that field onto the row as it stands in the store at that moment (Edit reads it
// again), so what another station changed in the other fields meanwhile stays. The recordset must stay
// open while the rows are in use.
//
//   db::Recordset rs = d.OpenRecordset("Layaway");
//   RecordsetRows rows(rs);  grid.setSource(&rows);
//
// A subclass may change how one field shows and how a typed text is stored (the employee grid masks and
// hashes its passwords): Shown and Store.
//
// A row is added in a transaction of its own (suite::RunTransaction). One whose save the store's server
// did not tell about (3720: the connection broke as it was saved) is kept in doubt (AddsInDoubt, one
// doubt a table): the next add to that table asks the server first. Saved, that row is told and shown
// (the grid reads the rows again) and nothing is added now; not saved, it is told and the row typed now
// is added; while the server cannot say, it is told so and nothing is written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/workdoubt.h"
#include "platform/db/dao.h"
#include "platform/db/rowcount.h"
#include "platform/ui/gridsource.h"

// Where the rows keep a row added whose save the server did not tell about, and how that row is named.
class AddsInDoubt {
public:
    virtual ~AddsInDoubt() = default;
    // The doubt of the rows added to `table`, looked up again at each add (another window of the program
    // may have settled it meanwhile).
    virtual suite::WorkInDoubt& Doubt(const std::string& table) = 0;
    // The row added to `table` with `typed` in field `field`, as its doubt keeps it: `what` tells the same
    // row typed again, `told` names it to the person ("the record 1001 added to Product1").
    virtual suite::Work Row(const std::string& table, const std::string& field, const std::string& typed) = 0;
};

// Kept in memory with the rows that use it, the row named by its text and its table.
class AddsInMemory final : public AddsInDoubt {
public:
    suite::WorkInDoubt& Doubt(const std::string& table) override { return doubts_[table]; }
    suite::Work Row(const std::string& table, const std::string& field, const std::string& typed) override;

private:
    std::map<std::string, suite::WorkInDoubt> doubts_;
};

class RecordsetRows : public ui::GridSource {
public:
    // The rows' adds kept in doubt in memory, or in `adds`.
    explicit RecordsetRows(db::Recordset& rs) : rs_(rs), adds_(own_) {}
    RecordsetRows(db::Recordset& rs, AddsInDoubt& adds) : rs_(rs), adds_(adds) {}
    std::vector<std::string> FieldNames() override;
    std::vector<ui::GridRow> Next(int count) override;
    ui::GridRow Write(const std::string& key, int field, const std::string& text) override;
    ui::GridRow Add(int field, const std::string& text, const std::string& title) override;
    void DeleteRow(const std::string& key) override;
    // Deletes the row of `shown.Key` only when it stands in the store as `shown` holds it (the row as the
    // grid read it): true. False, deleting nothing, when another station changed it since. Run inside the
    // write's transaction, so that no change comes between the look and the delete. Errors are thrown (a
    // row deleted meanwhile: 3167).
    bool DeleteAsShown(const ui::GridRow& shown);
    // Read by position (RecordCount, AbsolutePosition) when `positional` is set: a grid then reads only
    // the pages in view, wherever they lie. Off, the rows are read from the first on.
    bool positional = false;
    // A count started apart is taken when it is there (waited for until then); one that failed is taken
    // here instead.
    int64_t Count() override;
    // The count the recordset knows as the store stands, else the table counted again (at once).
    int64_t CountNow() override;
    bool Positional() override { return positional; }
    // A table's rows are counted on a connection of their own (db::RowCount), unless they are fewer than
    // db::RowCount::ApartFrom(): those are counted at once, and Count() gives that count. A query whose
    // keys are still read on later turns (db::dbKeysOnLaterTurns) is counted once they are all read.
    bool CountApart(std::function<void()> arrived) override;
    // Whether a count taken apart also finished marking positions in the order (db::RowCount::marked);
    // true when there is none.
    bool PositionsMarked() const { return !apart_ || apart_->marked(); }
    std::vector<ui::GridRow> ReadAt(int64_t first, int count) override;

    // The type and size of field `field` (db::Field::Type and Size).
    db::FieldType FieldType(int field) const;
    int FieldSize(int field) const;
    // The 0-based position of the row of `key` in the recordset (-1 when it is not there).
    int64_t Position(const std::string& key);

protected:
    // A stored value as the grid shows it.
    virtual ui::GridValue Shown(int field, const db::Variant& value) const;
    // A typed text into the edit buffer of field `field`: an emptied cell stores Null, a typed date the
    // date it reads as (3421 when it reads as none), any other text as it is.
    virtual void Store(int field, const std::string& text);
    db::Recordset& rs_;

private:
    ui::GridRow current() const;
    // The table a row added through field `field` goes to: the recordset's own, or the one the field is
    // read from (a query's).
    std::string tableOf(int field) const;
    AddsInMemory own_;
    AddsInDoubt& adds_;
    // The rows Count() found (kept in step with the rows added and deleted here), and how near their end
    // a table's row is counted back from its last row.
    int64_t count_ = -1;
    // The count started apart, and whether Count() took it; kept while it marks positions in the order,
    // and stopped with these rows.
    std::unique_ptr<db::RowCount> apart_;
    bool apartTaken_ = false;
    int64_t few_ = -1;                      // the count of a table of few rows, until Count() takes it
    static constexpr int64_t kCountBackRows = 200;
    bool started_ = false;
    bool ended_ = false;
    std::string last_;  // the key of the last row read
};

// A field value as a grid keeps it.
ui::GridValue GridValueOf(const db::Variant& v);
// Whether two values a grid keeps are the same value (kind, text, number, date; a cut text by what it keeps).
bool SameGridValue(const ui::GridValue& a, const ui::GridValue& b);
