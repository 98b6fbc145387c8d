#include "register/tender/sales.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

void CloseSales(RegisterState& st) { suite::CloseQuietly(st.DbHandles.Sales, st.DbHandles.SalesDb); }

namespace {

void FailPosting(RegisterState& st) {
    st.DialogExchange.PostFailed = 1;
    CloseSales(st);
}

std::string OpenSalesFailureText(const std::string& description, int number) {
    // A lost connection's box (Retry and Cancel, the layer's own) has a blank after the number; every other
    // error's reads as it always has, the words directly after it.
    return description + "\rError: " + std::to_string(number) + (db::IsConnectionLost(number) ? " " : "") +
           "Error Occurred in Sub OPENSALES.";
}

// The product sales of a transaction: its sale total less the lines that are not products.
Money ProductSalesOf(const TransTotalsRecord& t) {
    return t.SaleTotal - t.ServiceSales - t.RentalSales - t.PaymentsTotal - t.GiftCertSales - t.SpecialCharges;
}

// Eight rows of the sales table written by their keys in one statement: each key with its figure, then
// the keys again.
constexpr size_t kSalesRowsAWrite = 8;
constexpr const char* kWriteSalesRows =
    "UPDATE [sales] SET [Current] = Switch([Record] = ?, ?, [Record] = ?, ?, [Record] = ?, ?, [Record] = ?, ?, "
    "[Record] = ?, ?, [Record] = ?, ?, [Record] = ?, ?, [Record] = ?, ?) WHERE [Record] IN (?, ?, ?, ?, ?, ?, ?, ?)";

constexpr int kBlocks[] = {SalesRow::DayItems, SalesRow::MonthItems, SalesRow::YearItems};
constexpr int kTenderBlocks[] = {SalesRow::DayTenders, SalesRow::MonthTenders, SalesRow::YearTenders};
const Money kOne = Money::fromWhole(1);

// The food-stamp rows; `sign` 1 for a sale, -1 for a return or a void.
void FoodStampChanges(const RegisterState& st, SalesTotalsArray& t, int sign) {
    const FoodStampTotalsRecord& f = st.FoodStampTotals;
    auto add = [&](int row, Money m) { t[row] += sign > 0 ? m : -m; };
    const Money taxable[] = {f.Taxable1, f.Taxable2, f.Taxable3};
    const Money tax[] = {f.Tax1, f.Tax2, f.Tax3};
    for (int tenders : kTenderBlocks) {
        t[tenders + TenderSlot::FoodStamps] += sign > 0 ? f.Received - f.Returned : f.Returned - f.Received;
    }
    for (int i = 0; i < 3; ++i) {
        for (int block : kBlocks) {
            add(block + SalesItem::FoodStampExempt1 + i, taxable[i]);
            add(block + SalesItem::Taxable1 + i, -taxable[i]);
            add(block + SalesItem::TaxCollected1 + i, -tax[i]);
        }
    }
    for (int r = 0; r < 3; ++r) add(SalesRow::DayFoodStampQualified + r, f.Qualified);
}

// Opens, loads, changes, stores and closes, inside the caller's transaction: the boxes of every step are
// kept in `notes` (no box waits while this station holds the table deny-read), and the caller shows them
// after its rollback; Retry there runs its transaction again, from a fresh read.
void WriteSales(RegisterState& st, suite::PostingNotes& notes, const std::function<void(SalesTotalsArray&)>& change) {
    OpenSales(st, notes);
    if (st.DialogExchange.PostFailed == 1) return;
    SalesTotalsArray totals{};
    StoredSales stored;
    getsales(st, totals, notes, &stored);
    if (st.DialogExchange.PostFailed == 1) return;
    change(totals);
    savesales(st, totals, notes, &stored);
    if (st.DialogExchange.PostFailed == 1) return;
    CloseSales(st);
}

}  // namespace

void OpenSalesTable(RegisterState& st, suite::PostingNotes* notes,
                    std::string (*failureText)(const std::string& description, int number)) {
    DbHandlesRecord& h = st.DbHandles;
    // The lock box holds the error's text alone; every other error its own OK box, without beep or icon.
    DbStepRule rule(st, "", "", notes);
    suite::DbStepRule::Form form;
    form.otherBeep = false;
    form.tableLockOnly = true;
    form.otherFlags = ui::vbOKOnly;
    form.otherText = failureText;
    rule.setForm(form);
    const std::string path = st.Station.DataPath + std::string(suite::fn::Sales);
    if (!rule.Step([&] { h.SalesDb = db::DBEngine::Workspaces(0).OpenDatabase(path); })) return FailPosting(st);
    // The table and its index in one step: a table held deny-read is let go again before any box shows.
    if (!rule.Step([&] {
            db::Recordset rs = h.SalesDb.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
            try {
                rs.setIndex("Record");
            } catch (const rt::RuntimeError&) {
                rs.Close();
                throw;
            }
            h.Sales = rs;
        }))
        return FailPosting(st);
}

