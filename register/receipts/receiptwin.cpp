/*
 * Shows filed receipts one at a time, lets an authorized user edit them, and prints the one on
 * screen. ShowReceiptWindow runs the window only if Form_Load finds the past transaction's row.
 * showCurrent keeps the row as read in shownText_ and shownNumber_, and saveEdit compares these
 * with the table inside a transaction before it writes, so another station's change is not
 * overwritten. Moving and closing both go through saveEdit first. Printing goes by way of the
 * last-receipt file, and closeWith leaves the result in DialogExchange.DialogResult.
 */
#include "platform/ui/qtext.h"
#include "register/receipts/receiptwin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextDocument>

#include "common/enums.h"
#include "common/filenames.h"
#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/core/rights.h"
#include "register/receipts/printerselect.h"
#include "register/receipts/printselect.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/reprint.h"

namespace {

using ui::Q;

// Filed receipts keep CR LF line ends; the text box keeps LF.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the text just put in, so the LF inside a new CR LF is not replaced
    // again: in "a\nb" the LF at 1 is replaced and the search resumes at 3. An empty `from` would
    // never let the loop end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string ReceiptChangedText(const std::string& number) {
    return "Receipt " + number +
           " was changed at another station.  Your changes were not saved; the receipt is shown as it stands now.";
}

std::string ReceiptDeletedText(const std::string& number) {
    return "Receipt " + number + " was deleted at another station.  Your changes were not saved.";
}

namespace {

// The position is the receipt type: it is what receiptType_ holds and what is passed on as the
// layout when printing. Reordering these lines would change which layout each menu item selects.
const char* const kReceiptTypes[3] = {"&POS (Tape Printer)", "&Tractor Fed (DMP)", "&Laser/Ink Jet (Single Sheets)"};

}  // namespace

