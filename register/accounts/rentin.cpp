/*
 * Builds the turn-in window for either build and turns one product code at a time into six result
 * lines. Enter, the OK button and a mouse release in the code box all end in Text1_Click, which
 * hands the trimmed code to RentalTurnIn and copies the answer into Label2. The letter and digit
 * pads type into the same box. ShowRentin calls Form_Load before the modal loop, because the
 * colours and the position are set there and not in the constructor.
 */
#include "register/accounts/rentin.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/rentals.h"

Rentin::Rentin(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Rentin");
    setWindowTitle("Rental Turn-In");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* heading = new QLabel("Enter/Scan Product Code:", this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    const bool keyboard = st.Build == RegisterBuild::Keyboard;
    if (!keyboard) ui::On(Text1).KeyDown = [this](int& k, int s) { Text1_KeyDown(k, s); };
    ui::On(Text1).KeyPress = [this](int& k) { Text1_KeyPress(k); };
    Text1->installEventFilter(this);

    auto* frame = new QGroupBox("Results:", this);
    auto* results = new QGridLayout(frame);
    // Row i here is entry i of `shown` in Text1_Click, so the two lists must keep the same order
    // and length.
    const char* captions[6] = {"Product:", "Status:", "Customer:", "Date Due:", "Time Due:", "Reserved For:"};
    for (size_t i = 0; i < 6; ++i) {
        Label1[i] = new QLabel(captions[i], frame);
        Label2[i] = new QLabel(frame);
        Label2[i]->setObjectName(QString("Label2_%1").arg(i));
        results->addWidget(Label1[i], static_cast<int>(i), 0);
        results->addWidget(Label2[i], static_cast<int>(i), 1);
    }
    results->setColumnStretch(1, 1);

    // In the keyboard build vaBtn2 and vaBtn3 stay null, which is why the loop that stacks the
    // buttons tests each pointer.
    if (!keyboard) {
        vaBtn3 = touch::CommandButton(this, "OK");
        vaBtn2 = touch::CommandButton(this, "Erase");
        QObject::connect(vaBtn3, &QPushButton::clicked, this, [this] { vaBtn3_Click(); });
        QObject::connect(vaBtn2, &QPushButton::clicked, this, [this] { vaBtn2_Click(); });
    }
    vaBtn1 = touch::CommandButton(this, "Close");
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });

    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(Text1);
    left->addWidget(frame);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {vaBtn3, vaBtn2, vaBtn1})
        if (b) buttons->addWidget(b);
    buttons->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addLayout(left, 1);
    upper->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper);
    // keyboardForm finds the frame through the grid's parent and aligns labels already placed in
    // the grid, so it can only run after both are built.
    if (keyboard) {
        keyboardForm(results);
    } else {
        pads_ = new touch::TouchPads(this);
        top->addLayout(pads_->searchKeyboard(Letters1, Tnumber1, 44, 36, [this](int i) { Letters1_Click(i); },
                                             [this](int i) { Tnumber1_Click(i); }));
    }
}

bool Rentin::eventFilter(QObject* watched, QEvent* event) {
    // A click into the box processes the code typed so far.
    if (watched == Text1 && event->type() == QEvent::MouseButtonRelease) Text1_Click();
    // The release is passed on to the base class and not swallowed here, so the box can still
    // handle the click itself.
    return ui::Dialog::eventFilter(watched, event);
}

void Rentin::Form_Load() {
    adjustSize();
    suite::CenterFullScreen(static_cast<QWidget&>(*this), parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    touch::PaintBox(Text1, st_.StationSettings.BoxBackColour, st_.StationSettings.BoxTextColour, true);
    for (QLabel* l : Label2) touch::PaintText(l, st_.StationSettings.TextColour);
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
}

void Rentin::Text1_Click() {
    const std::string code = rt::Trim(Text1->text().toStdString());
    // A blank box is left alone: the previous item's results stay on the screen, and a click into
    // the empty box starts nothing.
    if (code.empty()) return;
    const TurnInLines lines = RentalTurnIn(st_, code);
    const std::string shown[6] = {lines.product, lines.status,  lines.customer,
                                  lines.dateDue, lines.timeDue, lines.reservedFor};
    // All six labels are rewritten each time, so a line that comes back empty wipes what the
    // previous item showed there.
    for (size_t i = 0; i < 6; ++i) Label2[i]->setText(QString::fromStdString(shown[i]));
    // After a failure the same code can be entered again without retyping; otherwise the empty,
    // focused box is ready for the next scan.
    if (!lines.keepCode) Text1->clear();
    Text1->setFocus();
}

void Rentin::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF5) {
        KeyCode = 0;
        vaBtn2_Click();
    }
}

void Rentin::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        // The character is zeroed before the handler runs, so it is already used up while the
        // turn-in is under way.
        KeyAscii = 0;
        Text1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        vaBtn1_Click();
    }
}

void Rentin::vaBtn1_Click() { done(QDialog::Rejected); }

void Rentin::vaBtn2_Click() {
    Text1->clear();
    Text1->setFocus();
}

void Rentin::vaBtn3_Click() { Text1_Click(); }

void Rentin::Letters1_Click(int index) {
    // A pad key must type into the code box even when the focus was elsewhere, such as on the
    // Close button. The pending events run first so that the focus change has settled before the
    // character is sent.
    Text1->setFocus();
    ui::DoEvents();
    touch::TypeLetter(Text1, index);
}

void Rentin::Tnumber1_Click(int index) {
    Text1->setFocus();
    ui::DoEvents();
    touch::TypeDigit(Text1, index);
}

void ShowRentin(RegisterState& st, QWidget* parent) {
    Rentin w(st, parent);
    w.Form_Load();
    ui::RunModal(w);
}
