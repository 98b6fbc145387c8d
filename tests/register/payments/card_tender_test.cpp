// The tender window's card step through the real card entry window and the stand-in card program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/enums.h"
#include "register/payments/cardwindow.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/support/support.h"

namespace {

using till::M;

// The headless tender with the real card window in its card step.
class CardTender : public RecordingTender {
public:
    using RecordingTender::RecordingTender;

protected:
    // Notes the slot and the amount waiting in DialogExchange.ChargeAmount, then runs the real
    // Tender::chargeCard. The entry is made before the card window opens, so `calls` also shows a
    // slot whose card is declined: slot 2 with 10.00 gives "card 2 10.00".
    int16_t chargeCard(int slot) override {
        calls.push_back("card " + std::to_string(slot) + " " + rt::Format(st().DialogExchange.ChargeAmount, "0.00"));
        return Tender::chargeCard(slot);
    }
};

struct CardTill : till::Till {
    CardTender* t = nullptr;
    std::string folder;
    std::unique_ptr<testsupport::Child> program;

    // The base set-up has to come first, because the tender is built from the register window cr
    // and its devices. With ChargeProgram at 2 a request is one line of quoted fields, which is
    // what the tests look for in the card program's reports.
    void SetUp() override {
        Till::SetUp();
        t = new CardTender(st, *cr, cr->devices(), cr.get());
        std::filesystem::create_directories(tmp.path() / "card");
        folder = (tmp.path() / "card").string() + "/";
        st.Settings.Cells[SysDefCell::ChargeProgram] = 2;
        st.Settings.Cells[SysDefCell::ChargeScreen] = 3;
        st.ChargeSettings.ProgramFolder = folder;
        st.ChargeSettings.SlipCopies = 0;
        st.Station.StationName = "REG2";
    }
    // Queues the handling of the next card window. It must be called before the step that opens
    // the window, since the handler runs while that step is still under way; the number is
    // captured by value for the same reason. The expiry is keyed month first, "0704", and reaches
    // the card program as "0407".
    void card(const std::string& number) {
        modals.Expect("Transaction", [number](QDialog& d) {
            auto& w = static_cast<Transaction&>(d);
            w.CCNumber->setFocus();
            ui::TypeText(w.CCNumber, number);
            ui::SendKey(w.CCNumber, ui::vbKeyReturn);
            ui::TypeText(w.CCDate, "0704");
            ui::Click(w.TransOK1);
        });
    }
    // Puts an amount in a tender box and then moves the focus away, so that the tender sees the
    // box being left. Box 0 hands the focus to box 1, as focusing the same box again would not
    // leave it.
    void type(int box, const char* amount) {
        QLineEdit* b = t->Text1[static_cast<size_t>(box)];
        b->setFocus();
        b->setText(amount);
        t->Text1[static_cast<size_t>(box == 0 ? 1 : 0)]->setFocus();
    }
};

TEST_F(CardTill, ADeclinedCardGoesBackToTheTenderAndTheNextOKSendsOnlyIt) {
    // Two answers serve three requests: the first is declined, the second and the third are
    // approved.
    program = std::make_unique<testsupport::Child>("fakecard", std::vector<std::string>{folder, "decline", "approve"});
    ASSERT_EQ(program->readLine(), "ready");
    enter("1001");
    st.TransTotals = TransTotalsRecord{};
    st.TransTotals.SaleTotal = M("30.00");
    modals.Expect("Tender", [this](QDialog&) {
        type(2, "10.00");
        type(3, "20.00");
        card("4111111111111111");
        prompts.ExpectBox("Credit Card NOT Authorized.\r\rCard declined").title("Transaction NOT Authorized");
        prompts.ExpectBox("\r\rPress OK to ReEnter Tender Catagory.").title("Credit Card NOT Approved");
        card("5500000000000004");
        prompts.ExpectBox().title("Transaction Authorized");
        // Both card windows and their boxes are met inside this one call, so they are queued above
        // in the order in which they appear.
        t->command1_Click();
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(t->calls, (std::vector<std::string>{"card 2 10.00", "card 3 20.00"}));
        EXPECT_NE(program->readLine().find("\"4111111111111111\",\"0407\",\"10.00\""), std::string::npos);
        EXPECT_NE(program->readLine().find("\"5500000000000004\",\"0407\",\"20.00\""), std::string::npos);

        // The next OK: the VISA slot alone goes to the card program.
        t->calls.clear();
        card("4111111111111111");
        prompts.ExpectBox().title("Transaction Authorized");
        prompts.ExpectBox("Remove the Charge Slip and have the customer sign it.  Then Press OK to record transaction & "
                          "print receipt.")
            .answer(ui::vbOK);
        modals.Expect("Trecorded", [](QDialog& d) { d.reject(); });
        t->command1_Click();
        auto isCard = [](const std::string& c) { return c.rfind("card", 0) == 0; };
        EXPECT_EQ(std::count_if(t->calls.begin(), t->calls.end(), isCard), 1);
        EXPECT_EQ(t->calls.front(), "card 2 10.00");
        EXPECT_NE(program->readLine().find("\"4111111111111111\",\"0407\",\"10.00\""), std::string::npos);
        // The F8 key press below does not return while the tender is open, so it is closed here if
        // recording has not done so.
        if (t->isVisible()) t->Command2_Click();
    });
    ui::SendKey(cr->Text1, ui::vbKeyF8);
}

TEST_F(CardTill, F11AndItsCommandNumberOpenAStandAloneCharge) {
    // Pass 0 presses the key, pass 1 types the command; the amount is set again for each.
    for (int way = 0; way < 2; ++way) {
        st.DialogExchange.ChargeAmount = M("7.25");
        modals.Expect("Transaction", [](QDialog& d) {
            auto& w = static_cast<Transaction&>(d);
            EXPECT_EQ(w.CardEntry.CallerMode, 1);
            EXPECT_EQ(w.CCAmount->text().toStdString(), "7.25");
            ui::Click(w.TransCancel);  // no question for a stand-alone charge
        });
        if (way == 0) {
            ui::SendKey(cr->Text1, ui::vbKeyF11);
        } else {
            enter("XXYZ122");
        }
        EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    }
}

}  // namespace
