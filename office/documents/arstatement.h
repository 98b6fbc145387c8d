// The statement window `ARStatement` ("A/R Statements"): the heading, top and address boxes, the body
// preview and the Print, Next, Previous and Exit buttons over office::StatementDocument, and in range
// mode the copies frame. Opened by the A/R window:
//
//   office::ShowARStatement(st, printer, {false, "C1001", ""}, this);
#pragma once

#include <array>

#include "office/documents/docwindow.h"
#include "office/documents/statement.h"
#include "platform/ui/controls.h"

class ARStatement : public office::DocumentWindow {
public:
    ARStatement(OfficeState& st, prn::Printer& printer, const office::StatementArgs& args, QWidget* parent = nullptr);
    ~ARStatement() override;

    void Form_Load();
    void Form_Unload();
    void Command1_Click(int index) override { doc_.Command1_Click(index); }
    void Command2_Click(int index) { doc_.Command2_Click(index); }

    // DocumentScreen: the copies frame
    void CloseWindow() override;
    void ShowCopiesFrame(bool shown) override;
    std::string CopiesText() const override;
    void SetCopiesText(const std::string& text) override;

    ui::Frame3D* Frame1 = nullptr;
    QLabel* Num = nullptr;
    QLineEdit* Text3 = nullptr;
    std::array<QPushButton*, 2> Command2{};

    office::StatementDocument& document() { return doc_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    office::StatementDocument doc_;
    office::StatementArgs args_;
    bool unloaded_ = false;
};

namespace office {
// Shows the statement window modally until it closes.
void ShowARStatement(OfficeState& st, prn::Printer& printer, const StatementArgs& args, QWidget* owner);
}  // namespace office