receipt::receipt(RegisterState& st, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), devices_(devices) {
    setObjectName("receipt");
    setWindowTitle("Receipt PreView");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;

    MenuBar = new QMenuBar(this);
    mnuFile = MenuBar->addMenu("&File");
    mnuSelectPrinter = ui::AddMenuItem(mnuFile, "&Select Printer", "", [this] { mnuSelectPrinter_Click(); });
    // F2 and Esc are the window's keys (Form_KeyDown); the menu only shows F2.
    mnuPrint = ui::AddMenuItem(mnuFile, "&Print\tF2", "", [this] { vaBtn1_Click(); });
    mnuFile->addSeparator();
    mnuExit = ui::AddMenuItem(mnuFile, "E&xit", "", [this] { command2_Click(); });
    mnuEdit = MenuBar->addMenu("&Edit");
    mnuCut = ui::AddMenuItem(mnuEdit, "Cu&t", "Ctrl+X", [this] { mnuCut_Click(); });
    mnuCopy = ui::AddMenuItem(mnuEdit, "&Copy", "Ctrl+C", [this] { mnuCopy_Click(); });
    mnuPaste = ui::AddMenuItem(mnuEdit, "&Paste", "Ctrl+V", [this] { mnuPaste_Click(); });
    mnuEdit->addSeparator();
    mnuAllowEditing = ui::AddMenuItem(mnuEdit, "&Allow Editing", "", [this] { mnuAllowEditing_Click(); });
    mnuAllowEditing->setCheckable(true);
    mnuType = MenuBar->addMenu("&Receipt Type");
    for (int k = 0; k < 3; ++k) {
        QAction* item = ui::AddMenuItem(mnuType, kReceiptTypes[k], "", [this, k] { mnuReceiptType_Click(k); });
        item->setCheckable(true);
        mnuReceiptType[static_cast<size_t>(k)] = item;
    }
    const int menuHeight = MenuBar->sizeHint().height();
    MenuBar->setGeometry(0, 0, ui::tw(9195), menuHeight);
    ui::Resize(*this, 9195, 6135);
    // The 6135 twips are the height without the menu bar, so the bar's height is added here;
    // `place` moves each control down by the same amount.
    resize(width(), height() + menuHeight);

    // Controls below the menu bar: positions in twips from the client area's top.
    auto place = [menuHeight](QWidget& w, int left, int top, int width, int height) {
        ui::Move(w, left, top, width, height);
        w.move(w.x(), w.y() + menuHeight);
    };

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(*Text1, 120, 60, 8970, 5115);
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };

    Data1 = new QFrame(this);
    Data1->setObjectName("Data1");
    Data1->setFrameShape(QFrame::Panel);
    Data1->setFrameShadow(QFrame::Sunken);
    place(*Data1, 120, 5190, 2565, 375);
    auto* bar = new QHBoxLayout(Data1);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(0);
    const QStyle* style = QApplication::style();
    const struct {
        QStyle::StandardPixmap picture;
        const char* tip;
        void (receipt::*click)();
    } buttons[4] = {{QStyle::SP_MediaSkipBackward, "First", &receipt::Data1_First},
                    {QStyle::SP_MediaSeekBackward, "Previous", &receipt::Data1_Previous},
                    {QStyle::SP_MediaSeekForward, "Next", &receipt::Data1_Next},
                    {QStyle::SP_MediaSkipForward, "Last", &receipt::Data1_Last}};
    for (size_t i = 0; i < 4; ++i) {
        if (i == 2) {
            // The caption between the back and forward buttons.
            Data1Caption = new QLabel(Data1);
            Data1Caption->setObjectName("Data1Caption");
            Data1Caption->setAlignment(Qt::AlignCenter);
            bar->addWidget(Data1Caption, 1);
        }
        auto* b = new QToolButton(Data1);
        b->setIcon(style->standardIcon(buttons[i].picture));
        b->setToolTip(buttons[i].tip);
        // The buttons take no focus when clicked, so the keyboard stays in the text box and Page
        // Up and Page Down still reach Text1_KeyDown.
        b->setFocusPolicy(Qt::NoFocus);
        // The member pointer is captured by value because `buttons` is gone once the constructor
        // returns.
        QObject::connect(b, &QToolButton::clicked, this, [this, click = buttons[i].click] { (this->*click)(); });
        Data1Buttons[i] = b;
        bar->addWidget(b);
    }

    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    place(*Label1, 2880, 5250, 3900, 285);

    vaBtn1 = touch::CommandButton(this, "&Print");
    vaBtn1->setAutoDefault(false);
    place(*vaBtn1, 6960, 5220, 1000, 405);
    command2 = touch::CommandButton(this, "E&xit");
    command2->setAutoDefault(false);
    place(*command2, 8040, 5220, 1000, 405);
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });

    Frame1 = new ui::Frame3D("", this);
    place(*Frame1, 3000, 1800, 3108, 1596);
    Label27 = new QLabel("Printing....", Frame1);
    Label27->setAlignment(Qt::AlignCenter);
    Label27->setFont(QFont("MS Sans Serif", 12));
    ui::Move(*Label27, 300, 600, 2500, 400);

    // Load: read-only, no notice, the editing items off.
    Text1->setReadOnly(true);
    Frame1->hide();
    for (QAction* a : {mnuCut, mnuCopy, mnuPaste}) a->setEnabled(false);

    Label1->setText(Q("Current Printer:  " + CurrentPrinterText(st_)));
    // The station's default is only the starting choice. A setting outside 0 to 2 leaves all three
    // menu items unchecked.
    receiptType_ = st_.Settings.cell(SysDefCell::DefaultReceiptType);
    for (int k = 0; k < 3; ++k) mnuReceiptType[static_cast<size_t>(k)]->setChecked(k == receiptType_);
    Text1->setFont(QFont(Q(st_.FontSettings.FontName)));
}

// Errors while closing are swallowed, since an exception leaving a destructor ends the program.
receipt::~receipt() {
    try {
        if (rs_.isOpen()) rs_.Close();
        db_.Close();
    } catch (...) {
    }
}

