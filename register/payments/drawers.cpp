#include "register/payments/drawers.h"

#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/db/db_errors.h"
#include "register/core/lockretry.h"
#include "register/core/opendb.h"

const std::array<const char*, 13> kDrawerColumns = {
    "Cash",           "Check",          "Visa",           "MasterCard", "AMEX",        "Novus",        "InHouse Credit",
    "User Defined 1", "User Defined 2", "User Defined 3", "Gift Certs", "Food Stamps", "Cash Paid Out",
};

namespace {

void CloseQuietly(db::Recordset& table) {
    try {
        if (table.isOpen()) table.Close();
    } catch (const rt::RuntimeError&) {
    }
}

void WriteAmounts(db::Recordset& t, const std::array<Money, 13>& amounts) {
    for (size_t i = 0; i < kDrawerColumns.size(); ++i) t.Fields(kDrawerColumns[i]).setValue(db::Variant(amounts[i]));
}

// The table again on the open drawer database, without reopening the database (which would leave a
// running transaction).
void ReopenTable(RegisterState& st) {
    st.DbHandles.Drawers = st.DbHandles.DrawersDb.OpenRecordset("Drawers", db::dbOpenTable);
    st.DbHandles.Drawers.setIndex("Computer Name");
}

}  // namespace

void DrawerSave(RegisterState& st, int16_t mode, suite::PostingNotes* notes) {
    db::Recordset& t = st.DbHandles.Drawers;
    auto& totals = st.TenderState.DrawerTotals;
    DbStepRule rule(st, "  (drawersave)", "In Sub DrawerSave.  ERROR: ", notes);
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        CloseQuietly(t);
    };
    if (!rule.Step([&] { t.Seek("=", {db::Variant(st.Station.ComputerName)}); })) return fail();
    if (mode == DrawerMode::Load) {
        if (!t.NoMatch()) {
            for (size_t i = 0; i < kDrawerColumns.size(); ++i) {
                if (!rule.Step([&] { totals[i] = t(kDrawerColumns[i]).toMoney(); })) return fail();
            }
            CloseQuietly(t);
            return;
        }
        totals.fill(Money());
        totals[0] = st.MiscText.DrawerCash;
        if (!rule.Step([&] {
                t.AddNew();
                t.Fields("Computer Name").setValue(db::Variant(st.Station.ComputerName));
                WriteAmounts(t, totals);
                t.Update();
            }))
            return fail();
        CloseQuietly(t);
        return;
    }
    const bool found = !t.NoMatch();
    if (!rule.Step([&] {
            if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
            if (found) {
                t.Edit();
            } else {
                t.AddNew();
                t.Fields("Computer Name").setValue(db::Variant(st.Station.ComputerName));
            }
            WriteAmounts(t, totals);
            t.Update();
        }))
        return fail();
    CloseQuietly(t);
}

void DrawersClear(RegisterState& st, suite::PostingNotes* notes) {
    db::Recordset& t = st.DbHandles.Drawers;
    DbStepRule rule(st, "  (DrawersClear)", "In Sub DrawersClear.  ERROR: ", notes);
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        CloseQuietly(t);
    };
    bool empty = false;
    if (!rule.Step([&] {
            t.setIndex("Computer Name");
            empty = t.RecordCount() == 0;
            if (!empty) t.MoveFirst();
        }))
        return fail();
    if (empty) {
        CloseQuietly(t);
        return;
    }
    std::array<Money, 13> cleared{};
    cleared[0] = st.MiscText.DrawerCash;
    while (!t.Eof()) {
        if (!rule.Step([&] {
                if (t.EditMode() != db::dbEditNone) t.CancelUpdate();
                t.Edit();
                WriteAmounts(t, cleared);
                t.Update();
            }))
            return fail();
        if (!rule.Step([&] { t.MoveNext(); })) return fail();
    }
    CloseQuietly(t);
}

bool DrawerChange(RegisterState& st, const std::function<void(std::array<Money, 13>&)>& change) {
    if (!OpenDb(st, DbNumber::Drawers)) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    db::Workspace ws = db::DBEngine::Workspaces(0);
    for (;;) {
        suite::PostingNotes notes;
        st.DialogExchange.PostFailed = 0;
        bool begun = false;
        try {
            ws.BeginTrans();
            begun = true;
            if (!st.DbHandles.Drawers.isOpen()) ReopenTable(st);
            DrawerSave(st, DrawerMode::Load, &notes);
            if (!st.DialogExchange.PostFailed) {
                change(st.TenderState.DrawerTotals);
                ReopenTable(st);
                DrawerSave(st, DrawerMode::Write, &notes);
            }
            if (!st.DialogExchange.PostFailed) {
                ws.CommitTrans();
                return true;
            }
        } catch (const rt::RuntimeError& e) {
            st.DialogExchange.PostFailed = 1;
            notes.Keep({e.description() + "  (drawersave)", 5 + 16, RegisterTitle(st), false, db::IsLockError(e.number())});
        }
        if (begun) {
            try {
                ws.Rollback();
            } catch (const rt::RuntimeError&) {
            }
        }
        CloseQuietly(st.DbHandles.Drawers);
        if (!notes.ShowAll()) {
            st.DialogExchange.PostFailed = 1;
            return false;
        }
    }
}
