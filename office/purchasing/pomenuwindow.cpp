#include "office/purchasing/pomenuwindow.h"

#include "common/boxstyles.h"
#include "office/dbwindow/dbmain.h"
#include "office/documents/poprint.h"
#include "office/purchasing/podialogs.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

office::GridScreen& DBMainPurchaseOrders::Grid() { return w_; }

office::ShownGrid DBMainPurchaseOrders::Shown() {
    office::ShownGrid shown;
    shown.fields = w_.Data1.Rows().FieldNames();
    ui::BoundGrid& g = *w_.TDBGrid1;
    g.readAll();
    for (int r = 0; r < g.loadedRows(); ++r) shown.rows.push_back(g.row(r));
    return shown;
}

void DBMainPurchaseOrders::reselect() {
    w_.Data1.RecordSource = w_.GridQuery().Source();
    refresh();
}

void DBMainPurchaseOrders::refresh() {
    w_.Data1.Refresh();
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
