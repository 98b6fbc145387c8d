/*
 * Runs the quick product window: it builds the controls, shows or hides the field boxes by the
 * station's choice, and passes look-up, save and delete to the office procedures with itself as
 * their screen. ShowQwikProd loads the window, runs it modally and unloads it. In between the
 * window is in one of two states, code entry or field entry. A look-up calls EnterFieldEntry, and
 * focus returning to the code box brings code entry back. Session carries the handles and the
 * product looked up; Choice holds the shown fields until unload, where it may be written back to
 * the station's file.
 */
#include "office/purchasing/qwikprod.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "common/suitestate.h"
#include "office/core/placement.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// Both the code label and the field rows hang on this value: the rows start at 210 + 755 = 965
// twips and the eighth lies at 965 + 7 * 455 = 4150, above Check1 at 4620. A larger value pushes
// the rows towards the check boxes, whose places are fixed.
constexpr int kLabel1Top = 210;
constexpr int kMenuCaptionWidth = 58;

// "Copy &All", blanks, "F6": 58 characters, the key name pushed to the right.
std::string KeyedCaption(const std::string& words, const std::string& key) {
    // "Copy &All" has 9 characters and "F6" has 2, so 47 blanks go between them. The two texts
    // together must not exceed 58 characters: the subtraction is unsigned and would wrap to a huge
    // count.
    return words + std::string(kMenuCaptionWidth - words.size() - key.size(), ' ') + key;
}

const QColor kYellow(255, 255, 0);

}  // namespace

// Creates and wires the controls only. The field labels get their text in Form_Load, where the
// choice is read and the database opened, so the window must not be shown before that has run.
QwikProd::QwikProd(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("QwikProd");
    setWindowTitle("Quick Product Add/Edit Utility");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    MenuBar = new QMenuBar(this);
    top->setMenuBar(MenuBar);

    mnuFile = MenuBar->addMenu("&File");
    farray[0] = ui::AddMenuItem(mnuFile, "&Delete Record", "", [this] { farray_Click(0); });
    farray[1] = mnuFile->addSeparator();
    farray[2] = ui::AddMenuItem(mnuFile, "E&xit", "", [this] { farray_Click(2); });

    editor = MenuBar->addMenu("&Edit");
    mnuEdit[0] = ui::AddMenuItem(editor, "Cu&t", "Ctrl+X", [this] { mnuEdit_Click(0); });
    mnuEdit[1] = ui::AddMenuItem(editor, "&Copy", "Ctrl+C", [this] { mnuEdit_Click(1); });
    mnuEdit[2] = ui::AddMenuItem(editor, "&Paste", "Ctrl+V", [this] { mnuEdit_Click(2); });
    mnuEdit[3] = editor->addSeparator();
    mnuEdit[4] = ui::AddMenuItem(editor, KeyedCaption("Copy &All", "F6"), "", [this] { mnuEdit_Click(4); });
    mnuEdit[5] = ui::AddMenuItem(editor, KeyedCaption("Paste Al&l", "F7"), "", [this] { mnuEdit_Click(5); });

    mnuSelect = MenuBar->addMenu("&Select");
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        QAction* a = ui::AddMenuItem(mnuSelect, office::QuickFields()[static_cast<size_t>(i)].select, "",
                                     [this, i] { Sarray_Click(i); });
        a->setCheckable(true);
        sarray[static_cast<size_t>(i)] = a;
    }
    sarray[16] = mnuSelect->addSeparator();
    sarray[17] = ui::AddMenuItem(mnuSelect, "&Select All", "", [this] { Sarray_Click(17); });

    body_ = new QWidget(this);
    top->addWidget(body_, 1);

    // Created in tab order: the code box, the field boxes by index, the check boxes, the buttons.
    Label1 = new QLabel("Enter/Scan Product Code:", body_);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label1->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    Label1->setFont(bold);
    ui::Move(*Label1, 180, kLabel1Top, 3540, 285);
    Text1 = new QLineEdit(body_);
    Text1->setObjectName("Text1");
    ui::Move(*Text1, 3780, 240, 2295, 285);
    // Focus events do more than colour a box: the code box's GotFocus switches the window to code
    // entry, and a field box's LostFocus runs its leave check. Code that moves the focus therefore
    // also moves the window's state.
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    ui::On(Text1).KeyPress = [this](int& k) { Text1_KeyPress(k); };

    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        Label2[k] = new QLabel(body_);
        Label2[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Resize(*Label2[k], 1620, 285);
        Text2[k] = new QLineEdit(body_);
        Text2[k]->setObjectName(QString("Text2_%1").arg(i));
        ui::Resize(*Text2[k], 2685, 315);
        ui::On(Text2[k]).GotFocus = [this, i] { Text2_GotFocus(i); };
        ui::On(Text2[k]).LostFocus = [this, i] { Text2_LostFocus(i); };
        ui::On(Text2[k]).KeyDown = [this, i](int& code, int shift) { Text2_KeyDown(i, code, shift); };
        ui::On(Text2[k]).KeyPress = [this, i](int& ascii) { Text2_KeyPress(i, ascii); };
        // textChanged also fires for text set by the program, so a look-up, a paste or a reset
        // passes through Text2_Change and rewrites status panel 2.
        connect(Text2[k], &QLineEdit::textChanged, this, [this, i] { Text2_Change(i); });
    }

    Check1 = new ui::Check3D("Track &Serial Number.", body_);
    Check1->setObjectName("Check1");
    Check1->adjustSize();
    ui::Move(*Check1, 540, 4620);
    Check2 = new ui::Check3D("Also &Create Product2 record.", body_);
    Check2->setObjectName("Check2");
    Check2->adjustSize();
    ui::Move(*Check2, 540, 5100);
    // clicked comes from a person only (a click, the space bar, the access key): a value set by the
    // program moves no focus.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    ui::On(Check1).KeyUp = [this](int&, int) { focusFirstShown(); };
    ui::On(Check2).KeyUp = [this](int&, int) { focusFirstShown(); };

    Command1 = new QPushButton("Save (F2)", body_);
    Command1->setObjectName("Command1");
    ui::Move(*Command1, 4650, 4770, 1695, 435);
    Command2 = new QPushButton("Cancel (Esc)", body_);
    Command2->setObjectName("Command2");
    ui::Move(*Command2, 6960, 4770, 1515, 435);
    // In a QDialog an auto-default button is pressed by Enter. Enter has its own meaning in the
    // boxes here (look up, or go to the next box), so neither button may take it.
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    for (int w : {2300, 1900, 2300, 0}) StatusBar1->addPanel(w);
    top->addWidget(StatusBar1);

    ui::Resize(*this, 9165, 5985);
    // The size is fixed only after the resize, since size() has to return the converted measure.
    setFixedSize(size());
}

