/*
 * Posts one cash paid out and keeps its pieces together. RecordPaidOut fixes the moment of entry,
 * then hands DrawerChange a description of the work, a posting step and a change to the drawer
 * totals. The posting step adds the table row first and the sales totals after it. Failure travels
 * through DialogExchange.PostFailed and not through return values, while message boxes are
 * collected in `notes`.
 */
#include "register/payments/paidout.h"

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/enums.h"
#include "register/payments/drawers.h"
#include "register/tender/sales.h"

std::string PaidOutExplanation(const std::string& explanation) {
    // Characters, not bytes: the text is UTF-8 in memory.
    size_t bytes = 0;
    for (int n = 0; n < 40 && bytes < explanation.size(); ++n) {
        // Steps over a character's first byte; the loop below takes its continuation bytes
        // (10xxxxxx). "é" is C3 A9, so it counts once but adds 2 bytes, and the cut never splits a
        // character.
        ++bytes;
        while (bytes < explanation.size() && (static_cast<unsigned char>(explanation[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return explanation.substr(0, bytes);
}

void openpaidout(RegisterState& st, const Money& amount, const std::string& explanation, const rt::Date& entered,
                 suite::PostingNotes& notes) {
    DbStepRule rule(st, "  (openpaidout)", "In Sub openpaidout.  ERROR: ", &notes);
    db::Database d;
    db::Recordset t;
    // Errors while closing are swallowed, so they cannot replace the outcome already in
    // PostFailed.
    auto close = [&] {
        try {
            if (t.isOpen()) t.Close();
        } catch (const rt::RuntimeError&) {
        }
        try {
            if (d.isOpen()) d.Close();
        } catch (const rt::RuntimeError&) {
        }
    };
    try {
        d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::PaidOut));
    } catch (const rt::RuntimeError& e) {
        // Another station holds the database for itself: a conflict like a locked row, which the cashier
        // may wait out and retry once the transaction is rolled back. Other errors meet the rule below.
        if (e.number() == db::err::kFileInUse) {
            notes.Keep({e.description() + "  (openpaidout)", ui::vbRetryCancel + ui::vbCritical, RegisterTitle(st),
                        false, true});
            st.DialogExchange.PostFailed = 1;
            return;
        }
    }
    const bool done = rule.Step([&] {
        // The step may run again after a lock, so it opens only what is not open yet. It also
        // makes the second attempt when the open above failed with another error.
        if (!d.isOpen())
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::PaidOut));
        if (!t.isOpen()) t = d.OpenRecordset("PaidOut", db::dbOpenTable);
        t.AddNew();
        t.Fields("Date").setValue(db::Variant(rt::Format(entered, "mm-dd-yyyy")));
        t.Fields("Time").setValue(db::Variant(rt::Format(entered, "hh:mm:ss")));
        t.Fields("Employee ID").setValue(db::Variant(st.Cashier.EmployeeId));
        t.Fields("Explanation").setValue(db::Variant(PaidOutExplanation(explanation)));
        t.Fields("Amount").setValue(db::Variant(amount));
        t.Update();
    });
    if (!done) {
        st.DialogExchange.PostFailed = 1;
        try {
            // A row begun by AddNew but not stored is dropped before the table is closed.
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
    }
    close();
}

suite::Work PaidOutWork(const Money& amount, const std::string& explanation, const rt::Date& entered) {
    // The first text carries the whole explanation, the one shown to people only its first 40
    // characters.
    return suite::OneEntry({"paid out " + amount.toString() + "\n" + explanation,
                            "the paid out of " + rt::Format(amount, "0.00") + " (" + PaidOutExplanation(explanation) + ")"},
                           entered);
}

bool RecordPaidOut(RegisterState& st, const Money& amount, const std::string& explanation) {
    db::DBEngine::Idle(db::dbRefreshCache);
    // One entry, its row dated as it was entered whatever Retry follows.
    const rt::Date entered = rt::Now();
    const bool recorded = DrawerChange(
        st, PaidOutWork(amount, explanation, entered),
        [&](suite::PostingNotes& notes) {
            openpaidout(st, amount, explanation, entered, notes);
            // openpaidout never sets PostFailed back to 0, so it must be 0 when this step begins,
            // or the sales totals are skipped.
            if (!st.DialogExchange.PostFailed) recordpaidout(st, amount, notes);
        },
        [&](std::array<Money, 13>& totals) { totals[TenderSlot::CashPaidOut] += amount; });
    if (recorded) AuditLog(st, AuditEvent::CashPaidOut);
    return recorded;
}
