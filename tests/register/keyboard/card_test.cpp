// The keyboard register's card entry window, driven from the keyboard against the stand-in card program:
// the number box takes its own keys until it is left; leaving it sets the issuer and, for a keyed number
// with address verification on, opens the zip code and address boxes once; Up, Down and F3 work in every
// box, F3 also while "&AVS" is disabled; MultiCharge shows its name. F11 on the sales screen opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/touchpads.h"
#include "tests/register/payments/card_fixture.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/support/fakecard.h"

POS_TEST_CHILD(fakecard) { return fakecard::Run(args); }

namespace {

using cardtest::kCard;
using cardtest::kExpiry;

std::string Str(const QString& s) { return s.toStdString(); }
QWidget* Focus() { return QApplication::focusWidget(); }

struct KeyboardCard : cardtest::Card {
    KeyboardCard() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    void avs(bool on) { st.Settings.Cells[SysDefCell::UseAvs] = on ? 1 : 0; }
    // The zip code and address boxes with their labels shown and open, the card picture hidden; or the
    // other way round.
    static void expectAddress(Transaction& w, bool shown) {
        EXPECT_EQ(w.CardEntry.AvsShown, shown);
        for (QWidget* c : {static_cast<QWidget*>(w.Label6), static_cast<QWidget*>(w.Label7),
                           static_cast<QWidget*>(w.Text1), static_cast<QWidget*>(w.Text2)})
            EXPECT_EQ(c->isVisibleTo(&w), shown) << Str(c->objectName());
        EXPECT_EQ(w.Text1->isEnabled(), shown);
        EXPECT_EQ(w.Text2->isEnabled(), shown);
        EXPECT_EQ(w.Image1->isVisibleTo(&w), !shown);
    }
    // Types a number into the number box and ends it with Enter.
    static void keyNumber(Transaction& w, const std::string& number) {
        ui::TypeText(w.CCNumber, number);
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
    }
    static void key(int code) { ui::SendKey(Focus(), code); }
};

// ---- the form -------------------------------------------------------------------------------------------------

TEST_F(KeyboardCard, TheKeyboardFormFitsASmallScreenWithoutPadsOrErase) {
    const ui::ScopedScreens small(Pixels(640, 480));
    mode(1);
    open(1, Money(), [&](Transaction& w) {
        EXPECT_EQ(Str(w.windowTitle()), "Process Charge Card Transaction");
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.vaBtn2, nullptr);
        EXPECT_EQ(w.Picture1[0], nullptr);
        std::vector<std::string> captions;
        for (QPushButton* b : w.findChildren<QPushButton*>()) captions.push_back(Str(b->text()));
        EXPECT_EQ(captions, (std::vector<std::string>{"&Process", "&Cancel", "&AVS"}));
        EXPECT_TRUE(w.Image1->isVisibleTo(&w));
        EXPECT_FALSE(w.Label8->isVisibleTo(&w));  // PC-Charge: no MultiCharge name
        EXPECT_FALSE(w.Image2->isVisibleTo(&w));
        till::ExpectFitsAndCentred(w, 640, 480);
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (!c->isVisibleTo(&w)) continue;
            EXPECT_TRUE(w.rect().contains(c->geometry())) << Str(c->objectName());
        }
        ASSERT_EQ(Focus(), w.CCNumber);
        ui::TypeText(w.CCNumber, "4111");
        key(ui::vbKeyF5);  // no Erase key
        EXPECT_EQ(Str(w.CCNumber->text()), "4111");
        ui::Click(w.TransCancel);
    });
    prompts.verify();
}

TEST_F(KeyboardCard, MultiChargeShowsItsNameAndTakesTheAddressInItsLine) {
    mode(3);
    avs(true);
    std::filesystem::create_directories(folder + "action");  // MultiCharge works in the folder's action
    start({"approve"});
    prompts.ExpectBox("Credit Card Accepted and Authorized.\r\rApproval Code: 123456\r\rPress OK to Print Charge Slip.")
        .title("Transaction Authorized");
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  EXPECT_EQ(Str(w.Label8->text()), "MultiCharge");
                  EXPECT_TRUE(w.Label8->isVisibleTo(&w));
                  EXPECT_TRUE(w.Image2->isVisibleTo(&w));
                  EXPECT_TRUE(w.Label8->font().bold());
                  EXPECT_EQ(w.Label8->palette().color(QPalette::WindowText), QColor(128, 0, 0));
                  keyNumber(w, kCard);
                  keyNumber(w, "");  // Enter again: on to the expiry date, the address boxes kept open
                  ASSERT_EQ(Focus(), w.CCDate);
                  ui::TypeText(w.CCDate, kExpiry);
                  key(ui::vbKeyDown);
                  key(ui::vbKeyDown);
                  ASSERT_EQ(Focus(), w.Text1);
                  ui::TypeText(w.Text1, "12345");
                  key(ui::vbKeyDown);
                  ui::TypeText(w.Text2, "1 Main St");
                  key(ui::vbKeyReturn);  // Process
              }),
              2);
    const std::string line = program->readLine();
    EXPECT_NE(line.find("\"4111111111111111\",\"0407\",\"12.50\",\"12345\",\"1 Main St\""), std::string::npos) << line;
    EXPECT_EQ(delivered(), 1);
}

// ---- leaving the number box -----------------------------------------------------------------------------------

