// The purchase-order window `POPrint` ("Purchase Order") over office::PurchaseOrderDocument: the heading,
// number, date, vendor code and five address boxes, the preview, "&Print" and "E&xit". Opened by the
// grid window's purchase-order menu after the dialog "Print Purchase Order":
//
//   office::ShowPOPrint(st, printer, this);    // FormArgs.ModeWord holds the hand-back afterwards
#pragma once

#include "office/documents/docwindow.h"
#include "office/documents/purchaseorder.h"

class POPrint : public office::DocumentWindow {
public:
    POPrint(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);
    ~POPrint() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click(int index) override { doc_.Command1_Click(index); }
    void CloseWindow() override;

    office::PurchaseOrderDocument& document() { return doc_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    office::PurchaseOrderDocument doc_;
    bool unloaded_ = false;
    bool exiting_ = false;
};

namespace office {
// Shows the purchase-order window modally until it closes.
void ShowPOPrint(OfficeState& st, prn::Printer& printer, QWidget* owner);
}  // namespace office
