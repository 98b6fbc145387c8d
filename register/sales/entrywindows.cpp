/*
 * Builds the head of a line-entry window once, as children of that window, and refills it from the
 * current sale line whenever asked; both steps share the LineEntryHead pointers.
 */
#include "register/sales/entrywindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touchdialog.h"

LineEntryHead MakeLineEntryHead(QWidget* window, int width) {
    auto label = [window, width](int top, int points, bool bold) {
        auto* l = new QLabel(window);
        touch::SetFont(l, points, bold);
        ui::Move(*l, 150, top, width, 330);
        return l;
    };
    LineEntryHead head;
    head.code = label(120, 11, true);
    head.description = label(450, 11, false);
    head.prompt = label(840, 12, true);
    head.box = new QLineEdit(window);
    head.box->setObjectName("Text1");
    touch::SetFont(head.box, 16, head.box->font().bold());
    // The box ends at 1200 + 480 = 1680, so whatever stands below it must start lower.
    ui::Move(*head.box, 150, 1200, width, 480);
    return head;
}

size_t EntryLineSlot(const RegisterState& st) {
    const int line = st.TransHeader.CurrentLine;
    // Checked against the array size, not LineCount: 0, a negative line or kLineSlots itself gives
    // 0, which callers must treat as no line.
    return line >= 1 && line < kLineSlots ? static_cast<size_t>(line) : 0;
}

void ShowLineEntryHead(const RegisterState& st, const LineEntryHead& head) {
    const size_t l = EntryLineSlot(st);
    // The class name as selector, such as "QLabel { color: ... }", limits the colour to that kind
    // of widget; the prompt is left out.
    for (QWidget* w : {static_cast<QWidget*>(head.box), static_cast<QWidget*>(head.code),
                       static_cast<QWidget*>(head.description)})
        w->setStyleSheet(QString("%1 { color: %2; }")
                             .arg(w->metaObject()->className(), ui::ColorName(st.StationSettings.TextColour).c_str()));
    head.box->clear();
    head.code->setText(QString::fromStdString(l != 0 ? st.SaleLine.ProductCode[l] : std::string()));
    head.description->setText(QString::fromStdString(l != 0 ? st.SaleLine.DescriptionOne[l] : std::string()));
}

ui::ColorButton* EntryCommandButton(QWidget* window, const char* caption, int left, int top) {
    auto* b = new ui::ColorButton(caption, window);
    // An auto-default button in a dialog could be clicked by Enter typed in the box.
    b->setAutoDefault(false);
    ui::Move(*b, left, top, 1440, 600);
    return b;
}
