/*
 * Puts a window around the settlement of one consignor: Form_Load opens doc_ with the code kept by
 * the constructor, and ShowConsign does this before the modal loop starts.
 */
#include "office/documents/consign.h"

#include <QCloseEvent>

#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

namespace {

const office::DocumentLayout& SettlementLayout() {
    static const office::DocumentLayout kLayout{
        "Consign", 17, 3375, 1575, 405, {"REFERENCE NO.:", " DATE:", "CONSIGNOR NO.:"},
        {{"Product Code", 435}, {"Item Description", 2475}, {"Quantity", 5550}, {"Amount", 7230}},
        1500, 135, 3690, 8700, 2175, {{0, 1395}, {1, 1905}, {2, 2415}, {3, 2925}},
    };
    return kLayout;
}

}  // namespace

Consign::Consign(OfficeState& st, prn::Printer& printer, std::string code, QWidget* parent)
    : office::DocumentWindow(SettlementLayout(), parent), doc_(st, *this, printer), code_(std::move(code)) {
    setWindowTitle("Consignment Report");
}

Consign::~Consign() { Form_Unload(); }

void Consign::Form_Load() {
    ui::CenterFullScreen(*this);
    doc_.Open(code_);
}

void Consign::Form_Unload() {
    // A normal close can reach this twice, from closeEvent and then from the destructor when
    // ShowConsign returns; the flag keeps doc_.Close() to a single call.
    if (unloaded_) return;
    unloaded_ = true;
    doc_.Close();
}

void Consign::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

namespace office {

void ShowConsign(OfficeState& st, prn::Printer& printer, const std::string& code, QWidget* owner) {
    Consign w(st, printer, code, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
