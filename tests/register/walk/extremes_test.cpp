// The register's windows over stored values at their extremes: negative and the largest amounts, empty
// fields, dates at the ends of what the store holds and its zero date, a memo of 10 MB, and texts filled
// to their size and past it with odd characters. Each window opens over the row through the door the
// cashier uses, within a hang guard, shows each value bounded and as stored, and left by OK or Cancel
// with nothing typed leaves the store byte for byte as it was.
#include <gtest/gtest.h>

#include <QListWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/info.h"
#include "register/accounts/layaway.h"
#include "register/accounts/layawayview.h"
#include "register/accounts/lookup.h"
#include "register/accounts/notes.h"
#include "register/core/enums.h"
#include "register/receipts/devices.h"
#include "register/receipts/receiptwin.h"
#include "tests/register/accounts/products_fixture.h"
#include "tests/support/extremes.h"

namespace {

using testsupport::EarliestDate;
using testsupport::LatestDate;
using testsupport::OddText;
using testsupport::ZeroDate;

std::string S(const QString& s) { return s.toStdString(); }

struct Extremes : ProductStore {
    void SetUp() override {
        open();
        st.Station.MoneyFormat = "$########0.00";
        st.Station.ScreenHeight = 768;
        st.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
    }
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // Runs a statement on a database of the store, its values bound.
    void execute(const std::string& file, const std::string& sql, const std::vector<db::Variant>& values) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file);
        d.Execute(sql, values, db::dbFailOnError);
        d.Close();
    }
};

// A customer row laid at an extreme, and what the customer window shows of it.
struct CustomerCase {
    const char* name;
    std::vector<std::pair<const char*, db::Variant>> fields;
    std::map<std::string, std::string> shown;  // a box's or history line's name, and its text
};

// C1001's row laid with the case's fields (every other field as the sample has it).
void LayCustomer(Extremes& f, const CustomerCase& c) {
    std::string sql = "UPDATE [customer] SET ";
    std::vector<db::Variant> values;
    for (const auto& [field, value] : c.fields) {
        sql += std::string(values.empty() ? "" : ", ") + "[" + field + "] = ?";
        values.push_back(value);
    }
    sql += " WHERE [Customer Code] = ?";
    values.push_back(std::string("C1001"));
    f.execute("customer.mdb", sql, values);
}

std::map<std::string, std::string> Shown(cstmrMngr& w) {
    std::map<std::string, std::string> s;
    s["Text2"] = S(w.Text2->text());
    s["Text25"] = S(w.Text25->text());
    s["Text3"] = S(w.Text3->text());
    s["Text4"] = S(w.Text4->text());
    s["Text9"] = S(w.Text9->text());
    s["Text18"] = S(w.Text18->text());
    for (size_t i = 0; i < w.Label9.size(); ++i) s["Label9(" + std::to_string(i) + ")"] = S(w.Label9[i]->text());
    return s;
}

