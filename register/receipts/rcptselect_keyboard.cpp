// The keyboard build's form of the Modify Receipt window `Rcptselect`: the copies typed into the box Text1
// where the touch window has its list and the arrows beside it. Entering the box selects its text and
// highlights it; leaving it checks the entry (1 to 99, anything else becomes 1) and stores it in the
// copies cell of the current layout. The check runs when the focus moves to another control, so a click
// on a button, Enter (which moves the focus to OK first) and F2 to F4 all store what was typed before
// they act, and a button set off while the box still has the focus checks it first.
#include <QLineEdit>
#include <string>

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touchdialog.h"
#include "register/receipts/rcptselect.h"

namespace {

constexpr int kBoxLeft = 4740, kBoxTop = 480, kBoxWidth = 1200, kBoxHeight = 360;

}  // namespace

void Rcptselect::keyboardForm() {
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setAlignment(Qt::AlignRight);
    ui::Move(*Text1, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    Text1->setToolTip("1 to 99");
    auto* hint = new QLabel("1 to 99", this);
    ui::Move(*hint, kBoxLeft, kBoxTop + 420, 1500, 300);
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
}

void Rcptselect::Text1_GotFocus() {
    Text1->selectAll();
    touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
}

void Rcptselect::Text1_LostFocus() {
    std::string text = Text1->text().toStdString();
    suite::CleanMoneyText(text);
    const double value = rt::Val(text);
    const bool inRange = value >= 1 && value <= 99;
    Text1->setText(inRange ? QString::fromStdString(text) : QStringLiteral("1"));
    setCell(copiesCell(), inRange ? rt::CInt(value) : 1);
    touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    resetdefaults();
}
