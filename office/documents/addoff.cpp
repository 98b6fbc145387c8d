/*
 * Lets the user edit the horizontal and vertical offset of one printed address position. Form_Load
 * picks the position from FormArgs.ModeWord and fills the boxes from SptOnlyData; the values then
 * live in the controls until OK writes them back. The position is held as a mode whose pointers to
 * members say which two fields are read and written, so one window serves them all.
 */
#include "office/documents/addoff.h"

#include <QFont>

#include "office/documents/offsets.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

// Offsets is declared ahead of the box and bar pointers and so is built first; they are taken from
// it and would be invalid if the members were reordered.
addoff::addoff(OfficeState& st, QWidget* parent)
    : ui::Dialog(parent),
      Offsets(this, {office::kOffsetBarLow, office::kOffsetBarHigh}, {office::kOffsetBarLow, office::kOffsetBarHigh},
              {office::kOffsetBarLow, office::kOffsetBarHigh}),
      Text1(Offsets.horizontal.box()),
      Text2(Offsets.vertical.box()),
      HScroll1(Offsets.horizontal.bar()),
      VScroll1(Offsets.vertical.bar()),
      st_(st) {
    setObjectName("addoff");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    ui::Resize(*this, 7380, 4410);
    Text1->setObjectName("Text1");
    Text2->setObjectName("Text2");
    for (QLineEdit* box : {Text1, Text2}) box->setStyleSheet("QLineEdit { color: white; background: #0000ff; }");
    const char* captions[] = {"OK", "Cancel", "Zero Twips"};
    // The addresses of the member pointers, so the loop can create each button and store it in its
    // own member.
    QPushButton** buttons[] = {&Command1, &Command2, &Command3};
    // Auto-default is turned off because Qt would otherwise let Enter in one of the boxes press a
    // button.
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QPushButton(captions[i], this);
        (*buttons[i])->setObjectName(QString("Command%1").arg(i + 1));
        (*buttons[i])->setAutoDefault(false);
        // The buttons stand 600 twips apart, with their tops at 240, 840 and 1440.
        ui::Move(**buttons[i], 5880, 240 + 600 * i, 1215, 375);
    }
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    Frame1 = new ui::Frame3D("Instructions", this);
    Frame1->setStyleSheet("QGroupBox { color: #ff0000; }");
    ui::Move(*Frame1, 240, 2340, 6885, 1905);
    Text3 = new QPlainTextEdit(this);
    Text3->setObjectName("Text3");
    Text3->setFrameShape(QFrame::NoFrame);
    Text3->setReadOnly(true);
    ui::Move(*Text3, 420, 2700, 6525, 1305);
}

void addoff::Form_Load() {
    ui::CenterForm(*this);
    mode_ = office::AddressOffsets(st_.FormArgs.ModeWord);
    // With no mode for this ModeWord the window keeps its starting state, and OK later stores
    // nothing.
    if (!mode_) return;
    setWindowTitle(ui::Q(mode_->caption));
    // The limits must be set before the boxes are filled, because filling clamps to whatever
    // limits are in force.
    Offsets.horizontal.setLimits({mode_->leftLow, mode_->leftHigh});
    Offsets.vertical.setLimits({mode_->topLow, mode_->topHigh});
    // Filling a box runs its rule: the value is clamped and the bar moves.
    Offsets.horizontal.setText(std::to_string(st_.SptOnlyData.*mode_->left));
    Offsets.vertical.setText(std::to_string(st_.SptOnlyData.*mode_->top));
    Text3->setPlainText(ui::Q(mode_->instructions));
}

void addoff::Command1_Click() {
    if (mode_) {
        // The cast narrows to the 16-bit fields of SptOnlyData, so the mode's limits have to stay
        // within -32768 to 32767.
        st_.SptOnlyData.*mode_->left = static_cast<int16_t>(Offsets.horizontal.twips());
        st_.SptOnlyData.*mode_->top = static_cast<int16_t>(Offsets.vertical.twips());
    }
    accept();
}

void addoff::Command2_Click() { reject(); }

// Changes only the controls; the stored offsets stay as they are until OK.
void addoff::command3_Click() { Offsets.zero(); }

namespace office {

void ShowAddOff(OfficeState& st, QWidget* owner) {
    addoff w(st, owner);
    // Form_Load is not run by the constructor, so it must be called here before the window is
    // shown. FormArgs.ModeWord has to be set by then.
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
