/*
 * Appends rows to the transaction log and reads back the marks that voids and returns leave there.
 * The text in the number column tells the kinds of row apart, so the writer and the two readers
 * depend on the same suffixes. The readers open the log themselves, bound their search by the
 * sale's newest date and throw on error. The writer works through the handles in DbHandles and
 * leaves PostFailed set when a step fails. It takes its amounts from the totals in the state, so
 * these must be final before the call.
 */
#include "register/tender/translog.h"

#include <cstdio>

#include "common/filenames.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "register/core/numbering.h"

namespace {

std::string Trimmed(const std::string& s) { return rt::Trim(s); }

std::string TimeText(rt::Date now) {
    const rt::DateParts p = rt::SplitDate(now);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

bool IsVoid(const RegisterState& st) { return st.TransHeader.VoidMode != 0; }

// The mark of a return: the sale's number, this, the return's number, ")".
constexpr const char* kReturnedAs = " (Returned as ";

}  // namespace

// The three named kinds win over the header's flags; any other kind is told apart as void, then
// return, then plain sale. A void goes under the past transaction's number, not the current one,
// which is how VoidLogged finds it from the sale's number. Sale 000100 returned as 000120 gives
// "000100 (Returned as 000120)".
std::string TransactionLogNumber(const RegisterState& st, int16_t kind) {
    if (kind == TransLogKind::NotUsed) return Trimmed(st.Numbering.NumberText) + " (Not Used)";
    if (kind == TransLogKind::OpenClose) return Trimmed(st.Numbering.NumberText) + " (Open/Close)";
    if (kind == TransLogKind::Returned)
        return st.TransHeader.ReturnOf + kReturnedAs + Trimmed(st.Numbering.NumberText) + ")";
    if (IsVoid(st)) return TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence) + " (Void)";
    if (st.TransHeader.SalesReturn != 0) return Trimmed(st.Numbering.NumberText) + " (Return)";
    return Trimmed(st.Numbering.NumberText);
}

namespace {

// The last date `number` was logged on (Null when never): a mark logged before it belongs to an older sale
// under the same number. Reads through `rs`, which it leaves closed.
db::Variant LoggedDate(db::Database& d, db::Recordset& rs, const std::string& number) {
    // The match is on the bare number, so void and return marks do not count as the sale. MAX over
    // no rows still gives one row, holding Null, so no Eof test is needed.
    rs = d.OpenRecordset("SELECT MAX([Transaction Date]) AS d FROM [Transaction Log] WHERE [Transaction Number] = ?",
                         {number}, db::dbOpenSnapshot);
    const db::Variant sold = rs("d");
    rs.Close();
    return sold;
}

}  // namespace

bool VoidLogged(RegisterState& st, const std::string& number) {
    db::Database d =
        db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::TransactionLog));
    db::Recordset rs;
    try {
        const db::Variant sold = LoggedDate(d, rs, number);
        const std::string voided = number + " (Void)";
        // Without a row for the sale there is no date to bound by, and any void mark counts. The
        // bound includes the sale's own day because the column is filled with the day alone: a
        // void made the same day carries an equal date.
        rs = sold.IsNull() ? d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?",
                                             {voided}, db::dbOpenSnapshot)
                           : d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ? "
                                             "AND [Transaction Date] >= ?",
                                             {voided, sold}, db::dbOpenSnapshot);
        const bool logged = rs("n").toLong() > 0;
        rs.Close();
        d.Close();
        return logged;
    } catch (...) {
        suite::CloseQuietly(rs, d);
        throw;
    }
}

std::vector<std::string> ReturnsLogged(RegisterState& st, const std::string& number) {
    db::Database d =
        db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::TransactionLog));
    db::Recordset rs;
    try {
        const db::Variant sold = LoggedDate(d, rs, number);
        // Every mark "<number> (Returned as ...": the texts from the mark's head up to the head with its last
        // character raised (a space: "!").
        const std::string head = number + kReturnedAs;
        const std::string past = head.substr(0, head.size() - 1) + "!";
        std::string sql = "SELECT [Transaction Number] AS n FROM [Transaction Log] WHERE [Transaction Number] >= ? "
                          "AND [Transaction Number] < ?";
        std::vector<db::Variant> values{head, past};
        if (!sold.IsNull()) {
            sql += " AND [Transaction Date] >= ?";
            values.push_back(sold);
        }
        // The marks share one head, so ordering by the whole text orders them by the return's
        // number.
        rs = d.OpenRecordset(sql + " ORDER BY [Transaction Number]", values, db::dbOpenSnapshot);
        std::vector<std::string> returns;
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string mark = Trimmed(rs("n").textOr(""));
            // What stands between the head and the closing bracket is the return's number: "000100
            // (Returned as 000120)" yields 000120. The size test keeps the length below from
            // wrapping under zero, and a mark without its bracket is passed over.
            if (mark.size() > head.size() && mark.back() == ')')
                returns.push_back(mark.substr(head.size(), mark.size() - head.size() - 1));
        }
        rs.Close();
        d.Close();
        return returns;
    } catch (...) {
        suite::CloseQuietly(rs, d);
        throw;
    }
}

