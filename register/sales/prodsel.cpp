/*
 * Runs the product look-up chooser: a small modal window that takes search text and a look-up
 * mode, then opens the product list on top of itself. The window and the list work through
 * DialogExchange, where the mode, the search text, the pending flag and the returned codes live.
 * ShowProdSel opens the chooser, activation resets those fields from the settings and the entry
 * box, and OK stores the text and shows the list. A list that was hidden rather than finished is
 * kept, so Cancel first returns to it and only otherwise closes the chooser.
 */
#include "register/sales/prodsel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "common/posboth.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/accounts/lookupp.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"

// Any other setting, 0 included, falls back to product code: cell 2 gives -5 (SKU), while cell 9
// gives -3.
int16_t StartingLookupMode(uint8_t cell) {
    switch (cell) {
        case 1: return -4;
        case 2: return -5;
        case 3: return -6;
        default: return -3;
    }
}

std::string LookupModeCaption(int16_t mode) {
    switch (mode) {
        case -4: return "Lookup by Product Description";
        case -5: return "Lookup by Product SKU";
        case -6: return "Lookup by Product Open Indexed";
        default: return "Lookup by Product Code";
    }
}

// entryBox may be null, so each use tests it. It belongs to the caller and must outlive the
// window.
ProdSel::ProdSel(RegisterState& st, QLineEdit* entryBox, QWidget* parent)
    : ui::Dialog(parent), st_(st), entryBox_(entryBox) {
    setObjectName("ProdSel");
    KeyPreview = true;
    setWindowTitle("Product Lookup ");

    Text2 = new QLineEdit(this);
    Label2 = new QLabel("Enter Search Characters:", this);
    Label3 = new QLabel("Enter 1 or more characters to position lookup table,", this);
    Label5 = new QLabel("then press ENTER.", this);
    Label4 = new QLabel(this);
    touch::SetFont(Label4, 0, true);
    command3 = touch::CommandButton(this, "LookUp by Product &Code");
    command4 = touch::CommandButton(this, "LookUp by Product &Description");
    command5 = touch::CommandButton(this, "LookUp by &SKU");
    command6 = touch::CommandButton(this, "LookUp by Open Indexed");
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    QObject::connect(command4, &QPushButton::clicked, this, [this] { command4_Click(); });
    QObject::connect(command5, &QPushButton::clicked, this, [this] { command5_Click(); });
    QObject::connect(command6, &QPushButton::clicked, this, [this] { command6_Click(); });

    auto* search = new QGridLayout;
    search->addWidget(Label2, 0, 0);
    search->addWidget(Text2, 0, 1);
    search->addWidget(Label3, 1, 0, 1, 3);
    search->addWidget(Label5, 2, 0, 1, 3);
    search->addWidget(Label4, 3, 0, 1, 3);
    auto* modes = new QGridLayout;
    modes->addWidget(command3, 0, 0);
    modes->addWidget(command4, 0, 1);
    modes->addWidget(command5, 1, 0);
    modes->addWidget(command6, 1, 1);
    auto* answer = new QHBoxLayout;
    answer->addStretch();
    answer->addWidget(command1);
    answer->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(search);
    top->addLayout(modes);
    top->addLayout(answer);
    // Only this build sets pads_, which is why the F5 key tests it before use.
    if (st.Build == RegisterBuild::Touch) {
        // The touch build's Erase button beside the search box, and its keys under the buttons, every key
        // the same touch size whatever its caption; SPACE takes two places.
        pads_ = new touch::TouchPads(this);
        command7 = pads_->erase(touch::CommandButton(this, "&Erase"), [this] { command7_Click(); });
        search->addWidget(command7, 0, 2);
        top->addLayout(pads_->searchKeyboard(Letters1, Tnumber1, 38, 32, [this](int i) { Letters1_Click(i); },
                                             [this](int i) { Tnumber1_Click(i); }));
    }

    // Comes last because the window is sized from the finished layout, touch keys included, before
    // it is centred.
    Form_Load();
}

ProdSel::~ProdSel() { dropList(); }

void ProdSel::Form_Load() {
    adjustSize();
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
}

// Activation overwrites the mode and search text and empties the returned codes. The closing_ test
// keeps a late activation from wiping the codes while the window is on its way out.
void ProdSel::Form_Activate() {
    if (closing_) return;
    // 1. The station's text colour in the search box.
    touch::PaintText(Text2, st_.StationSettings.TextColour);
    // 2. The starting mode.
    chooseMode(StartingLookupMode(st_.Settings.cell(SysDefCell::DefaultLookup)));
    // 3. What the entry box holds becomes the search text.
    if (entryBox_ && !entryBox_->text().isEmpty()) {
        Text2->setText(entryBox_->text());
        // Selected, so that the first character typed replaces the carried-over text.
        Text2->selectAll();
    } else {
        Text2->clear();
    }
    // 4. No codes handed back yet.
    for (std::string& c : st_.DialogExchange.ProdSelCodes) c.clear();
    // 5. The touch keys' colours.
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    Text2->setFocus();
}