// False means there is nothing to show, and DialogResult says why: -12 when the store could not be
// opened or searched, which a box has already told, and -1 when the number has no row, which is
// left to the caller to tell.
bool receipt::Form_Load() {
    int16_t& result = st_.DialogExchange.DialogResult;
    result = 0;
    try {
        db_ = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st_, suite::fn::Receipt));
        rs_ = db_.OpenRecordset("Receipt", db::dbOpenTable);
        rs_.setIndex("Transaction");
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        result = -12;
        return false;
    }
    // The key is the block and a three-digit sequence, padded to six digits: block 12 and sequence
    // 34 give 12034, sought as "012034". The table's keys are text, so the leading zero matters.
    const std::string number = rt::Format(st_.Numbering.PastBlock * 1000 + st_.Numbering.PastSequence, "000000");
    try {
        rs_.Seek("=", {number});
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        result = -12;
        return false;
    }
    if (rs_.NoMatch()) {
        result = -1;
        return false;
    }
    showCurrent();
    return true;
}

// The focus is set at the first activation only; coming back from another window leaves it where
// the user had it.
void receipt::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    Text1->setFocus();
}

// Esc acts with or without Shift, Ctrl or Alt, while F2 prints only when pressed alone. KeyCode is
// zeroed before the click handler runs.
void receipt::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        command2_Click();
    } else if (KeyCode == ui::vbKeyF2 && Shift == 0) {
        KeyCode = 0;
        vaBtn1_Click();
    }
}

// The page keys turn to the next or previous receipt here, whatever shift keys are held.
void receipt::Text1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyPageDown) {
        KeyCode = 0;
        Data1_Next();
    } else if (KeyCode == ui::vbKeyPageUp) {
        KeyCode = 0;
        Data1_Previous();
    }
}

// ---- the receipt on screen ----

void receipt::showCurrent() {
    // Kept exactly as the table has it, with its CR LF, because saveEdit compares it with the
    // field to find a change made elsewhere. Only the box gets the LF form.
    shownText_ = rs_("Receipt").textOr("");
    shownNumber_ = rs_("Transaction").textOr("");
    cut_ = ui::ShowMemo(*Text1, ReplaceAll(shownText_, "\r\n", "\n"));
    // The Allow Editing mark outlives a move. A receipt with cut_ set is shown read-only in spite
    // of it, and the next one that is not cut can be edited again without another authorization.
    const bool editing = mnuAllowEditing->isChecked() && !cut_;
    Text1->setReadOnly(!editing);
    mnuAllowEditing->setEnabled(!cut_);
    for (QAction* a : {mnuCut, mnuCopy, mnuPaste}) a->setEnabled(editing);
    // saveEdit takes the modified mark as the sign of a user's edit, so filling the box must not
    // leave it set.
    Text1->document()->setModified(false);
    Data1Caption->setText(Q(shownNumber_));
}

std::string receipt::ReceiptText() const {
    // The document's own characters: toPlainText() would turn every no-break space into a blank.
    QString text = Text1->document()->toRawText();
    // The raw text separates paragraphs with U+2029 and not LF. All separators become LF here and
    // CR LF on return, so the lines A and B come back as "A\r\nB", the form the table keeps.
    for (QChar& c : text) {
        switch (c.unicode()) {
            case 0xFDD0:  // the beginning and end of a frame
            case 0xFDD1:
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator: c = QLatin1Char('\n'); break;
            default: break;
        }
    }
    return ReplaceAll(text.toStdString(), "\n", "\r\n");
}

