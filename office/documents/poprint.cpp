/*
 * Runs the purchase-order window: Form_Load centers it and opens the document held in doc_, which
 * calls back into the window as its screen. The window can be left by the close box, Esc or the
 * document's own CloseWindow call. Two flags join these ways: exiting_ keeps QueryUnload from
 * running a second time, and unloaded_ keeps doc_.Close to one call.
 */
#include "office/documents/poprint.h"

#include <QCloseEvent>

#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

namespace {

const office::DocumentLayout& PurchaseOrderLayout() {
    static const office::DocumentLayout kLayout{
        "POPrint", 18, 3315, 1440, 360, {"PO NUMBER.:", " DATE:", "VENDOR CODE:"},
        {{"Item No.", 45}, {"Item Description", 2130}, {"Unit", 4830}, {"Quantity", 5430}, {"Cost", 6495},
         {"Total", 7500}},
        1400, 120, 3690, 8790, 2220, {{0, 1395}, {3, 1935}},
    };
    return kLayout;
}

}  // namespace

POPrint::POPrint(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : office::DocumentWindow(PurchaseOrderLayout(), parent), doc_(st, *this, printer) {
    setWindowTitle("Purchase Order");
}

// Leaving through reject or CloseWindow does not call Form_Unload there, so the destructor does it
// while doc_ still exists.
POPrint::~POPrint() { Form_Unload(); }

void POPrint::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open();
}

void POPrint::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void POPrint::closeEvent(QCloseEvent* e) {
    if (!exiting_) doc_.QueryUnload();  // the close box acts as "E&xit"
    exiting_ = true;
    Form_Unload();
    e->accept();
}

void POPrint::reject() {
    // Esc ends here too: as "E&xit".
    if (!exiting_) doc_.QueryUnload();
    exiting_ = true;
    office::DocumentWindow::reject();
}

void POPrint::CloseWindow() {
    exiting_ = true;
    office::DocumentWindow::reject();
}

namespace office {

void ShowPOPrint(OfficeState& st, prn::Printer& printer, QWidget* owner) {
    POPrint w(st, printer, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
