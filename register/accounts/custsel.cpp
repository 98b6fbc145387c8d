/*
 * Lets the cashier enter a customer code or start a look-up by code, customer name or company
 * name. No button opens the next window itself: it stores a step in next_ and hides the dialog,
 * and once the modal run has ended ShowCustSel reads that step and opens the customer manager or
 * the look-up list. DialogExchange.LookupMode decides what OK reads, the code box at 0 and the
 * search box otherwise. A null pads_ marks the keyboard form, which takes its own branches for
 * placing, activating and searching.
 */
#include "register/accounts/custsel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/lookup.h"

namespace {

void Caption(QLabel* label, int32_t colour, bool enabled) {
    touch::PaintText(label, colour);
    label->setEnabled(enabled);
}

}  // namespace

CustSel::CustSel(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("CustSel");
    KeyPreview = true;
    setWindowTitle("Select or Add Customer");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);

    Label1 = new QLabel("Enter/Scan Customer Code:", this);
    Text1 = new QLineEdit(this);
    Command3 = touch::CommandButton(this, " &LookUp by Customer Code");
    command4 = touch::CommandButton(this, "Lookup By Customer &Name");
    command5 = touch::CommandButton(this, "LookUp by &Company Name");
    command1 = touch::CommandButton(this, "&OK");
    Command2 = touch::CommandButton(this, "&Cancel");
    Label4 = new QLabel("Lookup", this);
    touch::SetFont(Label4, 0, true);
    Label2 = new QLabel("Enter Search Characters:", this);
    Text2 = new QLineEdit(this);
    Label3 = new QLabel("Enter 1 or more characters to position lookup table,", this);
    Label5 = new QLabel("then press ENTER.", this);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    QObject::connect(command4, &QPushButton::clicked, this, [this] { command4_Click(); });
    QObject::connect(command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    // This branch returns before pads_ is created, and the later tests of pads_ rely on that to
    // tell the two forms apart.
    if (st.Build == RegisterBuild::Keyboard) {
        // The keyboard form: fixed places, the search part below the short height (custsel_keyboard.cpp).
        keyboardPlaces();
        Form_Load();
        return;
    }
    auto* code = new QGridLayout;
    code->addWidget(Label1, 0, 0);
    code->addWidget(Text1, 0, 1);
    auto* searches = new QHBoxLayout;
    searches->addWidget(Command3);
    searches->addWidget(command4);
    searches->addWidget(command5);
    auto* search = new QGridLayout;
    search->addWidget(Label4, 0, 0, 1, 3);
    search->addWidget(Label2, 1, 0);
    search->addWidget(Text2, 1, 1);
    search->addWidget(Label3, 2, 0, 1, 3);
    search->addWidget(Label5, 3, 0, 1, 3);
    auto* answer = new QHBoxLayout;
    answer->addStretch();
    answer->addWidget(command1);
    answer->addWidget(Command2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(code);
    top->addLayout(searches);
    top->addLayout(search);
    top->addLayout(answer);
    // Erase beside the answer buttons; the number keypad at the right, the letters at the bottom.
    pads_ = new touch::TouchPads(this);
    command6 = pads_->erase(touch::CommandButton(this, "&Erase"), [this] { Command6_Click(); });
    // Position 0 is ahead of the stretch, so Erase sits at the left edge, away from OK and Cancel
    // at the right.
    answer->insertWidget(0, command6);
    top->addLayout(pads_->searchKeyboard(Letters1, Tnumber1, 44, 36, [this](int i) { Letters1_Click(i); },
                                         [this](int i) { Tnumber1_Click(i); }));
    // Comes last because adjustSize measures the finished layout, keypads included.
    Form_Load();
}

CustSel::~CustSel() = default;

void CustSel::Form_Load() {
    if (!pads_) ui::Resize(*this, kKeyboardWidth, kShortHeight);
    else adjustSize();
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
}

void CustSel::Form_Activate() {
    // A modal window that it opened closing gives the activation back too: only a fresh showing resets.
    if (next_ != 0 || !isVisible()) return;
    if (!pads_) {
        keyboardActivate();
        return;
    }
    // 1.
    st_.DialogExchange.LookupMode = 0;
    // 1 while the code box takes the input; startSearch sets 2 for the search box.
    active_ = 1;
    // 2.
    for (QLineEdit* box : {Text1, Text2}) {
        touch::PaintText(box, st_.StationSettings.TextColour);
        box->clear();
    }
    // 3.
    Text1->setEnabled(true);
    // A search leaves this box disabled, read-only and without a focus policy, and the dialog may
    // be shown again, so all three are undone before setFocus.
    Text1->setReadOnly(false);
    Text1->setFocusPolicy(Qt::StrongFocus);
    Caption(Label1, kRed, true);
    Text2->setFocusPolicy(Qt::NoFocus);
    Text2->setEnabled(false);
    for (QLabel* l : {Label2, Label3, Label4, Label5}) l->setEnabled(false);
    Text1->setFocus();
    // 4.
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    // 5. The look-up list, ready for OK.
    if (!list_) list_ = std::make_unique<LookUp>(st_, parentWidget());
}

// Every caller passes a mode other than 0, which is what sends OK down the search path. On the
// touch form, pressing another search button only changes mode and caption: characters already in
// Text2 stay.
void CustSel::startSearch(int16_t mode, const char* caption) {
    if (!pads_) {
        startKeyboardSearch(mode, caption);
        return;
    }
    st_.DialogExchange.LookupMode = mode;
    Label4->setText(caption);
    // Emptied as soon as a search starts, so a Cancel from here on leaves no customer code behind.
    st_.CurrentCustomer.CustomerCode.clear();
    Text1->clear();
    Text1->setEnabled(false);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Caption(Label1, kDarkGrey, false);
    // Enabled before the setFocus below, since a disabled box cannot take the focus.
    Text2->setEnabled(true);
    Text2->setFocusPolicy(Qt::StrongFocus);
    for (QLabel* l : {Label2, Label3, Label4, Label5}) l->setEnabled(true);
    active_ = 2;
    Text2->setFocus();
}

void CustSel::command3_Click() { startSearch(-1, "Lookup by Customer Code"); }
void CustSel::command4_Click() { startSearch(-2, "Lookup by Customer Name"); }
void CustSel::Command5_Click() { startSearch(1, "Lookup by Company Name"); }

void CustSel::Command6_Click() {
    activeEdit()->clear();
    activeEdit()->setFocus();
}

void CustSel::command1_Click() {
    auto& d = st_.DialogExchange;
    if (d.LookupMode != 0) {
        // The search characters exactly as typed.
        st_.CurrentCustomer.CustomerCode = Text2->text().toStdString();
        // Both fields get the untrimmed text, and an empty search box still goes on to the list.
        d.LookupResult = st_.CurrentCustomer.CustomerCode;
        hideWindow(2);
        return;
    }
    st_.CurrentCustomer.CustomerCode = rt::Trim(Text1->text().toStdString());
    // OK on an empty code box counts as Cancel; the shared customer code has been overwritten with
    // the empty text by then.
    if (st_.CurrentCustomer.CustomerCode.empty()) {
        Command2_Click();
        return;
    }
    hideWindow(1);
}

void CustSel::Command2_Click() { hideWindow(0); }

// Takes 0 for Cancel, 1 for the customer manager and 2 for the look-up list. The dialog result is
// Accepted in each case, so only next_ tells them apart. It is set before done so that an
// activation arriving during the hiding does not reset the boxes for steps 1 and 2.
void CustSel::hideWindow(int next) {
    next_ = next;
    QDialog::done(QDialog::Accepted);
}

void CustSel::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
        case ui::vbKeyF5:
            // KeyCode keeps its value here, so F5 is not marked as handled.
            if (!pads_) break;  // no erase key in the keyboard build
            KeyCode = 0;
            Command6_Click();
            break;
        case ui::vbKeyF6: KeyCode = 0; command3_Click(); break;
        case ui::vbKeyF7: KeyCode = 0; command4_Click(); break;
        case ui::vbKeyF8: KeyCode = 0; Command5_Click(); break;
        case ui::vbKeyEscape: KeyCode = 0; Command2_Click(); break;
        default: break;
    }
}

