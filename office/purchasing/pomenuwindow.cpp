/*
 * Lets the purchase-order menu act on the grid window through an adapter. ShowPurchaseOrderMenu
 * builds the adapter on the stack for one click and runs the menu through it. The adapter keeps
 * only references, so the state and the window must outlive the call. A reselect ends in refresh,
 * which binds the grid to the data control's rows again.
 */
#include "office/purchasing/pomenuwindow.h"

#include <algorithm>

#include "common/boxstyles.h"
#include "office/dbwindow/dbmain.h"
#include "office/documents/poprint.h"
#include "office/purchasing/podialogs.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/runtime/strings.h"

office::GridScreen& DBMainPurchaseOrders::Grid() { return w_; }

office::ShownGrid DBMainPurchaseOrders::Shown() {
    office::ShownGrid shown;
    shown.fields = w_.Data1.Rows().FieldNames();
    const bool ofOrders = std::any_of(shown.fields.begin(), shown.fields.end(),
                                      [](const std::string& f) { return rt::UCase(f) == "PO NUMBER"; });
    if (!ofOrders) return shown;  // no order in it: nothing of the table read
    ui::BoundGrid& g = *w_.TDBGrid1;
    // Read on a page at a time, never past the most copied: a whole large table stays in the store.
    while (!g.complete() && g.loadedRows() <= office::kShownRowsAtMost && g.readMore()) {
    }
    if (g.loadedRows() > office::kShownRowsAtMost) {
        // One row past the limit is enough to know the grid is too large. Nothing has been copied
        // yet, so `rows` is empty whenever `whole` is false.
        shown.whole = false;
        return shown;
    }
    for (int r = 0; r < g.loadedRows(); ++r) shown.rows.push_back(g.row(r));
    return shown;
}

void DBMainPurchaseOrders::reselect() {
    w_.Data1.RecordSource = w_.GridQuery().Source();
    refresh();
}

void DBMainPurchaseOrders::refresh() {
    w_.Data1.Refresh();
    // The grid is handed the refreshed rows and put back on row 0, because a row index kept from
    // before may now name another order.
    w_.TDBGrid1->setSource(&w_.Data1.Rows());
    w_.TDBGrid1->setCurrentRow(0);
}

void DBMainPurchaseOrders::resetquery() { w_.resetquery(); }

void DBMainPurchaseOrders::EnableZeroReceived(bool enabled) { w_.po2[11]->setEnabled(enabled); }

void DBMainPurchaseOrders::ShowPoorder() {
    poorder dlg(st_, &w_);
    dlg.Form_Load();
    ui::RunModal(dlg);
}

void DBMainPurchaseOrders::ShowMerch() {
    merch dlg(st_, &w_);
    dlg.Form_Load();
    ui::RunModal(dlg);
}

void DBMainPurchaseOrders::ShowPOPrint() { office::ShowPOPrint(st_, w_.Printer(), &w_); }

void ShowPurchaseOrderMenu(OfficeState& st, DBMain& w, int index) {
    DBMainPurchaseOrders screen(st, w);
    office::PurchaseOrderMenu(st, screen, index);
}