TEST_F(KeyboardCard, AvsOnAKeyedNumberLeftOpensTheAddressBoxesOnceAndReturnsToIt) {
    avs(true);
    start({"approve"});
    // The answer carries the address check while the address boxes are shown.
    std::string box = approvalBox();
    box.insert(box.find("Press OK"), "AVS Response: Address + 5 Zip Match\r\r");
    prompts.ExpectBox(box).answer(ui::vbOK);
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  EXPECT_TRUE(w.vaBtn1->isEnabled());
                  ASSERT_EQ(Focus(), w.CCNumber);
                  EXPECT_FALSE(w.KeyPreview);
                  expectAddress(w, false);
                  keyNumber(w, kCard);
                  EXPECT_EQ(Str(w.CCIssuer->text()), "Visa");
                  expectAddress(w, true);
                  EXPECT_EQ(Focus(), w.CCNumber);
                  EXPECT_FALSE(w.KeyPreview);  // back in the number box, which takes its own keys
                  key(ui::vbKeyDown);          // leaving again keeps them open
                  EXPECT_EQ(Focus(), w.CCIssuer);
                  EXPECT_TRUE(w.KeyPreview);
                  expectAddress(w, true);
                  key(ui::vbKeyUp);
                  key(ui::vbKeyUp);  // through the number box to the last button
                  expectAddress(w, true);
                  EXPECT_EQ(Focus(), w.vaBtn1);
                  w.CCDate->setFocus();
                  ui::TypeText(w.CCDate, kExpiry);
                  key(ui::vbKeyReturn);  // Process: the zip code left empty
              }),
              2);
    const std::string request = cardtest::Reported(program->readLine());
    ASSERT_EQ(request.size(), 256u);
    EXPECT_EQ(request.substr(36, 20), kCard + "    ");
    EXPECT_EQ(request.substr(60, 3), "1 0");  // keyed
}

TEST_F(KeyboardCard, ASwipeOrAnEmptyNumberOpensNoAddressBoxes) {
    avs(true);
    open(1, Money(), [&](Transaction& w) {
        ui::TypeText(w.CCNumber, cardtest::Swipe());
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
        EXPECT_EQ(w.ChargeRequest.SwipeFlag, "1");
        EXPECT_EQ(Focus(), w.CCAmount);
        EXPECT_EQ(Str(w.CCIssuer->text()), "Visa");
        EXPECT_TRUE(w.KeyPreview);
        expectAddress(w, false);
        ui::Click(w.TransCancel);
    });
    open(1, Money(), [&](Transaction& w) {
        w.CCIssuer->setText("Visa");
        key(ui::vbKeyDown);
        EXPECT_EQ(Str(w.CCIssuer->text()), "UnKn");
        EXPECT_EQ(Focus(), w.CCIssuer);
        expectAddress(w, false);
        key(ui::vbKeyEscape);  // Cancel through the key preview
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    prompts.verify();
}

TEST_F(KeyboardCard, AvsOffTheButtonIsDisabledButF3StillTogglesTheBoxes) {
    avs(false);
    open(1, Money(), [&](Transaction& w) {
        EXPECT_FALSE(w.vaBtn1->isEnabled());
        keyNumber(w, kCard);  // on to the expiry date: nothing opens
        ASSERT_EQ(Focus(), w.CCDate);
        expectAddress(w, false);
        key(ui::vbKeyF3);  // in a box through the key preview
        expectAddress(w, true);
        EXPECT_EQ(Focus(), w.CCNumber);
        key(ui::vbKeyF3);  // in the number box through its own handler
        expectAddress(w, false);
        EXPECT_EQ(Focus(), w.CCNumber);
        EXPECT_EQ(Str(w.CCNumber->text()), kCard);
        ui::Click(w.TransCancel);
    });
}

TEST_F(KeyboardCard, UpAndDownFollowTheTabOrderInEveryBox) {
    open(1, Money(), [&](Transaction& w) {
        // The address boxes hidden and "&AVS" disabled are passed over.
        const std::vector<QWidget*> order = {w.CCNumber, w.CCIssuer, w.CCMember, w.CCDate,
                                             w.CCAmount, w.TransOK1, w.TransCancel};
        for (size_t i = 1; i < order.size(); ++i) {
            key(ui::vbKeyDown);
            EXPECT_EQ(Focus(), order[i]) << i;
        }
        key(ui::vbKeyDown);
        EXPECT_EQ(Focus(), w.CCNumber);
        key(ui::vbKeyUp);
        EXPECT_EQ(Focus(), w.TransCancel);
        for (size_t i = order.size() - 1; i-- > 0;) {
            key(ui::vbKeyUp);
            EXPECT_EQ(Focus(), order[i]) << i;
        }
        EXPECT_EQ(Str(w.CCIssuer->text()), "UnKn");
        EXPECT_EQ(Str(w.CCNumber->text()), "");  // the arrows typed nothing
        ui::Click(w.TransCancel);
    });
}

// ---- F11 on the sales screen ----------------------------------------------------------------------------------

struct KeyboardTill : till::Till {
    KeyboardTill() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
};

TEST_F(KeyboardTill, F11OpensTheKeyboardCardWindowForAStandAloneCharge) {
    enter("1001");
    ASSERT_EQ(st.TransHeader.LineCount, 1);
    modals.Expect("Transaction", [](QDialog& d) {
        auto& w = static_cast<Transaction&>(d);
        EXPECT_EQ(w.CardEntry.CallerMode, 1);
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_NE(w.Image1, nullptr);
        EXPECT_EQ(Str(w.CCAmount->text()), "0.00");
        ui::Click(w.TransCancel);  // a stand-alone charge cancels without asking
    });
    ui::SendKey(cr->Text1, ui::vbKeyF11);
    modals.verify();
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.TransHeader.LineCount, 1);
}

}  // namespace