// Reads the choice first, then opens the database. A failed open returns early with OpenFailed at
// 1 and the labels still blank; ShowQwikProd then skips the modal run but still unloads.
void QwikProd::Form_Load() {
    office::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    read_ = office::InQwikProd(st_, Choice);
    // Setting the value raises no clicked signal, so loading the stored choice does not count as a
    // change that would rewrite the file.
    Check2->setValue(Choice.CreateProduct2 != 0 ? 1 : 0);
    // openpdb sets ModeWord to 1 when it fails, and that is what is tested below, so a value left
    // by earlier work has to be cleared first.
    st_.FormArgs.ModeWord = 0;
    Session.OpenFailed = 0;
    office::openpdb(st_, Session);
    if (st_.FormArgs.ModeWord != 0) {
        Session.OpenFailed = 1;
        return;
    }
    CopiedAll = 0;
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        Label2[k]->setText(office::QuickFields()[k].label);
        // The menu tick is the reverse of the stored value: HiddenFields 0 is a shown field and
        // gets a tick, 1 is a hidden one and gets none.
        ui::SetChecked(sarray[k], Choice.HiddenFields[k] == 0);
    }
    arrangefields();
    // Code entry until the first look-up.
    setFieldsEnabled(false);
    Command1->setText("OK (Enter)");
}

