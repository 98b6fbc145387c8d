// A whole transaction on the sample store, for the tests that post sales, returns and voids. The sample
// store brings the kits 3001 (carry-along) and 3010, the bulk can 2001 in 12-packs 2002, a product of every
// line type (4001 rental, 5001 certificate, 6001 serial-numbered with commission code 1, 7001 service,
// 8001 payment on account, 9001 special charge) and the customer C1001. The builder adds what the sample
// lacks: a kit over bulk packs (3020: 13 cans of 2001), commission code 2 (1001, credited to MGR), a
// certificate to tender (GC100, 25.00 unspent), history on (cell 17), the audit log on (cell 34), a
// journal index for block 3, and lays one transaction in the state:
//
//   line  code  type  qty  price   what it shows
//   1     1001  0     2    8.99    commission code 2
//   2     3010  0     1    119.99  a kit
//   3     3020  0     1    9.00    a kit over bulk packs
//   4     4001  2     1    29.99   a rental
//   5     5001  4     1    25.00   a certificate sold (GC200)
//   6     6001  0     1    79.99   serial number SN-1, commission code 1
//   7     7001  1     1    3.00    a service
//   8     8001  3     1    50.00   a payment on account
//   9     9001  5     1    10.00   a special charge
//   10    1003  0     1    4.99    exempt (tax code 8)
//   11    1005  0     2    5.49    a layaway line
//
// The three taxes carry figures of their own (taxable 300.00, 150.00, 50.00; tax 6.00, 3.00, 1.00; exempt
// 4.99, 2.49, 1.25), so that a column written for another tax shows.
// Tenders: cash, the certificate GC100 (25.00) and 20.00 on in-house credit; transaction 004012.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "register/core/opendb.h"
#include "register/tender/recordsale.h"
#include "register/payments/drawers.h"
#include "tests/register/tender/fixture.h"

class SampleSaleTest : public TenderStoreTest {
public:
    struct TableRef {
        std::string_view file;
        const char* table;
    };
    // Every table a recording may write.
    static const std::vector<TableRef>& PostedTables() {
        static const std::vector<TableRef> tables = {
            {suite::fn::Products, "product1"}, {suite::fn::Gift, "Gift"},          {suite::fn::Customer, "customer"},
            {suite::fn::Customer, "Rent"},     {suite::fn::Customer, "layaway"},  {suite::fn::Customer, "receive"},
            {suite::fn::History, "History"},   {suite::fn::SerialNo, "serialno"}, {suite::fn::TaxExempt, "taxexempt"},
            {suite::fn::Employee, "employee"}, {suite::fn::Drawers, "Drawers"},   {suite::fn::Sales, "sales"},
            {suite::fn::TransactionLog, "Transaction Log"},
        };
        return tables;
    }