void OpenSales(RegisterState& st, suite::PostingNotes& notes) { OpenSalesTable(st, &notes, OpenSalesFailureText); }

void getsales(RegisterState& st, SalesTotalsArray& totals, suite::PostingNotes& notes, StoredSales* stored) {
    DbStepRule rule(st, "  (getsales)", "In Sub getsales.  ERROR: ", &notes);
    auto fail = [&] { FailPosting(st); };
    // Every row in one read of the table this station holds deny-read ("Record" is its primary key).
    std::array<bool, SalesRow::Last + 1> found{};
    if (!rule.Step([&] {
            found.fill(false);
            st.DbHandles.SalesDb.ForEachRow("SELECT [Record], [Current] FROM [sales]", {}, [&](const db::QueryRow& row) {
                if (row[0].IsNull()) return;
                const int64_t r = row[0].toLong();
                if (r < 1 || r > SalesRow::Last) return;
                const db::Variant& current = row[1];
                found[static_cast<size_t>(r)] = true;
                totals[r] = suite::NullToZero(current).toMoney();
                if (stored) {
                    stored->amount[r] = totals[r];
                    stored->held[r] = current.kind() == db::VarKind::Currency;
                }
            });
        }))
        return fail();
    for (int r = 1; r <= SalesRow::Last; ++r) {
        if (found[static_cast<size_t>(r)]) continue;
        notes.Keep({kSalesStructureMessage, ui::vbOKOnly + ui::vbCritical, RegisterTitle(st), false, false});
        return fail();
    }
}

void savesales(RegisterState& st, const SalesTotalsArray& totals, suite::PostingNotes& notes,
               const StoredSales* stored) {
    db::Database& sales = st.DbHandles.SalesDb;
    DbStepRule rule(st, "  (savesales)", "In Sub savesales.  ERROR: ", &notes);
    // Most figures a sale leaves as they were: a row already holding its total is not written again.
    std::vector<int> rows;
    for (int r = 1; r <= SalesRow::Last; ++r)
        if (!(stored && stored->held[r] && stored->amount[r] == totals[r])) rows.push_back(r);
    // The rows by their keys, on the table this station holds deny-read, a few in each statement (no row
    // read first: each figure is what the caller read in this transaction and changed). A short last
    // group names its last row again in the places left. A row gone is 3021.
    for (size_t from = 0; from < rows.size(); from += kSalesRowsAWrite) {
        const size_t count = std::min(kSalesRowsAWrite, rows.size() - from);
        std::vector<db::Variant> values;
        for (size_t k = 0; k < kSalesRowsAWrite; ++k) {
            const int r = rows[from + std::min(k, count - 1)];
            values.push_back(db::Variant(static_cast<int16_t>(r)));
            values.push_back(db::Variant(totals[r]));
        }
        for (size_t k = 0; k < kSalesRowsAWrite; ++k) values.push_back(values[2 * k]);
        if (!rule.Step([&] {
                sales.Execute(kWriteSalesRows, values);
                if (static_cast<size_t>(sales.RecordsAffected()) != count) db::Fail(db::err::kNoCurrentRecord);
            })) {
            FailPosting(st);
            return;
        }
    }
}

