// The quick product window on a copy of the sample store (the office's fixture: scripted prompts, waits
// between lock retries counted), the window shown and active, and the stored products read through a
// handle of the test's own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office/purchasing/qwikprod.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

class QwikProdTest : public OfficeTest {
protected:
    std::unique_ptr<QwikProd> w;

    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopySampleStore(app);
        st.Station.MessageTitle = office::kMessageTitle;
    }
    void TearDown() override { close(); }

    void open() {
        w = std::make_unique<QwikProd>(st);
        w->Form_Load();
        ASSERT_TRUE(ui::ShowActive(*w));
        w->Text1->setFocus();
        ui::DoEvents();
    }
    void close() {
        if (!w) return;
        w->Form_Unload();
        w.reset();
    }
    // The station's choice file, as it lies on disk.
    std::string choiceFile() const { return data + "/QwikProd.tvy"; }

    // A code typed into the code box and Enter.
    void lookUp(const std::string& code) {
        w->Text1->setFocus();
        ui::DoEvents();
        w->Text1->setText(QString::fromStdString(code));
        ui::SendKeys("~");
    }
    // A field box entered and its text typed over, the focus left in it.
    void type(int field, const std::string& text) {
        QLineEdit* box = w->Text2[static_cast<size_t>(field)];
        box->setFocus();
        ui::DoEvents();
        box->selectAll();
        ui::TypeText(box, text);
    }
    std::string box(int field) const { return w->Text2[static_cast<size_t>(field)]->text().toStdString(); }
    bool inFieldEntry() const { return w->Command1->text() == "Save (F2)"; }

    db::Database products() const { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb"); }
    // A field of a product as stored; Null when the product is not there.
    db::Variant stored(const std::string& code, const std::string& field) const {
        db::Database d = products();
        db::Recordset rs =
            d.OpenRecordset("SELECT * FROM [product1] WHERE [Product Code] = ?", {db::Variant(code)}, db::dbOpenSnapshot);
        db::Variant v = rs.Eof() ? db::Variant() : rs(field);
        rs.Close();
        d.Close();
        return v;
    }
    int64_t count(const std::string& table, const std::string& code) const {
        db::Database d = products();
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM " + db::SqlName(table) + " WHERE [Product Code] = ?",
                                           {db::Variant(code)}, db::dbOpenSnapshot);
        const int64_t n = rs("n").toInt64();
        rs.Close();
        d.Close();
        return n;
    }
    void setStored(const std::string& code, const std::string& field, const db::Variant& value) const {
        db::Database d = products();
        d.Execute("UPDATE [product1] SET " + db::SqlName(field) + " = ? WHERE [Product Code] = ?", {value, db::Variant(code)},
                  db::dbFailOnError);
        d.Close();
    }
};
