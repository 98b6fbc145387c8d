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
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/rowcount.h"
#include "platform/ui/gridsource.h"

class RecordsetRows : public ui::GridSource {
public:
    explicit RecordsetRows(db::Recordset& rs) : rs_(rs) {}
    std::vector<std::string> FieldNames() override;
    std::vector<ui::GridRow> Next(int count) override;
    ui::GridRow Write(const std::string& key, int field, const std::string& text) override;
    ui::GridRow Add(int field, const std::string& text) override;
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
    // db::RowCount::ApartFrom(): those are counted at once, and Count() gives that count.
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
