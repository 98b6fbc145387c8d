// "Process Charge Card Transaction": the card entry window. The cashier swipes or keys one card, and
// Process sends it to the station's card program through its exchange files (cardexchange.h), waits for
// the answer and, on an authorisation, writes and prints the charge slip. Every opening ends with one
// result in DialogExchange.DialogResult: 0 not authorised, 1 record without authorisation, 2 authorised.
//
// The caller sets DialogExchange.DialogResult to 0 (the tender window, with DialogExchange.ChargeAmount
// set) or 1 (a stand-alone charge) and opens the window through ShowCardWindow.
//
// The keyboard build's form (cardwindow_keyboard.cpp) has no pads, no Erase button and no F5: the number box
// takes its own keys (the key preview is off while it has the focus), and leaving it sets the issuer and,
// for a keyed number with address verification on, opens the zip code and address boxes.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/payments/cardexchange.h"
#include "register/receipts/devices.h"

namespace touch {
class TouchPads;
}

// The window's own state while it is open.
struct CardEntryRecord {
    int16_t FocusField = 0;   // 0 CCNumber, 1 CCIssuer, 2 CCMember, 3 CCDate, 4 CCAmount, 5 Text1, 6 Text2
    int16_t CallerMode = 0;   // 0 the tender window, 1 a stand-alone charge
    bool SwipeMode = false;
    int16_t SentinelCount = 0;
    std::string SwipeText;
    bool AvsShown = false;
    std::string RequestBase;  // card folder + ChargeSettings.BaseName
    std::string LineBase;     // the last one-line request's name, "" until one is sent
    std::string ApprovalCode;
};

class Transaction : public ui::Dialog {
public:
    Transaction(RegisterState& st, StationDevices& devices, QWidget* parent = nullptr);
    ~Transaction() override;

    QLineEdit* CCNumber = nullptr;
    QLineEdit* CCIssuer = nullptr;
    QLineEdit* CCMember = nullptr;
    QLineEdit* CCDate = nullptr;
    QLineEdit* CCAmount = nullptr;
    QLineEdit* Text1 = nullptr;  // zip code
    QLineEdit* Text2 = nullptr;  // address
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    std::array<QLabel*, 2> Picture1{};  // touch build: the card's face and back beside the AVS boxes
    QLabel* Image1 = nullptr;           // keyboard build: the card in the AVS boxes' place
    QLabel* Image2 = nullptr;           // keyboard build: MultiCharge's picture, top left
    QLabel* Label8 = nullptr;           // keyboard build: "MultiCharge"
    QPushButton* TransOK1 = nullptr;     // "&Process"
    QPushButton* TransCancel = nullptr;  // "&Cancel"
    QPushButton* vaBtn2 = nullptr;       // "&Erase" (touch build)
    QPushButton* vaBtn1 = nullptr;       // "&AVS"
    // Touch build: the number pad (0-9, ".", "<<", previous, next, caret left, right) and the letters.
    std::array<QPushButton*, 16> Tnumber1{};
    std::array<ui::ColorButton*, 28> Letters1{};

    ChargeRequestRecord ChargeRequest;
    CardEntryRecord CardEntry;

    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void CCNumber_KeyDown(int& KeyCode, int Shift);
    void CCNumber_KeyPress(int& KeyAscii);
    void Tnumber1_Click(int index);
    void Letters1_Click(int index);
    void vaBtn1_Click();  // AVS
    void vaBtn2_Click();  // Erase
    void TransOk1_Click();
    void TransCancel_Click();
    // Closing from the title bar: result 0 (refused while an exchange waits for its answer).
    void reject() override;
    // True while Process waits for the card program's answer.
    bool waiting() const { return waiting_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void gotFocus(int16_t field);
    // The number box left: the key preview on, the issuer, and the AVS boxes for a keyed number.
    void CardNumberLeft();
    // The keyboard build's form: its size, pictures and MultiCharge label, and the number box's handlers.
    void keyboardForm();
    // The AVS boxes shown or hidden, and the pictures in their place the other way.
    void showAddress(bool on);
    static QPixmap CardPicture(bool back, int width, int height);
    void readSwipe(const std::string& text);
    void entryError();
    QLineEdit* box(int16_t field) const;
    int mode() const;
    // Closes the window with its result.
    void finish(int16_t result);
    // The exchanges after the request is filled; each gives the result.
    int16_t fixedRecordExchange();
    int16_t LineExchange();
    // Waits while events run, asking `answered` at each tick until it takes the answer; false when the wait
    // ended without.
    bool waitForAnswer(const std::function<bool()>& answered, const std::string& title);
    void authorised();
    void WriteSlipText();
    void chooseSlipPrinter();
    void PrintChargeSlip();

    RegisterState& st_;
    StationDevices& devices_;
    touch::TouchPads* pads_ = nullptr;
    std::string processorCode_, merchantNumber_;
    Money amount_;
    ChargeAnswerRecord answer_;
    bool waiting_ = false;
    bool closing_ = false;
    bool unloaded_ = false;
};

// Opens the card entry window modally and gives its result (also left in DialogExchange.DialogResult).
int16_t ShowCardWindow(RegisterState& st, StationDevices& devices, QWidget* parent);