void QwikProd::Form_Activate() {
    // The close is queued so that it happens after the current event has been handled and not from
    // inside the activation.
    if (Session.OpenFailed == 1 && !unloaded_)
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void QwikProd::Form_Unload() { unload(); }

// Reached both from done and from Form_Unload, so only the first call does the work. The flag is
// set before that work because DoEvents below can let further events in. After a failed open
// closepdb is skipped, but the choice may still be written.
void QwikProd::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (Session.OpenFailed == 0) office::closepdb(Session);
    // The file is written where there was none (the defaults) or where this run changed the choice it
    // holds: one left unchanged, or damaged, keeps its bytes.
    if (read_ == office::ChoiceRead::Missing || choiceChanged_) {
        // Check2's state is taken over only here; its click handler merely marks the choice as
        // changed.
        Choice.CreateProduct2 = static_cast<int16_t>(Check2->value() != 0 ? 1 : 0);
        office::OutQwikProd(st_, Choice);
    }
    ui::DoEvents();
}

// Unloads before the dialog ends, so the handles are let go and the choice is written while the
// controls can still be read.
void QwikProd::done(int result) {
    unload();
    ui::Dialog::done(result);
}

void QwikProd::keyPressEvent(QKeyEvent* e) {
    // The window has no keys of its own: Esc is Cancel's only in the boxes, never a silent close.
    if (e->key() == Qt::Key_Escape) return;
    ui::Dialog::keyPressEvent(e);
}

// Places the shown fields without gaps: with three of the sixteen hidden, eight stand on the left
// and five on the right. Hiding a box leaves its text in place, so a field shown again during
// entry still has what it held.
void QwikProd::arrangefields() {
    const auto places = office::ArrangeFields(Choice.HiddenFields, kLabel1Top);
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const office::QuickPlace& p = places[k];
        if (!p.shown) {
            Label2[k]->hide();
            Text2[k]->hide();
            continue;
        }
        ui::Move(*Label2[k], p.labelLeft, p.labelTop);
        ui::Move(*Text2[k], p.boxLeft, p.boxTop);
        ui::Resize(*Text2[k], 2685, 315);
        Label2[k]->show();
        Text2[k]->show();
    }
}

void QwikProd::paintBox(QLineEdit* box, bool focused) {
    // The enabled look only: a disabled box keeps the grey of the style.
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, focused ? kYellow : QColor(Qt::white));
        p.setColor(g, QPalette::Text, Qt::black);
    }
    box->setPalette(p);
}

// Switches what belongs to field entry, including Delete Record, Copy All and Paste All. Cut, Copy
// and Paste stay available for the code box, and the Select menu works in both states.
void QwikProd::setFieldsEnabled(bool enabled) {
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        Text2[static_cast<size_t>(i)]->setEnabled(enabled);
        Label2[static_cast<size_t>(i)]->setEnabled(enabled);
    }
    Check1->setEnabled(enabled);
    Check2->setEnabled(enabled);
    farray[0]->setEnabled(enabled);
    mnuEdit[4]->setEnabled(enabled);
    mnuEdit[5]->setEnabled(enabled);
}

// ---- the code box ----

void QwikProd::Text1_GotFocus() {
    Text1->selectAll();
    paintBox(Text1, true);
    setFieldsEnabled(false);
    // The caption doubles as the state: InCodeEntry compares it with this exact text, so the
    // wording must stay the same in all three places.
    Command1->setText("OK (Enter)");
}

void QwikProd::Text1_LostFocus() { paintBox(Text1, false); }

void QwikProd::Text1_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        office::ControlProduct(st_, Session, *this);
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Command2_Click();
    }
}

// ---- the field boxes ----

void QwikProd::Text2_GotFocus(int index) {
    QLineEdit* box = Text2[static_cast<size_t>(index)];
    box->selectAll();
    paintBox(box, true);
    StatusBar1->setPanelText(1, office::QuickKindText(index));
    StatusBar1->setPanelText(2, office::QuickLengthText(index, FieldText(index)));
}

void QwikProd::Text2_Change(int index) {
    const std::string text = FieldText(index);
    StatusBar1->setPanelText(2, office::QuickLengthText(index, text));
    if (office::QuickTooLong(index, text)) ui::Beep();
}

void QwikProd::Text2_LostFocus(int index) {
    paintBox(Text2[static_cast<size_t>(index)], false);
    const std::string text = FieldText(index);
    const std::string checked = office::QuickLeaveCheck(index, text);
    // Writing back only a differing text matters because setText drops the selection and the undo
    // history. When 30 characters in a 25-character field are cut to 25, the write runs
    // Text2_Change, which brings the length in panel 2 up to date.
    if (checked != text) SetFieldText(index, checked);
}

