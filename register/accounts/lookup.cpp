/*
 * Shows a modal pick list and leaves the choice in the shared register state. Form_Activate loads
 * the rows that DialogExchange.LookupMode asks for, followSelection keeps the read-only boxes on
 * the current row, and OK and Cancel both finish in unload. The choice goes to
 * CurrentCustomer.CustomerCode in the customer modes and to LookupResult in the others, with an
 * amount added in mode -7; mode -8 also lets a row be deleted. The mode is read again from the
 * shared state at each step, so it must not change while the window is open.
 */
#include "platform/ui/qtext.h"
#include "register/accounts/lookup.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/cstmrmngr.h"

namespace {

using ui::Q;
size_t U(int i) { return static_cast<size_t>(i); }

}  // namespace

// Builds either of two forms. The keyboard one returns early, without layouts or scroll buttons,
// and Form_Activate later tells the two apart by whether Command4 was made.
LookUp::LookUp(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("LookUp");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    DBList1 = new ui::BoundList(this);
    DBList1->setMinimumSize(200, 330);
    for (int i = 0; i < 5; ++i) {
        Label1[U(i)] = new QLabel("Customer Code:", this);
        Text1[U(i)] = new QLineEdit(this);
        Text1[U(i)]->setReadOnly(true);
        Text1[U(i)]->setFocusPolicy(Qt::NoFocus);  // the focus stays with the list
    }
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    command3 = touch::CommandButton(this, "Delete &Transaction");
    Text6 = new QLabel("Select with arrow keys or mouse, then press ENTER \nto accept.", this);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    QObject::connect(DBList1, &QAbstractItemView::doubleClicked, this, [this] { command1_Click(); });
    // Mouse, arrow keys and scroll buttons all change the current row, so the boxes are tied to
    // that change and not to each input.
    DBList1->CurrentChanged = [this] { followSelection(); };
    ui::On(DBList1).KeyDown = [this](int& KeyCode, int Shift) { DBList1_KeyDown(KeyCode, Shift); };
    ui::On(DBList1).KeyPress = [this](int& KeyAscii) { DBList1_KeyPress(KeyAscii); };
    if (st.Build == RegisterBuild::Keyboard) {
        // The keyboard form has no scroll buttons; its controls stand where its activation puts them.
        ui::Resize(*this, kKeyboardWidth, kKeyboardHeight);
        setFixedSize(size());
        return;
    }

    // The touch form's scroll buttons beside the list.
    Command4 = new ui::ColorButton("\u25b2", this);
    Command5 = new ui::ColorButton("\u25bc", this);
    for (QPushButton* b : {static_cast<QPushButton*>(Command4), static_cast<QPushButton*>(Command5)})
        b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(Command4, &QPushButton::clicked, this, [this] { command4_Click(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    auto* boxes = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        boxes->addWidget(Label1[U(i)]);
        boxes->addWidget(Text1[U(i)]);
    }
    boxes->addStretch();
    auto* arrows = new QVBoxLayout;
    arrows->addWidget(Command4);
    arrows->addWidget(Command5);
    arrows->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(DBList1, 1);
    body->addLayout(arrows);
    body->addLayout(boxes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command3);
    buttons->addStretch();
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(Text6);
    top->addLayout(buttons);
    resize(440, 443);
}

LookUp::~LookUp() = default;

void LookUp::setcolors() {
    for (QLineEdit* b : Text1) touch::PaintText(b, st_.StationSettings.TextColour);
    touch::PaintText(DBList1, st_.StationSettings.TextColour);
}

// LookupResult is an input here. The customer modes hand it to the query as search text; the
// others load their rows and then move to the first one that begins with it.
void LookUp::Form_Activate() {
    // An activation that arrives after unload must not load rows into a window that is ending.
    if (unloaded_) return;
    auto& d = st_.DialogExchange;
    // 1, 2.
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    if (Command4) {
        Command4->setBackColor(st_.TouchSettings.FunctionKeyColour);
        Command5->setBackColor(st_.TouchSettings.FunctionKeyColour);
    } else {
        keyboardPlaces();
    }
    setcolors();
    command3->hide();
    // Shown again each time, because the end of an earlier activation may have hidden the fifth
    // box for a mode without it.
    Text1[4]->show();
    Label1[4]->show();
    DBList1->setFocus();
    // 3, 4. The mode's query, boxes and captions.
    const LookupModeForm& form = LookupFormOf(d.LookupMode);
    const bool customers = IsCustomerLookup(d.LookupMode);
    try {
        // The list lets go of the old rows before they are destroyed.
        DBList1->setSource(nullptr);
        rows_.reset();
        rows_ = std::make_unique<LookupRows>(st_, d.LookupMode, customers ? d.LookupResult : std::string());
        DBList1->setSource(rows_.get());
    } catch (const rt::RuntimeError&) {
        // The window stays as far as it was set up; Cancel closes it.
        return;
    }
    if (d.LookupMode == -8) command3->show();
    for (int i = 0; i < 5; ++i) {
        const char* caption = form.BoxCaptions[U(i)];
        // A null caption in the mode's form stands for the caption set in
        // MiscText.OpenText1Caption.
        Label1[U(i)]->setText(Q(caption ? caption : st_.MiscText.OpenText1Caption));
        Text1[U(i)]->clear();
    }
    if (!customers) {
        Text1[4]->hide();
        Label1[4]->hide();
    }
    setWindowTitle(form.Caption);
    // An empty query: a cancelled look-up.
    if (DBList1->loadedRows() == 0) {
        // The window is still being shown here: it goes once its modal loop runs.
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed between the timer's start and this call; the box
            // would then appear for a look-up that is already over.
            if (unloaded_) return;
            ui::MsgBox("No matching data found!", ui::vbExclamation, "Empty Record Set");
            st_.DialogExchange.LookupResult.clear();
            unload();
        });
        return;
    }
    // 5. The first row, or the first that begins with the search text.
    if (customers || d.LookupResult.empty() || !DBList1->positionOn(d.LookupResult)) DBList1->setCurrentRow(0);
    // The boxes were cleared above, so they are filled here whether or not choosing the row raised
    // CurrentChanged.
    followSelection();
}

