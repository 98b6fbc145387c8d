// The label program on a temporary program folder: "app" with its "posdata" folder, which is the
// station folder (kdata.tvy) and the data folder; the store copied in when a test asks for one.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "labels/state.h"
#include "platform/ui/testing.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

class LabelTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string posdata = (tmp.path() / "app" / "posdata").string();
    std::string kdata = posdata + "/kdata.tvy";
    LabelState st;
    ui::test::PromptScript prompts;

    LabelTest() {
        std::filesystem::create_directories(posdata);
        st.Station.AppPath = app;
        st.Station.DataPath = posdata + "/";
        st.ProgramTitle = "Code Name: Vixel";
    }

    void copyStore() { testsupport::CopyStore(testsupport::StoreKind::Empty, app); }
    // One row added to a table of a database of the data folder ("products.mdb", "PO.mdb").
    void addRow(const std::string& database, const char* table,
                const std::vector<std::pair<const char*, db::Variant>>& values) const {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(posdata + "/" + database);
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [field, value] : values) rs.Fields(field).setValue(value);
        rs.Update();
        d.Close();
    }
    void writeKdata(const std::string& bytes) const { testsupport::WriteBytes(kdata, bytes); }
    std::string kdataBytes() const {
        return std::filesystem::exists(kdata) ? testsupport::ReadBytes(kdata) : std::string("<none>");
    }
};
