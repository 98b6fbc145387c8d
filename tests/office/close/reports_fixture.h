// The sales report window's tests: a new store whose sales column Current the test fills, a recording
// printer, tax.tvy with the flags the test asks for, and the busy check that fails a box shown while the
// sales table is kept from the registers.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "tests/office/close/fixture.h"

class ReportsTest : public CloseTest {
protected:
    void SetUp() override {
        CloseTest::SetUp();
        previousCheck_ = ui::PromptService::setBusyCheck(&db::HoldsStoreFromOthers);
        st.Station.MoneyFormat = "$########0.00";
        st.MiscText.UserTender1 = st.MiscText.UserTender2 = st.MiscText.UserTender3 = "User defined:";
        st.FontSettings.FontName = "Courier New";
        st.FontSettings.FontSize = 10;
        taxFlags(1, 0, 0);
    }
    void TearDown() override {
        CloseTest::TearDown();
        ui::PromptService::setBusyCheck(previousCheck_);
    }
    void taxFlags(int16_t on1, int16_t on2, int16_t on3) const {
        TaxTableRecord t = suite::DefaultTaxTable();
        t.On1 = on1;
        t.On2 = on2;
        t.On3 = on3;
        suite::WriteTaxFile(file(std::string(suite::fn::Tax)), t);
    }
    // Row `row` of column Current (in cents).
    void cur(int row, int64_t cents, const std::string& column = "Current") const {
        setSales(row, column, Money::fromRaw(cents * 100));
    }

    // A sales table that lacks column `column` (renamed away behind the layer's back).
    void loseSalesColumn(const std::string& column) const {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        const std::string sql = "ALTER TABLE sales RENAME COLUMN \"" + column + "\" TO \"Lost" + column + "\"";
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }

    std::shared_ptr<prn::Recording> rec = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(rec), prn::PrinterInfo{"Recorder", "rec:", "", true}};

private:
    std::function<bool()> previousCheck_;
};
