// The consignment settlement window `Consign` ("Consignment Report") over office::ConsignmentDocument:
// the heading, reference number, date, consignor and address boxes, the preview and "&Print", "&Next",
// "Previou&s", "E&xit". Opened by the Utilities menu with the consignor code the user typed:
//
//   office::ShowConsign(st, printer, "SMITH", this);
#pragma once

#include "office/documents/consignment.h"
#include "office/documents/docwindow.h"

class Consign : public office::DocumentWindow {
public:
    Consign(OfficeState& st, prn::Printer& printer, std::string code, QWidget* parent = nullptr);
    ~Consign() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click(int index) override { doc_.Command1_Click(index); }
    void CloseWindow() override { reject(); }

    office::ConsignmentDocument& document() { return doc_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    office::ConsignmentDocument doc_;
    std::string code_;
    bool unloaded_ = false;
};

namespace office {
// Shows the settlement of `code` modally until the window closes.
void ShowConsign(OfficeState& st, prn::Printer& printer, const std::string& code, QWidget* owner);
}  // namespace office