    void SetUp() override {
        data = (tmp.path() / "app" / "posdata").string();
        store::RegisterWithLayer();
        // The clock first: the store's dated rows are laid for the test's day.
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
        testsupport::CopyStore(testsupport::StoreKind::SampleData, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        st.Station.DataPath = data + "/";
        st.Station.ComputerName = "REG1";
        st.StationSettings.RetryCount = 3;
        st.Cashier.EmployeeId = "CASH";
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
        BuildStore();
        BuildTransaction();
    }

    void exec(std::string_view file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        d.Execute(sql, values);
        d.Close();
    }
    void addRow(std::string_view file, const std::string& table,
                const std::vector<std::pair<std::string, db::Variant>>& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        rs.Close();
        d.Close();
    }

    void BuildStore() {
        addRow(suite::fn::Products, "product1",
               {{"Product Code", "3020"}, {"Description One", "Party Cola"}, {"Type Code", int16_t{0}},
                {"Kitted/Carry Along", "K"}, {"Standard Price", *Money::parse("9.00")},
                {"Inventory Qty", *Money::parse("0")}});
        addRow(suite::fn::Products, "product2", {{"Product Code", "3020"}});
        addRow(suite::fn::Kits, "Kits", {{"Product Code", "3020"}, {"Product 1", "2001"}, {"Qty 1", *Money::parse("13")}});
        exec(suite::fn::Products, "UPDATE [product1] SET [Commission Code] = 2, [Employee ID] = 'MGR' "
                                  "WHERE [Product Code] = '1001'");
        addRow(suite::fn::Gift, "Gift", {{"Certificate SN", "GC100"}, {"Redeemed", int16_t{0}},
                                         {"Face Value", *Money::parse("25.00")}, {"Sold Trns Number", "001001"}});
        SaleSettings(st);
        // The journal indexes of blocks 3 and 4, no number voided.
        for (const char* name : {"/TF3.NDX", "/TF4.NDX"}) {
            files::FileHandle f = files::FileHandle::Open(data + name, files::Access::Write, files::Share::Default,
                                                          files::Create::IfMissing);
            f.writeAt(0, std::string(4000, '\0'));
            f.close();
        }
    }

    // The settings the sale is recorded under (in memory; the store's part is laid by BuildStore).
    static void SaleSettings(RegisterState& st) {
        st.Settings.Cells[SysDefCell::RecordCustomerHistory] = 1;
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        st.Settings.TaxSetNames = {"", "12", "1", "2", "", "12", "1", "2"};
    }

    // The stations of the many-sales tests: station REG<n> on `dataFolder` with cashier CASH and three
    // retries, selling one unit of `code` at 3.49 a transaction.
    static void SellingStation(RegisterState& st, const std::string& dataFolder, const std::string& n) {
        st.Station.DataPath = dataFolder + "/";
        st.Station.ComputerName = "REG" + n;
        st.StationSettings.RetryCount = 3;
        st.Cashier.EmployeeId = "CASH";
    }
    static void OneUnitSale(RegisterState& st, const std::string& code) {
        st.TransHeader.LineCount = 1;
        st.SaleLine.ProductCode[1] = code;
        st.SaleLine.TypeCode[1] = LineType::Product;
        st.SaleLine.Quantity[1] = Money::fromWhole(1);
        st.SaleLine.Price[1] = *Money::parse("3.49");
        st.TransTotals.SaleTotal = *Money::parse("3.49");
    }

    void line(int i, const char* code, int16_t type, const char* qty, const char* price, int16_t taxCode = 1,
              int16_t flags = 0, const char* serial = "") {
        Line(st, i, code, type, qty, price, taxCode, flags, serial);
    }
    static void Line(RegisterState& st, int i, const char* code, int16_t type, const char* qty, const char* price,
                     int16_t taxCode = 1, int16_t flags = 0, const char* serial = "") {
        SaleLineRecord& l = st.SaleLine;
        l.ProductCode[i] = code;
        l.DescriptionOne[i] = std::string("Line ") + code;
        l.TypeCode[i] = type;
        l.Quantity[i] = *Money::parse(qty);
        l.Price[i] = *Money::parse(price);
        l.TaxCode[i] = taxCode;
        l.LineFlags[i] = flags;
        l.SerialNumber[i] = serial;
    }

    void BuildTransaction() { certificates = LaySale(st); }

    // Lays the transaction in the state (also for a process of its own on a copy of the store); gives the
    // certificates it tenders.
    static std::vector<std::string> LaySale(RegisterState& st) {
        auto line = [&st](auto... a) { Line(st, a...); };
        line(1, "1001", 0, "2", "8.99");
        line(2, "3010", 0, "1", "119.99");
        line(3, "3020", 0, "1", "9.00");
        line(4, "4001", 2, "1", "29.99");
        line(5, "5001", 4, "1", "25.00", 0, 0, "GC200");
        line(6, "6001", 0, "1", "79.99", 1, LineFlag::SerialNumber, "SN-1");
        line(7, "7001", LineType::Service, "1", "3.00");
        line(8, "8001", 3, "1", "50.00", 0);
        line(9, "9001", 5, "1", "10.00");
        line(10, "1003", 0, "1", "4.99", TaxCode::Exempt);
        line(11, "1005", 0, "2", "5.49", 1, LineFlag::Layaway);
        st.TransHeader.LineCount = 11;
        st.TransHeader.CommissionId = "CASH";
        st.CurrentCustomer.CustomerCode = "C1001";
        st.CurrentCustomer.LastName = "Smith";
        st.CurrentCustomer.FirstName = "Jane";
        st.CurrentCustomer.Identified = -1;
        st.TransTotals.SaleTotal = *Money::parse("386.82");
        st.TransTotals.TaxTotal = *Money::parse("10.00");
        st.TransTotals.Taxable1 = *Money::parse("300.00");
        st.TransTotals.Taxable2 = *Money::parse("150.00");
        st.TransTotals.Taxable3 = *Money::parse("50.00");
        st.TransTotals.Tax1 = *Money::parse("6.00");
        st.TransTotals.Tax2 = *Money::parse("3.00");
        st.TransTotals.Tax3 = *Money::parse("1.00");
        st.TransTotals.Exempt1 = *Money::parse("4.99");
        st.TransTotals.Exempt2 = *Money::parse("2.49");
        st.TransTotals.Exempt3 = *Money::parse("1.25");
        st.TransTotals.PaymentsTotal = *Money::parse("50.00");
        st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("351.82");
        st.TenderState.Amount[TenderSlot::GiftCertificate] = *Money::parse("25.00");
        st.TenderState.Amount[TenderSlot::InHouseCredit] = *Money::parse("20.00");
        st.TenderState.GiftCertCount = 1;
        st.Numbering.Block = 4;
        st.Numbering.Sequence = 12;
        st.Numbering.NumberText = "004012";
        return {"GC100"};
    }

    // The state of a void of transaction 004012 (voidMode 1 to 3) taken while the current number is 004013.
    void VoidState(int16_t voidMode) {
        st.TransHeader.VoidMode = voidMode;
        st.Numbering.PastBlock = 4;
        st.Numbering.PastSequence = 12;
        st.Numbering.Sequence = 13;
        st.Numbering.NumberText = "004013";
    }

    // Posts the transaction in the state as the OK button does.
    bool Post() {
        PostingRun run;
        run.giftCertNumbers = certificates;
        st.DialogExchange.PostFailed = 0;
        return PostRecording(st, run);
    }

    // The count a query gives as its column "n" ("SELECT COUNT(*) AS n FROM ...").
    int Count(std::string_view file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        const int n = static_cast<int>(rs("n").toLong());
        rs.Close();
        d.Close();
        return n;
    }

    // Every row of every posted table as text, one line a row ("table: field=value; ...").
    std::string Dump() { return StoreDump(data); }
    static std::string StoreDump(const std::string& data) {
        std::string out;
        for (const TableRef& t : PostedTables()) {
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(t.file));
            db::Recordset rs = d.OpenRecordset("SELECT * FROM [" + std::string(t.table) + "]", db::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                out += t.table;
                out += ":";
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const db::Variant v = rs.Fields(i).Value();
                    // Password hashes are salted anew with every store made.
                    if (v.IsNull() || rs.Fields(i).Name() == "Password") continue;
                    out += " " + rs.Fields(i).Name() + "=" + v.toText() + ";";
                }
                out += "\n";
            }
            rs.Close();
            d.Close();
        }
        return out;
    }
    std::string AuditText() {
        std::string text;
        try {
            files::FileHandle f = files::FileHandle::Open(data + "/" + std::string(suite::fn::AuditLog),
                                                          files::Access::Read, files::Share::Default,
                                                          files::Create::MustExist);
            char buf[65536];
            const size_t n = f.readAt(0, buf, sizeof buf);
            text.assign(buf, n);
        } catch (const rt::RuntimeError&) {
        }
        return text;
    }
    int32_t IndexRecord(int record, const char* name = "/TF4.NDX") {
        if (!std::filesystem::exists(data + name)) return 0;
        files::FileHandle f = files::FileHandle::Open(data + name, files::Access::Read, files::Share::Default,
                                                      files::Create::MustExist);
        char b[4];
        f.readAt(static_cast<int64_t>(record - 1) * 4, b, 4);
        int32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }

    std::string dataFolder() const { return data; }

    std::vector<std::string> certificates;
};
