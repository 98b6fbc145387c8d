#include "register/tender/openTran.h"

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"

std::string DuplicateOpenTransactionText() {
    return std::string("Another user on the network has completed or deleted this open transaction.  ") +
           "  This transaction will not be recorded and  must be aborted to prevent duplicate transaction numbers.";
}

void putWO(RegisterState& st, int16_t mode, suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.OpenTran;
    DbStepRule rule(st, "  (putWO)", "In Sub putWO.  ERROR: ", notes);
    auto closeTable = [&] {
        try {
            if (rs.isOpen()) {
                if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
                rs.Close();
            }
        } catch (...) {
        }
    };
    auto wayOut = [&] {
        st.DialogExchange.PostFailed = 1;
        closeTable();
    };
    if (mode != OpenTranMode::Store && mode != OpenTranMode::Delete && mode != OpenTranMode::CloseRecorded) {
        closeTable();
        return;
    }

    auto tellDuplicate = [&] {
        suite::PostingNotes::Box box{DuplicateOpenTransactionText(), ui::vbOKOnly + ui::vbCritical,
                                     "Duplicate Transaction Numbers", false, false};
        if (notes)
            notes->Keep(std::move(box));
        else
            ui::MsgBox(box.text, box.flags, box.title);
    };

    const std::string key = st.Numbering.NumberText;
    bool found = false;
    if (!rule.Step([&] {
            rs.Seek("=", {key});
            found = !rs.NoMatch();
        }))
        return wayOut();

    if (mode == OpenTranMode::Store) {
        // A recalled open transaction that another station recorded or deleted since it was recalled is not
        // stored again: its number is used.
        bool gone = false;
        const bool ok = rule.Step([&] {
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            // Sought again on a repeat: another station may have added or removed the row meanwhile.
            rs.Seek("=", {key});
            gone = rs.NoMatch() && st.TransHeader.Recalled != 0;
            if (gone) return;
            if (rs.NoMatch())
                rs.AddNew();
            else
                rs.Edit();
            rs.Fields("Transaction Number").setValue(key);
            rs.Fields("Customer Code").setValue(st.CurrentCustomer.CustomerCode);
            rs.Fields("Last Name").setValue(st.CurrentCustomer.LastName);
            rs.Fields("First Name").setValue(st.CurrentCustomer.FirstName);
            rs.Fields("Date Opened").setValue(rt::Today());
            rs.Update();
        });
        if (!ok) return wayOut();
        if (gone) {
            tellDuplicate();
            return wayOut();
        }
        closeTable();
        return;
    }

    if (!found) {
        if (mode == OpenTranMode::CloseRecorded) {
            tellDuplicate();
            return wayOut();
        }
        closeTable();
        return;
    }
    if (!rule.Step([&] { rs.Delete(); })) return wayOut();
    closeTable();
}
