// The address offsets window `addoff`: the horizontal and vertical offset of one printed address position
// (FormArgs.ModeWord: 0 purchase orders, 1 labels, 2 A/R statements, 3 consignment reports), each a box
// and a scroll bar that clamp each other; OK stores both in SptOnlyData as whole twips (sptdata.tvy gets
// them when the office closes), Cancel and the close box store nothing.
//
//   st.FormArgs.ModeWord = 1;
//   office::ShowAddOff(st, this);
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/offsetbox.h"

namespace office {
struct AddressOffsetMode;
}

class addoff : public ui::Dialog {
public:
    addoff(OfficeState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel
    void command3_Click();  // Zero Twips

    ui::OffsetPair Offsets;
    QLineEdit* Text1;   // horizontal
    QLineEdit* Text2;   // vertical
    QScrollBar* HScroll1;
    QScrollBar* VScroll1;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    ui::Frame3D* Frame1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;

private:
    OfficeState& st_;
    const office::AddressOffsetMode* mode_ = nullptr;
};

namespace office {
// Shows the offsets window of FormArgs.ModeWord modally until it closes.
void ShowAddOff(OfficeState& st, QWidget* owner);
}  // namespace office
