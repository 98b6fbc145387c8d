/*
 * Builds the fixed-size window that edits the two printer offsets, and moves them between its
 * boxes and the label settings in memory. Form_Load copies the settings into the offset pair, so
 * it has to run before the boxes mean anything. Nothing flows back until Command1_Click stores
 * both values and closes. The settings are reached through a reference, so the LabelState must
 * outlive the window.
 */
#include "labels/form2.h"

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

namespace labels {

// The pieces are joined without a separator, so each one after the first has to begin with its own
// space.
std::string PrinterAdjustmentsText() {
    static constexpr const char* kPieces[] = {
        "Differences in individual printers may cause small variations in",
        " printing locations.  You may adjust for those small variations",
        " by assigning a twip value to the vertical and/or horizonal printing locations.",
        "  There are 1440 twips to an inch.  Negitive twips move",
        " printing up and to the left, while positive twips move the",
        " printing down and to the right.",
    };
    std::string text;
    for (const char* piece : kPieces) text += piece;
    return text;
}

}  // namespace labels

Form2::Form2(LabelState& st)
    : ui::Window(nullptr), offsets(this, {-1440, 2880}, {-1440, 2880}, {-1440, 2880}), st_(st) {
    setObjectName("Form2");
    setWindowTitle("Printer Adjustments");
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    ui::Resize(*this, 7380, 4245);
    setFixedSize(size());
    // These four pointers name controls the offset pair already holds; no new widgets are made for
    // them, so a change through either name reaches the same box or bar.
    Text1 = offsets.horizontal.box();
    HScroll1 = offsets.horizontal.bar();
    Text2 = offsets.vertical.box();
    VScroll1 = offsets.vertical.bar();
    ui::Move(*Text2, 720, 1200, 615, 375);
    for (QLineEdit* box : {Text1, Text2}) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel3D1 = new QFrame(this);
    Panel3D1->setFrameShape(QFrame::Panel);
    Panel3D1->setFrameShadow(QFrame::Sunken);
    ui::Move(*Panel3D1, 240, 2160, 6888, 1692);
    Text3 = new QPlainTextEdit(this);
    Text3->setFrameShape(QFrame::NoFrame);
    Text3->setReadOnly(true);
    Text3->setStyleSheet("background: transparent;");
    QFont small = Text3->font();
    small.setPointSizeF(8.25);
    Text3->setFont(small);
    Text3->document()->setDocumentMargin(0);
    // "Vertical Adjustment:" takes two lines in its narrower place, as "Horizonal Adjustment:" does.
    offsets.Label5->setWordWrap(true);
    ui::Move(*Text3, 480, 2640, 6495, 1095);
    auto button = [this](const char* text, int top, void (Form2::*handler)()) {
        auto* b = new QPushButton(text, this);
        ui::Move(*b, 5880, top, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    Command1 = button("OK", 240, &Form2::Command1_Click);
    Command2 = button("Cancel", 840, &Form2::Command2_Click);
    Command3 = button("Zero Twips", 1440, &Form2::Command3_Click);
}

void Form2::Form_Load() {
    suite::CenterForm(*this);
    const QColor back = ui::ToQColor(st_.LabelSettings.EntryBoxColour);
    for (QLineEdit* box : {Text1, Text2})
        box->setStyleSheet(QString("background-color: %1; color: white;").arg(back.name()));
    offsets.horizontal.setText(rt::Str(st_.LabelSettings.HorizontalOffset));
    offsets.vertical.setText(rt::Str(st_.LabelSettings.VerticalOffset));
    Text3->setPlainText(QString::fromStdString(labels::PrinterAdjustmentsText()));
}

void Form2::Command1_Click() {
    LabelSettingsRecord& s = st_.LabelSettings;
    // The range given to the pair in the constructor, -1440 to 2880, fits in the 16 bits of the
    // settings fields.
    const auto h = static_cast<int16_t>(offsets.horizontal.twips());
    const auto v = static_cast<int16_t>(offsets.vertical.twips());
    // The comparison must come before the two assignments, because afterwards the values would
    // match and no change would be flagged. OK with unchanged numbers leaves the flag as it was.
    if (h != s.HorizontalOffset || v != s.VerticalOffset) st_.SettingsChangedByUser = true;
    s.HorizontalOffset = h;
    s.VerticalOffset = v;
    close();
}

void Form2::Command2_Click() { close(); }

// Works on the pair alone: the settings keep their offsets until OK, so Cancel can still follow.
void Form2::Command3_Click() { offsets.zero(); }
