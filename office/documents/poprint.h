// The purchase-order window `POPrint` ("Purchase Order") over office::PurchaseOrderDocument: the heading,
// number, date, vendor code and five address boxes, the preview, "&Print" and "E&xit". Opened by the
// grid window's purchase-order menu after the dialog "Print Purchase Order":
//
//   office::ShowPOPrint(st, printer, this);    // FormArgs.ModeWord holds the hand-back afterwards
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "office/documents/purchaseorder.h"
#include "platform/ui/form.h"

class POPrint : public ui::Dialog, public office::DocumentScreen {
public:
    POPrint(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);
    ~POPrint() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click(int index) { doc_.Command1_Click(index); }

    // DocumentScreen
    void SetPreview(const std::string& text) override;
    std::string BoxText(int index) const override;
    void SetBoxText(int index, const std::string& text) override;
    void SetHeadingLabel(const std::string& code) override;
    void SetButtonsEnabled(bool print, bool exit) override;
    void LetEventsRun() override;
    void CloseWindow() override;
    void ShowCopiesFrame(bool) override {}
    std::string CopiesText() const override { return ""; }
    void SetCopiesText(const std::string&) override {}

    std::array<QLineEdit*, 18> Text2{};
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    std::array<QLabel*, 6> Label4{};
    QPlainTextEdit* RText1 = nullptr;
    std::array<QPushButton*, 4> Command1{};  // 0 "&Print" and 3 "E&xit"; 1 and 2 stay empty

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
