/*
 * Runs the Modify Receipt window directly on the settings cells in memory. A choice is written to
 * its cell as it is made or as its list is left, and resetdefaults then redraws the controls from
 * the cells. The layout cell decides which format, copies and statement cells are read and
 * written. Form_Load must run between construction and the modal loop: it fills the copies list
 * and takes the snapshot that Cancel writes back. ListMarker links the two lists to the arrow
 * buttons, which act on the list that was left last.
 */
#include "platform/ui/qtext.h"
#include "register/receipts/rcptselect.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <string>

#include "common/enums.h"
#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/core/settingsfiles.h"
#include "register/receipts/invoice.h"
#include "register/receipts/printerselect.h"
#include "register/receipts/printselect.h"

namespace {

using ui::Q;

constexpr int kWidth = 8985;
constexpr int kHeight = 6765;
constexpr int kFrameLeft = 120, kFrameWidth = 4380;
constexpr int kListLeft = 4740, kComboLeft = 6300;
// The pitch is the button width plus a gap of 180. The fifth button starts at 120 + 4 * 1740 =
// 7080 and ends at 8640, inside the window's 8985.
constexpr int kButtonTop = 5700, kButtonWidth = 1560, kButtonHeight = 600, kButtonPitch = 1740;

// The format, copies and statement cells of each layout (cell 100: 0 tape, 1 tractor-fed, 2 laser).
constexpr int kFormatCells[3] = {SysDefCell::TapeInvoiceDefault, SysDefCell::TractorInvoiceDefault,
                                 SysDefCell::LaserInvoiceDefault};
constexpr int kCopiesCells[3] = {SysDefCell::TapeCopies, SysDefCell::TractorCopies, SysDefCell::LaserCopies};
constexpr int kStatementCells[3] = {SysDefCell::TapeStatementFile, SysDefCell::TractorStatementFile,
                                    SysDefCell::LaserStatementFile};

// The option is a child of its frame, so left and top count from the frame's corner and Qt deletes
// it with the frame.
ui::Option3D* Option(QWidget* frame, const char* caption, int left, int top, int width) {
    auto* o = new ui::Option3D(caption, frame);
    ui::Move(*o, left, top, width, 330);
    return o;
}

// The parent owns the label, which is why callers may ignore the returned pointer.
QLabel* Caption(QWidget* parent, const char* text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    ui::Move(*l, left, top, width, 300);
    return l;
}

}  // namespace