void puttransactionlog(RegisterState& st, int16_t kind, suite::PostingNotes* notes) {
    const bool shortRow =
        kind == TransLogKind::NotUsed || kind == TransLogKind::OpenClose || kind == TransLogKind::Returned;
    const std::string number = TransactionLogNumber(st, kind);
    // A void takes its time here, and the header keeps it after the call; a sale or return is
    // logged with the RecordTime it already has.
    if (!shortRow && IsVoid(st)) st.TransHeader.RecordTime = TimeText(rt::Now());

    DbHandlesRecord& h = st.DbHandles;
    DbStepRule rule(st, "  (puttransactionlog)", "In Sub puttransactionlog.  ERROR: ", notes);
    // PostFailed is set before the cleanup, so it stands even if closing throws. A row still being
    // edited is cancelled before the table is closed.
    auto wayOut = [&] {
        st.DialogExchange.PostFailed = 1;
        try {
            if (h.TransactionLog.isOpen()) {
                if (h.TransactionLog.EditMode() != db::dbEditNone) h.TransactionLog.CancelUpdate();
                h.TransactionLog.Close();
            }
        } catch (...) {
        }
    };

    const std::string path = st.Station.DataPath + std::string(suite::fn::TransactionLog);
    if (!rule.Step([&] { h.TActionDb = db::DBEngine::Workspaces(0).OpenDatabase(path); })) return wayOut();
    if (!rule.Step([&] { h.TransactionLog = h.TActionDb.OpenRecordset("Transaction Log", db::dbOpenTable); }))
        return wayOut();

    // The row subtracts the food-stamp taxes whatever the mode, so outside that mode they must be
    // zero; leftovers would lower the tax and the total. The state itself is changed, not a copy.
    if (st.TransHeader.FoodStampMode == 0) {
        st.FoodStampTotals.TaxTotal = Money();
        st.FoodStampTotals.Tax1 = Money();
        st.FoodStampTotals.Tax2 = Money();
        st.FoodStampTotals.Tax3 = Money();
    }

    const bool ok = rule.Step([&] {
        db::Recordset& rs = h.TransactionLog;
        // Should the step run again after a failed attempt, the half-built row is dropped before a
        // new one is begun.
        if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
        rs.AddNew();
        auto set = [&](const char* field, const db::Variant& v) { rs.Fields(field).setValue(v); };
        set("Transaction Number", number);
        set("Transaction Date", rt::Today());
        // A short row gets only its number, date and cashier; it stands for no sale, so no amounts
        // are set.
        if (shortRow) {
            set("Cashier ID", st.Cashier.EmployeeId);
        } else {
            // S includes payments and gift certificates, which Sales Total takes off; product
            // sales are what remains after services, rentals and special charges too. With S 100,
            // P 10, G 20, V 15, R 5 and X 2, Sales Total is 70 and Product Sales 48, and 48 + 15 +
            // 5 + 2 is 70 again.
            const TransTotalsRecord& t = st.TransTotals;
            const FoodStampTotalsRecord& f = st.FoodStampTotals;
            const bool isVoid = IsVoid(st);
            const bool sale = !isVoid && st.TransHeader.SalesReturn == 0;
            const bool foodStamps = st.TransHeader.FoodStampMode != 0;
            // The food-stamp tax a void takes back comes from its journal record, which keeps the three taxes
            // and not their sum.
            const Money S = t.SaleTotal, T = t.TaxTotal, FT = isVoid ? f.Tax1 + f.Tax2 + f.Tax3 : f.TaxTotal,
                        P = t.PaymentsTotal, G = t.GiftCertSales, V = t.ServiceSales, R = t.RentalSales,
                        X = t.SpecialCharges;
            // A return or a void carries the figures of a sale, negated. A void cancels its sale: its row is
            // the sale's row negated, the food-stamp tax included, so that the two net to nothing. A return
            // in food-stamp mode carries −S and no tax.
            auto sign = [&](Money m) { return sale ? m : -m; };
            set("Transaction Time", st.TransHeader.RecordTime);
            // With S 100, T 8 and FT 3 a sale writes 105 and its void -105, a return -108, and a
            // return in food-stamp mode -100.
            if (sale || isVoid)
                set("Transaction Total", sign(S + T - FT));
            else
                set("Transaction Total", foodStamps ? -S : -(S + T));
            set("Sales Total", sign(S - P - G));
            set("Product Sales", sign(S - V - R - P - G - X));
            set("Service Sales", sign(V));
            set("Rentals", sign(R));
            set("Special Charges", sign(X));
            // The cases must match those of the total above, so that total less tax is S for a
            // sale and -S otherwise: 105 - 5 for the sale there, -108 + 8 for the return.
            if (sale || isVoid) {
                set("Total Tax Collected", sign(T - FT));
                set("Tax 1 Collected", sign(t.Tax1 - f.Tax1));
                set("Tax 2 Collected", sign(t.Tax2 - f.Tax2));
                set("Tax 3 Collected", sign(t.Tax3 - f.Tax3));
            } else if (foodStamps) {
                for (const char* field : {"Total Tax Collected", "Tax 1 Collected", "Tax 2 Collected", "Tax 3 Collected"})
                    set(field, Money());
            } else {
                set("Total Tax Collected", -T);
                set("Tax 1 Collected", -t.Tax1);
                set("Tax 2 Collected", -t.Tax2);
                set("Tax 3 Collected", -t.Tax3);
            }
            set("Payment on Account", sign(P));
            set("Sale of Gift Cert", sign(G));
            set("Customer Code", st.CurrentCustomer.CustomerCode);
            set("Cashier ID", st.Cashier.EmployeeId);
            set("Computer Name", st.Station.ComputerName);
        }
        rs.Update();
    });
    if (!ok) return wayOut();
    // The row is already written by Update, so an error on closing is not treated as a failed
    // posting.
    try {
        h.TransactionLog.Close();
    } catch (...) {
    }
}