// Yes also covers a text that was not edited. Changed and Deleted mean that the row was no longer
// what the window showed, and nothing was written. Failed is any other refusal: the edit is still
// in the box and still marked as unsaved.
receipt::Saved receipt::saveEdit() {
    if (!Text1->document()->isModified()) return Saved::Yes;
    const std::string text = ReceiptText();
    auto form = suite::TransactionForm::Tagged(RegisterTitle(st_), "", suite::OtherErrorBox::Text,
                                               ui::vbOKOnly + ui::vbExclamation);
    suite::PostingNotes notes;
    Saved elsewhere = Saved::Yes;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, [&] {
            // Reset ahead of the work, so that a finding from an earlier run does not decide this
            // one.
            elsewhere = Saved::Yes;
            return true;
        },
        [&] {
            // The row as it stands now: still there, and still holding what the window showed.
            rs_.Seek("=", {shownNumber_});
            if (rs_.NoMatch())
                elsewhere = Saved::Deleted;
            else if (rs_("Receipt").textOr("") != shownText_)
                elsewhere = Saved::Changed;
            if (elsewhere != Saved::Yes) {
                notes.Keep({elsewhere == Saved::Changed ? ReceiptChangedText(shownNumber_) : ReceiptDeletedText(shownNumber_),
                            ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_), false, false});
                return false;
            }
            rs_.Edit();
            rs_.Fields("Receipt").setValue(text);
            rs_.Update();
            return true;
        },
        [&] {
            // An edit left open would otherwise stay pending on the recordset, which the window
            // goes on using for its moves.
            try {
                if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
            } catch (const rt::RuntimeError&) {
            }
        });
    if (outcome == suite::TransactionOutcome::Succeeded) {
        // The text just saved becomes the one to compare with. Without this a second edit of the
        // same receipt would be taken for a change made at another station.
        shownText_ = text;
        Text1->document()->setModified(false);
        return Saved::Yes;
    }
    if (elsewhere == Saved::Changed) {
        // The row the seek found, as it stands.
        try {
            showCurrent();
        } catch (const rt::RuntimeError& e) {
            ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
        }
        return Saved::Changed;
    }
    if (elsewhere == Saved::Deleted) {
        // There is no row left to save to. With the mark cleared, a later move or close does not
        // try the same edit again.
        Text1->document()->setModified(false);
        return Saved::Deleted;
    }
    // The modified mark stays set, so the next move or close tries the save again.
    return Saved::Failed;
}

// Leaves the receipt on screen only when its edit is settled. After Changed the window already
// shows the row as it now stands, and after Failed the user's text is still in the box, so in both
// cases it stays there.
void receipt::moveTo(const std::function<void(db::Recordset&)>& move) {
    const Saved saved = saveEdit();
    if (saved == Saved::Changed || saved == Saved::Failed) return;
    try {
        // A receipt deleted under the window leaves no place to move from: the window goes to the one
        // after it (or the last) and stays there.
        if (saved == Saved::Deleted) {
            // Seeks the first number not below the deleted one: with "000102" gone, "000103" is
            // found if it exists. No match means that the deleted receipt was the last.
            rs_.Seek(">=", {shownNumber_});
            if (rs_.NoMatch()) rs_.MoveLast();
        } else {
            move(rs_);
        }
        // A move past either end is brought back to the nearest row, so Next on the last receipt
        // shows the last one again.
        if (rs_.Eof()) rs_.MoveLast();
        if (rs_.Bof()) rs_.MoveFirst();
        if (rs_.Eof()) return;  // the table emptied meanwhile: the screen stays
        showCurrent();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
    }
}

void receipt::Data1_First() { moveTo([](db::Recordset& rs) { rs.MoveFirst(); }); }
void receipt::Data1_Previous() { moveTo([](db::Recordset& rs) { rs.MovePrevious(); }); }
void receipt::Data1_Next() { moveTo([](db::Recordset& rs) { rs.MoveNext(); }); }
void receipt::Data1_Last() { moveTo([](db::Recordset& rs) { rs.MoveLast(); }); }

// ---- menus and buttons ----

void receipt::mnuSelectPrinter_Click() {
    ShowPrintSelect(st_, devices_.Printer.get(), this);
    // Read again, since the choice may just have changed.
    Label1->setText(Q("Current Printer:  " + CurrentPrinterText(st_)));
}

