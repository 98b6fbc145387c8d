#include "register/sales/wo.h"

#include <QVBoxLayout>

#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"

namespace {

constexpr const char* kCaptions[3] = {"Store Transaction and Print Work Order/Quote/Ticket  (F2)",
                                      "Store Transaction  (F3)", "Cancel"};
constexpr int16_t kResults[3] = {2, 3, -1};

}  // namespace

WO::WO(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("WO");
    KeyPreview = true;
    setWindowTitle("Open Transaction");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* column = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(kCaptions[i], this);
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        column->addWidget(b);
        vaBtn1[static_cast<size_t>(i)] = b;
    }
    adjustSize();
    ui::CenterFullScreen(*this);
}

void WO::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    const int key = KeyCode;
    KeyCode = 0;
    if (key == ui::vbKeyF2) vaBtn1_Click(0);
    if (key == ui::vbKeyF3) vaBtn1_Click(1);
    if (key == ui::vbKeyEscape) vaBtn1_Click(2);
}

void WO::vaBtn1_Click(int index) {
    if (index < 0 || index > 2) return;
    st_.DialogExchange.DialogResult = kResults[index];
    done(QDialog::Accepted);
}

void WO::reject() { vaBtn1_Click(2); }

int16_t ShowWO(RegisterState& st, QWidget* parent) {
    WO window(st, parent);
    ui::RunModal(window);
    return st.DialogExchange.DialogResult;
}