Rcptselect::Rcptselect(RegisterState& st, prn::Printer* printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("Rcptselect");
    setWindowTitle("Modify Receipt ");
    // With CustomizeWindowHint the title bar carries just what is named here, so it has no close
    // button and the window is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    ui::Resize(*this, kWidth, kHeight);
    // Locks the size that Resize has just set, so it has to follow that call.
    setFixedSize(size());

    SSFrame1 = new ui::Frame3D("Receipt Printing:", this);
    ui::Move(*SSFrame1, kFrameLeft, 120, kFrameWidth, 780);
    SSOption[1] = Option(SSFrame1, "On", 360, 330, 1500);
    SSOption[2] = Option(SSFrame1, "0ff", 2160, 330, 1500);

    SSFrame2 = new ui::Frame3D("Printer: ", this);
    ui::Move(*SSFrame2, kFrameLeft, 1020, kFrameWidth, 1500);
    SSOption[3] = Option(SSFrame2, "&Tape Printer", 360, 330, 3600);
    SSOption[4] = Option(SSFrame2, "Tractor Fed &DMP", 360, 690, 3600);
    SSOption[5] = Option(SSFrame2, "&Laser/Ink Jet", 360, 1050, 3600);

    SSFrame3 = new ui::Frame3D("Receipt Format:", this);
    ui::Move(*SSFrame3, kFrameLeft, 2640, kFrameWidth, 1140);
    SSOption[6] = Option(SSFrame3, "&Standard", 360, 330, 3600);
    SSOption[7] = Option(SSFrame3, "&Invoice Format", 360, 690, 3600);

    SSFrame4 = new ui::Frame3D("Reset Defaults after Current Transaction:", this);
    ui::Move(*SSFrame4, kFrameLeft, 3900, kFrameWidth, 780);
    SSOption[10] = Option(SSFrame4, "&Yes", 360, 330, 1500);
    SSOption[11] = Option(SSFrame4, "&No", 2160, 330, 1500);

    // Qt emits clicked for a user's click but not for setChecked. That lets resetdefaults set the
    // options without running SSOption_Click again. The list skips 0, 8 and 9, whose pointers stay
    // null.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 10, 11})
        QObject::connect(SSOption[static_cast<size_t>(i)], &QAbstractButton::clicked, this, [this, i] {
            SSOption_Click(i);
        });

    Caption(this, "Copies to Print:", kListLeft, 180, 1500);
    if (st.Build == RegisterBuild::Touch) {
        touchForm();
    } else {
        keyboardForm();
    }

    Caption(this, "Statement File:", kComboLeft, 180, 1500);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    // Typed text must not become a new entry, because an entry's index is the value stored in the
    // statement cell.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);  // what is typed stays as typed until the list is left
    Combo1->addItem("None");
    // After "None" at index 0, "A" gets index 1 and "Z" index 26, the same numbers the cell holds.
    for (char c = 'A'; c <= 'Z'; ++c) Combo1->addItem(QString(QChar(c)));
    ui::Move(*Combo1, kComboLeft, 480, 1260, 360);
    Combo1->setToolTip("None, or A to Z");
    Caption(this, "None, or A to Z", kComboLeft, 900, 1800);
    // Typing changes the text (choosing an entry does not).
    QObject::connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { Combo1_Change(); });
    ui::On(Combo1).LostFocus = [this] { Combo1_LostFocus(); };

    Label3 = new QLabel(this);
    ui::Move(*Label3, kFrameLeft, 4920, 8700, 360);
    touch::SetFont(Label3, 0, true);

    const char* const captions[5] = {"OK", "Cancel", "Printer", "Defaults", "Invoice"};
    std::array<ui::ColorButton*, 5> buttons{};
    for (int i = 0; i < 5; ++i) {
        auto* b = new ui::ColorButton(captions[i], this);
        // Enter is handled in Form_KeyPress, so no button may claim it as the dialog's automatic
        // default.
        b->setAutoDefault(false);
        ui::Move(*b, kFrameLeft + i * kButtonPitch, kButtonTop, kButtonWidth, kButtonHeight);
        buttons[static_cast<size_t>(i)] = b;
    }
    // Cancel stands second on screen but has its own member, so the indexes shift: the third
    // button, "Printer", is command1[1] and the fifth, "Invoice", is command1[3].
    command1 = {buttons[0], buttons[2], buttons[3], buttons[4]};
    command2 = buttons[1];
    for (int i = 0; i < 4; ++i)
        QObject::connect(command1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { command1_Click(i); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });

    // Set last because it names controls made all through the constructor. One of List1 and Text1
    // is nullptr here, depending on the build.
    touch::TabChain({SSOption[1], SSOption[2], SSOption[3], SSOption[4], SSOption[5], SSOption[6], SSOption[7],
                     SSOption[10], SSOption[11], List1, Text1, Combo1, command1[0], command2, command1[1], command1[2],
                     command1[3]});
}

void Rcptselect::touchForm() {
    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    ui::Move(*List1, kListLeft, 480, 1200, 3600);
    List1->setToolTip("1 to 99");
    Caption(this, "1 to 99", kListLeft, 4140, 1500);
    ui::On(List1).LostFocus = [this] { List1_LostFocus(); };

    // The arrows move the selection of the list that was left last: they take the focus, so that the list
    // they act on runs its leave check and names itself first.
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap pictures[2] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown};
    for (int i = 0; i < 2; ++i) {
        auto* b = new ui::ColorButton("", this);
        b->setAutoDefault(false);
        b->setPicture(style->standardIcon(pictures[i]).pixmap(32, 32));
        ui::Move(*b, 7860, 1500 + i * 1020, 760, 840);
        // Index 0 is the up arrow here, while in printselect index 1 is up.
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { Tnumber1_Click(i); });
        Tnumber1[static_cast<size_t>(i)] = b;
    }
}

// A cell value other than 1 or 2 counts as tape. A stored 7, for example, gives 0, so the result
// is always a valid index into the three cell tables.
int Rcptselect::layout() const {
    const int t = st_.Settings.cell(SysDefCell::DefaultReceiptType);
    return t == 1 || t == 2 ? t : 0;
}
int Rcptselect::formatCell() const { return kFormatCells[layout()]; }
int Rcptselect::copiesCell() const { return kCopiesCells[layout()]; }
int Rcptselect::statementCell() const { return kStatementCells[layout()]; }