// Prints by first replacing the station's last-receipt file with the text on screen, unsaved edits
// included, and then printing from that file. The edit itself goes to the table only in closeWith,
// after the printing. If the file cannot be written, nothing is printed and the window stays open.
void receipt::vaBtn1_Click() {
    try {
        // The text as one Print # of it wrote the file: its lines, and the empty line that ends them.
        WriteLastReceipt(st_, {cut_ ? shownText_ : ReceiptText()}, static_cast<int16_t>(receiptType_));
    } catch (const rt::RuntimeError& e) {
        const std::string kept = files::ResolvePath(LastReceiptPath(st_));
        ui::MsgBox("The receipt was not printed: it could not be written to the last-receipt file " + kept +
                       ":\n\n" + files::Reason(e, kept),
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
        return;
    }
    Frame1->show();
    Frame1->raise();
    // Lets the "Printing...." notice be painted before the printing holds up the event loop.
    ui::DoEvents();
    std::string failure;
    {
        // Lives only for this block, so it is gone before the pointer is set below.
        ui::Hourglass busy;
        int16_t layout = static_cast<int16_t>(receiptType_);
        failure = PrintTempReceiptQuietly(st_, devices_, layout);
    }
    Frame1->hide();
    ui::DoEvents();
    ui::SetMousePointer(RegisterPointer(st_));
    ShowNotPrinted(st_, "The receipt", failure);
    // The window closes with 0 whether or not the printing succeeded: to the caller 0 means that
    // Print was carried through, not that paper came out.
    closeWith(0);
}

void receipt::command2_Click() { closeWith(-12); }

// Qt sends the title bar's close button here too, so closing that way also saves the edit or asks
// about it.
void receipt::reject() { closeWith(-12); }

// The one way out of the window, for Print and Exit alike. After Yes or Deleted it closes at once.
void receipt::closeWith(int16_t result) {
    // An edit the store did not take (its box said why) is not lost unasked: No keeps the window open.
    const Saved saved = saveEdit();
    // A receipt changed at another station is shown as it stands now, and the window stays on it.
    if (saved == Saved::Changed) return;
    // The question is put only after Failed. No is the default button, so a stray Enter does not
    // throw the edit away.
    if (saved == Saved::Failed &&
        ui::MsgBox("The changes to this receipt were not saved.  Close the window and lose them?",
                   ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, RegisterTitle(st_)) != ui::vbYes)
        return;
    // Set before the dialog ends, because ShowReceiptWindow reads its return value from the state.
    st_.DialogExchange.DialogResult = result;
    done(result == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void receipt::mnuCut_Click() {
    Text1->cut();
    ui::DoEvents();
}

void receipt::mnuCopy_Click() {
    Text1->copy();
    ui::DoEvents();
}

void receipt::mnuPaste_Click() {
    Text1->paste();
    ui::DoEvents();
}

void receipt::mnuAllowEditing_Click() {
    // The item's own check mark has already changed when this runs from the menu.
    const bool on = mnuAllowEditing->isChecked();
    // Turning editing off does not undo anything: an edit already made keeps its modified mark and
    // is saved at the next move or close.
    if (!on) {
        Text1->setReadOnly(true);
        for (QAction* a : {mnuCut, mnuCopy, mnuPaste}) a->setEnabled(false);
        return;
    }
    // Any answer but 0 is a refusal; the check mark is then taken back, since showCurrent reads it
    // to decide whether the next receipt can be edited.
    if (CheckAuthorization(st_, AuthFunction::EditReceipts, 0) != 0) {
        mnuAllowEditing->setChecked(false);
        return;
    }
    // A receipt with cut_ set does not get here from the menu, as showCurrent disables the item
    // for it.
    Text1->setReadOnly(false);
    ui::MsgBox("All changes made to past receipts will be saved!", ui::vbInformation, "Edit Past Receipts");
    for (QAction* a : {mnuCut, mnuCopy, mnuPaste}) a->setEnabled(true);
}

void receipt::mnuReceiptType_Click(int type) {
    // Choosing the item already checked would toggle its mark off; setting all three keeps exactly
    // one checked.
    for (int k = 0; k < 3; ++k) mnuReceiptType[static_cast<size_t>(k)]->setChecked(k == type);
    // Counts for printing from this window only; the station's default setting is not changed.
    receiptType_ = type;
}

void receipt::Place(QWidget* owner) {
    // The keyboard build centres it on the full-screen work area, below the sales window's top when that
    // is taller than the area.
    if (st_.Build == RegisterBuild::Keyboard)
        suite::CenterFullScreen(*this, owner ? ui::Top(*owner->window()) : 0);
    else
        suite::CenterForm(*this);
}

// Returns what Form_Load or closeWith left in DialogResult: 0 after Print, -1 when the transaction
// has no receipt, -12 after Exit or when the store could not be read. The window is a local
// object, so its destructor closes the table and the database before the caller goes on.
int16_t ShowReceiptWindow(RegisterState& st, StationDevices& devices, QWidget* owner) {
    receipt w(st, devices, owner);
    if (w.Form_Load()) {
        w.Place(owner);
        ui::RunModal(w);
    }
    return st.DialogExchange.DialogResult;
}
