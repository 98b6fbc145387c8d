#include "register/tender/openTran.h"

#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/journal.h"
#include "register/core/lockretry.h"

std::string DuplicateOpenTransactionText() {
    return std::string("Another user on the network has completed or deleted this open transaction.  ") +
           "  This transaction will not be recorded and  must be aborted to prevent duplicate transaction numbers.";
}

std::string ChangedElsewhereText(const std::string& number, int16_t mode) {
    if (mode == OpenTranMode::Delete)
        return "Transaction " + number +
               " was changed at another station since it was chosen for deletion. It was not deleted; recall it "
               "to see it as it stands now.";
    return "Transaction " + number + " was changed at another station since it was recalled. It was not " +
           (mode == OpenTranMode::Store ? "stored" : "recorded") + "; recall it again to see it as it stands now.";
}

std::optional<int32_t> SeenPlace(const RegisterState& st) {
    if (st.TransHeader.Recalled == 0) return std::nullopt;
    return st.TransHeader.RecalledPlace;
}

void putWO(RegisterState& st, int16_t mode, suite::PostingNotes* notes, std::optional<int32_t> seen) {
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
    // Asked once the row is written (or deleted): from then on the store holds its write lock (a server
    // store, the row's) to the commit, and another station's write of the same open transaction waits.
    auto changedElsewhere = [&] {
        if (!seen) return false;
        const std::string number = rt::Trim(key);
        const int block = static_cast<int>(rt::Val(rt::Left(number, 3)));
        const int sequence = static_cast<int>(rt::Val(rt::Right(number, 3)));
        std::string failure;
        const RecalledPlace place = CheckRecalledPlace(
            st, block, sequence, *seen, mode == OpenTranMode::Store ? &st.LaidJournal : nullptr, failure);
        if (place == RecalledPlace::Same) return false;
        const char* done = mode == OpenTranMode::Store ? "stored" : mode == OpenTranMode::Delete ? "deleted" : "recorded";
        suite::PostingNotes::Box box{
            place == RecalledPlace::Changed
                ? ChangedElsewhereText(number, mode)
                : "Transaction " + number + " was not " + done +
                      ": whether it was changed at another station meanwhile cannot be told.\n" + failure,
            ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false};
        if (notes)
            notes->Keep(std::move(box));
        else
            ui::MsgBox(box.text, box.flags, box.title);
        return true;
    };
    // The row of a recalled transaction as the recall read it: one another station changed since (its
    // customer, its names) is not written over nor deleted. Asked on the row as this transaction reads it.
    auto rowChanged = [&] {
        const auto& recalled = st.TransHeader.RecalledRow;
        if (!seen || mode == OpenTranMode::Delete || rs.NoMatch() || recalled.empty()) return false;
        for (const auto& [field, value] : recalled)
            if (!(rs(field) == value)) return true;
        return false;
    };
    auto tellRowChanged = [&] {
        suite::PostingNotes::Box box{ChangedElsewhereText(rt::Trim(key), mode), ui::vbOKOnly + ui::vbExclamation,
                                     RegisterTitle(st), false, false};
        if (notes)
            notes->Keep(std::move(box));
        else
            ui::MsgBox(box.text, box.flags, box.title);
    };
    bool found = false, changed = false;
    if (!rule.Step([&] {
            rs.Seek("=", {key});
            found = !rs.NoMatch();
            changed = rowChanged();
        }))
        return wayOut();
    if (changed) {
        tellRowChanged();
        return wayOut();
    }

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
            changed = rowChanged();
            if (changed) return;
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
        if (changed) {
            tellRowChanged();
            return wayOut();
        }
        if (changedElsewhere()) return wayOut();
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
    if (changedElsewhere()) return wayOut();
    closeTable();
}