// The value is narrowed to one byte and the cell number is not checked. Callers pass SysDefCell
// constants or entries of kCells, with values that fit a byte.
void Rcptselect::setCell(int cell, int value) {
    st_.Settings.Cells[static_cast<size_t>(cell)] = static_cast<uint8_t>(value);
}

void Rcptselect::showPrinter() { Label3->setText(Q("Current Printer:  " + CurrentPrinterText(st_))); }

void Rcptselect::Form_Load() {
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    showPrinter();
    touch::PaintText(Label3, st_.StationSettings.TextColour);
    if (List1) {
        // Row n - 1 stands for n copies. The list must be filled before resetdefaults runs, which
        // selects nothing while the count is 0.
        for (int n = 1; n <= 99; ++n) List1->addItem(Q(" " + std::to_string(n)));
        for (ui::ColorButton* b : Tnumber1) b->setBackColor(st_.TouchSettings.FunctionKeyColour);
    }
    resetdefaults();
    // The snapshot comes before the touch build switches receipt printing on below. Taken later,
    // it would hold that 1 and Cancel could not bring back an earlier 0.
    for (size_t k = 0; k < kCells.size(); ++k) kept_[k] = st_.Settings.cell(kCells[k]);
    // Every opening of the touch window turns receipt printing on; Cancel turns it back. The keyboard
    // window shows it as it stands.
    if (st_.Build == RegisterBuild::Touch) {
        SSOption[1]->setChecked(true);
        SSOption_Click(1);
    }
}

// Reads the cells and writes none, so the handlers can call it after each store without a loop.
void Rcptselect::resetdefaults() {
    const auto& s = st_.Settings;
    SSOption[s.cell(SysDefCell::KeepReceiptChanges) != 0 ? 11 : 10]->setChecked(true);
    const int t = s.cell(SysDefCell::DefaultReceiptType);
    SSOption[t == 1 ? 4 : t == 2 ? 5 : 3]->setChecked(true);
    // Receipt printing too, so that the stored settings that "Defaults" brings back show whole.
    SSOption[s.cell(SysDefCell::PrintReceipts) != 0 ? 1 : 2]->setChecked(true);
    // From here on the cells depend on the layout. With laser chosen, layout() is 2 and the third
    // entry of each table is shown.
    SSOption[s.cell(formatCell()) != 0 ? 7 : 6]->setChecked(true);
    const int copies = s.cell(copiesCell());
    if (List1) {
        // A copies cell of 0 (or beyond the list) selects nothing.
        List1->setCurrentRow(copies >= 1 && copies <= List1->count() ? copies - 1 : -1);
    } else {
        // A cell of 0 shows as 0 here, and turns into 1 when the box is left.
        Text1->setText(Q(std::to_string(copies)));
    }
    const int statement = s.cell(statementCell());
    // A value above 26 has no entry, so the box is left without a selection. Leaving it in that
    // state finds no match and stores 0.
    Combo1->setCurrentIndex(statement < Combo1->count() ? statement : -1);
    // A tape layout keeps this button off even when its own format cell is 1.
    command1[3]->setEnabled((t == 1 && s.cell(SysDefCell::TractorInvoiceDefault) != 0) ||
                            (t == 2 && s.cell(SysDefCell::LaserInvoiceDefault) != 0));
}

// Changing the layout or format redraws the window, since another layout brings its own format,
// copies and statement file and the format decides whether "Invoice" is enabled. Clearing
// ListMarker makes the arrows idle until a list is left again.
void Rcptselect::SSOption_Click(int index) {
    ListMarker = 0;
    switch (index) {
        case 1:
        case 2: setCell(SysDefCell::PrintReceipts, index == 1 ? 1 : 0); return;
        case 3:
        case 4:
        case 5:
            setCell(SysDefCell::DefaultReceiptType, index - 3);
            resetdefaults();
            return;
        case 6:
        case 7:
            setCell(formatCell(), index == 7 ? 1 : 0);
            resetdefaults();
            return;
        case 10:
        case 11: setCell(SysDefCell::KeepReceiptChanges, index == 11 ? 1 : 0); return;
        default: return;
    }
}

void Rcptselect::List1_LostFocus() {
    // Row 2 stores 3 copies; with no row selected, currentRow is -1 and 0 is stored.
    setCell(copiesCell(), List1->currentRow() + 1);
    resetdefaults();
    ListMarker = 2;
}

