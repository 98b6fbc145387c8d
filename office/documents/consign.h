// The consignment settlement window `Consign` ("Consignment Report") over office::ConsignmentDocument:
// the heading, reference number, date, consignor and address boxes, the preview and "&Print", "&Next",
// "Previou&s", "E&xit". Opened by the Utilities menu with the consignor code the user typed:
//
//   office::ShowConsign(st, printer, "SMITH", this);
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "office/documents/consignment.h"
#include "platform/ui/form.h"

class Consign : public ui::Dialog, public office::DocumentScreen {
public:
    Consign(OfficeState& st, prn::Printer& printer, std::string code, QWidget* parent = nullptr);
    ~Consign() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click(int index) { doc_.Command1_Click(index); }

    // DocumentScreen
    void SetPreview(const std::string& text) override;
    std::string BoxText(int index) const override;
    void SetBoxText(int index, const std::string& text) override;
    void SetHeadingLabel(const std::string& code) override;
    void SetButtonsEnabled(bool printNextPrevious, bool exit) override;
    void LetEventsRun() override;
    void CloseWindow() override;
    void ShowCopiesFrame(bool) override {}
    std::string CopiesText() const override { return ""; }
    void SetCopiesText(const std::string&) override {}

    std::array<QLineEdit*, 17> Text2{};
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    std::array<QLabel*, 4> Label4{};
    QPlainTextEdit* RText1 = nullptr;
    std::array<QPushButton*, 4> Command1{};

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
