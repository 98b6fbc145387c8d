// The bound grid over a source held in memory: lazy pages, columns taken out and formatted by field
// name, edits and new rows allowed or refused, the check before a write and the hook after, a failed
// write, and the delete of the current row; over a source read by position: only the pages in view, a
// bounded number of them kept, and rows another station adds or deletes meanwhile.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"

namespace {

ui::GridValue Text(std::string t) {
    ui::GridValue v;
    v.kind = ui::GridValue::Kind::Text;
    v.text = std::move(t);
    return v;
}
ui::GridValue Number(const char* n) {
    ui::GridValue v;
    v.kind = ui::GridValue::Kind::Number;
    v.number = *Money::parse(n);
    return v;
}
ui::GridValue When(int y, int m, int d) {
    ui::GridValue v;
    v.kind = ui::GridValue::Kind::Date;
    v.date = rt::DateSerial(y, m, d);
    return v;
}

// Rows "K0", "K1" ...: Code, Amount, When. Counts the rows read; a write of "fail" throws 3186.
class Rows : public ui::GridSource {
public:
    explicit Rows(int n) {
        for (int i = 0; i < n; ++i)
            rows.push_back({"K" + std::to_string(i), {Text("C" + std::to_string(i)), Number("1.5"), When(2026, 3, 4)}});
    }
    std::vector<std::string> FieldNames() override { return {"Code", "Amount", "When"}; }
    std::vector<ui::GridRow> Next(int count) override {
        std::vector<ui::GridRow> out;
        while (next_ < rows.size() && static_cast<int>(out.size()) < count) out.push_back(rows[next_++]);
        read += static_cast<int>(out.size());
        return out;
    }
    ui::GridRow Write(const std::string& key, int field, const std::string& text) override {
        if (text == "fail") throw rt::RuntimeError(3186, "Couldn't save; currently locked by user 'X' on machine 'Y'.");
        ui::GridRow& r = find(key);
        r.Cells[static_cast<size_t>(field)] = field == 1 ? Number(text.c_str()) : Text(text);
        written.push_back(key + ":" + std::to_string(field) + "=" + text);
        return r;
    }
    ui::GridRow Add(int field, const std::string& text, const std::string&) override {
        ui::GridRow r{"N" + std::to_string(rows.size()), {ui::GridValue{}, ui::GridValue{}, ui::GridValue{}}};
        r.Cells[static_cast<size_t>(field)] = Text(text);
        rows.push_back(r);
        written.push_back("add:" + std::to_string(field) + "=" + text);
        return r;
    }
    void DeleteRow(const std::string& key) override { deleted.push_back(key); }

