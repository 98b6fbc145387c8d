#include "office/purchasing/purchaseorders.h"

#include <cstdio>
#include <optional>

#include "common/boxstyles.h"
#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/transactionbatches.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"

namespace office {

std::string ProposedPONumber(int16_t counter) {
    // The mm-dd-yyyy text of today, whatever the regional settings say.
    const rt::DateParts d = rt::SplitDate(rt::Today());
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", d.year % 100, d.month, d.day);
    return date + rt::FormatWhole(static_cast<int64_t>(counter) + 1, "000");
}

int16_t AdvancedPoCounter(int16_t counter) {
    const int32_t next = static_cast<int32_t>(counter) + 1;
    return next > 999 ? int16_t{0} : static_cast<int16_t>(next);
}

void NextPONumber(OfficeState& st) { st.FormArgs.PONumber = ProposedPONumber(ReadPoCounter(st)); }

bool TakePONumber(OfficeState& st, const std::string& proposal) {
    std::string number = st.FormArgs.PONumber;
    const bool taken = TakeSptCounter(st, [&](int16_t onDisk) {
        number = st.FormArgs.PONumber == proposal ? ProposedPONumber(onDisk) : st.FormArgs.PONumber;
        return AdvancedPoCounter(onDisk);
    });
    if (taken) st.FormArgs.PONumber = number;
    return taken;
}

void CreatePO(OfficeState& st, db::Recordset& grid) {
    const std::string title = suite::BoxTitle(st);
    // The working handles: this procedure's own, let go at its end.
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database po;
    db::Recordset table;
    std::optional<rt::RuntimeError> failure;
    try {
        po = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::PO));
        table = po.OpenRecordset("PO", db::dbOpenTable);
        table.setIndex("PO Number");
        if (!grid.Bof() || !grid.Eof()) grid.MoveFirst();
    } catch (const rt::RuntimeError& e) {
        failure = e;
    }

    // One PO row a grid row, the grid's values read inside the batch that writes them.
    class Creating final : public suite::RecordsetBatch<> {
    public:
        Creating(db::Recordset& grid, db::Recordset& table, const OfficeState& st)
            : RecordsetBatch(grid), table_(table), st_(st) {}
        void step() override {
            table_.AddNew();
            table_.Fields("PO Number").setValue(st_.FormArgs.PONumber);
            table_.Fields("Product Code").setValue(rows_("Product Code"));
            table_.Fields("Vendor Code").setValue(st_.FormArgs.VendorCode);
            table_.Fields("Quantity Ordered").setValue(rows_("Order Qty"));
            table_.Fields("Quantity Received").setValue(rows_("Order Qty"));
            table_.Fields("Cost Per Item").setValue(rows_("Current Cost"));
            table_.Fields("Description One").setValue(rows_("Description One"));
            table_.Fields("Sales Unit").setValue(rows_("Sales Unit"));
            table_.Fields("SKU").setValue(rows_("SKU"));
            table_.Fields("Open Indexed").setValue(rows_("Open Indexed"));
            table_.Fields("Derived").setValue(Money());
            table_.Update();
        }
        void release() override { suite::DropEditQuietly(table_); }
        bool between(bool) override { return true; }

    private:
        db::Recordset& table_;
        const OfficeState& st_;
    };

    if (!failure && !grid.Eof()) {
        suite::BatchForm form;
        form.transaction = suite::TransactionForm::Tagged(title, "  (CreatePO)", suite::OtherErrorBox::LeadIn,
                                                          suite::box::kNotice);
        form.transaction.leadIn = "In Sub CreatePO.  ERROR: ";
        form.transaction.otherBeep = true;
        // Another station's lock goes to the Retry box after the rollback; any other failure keeps the rows
        // before it: the batch is committed, then told.
        form.keepRowsBeforeAFailure = true;
        // Orders made twice would be ordered twice: a batch in doubt is asked about first.
        form.doubt = &suite::KeptDoubt(st, "purchase orders made");
        form.doubtTold = "the making of purchase orders";
        form.doubtAdvice = "look at the purchase orders, then make again those still to be made.";
        Creating steps(grid, table, st);
        try {
            failure = suite::RunBatches(form, steps).failure;
        } catch (const rt::RuntimeError& e) {
            failure = e;  // the first row's bookmark could not be read
        }
    }
    suite::CloseQuietly(table, po);
    if (failure) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(failure->description(), "In Sub CreatePO.  ERROR: ", failure->number(), true),
                   suite::box::kNotice, title);
    }
}

}  // namespace office
