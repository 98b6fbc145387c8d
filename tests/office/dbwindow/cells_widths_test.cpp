// What a typed cell stores, the remembered column widths and their files, and a price edited in the
// grid while another station sells the product.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

#include <map>
#include <set>

#include "office/core/settings.h"
#include "office/dbwindow/gridlogic.h"
#include "platform/files/handle.h"
#include "platform/ui/geometry.h"
#include "tests/office/dbwindow/fixture.h"
#include "store/maker.h"
#include "tests/support/support.h"

namespace {

using db::FieldType;

struct CellCase {
    FieldType type;
    int size;
    const char* typed;
    const char* stored;  // nullptr: refused, nothing to store
};

// Every form a window shows a Yes/No or a number in reads back; a text that is neither is refused, never
// stored as 0 or No.
TEST(CellRule, TypedTextsBecomeStorableValuesOrAreRefused) {
    const CellCase cases[] = {
        {FieldType::Boolean, 0, "yes", "1"},    {FieldType::Boolean, 0, "YES", "1"},   {FieldType::Boolean, 0, "Y", "1"},
        {FieldType::Boolean, 0, "y", "1"},      {FieldType::Boolean, 0, "1", "1"},     {FieldType::Boolean, 0, "-1", "1"},
        {FieldType::Boolean, 0, "True", "1"},   {FieldType::Boolean, 0, "on", "1"},    {FieldType::Boolean, 0, "No", "0"},
        {FieldType::Boolean, 0, "False", "0"},  {FieldType::Boolean, 0, "0", "0"},     {FieldType::Boolean, 0, "", "0"},
        {FieldType::Boolean, 0, "maybe", nullptr},
        {FieldType::Currency, 0, "", "0"},      {FieldType::Currency, 0, "12.5", "12.5"},
        {FieldType::Currency, 0, " 1,234.57", "1234.57"}, {FieldType::Currency, 0, "$5.00", "5.00"},
        {FieldType::Currency, 0, "(2.50)", "-2.50"},      {FieldType::Currency, 0, "( 2.50)", "-2.50"},
        {FieldType::Currency, 0, "100,000,000.25", "100000000.25"}, {FieldType::Currency, 0, "0.0049", "0.0049"},
        {FieldType::Currency, 0, "$-5", "-5"},  {FieldType::Currency, 0, "5-", "-5"},
        {FieldType::Double, 0, "12%", "0.12"},  {FieldType::Double, 0, "2.5%", "0.025"},
        {FieldType::Currency, 0, "abc", nullptr}, {FieldType::Currency, 0, "1 234", nullptr},
        {FieldType::Currency, 0, "1,23", nullptr}, {FieldType::Currency, 0, "(-2)", nullptr},
        {FieldType::Integer, 0, "7x", nullptr}, {FieldType::Double, 0, "-3", "-3"},    {FieldType::Date, 0, "", ""},
        {FieldType::Text, 20, "123456789012345678901234567890", "12345678901234567890"},
        {FieldType::Text, 20, "short", "short"},
    };
    for (const CellCase& c : cases) {
        std::string text = c.typed;
        const bool storable = office::CellRule(c.type, c.size, text);
        EXPECT_EQ(storable, c.stored != nullptr) << static_cast<int>(c.type) << " '" << c.typed << "'";
        EXPECT_EQ(text, c.stored ? c.stored : c.typed) << static_cast<int>(c.type) << " '" << c.typed << "'";
    }
}

class CellEdits : public GridTest {
protected:
    db::Variant Stored(const std::string& field, const std::string& code) {
        db::Database d = Db("CUSTOMER.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Customer] WHERE [Customer Code] = ?", {code});
        return rs(field);
    }
};

TEST_F(CellEdits, TheGridStoresWhatTheRulesMakeOfTheTypedText) {
    auto w = Open(3);
    ui::BoundGrid& g = *w->TDBGrid1;
    const std::string code = g.cellText(0, g.columnOf("Customer Code"));
    const auto type = [&](const char* field, const char* text) { ASSERT_TRUE(g.editCell(0, g.columnOf(field), text)); };
    type("Auto Tax Code", "yes");
    EXPECT_TRUE(Stored("Auto Tax Code", code).toBool());
    EXPECT_EQ(g.cellText(0, g.columnOf("Auto Tax Code")), "Yes");
    type("Auto Tax Code", "No");
    EXPECT_FALSE(Stored("Auto Tax Code", code).toBool());
    type("Auto Tax Code", "True");
    EXPECT_TRUE(Stored("Auto Tax Code", code).toBool());
    type("Credit Limit", "$1,250.00");
    EXPECT_EQ(Stored("Credit Limit", code).toMoney(), Money::fromWhole(1250));
    // No number: refused with a box, and the stored value stays.
    prompts.ExpectBox("\"lots\" is not a number, so Credit Limit was not changed.")
        .title(office::kMessageTitle)
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(g.editCell(0, g.columnOf("Credit Limit"), "lots"));
    EXPECT_EQ(Stored("Credit Limit", code).toMoney(), Money::fromWhole(1250));
    type("City", "123456789012345678901234567890");
    EXPECT_EQ(Stored("City", code).toText(), "12345678901234567890");
    type("Last Date", "12/01/2026");
    EXPECT_EQ(Stored("Last Date", code).kind(), db::VarKind::Date);
    type("Last Date", "  ");
    EXPECT_EQ(Stored("Last Date", code).kind(), db::VarKind::Null);

    auto p = Open(0);
    ui::BoundGrid& pg = *p->TDBGrid1;
    ASSERT_TRUE(pg.editCell(0, pg.columnOf("Inventory Qty"), ""));
    db::Database d = Db("PRODUCTS.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT [Inventory Qty] FROM [Product1] WHERE [Product Code] = ?",
                                       {pg.cellText(0, 0)});
    EXPECT_EQ(rs("Inventory Qty").kind() == db::VarKind::Null, false);
    EXPECT_EQ(rs("Inventory Qty").toMoney(), Money());
}

// A cell's editor as a double-click opens it on row 0 of a field's column: the text it opened with; `typed`
// (when given) replaces it, and Enter closes it.
std::string EditAndEnter(ui::BoundGrid& g, const std::string& field, const char* typed = nullptr) {
    const QModelIndex at = g.model()->index(0, g.columnOf(field));
    g.setCurrentIndex(at);
    g.edit(at);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    if (!editor) {
        ADD_FAILURE() << "no editor opened on " << field;
        return {};
    }
    const std::string opened = editor->text().toStdString();
    if (typed) editor->setText(QString::fromUtf8(typed));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return opened;
}

// A cell is never written back as it is shown: its editor opens with the stored value, and left unchanged
// writes nothing (a price shown as currency, a Yes shown as -1 or Yes, a Double shown to four places); a
// number typed in any form the window shows one reads back, and a text that is no number is refused with a
// box, never stored as 0.
TEST_F(CellEdits, AnEditorLeftAsItOpenedWritesNothingAndEveryShownFormReadsBack) {
    auto w = Open(0);
    w->show();
    ui::BoundGrid& g = *w->TDBGrid1;
    const std::string code = g.cellText(0, g.columnOf("Product Code"));
    const auto stored = [&](const std::string& field) {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Product1] WHERE [Product Code] = ?", {code});
        return rs(field);
    };
    const auto set = [&](const std::string& field, const db::Variant& v) {
        db::Database d = Db("PRODUCTS.MDB");
        d.Execute("UPDATE [Product1] SET " + db::SqlName(field) + " = ? WHERE [Product Code] = ?", {v, code});
        d.Close();
        w->resetquery();
    };
    struct Price {
        const char* stored;
        const char* shown;
    };
    // Format > Currency on the column.
    for (const Price& p : {Price{"1234.5678", " 1,234.57"}, Price{"100000000.25", " 100,000,000.25"},
                           Price{"-2.5", "( 2.50)"}, Price{"0.0049", " 0.00"}}) {
        SCOPED_TRACE(p.stored);
        set("Standard Price", Money::fromRaw(static_cast<int64_t>(std::llround(std::stod(p.stored) * 10000))));
        Column(*w, "Standard Price");
        w->formatarray_Click(0);
        EXPECT_EQ(g.cellText(0, g.columnOf("Standard Price")), p.shown);
        EXPECT_EQ(EditAndEnter(g, "Standard Price"), p.stored);
        EXPECT_EQ(stored("Standard Price").toMoney().toString(), p.stored);
    }
    // A Yes, shown as -1 with the Yes/No style off and as Yes with it on.
    set("Promotional O/R", true);
    for (const bool style : {false, true}) {
        SCOPED_TRACE(style);
        w->viewarray[4]->setChecked(style);
        w->viewarray_Click(4);
        EXPECT_EQ(g.cellText(0, g.columnOf("Promotional O/R")), style ? "Yes" : "-1");
        EditAndEnter(g, "Promotional O/R");
        EXPECT_TRUE(stored("Promotional O/R").toBool());
    }
    // A Double shown to four places.
    set("List Discount", 0.123456789);
    EXPECT_EQ(g.cellText(0, g.columnOf("List Discount")), "0.1235");
    EXPECT_EQ(EditAndEnter(g, "List Discount"), "0.123456789");
    EXPECT_EQ(stored("List Discount").toDouble(), 0.123456789);