    std::vector<ui::GridRow> rows;
    std::vector<std::string> written, deleted;
    int read = 0;

private:
    ui::GridRow& find(const std::string& key) {
        for (auto& r : rows)
            if (r.Key == key) return r;
        throw rt::RuntimeError(3021, "No current record.");
    }
    size_t next_ = 0;
};

// The same rows read by position, as a table's are: the pages asked for are counted; Delete takes the
// row out of the source as a store does. With addFirst, a row added goes first in the source's order (as
// a table puts a new product in its index order), not last.
class PositionalRows : public Rows {
public:
    using Rows::Rows;
    bool addFirst = false;
    int counted = 0;  // the counts asked for
    ui::GridRow Add(int field, const std::string& text, const std::string& title) override {
        ui::GridRow r = Rows::Add(field, text, title);
        if (addFirst) std::rotate(rows.begin(), rows.end() - 1, rows.end());
        return r;
    }
    int64_t Count() override {
        ++counted;
        return static_cast<int64_t>(rows.size());
    }
    bool Positional() override { return true; }
    std::vector<ui::GridRow> ReadAt(int64_t first, int count) override {
        pages.push_back(first);
        std::vector<ui::GridRow> out;
        for (auto i = static_cast<size_t>(first); i < rows.size() && static_cast<int>(out.size()) < count; ++i)
            out.push_back(rows[i]);
        return out;
    }
    void DeleteRow(const std::string& key) override {
        Rows::DeleteRow(key);
        std::erase_if(rows, [&](const ui::GridRow& r) { return r.Key == key; });
    }
    std::vector<int64_t> pages;  // the first row of each page read
};

// A million rows made as they are read.
class MillionRows : public PositionalRows {
public:
    MillionRows() : PositionalRows(0) {}
    int64_t Count() override { return 1000000; }
    std::vector<ui::GridRow> ReadAt(int64_t first, int count) override {
        pages.push_back(first);
        std::vector<ui::GridRow> out;
        for (int64_t i = first; i < std::min<int64_t>(first + count, 1000000); ++i)
            out.push_back({"K" + std::to_string(i), {Text("C" + std::to_string(i)), Number("1.5"), When(2026, 3, 4)}});
        return out;
    }
};

// A grid of 400 by 300 pixels on the source, shown and painted, its count taken in.
void ShowOn(ui::BoundGrid& grid, MillionRows& source) {
    grid.resize(400, 300);
    grid.setSource(&source);
    grid.show();
    for (int turn = 0; turn < 100 && grid.model()->rowCount() < 1000000; ++turn) ui::DoEvents();
    ASSERT_EQ(grid.model()->rowCount(), 1000000);
}

TEST(BoundGrid, ASourceReadByPositionGivesEveryRowButReadsOnlyThePagesShownAndKeepsAFewOfThem) {
    MillionRows source;
    ui::BoundGrid grid;
    ShowOn(grid, source);
    EXPECT_EQ(grid.loadedRows(), 1000000);
    EXPECT_EQ(grid.model()->rowCount(), 1000000);
    EXPECT_EQ(source.pages, (std::vector<int64_t>{0}));
    grid.setCurrentRow(999999);
    ui::DoEvents();
    EXPECT_EQ(grid.currentRow(), 999999);
    EXPECT_EQ(grid.cellText(999999, 0), "C999999");
    EXPECT_EQ(source.pages, (std::vector<int64_t>{0, 999960}));
    // Paging through 100 pages lets the first ones go: going back reads the first page again.
    for (int r = 0; r < 100 * ui::kGridPageRows; r += ui::kGridPageRows) EXPECT_EQ(grid.cellText(r, 0), "C" + std::to_string(r));
    source.pages.clear();
    EXPECT_EQ(grid.cellText(0, 0), "C0");
    EXPECT_EQ(source.pages, (std::vector<int64_t>{0}));
    // The current row's page stays: it was read once, at the start.
    EXPECT_EQ(grid.cellText(999999, 0), "C999999");
    EXPECT_EQ(source.pages, (std::vector<int64_t>{0}));
}

TEST(BoundGrid, ASourceReadByPositionTakesEditsAddedRowsDeletesAndAnotherStationsChanges) {
    ui::test::PromptScript prompts;
    PositionalRows source(10000);
    ui::BoundGrid grid;
    grid.setSource(&source);
    grid.setAllowUpdate(true);
    grid.setAllowAddNew(true);
    // The first page and the row to add until the rows are counted (after the first paint, or as soon as
    // a row beyond the page is asked for); then every row.
    EXPECT_EQ(grid.model()->rowCount(), ui::kGridPageRows + 1);
    EXPECT_EQ(grid.loadedRows(), 10000);
    EXPECT_EQ(grid.model()->rowCount(), 10001);
    EXPECT_TRUE(grid.editCell(50, 0, "X50"));
    EXPECT_EQ(grid.cellText(50, 0), "X50");
    EXPECT_TRUE(grid.editCell(10000, 0, "NEW"));
    EXPECT_EQ(grid.loadedRows(), 10001);
    EXPECT_TRUE(grid.editCell(10000, 0, "NEWER"));
    EXPECT_EQ(grid.cellText(10000, 0), "NEWER");
    EXPECT_EQ(source.written, (std::vector<std::string>{"K50:0=X50", "add:0=NEW", "N10000:0=NEWER"}));

    // The rows after a deleted one move up; the added row stays last.
    grid.setCurrentRow(41);
    grid.deleteCurrentRow();
    EXPECT_EQ(source.deleted, (std::vector<std::string>{"K41"}));
    EXPECT_EQ(grid.loadedRows(), 10000);
    EXPECT_EQ(grid.cellText(40, 0), "C40");
    EXPECT_EQ(grid.cellText(41, 0), "C42");
    EXPECT_EQ(grid.cellText(49, 0), "X50");
    EXPECT_EQ(grid.cellText(9999, 0), "NEWER");

    // Another station deletes 500 rows: the rows read afterwards are those the source has there now, a
    // write goes to the row shown, and a row no longer there shows empty and takes no write.
    source.rows.erase(source.rows.begin() + 9000, source.rows.begin() + 9500);
    EXPECT_EQ(grid.cellText(9400, 0), "C9901");
    EXPECT_TRUE(grid.editCell(9400, 0, "Y"));
    EXPECT_EQ(source.written.back(), "K9901:0=Y");
    EXPECT_EQ(grid.cellText(9400, 0), "Y");
    EXPECT_EQ(grid.cellText(9600, 0), "");
    EXPECT_EQ(grid.value(9600, "Code").kind, ui::GridValue::Kind::Null);
    prompts.ExpectBox("No current record.").icon(ui::Icon::Critical);
    EXPECT_FALSE(grid.editCell(9600, 0, "Z"));
    prompts.verify();
    EXPECT_EQ(source.written.back(), "K9901:0=Y");
    // Moved there, the grid takes in the count as the source stands: it ends at the source's last row
    // (the one added here), the cursor on it, with no row past it.
    grid.setCurrentRow(9600);
    EXPECT_EQ(grid.loadedRows(), 9500);
    EXPECT_EQ(grid.model()->rowCount(), 9501);
    EXPECT_EQ(grid.currentRow(), 9499);
    EXPECT_EQ(grid.cellText(9499, 0), "NEWER");
    EXPECT_FALSE(grid.editCell(9600, 0, "Z"));
    EXPECT_EQ(source.written.back(), "K9901:0=Y");
}

// The first page shows before the rows are counted (a count of a large table reads the whole of its
// smallest index, slow from a disk that has not read it lately): the count comes after the first paint,
// or as soon as a row beyond the page is asked for; a source of a page or less is never counted.
TEST(BoundGrid, ASourceReadByPositionShowsItsFirstPageBeforeItsRowsAreCounted) {
    PositionalRows source(1000);
    ui::BoundGrid grid;
    grid.resize(400, 300);
    grid.setSource(&source);
    EXPECT_EQ(source.counted, 0);
    EXPECT_EQ(source.pages, (std::vector<int64_t>{0}));
    EXPECT_EQ(grid.cellText(39, 0), "C39");
    EXPECT_EQ(grid.sourcePosition(39), 39);
    grid.setCurrentRow(0);
    EXPECT_EQ(source.counted, 0);
    grid.show();
    ui::DoEvents();
    ui::DoEvents();
    EXPECT_EQ(source.counted, 1);
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    EXPECT_EQ(grid.loadedRows(), 1000);
    EXPECT_EQ(grid.cellText(999, 0), "C999");
    EXPECT_EQ(source.counted, 1);

    PositionalRows small(12);
    grid.setSource(&small);
    ui::DoEvents();
    ui::DoEvents();
    EXPECT_EQ(grid.loadedRows(), 12);
    EXPECT_EQ(small.counted, 0);

    PositionalRows unseen(500);
    ui::BoundGrid hidden;
    hidden.setSource(&unseen);
    EXPECT_EQ(hidden.cellText(200, 0), "C200");
    EXPECT_EQ(unseen.counted, 1);
    EXPECT_EQ(hidden.model()->rowCount(), 500);
}

// A row added on the new-row line stands after the rows read, wherever the source puts it: it has no
// position read (the window looks for it by its key), also once a delete above it moved it up a line;
// the rows read by position keep theirs.
TEST(BoundGrid, ARowAddedOnTheNewRowLineHasNoPositionReadAlsoAfterADeleteAboveIt) {
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "the source puts it first" : "the source puts it last");
        PositionalRows source(100);
        source.addFirst = first;
        ui::BoundGrid grid;
        grid.setSource(&source);
        grid.setAllowAddNew(true);
        ASSERT_TRUE(grid.editCell(100, 0, "NEW"));
        ASSERT_TRUE(grid.editCell(101, 0, "NEWER"));
        EXPECT_EQ(grid.loadedRows(), 102);
        EXPECT_EQ(grid.sourcePosition(100), -1);
        EXPECT_EQ(grid.sourcePosition(101), -1);
        EXPECT_EQ(grid.sourcePosition(99), 99);
        EXPECT_EQ(grid.sourcePosition(0), 0);
        EXPECT_EQ(grid.sourcePosition(102), -1);  // the new-row line
        EXPECT_EQ(grid.cellText(100, 0), "NEW");

