// The sample store's till with its tender window standing by as a RecordingTender (the station's
// services stood in for): settings cells set, one mug rung up at the total a test needs, and F8 with the
// test's part run inside the window.
#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/keys.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/recording_tender.h"

namespace till {

struct RecordingTill : Till {
    RecordingTender* t = nullptr;
    std::string number;  // the number F8 took

    void SetUp() override {
        Till::SetUp();
        t = new RecordingTender(st, *cr, cr->devices(), cr.get());
    }
    void cells(std::initializer_list<std::pair<int, int>> values) {
        for (auto [n, v] : values) st.Settings.Cells[static_cast<size_t>(n)] = static_cast<uint8_t>(v);
    }
    // One mug rung up; the sale then totals `total` with no tax.
    void sale(const char* total) {
        enter("1001");
        st.TransTotals = TransTotalsRecord{};
        st.TransTotals.SaleTotal = M(total);
    }
    // The rows of the transaction log.
    int64_t logRows() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::TransactionLog)));
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log]", db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        rs.Close();
        d.Close();
        return n;
    }
    // The tape receipt filed under `number` in the receipt store, or "<none>".
    std::string filedReceipt(const std::string& number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/Receipt.mdb");
        db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
        rs.setIndex("Transaction");
        rs.Seek("=", {number});
        const std::string text = rs.NoMatch() ? "<none>" : rs.Fields("Receipt").Value().toText();
        d.Close();
        return text;
    }
    // F8, then `inside` with the window; Cancel closes it when it is still open afterwards.
    void tender(const std::function<void(RecordingTender&)>& inside) {
        modals.Expect("Tender", [this, inside](QDialog&) {
            number = st.Numbering.NumberText;
            inside(*t);
            if (t->isVisible()) t->Command2_Click();
        });
        ui::SendKey(cr->Text1, ui::vbKeyF8);
    }
};

}  // namespace till
