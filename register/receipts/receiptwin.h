// The receipt window `receipt` ("Receipt PreView"): the filed receipts of the Receipt table one at a
// time, opened on the receipt of Numbering.PastBlock/PastSequence, paged in the order of the
// transaction numbers. With the right (AuthFunction::EditReceipts) the text can be edited; an edited
// text is written back to its row when the window moves to another receipt or closes, and only over the
// text as it was shown: a receipt changed at another station meanwhile is told and shown as it stands now
// (the window stays where it is), one deleted there is told; neither is written. A receipt longer than the
// box shows its beginning (ui::ShowMemo), read only and not offered for editing. Print writes the text on
// screen (a receipt shown cut short: the filed text whole) to the last-receipt file (POSDATA\Temprcpt.tvy, WriteLastReceipt) and prints it with
// PrintTempReceipt in the window's receipt type (cell 100 at opening, the "&Receipt Type" menu after; the
// cell is never changed), then closes. A text the file cannot take (the disk, or a character Windows-1252
// has not) is told, naming the file and why; the window stays open and the file keeps the receipt before.
//
//   int16_t result = ShowReceiptWindow(st, devices, this);   // also in DialogExchange.DialogResult
//
// Results: 0 printed; -12 closed without printing ("E&xit", File "E&xit", Esc, the close box, or a
// receipt store that could not be opened, after its box); -1 no receipt is filed under the number (the
// window never shows). The touch register centres the window on the screen, the keyboard register on the
// full-screen work area; the window is otherwise the same in both.
//
// Only the receipt on screen is read from the store: the window keeps a table-type recordset on the
// Transaction index, never the texts of the other receipts.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>

#include "platform/db/dao.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"

class receipt : public ui::Dialog {
public:
    receipt(RegisterState& st, StationDevices& devices, QWidget* parent = nullptr);
    ~receipt() override;

    // Opens the receipt store and finds the receipt of Numbering.PastBlock/PastSequence. False when the
    // window is not to be shown: DialogExchange.DialogResult -1 (no such receipt) or -12 (the store
    // could not be opened; its box has been shown).
    bool Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Text1_KeyDown(int& KeyCode, int Shift);

    // The navigation bar's buttons.
    void Data1_First();
    void Data1_Previous();
    void Data1_Next();
    void Data1_Last();

    void mnuSelectPrinter_Click();
    void vaBtn1_Click();   // "&Print": the button, File "&Print" and F2
    void command2_Click();  // "E&xit": the button, File "E&xit" and Esc
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuAllowEditing_Click();
    void mnuReceiptType_Click(int type);  // 0 tape, 1 tractor-fed, 2 laser

    // The receipt type the window prints in.
    int ReceiptType() const { return receiptType_; }
    // The text on screen as it is filed (CR LF line ends).
    std::string ReceiptText() const;

    // The close box acts as "E&xit".
    void reject() override;

    // Places the window for opening over `owner` (nullptr: no owner): centred on the screen, or, in the
    // keyboard build, on the full-screen work area.
    void Place(QWidget* owner);

    QMenuBar* MenuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSelectPrinter = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuAllowEditing = nullptr;
    QMenu* mnuType = nullptr;
    std::array<QAction*, 3> mnuReceiptType{};

    QPlainTextEdit* Text1 = nullptr;  // the receipt's text
    QFrame* Data1 = nullptr;          // the navigation bar
    std::array<QToolButton*, 4> Data1Buttons{};  // first, previous, next, last
    QLabel* Data1Caption = nullptr;   // the transaction number on screen
    QLabel* Label1 = nullptr;         // "Current Printer:  " ...
    ui::Frame3D* Frame1 = nullptr;    // the "Printing...." notice
    QLabel* Label27 = nullptr;
    QPushButton* vaBtn1 = nullptr;    // "&Print"
    QPushButton* command2 = nullptr;  // "E&xit"

private:
    void showCurrent();
    // What became of an edit at saveEdit.
    enum class Saved {
        Yes,      // written (or nothing was edited)
        Changed,  // the receipt was changed at another station since it was shown: not written, told, and
                  // the receipt now on screen as it stands
        Deleted,  // the receipt was deleted at another station: not written, told, the edit dropped
        Failed,   // the store did not take it (its box said why): the edit stays on screen
    };
    // Writes an edited text back to its row in one transaction, only while the row is there and still holds
    // the text as it was shown (decided again on the row as it stands inside the transaction).
    Saved saveEdit();
    // Saves an edit, then moves with `move` and shows where it landed (never past either end).
    void moveTo(const std::function<void(db::Recordset&)>& move);
    void closeWith(int16_t result);

    RegisterState& st_;
    StationDevices& devices_;
    db::Database db_;
    db::Recordset rs_;
    int receiptType_ = 0;
    // The receipt on screen as its row held it when shown: its number and its filed text.
    std::string shownNumber_, shownText_;
    // Whether the box shows only the beginning of the receipt (ui::ShowMemo): it is then read only and
    // not offered for editing, and Print prints the filed text whole.
    bool cut_ = false;
    bool activated_ = false;
};

// The boxes of an edit not written because of another station: the receipt changed there since it was
// shown, or deleted there.
std::string ReceiptChangedText(const std::string& number);
std::string ReceiptDeletedText(const std::string& number);

// Opens the receipt window modally over `owner` (see above for the result).
int16_t ShowReceiptWindow(RegisterState& st, StationDevices& devices, QWidget* owner);
