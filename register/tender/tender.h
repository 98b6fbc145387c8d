// The tender window Tender: where the cashier settles the open transaction once the total key has taken
// its number. Ten amount boxes (cash, check, four cards, in-house credit, three tenders of the store's
// own), gift certificates and food stamps beside them, the shortcuts (balance, exact cash and check,
// quick cash, preset cash), the tendered total with the amount due or the change, and the summary panel
// of the transaction's totals. Sale and return mode are chosen anew at each showing.
//
//   ShowTender(st, screen, devices, crWindow);   // modal; loaded at its first showing, then kept hidden
//
// The keyboard build's form (tender_keyboard.cpp) is the same window, smaller, without the keypad, the
// quick-cash buttons, Erase and F5, and with a comment box beside each amount box (TenderState.Comments,
// printed on the receipt's tender lines). There each box is checked and stored when it is left; Alt with
// an arrow key moves between the amount box and the comment box of a row.
//
// What it computes is in tendersums.h; the window draws it. Cancel gives the transaction number back
// (unless the transaction was recalled); a register that must stop comes back from ShowTender as the
// RegisterStop that Cancel met.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <exception>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/tender/tendersums.h"

namespace touch {
class TouchPads;
}

class Tender : public ui::Dialog {
public:
    // `devices`: the station's cash drawer and receipt printer, as the sales window holds them.
    Tender(RegisterState& st, SalesScreen& screen, StationDevices& devices, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus(int index);
    // Keyboard build: an amount box left is checked, stored and summed; a comment box left stores its
    // comment, cut to 18 characters.
    void Text1_LostFocus(int index);
    void Text2_GotFocus(int index);
    void Text2_LostFocus(int index);
    void Tnumber1_Click(int index);
    void Command3_Click(int index);
    void vaBtn5_Click();
    void Panel3D1_Click();
    // OK (recording) and Cancel.
    virtual void command1_Click();
    virtual void Command2_Click();
    // The end of a recorded or stored transaction (MessageText holds the outcome): journalled, the
    // databases closed, Trecorded shown, the next transaction started and the window hidden.
    void commonexit();

    // The sums, the summary panel and the messages as the window shows them.
    void sumtenders(int& slot);
    void showsummary();
    void clearsummary();
    void tendermessage(int n);

    TenderMembers& members() { return m_; }
    const TenderMembers& members() const { return m_; }
    // The RegisterStop met by Cancel, handed to the caller of the window (empty when none); taken once.
    std::exception_ptr takeStop();

    ui::Panel3D* Panel3D1 = nullptr;
    std::array<ui::ColorButton*, 11> vaBtn{};  // 1 to 10 as named; 8 unused
    std::array<ui::ColorButton*, 3> Command3{}; // "$10", "$20", the rounded total (touch build)
    ui::Frame3D* SSFrame1 = nullptr;
    ui::Frame3D* SSFrame3 = nullptr;
    std::array<QLabel*, 10> Label1{};
    std::array<QLineEdit*, 10> Text1{};
    ui::Frame3D* SSFrame2 = nullptr;            // "Comments:" (keyboard build)
    std::array<QLineEdit*, 10> Text2{};         // the comment of each amount box's slot (keyboard build)
    QLabel* Label7 = nullptr;                   // "ALT-Arrow to Adjacent Box" (keyboard build)
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    std::vector<QLabel*> DesArray;  // element 0 made with the window; the others copies of it
    std::vector<QLabel*> AmtArray;
    std::vector<QFrame*> Line1;
    QFrame* Frame2 = nullptr;                   // the keypad's frame (touch build)
    std::array<ui::ColorButton*, 16> Tnumber1{};
    QPushButton* command1 = nullptr;            // "&OK"
    QPushButton* command2 = nullptr;            // "&Cancel"
    ui::Panel3D* Frame1 = nullptr;              // "Printing...."

protected:
    // The window's way out is Cancel, also for a close from outside.
    void reject() override;
    // Hidden, not closed: it is shown again for the next transaction.
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    RegisterState& st() { return st_; }
    // F9's chooser of an unredeemed gift certificate: leaves DialogExchange.LookupResult (empty when
    // nothing was chosen) and LookupAmount.
    virtual void chooseGiftCertificate();

    // The services OK and F7 call around the recording, each one place (the devices and receipts of the
    // station). A test stands in for them to watch the calls and answer them.
    // The card entry window for a slot's amount (DialogExchange.ChargeAmount): its ChargeResult.
    virtual int16_t chargeCard(int slot);
    // The cash drawer opened (DialogExchange.DialogResult -12: a tape receipt follows in the same job).
    virtual void openDrawer();
    // The receipt printed for receipt type `type` (settings cell 100); DialogExchange.DialogResult is
    // left 0, or not 0 when printing failed.
    virtual void printReceipt(int type);
    // The receipt composed and filed for receipt type `type` (0 to 2); `openTransaction`: as the receipt
    // of a stored open transaction.
    virtual void fileReceipt(int type, bool openTransaction);
    // The paper fed back after the receipt.
    virtual void reversePaper();
    // The receipt preview of a stored transaction; DialogExchange.DialogResult -12 when closed unprinted.
    virtual void previewReceipt();

private:
    void functionKey(int keyCode);
    bool cardStep();
    void record();
    // The transaction is recorded (or `stored`): the window's way out after the commit.
    void recorded(bool stored);
    void storeTransaction(int& KeyCode);
    // Back to the transaction after a recording that failed, told "Transaction was NOT RECORDED!" unless
    // `told` is false (a save in doubt, whose box said so).
    void notRecorded(bool told);
    void lockRegister();
    void exactTender(bool check);
    void balanceKey(int& KeyCode);
    void presetCash(int& KeyCode, int cell);
    void foodStamps(int& KeyCode);
    void giftCertificate(int& KeyCode);
    void showSums(const TenderSums& sums, int slot);
    void placeWindow(bool loading);
    bool keyboard() const { return st_.Build == RegisterBuild::Keyboard; }
    // The keyboard build's form: its places, the comment boxes and their handlers (tender_keyboard.cpp).
    void keyboardForm();
    void placeKeyboardRows();
    void keyboardAmountEntered(int index);
    // The keys only the keyboard build handles: true when the key was taken.
    bool keyboardKey(int& KeyCode, int Shift);
    // The entry of the box that has the focus checked and stored, as leaving the box does.
    void takeFocusedEntry();
    void removePanelControls();
    // From the moment OK starts recording until the window ends, the window takes no input: every key,
    // button, quick-cash and keypad key, Cancel and the close do nothing, and the boxes take no key, click,
    // menu or drop (nothing typed, pasted or dropped), so the tenders stay those the change was worked
    // out from.
    bool inputHeld() const { return m_.Recording != 0; }
    // An amount or comment box of the window.
    bool isBox(const QObject* o) const;
    int cell(int n) const;

    RegisterState& st_;
    SalesScreen& screen_;
    StationDevices& devices_;
    TenderMembers m_;
    touch::TouchPads* pads_ = nullptr;
    bool keyBusy_ = false;  // Enter or Escape is being handled
    bool recordingRuns_ = false;  // inside OK: an activation leaves Recording alone
    std::exception_ptr stop_;
};

// Shows the tender window of `owner` modally (loaded on first use and kept as its child; without an owner
// a window of its own for this showing). A RegisterStop met by Cancel is thrown again here.
void ShowTender(RegisterState& st, SalesScreen& screen, StationDevices& devices, QWidget* owner);