const std::vector<CustomerCase>& CustomerCases() {
    static const std::vector<CustomerCase> cases = {
        {"negative amounts",
         {{"Credit Limit", Money::fromRaw(-12345678)},
          {"Month to Date", Money::fromRaw(-50)},
          {"Year to Date", Money::fromRaw(-10000)},
          {"Life Sales", Money::fromRaw(-99999999)},
          {"Annual Returns", Money::fromRaw(-100)}},
         {{"Text18", "-$1234.57"},
          {"Label9(2)", "Month-To-Date Sales:  -$0.01"},
          {"Label9(3)", "Year-To-Date Sales:  -$1.00"},
          {"Label9(4)", "Life Sales:  -$10000.00"},
          {"Label9(5)", "Year-To-Date Returns:  -$0.01"}}},
        {"the largest amounts",
         {{"Credit Limit", testsupport::LargestAmount()},
          {"Month to Date", testsupport::LargestAmount()},
          {"Year to Date", testsupport::SmallestAmount()},
          {"Life Sales", testsupport::LargestAmount()},
          {"Annual Returns", testsupport::SmallestAmount()}},
         {{"Text18", "$922337203685477.50"},
          {"Label9(2)", "Month-To-Date Sales:  $922337203685477.50"},
          {"Label9(3)", "Year-To-Date Sales:  -$922337203685477.50"},
          {"Label9(4)", "Life Sales:  $922337203685477.50"},
          {"Label9(5)", "Year-To-Date Returns:  -$922337203685477.50"}}},
        {"empty fields",
         {{"Last Name", db::Variant()},
          {"First Name", db::Variant()},
          {"Company", db::Variant()},
          {"Address", db::Variant()},
          {"Message", db::Variant()},
          {"Credit Limit", db::Variant()},
          {"Last Date", db::Variant()},
          {"Last Transaction", db::Variant()},
          {"Month to Date", db::Variant()},
          {"Notes", db::Variant()}},
         {{"Text2", ""},
          {"Text25", ""},
          {"Text3", ""},
          {"Text9", ""},
          {"Text18", "$0.00"},
          {"Label9(0)", "Date Last Sale:  "},
          {"Label9(1)", "Last Transaction:  "},
          {"Label9(2)", "Month-To-Date Sales:  $0.00"}}},
        {"the earliest date", {{"Last Date", EarliestDate()}}, {{"Label9(0)", "Date Last Sale:  01-Jan-00"}}},
        {"the latest date", {{"Last Date", LatestDate()}}, {{"Label9(0)", "Date Last Sale:  31-Dec-99"}}},
        {"the zero date", {{"Last Date", ZeroDate()}}, {{"Label9(0)", "Date Last Sale:  30-Dec-99"}}},
        {"texts filled to their size",
         {{"Last Name", OddText(25)},
          {"First Name", OddText(15)},
          {"Company", OddText(30)},
          {"Address", OddText(30)},
          {"Message", OddText(30)}},
         {}},
        {"a memo of 10 MB and a long last transaction",
         {{"Last Transaction", OddText(50)}, {"Notes", testsupport::TenMegabyteMemo()}},
         {}},
    };
    return cases;
}

// Texts past their fields' sizes, as another program may leave them.
const CustomerCase kPastTheirSize = {"texts past their size", {}, {}};

TEST_F(Extremes, TheCustomerWindowShowsEachValueBoundedAndAsStoredAndLeftUnchangedWritesNothing) {
    std::vector<CustomerCase> cases = CustomerCases();
    cases.push_back(kPastTheirSize);
    for (const CustomerCase& c : cases)
        for (bool ok : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ok ? ", OK" : ", Cancel"));
            if (c.name == kPastTheirSize.name)
                ASSERT_TRUE(testsupport::WritePastChecks(
                    data,
                    "UPDATE customer SET [Last Name] = ?, [First Name] = ?, [Company] = ?, [Message] = ?, "
                    "[Last Transaction] = ? WHERE [Customer Code] = 'C1001'",
                    {OddText(300), OddText(300), OddText(300), OddText(300), OddText(40000)}));
            else
                LayCustomer(*this, c);
            const std::string before = testsupport::StoreBytes(data);
            st.CurrentCustomer.CustomerCode = "C1001";
            testsupport::OpenTimer timer;
            modals.Expect("cstmrMngr", [&](QDialog& d) {
                auto& w = static_cast<cstmrMngr&>(d);
                EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
                EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
                const std::map<std::string, std::string> shown = Shown(w);
                for (const auto& [box, text] : c.shown) EXPECT_EQ(shown.at(box), text) << box;
                ui::Click(ok ? w.command1 : w.command2);
            });
            ShowCstmrMngr(st);
            st.DbHandles = DbHandlesRecord{};
            EXPECT_TRUE(testsupport::StoreBytes(data) == before);
        }
}

