// Stations of their own on one store, each a real process with its own program folder: the folder's
// POSDATA\Sdata.tvy names the shared data folder as the server path, and the data folder holds the store
// (store.db, or storeserver.ini naming a database on the test server for the pg. tests). Each station
// rings the same five-line sale and presses OK in the tender window, as a register records a sale.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/datafolder.h"
#include "common/stationfile.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/core/enums.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "store/maker.h"
#include "store/sample.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/support/server_store.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace stationtest {

namespace fs = std::filesystem;

// One unit each of five sample products, 47.95 in all, paid in cash.
struct SaleItem {
    const char* code;
    const char* price;
};
inline constexpr SaleItem kSaleItems[] = {
    {"1001", "8.99"}, {"1002", "3.49"}, {"1003", "4.99"}, {"1004", "24.99"}, {"1005", "5.49"}};
inline constexpr const char* kSaleTotal = "47.95";

// Trecorded closes as soon as it shows.
class CloseRecorded : public ui::ModalDriver {
public:
    void opened(QDialog& d) override { d.accept(); }
};

// A register station in a child process: started from its program folder, it finds the data folder
// through its station file and records sales through the tender window's OK. Every box it is shown is
// kept (none is expected), or goes to the cashier given.
class Register {
public:
    Register(const std::string& programFolder, const std::string& name, ui::PromptService* cashier = nullptr)
        : prompts_([this](const std::string& m) { unexpected.push_back("unexpected: " + m); }),
          scope_(cashier ? *cashier : prompts_),
          modal_(closer_) {
        st.Station.AppPath = programFolder;
        suite::InStationFileItems(st);
        found = suite::FindDataFolder(st);
        st.Station.ComputerName = name;
        st.StationSettings.RetryCount = 3;
        st.Cashier.EmployeeId = "CASH";
        st.Station.MoneyFormat = "$########0.00";
        tender_.emplace(st, screen_, devices_);
    }

    // Opens the products as the station's start does (its first reach for the store); false when the data
    // folder or the store is not found.
    bool Open() { return found && OpenDb(st, DbNumber::Products); }

    // Takes the next transaction number (unless it keeps its own), rings the sale and presses OK; true when it
    // was recorded.
    // `firstPrice`: the first line at another price (the sale's total with it).
    bool Sell(const char* firstPrice = nullptr) {
        st.TransHeader.LineCount = 5;
        int i = 1;
        Money total;
        for (const SaleItem& item : kSaleItems) {
            st.SaleLine.ProductCode[i] = item.code;
            st.SaleLine.TypeCode[i] = LineType::Product;
            st.SaleLine.Quantity[i] = Money::fromWhole(1);
            st.SaleLine.Price[i] = *Money::parse(i == 1 && firstPrice ? firstPrice : item.price);
            total += st.SaleLine.Price[i];
            ++i;
        }
        st.TransTotals.SaleTotal = total;
        // As the total key does: a sale whose save is in doubt keeps its number.
        if (!KeepsItsNumber(st)) BumpTNum(st, BumpMode::Take, nullptr);
        number = st.Numbering.NumberText;
        tender_->show();
        tender_->Text1[0]->setText(QString::fromStdString(total.toString()));
        tender_->command1_Click();
        return st.TransHeader.LineCount == 0;
    }

    // Clears the transaction on screen, as the cashier does.
    void Clear() { NewTransaction(st, screen_, 0); }

    // Every box shown so far ("text | title"), and what the script did not expect.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const ui::ShownPrompt& p : prompts_.shown()) out.push_back(p.text + " | " + p.title);
        out.insert(out.end(), unexpected.begin(), unexpected.end());
        return out;
    }

    RegisterState st;
    std::string number;  // the number the last sale took
    bool found = false;
    std::vector<std::string> unexpected;

private:
    ui::ScriptedPrompts prompts_;
    ui::ScopedPromptService scope_;
    CloseRecorded closer_;
    ui::ScopedModalDriver modal_;
    testing::NiceMock<MockSalesScreen> screen_;
    StationDevices devices_;
    std::optional<RecordingTender> tender_;
};

// The sample store in `<tmp>/store/posdata` (on the test server for the pg. tests), its numbering file,
// and program folders for the stations.
class StoreOfStations : public ::testing::Test {
protected:
    void SetUp() override {
        store::RegisterWithLayer();
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
        data = (tmp.path() / "store" / "posdata").string();
        if (testsupport::OnServerStore()) {
            fs::create_directories(data);
            server.emplace(data);
            db::Workspace ws;
            store::detail::FillNewStore(ws, data);
            store::detail::FillSampleStore(ws, data);
        } else {
            testsupport::CopyStore(testsupport::StoreKind::SampleData, tmp.path() / "store");
        }
        // The numbering file every station takes its numbers from.
        RegisterState numbers;
        numbers.Station.DataPath = data + "/";
        numbers.StationSettings.RetryCount = 3;
        BumpTNum(numbers, BumpMode::Create, nullptr);
    }
    void TearDown() override { rt::ResetClock(); }

    // A program folder of its own whose station file names the data folder as its server path.
    std::string ProgramFolder(const std::string& name) {
        const fs::path program = tmp.path() / name;
        fs::create_directories(program / "POSDATA");
        StationSettingsRecord s;
        s.ServerMode = 0;
        s.ServerPath = data + "/";
        s.RetryCount = 3;
        suite::WriteStationFile((program / "POSDATA" / "Sdata.tvy").string(), s);
        return program.string();
    }

    // One value of the store.
    db::Variant Value(std::string_view file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        db::Variant v = rs.Eof() ? db::Variant() : rs.Fields(0).Value();
        rs.Close();
        d.Close();
        return v;
    }

    testsupport::TempDir tmp;
    std::optional<testsupport::ServerStore> server;
    std::string data;
};

}  // namespace stationtest