void AddSaleToSalesTotals(const RegisterState& st, SalesTotalsArray& t) {
    const TenderStateRecord& tender = st.TenderState;
    const TransTotalsRecord& tt = st.TransTotals;
    for (int tenders : kTenderBlocks) {
        t[tenders + TenderSlot::Cash] += tender.Amount[TenderSlot::Cash] - tender.ChangeDue;
        for (int s = TenderSlot::Check; s <= TenderSlot::GiftCertificate; ++s) t[tenders + s] += tender.Amount[s];
    }
    for (int block : kBlocks) {
        t[block + SalesItem::Taxable1] += tt.Taxable1;
        t[block + SalesItem::Taxable2] += tt.Taxable2;
        t[block + SalesItem::Taxable3] += tt.Taxable3;
        t[block + SalesItem::Exempt1] += tt.Exempt1;
        t[block + SalesItem::Exempt2] += tt.Exempt2;
        t[block + SalesItem::Exempt3] += tt.Exempt3;
        t[block + SalesItem::TransactionDiscounts] += tt.DiscountAmount;
        t[block + SalesItem::TransactionCount] += kOne;
        t[block + SalesItem::TaxCollected1] += tt.Tax1;
        t[block + SalesItem::TaxCollected2] += tt.Tax2;
        t[block + SalesItem::TaxCollected3] += tt.Tax3;
        t[block + SalesItem::ProductSales] += ProductSalesOf(tt);
        t[block + SalesItem::ServiceSales] += tt.ServiceSales;
        t[block + SalesItem::Rentals] += tt.RentalSales;
        t[block + SalesItem::GiftCertsSold] += tt.GiftCertSales;
        t[block + SalesItem::AccountPayments] += tt.PaymentsTotal;
        t[block + SalesItem::Returns] += tt.ReturnsTotal;
        t[block + SalesItem::SpecialCharges] += tt.SpecialCharges;
    }
    if (st.TransHeader.FoodStampMode != 0) FoodStampChanges(st, t, 1);
}

void SubtractReturnFromSalesTotals(const RegisterState& st, SalesTotalsArray& t) {
    const TenderStateRecord& tender = st.TenderState;
    const TransTotalsRecord& tt = st.TransTotals;
    const bool isVoid = st.TransHeader.VoidMode != 0;
    // A return gives back no gift certificates: their tender rows stay as they are.
    const int lastSlot = isVoid ? TenderSlot::GiftCertificate : TenderSlot::UserDefined3;
    for (int tenders : kTenderBlocks) {
        for (int s = TenderSlot::Cash; s <= lastSlot; ++s) t[tenders + s] -= tender.Amount[s];
    }
    for (int block : kBlocks) {
        t[block + SalesItem::Taxable1] -= tt.Taxable1;
        t[block + SalesItem::Taxable2] -= tt.Taxable2;
        t[block + SalesItem::Taxable3] -= tt.Taxable3;
        t[block + SalesItem::Exempt1] -= tt.Exempt1;
        t[block + SalesItem::Exempt2] -= tt.Exempt2;
        t[block + SalesItem::Exempt3] -= tt.Exempt3;
        t[block + SalesItem::TransactionDiscounts] -= tt.DiscountAmount;
        if (isVoid) t[block + SalesItem::TransactionCount] -= kOne;
        t[block + SalesItem::TaxCollected1] -= tt.Tax1;
        t[block + SalesItem::TaxCollected2] -= tt.Tax2;
        t[block + SalesItem::TaxCollected3] -= tt.Tax3;
        t[block + SalesItem::ProductSales] -= ProductSalesOf(tt);
        t[block + SalesItem::ServiceSales] -= tt.ServiceSales;
        t[block + SalesItem::Rentals] -= tt.RentalSales;
        t[block + SalesItem::GiftCertsSold] -= tt.GiftCertSales;
        t[block + SalesItem::AccountPayments] -= tt.PaymentsTotal;
        if (isVoid) {
            t[block + SalesItem::Returns] -= tt.ReturnsTotal;
            t[block + SalesItem::VoidCount] += kOne;
        } else {
            t[block + SalesItem::ReturnCount] += kOne;
        }
        t[block + SalesItem::SpecialCharges] -= tt.SpecialCharges;
    }
    if (!isVoid) {
        for (int block : kBlocks) t[block + SalesItem::Returns] += tt.SaleTotal - tt.PaymentsTotal - tt.GiftCertSales;
    }
    if (st.TransHeader.FoodStampMode != 0) FoodStampChanges(st, t, -1);
}

void putsales(RegisterState& st, suite::PostingNotes& notes) {
    WriteSales(st, notes, [&](SalesTotalsArray& t) { AddSaleToSalesTotals(st, t); });
}

void putreturnsales(RegisterState& st, suite::PostingNotes& notes) {
    WriteSales(st, notes, [&](SalesTotalsArray& t) { SubtractReturnFromSalesTotals(st, t); });
}

void recordpaidout(RegisterState& st, const Money& amount, suite::PostingNotes& notes) {
    WriteSales(st, notes, [&](SalesTotalsArray& t) {
        for (int block : kBlocks) t[block + SalesItem::CashPaidOut] += amount;
    });
}
