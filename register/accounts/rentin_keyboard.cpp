// The keyboard build's form of the rental turn-in window `Rentin`: the touch build's class without its
// keys, its OK and Erase buttons and its F5 key (no TouchPads is attached); Enter in the code box turns
// the item in. The six result lines stand 440 twips apart, the first 360 twips below the frame's top.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "platform/ui/geometry.h"
#include "register/accounts/rentin.h"

void Rentin::keyboardForm(QGridLayout* results) {
    auto* frame = static_cast<QGroupBox*>(results->parentWidget());
    frame->ensurePolished();
    const QMargins m = results->contentsMargins();
    results->setContentsMargins(m.left(), std::max(0, ui::tw(360) - frame->contentsRect().top()), m.right(),
                                m.bottom());
    results->setVerticalSpacing(0);
    for (int i = 0; i < 6; ++i) {
        results->setRowMinimumHeight(i, ui::tw(440));
        for (QLabel* l : {Label1[static_cast<size_t>(i)], Label2[static_cast<size_t>(i)]})
            results->setAlignment(l, Qt::AlignLeft | Qt::AlignTop);
    }
}
