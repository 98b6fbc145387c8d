// The tender window with the station's services stood in for, so that the OK path runs headless: a test
// (or a child process of a test) rings a sale on a Till, opens the tender with F8 and presses OK, and the
// whole recording runs as at a register, with no box waiting for a person.
//
//   auto* t = new RecordingTender(st, *cr, cr->devices(), cr.get());   // found by F8 as the sales window's tender
//   modals.Expect("Tender", [&](QDialog&) { t->Text1[0]->setText("20.00"); t->command1_Click(); });
//   modals.Expect("Trecorded", [](QDialog& d) { d.accept(); });
//   ui::SendKey(cr->Text1, ui::vbKeyF8);
//
// Each service call is written down in `calls` ("drawer <DialogResult>", "print <type>", "file <type>"
// or "file <type> open", "card <slot> <amount>", "reverse", "preview"; with `rowsNow` set, the drawer,
// print and file calls add " rows <n>" with what it returns at that moment). Card results are answered
// from `cardResults` in turn (1 once it is empty); `realCardWindow` runs a real modal window named
// "CardStandIn" through the modal runner first; `duringCard` runs inside each card step, as what the
// cashier does while the card window is up; `duringPrint` runs inside the printing, as what the cashier
// does while the receipt prints. `printFails` makes printing report a failure; `realPrinting` prints the
// receipt on the station's printer as the register does, `realDrawer` opens the drawer as the register does.
#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/format.h"
#include "platform/ui/modal.h"
#include "register/tender/tender.h"

class RecordingTender : public Tender {
public:
    using Tender::Tender;

    std::vector<std::string> calls;
    std::deque<int16_t> cardResults;
    bool realFiling = false;  // the receipt is composed and filed as the register does
    bool realPreview = false;  // the stored ticket's receipt opens in the receipt window
    bool realCardWindow = false;
    std::function<void()> duringCard;
    std::function<void()> duringPrint;
    bool printFails = false;
    bool realPrinting = false;
    bool realDrawer = false;
    std::function<int64_t()> rowsNow;

protected:
    int16_t chargeCard(int slot) override {
        calls.push_back("card " + std::to_string(slot) + " " + rt::Format(st().DialogExchange.ChargeAmount, "0.00"));
        if (realCardWindow) {
            QDialog window(this);
            window.setObjectName("CardStandIn");
            ui::RunModal(window);
        }
        if (duringCard) duringCard();
        if (cardResults.empty()) return 1;
        const int16_t r = cardResults.front();
        cardResults.pop_front();
        return r;
    }
    void openDrawer() override {
        calls.push_back("drawer " + std::to_string(st().DialogExchange.DialogResult) + rows());
        if (realDrawer) Tender::openDrawer();
    }
    void printReceipt(int type) override {
        calls.push_back("print " + std::to_string(type) + rows());
        if (duringPrint) duringPrint();
        if (realPrinting) return Tender::printReceipt(type);
        st().DialogExchange.DialogResult = printFails ? 1 : 0;
    }
    void fileReceipt(int type, bool openTransaction) override {
        calls.push_back("file " + std::to_string(type) + (openTransaction ? " open" : rows()));
        if (realFiling) return Tender::fileReceipt(type, openTransaction);
        st().DialogExchange.DialogResult = 0;
    }
    void reversePaper() override { calls.push_back("reverse"); }
    void previewReceipt() override {
        calls.push_back("preview");
        if (realPreview) return Tender::previewReceipt();
        st().DialogExchange.DialogResult = 0;
    }

private:
    std::string rows() const { return rowsNow ? " rows " + std::to_string(rowsNow()) : ""; }
};
