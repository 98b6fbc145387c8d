/*
 * Makes one button of a numbered row, placed by its index and handing that index to the caller's
 * click function.
 */
#include "office/core/buttonrow.h"

#include "platform/ui/geometry.h"

namespace office {

QPushButton* RowButton(QWidget* parent, const std::string& name, int index, const char* caption,
                       const ButtonRowPlace& at, const std::function<void(int)>& click) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromStdString(name + "_" + std::to_string(index)));
    b->setAutoDefault(false);
    // With left 120 and step 1500, index 2 starts at 3120.
    ui::Move(*b, at.left + at.step * index, at.top, at.width, at.height);
    QObject::connect(b, &QPushButton::clicked, parent, [click, index] { click(index); });
    return b;
}

}  // namespace office