        grid.setCurrentRow(10);
        grid.deleteCurrentRow();
        EXPECT_EQ(source.deleted, (std::vector<std::string>{"K10"}));
        EXPECT_EQ(grid.loadedRows(), 101);
        EXPECT_EQ(grid.sourcePosition(99), -1);
        EXPECT_EQ(grid.sourcePosition(100), -1);
        EXPECT_EQ(grid.cellText(99, 0), "NEW");
        EXPECT_EQ(grid.cellText(100, 0), "NEWER");
        EXPECT_EQ(grid.sourcePosition(98), 98);
        EXPECT_EQ(grid.sourcePosition(9), 9);
    }
}

TEST(BoundGrid, AMillionRowsTakeANewRowHeightAndAreReachedByTheBarTheMouseAndTheKeys) {
    MillionRows source;
    ui::BoundGrid grid;
    ShowOn(grid, source);
    // A larger font with the rows already there: every row takes the new height, and the last row can
    // still be scrolled wholly into view.
    ui::GridLook look;
    look.FontSize = 20;
    grid.setLook(look);
    ui::DoEvents();
    QFont big = grid.font();
    big.setPointSize(20);
    const int h = QFontMetrics(big).height() + 6;
    ASSERT_GT(h, 30);
    for (int r : {0, 1, 500000, 999999}) EXPECT_EQ(grid.rowHeight(r), h) << r;
    QScrollBar& bar = *grid.verticalScrollBar();
    bar.setValue(bar.maximum());
    ui::DoEvents();
    const QRect last = grid.visualRect(grid.model()->index(999999, 0));
    EXPECT_TRUE(grid.viewport()->rect().contains(last)) << last.top() << " " << last.bottom();
    EXPECT_EQ(grid.rowAt(last.center().y()), 999999);

    // The bar dragged to the middle, then a click on the third row in sight.
    bar.setValue(bar.maximum() / 2);
    ui::DoEvents();
    const int top = grid.rowAt(1);
    EXPECT_GT(top, 400000);
    EXPECT_LT(top, 600000);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(10, grid.rowViewportPosition(top + 2) + h / 2));
    EXPECT_EQ(grid.currentRow(), top + 2);
    EXPECT_EQ(grid.cellText(grid.currentRow(), 0), "C" + std::to_string(top + 2));

    // The keys across a page's edge and to both ends.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&grid, k, m);
        ui::DoEvents();
        return grid.currentRow();
    };
    grid.setCurrentRow(ui::kGridPageRows - 1);
    EXPECT_EQ(key(Qt::Key_Down), ui::kGridPageRows);
    EXPECT_EQ(grid.cellText(ui::kGridPageRows, 0), "C40");
    EXPECT_EQ(key(Qt::Key_Up), ui::kGridPageRows - 1);
    const int paged = key(Qt::Key_PageDown);
    EXPECT_GT(paged, ui::kGridPageRows);
    EXPECT_EQ(grid.cellText(paged, 0), "C" + std::to_string(paged));
    EXPECT_EQ(key(Qt::Key_End, Qt::ControlModifier), 999999);
    EXPECT_EQ(grid.cellText(999999, 0), "C999999");
    const int up = key(Qt::Key_PageUp);
    EXPECT_LT(up, 999999);
    EXPECT_GT(up, 999900);
    EXPECT_EQ(grid.cellText(up, 0), "C" + std::to_string(up));
    EXPECT_EQ(key(Qt::Key_Home, Qt::ControlModifier), 0);
    EXPECT_EQ(grid.rowAt(1), 0);
}