// The notes over a memo of 10 MB, over none and over odd characters past the box's room and to it: a memo
// too long for the box shows its beginning read only, told in the caption, and closed unchanged writes
// nothing.
TEST_F(Extremes, TheNotesOfACustomerShowALongMemoBoundedAndClosedUnchangedWriteNothing) {
    const std::string cut =
        "Customer Notes - Only the first 32767 characters are shown; the notes are too long to change here.";
    struct Case {
        const char* name;
        db::Variant notes;
        std::string title;
    };
    for (const Case& c : {Case{"10 MB", testsupport::TenMegabyteMemo(), cut},
                          Case{"none", db::Variant(), "Customer Notes"},
                          Case{"odd characters", OddText(70000), cut},
                          Case{"odd characters to the box's room", OddText(32767), "Customer Notes"}}) {
        SCOPED_TRACE(c.name);
        execute("customer.mdb", "UPDATE [customer] SET [Notes] = ? WHERE [Customer Code] = ?", {c.notes, "C1001"});
        const std::string before = testsupport::StoreBytes(data);
        st.CurrentCustomer.CustomerCode = "C1001";
        testsupport::OpenTimer timer;
        modals.Expect("Notes", [&](QDialog& d) {
            auto& w = static_cast<Notes&>(d);
            EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
            EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
            EXPECT_LE(w.Text1->toPlainText().size(), testsupport::kShownCharacters);
            EXPECT_EQ(S(w.windowTitle()), c.title);
            EXPECT_EQ(w.Text1->isReadOnly(), c.title == cut);
            EXPECT_EQ(w.command2->isEnabled(), c.title != cut);  // no date stamp on notes shown cut
            ui::Click(w.command1);
        });
        ShowNotes(st);
        EXPECT_TRUE(testsupport::StoreBytes(data) == before);
    }
}

// The product information window over product 1001 at its extremes: a negative stock, the latest date
// of a sale, a transaction number past its size and notes of 10 MB. Its lines show them as stored and
// bounded, the notes their beginning read only, and closed unchanged it writes nothing.
TEST_F(Extremes, TheProductInformationShowsItsValuesBoundedAndAsStoredAndClosedUnchangedWritesNothing) {
    execute("products.mdb", "UPDATE [product1] SET [Inventory Qty] = ?, [Due In] = ?, [Date of Last Sale] = ? WHERE [Product Code] = ?",
            {Money::fromRaw(-12345678), testsupport::LargestAmount(), LatestDate(), "1001"});
    execute("products.mdb", "UPDATE [product2] SET [Notes] = ? WHERE [Product Code] = ?",
            {testsupport::TenMegabyteMemo(), "1001"});
    ASSERT_TRUE(testsupport::WritePastChecks(data, "UPDATE product1 SET [Last Transaction] = ? WHERE [Product Code] = '1001'",
                                             {OddText(40000)}));
    const std::string before = testsupport::StoreBytes(data);
    st.CurrentProduct.ProductCode = "1001";
    st.DialogExchange.DialogResult = 0;
    testsupport::OpenTimer timer;
    modals.Expect("info", [&](QDialog& d) {
        auto& w = static_cast<info&>(d);
        EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
        EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
        std::vector<std::string> lines;
        for (int i = 0; i < w.List1->count(); ++i) lines.push_back(S(w.List1->item(i)->text()));
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(has("CURRENT INVENTORY:  -1234.5678"));
        EXPECT_TRUE(has("DUE IN:  922337203685477.5"));
        EXPECT_TRUE(has("DATE OF LAST SALE:  31 Dec 9999"));
        for (const std::string& l : lines) EXPECT_LE(l.size(), 200u) << l.substr(0, 60);
        EXPECT_TRUE(w.Text1->isReadOnly());
        EXPECT_EQ(w.Text1->toPlainText().size(), 32767);
        ui::Click(w.vaBtn1[1]);
    });
    ShowInfo(st, "1001");
    st.DbHandles = DbHandlesRecord{};
    EXPECT_TRUE(testsupport::StoreBytes(data) == before);
}

