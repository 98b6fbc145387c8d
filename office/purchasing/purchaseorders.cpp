#include "office/purchasing/purchaseorders.h"

#include <cstdio>
#include <optional>

#include "common/boxstyles.h"
#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/pacer.h"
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

    suite::TransactionForm form = suite::TransactionForm::Tagged(title, "  (CreatePO)", suite::OtherErrorBox::LeadIn,
                                                                 suite::box::kNotice);
    form.leadIn = "In Sub CreatePO.  ERROR: ";
    form.otherBeep = true;
    const auto addRow = [&] {
        table.AddNew();
        table.Fields("PO Number").setValue(st.FormArgs.PONumber);
        table.Fields("Product Code").setValue(grid("Product Code"));
        table.Fields("Vendor Code").setValue(st.FormArgs.VendorCode);
        table.Fields("Quantity Ordered").setValue(grid("Order Qty"));
        table.Fields("Quantity Received").setValue(grid("Order Qty"));
        table.Fields("Cost Per Item").setValue(grid("Current Cost"));
        table.Fields("Description One").setValue(grid("Description One"));
        table.Fields("Sales Unit").setValue(grid("Sales Unit"));
        table.Fields("SKU").setValue(grid("SKU"));
        table.Fields("Open Indexed").setValue(grid("Open Indexed"));
        table.Fields("Derived").setValue(Money());
        table.Update();
    };
    while (!failure && !grid.Eof()) {
        std::string batchStart;
        try {
            batchStart = grid.Bookmark();
        } catch (const rt::RuntimeError& e) {
            failure = e;
            break;
        }
        suite::PostingNotes notes;
        const auto outcome = suite::RunTransaction(
            form, notes,
            [&] {
                grid.setBookmark(batchStart);
                return true;
            },
            [&] {
                rt::Pacer pacer;
                while (!grid.Eof()) {
                    try {
                        addRow();
                    } catch (const rt::RuntimeError& e) {
                        // Another station's lock goes to the Retry box after the rollback; any other
                        // failure keeps the rows before it: the batch is committed, then told.
                        if (db::IsLockError(e.number())) throw;
                        try {
                            table.CancelUpdate();
                        } catch (const rt::RuntimeError&) {
                        }
                        failure = e;
                        return true;
                    }
                    grid.MoveNext();
                    if (pacer.Due()) break;
                }
                return true;
            },
            [&] {
                if (table.isOpen() && table.EditMode() != db::dbEditNone) table.CancelUpdate();
            });
        if (outcome != suite::TransactionOutcome::Succeeded) break;
    }
    suite::CloseQuietly(table, po);
    if (failure) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(failure->description(), "In Sub CreatePO.  ERROR: ", failure->number(), true),
                   suite::box::kNotice, title);
    }
}

}  // namespace office