void CustSel::Form_KeyPress(int& KeyAscii) {
    // Enter acts as OK from either box, so it also starts the look-up once search characters are
    // typed.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        command1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Command2_Click();
    }
}

void CustSel::Letters1_Click(int index) {
    QLineEdit* box = activeEdit();
    // Tapping a key can move the focus off the box; it is given back, and DoEvents lets that
    // change take effect before the letter is typed.
    box->setFocus();
    ui::DoEvents();
    touch::TypeLetter(box, index);
}

void CustSel::Tnumber1_Click(int index) {
    QLineEdit* box = activeEdit();
    box->setFocus();
    ui::DoEvents();
    touch::TypeDigit(box, index);
}

void CustSel::reject() {
    // A close from outside: Cancel.
    if (!isVisible()) {
        QDialog::reject();
        return;
    }
    // Ends in QDialog::done rather than in reject, so this does not call itself again.
    Command2_Click();
}

void CustSel::closeEvent(QCloseEvent* e) {
    // Qt's own close is refused; the title bar button goes through reject and thus through Cancel.
    e->ignore();
    reject();
}

// With an owner the hidden dialog is found again and reused; without one each call makes a new
// dialog that the caller must delete.
CustSel* LoadCustSel(RegisterState& st, QWidget* owner) {
    if (owner) {
        if (auto* w = owner->findChild<CustSel*>("CustSel", Qt::FindDirectChildrenOnly)) return w;
    }
    return new CustSel(st, owner);
}

void ShowCustSel(RegisterState& st, QWidget* owner) {
    std::unique_ptr<CustSel> own;
    CustSel* w = LoadCustSel(st, owner);
    // Without an owner the dialog is deleted on return, after the window opened below has
    // finished.
    if (!owner) own.reset(w);
    // Form_Activate does nothing while next_ is not 0, so a reused dialog would otherwise come up
    // with its old contents.
    w->next_ = 0;
    ui::RunModal(*w);
    const int next = w->next_;
    w->next_ = 0;
    if (next == 1) {
        ShowCstmrMngr(st, owner);
    } else if (next == 2) {
        // Taken out of the dialog, so the list ends with this block and a later activation
        // prepares a fresh one.
        std::unique_ptr<LookUp> list = std::move(w->list_);
        if (!list) list = std::make_unique<LookUp>(st, owner);
        RunLookUp(st, *list);
    } else {
        w->list_.reset();
    }
}