// The grid's shown texts of a field, row by row.
std::vector<std::string> Column(const ui::BoundGrid& g, const std::string& field) {
    std::vector<std::string> texts;
    const int col = g.columnOf(field);
    for (int r = 0; col >= 0 && r < g.loadedRows(); ++r) texts.push_back(g.cellText(r, col));
    return texts;
}

// The cells of a grid longer than a cell shows.
std::vector<std::string> UnboundedCells(ui::BoundGrid& g) {
    std::vector<std::string> found;
    g.readAll();
    for (int r = 0; r < g.loadedRows(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            if (g.cellText(r, c).size() > static_cast<size_t>(4 * ui::kCellShownCharacters))
                found.push_back(g.columnField(c) + " of row " + std::to_string(r));
    return found;
}

// C1001's layaways, account rows and rentals at their extremes: the largest and smallest amounts, a
// negative one, the earliest, latest and zero dates, and texts past their size with odd characters. Each
// view of the layaway window (the layaways, the account, the customer's rentals, the rented list) opens
// within the guard, shows every cell bounded and the amounts and dates in its formats, and closed by its
// button or by Esc writes nothing.
TEST_F(Extremes, TheLayawayAndRentalViewsShowExtremesBoundedAndInTheirFormatsAndClosedWriteNothing) {
    st.Station.QuantityFormat = "########0 ";
    const std::string past = OddText(40000);
    const std::vector<std::vector<db::Variant>> layaways = {
        {"L1", testsupport::LargestAmount(), testsupport::NegativeAmount(), EarliestDate()},
        {"L2", testsupport::SmallestAmount(), testsupport::LargestAmount(), LatestDate()},
        {"L3", db::Variant(), db::Variant(), ZeroDate()},
        {"L4", db::Variant(), db::Variant(), db::Variant()}};
    for (const auto& v : layaways)
        execute("customer.mdb",
                "INSERT INTO [layaway] ([Customer Code], [Product Code], [Total], [Quantity], [Date]) "
                "VALUES ('C1001', ?, ?, ?, ?)",
                v);
    const std::vector<std::vector<db::Variant>> account = {
        {EarliestDate(), testsupport::NegativeAmount(), testsupport::LargestAmount()},
        {LatestDate(), db::Variant(), testsupport::LargestAmount()},
        {ZeroDate(), db::Variant(), db::Variant()}};
    execute("customer.mdb", "DELETE FROM [receive] WHERE [Customer Code] = ?", {"C1001"});
    for (const auto& v : account)
        execute("customer.mdb",
                "INSERT INTO [receive] ([Customer Code], [Transaction Date], [Payment], [Charge]) "
                "VALUES ('C1001', ?, ?, ?)",
                v);
    const std::vector<std::vector<db::Variant>> rents = {
        {"R1", EarliestDate(), LatestDate()}, {"R2", ZeroDate(), ZeroDate()}, {"R3", LatestDate(), EarliestDate()}};
    for (const auto& v : rents)
        execute("customer.mdb",
                "INSERT INTO [Rent] ([Product Code], [Customer Code], [Date Rented], [Date Due]) VALUES (?, 'C1001', ?, ?)",
                v);
    ASSERT_TRUE(testsupport::WritePastChecks(
        data, "UPDATE layaway SET [Description] = ?, [Last Name] = ?, [Transaction] = ? WHERE [Product Code] = 'L1'",
        {past, past, past}));
    ASSERT_TRUE(testsupport::WritePastChecks(
        data, "UPDATE Rent SET [Description] = ?, [Last Name] = ?, [Reserve For] = ? WHERE [Product Code] = 'R1'",
        {past, past, past}));
    ASSERT_TRUE(testsupport::WritePastChecks(
        data, "UPDATE receive SET [Reference] = ? WHERE [Customer Code] = 'C1001'", {past}));
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    struct View {
        int16_t view;
        std::vector<std::pair<std::string, std::vector<std::string>>> columns;  // a field's cells, in order
        std::string balance, available;
    };
    const View views[] = {
        {LayawayView::Layaways,
         {{"Total", {"$922337203685477.50", "-$922337203685477.50", "", ""}},
          {"Quantity", {"-1235 ", "922337203685478 ", "", ""}},
          {"Date", {"01-Jan-00", "31-Dec-99", "30-Dec-99", ""}}}},
        // Two charges of the largest amount: a balance beyond what an amount holds, told so, never run
        // over into a small one.
        {LayawayView::Account,
         {{"Transaction Date", {"01-Jan-00", "30-Dec-99", "31-Dec-99"}},
          {"Payment", {"-$1234.57", "", ""}},
          {"Charge", {"$922337203685477.50", "", "$922337203685477.50"}}},
         "Beyond what an amount holds",
         "(Available Credit: could not be counted)"},
        {LayawayView::CustomerRented,
         {{"Product Code", {"R3", "R2", "R1"}},
          {"Date Rented", {"31-Dec-99", "30-Dec-99", "01-Jan-00"}},
          {"Date Due", {"01-Jan-00", "30-Dec-99", "31-Dec-99"}}}},
        {LayawayView::RentedList,
         {{"Product Code", {"R2", "R3", "R1"}}, {"Date Due", {"30-Dec-99", "01-Jan-00", "31-Dec-99"}}}},
    };
    for (const View& v : views)
        for (bool byEsc : {false, true}) {
            SCOPED_TRACE(std::to_string(v.view) + (byEsc ? ", Esc" : ", Close"));
            const std::string before = testsupport::StoreBytes(data);
            st.CurrentCustomer.CustomerCode = "C1001";
            st.DialogExchange.DialogResult = v.view;
            testsupport::OpenTimer timer;
            modals.Expect("layaway", [&](QDialog& d) {
                auto& w = static_cast<layaway&>(d);
                EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
                EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
                EXPECT_EQ(UnboundedCells(*w.DBGrid1), std::vector<std::string>{});
                EXPECT_EQ(S(w.Label3->text()), v.balance);
                EXPECT_EQ(S(w.Label4->text()), v.available);
                for (const auto& [field, texts] : v.columns) EXPECT_EQ(Column(*w.DBGrid1, field), texts) << field;
                if (byEsc)
                    ui::SendKey(&w, ui::vbKeyEscape);
                else
                    ui::Click(w.command2);
            });
            ShowLayaway(st);
            st.DbHandles = DbHandlesRecord{};
            EXPECT_TRUE(testsupport::StoreBytes(data) == before);
        }
}

// A past receipt filed at its extremes: a text of 10 MB, odd characters past what a box shows, none at
// all, and the latest date. The receipt window opens on it within the guard, shows its beginning bounded
// (a text cut short read only, its editing not offered), and left by Exit or Esc writes nothing.
TEST_F(Extremes, APastReceiptShowsALongTextBoundedAndLeftWritesNothing) {
    struct Case {
        const char* name;
        db::Variant text;
        bool cut;
    };
    for (const Case& c : {Case{"10 MB", testsupport::TenMegabyteMemo(), true},
                          Case{"odd characters", OddText(70000), true},
                          Case{"none", db::Variant(), false},
                          Case{"odd characters to the box's room", OddText(32767), false}})
        for (bool byEsc : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byEsc ? ", Esc" : ", Exit"));
            execute("Receipt.mdb", "DELETE FROM [Receipt] WHERE [Transaction] = ?", {"003012"});
            execute("Receipt.mdb", "INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES (?, ?, ?)",
                    {"003012", LatestDate(), c.text});
            st.Numbering.PastBlock = 3;
            st.Numbering.PastSequence = 12;
            StationDevices devices;
            const std::string before = testsupport::StoreBytes(data);
            testsupport::OpenTimer timer;
            modals.Expect("receipt", [&](QDialog& d) {
                auto& w = static_cast<receipt&>(d);
                EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
                EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
                EXPECT_EQ(S(w.Data1Caption->text()), "003012");
                EXPECT_LE(w.Text1->toPlainText().size(), testsupport::kShownCharacters);
                EXPECT_EQ(w.Text1->isReadOnly() && !w.mnuAllowEditing->isEnabled(), c.cut);
                if (byEsc)
                    ui::SendKey(&w, ui::vbKeyEscape);
                else
                    ui::Click(w.command2);
            });
            EXPECT_EQ(ShowReceiptWindow(st, devices, nullptr), -12);
            EXPECT_TRUE(testsupport::StoreBytes(data) == before);
        }
}

