/*
 * Builds the menu of past-transaction actions and carries out the window requests of the flows
 * behind it. Clicks and function keys meet in vaBtn1_Click, which hands the button's index to
 * RecallPress; its result, if there is one, goes into DialogExchange.DialogResult and closes the
 * menu. The captions, the key names, the key switch and RecallPress share one numbering, so a new
 * or moved choice has to be changed in all of them. RecallWindows passes each request on to a
 * window opener or to the sales window.
 */
#include "register/sales/recall.h"

#include "register/accounts/lookup.h"

#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/cr.h"
#include "register/sales/salesflows.h"
#include "register/sales/tpast.h"

namespace {

// One entry shorter than kKeys: Cancel has no caption, and the constructor leaves its loop at
// index 7 before it would read past the end here.
const char* const kCaptions[7] = {
    "Recall An Open Transaction  (F2)",
    "Reprint The Last Sales Receipt  (F3)",
    "View Or Reprint A Past Sales Receipt  (F4)",
    "Void, Then Restore The Last Transaction  (F5)",
    "Void the Last Transaction  (F7)",
    "Void A Past Transaction  (F8)",
    "Sales Return From A Past Transaction  (F9)",
};
const char* const kKeys[8] = {"F2", "F3", "F4", "F5", "F7", "F8", "F9", "Cancel"};

}  // namespace

Recall::Recall(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Recall");
    setWindowTitle("ReCall Past Transactions");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    KeyPreview = true;
    constexpr int kHeight = 600, kGap = 180, kTop = 420;
    // The lower edge of the eighth button: 420 + 7 × 780 + 600 = 6480. The window becomes 6900
    // high and the frame 6660, so both follow when a height or gap is changed.
    const int bottom = kTop + 7 * (kHeight + kGap) + kHeight;
    ui::Resize(*this, 7080, bottom + 420);
    Frame1 = new ui::Frame3D("Recall Options:", this);
    ui::Move(*Frame1, 120, 60, 6840, bottom + 180);
    for (int i = 0; i < 8; ++i) {
        // Each button stands 180 twips below the one before.
        const int top = kTop + i * (kHeight + kGap);
        auto* b = new ui::ColorButton(kKeys[i], this);
        b->setAutoDefault(false);
        touch::SetFont(b, 10, true);
        ui::Move(*b, 300, top, 1200, kHeight);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        vaBtn1[static_cast<size_t>(i)] = b;
        if (i == 7) break;
        auto* l = new QLabel(kCaptions[i], this);
        touch::SetFont(l, 10, true);
        ui::Move(*l, 1620, top + 30, 5220, kHeight - 60);
        Label1[static_cast<size_t>(i)] = l;
    }
}

void Recall::Form_Activate() {
    // Sequence 0 already counts as a last transaction; only a negative number means there is none.
    const bool last = st_.Numbering.LastSequence >= 0;
    for (int i : {3, 4}) {
        vaBtn1[static_cast<size_t>(i)]->setEnabled(last);
        Label1[static_cast<size_t>(i)]->setEnabled(last);
    }
}

void Recall::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    int button = -1;
    switch (KeyCode) {
    case ui::vbKeyF2: button = 0; break;
    case ui::vbKeyF3: button = 1; break;
    case ui::vbKeyF4: button = 2; break;
    case ui::vbKeyF5: button = 3; break;
    case ui::vbKeyF7: button = 4; break;
    case ui::vbKeyF8: button = 5; break;
    case ui::vbKeyF9: button = 6; break;
    case ui::vbKeyEscape: button = 7; break;
    default: break;
    }
    // Cleared for unknown keys too, so nothing typed here travels on to a control.
    KeyCode = 0;
    if (button >= 0) vaBtn1_Click(button);
}

void Recall::Form_KeyPress(int& KeyAscii) { KeyAscii = 0; }

void Recall::vaBtn1_Click(int index) {
    const std::optional<int16_t> result = RecallPress(st_, index);
    // Without a result the menu stays open and DialogResult keeps its value, so the operator can
    // choose again.
    if (!result) return;
    st_.DialogExchange.DialogResult = *result;
    // A caller can tell a cancel either by the negative DialogResult or by the rejected dialog.
    done(*result < 0 ? QDialog::Rejected : QDialog::Accepted);
}

void ShowRecall(RegisterState& st, QWidget* owner) {
    Recall w(st, owner);
    suite::CenterFullScreen(w, owner ? ui::Top(*owner->window()) : 0);
    ui::RunModal(w);
}

// ---- the windows of the flows ----

RecallWindows::RecallWindows(RegisterState& st, CR* owner) : st_(st), cr_(*owner), owner_(owner) {}

void RecallWindows::Recall() { ShowRecall(st_, owner_); }

void RecallWindows::TPast() { ShowTPast(st_, owner_); }

std::string RecallWindows::OpenTransactionList() {
    // The flow has set the list's mode (-8) and emptied its search text.
    ShowLookUp(st_, owner_);
    return st_.DialogExchange.LookupResult;
}

int16_t RecallWindows::PastReceipt() { return ShowReceiptWindow(st_, cr_.devices(), owner_); }

void RecallWindows::ReprintLast() { cr_.PrintLastReceipt(); }