// A count of a million rows goes into the grid a piece at a time, one piece a turn of the events: a key
// pressed as the count arrives is taken before the last rows are in, and anything that needs every row
// (Ctrl+End, a row added) takes in the rest at once.
TEST(BoundGrid, ACountOfAMillionRowsIsTakenInAPieceATurnAndTheKeysAreAnsweredInBetween) {
    for (const bool toTheEnd : {false, true}) {
        SCOPED_TRACE(toTheEnd ? "Ctrl+End during the count" : "the count to its end");
        MillionRows source;
        ui::BoundGrid grid;
        grid.resize(400, 300);
        grid.setSource(&source);
        grid.setCurrentRow(0);
        grid.show();
        // One turn of the events at a time, until the count starts going in.
        int turns = 0;
        while (grid.model()->rowCount() <= ui::kGridPageRows && turns++ < 50) QCoreApplication::processEvents();
        const int first = grid.model()->rowCount();
        EXPECT_GT(first, ui::kGridPageRows);
        EXPECT_LT(first, 1000000);
        // A key pressed now is answered at the next turn, before the count's last rows are in.
        QCoreApplication::postEvent(&grid, new QKeyEvent(QEvent::KeyPress, toTheEnd ? Qt::Key_End : Qt::Key_Down,
                                                         toTheEnd ? Qt::ControlModifier : Qt::NoModifier));
        QCoreApplication::processEvents();
        if (toTheEnd) {
            EXPECT_EQ(grid.currentRow(), 999999);
            EXPECT_EQ(grid.model()->rowCount(), 1000000);
            EXPECT_EQ(grid.cellText(999999, 0), "C999999");
        } else {
            EXPECT_EQ(grid.currentRow(), 1);
            EXPECT_LT(grid.model()->rowCount(), 1000000);
        }
        for (turns = 0; grid.model()->rowCount() < 1000000 && turns < 100; ++turns) QCoreApplication::processEvents();
        EXPECT_EQ(grid.model()->rowCount(), 1000000);
        EXPECT_EQ(grid.loadedRows(), 1000000);
        ui::DoEvents();
        EXPECT_EQ(grid.model()->rowCount(), 1000000);
    }
}