void QwikProd::Text2_KeyPress(int, int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        suite::TabFocus(1);
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Command2_Click();
    }
}

void QwikProd::Text2_KeyDown(int index, int& KeyCode, int) {
    switch (KeyCode) {
        case ui::vbKeyUp:
            KeyCode = 0;
            suite::TabFocus(0);
            break;
        case ui::vbKeyDown:
            KeyCode = 0;
            suite::TabFocus(1);
            break;
        case ui::vbKeyF2:
            KeyCode = 0;
            // The box keeps the focus, so its leave check runs here, as a click on the button runs it.
            Text2_LostFocus(index);
            // The leave check has just painted the box white although it still has the focus, so
            // the yellow is put back.
            paintBox(Text2[static_cast<size_t>(index)], true);
            Command1_Click();
            break;
        case ui::vbKeyF6:
            KeyCode = 0;
            copyAll(true);
            break;
        case ui::vbKeyF7:
            KeyCode = 0;
            pasteAll();
            break;
        default: break;
    }
}

// Takes all sixteen boxes, hidden ones included, but not the product code or the check boxes. F6
// asks before replacing an earlier copy; the menu entry passes false and replaces it at once.
void QwikProd::copyAll(bool ask) {
    if (ask && CopiedAll != 0) {
        const int answer = ui::MsgBox(
            "You have selected to replace your existing -Copy All- items.  Is this what you intended?.",
            ui::vbYesNoCancel + ui::vbQuestion, "Replacing Copied All");
        if (answer != ui::vbYes) return;
    }
    for (int i = 0; i < office::kQuickFieldCount; ++i)
        CopyBuffer[static_cast<size_t>(i)] = rt::Trim(FieldText(i));
    CopiedAll = 1;
}

void QwikProd::pasteAll() {
    for (int i = 0; i < office::kQuickFieldCount; ++i) SetFieldText(i, CopyBuffer[static_cast<size_t>(i)]);
}

// ---- check boxes and buttons ----