    // Typed in the forms the window shows.
    struct Typed {
        const char* field;
        const char* typed;
        double stored;
    };
    for (const Typed& t : {Typed{"Standard Price", "1,234.57", 1234.57}, Typed{"Standard Price", "$5.00", 5},
                           Typed{"Standard Price", "(2.50)", -2.5}, Typed{"List Discount", "12%", 0.12},
                           Typed{"Promotional O/R", "-1", -1}, Typed{"Promotional O/R", "No", 0}}) {
        SCOPED_TRACE(t.typed);
        EditAndEnter(g, t.field, t.typed);
        EXPECT_EQ(stored(t.field).toDouble(), t.stored);
    }
    prompts.ExpectBox("\"1 234\" is not a number, so Standard Price was not changed.")
        .title(office::kMessageTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    EditAndEnter(g, "Standard Price", "1 234");
    EXPECT_EQ(stored("Standard Price").toMoney(), Money::fromCents(-250));
    w->Form_Unload();
}

TEST_F(CellEdits, ClosingAnEmptyTableSavesNothing) {
    ASSERT_EQ(Count("PAIDOUT.MDB", "PaidOut"), 0);
    auto w = Open(16);
    EXPECT_FALSE(w->Data1.Validate(DataControl::kActionUnload));
    EXPECT_TRUE(w->Data1.Validate(5));
    w->Form_Unload();
    EXPECT_EQ(Count("PAIDOUT.MDB", "PaidOut"), 0);
}

// ---- widths ----

class Widths : public GridTest {
protected:
    std::string widthFile(int n) const { return app + "/reports/width" + std::to_string(n) + ".wdt"; }
    void userResizes(DBMain& w, int col, int twips) {
        w.TDBGrid1->horizontalHeader()->resizeSection(col, ui::tw(twips));
    }
};

TEST_F(Widths, RememberedWithNoFileEveryColumnIs2000AndAResizeComesBackAtTheNextOpening) {
    st.GridPrefs.RememberWidths = 1;
    auto w = Open(3);
    ASSERT_TRUE(w->formatarray[9]->isChecked());
    const int cols = w->TDBGrid1->colCount();
    for (int c = 0; c < cols; ++c) EXPECT_EQ(w->TDBGrid1->columnWidthTwips(c), 2000) << c;
    userResizes(*w, 2, 3000);
    w->Form_Unload();

    // One line a column, as the run time prints a number.
    std::string expected;
    for (int c = 0; c < cols; ++c) expected += c == 2 ? " 3000 \r\n" : " 2000 \r\n";
    EXPECT_EQ(testsupport::ReadBytes(widthFile(3)), expected);

    auto again = Open(3);
    EXPECT_EQ(again->TDBGrid1->columnWidthTwips(2), 3000);
    EXPECT_EQ(again->TDBGrid1->columnWidthTwips(1), 2000);
    EXPECT_TRUE(prompts.shown().empty());
}

// The window closed on a disk that takes nothing more: the remembered widths and the grid's preferences are
// each told, naming the file and the reason, and each file keeps what it had (a missing one stays missing).
TEST_F(Widths, ACloseOnAFullDiskTellsEachFileNotSavedAndKeepsWhatItHad) {
    const char* const prefs = " 1 \r\n 0 \r\n 10 \r\n 1 \r\n 0 \r\n 8 \r\n 8421440 \r\n 16777215 \r\n 8454016 \r\n"
                              " 0 \r\n 12713921 \r\n 0 \r\n 1 \r\n 1 \r\n";
    testsupport::WriteBytes(app + "/griddefs.tvy", prefs);
    office::InGridDefs(st);
    ASSERT_EQ(st.GridPrefs.RememberWidths, 1);
    auto w = Open(3);
    userResizes(*w, 2, 3000);
    st.GridPrefs.ScreenFontSize = 12;
    files::SetWriteRoom(0);
    prompts.ExpectBox(widthFile(3) + " was not saved: No space left on device (error 61).  It keeps what it had.\n\n"
                      "The column widths of this table were not kept.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    prompts.ExpectBox(app + "/griddefs.tvy was not saved: No space left on device (error 61).  It keeps what it had.\n\n"
                      "The grid's screen and print preferences were not kept.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    w->Form_Unload();
    files::SetWriteRoom(-1);
    prompts.verify();
    EXPECT_FALSE(std::filesystem::exists(widthFile(3)));
    EXPECT_EQ(testsupport::ReadBytes(app + "/griddefs.tvy"), prefs);
}

TEST_F(Widths, AQueryWithFewerReorderedColumnsKeepsEachWidthByName) {
    st.GridPrefs.RememberWidths = 1;
    std::string file;
    for (int c = 0; c < 61; ++c) file += " " + std::to_string(1000 + c * 10) + " \r\n";
    testsupport::WriteBytes(widthFile(0), file);
    StoreQuery("Startup 0", 0, "SELECT [Description One], [Product Code] FROM [Product1] ");
    auto w = Open(0);
    ASSERT_EQ(w->TDBGrid1->colCount(), 2);
    EXPECT_EQ(w->TDBGrid1->columnWidthTwips(0), 1010);  // Description One, the table's second column
    EXPECT_EQ(w->TDBGrid1->columnWidthTwips(1), 1000);  // Product Code, its first
}

TEST_F(Widths, NotRememberedNoFileIsReadOrWritten) {
    testsupport::WriteBytes(widthFile(5), "garbage\r\n");
    auto w = Open(5);
    userResizes(*w, 0, 4000);
    w->Form_Unload();
    EXPECT_EQ(testsupport::ReadBytes(widthFile(5)), "garbage\r\n");
    auto other = Open(6);
    other->Form_Unload();
    EXPECT_FALSE(std::filesystem::exists(widthFile(6)));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Widths, SwitchingRememberOnMidwayWritesNoFile) {
    testsupport::WriteBytes(widthFile(5), " 1234 \r\n");
    auto w = Open(5);
    w->formatarray[9]->trigger();
    EXPECT_EQ(st.GridPrefs.RememberWidths, 1);
    userResizes(*w, 0, 4000);
    w->Form_Unload();
    EXPECT_EQ(testsupport::ReadBytes(widthFile(5)), " 1234 \r\n");
}

TEST_F(Widths, ADamagedFileIsReportedOnceAndKeptUnlessAWidthChanged) {
    st.GridPrefs.RememberWidths = 1;
    for (const char* damaged : {" 1500 \r\n 1600 \r\n", " 40000 \r\n"}) {
        SCOPED_TRACE(damaged);
        testsupport::WriteBytes(widthFile(5), damaged);
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        auto w = Open(5);
        EXPECT_EQ(w->TDBGrid1->columnWidthTwips(0), 2000);
        w->Form_Unload();
        EXPECT_EQ(testsupport::ReadBytes(widthFile(5)), damaged);
    }
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_NE(prompts.shown()[0].text.find("width5.wdt is damaged"), std::string::npos);

    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    auto w = Open(5);
    userResizes(*w, 0, 2400);
    w->Form_Unload();
    EXPECT_EQ(testsupport::ReadBytes(widthFile(5)).substr(0, 16), " 2400 \r\n 2000 \r\n");
}

// ---- another station sells while the grid shows the product ----

POS_TEST_CHILD(sell_one) {
    // A sale as a register records it: the stock lowered inside a transaction.
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    ws.BeginTrans();
    d.Execute("UPDATE [Product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = ?", {args.at(1)},
              db::dbFailOnError);
    ws.CommitTrans();
    d.Close();
    return 0;
}

TEST_F(GridTest, APriceEditedInTheGridKeepsTheStockASaleLoweredMeanwhile) {
    auto w = Open(0);
    ui::BoundGrid& g = *w->TDBGrid1;
    const std::string code = g.cellText(0, 0);
    const Money before = g.value(0, "Inventory Qty").number;

    testsupport::Child sale("sell_one", {data + "/PRODUCTS.MDB", code});
    ASSERT_EQ(sale.wait(), 0);

    ASSERT_TRUE(g.editCell(0, g.columnOf("Standard Price"), "9.99"));
    db::Database d = Db("PRODUCTS.MDB");
    db::Recordset rs =
        d.OpenRecordset("SELECT [Inventory Qty], [Standard Price] FROM [Product1] WHERE [Product Code] = ?", {code});
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::fromCents(999));
    EXPECT_EQ(rs("Inventory Qty").toMoney(), before - Money::fromWhole(1));
    // The grid shows the row as stored now.
    EXPECT_EQ(g.value(0, "Inventory Qty").number, before - Money::fromWhole(1));
}

// A Replace import at another station: the products put back in the opposite order (and so under other
// row ids), without the product args[1] when one is given.
POS_TEST_CHILD(replace_products) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    db::TableReplacement next(d, "Product1");
    db::Recordset to = next.OpenRecordset();
    db::Recordset from = d.OpenRecordset("SELECT * FROM [Product1] ORDER BY [Product Code] DESC", db::dbOpenSnapshot);
    ws.BeginTrans();
    for (; !from.Eof(); from.MoveNext()) {
        if (from("Product Code").toText() == args.at(1)) continue;
        to.AddNew();
        for (int i = 0; i < from.FieldCount(); ++i) to.Fields(from.Fields(i).Name()).setValue(from.Fields(i).Value());
        to.Update();
    }
    ws.CommitTrans();
    from.Close();
    to.Close();
    next.Switch();
    d.Close();
    return 0;
}