TEST(BoundGrid, ReadsOnlyThePagesInViewAndTheRestOnDemand) {
    Rows source(10000);
    ui::BoundGrid grid;
    grid.resize(400, 300);
    grid.setSource(&source);
    grid.show();
    ui::DoEvents();
    EXPECT_EQ(source.read, ui::kGridPageRows);
    EXPECT_FALSE(grid.complete());
    grid.setCurrentRow(100);
    EXPECT_EQ(grid.currentRow(), 100);
    EXPECT_EQ(source.read, 3 * ui::kGridPageRows);
    grid.readAll();
    EXPECT_TRUE(grid.complete());
    EXPECT_EQ(grid.loadedRows(), 10000);
}

// A listener that asks for more from inside each arrival of rows is not answered there: each ask from
// outside reads one page, however many rows the source has.
TEST(BoundGrid, ALaterPageIsNeverReadFromInsideTheArrivalOfTheOneBefore) {
    Rows source(100000);
    ui::BoundGrid grid;
    grid.setSource(&source);
    QAbstractItemModel& model = *grid.model();
    int asked = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &grid, [&] {
        ++asked;
        if (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    });
    model.fetchMore(QModelIndex());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(source.read, 2 * ui::kGridPageRows);
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    EXPECT_EQ(grid.loadedRows(), 100000);
}

TEST(BoundGrid, ColumnsAreTakenOutAndFormattedByFieldName) {
    Rows source(2);
    ui::BoundGrid grid;
    grid.setSource(&source);
    EXPECT_EQ(grid.colCount(), 3);
    grid.removeColumn("code");
    grid.setColumnFormat("Amount", "$########0.00");
    grid.setColumnFormat("When", "medium date");
    ASSERT_EQ(grid.colCount(), 2);
    EXPECT_EQ(grid.columnField(0), "Amount");
    EXPECT_EQ(grid.columnOf("When"), 1);
    EXPECT_EQ(grid.columnOf("Code"), -1);
    EXPECT_EQ(grid.cellText(0, 0), "$1.50");
    EXPECT_EQ(grid.cellText(0, 1), "04-Mar-26");
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Amount");
    // The taken-out field is still read.
    EXPECT_EQ(grid.value(1, "Code").text, "C1");
    try {
        grid.removeColumn("Nothing");
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3265);
    }
}

