/*
 * Builds the controls of a document window from a DocumentLayout and gives the document simple
 * calls to read and fill them. Positions are fixed here except for the address boxes, column
 * heads, preview and buttons, which the layout places. Button clicks go to the derived window's
 * Command1_Click with the button's index. The controls are children of the window, so Qt deletes
 * them with it.
 */
#include "office/documents/docwindow.h"

#include <algorithm>

#include "office/documents/previewbox.h"
#include "platform/ui/captions.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

namespace office {

DocumentWindow::DocumentWindow(const DocumentLayout& layout, QWidget* parent) : ui::Dialog(parent) {
    setObjectName(layout.name);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::Move(*this, 0, 0, 9030, 5955);
    for (int i = 0; i < layout.boxes; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString("Text2_%1").arg(i));
        // Boxes 0 to 9 form the left column, and 10 to 12 use the same 405 pitch as Label1 to
        // Label3 to stay level with them. From 13 on they are address lines: box 15 sits two
        // pitches below addressTop.
        if (i < 10) ui::Move(*box, 270, 90 + 315 * i, 2355, 285);
        else if (i < 13) ui::Move(*box, 6480, 90 + 405 * (i - 10), 2355, 285);
        else ui::Move(*box, layout.addressLeft, layout.addressTop + layout.addressPitch * (i - 13), 3165, 285);
        Text2.push_back(box);
    }
    QLabel** labels[] = {&Label1, &Label2, &Label3};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(layout.captions[static_cast<size_t>(i)], this);
        (*labels[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(**labels[i], 4500, 90 + 405 * i, 1900, 285);
    }
    Label5 = new QLabel("Heading Code:", this);
    Label5->setStyleSheet("color: #000080;");
    Label5->setAlignment(Qt::AlignCenter);
    ui::Move(*Label5, 2745, 225, 1500, 255);
    Label6 = new QLabel(this);
    Label6->setObjectName("Label6");
    Label6->setAlignment(Qt::AlignCenter);
    ui::Move(*Label6, 2745, 495, 1500, 255);
    // Each heading has the room up to the next one (a long heading stays whole).
    for (size_t i = 0; i < layout.heads.size(); ++i) {
        const auto& [caption, x] = layout.heads[i];
        auto* l = new QLabel(caption, this);
        // Heads at 300 and 1500 leave 1500 - 300 - 45 = 1155 for the first. The last head has no
        // neighbour and gets headWidth, which is also the least width of the others.
        const int room = i + 1 < layout.heads.size() ? layout.heads[i + 1].second - x - 45 : layout.headWidth;
        ui::Move(*l, x, 3465, std::max(layout.headWidth, room), 225);
        Label4.push_back(l);
    }
    RText1 = MakePreviewBox(this);
    ui::Move(*RText1, layout.previewLeft, layout.previewTop, layout.previewWidth, layout.previewHeight);
    static const char* const kButtons[] = {"&Print", "&Next", "Previou&s", "E&xit"};
    // The index picks both the caption and the slot in Command1, so it must be 0 to 3. Each layout
    // must list 3, because SetButtonsEnabled uses Exit without a null check.
    for (const auto& [i, y] : layout.buttons) {
        auto* b = new QPushButton(kButtons[i], this);
        b->setObjectName(QString("Command1_%1").arg(i));
        // Otherwise Enter in one of the text boxes could press a button of the dialog.
        b->setAutoDefault(false);
        ui::Move(*b, 7155, y, 1230, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    ui::FitCaptions(*this);
}

void DocumentWindow::SetPreview(const std::string& text) { RText1->setPlainText(ui::Q(text)); }
// An index outside the layout's boxes, a negative one included, makes at() throw
// std::out_of_range.
std::string DocumentWindow::BoxText(int index) const { return Text2.at(static_cast<size_t>(index))->text().toStdString(); }
void DocumentWindow::SetBoxText(int index, const std::string& text) {
    Text2.at(static_cast<size_t>(index))->setText(ui::Q(text));
}
void DocumentWindow::SetHeadingLabel(const std::string& code) { Label6->setText(ui::Q(code)); }
void DocumentWindow::SetButtonsEnabled(bool printNextPrevious, bool exit) {
    for (size_t i = 0; i < 3; ++i)
        if (Command1[i]) Command1[i]->setEnabled(printNextPrevious);
    Command1[3]->setEnabled(exit);
}
void DocumentWindow::LetEventsRun() { ui::DoEvents(); }

}  // namespace office