// Only records the mode; no search runs until OK. The focus goes back to the search box because
// pressing a mode button can take it away.
void ProdSel::chooseMode(int16_t mode) {
    st_.DialogExchange.LookupMode = mode;
    Label4->setText(QString::fromStdString(LookupModeCaption(mode)));
    Text2->setFocus();
}

void ProdSel::command3_Click() { chooseMode(-3); }
void ProdSel::command4_Click() { chooseMode(-4); }
void ProdSel::command5_Click() { chooseMode(-5); }
void ProdSel::command6_Click() { chooseMode(-6); }

void ProdSel::command7_Click() {
    Text2->clear();
    Text2->setFocus();
}

void ProdSel::command1_Click() {
    // What was typed in the entry box has become the search text.
    if (entryBox_) entryBox_->clear();
    // Must be set before showList, which keeps a copy for a later return to the list. Empty text
    // is passed on as it is.
    st_.DialogExchange.LookupResult = Text2->text().toStdString();
    showList();
}

void ProdSel::command2_Click() {
    if (st_.DialogExchange.LookupPending == 1 && list_) {
        // The list that Search hid comes back as it was, with its tags.
        st_.DialogExchange.LookupPending = 0;
        // The mode keys may have changed the shared mode while the list was hidden. For example, a
        // list opened in mode -5, then F3 (-3), then Esc: -5 is put back, so the list and its mode
        // agree.
        st_.DialogExchange.LookupMode = listMode_;
        st_.DialogExchange.LookupResult = listText_;
        list_->resumeAsItWas();
        showList();
        return;
    }
    st_.DialogExchange.LookupPending = 0;
    closing_ = true;
    dropList();
    QDialog::done(QDialog::Rejected);
}

// Creates the list on first use and shows the same one again while it is merely hidden.
void ProdSel::showList() {
    if (!list_) {
        list_ = std::make_unique<lookupP>(st_, this);
        // The list's end closes the chooser too, so control goes straight back to its opener.
        list_->Terminated = [this] {
            closing_ = true;
            QDialog::done(QDialog::Accepted);
        };
    }
    st_.DialogExchange.LookupPending = 0;  // shown: no longer hidden
    listMode_ = st_.DialogExchange.LookupMode;
    listText_ = st_.DialogExchange.LookupResult;
    ui::RunModal(*list_);
    // Tested again because a close during the modal run may already have dropped the list. An
    // unloaded list is destroyed; a hidden one stays for Cancel.
    if (list_ && list_->unloaded()) list_.reset();
}

// Clears the pending flag along with the list, so that no flag is left pointing to a list that is
// gone.
void ProdSel::dropList() {
    if (!list_) return;
    list_.reset();
    st_.DialogExchange.LookupPending = 0;
}

// A handled key is zeroed before its action runs, since the action may open or close a window.
// Other keys pass through unchanged.
void ProdSel::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
        case ui::vbKeyF3: KeyCode = 0; command3_Click(); break;
        case ui::vbKeyF4: KeyCode = 0; command4_Click(); break;
        case ui::vbKeyF6: KeyCode = 0; command5_Click(); break;
        case ui::vbKeyF7: KeyCode = 0; command6_Click(); break;
        case ui::vbKeyF5:
            if (pads_ && pads_->EraseKey(KeyCode)) KeyCode = 0;
            break;
        case ui::vbKeyEscape: KeyCode = 0; command2_Click(); break;
        default: break;
    }
}

void ProdSel::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        command1_Click();
    } else if (KeyAscii == 27) {
        // Esc has already acted as Cancel on key down, so its character is only swallowed here.
        KeyAscii = 0;
    }
}

void ProdSel::Letters1_Click(int index) {
    Text2->setFocus();
    touch::TypeLetter(Text2, index);
}

void ProdSel::Tnumber1_Click(int index) {
    Text2->setFocus();
    // Lets queued events, such as those of the focus change, run before the digit is typed.
    ui::DoEvents();
    touch::TypeDigit(Text2, index);
}

void ProdSel::reject() {
    // Esc is the window's own key; what reaches here is a close from outside: the chooser goes and
    // hands nothing back.
    if (closing_) {
        // Closing is already under way, so the codes are left as they are.
        QDialog::reject();
        return;
    }
    closing_ = true;
    dropList();
    for (std::string& c : st_.DialogExchange.ProdSelCodes) c.clear();
    QDialog::done(QDialog::Rejected);
}

void ProdSel::closeEvent(QCloseEvent* e) {
    // The event is refused so that the window ends through reject, which drops the list and clears
    // the codes.
    e->ignore();
    reject();
}

void ShowProdSel(RegisterState& st, QLineEdit* entryBox, QWidget* parent, bool singleProduct) {
    // Set before the window opens: here DialogResult carries the single-product request in, 1 for
    // one product and 0 otherwise.
    st.DialogExchange.DialogResult = singleProduct ? 1 : 0;
    ProdSel chooser(st, entryBox, parent);
    ui::RunModal(chooser);
}

