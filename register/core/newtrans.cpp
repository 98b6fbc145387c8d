/*
 * Empties the register's state and brings the sales window into line with it. Mode 0 first resets
 * what belongs to the transaction as a whole; the reset of lines, tender amounts and totals after
 * it runs in every mode. The window's boxes are refreshed only once the state behind them is
 * cleared.
 */
#include "register/core/newtrans.h"

#include "platform/runtime/format.h"
#include "register/core/rights.h"
#include "register/core/settingsfiles.h"

void NewTransaction(RegisterState& st, SalesScreen& screen, int16_t mode) {
    if (mode == 0) {
        // A recording whose save is in doubt stays noted until the server says what became of it.
        if (st.RecordingDoubt.open()) st.RecordingDoubt.Cleared = true;
        else st.RecordingDoubt = RecordingDoubtRecord{};
        auto& c = st.CurrentCustomer;
        c.CustomerCode.clear();
        c.FirstName.clear();
        c.LastName.clear();
        c.TaxNumber.clear();
        c.Identified = 0;
        c.AutoTaxCode = 0;
        c.Balance = Money();
        c.CreditLimit = Money();

        auto& h = st.TransHeader;
        h.SalesReturn = 0;
        h.ReturnOf.clear();
        h.NontaxableSet = 0;
        h.ExemptSet = 0;
        h.Layaway = 0;
        h.ManualTax1 = h.ManualTax2 = h.ManualTax3 = Money();
        h.TransDollarDiscount = Money();
        h.TransPercentDiscount = 0;
        h.CommissionId.clear();
        h.Stored = 0;
        h.Recalled = 0;
        h.RecalledPlace = 0;
        h.RecalledRow.clear();

        // Settings changed for one transaction do not outlive it unless the store keeps them.
        if (st.Settings.cell(SysDefCell::KeepReceiptChanges) == 0) {
            GetSystemDefaults(st, 1);
            InInvoiceLines(st);
        }
        // Dropped before the check below, so that the check cannot see a level left from the last
        // transaction.
        st.Cashier.OverrideLevel = 0;
        if (CheckAuthorization(st, AuthFunction::ProductInfo, 1) != 0) screen.HideProductInformation();
    }

    st.ReceiptPrinted = {};  // a receipt printed for lines no longer there
    auto& h = st.TransHeader;
    h.CurrentLine = 0;
    h.VoidMode = 0;
    h.FoodStampMode = 0;
    // Cleared in every mode, while the header's commission id goes only in mode 0.
    st.CurrentProduct.CommissionCode = 0;
    // Clears the whole fixed range of slots, so the result does not depend on the old line count.
    for (int i = 0; i < kLineSlots; ++i) st.SaleLine.clearSlot(i);
    st.TenderState.clearAmountsAndComments();

    // The window is told how many lines it had, so the count is read before it is set to zero.
    const int oldCount = h.LineCount;
    screen.ClearLines(oldCount);
    h.LineCount = 0;
    st.TransTotals.SaleTotal = Money();
    st.TransTotals.TaxTotal = Money();

    TotalTexts zero;
    zero.SubTotal = zero.Tax = zero.Total = rt::Format(Money(), st.Station.MoneyFormat);
    zero.QuantityTotal = "(Quantity Total: " + rt::Format(Money(), st.Station.QuantityFormat) + ")";
    screen.ShowTotals(zero);
    screen.updateproductbox();
    screen.updatetransbox();
    screen.ShowOnPole(8, Money());
    screen.ShowOnPole(7, Money());
    // Comes last, so that the pointer is chosen from the state after the reset.
    screen.SetMousePointer(RegisterPointer(st));
}
