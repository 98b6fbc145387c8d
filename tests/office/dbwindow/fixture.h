// The grid window's tests: a copy of the sample store in a fresh program folder, the station's paths as
// the main window's start-up sets them, scripted prompts, and the grid window opened on a table.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "office/dbwindow/dbmain.h"
#include "office/core/settings.h"
#include "office/main/rooms.h"
#include "platform/db/query_bounds.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/format.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/testing.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

// A typed query's bounds for a test's span: its time, a value's length up to 1,000,000 and 16 KB of rows;
// the defaults back at its end.
struct TightTypedBounds {
    explicit TightTypedBounds(std::chrono::milliseconds time) {
        db::QueryBounds b;
        b.time = time;
        b.length = 1'000'000;
        b.memory = 16 * 1024;
        db::SetTypedQueryBounds(b);
    }
    ~TightTypedBounds() { db::SetTypedQueryBounds(db::QueryBounds{}); }
};

// Esc for a test's span, given through the stop check at its `at`-th asking (1: the first), the check
// asked at every chance so that a run however short asks it: no timer stands in for the key.
struct EscAtCheck {
    explicit EscAtCheck(int at = 1) : press(at) {}
    ~EscAtCheck() { db::testing::SetStopCheckEvery(before); }
    int asked() const { return press.asked(); }
    std::chrono::milliseconds before = db::testing::SetStopCheckEvery(std::chrono::milliseconds(0));
    ui::testing::ScopedEscPress press;
};

class GridTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string data = app + "/posdata";
    OfficeState st;
    OfficeRooms rooms{st};
    ui::test::PromptScript prompts;

    void SetUp() override {
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.Station.RootPath = app;
        st.Station.MessageTitle = office::kMessageTitle;
        st.StationSettings.RetryCount = 3;
        office::GridDefaults(st.GridPrefs);
    }

    // The grid window of table n after its opening and first activation (nullptr-free: the opening's
    // outcome is in loadfailed).
    std::unique_ptr<DBMain> Open(int16_t n) {
        st.FormArgs.TableNumber = n;
        auto w = std::make_unique<DBMain>(st, rooms);
        w->Form_Load();
        if (w->loadfailed == 0) w->Form_Activate();
        return w;
    }

    std::string caption(const DBMain& w) const { return w.windowTitle().toStdString(); }
    // The grid's cursor on a field's column (in row `row`), as a click on the cell puts it.
    void Column(DBMain& w, const std::string& field, int row = 0) {
        const int c = w.TDBGrid1->columnOf(field);
        ASSERT_GE(c, 0) << field;
        w.TDBGrid1->setCurrentIndex(w.TDBGrid1->model()->index(row, c));
    }
    std::string appFile(const std::string& name) const { return app + "/" + name; }
    // `count` more products, coded from `firstCode` up, in one transaction.
    void AddProducts(int count, int firstCode) {
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = Db("PRODUCTS.MDB");
        ws.BeginTrans();
        for (int i = 0; i < count; ++i)
            d.Execute("INSERT INTO [product1] ([Product Code]) VALUES (?)", {db::Variant(std::to_string(firstCode + i))});
        ws.CommitTrans();
        d.Close();
    }

    db::Database Db(const std::string& file) { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file); }
    int64_t Count(const std::string& file, const std::string& table) {
        db::Database d = Db(file);
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM " + db::SqlName(table), db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        d.Close();
        return n;
    }
    void StoreQuery(const std::string& name, int16_t table, const std::string& select, const std::string& where = "",
                    const std::string& order = "") {
        db::Database d = Db("POSQuery.mdb");
        d.Execute("INSERT INTO [POSQuery] ([Query Name], [DBTable Ref], [Select Clause], [Where Clause], "
                  "[Order Clause]) VALUES (?, ?, ?, ?, ?)",
                  {name, table, select, where, order});
        d.Close();
    }
};