void Rcptselect::Combo1_Change() {
    if (editing_) return;
    const QString text = Combo1->currentText();
    const QString upper = text.toUpper();
    if (upper == text) return;
    editing_ = true;
    QLineEdit* edit = Combo1->lineEdit();
    // Replacing the text moves the caret to the end, so its place is kept and restored; otherwise
    // typing in the middle of the text would jump.
    const int caret = edit ? edit->cursorPosition() : 0;
    Combo1->setEditText(upper);
    if (edit) edit->setCursorPosition(caret);
    editing_ = false;
}

void Rcptselect::Combo1_LostFocus() {
    // What was typed names an entry, or it is "None".
    int position = Combo1->findText(Combo1->currentText().toUpper(), Qt::MatchFixedString);
    // Typing "b" finds "B" at index 2 and stores 2. An empty box or "XY" matches nothing and
    // stores 0, "None".
    if (position < 0) position = 0;
    Combo1->setCurrentIndex(position);
    setCell(statementCell(), position);
    resetdefaults();
    ListMarker = 1;
}

void Rcptselect::Tnumber1_Click(int index) {
    QWidget* list = ListMarker == 1 ? static_cast<QWidget*>(Combo1) : ListMarker == 2 ? List1 : nullptr;
    if (!list) return;
    // The click took the focus to the arrow, and leaving the list set ListMarker. The focus goes
    // back and its events are processed before the key is sent. The moved selection reaches its
    // cell when the list is left again or a command button stores it: from 3 copies, up selects 2.
    list->setFocus();
    ui::DoEvents();
    ListMarker = 0;
    ui::SendKey(list, index == 0 ? ui::vbKeyUp : ui::vbKeyDown);
}

void Rcptselect::Form_Click() { ListMarker = 0; }

void Rcptselect::mousePressEvent(QMouseEvent* e) {
    Form_Click();
    ui::Dialog::mousePressEvent(e);
}

void Rcptselect::storeFocusedList() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // The focus is known to be non-null here, so whichever of List1 and Text1 this build did not
    // make cannot match.
    if (focus == List1) List1_LostFocus();
    if (focus == Text1) Text1_LostFocus();
    // An editable combo box usually has the focus in its inner line edit, hence the test of the
    // parent.
    if (focus == Combo1 || focus->parentWidget() == Combo1) Combo1_LostFocus();
}

void Rcptselect::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // 0 means the key is not handled here; it cannot be confused with OK, which has no function
    // key.
    const int index = KeyCode == ui::vbKeyF2 ? 1 : KeyCode == ui::vbKeyF3 ? 2 : KeyCode == ui::vbKeyF4 ? 3 : 0;
    if (index == 0) return;
    KeyCode = 0;
    ui::ColorButton* button = command1[static_cast<size_t>(index)];
    if (!button->isEnabled()) {
        ui::Beep();
        return;
    }
    touch::Press({button, [this, index] { command1_Click(index); }});
}

void Rcptselect::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1[0], [this] { command1_Click(0); }}, {command2, [this] { command2_Click(); }});
}

void Rcptselect::command1_Click(int index) {
    // The lists store their choices first: a key that sets a button off leaves the focus where it was.
    storeFocusedList();
    // Storing a focused list has just set the marker again, so it is cleared after that step.
    ListMarker = 0;
    switch (index) {
        case 0:
            // Makes the cell exactly 0 or 1: a stored 5 shows as "No" and leaves as 1.
            setCell(SysDefCell::KeepReceiptChanges, SSOption[10]->isChecked() ? 0 : 1);
            done(QDialog::Accepted);
            return;
        case 1:
            ShowPrintSelect(st_, printer_, this);
            showPrinter();
            return;
        case 2:
            // The snapshot is not retaken, so Cancel after "Defaults" still returns to the values
            // held at opening.
            GetSystemDefaults(st_, 1);
            resetdefaults();
            return;
        case 3:
            ShowInvoice(st_, this);
            return;
        default:
            return;
    }
}

void Rcptselect::command2_Click() {
    // Entry k of kept_ belongs to entry k of kCells. A printer chosen through "Printer" lies in
    // StationSettings, outside these cells, and stays chosen.
    for (size_t k = 0; k < kCells.size(); ++k) setCell(kCells[k], kept_[k]);
    done(QDialog::Rejected);
}

// No result is returned: the caller finds the outcome in the settings cells, whether the window
// ended with OK or Cancel.
void ShowRcptselect(RegisterState& st, prn::Printer* printer, QWidget* owner) {
    Rcptselect w(st, printer, owner);
    w.Form_Load();
    ui::RunModal(w);
}
