// What a bound grid (boundgrid.h) reads and writes, without a widget: procedures implement it over a
// recordset. The rows come in the query's order, a page at a time; every field of a row, in the
// query's field order; writes, additions and deletes go through the same source. Also here, for the
// procedures that choose them: the look of a grid and the events it tells its window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace ui {

// The rows a bound grid reads at a time.
inline constexpr int kGridPageRows = 40;

// The characters of a text value a grid keeps: a longer value keeps its first ones and is marked cut (a
// cell shows a few thousand at most, and a cell's editor holds no more than this).
inline constexpr int kGridHeldCharacters = 32767;

// One stored value, kept typed so that its column's format can show it.
struct GridValue {
    enum class Kind { Null, Text, Number, Date };
    Kind kind = Kind::Null;
    // Kind::Text: the value (its first kGridHeldCharacters when cut). Kind::Number: the stored number's
    // own text where `number` holds it only to four places (a Double), else empty.
    std::string text;
    bool cut = false;  // Kind::Text: the value is longer than `text`
    Money number;      // Kind::Number
    rt::Date date;     // Kind::Date
};

// One row: a key the source finds it again by, and its values in field order.
struct GridRow {
    std::string Key;
    std::vector<GridValue> Cells;
};

// The look of a grid. Colours are stored values (red + 256 * green + 65536 * blue, or a system colour).
struct GridLook {
    long BackColor = 0xFFFFFF;  // the grid behind and beside the rows
    // "Normal": every row when AlternatingRows is off.
    long NormalBack = 0xFFFFFF, NormalFore = 0;
    bool NormalBold = false;
    // Even and odd rows (the first row is even) when AlternatingRows is on.
    bool AlternatingRows = false;
    long EvenBack = 0xFFFFFF, EvenFore = 0, OddBack = 0xFFFFFF, OddFore = 0;
    // The style of the marked (selected) rows.
    long SelectedBack = 0x400000, SelectedFore = 0xFFFFFF;
    long HeadBack = 0x8000000FL, HeadFore = 0x80000012L;
    int FontSize = 8;           // points
    bool Dividers = true;       // row and column dividers
    int CellTips = 0;           // 2: a cell too narrow for its text shows it in a tip
};

// What a grid tells its window. The window implements it; a grid without one tells nobody.
class GridEvents {
public:
    virtual ~GridEvents() = default;
    virtual void Click() = 0;
    // The current row or column changed.
    virtual void RowColChange() = 0;
    // Column `col` (its index among the shown columns) was given a new width.
    virtual void ColResize(int col) = 0;
    // A column was moved to display position `position`.
    virtual void ColMove(int position) = 0;
};

// Thrown by GridSource::Add that wrote no row now and told its user why in boxes of its own: the grid
// shows none of its own. `savedBefore`: a row added earlier, whose save the store's server did not tell
// about, was saved after all; the source reads its rows again from the first (Next) and counts them
// again, and the grid takes them in, that row among them where the source has it.
struct GridAddTold {
    bool savedBefore = false;
};

class GridSource {
public:
    virtual ~GridSource() = default;
    // The names of the fields, in the order of a row's values.
    virtual std::vector<std::string> FieldNames() = 0;
    // Up to `count` rows after those read so far (the first call: from the first row). Fewer than
    // `count` means the end. Errors are thrown.
    virtual std::vector<GridRow> Next(int count) = 0;
    // Writes the text typed into field `field` of the row of `key` and returns the row as stored now.
    // Errors are thrown and leave the stored row as it was.
    virtual GridRow Write(const std::string& key, int field, const std::string& text) = 0;
    // Adds a row with the text typed into field `field` (the others take their defaults) and returns it
    // as stored. Errors are thrown and add nothing; boxes the source shows itself (an earlier row whose
    // save is not known) are shown in `title`, and end it with GridAddTold.
    virtual GridRow Add(int field, const std::string& text, const std::string& title) = 0;
    // Deletes the row of `key`. Errors are thrown.
    virtual void DeleteRow(const std::string& key) = 0;
    // Whether field `field` shows a mask in place of its value (a password): its editor opens empty, never
    // holding the mask as if it were the value, and an edit that leaves it empty, blank or holding the
    // shown text writes nothing.
    virtual bool Masked(int field) {
        (void)field;
        return false;
    }
    // A source that can read rows by position gives its row count here (-1: it cannot, and is read from
    // the first row on with Next); the grid then reads only the pages that come into view, wherever they
    // lie, so that going to the last of many rows reads no row between.
    virtual int64_t Count() { return -1; }
    // The count as the source stands now, for a grid that finds its rows moved (rows another station
    // deleted or added since the count): the count known when nothing changed since, else counted again.
    virtual int64_t CountNow() { return Count(); }
    // Whether the source reads rows by position, told without counting them (a count of a large table
    // reads the whole of its smallest index).
    virtual bool Positional() { return Count() >= 0; }
    // Starts the count of the rows on a thread of its own when the source can, so that the window answers
    // its user meanwhile: `arrived` is called on that thread once Count() answers without waiting. False
    // when it cannot (Count() then counts).
    virtual bool CountApart(std::function<void()> arrived) {
        (void)arrived;
        return false;
    }
    // Up to `count` rows from the 0-based position `first` (only called when Count() is not -1).
    virtual std::vector<GridRow> ReadAt(int64_t first, int count) {
        (void)first;
        (void)count;
        return {};
    }
};

}  // namespace ui