void QwikProd::focusFirstShown() {
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        QLineEdit* box = Text2[static_cast<size_t>(i)];
        if (Choice.HiddenFields[static_cast<size_t>(i)] == 0 && box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void QwikProd::Check1_Click() { focusFirstShown(); }

void QwikProd::Check2_Click() {
    choiceChanged_ = true;
    focusFirstShown();
}

void QwikProd::Command1_Click() { office::saverecord(st_, Session, *this); }

// Serves the Cancel button, Esc in a box, the end of a delete and the procedures' Reset. An empty
// code box raises the exit question; any answer but Yes goes on with the reset.
void QwikProd::Command2_Click() {
    if (Text1->text().isEmpty()) {
        if (ui::MsgBox("Do you want to EXIT?", ui::vbYesNo + ui::vbQuestion, suite::BoxTitle(st_)) == ui::vbYes) {
            done(QDialog::Rejected);
            return;
        }
    }
    Text1->clear();
    for (int panel = 1; panel <= 3; ++panel) StatusBar1->setPanelText(panel, "");
    // LastSavedCode is read here, so a save has to store its code before it calls Reset for the
    // panel to show it.
    StatusBar1->setPanelText(4, "Last Saved:  " + Session.LastSavedCode + "  ");
    Label1->setEnabled(true);
    // A disabled widget cannot take the focus, so the code box is enabled before FocusCode.
    Text1->setEnabled(true);
    // The focus goes first, so the box it leaves is checked before it is emptied, not after.
    FocusCode();
    for (QLineEdit* box : Text2) box->clear();
    Check1->setValue(0);
    // Emptying the boxes ran Text2_Change, which put a length into panel 2 again, so the panels
    // are cleared a second time.
    for (int panel = 1; panel <= 2; ++panel) StatusBar1->setPanelText(panel, "");
}

// ---- menus ----

void QwikProd::farray_Click(int index) {
    if (index == 2) {
        done(QDialog::Rejected);
        return;
    }
    if (index != 0) return;
    // Without an existing record there is nothing to delete, and the entry acts as a plain reset.
    // Any answer but Yes leaves the window as it was.
    if (Session.ExistingRecord == 1) {
        if (ui::MsgBox("Delete this Product from the Database?", ui::vbYesNoCancel + ui::vbQuestion,
                       suite::BoxTitle(st_)) != ui::vbYes)
            return;
        // The result is not needed: Killit itself tells of a product changed at another station,
        // and the window is reset either way.
        office::Killit(st_, Session);
    }
    Command2_Click();
}

void QwikProd::mnuEdit_Click(int index) {
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    switch (index) {
        case 0:
        case 1:
        case 2:
            // The cast gives null when the focus is not on a text box, and the window test keeps
            // the command from reaching a box of another window.
            if (box && box->window() == this) {
                if (index == 0) box->cut();
                if (index == 1) box->copy();
                if (index == 2) box->paste();
            }
            ui::DoEvents();
            break;
        case 4: copyAll(false); break;
        case 5: pasteAll(); break;
        default: break;
    }
}

void QwikProd::Sarray_Click(int index) {
    if (index >= 0 && index < office::kQuickFieldCount) {
        const size_t k = static_cast<size_t>(index);
        const bool wasShown = Choice.HiddenFields[k] == 0;
        Choice.HiddenFields[k] = wasShown ? 1 : 0;
        // Qt flips a checkable entry by itself when it is clicked; setting the tick from
        // HiddenFields keeps the stored choice as the authority.
        ui::SetChecked(sarray[k], !wasShown);
    } else if (index == 17) {
        for (int i = 0; i < office::kQuickFieldCount; ++i) {
            ui::SetChecked(sarray[static_cast<size_t>(i)], true);
            Choice.HiddenFields[static_cast<size_t>(i)] = 0;
        }
    }
    choiceChanged_ = true;
    arrangefields();
}

// ---- what the procedures ask of the window ----

std::string QwikProd::CodeText() const { return Text1->text().toStdString(); }

std::string QwikProd::FieldText(int field) const { return Text2[static_cast<size_t>(field)]->text().toStdString(); }

void QwikProd::SetFieldText(int field, const std::string& text) {
    Text2[static_cast<size_t>(field)]->setText(QString::fromStdString(text));
}

bool QwikProd::FieldShown(int field) const { return Choice.HiddenFields[static_cast<size_t>(field)] == 0; }

bool QwikProd::SerialTicked() const { return Check1->value() != 0; }

void QwikProd::SetSerialTicked(bool ticked) { Check1->setValue(ticked ? 1 : 0); }

bool QwikProd::Product2Ticked() const { return Check2->value() != 0; }

bool QwikProd::InCodeEntry() const { return Command1->text() == "OK (Enter)"; }

// The boxes are enabled before the focus moves because focusFirstShown skips disabled ones.
void QwikProd::EnterFieldEntry() {
    paintBox(Text1, false);
    setFieldsEnabled(true);
    Command1->setText("Save (F2)");
    // The code box gives up the focus before it is disabled, so that it goes to a field box.
    focusFirstShown();
    Text1->setEnabled(false);
    Label1->setEnabled(false);
}

// Setting the focus on a widget that already has it raises no event, and EnterFieldEntry may have
// put it on that same box while it was still empty. Text2_GotFocus is then called by hand; if the
// focus really moves, the event does it.
void QwikProd::FocusFirstField() {
    QWidget* had = QApplication::focusWidget();
    focusFirstShown();
    // A box that had the focus already (before the look-up filled it) is entered afresh: its new text
    // selected, its kind and length in the status bar.
    for (int i = 0; i < office::kQuickFieldCount; ++i) {
        if (Text2[static_cast<size_t>(i)] == had && had == QApplication::focusWidget()) Text2_GotFocus(i);
    }
}

void QwikProd::FocusCode() { Text1->setFocus(Qt::OtherFocusReason); }

void QwikProd::SetStatusPanel(int panel, const std::string& text) { StatusBar1->setPanelText(panel, text); }

void QwikProd::Reset() { Command2_Click(); }

void ShowQwikProd(OfficeState& st, QWidget* parent) {
    QwikProd window(st, parent);
    window.Form_Load();
    if (window.Session.OpenFailed == 0) ui::RunModal(window);
    // Does nothing when done has already unloaded the window; after a failed open, where no modal
    // run took place, this call does the unloading.
    window.Form_Unload();
    ui::DoEvents();
}