// Looks the row up by the list's bound key. When the key has no row the boxes keep their text, so
// a caller that wants them empty has to clear them first.
void LookUp::followSelection() {
    // There are no rows while the source is being exchanged, after a failed load and after unload,
    // and the list may still report a change then.
    if (!rows_) return;
    try {
        const std::optional<LookupBoxes> boxes = rows_->Boxes(DBList1->BoundText());
        if (!boxes) return;
        for (int i = 0; i < 5; ++i) Text1[U(i)]->setText(Q((*boxes)[U(i)]));
    } catch (const rt::RuntimeError&) {
        // The boxes stay on the row they show.
    }
}

// Stores the choice according to the mode and closes. Enter and a double click come here as well
// as the button.
void LookUp::command1_Click() {
    auto& d = st_.DialogExchange;
    const std::string key = DBList1->BoundText();
    if (IsCustomerLookup(d.LookupMode)) {
        st_.CurrentCustomer.CustomerCode = rt::Trim(key);
        // A blank code means no customer was picked, so RunLookUp does not open the manager
        // window.
        opensManager_ = !st_.CurrentCustomer.CustomerCode.empty();
    } else if (d.LookupMode == -7) {
        // The amount is read back from the first box and not from the row, so that box must show
        // the row whose key is returned.
        std::string face = Text1[0]->text().toStdString();
        suite::CleanMoneyText(face);
        d.LookupAmount = suite::MoneyOfText(face);
        d.LookupResult = key;
    } else {
        d.LookupResult = key;
    }
    unload();
}

void LookUp::Command2_Click() {
    // An empty LookupResult is what marks a cancelled look-up. CustomerCode is left as it was.
    st_.DialogExchange.LookupResult.clear();
    unload();
}

// Deletes the chosen open transaction, handing DeleteOpenTransaction the key and the fields the
// cashier was looking at. The mode is tested here as well as by the hidden button and the F5
// handler.
void LookUp::command3_Click() {
    if (st_.DialogExchange.LookupMode != -8) return;
    const std::string key = DBList1->BoundText();
    // The row as the boxes show it; read now when they show another.
    std::optional<ShownFields> shown = rows_ ? rows_->Shown(key) : std::nullopt;
    // Boxes reads the row and Shown then returns what was read, hence the order. If that fails, an
    // empty set of fields is passed on.
    if (!shown && rows_ && !key.empty()) {
        try {
            if (rows_->Boxes(key)) shown = rows_->Shown(key);
        } catch (const rt::RuntimeError&) {
        }
    }
    if (!DeleteOpenTransaction(st_, key, shown.value_or(ShownFields{}))) {
        // The boxes show the row as it stands now (another station may have changed it).
        followSelection();
        return;
    }
    // 6. The row disappears; an emptied list stays open.
    try {
        DBList1->Refresh();
    } catch (const rt::RuntimeError&) {
    }
    // Needed before followSelection, which leaves the boxes alone when there is no row: after the
    // last row was deleted they would go on showing it.
    for (QLineEdit* b : Text1) b->clear();
    followSelection();
}

void LookUp::command4_Click() {
    DBList1->setFocus();
    // Stops at the first row: from row 0 the result is max(0, -1), which is 0.
    DBList1->setCurrentRow(std::max(0, DBList1->currentRow() - 1));
}

void LookUp::Command5_Click() {
    DBList1->setFocus();
    DBList1->setCurrentRow(DBList1->currentRow() + 1);
}

void LookUp::DBList1_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == ui::vbKeyF5 && st_.DialogExchange.LookupMode == -8) {
        KeyCode = 0;
        command3_Click();
    }
}

// 13 is Enter and 27 is Esc. The key is set to 0 so that the dialog does not act on it a second
// time.
void LookUp::DBList1_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        command1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Command2_Click();
    }
}

// Every way out ends here, and only the first call counts. The list drops its source before rows_
// is destroyed. The dialog ends as Accepted even for Cancel, so callers must look at the shared
// state and not at the dialog's result.
void LookUp::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    DBList1->setSource(nullptr);
    rows_.reset();
    QDialog::done(QDialog::Accepted);
}

// Before unload a reject is turned into Cancel, so that LookupResult is cleared and a stale search
// text is not taken for a choice.
void LookUp::reject() {
    // Esc reaching the window, or a close from outside: Cancel.
    if (unloaded_) {
        QDialog::reject();
        return;
    }
    Command2_Click();
}

void LookUp::closeEvent(QCloseEvent* e) {
    // The event is refused because the window is ended by unload, reached through reject, and not
    // by the close itself.
    e->ignore();
    reject();
}

// The customer manager opens only after the list's modal loop has ended, and on the list's parent,
// since the list itself is no longer shown.
void RunLookUp(RegisterState& st, LookUp& list) {
    ui::RunModal(list);
    if (list.opensManager()) ShowCstmrMngr(st, list.parentWidget());
}

void ShowLookUp(RegisterState& st, QWidget* parent) {
    LookUp list(st, parent);
    RunLookUp(st, list);
}