TEST(BoundGrid, EditsAndNewRowsOnlyWhenAllowed) {
    ui::test::PromptScript prompts;
    Rows source(2);
    ui::BoundGrid grid;
    grid.setSource(&source);
    const QModelIndex cell = grid.model()->index(0, 0);
    EXPECT_FALSE(grid.model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_FALSE(grid.editCell(0, 0, "X"));
    EXPECT_FALSE(grid.editCell(2, 0, "X"));
    EXPECT_TRUE(source.written.empty());

    grid.setAllowUpdate(true);
    grid.setAllowAddNew(true);
    EXPECT_TRUE(grid.model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(grid.model()->rowCount(), 3);  // the row to add
    std::vector<std::string> after;
    grid.BeforeColUpdate = [](const std::string& field, std::string& text, bool& cancel) {
        if (field == "Amount" && text == "abc") text = "0";
        if (text == "no") cancel = true;
    };
    grid.AfterColUpdate = [&](const std::string& field) { after.push_back(field); };
    // Through the model, as the grid's editor writes.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, 1), "abc", Qt::EditRole));
    EXPECT_EQ(grid.cellText(0, 1), "0");
    EXPECT_FALSE(grid.editCell(1, 0, "no"));
    EXPECT_TRUE(grid.editCell(2, 0, "NEW"));
    EXPECT_EQ(grid.loadedRows(), 3);
    EXPECT_EQ(grid.cellText(2, 0), "NEW");
    EXPECT_EQ(source.written, (std::vector<std::string>{"K0:1=0", "add:0=NEW"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Amount", "Code"}));
}

TEST(BoundGrid, AFailedWriteShowsTheErrorAndKeepsTheStoredValue) {
    ui::test::PromptScript prompts;
    Rows source(1);
    ui::BoundGrid grid;
    grid.errorTitle = "Title";
    grid.setSource(&source);
    grid.setAllowUpdate(true);
    bool hooked = false;
    grid.AfterColUpdate = [&](const std::string&) { hooked = true; };
    prompts.ExpectBox("Couldn't save; currently locked by user 'X' on machine 'Y'.")
        .title("Title")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(grid.editCell(0, 0, "fail"));
    prompts.verify();
    EXPECT_EQ(grid.cellText(0, 0), "C0");
    EXPECT_FALSE(hooked);
}

// A write that meets a lost link to the store (3043: the server away) offers Retry and Cancel under the
// grid's title. The cell is edited as a person does it, in its editor: Retry writes the typed text again,
// which the editor still holds while the box is up; Cancel keeps the stored value. (Another error offers
// OK alone, above.)
TEST(BoundGrid, AWriteThatLostTheLinkOffersRetryAndTheEditorKeepsTheTypedText) {
    class AwayOnce : public Rows {
    public:
        using Rows::Rows;
        ui::BoundGrid* grid = nullptr;
        int away = 0;                      // writes that meet the server away
        std::vector<std::string> editing;  // the editor's text at each write
        ui::GridRow Write(const std::string& key, int field, const std::string& text) override {
            const auto* editor = grid->findChild<QLineEdit*>();
            editing.push_back(editor ? editor->text().toStdString() : "(no editor)");
            if (away > 0) {
                --away;
                throw rt::RuntimeError(3043, "Disk or network error. connection to server at \"127.0.0.1\", port "
                                             "5432 failed: Connection refused");
            }
            return Rows::Write(key, field, text);
        }
    };
    const std::string away =
        "Disk or network error. connection to server at \"127.0.0.1\", port 5432 failed: Connection refused";
    struct Case {
        int answer;
        std::string shown;                    // the cell afterwards
        std::vector<std::string> written;     // by the source
    };
    for (const Case& c : {Case{ui::vbRetry, "C9", {"K0:0=C9"}}, Case{ui::vbCancel, "C0", {}}}) {
        SCOPED_TRACE(c.answer);
        ui::test::PromptScript prompts;
        AwayOnce source(1);
        ui::BoundGrid grid;
        source.grid = &grid;
        source.away = 1;
        grid.errorTitle = "Title";
        grid.setSource(&source);
        grid.setAllowUpdate(true);
        grid.show();
        const QModelIndex cell = grid.model()->index(0, 0);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = grid.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("C9");
        prompts.ExpectBox(away).title("Title").icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(c.answer);
        emit grid.itemDelegate()->commitData(editor);  // as the editor's Return key commits it
        prompts.verify();
        EXPECT_EQ(source.editing, (c.answer == ui::vbRetry ? std::vector<std::string>{"C9", "C9"}
                                                           : std::vector<std::string>{"C9"}));
        EXPECT_EQ(source.written, c.written);
        EXPECT_EQ(grid.cellText(0, 0), c.shown);
    }
}

TEST(BoundGrid, DeleteTakesTheCurrentRowOutAndGoesToTheFirst) {
    Rows source(3);
    ui::BoundGrid grid;
    grid.setSource(&source);
    grid.deleteCurrentRow();  // no current row: nothing
    EXPECT_TRUE(source.deleted.empty());
    grid.setCurrentRow(1);
    grid.deleteCurrentRow();
    EXPECT_EQ(source.deleted, (std::vector<std::string>{"K1"}));
    EXPECT_EQ(grid.loadedRows(), 2);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.cellText(1, 0), "C2");
}

}  // namespace

// The grid's cells look exactly as the standard item delegate draws them, whatever the look: the grid
// painted with its own cell painter and again with the standard one gives the same pixels, for plain
// and alternating rows, bold, numbers to the right, a marked row and the current cell, a column too
// narrow for its text (cut short with an ellipsis), text in other scripts, and a masked column.
TEST(BoundGrid, ItsCellsLookExactlyAsTheStandardDelegateDrawsThem) {
    struct Case {
        const char* name;
        ui::GridLook look;
        bool general;
    };
    ui::GridLook plain, alternating, bold, big;
    alternating.AlternatingRows = true;
    alternating.EvenBack = 0xE0F0FF;
    alternating.OddBack = 0x80FFFF;
    alternating.EvenFore = 0x0000C0;
    alternating.OddFore = 0x004000;
    bold.NormalBold = true;
    bold.NormalBack = 0xC0C0C0;
    bold.NormalFore = 0x800080;
    big.FontSize = 15;
    big.Dividers = false;
    std::vector<Case> cases = {{"plain", plain, false},
                               {"plain, general alignment", plain, true},
                               {"alternating", alternating, true},
                               {"bold", bold, true},
                               {"large, no dividers", big, true}};
    // Every font size a window offers, each placing its line a little differently in its row.
    static const char* const sizes[] = {"6", "7", "9", "10", "11", "12", "14", "18", "24"};
    for (const char* size : sizes) {
        ui::GridLook sized;
        sized.FontSize = std::atoi(size);
        cases.push_back({size, sized, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows source(30);
        source.rows[1].Cells[0] = Text("A text far too long for its narrow column, cut short at its end");
        source.rows[2].Cells[0] = Text("Ünïcödé ÄVÄ Грид 表");
        source.rows[3].Cells[0] = Text("AVAWAY To. Ty, 7/7 \"Wo\" f(j)");
        source.rows[4].Cells[0] = Text("  leading spaces");
        source.rows[5].Cells[0] = Text("trailing spaces   ");
        source.rows[6].Cells[1] = Number("-1234567.89");
        source.rows[7].Cells[1] = Number("0.01");
        source.rows[8].Cells[0] = Text("");
        ui::BoundGrid grid;
        grid.resize(520, 400);
        grid.setSource(&source);
        grid.setLook(c.look);
        grid.setGeneralAlignment(c.general);
        grid.setColumnFormat("Amount", "$#,##0.00");
        grid.setColumnWidthTwips(0, 1500);
        grid.markRow(10, true);
        grid.show();
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(12, 1));
        ui::DoEvents();
        const QImage lean = grid.grab().toImage();
        grid.setItemDelegate(new QStyledItemDelegate(&grid));
        ui::DoEvents();
        const QImage standard = grid.grab().toImage();
        ASSERT_EQ(lean.size(), standard.size());
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < lean.height(); ++y)
            for (int x = 0; x < lean.width(); ++x)
                if (lean.pixel(x, y) != standard.pixel(x, y) && differ++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY << " (row " << grid.rowAt(firstY - grid.horizontalHeader()->height())
                             << ")";
        if (differ && qEnvironmentVariableIsSet("GRID_PIXELS_OUT")) {
            lean.save(QString("/tmp/qpaint/lean_%1.png").arg(c.name));
            standard.save(QString("/tmp/qpaint/standard_%1.png").arg(c.name));
        }
    }
}
