// The bound grid over a source held in memory: lazy pages, columns taken out and formatted by field
// name, edits and new rows allowed or refused, the check before a write and the hook after, a failed
// write, and the delete of the current row.
#include <gtest/gtest.h>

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
    ui::GridRow Add(int field, const std::string& text) override {
        ui::GridRow r{"N" + std::to_string(rows.size()), {ui::GridValue{}, ui::GridValue{}, ui::GridValue{}}};
        r.Cells[static_cast<size_t>(field)] = Text(text);
        rows.push_back(r);
        written.push_back("add:" + std::to_string(field) + "=" + text);
        return r;
    }
    void Delete(const std::string& key) override { deleted.push_back(key); }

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
    prompts.ExpectBox("Couldn't save; currently locked by user 'X' on machine 'Y'.").title("Title").icon(ui::Icon::Critical);
    EXPECT_FALSE(grid.editCell(0, 0, "fail"));
    prompts.verify();
    EXPECT_EQ(grid.cellText(0, 0), "C0");
    EXPECT_FALSE(hooked);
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