// Unredeemed gift certificates at their extremes: the largest and a negative face value, none, the
// latest, earliest and zero dates sold, a buyer's names past their size and a number past its size with
// odd characters. The tender's chooser of a certificate (F9) opens within the guard, lists them bounded,
// shows each one's face value in the money format and its buyer, and left by OK or Cancel writes nothing.
TEST_F(Extremes, TheGiftCertificateChooserShowsExtremesBoundedAndLeftWritesNothing) {
    const std::vector<std::vector<db::Variant>> certificates = {
        {"G1", testsupport::LargestAmount(), LatestDate()},
        {"G2", testsupport::NegativeAmount(), EarliestDate()},
        {"G3", db::Variant(), ZeroDate()},
        {"G4", db::Variant(), db::Variant()}};
    for (const auto& v : certificates)
        execute("gift.mdb", "INSERT INTO [Gift] ([Certificate SN], [Redeemed], [Face Value], [Sold Date]) VALUES (?, 0, ?, ?)", v);
    ASSERT_TRUE(testsupport::WritePastChecks(
        data, "UPDATE Gift SET [Sold Last Name] = ?, [Sold First Name] = ? WHERE [Certificate SN] = 'G1'",
        {OddText(40000), OddText(300)}));
    ASSERT_TRUE(testsupport::WritePastChecks(
        data, "UPDATE Gift SET [Certificate SN] = ? WHERE [Certificate SN] = 'G4'", {"G4" + OddText(40000)}));
    struct Shown {
        const char* key;
        std::vector<std::string> boxes;  // face value, last name, first name, date sold
    };
    const Shown shown[] = {{"G1", {"$922337203685477.50", "", "", "12/31/9999"}},
                           {"G2", {"-$1234.57", "", "", "1/1/0100"}},
                           {"G3", {"", "", "", "12/30/1899"}},
                           {"G4", {"", "", "", ""}}};
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const std::string before = testsupport::StoreBytes(data);
        st.DialogExchange.LookupMode = -7;
        st.DialogExchange.LookupResult.clear();
        testsupport::OpenTimer timer;
        modals.Expect("LookUp", [&](QDialog& d) {
            auto& w = static_cast<LookUp&>(d);
            EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
            EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
            ASSERT_EQ(w.DBList1->loadedRows(), 4);
            for (int r = 0; r < w.DBList1->loadedRows(); ++r)
                EXPECT_LE(w.DBList1->model()->data(w.DBList1->model()->index(r, 0)).toString().size(),
                          ui::kCellShownCharacters)
                    << r;
            for (const Shown& c : shown) {
                ASSERT_TRUE(w.DBList1->positionOn(c.key)) << c.key;
                std::vector<std::string> boxes;
                for (int i = 0; i < 4; ++i) boxes.push_back(S(w.Text1[static_cast<size_t>(i)]->text()));
                if (std::string(c.key) == "G1") {  // the buyer's names past their size, bounded
                    EXPECT_EQ(boxes[0], c.boxes[0]);
                    EXPECT_EQ(boxes[3], c.boxes[3]);
                } else {
                    EXPECT_EQ(boxes, c.boxes) << c.key;
                }
            }
            ui::Click(ok ? w.command1 : w.command2);
        });
        ShowLookUp(st);
        EXPECT_EQ(st.DialogExchange.LookupResult, ok ? "G4" + OddText(40000) : "");  // the whole number, as filed
        EXPECT_TRUE(testsupport::StoreBytes(data) == before);
    }
}

}  // namespace
