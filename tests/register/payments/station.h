// A register station on a temporary empty store for the drawer, paid-out and backup tests: this station
// "TILL1", the cash left in the drawer 100.00, amounts shown without "$", the audit log on, a fixed clock,
// a recording receipt printer ("EPSON TM-T88", Courier New 10: one character a column of the column
// rendering) and raw sink, scripted prompts and modal windows.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/print/raw.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/testing.h"
#include "register/core/enums.h"
#include "register/core/state.h"
#include "register/payments/drawers.h"
#include "register/receipts/devices.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace payments_test {

inline Money M(const char* text) { return *Money::parse(text); }

struct Station : ::testing::Test {
    testsupport::TempDir tmp;
    std::string app, data;
    RegisterState st;
    StationDevices devices;
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::RecordingRawSink* raw = nullptr;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;

    Station() {
        rt::SetClock(rt::MakeDate(2026, 12, 13, 9, 30, 0));
        store::RegisterWithLayer();
        app = (tmp.path() / "app").string();
        data = app + "/posdata";
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.Station.ComputerName = "TILL1";
        st.Station.MoneyFormat = "########0.00";
        st.StationSettings.RetryCount = 3;
        st.MiscText.DrawerCash = Money::fromWhole(100);
        st.MiscText.UserTender1 = "Coupons";
        st.MiscText.UserTender2 = "Tokens";
        st.MiscText.UserTender3 = "Vouchers";
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        st.Settings.Cells[SysDefCell::DefaultReceiptType] = 0;  // tape
        st.Cashier.EmployeeId = "E7";
        st.Cashier.Level = 9;
        st.FontSettings.FontName = "Courier New";
        st.FontSettings.FontSize = 10;
        devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording),
                                                         prn::PrinterInfo{"EPSON TM-T88", "LPT1:", "Local Raw Printer", true});
        auto sink = std::make_unique<prn::RecordingRawSink>();
        raw = sink.get();
        devices.RawSink = std::move(sink);
        st.StationSettings.PrinterDevice = "EPSON TM-T88";
        st.StationSettings.PrinterPort = "LPT1:";
    }
    ~Station() override { rt::ResetClock(); }

    db::Database open(std::string_view file) {
        return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
    }
    // A drawer row: cash, check and paid out, the rest 0.
    void drawerRow(const std::string& name, const char* cash, const char* check = "0", const char* paidOut = "0") {
        db::Database d = open("Drawers.mdb");
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Computer Name").setValue(db::Variant(name));
        for (const char* c : kDrawerColumns) rs.Fields(c).setValue(db::Variant(Money()));
        rs.Fields("Cash").setValue(db::Variant(M(cash)));
        rs.Fields("Check").setValue(db::Variant(M(check)));
        rs.Fields("Cash Paid Out").setValue(db::Variant(M(paidOut)));
        rs.Update();
        d.Close();
    }
    // The row's thirteen amounts ("-1" each when there is no row).
    std::array<Money, 13> drawer(const std::string& name = "TILL1") {
        std::array<Money, 13> a;
        a.fill(Money::fromWhole(-1));
        db::Database d = open("Drawers.mdb");
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.setIndex("Computer Name");
        rs.Seek("=", {db::Variant(name)});
        if (!rs.NoMatch())
            for (size_t i = 0; i < a.size(); ++i) a[i] = rs(kDrawerColumns[i]).toMoney();
        d.Close();
        return a;
    }
    std::string auditLog() const {
        const std::filesystem::path log = std::filesystem::path(data) / "auditlog.txt";
        return std::filesystem::exists(log) ? testsupport::ReadBytes(log) : std::string();
    }
    int auditEvents(const std::string& line) const {
        const std::string log = auditLog();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
    // The column text of every page printed, job after job.
    std::string printed() {
        std::string text;
        // One row a printed line of the report's font (Courier New 10: 120 twips a character).
        prn::Printer& printer = *devices.Printer;
        const prn::Font font = printer.GetFont();
        printer.SetFontName("Courier New");
        printer.SetFontSize(10);
        const prn::ColumnGrid grid{120, printer.TextHeight()};
        printer.SetFont(font);
        for (const prn::RecordedJob& job : recording->jobs)
            for (const prn::RecordedPage& page : job.pages) text += prn::RenderColumns(page, grid);
        return text;
    }
};

}  // namespace payments_test