TEST_F(GridTest, APriceWrittenAfterAnotherStationReplacedTheProductsGoesToItsProductOrIsRefused) {
    const auto prices = [&] {
        std::map<std::string, Money> out;
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT [Product Code], [Standard Price] FROM [Product1]");
        for (; !rs.Eof(); rs.MoveNext()) out[rs("Product Code").toText()] = rs("Standard Price").moneyOr(Money());
        return out;
    };
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        auto w = Open(0);
        ui::BoundGrid& g = *w->TDBGrid1;
        const std::string code = g.cellText(0, 0);
        std::map<std::string, Money> want = prices();
        ASSERT_GT(want.size(), 2u);
        testsupport::Child replace("replace_products", {data + "/PRODUCTS.MDB", gone ? code : std::string()});
        ASSERT_EQ(replace.wait(), 0);
        if (gone) {
            prompts.ExpectBox("Record is deleted.").title(office::kMessageTitle).icon(ui::Icon::Critical);
            want.erase(code);
        } else {
            want[code] = Money::fromCents(999);
        }
        EXPECT_EQ(g.editCell(0, g.columnOf("Standard Price"), "9.99"), !gone);
        prompts.verify();
        EXPECT_EQ(prices(), want);
        w->Form_Unload();
    }
}

// A row marked and deleted after another station's Replace put other products under the grid's row ids:
// its own product goes (found again by its code), or, gone with the Replace, the grid tells that the
// record is deleted; no other product is deleted.
TEST_F(GridTest, AMarkedRowDeletedAfterAnotherStationReplacedTheProductsIsItsProductOrIsRefused) {
    const auto codes = [&] {
        std::set<std::string> out;
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT [Product Code] FROM [Product1]");
        for (; !rs.Eof(); rs.MoveNext()) out.insert(rs("Product Code").toText());
        return out;
    };
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        auto w = Open(0);
        ui::BoundGrid& g = *w->TDBGrid1;
        const std::string code = g.cellText(0, 0);
        std::set<std::string> want = codes();
        ASSERT_GT(want.size(), 2u);
        want.erase(code);
        g.markRow(0, true);
        w->recordsarray[13]->setChecked(true);
        testsupport::Child replace("replace_products", {data + "/PRODUCTS.MDB", gone ? code : std::string()});
        ASSERT_EQ(replace.wait(), 0);
        prompts.ExpectBox("Marked rows will be permanently deleted!   Are you sure you wish to delete these records?")
            .answer(ui::vbYes);
        if (gone) prompts.ExpectBox("Record is deleted.\nIn Sub EditArray_Click.  ERROR:  3167)");
        w->editarray_Click(4);
        prompts.verify();
        EXPECT_EQ(codes(), want);
        w->Form_Unload();
    }
}

}  // namespace
