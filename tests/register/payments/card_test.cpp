// The card number rules, the exchange records and lines, and the card entry window against the stand-in
// card program running as a real process on a real card folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/enums.h"
#include "platform/files/handle.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/payments/cardexchange.h"
#include "register/payments/cardfolder.h"
#include "register/payments/cardwindow.h"
#include "tests/support/acl.h"
#include "tests/register/payments/card_fixture.h"
#include "tests/support/fakecard.h"
#include "tests/support/support.h"

// Names the entry that a child process started as "fakecard" runs. Its arguments are the card
// folder to watch, followed by the answers to give, in order.
POS_TEST_CHILD(fakecard) { return fakecard::Run(args); }

namespace {

namespace fs = std::filesystem;
using cardtest::Card;
using cardtest::kCard;
using cardtest::kExpiry;
using cardtest::Reported;
using cardtest::Swipe;

// ---- the card number ---------------------------------------------------------------------------------------

TEST(CardNumber, IssuerByLeadingCharacters) {
    // Issuer names are four characters wide, blanks included, so "MC  " and "JAL " must keep
    // theirs. The cases sit on both sides of the limits: 3589 is "JCB " but 3590 is unknown, 381
    // and 389 are different issuers, and a lone "5" is too short to name one. A leading "F" is not
    // passed over here, though the mod ten check below accepts it.
    const std::pair<const char*, const char*> cases[] = {
        {"4111111111111111", "Visa"}, {"5500000000000004", "MC  "}, {"340000000000009", "AMEX"},
        {"370000000000002", "AMEX"},  {"6011000000000004", "Disc"}, {"38900000000000", "CBLN"},
        {"38100000000000", "DCCB"},   {"30500000000000", "DCCB"},   {"36000000000000", "DCCB"},
        {"180000000000000", "JAL "},  {"213100000000000", "JAL "},  {"3528000000000000", "JCB "},
        {"3589990000000000", "JCB "}, {"3590000000000000", "UnKn"}, {"5", "UnKn"},
        {"F4111111111111111", "UnKn"}, {"", "UnKn"},                {"3088", "UnKn"},
    };
    for (const auto& [number, issuer] : cases) EXPECT_EQ(CardIssuer(number), issuer) << number;
}

TEST(CardNumber, ModTenCheck) {
    // In the mod ten sum each second digit from the right is doubled and the total must divide by
    // ten. For 4111111111111111 that is 8 + 7 x 2 + 8 x 1 = 30, which passes; a last digit of 2
    // makes it 31, which fails. Blanks are passed over, hyphens are refused. An empty number
    // passes with a sum of 0, so Process has to refuse an empty box by a check of its own.
    const std::pair<const char*, bool> cases[] = {
        {"4111 1111 1111 1111", true}, {"4111-1111-1111-1111", false}, {"F4111111111111111", true},
        {"4111111111111112", false},   {"0", true},                    {"", true},
        {"7", false},                  {"A", true},                    {"  4111111111111111 ", true},
        {"411111111111111A", false},   {"5500000000000004", true},
    };
    for (const auto& [number, valid] : cases) EXPECT_EQ(CardNumberValid(number), valid) << '"' << number << '"';
}

// ---- the records and the line -----------------------------------------------------------------------------

TEST(ChargeRecords, TheRequestRecordByteForByte) {
    // The record is cleared before it is filled, so that the fields this test leaves alone have a
    // defined content when the whole record is compared with the golden file.
    ChargeRequestRecord r;
    ClearChargeRequest(r);
    r.ProcessorCode = "PC01";
    r.MerchantNumber = "M0000123";
    r.CardNumber = "4111111111111111";
    r.ExpiryDate = "0704";
    r.ConstantCode = "1";
    r.Amount = ChargeAmountText(TypedChargeAmount("1,250.00"));
    r.ZipCode = "12345";
    r.Address = "1 Main St";
    r.TransactionNumber = "001042";
    r.CardMember = "PAT JONES";
    const fs::path golden = fs::path(POS_SOURCE_DIR) / "tests/register/payments/golden/charge_request.inp";
    EXPECT_EQ(ChargeRequestBytes(r), testsupport::ReadBytes(golden));
    // The data folder's copy keeps the last four digits and no expiry or track data.
    r.TrackData = std::string(kCard + "=0407") + '\0';
    // Masking keeps the record's layout: the card number starts at 36 and is 20 wide, the expiry
    // at 56 is 4 wide, the amount at 63 is 9 wide and the track data at 80 is 80 wide. The last
    // four digits move to the start of the number field, blanks fill the rest, and the amount
    // stays readable.
    const std::string masked = ChargeRequestBytes(MaskedChargeRequest(r));
    EXPECT_EQ(masked.substr(36, 20), "1111                ");
    EXPECT_EQ(masked.substr(56, 4), "    ");
    EXPECT_EQ(masked.substr(80, 80), std::string(80, ' '));
    EXPECT_EQ(masked.substr(63, 9), "1250.00  ");
}

TEST(ChargeRecords, AmountsAsTheRequestCarriesThem) {
    // The last column tells whether the text fits the record's nine-character amount field:
    // "999999.99" has exactly nine characters, "1000000.00" has ten. A zero before the point is
    // dropped, giving ".50". Text that is no number counts as zero and still fits, so the fit test
    // alone does not refuse it.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"0.5", ".50", true},           {"1234.5", "1234.50", true},     {"1,250.00", "1250.00", true},
        {"$12.50", "12.50", true},      {"999999.99", "999999.99", true}, {"1,000,000.00", "1000000.00", false},
        {"abc", ".00", true},
    };
    for (const auto& [typed, text, fits] : cases) {
        const Money m = TypedChargeAmount(typed);
        EXPECT_EQ(ChargeAmountText(m), text) << typed;
        EXPECT_EQ(ChargeAmountFits(m), fits) << typed;
    }
    // The same amount taken through the record: ".50" is set at the left of its field and filled
    // up to nine characters with blanks.
    ChargeRequestRecord r;
    ClearChargeRequest(r);
    r.Amount = ChargeAmountText(TypedChargeAmount("0.5"));
    EXPECT_EQ(ChargeRequestBytes(r).substr(63, 9), ".50      ");
}

TEST(ChargeRecords, TheRequestLineTurnsTheExpiryAndAddsTheSwipe) {
    RegisterState st;
    st.Cashier.ReceiptName = "Pat";
    st.Numbering.NumberText = "001042";
    ChargeRequestRecord r;
    ClearChargeRequest(r);
    r.CardNumber = kCard;
    r.ExpiryDate = "0704";
    r.Amount = ".50";
    // The expiry is turned from month and year, "0704", to year and month, "0407". The swipe text
    // passed as the last argument is left out while the swipe flag is not set.
    EXPECT_EQ(ChargeRequestLineItems(st, r, "ignored"),
              (std::vector<std::string>{"C1", "Pat", "001042", kCard, "0407", ".50", "", ""}));
    r.SwipeFlag = "1";
    // With the flag at "1" the raw swipe is joined to the turned expiry inside the same item,
    // number 4, and does not become an item of its own.
    EXPECT_EQ(ChargeRequestLineItems(st, r, "%B4^X^?;4=?")[4], "0407%B4^X^?;4=?");
}

TEST(ChargeRecords, AnswersAreJudged) {
    // A capital "Y" in the first place approves, the six characters after it are the approval
    // code, and what follows is kept with its leading blank, as in " call back". The other answers
    // tried here, an empty one and a lower-case "y" among them, are declines; after "N" the rest
    // of the line is the reason.
    const ChargeLineAnswer a = JudgeChargeAnswerLine("Y123456");
    EXPECT_TRUE(a.approved);
    EXPECT_EQ(a.approvalCode, "123456");
    EXPECT_EQ(a.extra, "");
    EXPECT_EQ(JudgeChargeAnswerLine("Y123456 call back").extra, " call back");
    const ChargeLineAnswer d = JudgeChargeAnswerLine("NInsufficient funds");
    EXPECT_FALSE(d.approved);
    EXPECT_EQ(d.extra, "Insufficient funds");
    EXPECT_FALSE(JudgeChargeAnswerLine("").approved);
    EXPECT_FALSE(JudgeChargeAnswerLine("y123456").approved);
    // The result takes 21 bytes and the approval 16, so the reference starts at byte 37. These 40
    // bytes end three into it: "xyz" is filled up to 16 characters, and the sequence number after
    // it comes out as ten blanks, so a short answer still gives fields of full width.
    const ChargeAnswerRecord r = ChargeAnswerFromBytes(std::string(21, 'R') + std::string(16, 'A') + "xyz");
    EXPECT_EQ(r.Reference, "xyz" + std::string(13, ' '));
    EXPECT_EQ(r.SequenceNumber, std::string(10, ' '));
    // "x " shows that case and a trailing blank do not matter. "R", "E" and an empty code have no
    // text.
    const std::pair<const char*, const char*> avs[] = {{"Y", "Address + 5 Zip Match"}, {"x ", "Address + 9 Zip Match"},
                                                       {"A", "Address Match"}, {"Z", "5 Zip Match"},
                                                       {"W", "9 Zip Match"}, {"N", "No Match"},
                                                       {"U", "Address Match Not Available"},
                                                       {"S", "Service Not Supported"}, {"R", ""}, {"E", ""}, {"", ""}};
    for (const auto& [code, text] : avs) EXPECT_EQ(AvsMeaning(code), text) << code;
}

TEST(ChargeRecords, ASwipeIsReadIntoItsParts) {
    // The name is cut to the 20 characters of its field, which ends it at "MEMBER N". The expiry
    // stands in the swipe as 0407 and comes out as 0704, the order in which a cashier keys it, and
    // the track data is closed by a NUL byte.
    const std::optional<SwipeData> s = ReadSwipe(Swipe("A VERY LONG MEMBER NAME INDEED"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->CardNumber, kCard);
    EXPECT_EQ(s->CardMember, "A VERY LONG MEMBER N");
    EXPECT_EQ(s->ExpiryDate, "0704");
    EXPECT_EQ(s->TrackData, kCard + "=04071010000000000" + std::string(1, '\0'));
    // A swipe without all its parts gives no result at all, so a caller never has to deal with one
    // that is half filled.
    EXPECT_FALSE(ReadSwipe("%B4111111111111111^JONES?;4111?"));
    EXPECT_FALSE(ReadSwipe("%B4111111111111111^JONES^0407"));
}

// ---- the marker files -------------------------------------------------------------------------------------

TEST_F(Card, TheCardProgramMarkersWarnOnlyWhenTheyTellItIsNotRunning) {
    // The two card programs are judged by opposite signs. For the first, a Sys.PCC that is absent
    // or empty is no reason to warn and one holding "1" is. For MultiCharge it is the absence of
    // mcup.txt that warns, so writing the file ends the warnings.
    WarnCardProgramNotRunning(st);  // no Sys.PCC
    testsupport::WriteBytes(folder + "Sys.PCC", "");
    WarnCardProgramNotRunning(st);
    EXPECT_EQ(prompts.shown().size(), 0u);
    testsupport::WriteBytes(folder + "Sys.PCC", "1");
    prompts.ExpectBox("PC-Charge is not running.").title("Warning!").icon(ui::Icon::Information);
    WarnCardProgramNotRunning(st);
    EXPECT_EQ(prompts.beeps(), 1);
    mode(3);
    prompts.ExpectBox("MultiCharge is not running.").title("Warning!").icon(ui::Icon::Information);
    WarnCardProgramNotRunning(st);
    testsupport::WriteBytes(folder + "mcup.txt", "1");
    WarnCardProgramNotRunning(st);
}

TEST_F(Card, MultiChargeGetsItsActionFolderOncePerRun) {
    mode(3);
    testsupport::WriteBytes(folder + "mcup.txt", "1");
    auto cancel = [](Transaction& w) { ui::Click(w.TransCancel); };
    // The first argument of open is the caller: 1 for a stand-alone charge, 0 for the tender. It
    // gives back the window's result: 0 for nothing charged, 1 for a cancelled window whose sale
    // is to be recorded, 2 for a charge that went through.
    EXPECT_EQ(open(1, Money(), cancel), 0);
    EXPECT_EQ(open(1, Money(), cancel), 0);
    EXPECT_EQ(st.ChargeSettings.ProgramFolder, folder + "action\\");
    // The same folder with a capital letter must be recognised too. Comparing the case would add a
    // second action folder below the first.
    st.ChargeSettings.ProgramFolder = folder + "Action\\";
    EXPECT_EQ(open(1, Money(), cancel), 0);
    EXPECT_EQ(st.ChargeSettings.ProgramFolder, folder + "Action\\");
    EXPECT_EQ(prompts.shown().size(), 0u);  // mcup.txt found in the folder without its action\ each time
}

// What an exchange of this station left in the card folder (a crash during the wait, an answer after it
// ended) is removed at start-up and when the window opens; other stations' files stay.
TEST_F(Card, ThisStationsLeftRequestsAndLateAnswersAreSwept) {
    // One card program mode with the files it must remove and those it must leave.
    struct Case {
        int mode;
        std::string place;  // the card folder's files, relative to it
        std::vector<std::string> swept, kept;
    };
    // The names that stay test the match. REG22 only begins like REG2, "REG2_1405" has four digits
    // where the time has six, and each mode leaves the other mode's files alone. "reg2_090000.ans"
    // goes, as the match takes no notice of case.
    const Case cases[] = {
        {1, "", {"POS1.INP", "POS1.OUT"}, {"POS2.INP", "POS2.OUT", "REG2_140509.REQ"}},
        {2, "", {"REG2_140509.REQ", "REG2_131313.ANS", "reg2_090000.ans"},
         {"REG3_140509.REQ", "REG22_140509.REQ", "REG2_1405.REQ", "POS1.INP"}},
        {3, "action/", {"REG2_140509.REQ", "REG2_120000.ANS"}, {"REG3_140509.ANS", "mcup.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The first pass calls the sweep directly, as the start-up does; the second reaches it by
        // opening the window.
        for (bool window : {false, true}) {
            mode(c.mode);
            // Set again for each pass, because opening the window in mode 3 adds the action folder
            // to this setting and the next pass would start one folder too deep.
            st.ChargeSettings.ProgramFolder = folder;
            fs::create_directories(folder + c.place);
            for (const auto& list : {c.swept, c.kept})
                for (const std::string& name : list) testsupport::WriteBytes(folder + c.place + name, kCard);
            if (window) {
                // Without this file mode 3 would show its "not running" box when the window opens,
                // and no box is expected here.
                testsupport::WriteBytes(folder + "mcup.txt", "1");
                open(1, Money(), [](Transaction& w) { ui::Click(w.TransCancel); });
            } else {
                SweepCardExchangeFiles(st);
            }
            for (const std::string& name : c.swept) EXPECT_FALSE(fs::exists(folder + c.place + name)) << name;
            for (const std::string& name : c.kept) EXPECT_TRUE(fs::exists(folder + c.place + name)) << name;
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
}

// ---- entry ------------------------------------------------------------------------------------------------

TEST_F(Card, ASwipeFillsTheBoxesAndAMalformedOneIsRefused) {
    // The function handed to open runs while the card window is up, so the boxes can be read
    // before the window closes.
    open(1, Money(), [&](Transaction& w) {
        w.CCNumber->setFocus();
        ui::TypeText(w.CCNumber, Swipe("A VERY LONG MEMBER NAME INDEED"));
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
        // The number box holds the number filled up to the 20 characters of its field, hence the
        // four blanks after the 16 digits.
        EXPECT_EQ(w.CCNumber->text().toStdString(), kCard + "    ");
        EXPECT_EQ(w.CCMember->text().toStdString(), "A VERY LONG MEMBER N");
        EXPECT_EQ(w.CCDate->text().toStdString(), "0704");
        EXPECT_EQ(w.CCIssuer->text().toStdString(), "Visa");
        EXPECT_EQ(w.ChargeRequest.SwipeFlag, "1");
        EXPECT_EQ(w.ChargeRequest.TrackData, kCard + "=04071010000000000" + std::string(1, '\0'));
        // A malformed swipe of 70 characters: the boxes are cleared for a new attempt.
        w.CCNumber->setFocus();
        // Empties the number box, so that the next swipe is not typed behind the first.
        w.vaBtn2_Click();
        EXPECT_EQ(w.CCNumber->text().toStdString(), "");
        prompts.ExpectBox("Card Number Entry Error, Please try again").title("Card Error").icon(ui::Icon::Exclamation);
        // Long enough to be taken for a swipe, but without the separators and the date that would
        // split it. It is refused as a whole and no part of it stays in the box.
        ui::TypeText(w.CCNumber, "%B" + std::string(60, '4') + "??????????");
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
        EXPECT_EQ(w.CCNumber->text().toStdString(), "");
        ui::Click(w.TransCancel);
    });
}

TEST_F(Card, ASwipeOfSixtyNineCharactersIsNotRead) {
    open(1, Money(), [&](Transaction& w) {
        std::string swipe = Swipe();
        // The first 40 characters and the last 29 make 69, too few to be read as a swipe. What was
        // typed then stands as a keyed number, so the flag stays "0" and no expiry is filled in.
        swipe = swipe.substr(0, 40) + swipe.substr(swipe.size() - 29);  // 69 characters, both "?" kept
        ASSERT_EQ(swipe.size(), 69u);
        w.CCNumber->setFocus();
        ui::TypeText(w.CCNumber, swipe);
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
        EXPECT_EQ(w.ChargeRequest.SwipeFlag, "0");
        EXPECT_EQ(w.CCDate->text().toStdString(), "");
        // A number that is there but does not pass gets this box. An empty one gets a different
        // box, as the next test shows.
        prompts.ExpectBox("Invalid Card Number!").title("Error").icon(ui::Icon::Critical);
        process(w);
        // Process has to enable its button again after a refusal, or the cashier could not try
        // again.
        EXPECT_TRUE(w.TransOK1->isEnabled());
        ui::Click(w.TransCancel);
    });
}

TEST_F(Card, ProcessChecksTheEntryInOrder) {
    st.Settings.Cells[SysDefCell::UseAvs] = 1;
    // One entry is put right at a time, so each box shows the first check that still fails: the
    // number, the expiry, the amount and last the zip code. A new check has to be placed in this
    // order, because the boxes are expected in it.
    open(1, Money(), [&](Transaction& w) {
        prompts.ExpectBox("Invalid Card Number, Please try again!").title("Card Error").icon(ui::Icon::Exclamation);
        process(w);
        w.CCNumber->setText(QString::fromStdString(kCard));
        prompts.ExpectBox("Invalid Expiration Date, Please enter in MMYY format!").title("Date Error");
        process(w);
        w.CCDate->setText("0704");
        prompts.ExpectBox("Invalid Amount, Please try again!").title("Amount Error").icon(ui::Icon::Exclamation);
        process(w);
        // Not a wrong number but one too long: written as "1000000.00" it needs ten characters and
        // the record has nine for it.
        w.CCAmount->setText("1,000,000.00");
        prompts.ExpectBox("Invalid Amount, Please try again!").title("Amount Error");
        process(w);
        w.CCAmount->setText("12.50");
        // Leaving the keyed number opened the address boxes (cell 42 on).
        EXPECT_TRUE(w.CardEntry.AvsShown);
        EXPECT_TRUE(w.Text1->isVisibleTo(&w));
        w.Text1->setText("123456");
        prompts.ExpectBox("Invalid Zip Code, Please try again!").title("Amount Error").icon(ui::Icon::Exclamation);
        process(w);
        EXPECT_TRUE(w.TransOK1->isEnabled());
        // One beep for each of the five refusals above; the amount was refused twice.
        EXPECT_EQ(prompts.beeps(), 5);
        ui::Click(w.TransCancel);
    });
}

// With the address boxes shown, a zip code of 0, 1, 5 or 9 characters passes (Process goes on to the
// exchange: here a card folder that is not there), any other length is refused.
TEST_F(Card, OnlyZipCodesOfNoneOneFiveOrNineCharactersPass) {
    st.Settings.Cells[SysDefCell::UseAvs] = 1;
    st.ChargeSettings.ProgramFolder = (tmp.path() / "gone").string() + "/";
    const std::pair<const char*, bool> cases[] = {
        {"", true},    {"7", true},       {"02139", true},      {"021394301", true},
        {"02", false}, {"021394", false}, {"02139430", false},  {"0213943011", false},
    };
    for (const auto& [zip, passes] : cases) {
        SCOPED_TRACE(zip);
        // The path box is proof that the zip code passed: the run got beyond the entry checks and
        // stopped at the folder.
        if (passes)
            prompts.ExpectBox("Unable to find path: " + st.ChargeSettings.ProgramFolder).title("Path Error");
        else
            prompts.ExpectBox("Invalid Zip Code, Please try again!").title("Amount Error").icon(ui::Icon::Exclamation);
        open(1, Money(), [&](Transaction& w) {
            key(w, kCard, kExpiry);
            // Leaving the number box may have opened the address boxes already, and the button is
            // pressed only if it has not.
            if (!w.CardEntry.AvsShown) w.vaBtn1_Click();
            w.CCAmount->setText("12.50");
            w.Text1->setText(zip);
            process(w);
            // Cancel is pressed only where Process left the window open; after the path error it
            // may be gone.
            if (w.isVisible()) ui::Click(w.TransCancel);
        });
        // Checked within the loop, so that a box that never came is reported for the zip code that
        // should have raised it.
        prompts.verify();
    }
}

// Enter in the number box once the expiry is in runs Process, as a card reader's Enter does.
TEST_F(Card, EnterInTheNumberBoxWithTheExpiryInRunsProcess) {
    start({"approve"});
    prompts.ExpectBox(approvalBox()).answer(ui::vbOK);
    EXPECT_EQ(open(1, Money(), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  w.CCAmount->setText("12.50");
                  // The focus goes back to the number box on purpose. Enter there runs Process
                  // only now that the expiry is filled in; with the date still empty it just
                  // accepts the number.
                  w.CCNumber->setFocus();
                  ui::SendKey(w.CCNumber, ui::vbKeyReturn);
                  if (w.isVisible()) ui::Click(w.TransCancel);
              }),
              2);
    EXPECT_EQ(Reported(program->readLine()).substr(63, 9), "12.50    ");
}

TEST_F(Card, CancelFromTheTenderAsksWhetherToRecord) {
    // The question has three ways on: Yes closes the window with 1, so the tender records the sale
    // without a charge, No closes it with 0, and Cancel returns to the window.
    prompts.ExpectBox("Record Transaction?").title("Charge Card Processing").buttons(ui::vbYesNoCancel).answer(ui::vbYes);
    EXPECT_EQ(open(0, Money::fromCents(1250), [](Transaction& w) { ui::Click(w.TransCancel); }), 1);
    // Two answers for the two clicks below: the first leaves the window open, which is tested
    // between them, and the second closes it.
    prompts.ExpectBox("Record Transaction?").answer(ui::vbCancel);
    prompts.ExpectBox("Record Transaction?").answer(ui::vbNo);
    EXPECT_EQ(open(0, Money::fromCents(1250), [](Transaction& w) {
                  EXPECT_EQ(w.CCAmount->text().toStdString(), "12.50");
                  ui::Click(w.TransCancel);
                  EXPECT_TRUE(w.isVisible());
                  ui::Click(w.TransCancel);
              }),
              0);
    // A stand-alone charge cancels without asking.
    EXPECT_EQ(open(1, Money(), [](Transaction& w) { ui::Click(w.TransCancel); }), 0);
}

// ---- the fixed-record exchange ----------------------------------------------------------------------------

TEST_F(Card, AFixedRecordApprovalPrintsTheSlipAndLeavesNoCardDataAtRest) {
    // The card program has to be running before Process, which waits for its answer.
    start({"approve"});
    prompts.ExpectBox(approvalBox()).icon(ui::Icon::Information).buttons(ui::vbOKCancel).answer(ui::vbOK);
    const int16_t result = open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        EXPECT_EQ(w.CCIssuer->text().toStdString(), "Visa");
        w.CCAmount->setText("1,250.00");
        process(w);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(st.DialogExchange.DialogResult, 2);
    const std::string request = Reported(program->readLine());
    // The request has one fixed length, and the card program finds each field by its place. The
    // offsets below are therefore part of the exchange and cannot move without breaking it.
    ASSERT_EQ(request.size(), 256u);
    EXPECT_EQ(request.substr(36, 20), kCard + "    ");
    EXPECT_EQ(request.substr(56, 4), "0704");
    EXPECT_EQ(request.substr(60, 3), "1 0");
    EXPECT_EQ(request.substr(63, 9), "1250.00  ");
    EXPECT_EQ(request.substr(189, 9), "001042   ");
    EXPECT_EQ(delivered(), 1);
    EXPECT_NE(slipText().find("Amount: $1,250.00"), std::string::npos);
    EXPECT_NE(slipText().find("Account No.(Last 4 Digits): 1111"), std::string::npos);
    // Searched after the sale is over: neither the number nor the expiry may be left in a file,
    // whether in the request, its copy or the slip.
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
    EXPECT_EQ(filesHolding("0704"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder + "POS1.INP"));
    // These 24 characters are the number field and the expiry field together: the last four
    // digits, then 16 blanks for the rest of the number and 4 for the expiry.
    EXPECT_EQ(testsupport::ReadBytes(st.Station.DataPath + "copyinp.txt").substr(36, 24), "1111" + std::string(20, ' '));
    EXPECT_EQ(devices.Printer->DeviceName(), "Receipt");
}

// An approval whose slip the disk cannot take: the slip is printed, the box names the file, and nothing (not
// the slip of the card before) is left for Print Last Charge Slip.
TEST_F(Card, AnApprovedSlipTheDiskCannotTakeIsPrintedAndToldAndLeavesNoSlip) {
    const std::string path = (fs::path(st.Station.AppPath) / "POSDATA" / "Tempslip.tvy").string();
    // The slip of an earlier card is put there first. Were it still there after the failed save,
    // Print Last Charge Slip would print another customer's slip.
    testsupport::WriteBytes(path, "THE CARD BEFORE\r\n");
    start({"approve"});
    prompts.ExpectBox(approvalBox()).answer(ui::vbOK);
    prompts.ExpectBox("The charge slip was not saved in " + path +
                      ": No space left on device.  It is printed now, but Print Last Charge Slip cannot print it again.")
        .title("Charge Card")
        .icon(ui::Icon::Exclamation);
    // Only the slip's own name fails, so the request and its copy are written as usual and the
    // charge is approved before the trouble starts.
    files::SetWriteHook([](const std::string& written) {
        if (written.ends_with("/Tempslip.tvy")) files::ThrowForErrno(ENOSPC, written);
    });
    const int16_t result = open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        process(w);
    });
    // The hook is not tied to this fixture, so it is taken off before the checks; left in place it
    // would make later writes of a slip fail too.
    files::SetWriteHook(nullptr);
    prompts.verify();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(delivered(), 1);
    EXPECT_FALSE(fs::exists(path));
    // A search by part of the name also finds a temporary or half-written slip left under a longer
    // name.
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("Tempslip"), std::string::npos) << e.path();
}

// The result test on refuses an answer whose result is not the one set; off, every answer offers the slip
// and the cashier judges it.
TEST_F(Card, AFixedRecordAnswerIsJudgedByTheResultTest) {
    // The box shows the fields at their full width, so the expected text is padded in the same
    // way: 21 characters for the result, 16 each for the approval and the reference.
    std::string declined = "DECLINED";
    declined.resize(21, ' ');
    const std::string answer =
        " Result: " + declined + "\nAUTH #: " + std::string(16, ' ') + "\n  REF #: REF0001         \r\r";
    struct Case {
        int16_t resultTest;
        std::string box;
        const char* title;  // null: the empty title, which the box shows as the program's name
        ui::Icon icon;
        int buttons;
        int16_t result;
        int slips;
    };
    // The order of the cases matters. Printed slips are counted from the start of the test and the
    // slip file stays on disk, so the refusal, which must leave neither, comes first. In the
    // second case the same "DECLINED" answer gives result 2 and a slip once the cashier presses
    // OK.
    const Case cases[] = {
        {1, answer + "Press OK to ReEnter Tender Catagory.", "Credit Card Not Approved", ui::Icon::None, ui::vbOKOnly,
         0, 0},
        {0, answer + "Press OK to Print Charge Slip.", nullptr, ui::Icon::Information, ui::vbOKCancel, 2, 1},
    };
    start({"decline", "decline"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultTest);
        st.ChargeSettings.ResultTest = c.resultTest;
        auto& box = prompts.ExpectBox(c.box).icon(c.icon).buttons(c.buttons).answer(ui::vbOK);
        if (c.title) box.title(c.title);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      key(w, kCard, kExpiry);
                      process(w);
                  }),
                  c.result);
        prompts.verify();
        EXPECT_EQ(delivered(), c.slips);
        EXPECT_EQ(fs::exists(fs::path(st.Station.AppPath) / "POSDATA" / "Tempslip.tvy"), c.slips > 0);
    }
}

TEST_F(Card, AnAnswerStoppedAt127BytesTimesOutAnd130AreReadAs128) {
    // The first answer stays one byte short of a whole record, so it is never taken and the wait
    // runs out. The second is two bytes too long and is cut to 128, after which it approves like
    // an ordinary answer.
    start({"short", "long"});
    fastClock();
    prompts.ExpectBox("Do you need additional time to finish processing the card?")
        .title("PC-Charge Timeout")
        .icon(ui::Icon::Question)
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    // The timeout box names the file and its size, so that a broken answer can be told from none
    // at all.
    prompts.ExpectBox("Charge system timed Out!\n\n" + (tmp.path() / "card" / "POS1.OUT").string() +
                      " holds 127 bytes, fewer than the 128 of an answer: it was not taken as the card program's "
                      "answer.")
        .title("Charge Card")
        .icon(ui::Icon::Exclamation);
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              0);
    EXPECT_FALSE(fs::exists(folder + "POS1.INP"));
    EXPECT_EQ(program->readLine().rfind("read POS1.INP ", 0), 0u);
    // The second answer comes from a real process and needs real time. With the fast clock still
    // set, the wait could end before the program has written it.
    rt::ResetSteadyClock();
    prompts.ExpectBox(approvalBox()).answer(ui::vbOK);
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              2);
}

TEST_F(Card, AStandAloneChargeSendsNoTransactionNumberInTheRecord) {
    start({"approve"});
    // A time from earlier in the day. The charge has to replace it with the present one, 14:05:09,
    // which the slip then shows as 02:05 PM.
    st.TransHeader.RecordTime = "09:00:00";
    prompts.ExpectBox(approvalBox()).answer(ui::vbOK);
    EXPECT_EQ(open(1, Money(), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  w.CCAmount->setText("0.5");
                  process(w);
              }),
              2);
    const std::string request = Reported(program->readLine());
    // No sale belongs to a stand-alone charge, so the nine characters of the transaction number
    // are blank, where a charge from the tender carries "001042".
    EXPECT_EQ(request.substr(189, 9), std::string(9, ' '));
    EXPECT_EQ(request.substr(63, 9), ".50      ");
    EXPECT_EQ(st.TransHeader.RecordTime, "14:05:09");
    EXPECT_NE(slipText().find("TIME: 02:05 PM"), std::string::npos);
}

TEST_F(Card, APathErrorLeavesNoRequestBehind) {
    // The card folder is there but the data folder's copy cannot be written: the box names the data folder.
    st.Station.DataPath = (tmp.path() / "nowhere").string() + "/";
    prompts.ExpectBox("Unable to find path: " + st.Station.DataPath).title("Path Error").icon(ui::Icon::Critical);
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              0);
    // The card folder itself could be written, so this also shows that no request with the full
    // number stays there once the copy has failed.
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
    // The one-line exchange into a card folder that is not there.
    mode(2);
    st.ChargeSettings.ProgramFolder = (tmp.path() / "gone").string() + "/";
    prompts.ExpectBox("Unable to find path: " + st.ChargeSettings.ProgramFolder).title("Path Error");
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              0);
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
}

// Damaged card settings (an empty charge.tvy, one of odd bytes) name no card folder, or one that is no full
// path: the request would fall in whatever folder the register runs in, where no card program answers it.
// Refused at Process in either exchange, with nothing written anywhere.
TEST_F(Card, CardSettingsWithoutAFullCardFolderSendNothing) {
    const std::string needs = "  No card request is sent until the card program's settings are made again.";
    struct Case {
        int mode;
        std::string folder, text;
    };
    // Blanks alone count as no folder. "card\" is a name but a relative one, and the odd bytes are
    // repeated in the box as they stand, so that the damage can be seen.
    for (const Case& c : {Case{1, "", "name no card folder: the file is empty or damaged."},
                          Case{2, "  ", "name no card folder: the file is empty or damaged."},
                          Case{1, "card\\", "name the card folder card\\, which is not a full path: the file may be damaged."},
                          Case{2, "\x8f\x11q", "name the card folder \x8f\x11q, which is not a full path: the file may be damaged."}}) {
        SCOPED_TRACE(c.folder);
        mode(c.mode);
        st.ChargeSettings.ProgramFolder = c.folder;
        const fs::path cwd = fs::current_path();
        // Run from the test's own folder, so that a request written under a relative name would
        // land there and not in the folder the tests were started from. The working folder belongs
        // to the whole process and is put back after the sale.
        fs::current_path(tmp.path());
        prompts.ExpectBox("The card settings (charge.tvy) " + c.text + needs).title("Card Folder").icon(ui::Icon::Critical);
        EXPECT_EQ(keyedSale(), 0);
        fs::current_path(cwd);
        prompts.verify();
        EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
        // The first four digits are looked for as well, to catch a number that was written in
        // part.
        EXPECT_EQ(filesHolding("4111"), std::vector<std::string>{});
    }
}

// The request's name is freed and the request made there afresh, for the register's user alone: a link
// planted at the name (dangling, or to a file another user will read) is never written through. A name
// that cannot be freed sends nothing and says why.
TEST_F(Card, ARequestIsMadeAfreshAndNeverWrittenThroughALinkAtItsName) {
    const fs::path elsewhere = tmp.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // With "modes=1" the program reports the file mode of each request in a line ahead of the
    // request itself, so two lines are read for each sale.
    start({"approve", "modes=1"});
    struct Case {
        int mode;
        const char* name;
    };
    for (const Case c : {Case{1, "POS1.INP"}, Case{2, "REG2_140509.REQ"}}) {
        SCOPED_TRACE(c.name);
        mode(c.mode);
        // The two kinds of link show a write through them in different ways: behind a dangling
        // link a new file would appear, behind the other the text "kept" would change.
        for (const bool dangling : {true, false}) {
            const fs::path target = elsewhere / (dangling ? "planted" : "kept");
            if (!dangling) testsupport::WriteBytes(target, "kept");
            fs::create_symlink(target, folder + c.name);
            prompts.ExpectBox().answer(ui::vbOK);
            EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                          key(w, kCard, kExpiry);
                          process(w);
                      }),
                      2);
            // Mode 600 lets the owner alone read the request, which holds the whole card number
            // while it waits to be fetched.
            EXPECT_EQ(program->readLine(), std::string("mode ") + c.name + " 600");
            EXPECT_NE(Reported(program->readLine()).find(kCard), std::string::npos);
            EXPECT_EQ(fs::exists(target), !dangling);
            if (!dangling) {
                EXPECT_EQ(testsupport::ReadBytes(target), "kept");
            }
            // symlink_status looks at the name itself. A plain exists would follow the link and,
            // for a dangling one, report nothing there although the link was still in place.
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder + c.name)));
        }
        // A folder holds the name: it cannot be removed as a file is.
        fs::create_directories(folder + c.name + "/inside");
        prompts.ExpectBox("Unable to write the card request " + folder + c.name +
                          ": something of that name is in the way and cannot be removed.")
            .title("Path Error")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      key(w, kCard, kExpiry);
                      process(w);
                  }),
                  0);
        prompts.verify();
        fs::remove_all(folder + c.name);
    }
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
}

// ---- the card folder --------------------------------------------------------------------------------------

// A planted fixed-record answer: "APPROVED", authorisation "PLANTED".
std::string PlantedRecord() {
    // A complete answer: the result fills 21 bytes, the approval starts at byte 21 and the record
    // runs to its full 128. It would be taken as an approval if form alone counted, so a test that
    // sees it refused knows that its origin was the reason.
    std::string r = "APPROVED";
    r.resize(21, ' ');
    r += "PLANTED";
    r.resize(128, ' ');
    return r;
}

// Opens each FIFO for writing once the step under test has had a minute, so that a register held in an open
// of one of them goes on and the test fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::vector<std::string> fifos) : fifos_(std::move(fifos)), thread_([this] { run(); }) {}
    // Tells the thread to stop and waits for it, which takes about one 50 ms sleep. Without the
    // join the thread would go on using members that no longer exist.
    ~FifoWatchdog() {
        done_ = true;
        thread_.join();
    }
    bool rescued() const { return rescued_; }

private:
    void run() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() < deadline) continue;
            for (const std::string& f : fifos_) {
                // Opened without blocking, a FIFO that nobody is reading gives an error, so
                // nothing is held there. Success means that a reader was waiting; this open lets
                // it go on, and rescued_ records that it was needed.
                const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                rescued_ = true;
                ::close(fd);
            }
        }
    }
    std::vector<std::string> fifos_;
    // Set by the test's thread and read by the watchdog's, hence atomic, as is the flag after it.
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    // Must stay the last member. Members are made in the order of their declaration and the thread
    // starts running at once, so the names and both flags have to exist before it.
    std::thread thread_;
};

// Nothing in the card folder is opened but a regular file, and nothing so that it waits: a FIFO at a name of
// the exchange, there when the window opens or put there before Process, is removed as a name and the sale
// goes on.
TEST_F(Card, AFifoInTheCardFolderNeverHoldsTheRegister) {
    struct Case {
        int mode;
        const char* name;
        bool beforeOpening;
    };
    // The REG2 names hold the time of the clock, 14:05:09. It stands still here, so the names of a
    // request and its answer are known before they are made.
    const Case cases[] = {
        {1, "POS1.INP", true},          {1, "POS1.OUT", true},          {1, "POS1.INP", false},
        {1, "POS1.OUT", false},         {2, "REG2_140509.REQ", false}, {2, "REG2_140509.ANS", false},
        {2, "REG2_140509.ANS", true},
    };
    start({"approve"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.beforeOpening ? " before the window opens" : " before Process"));
        mode(c.mode);
        const std::string fifo = folder + c.name;
        // Started before the FIFO exists, which does no harm: opening a name that is not there
        // fails and is passed over.
        FifoWatchdog watchdog({fifo});
        if (c.beforeOpening) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        prompts.ExpectBox().answer(ui::vbOK);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      // Made inside the open window, the FIFO comes too late for the sweep at
                      // opening, so Process itself has to clear the name.
                      if (!c.beforeOpening) {
                          ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                      }
                      key(w, kCard, kExpiry);
                      process(w);
                  }),
                  2);
        prompts.verify();
        // The sale must have gone through by itself. Had the watchdog freed it, the result would
        // still be 2 and only this flag would tell.
        EXPECT_FALSE(watchdog.rescued());
        EXPECT_NE(Reported(program->readLine()).find(kCard), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::symlink_status(fifo)));
    }
}

// An answer is taken only from the name the register freed before it sent the request: an answer left there
// (by another user, or by an exchange that ended) is removed before sending, and one that cannot be removed
// sends nothing and says so; the card program's next request is the next sale's.
TEST_F(Card, AnAnswerLeftAtTheNameIsNeverTakenForTheRequest) {
    struct Case {
        int mode;
        const char* name;
        std::string planted, approval;
    };
    const Case cases[] = {
        {1, "POS1.OUT", PlantedRecord(), approvalBox()},
        {2, "REG2_140509.ANS", "\"YPLANT1\"\r\n",
         "Credit Card Accepted and Authorized.\r\rApproval Code: 123456\r\rPress OK to Print Charge Slip."},
    };
    start({"approve"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.mode);
        prompts.ExpectBox(c.approval).answer(ui::vbOK);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      // Planted once the window is open, because the sweep at opening would remove
                      // it earlier and Process would have nothing to clear.
                      testsupport::WriteBytes(folder + c.name, c.planted);
                      key(w, kCard, kExpiry);
                      process(w);
                  }),
                  2);
        prompts.verify();
        EXPECT_NE(Reported(program->readLine()).find("12.50"), std::string::npos);
        // The planted answers carry "PLANT" in their approval code, so this tells whose approval
        // was printed.
        EXPECT_EQ(slipText().find("PLANT"), std::string::npos);

        // A name held by what cannot be removed as a file can (here a folder).
        fs::create_directories(folder + c.name + "/inside");
        prompts.ExpectBox("Unable to send the card request: the answer " + folder + c.name +
                          " of an earlier request is in the way and cannot be removed.")
            .title("Path Error")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(keyedSale(), 0);
        prompts.verify();
        fs::remove_all(folder + c.name);
        prompts.ExpectBox(c.approval).answer(ui::vbOK);
        EXPECT_EQ(keyedSale(Money::fromCents(75)), 2);
        // The next line the program reports is already the .75 sale. Had the refused sale sent
        // anything, its request would be read here instead.
        EXPECT_NE(Reported(program->readLine()).find(".75"), std::string::npos);
    }
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
}

// Waits until the file system's clock has passed the file's birth: what is made from now on is younger.
void WaitPastBirth(const std::string& path) {
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx), 0);
    // Not every file system keeps a time of birth; where there is none the time of the last status
    // change stands in for it.
    const statx_timestamp born = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
    for (;;) {
        // The coarse clock is used because file times are taken from it. The finer one runs ahead,
        // and could be past the birth while a new file would still get the same stamp.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Seconds decide first and nanoseconds only within the same second; an equal time is not
        // enough.
        if (now.tv_sec > born.tv_sec || (now.tv_sec == born.tv_sec && now.tv_nsec > static_cast<long>(born.tv_nsec)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// An answer made before the request was sent is not its answer, whatever name it comes in under: a file made
// ahead and renamed into the answer's name once the request is there is removed, and the wait goes on to its
// end. The wait's clock starts once the file is in the name, so the register looks at it at least once.
TEST_F(Card, AnAnswerMadeBeforeTheRequestIsNotTaken) {
    // Here the program does not write an answer but renames the prepared file into the answer's
    // name once it has read the request.
    start({"ahead"});
    struct Case {
        int mode;
        const char* ahead;
        const char* answer;
        std::string bytes;
    };
    const Case cases[] = {
        {1, ".ahead.OUT", "POS1.OUT", PlantedRecord()},
        {2, ".ahead.ANS", "REG2_140509.ANS", "\"YPLANT1\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        mode(c.mode);
        const std::string ahead = folder + c.ahead;
        testsupport::WriteBytes(ahead, c.bytes);
        WaitPastBirth(ahead);
        // The clock function may still be held after this pass of the loop, so the counter is
        // shared with it and not a local it would point to.
        auto t = std::make_shared<double>(0);
        rt::SetSteadyClock([t, ahead] {
            std::error_code ec;
            // Time stands still while the prepared file has its old name. After the rename each
            // reading adds 30, so the wait runs out only when the answer has been there to look
            // at.
            if (!fs::exists(ahead, ec)) *t += 30;
            return *t;
        });
        prompts.ExpectBox("Do you need additional time to finish processing the card?").answer(ui::vbNo);
        prompts.ExpectBox("Charge system timed Out!").title("Charge Card");
        EXPECT_EQ(keyedSale(), 0);
        prompts.verify();
        EXPECT_EQ(program->readLine().rfind("read ", 0), 0u);
        EXPECT_FALSE(fs::exists(ahead));
        // The early answer was removed and not just passed over, so the next request does not find
        // it.
        EXPECT_FALSE(fs::exists(folder + c.answer));
        EXPECT_EQ(delivered(), 0);
    }
}

// A card folder that users other than the store's user and group can write, or that is a link, is refused at
// each sale with the reason and the mode it needs: nothing is written into it and nothing in it is read.
TEST_F(Card, ACardFolderOthersCanWriteIsRefusedAtEachSale) {
    constexpr gid_t kSharedGroup = 54320;
    const std::string needs =
        ". Card requests carry the card number and its answers approve the sale, so the card folder must be a "
        "folder of the register's user, not a link, that no other user can write: mode 0700, or 0770 for the "
        "store's group.";
    const std::string own = folder;
    const std::string link = (tmp.path() / "cardlink").string() + "/";
    // The link leads to a folder that would be accepted under its own name, so the link alone is
    // the reason for the refusal.
    fs::create_directory_symlink(tmp.path() / "card", tmp.path() / "cardlink");
    const std::string open777 = (tmp.path() / "open").string();
    // The card folder itself is private here, but whoever can write the folder above it could move
    // it away and put another in its place.
    const std::string inOpen = open777 + "/card/";
    fs::create_directories(inOpen);
    ASSERT_EQ(::chmod(open777.c_str(), 0777), 0);
    const bool root = ::geteuid() == 0;
    struct Case {
        int mode;
        std::string folder;
        std::function<void()> make;
        std::string why;
        bool needsRoot = false;
    };
    // Each case puts the folder into one state just before its sale and names the reason the box
    // must give. The two mode 0777 cases show that both exchanges make the check.
    const Case cases[] = {
        {1, own, [&] { ::chmod(own.c_str(), 0777); }, "every user of this machine can write it (mode 0777)"},
        {2, own, [&] { ::chmod(own.c_str(), 0777); }, "every user of this machine can write it (mode 0777)"},
        // A shared sticky folder, with an approval another user left in it.
        {1, own,
         [&] {
             ::chmod(own.c_str(), 01777);
             testsupport::WriteBytes(own + "POS1.OUT", PlantedRecord());
         },
         "every user of this machine can write it (mode 1777)"},
        {2, link, [] {}, "it is a link"},
        {1, inOpen, [] {}, "other users can replace it: they can write the folder " + open777 + " above it (mode 0777)"},
        {1, own,
         [&] {
             // An id of -1 leaves that one as it is, so only the group changes here, and further
             // down only the owner.
             ASSERT_EQ(::chown(own.c_str(), static_cast<uid_t>(-1), 54321), 0);
             ::chmod(own.c_str(), 0770);
         },
         "a group the register's user is not in can write it (mode 0770)", true},
        {1, own, [&] { ASSERT_EQ(::chown(own.c_str(), 54321, static_cast<gid_t>(-1)), 0); }, "it belongs to another user",
         true},
        // A group the register's user shares with others is not the store's group.
        {1, own,
         [&] {
             ASSERT_EQ(::chown(own.c_str(), static_cast<uid_t>(-1), kSharedGroup), 0);
             ::chmod(own.c_str(), 0770);
         },
         "the group " + std::to_string(kSharedGroup) + ", which is not the store's, can write it (mode 0770)", true},
        // The mode says 0770 for the register's own group; an access list entry gives another user write.
        {2, own,
         [&] {
             ::chmod(own.c_str(), 0700);
             ASSERT_TRUE(testsupport::GiveWriteByAcl(own, testsupport::kOtherUser));
         },
         "an access list entry lets the user 54321 write it"},
    };
    // The register's user is in a group besides his own (as root the test can make him so).
    std::vector<gid_t> groupsBefore(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    // The first call only asks for the count, the second fills the list. An error is -1, which max
    // turns into 0; converted straight to a size it would ask for a huge vector.
    groupsBefore.resize(static_cast<size_t>(std::max(0, ::getgroups(static_cast<int>(groupsBefore.size()), groupsBefore.data()))));
    struct Groups {
        std::vector<gid_t> before;
        bool set = false;
        // Puts the groups back whichever way the test ends, including an ASSERT that leaves it
        // early. Later tests in this process would otherwise run with the extra group.
        ~Groups() {
            if (set) ::setgroups(before.size(), before.data());
        }
    } groups{groupsBefore};
    if (root) {
        std::vector<gid_t> more = groupsBefore;
        // Membership matters: in a group the user is not in, the folder would be refused for that
        // reason, and the case of a shared group would not be reached.
        more.push_back(kSharedGroup);
        groups.set = ::setgroups(more.size(), more.data()) == 0;
    }
    // No card program is running yet. Should a request be sent in spite of the refusal, the wait
    // for its answer would soon end and the test would fail, not hang.
    fastClock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.needsRoot && !root) continue;  // only the system's user can give a folder away
        mode(c.mode);
        st.ChargeSettings.ProgramFolder = c.folder;
        c.make();
        prompts.ExpectBox("The card folder " + c.folder + " is not used: " + c.why + needs)
            .title("Card Folder")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(keyedSale(), 0);
        prompts.verify();
        EXPECT_EQ(delivered(), 0);
        // The planted POS1.OUT is the one name allowed here, so a request or anything else written
        // into either folder fails the test.
        for (const std::string& f : {own, inOpen})
            for (const auto& e : fs::directory_iterator(f))
                EXPECT_TRUE(e.path().filename() == "POS1.OUT") << e.path();
        // Making the folder anew drops the mode, the owner, the group and the access list of this
        // case together, so that the next starts from a private folder.
        fs::remove_all(own);
        fs::create_directories(own);
        ASSERT_EQ(::chown(own.c_str(), ::geteuid(), ::getegid()), 0);
        ::chmod(own.c_str(), 0700);
    }
    // The same folder made private again is used.
    start({"approve"});
    mode(1);
    st.ChargeSettings.ProgramFolder = own;
    prompts.ExpectBox(approvalBox()).answer(ui::vbOK);
    rt::ResetSteadyClock();
    EXPECT_EQ(keyedSale(), 2);
}

// The README's card example, as a user types it: the card folder it lays is private to the user (no folder
// other users share), it is the folder the card program watches and charge.tvy names, and charge.tvy is
// written 0660 whatever the shell's umask (0 here).
TEST(CardFolderExample, TheReadmesCardFolderAndSettingsAreItsUsersAlone) {
    std::istringstream readme(testsupport::ReadBytes(fs::path(POS_SOURCE_DIR) / "README.md"));
    std::vector<std::string> example;
    bool in = false;
    for (std::string line; std::getline(readme, line);) {
        // Each heading switches the collecting on or off, so only the indented lines under the one
        // heading are taken and an indented command elsewhere is not run.
        if (line.rfind("## ", 0) == 0) {
            in = line == "## Trying a card charge";
        } else if (in && line.rfind("    ", 0) == 0) {
            line = line.substr(4);
            // A line ending in a backslash goes on in the next.
            if (!example.empty() && !example.back().empty() && example.back().back() == '\\') {
                example.back().pop_back();
                // The backslash goes and the indentation of the next line with it; the blank
                // before the backslash stays and keeps the words apart.
                example.back() += line.substr(line.find_first_not_of(' '));
            } else {
                example.push_back(line);
            }
        }
    }
    // Gives the first line of the example that holds the text, or an empty string, which the
    // ASSERTs below turn into a failure before any command is run.
    auto lineHolding = [&](const std::string& text) {
        for (const std::string& l : example)
            if (l.find(text) != std::string::npos) return l;
        return std::string();
    };
    const std::string make = lineHolding("mkdir ");
    const std::string watch = lineHolding("build/bin/fakecard ");
    const std::string settings = lineHolding("> build/bin/posdata/charge.tvy");
    ASSERT_FALSE(make.empty());
    ASSERT_EQ(watch.rfind("build/bin/fakecard ", 0), 0u);
    ASSERT_FALSE(settings.empty());
    std::string folder = watch.substr(std::string("build/bin/fakecard ").size());
    folder = folder.substr(0, folder.find(' '));
    // The folder with a blank on either side, so that a longer path beginning in the same way does
    // not count as the same folder.
    EXPECT_NE(settings.find(" " + folder + " "), std::string::npos);

    testsupport::TempDir home;
    // With the usual umask of 022 a plain mkdir would give 0755, so the 0700 checked below has to
    // come from the command itself. HOME points into a temporary folder to keep the user's own
    // untouched.
    ASSERT_EQ(std::system(("umask 022 && HOME='" + home.str() + "' && " + make).c_str()), 0);
    fs::create_directories(home.path() / "build/bin/posdata");
    ASSERT_EQ(std::system(("umask 000 && cd '" + home.str() + "' && HOME='" + home.str() + "' && " + settings).c_str()), 0);
    // The shell put HOME in place of "~" when it ran the commands; here it is done by hand.
    // substr(1) keeps the slash, so "~/x" becomes the temporary home followed by "/x".
    if (folder.rfind("~/", 0) == 0) folder = home.str() + folder.substr(1);
    EXPECT_EQ(folder.rfind(home.str() + "/", 0), 0u) << folder;
    struct stat sb {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check, as the
    // register would refuse it too.
    ASSERT_EQ(::lstat(folder.c_str(), &sb), 0) << folder;
    EXPECT_TRUE(S_ISDIR(sb.st_mode));
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    const fs::path charge = home.path() / "build/bin/posdata/charge.tvy";
    ASSERT_EQ(::lstat(charge.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0660u);
    std::istringstream lines(testsupport::ReadBytes(charge));
    std::string line;
    // The card folder is the third line of the settings. getline takes off the line feed only, so
    // the carriage return is still there to compare.
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line, folder + "\r");
    // The register's own check gives an empty text for a folder it accepts, so the example passes
    // the rule that sales are held to.
    EXPECT_EQ(CardFolderRefusal(folder), "");
}

// ---- the one-line exchange --------------------------------------------------------------------------------

TEST_F(Card, AOneLineApprovalSendsTheLineAndPrintsTheSlip) {
    mode(2);
    start({"approve"});
    prompts.ExpectBox("Credit Card Accepted and Authorized.\r\rApproval Code: 123456\r\rPress OK to Print Charge Slip.")
        .title("Transaction Authorized")
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly);
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  w.CCAmount->setText("1,250.00");
                  process(w);
              }),
              2);
    // The request's name is the station and the time, 14:05:09 without its colons. The program
    // shows the line end as visible characters, which proves that the line is closed by CR and LF.
    EXPECT_EQ(program->readLine(),
              "read REG2_140509.REQ \"C1\",\"Pat\",\"001042\",\"4111111111111111\",\"0407\",\"1250.00\",\"\",\"\"\\r\\n");
    EXPECT_FALSE(fs::exists(folder + "REG2_140509.REQ"));
    EXPECT_FALSE(fs::exists(folder + "REG2_140509.ANS"));
    EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{});
    EXPECT_NE(slipText().find("Approval Code: 123456"), std::string::npos);
    EXPECT_EQ(delivered(), 1);
}

TEST_F(Card, ASwipedCardLeavesNoTrackDataBehindInEitherExchange) {
    start({"approve"});
    for (int m : {1, 2}) {
        mode(m);
        prompts.ExpectBox().answer(ui::vbOK);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      w.CCNumber->setFocus();
                      ui::TypeText(w.CCNumber, Swipe());
                      ui::SendKey(w.CCNumber, ui::vbKeyReturn);
                      process(w);
                  }),
                  2);
        const std::string request = Reported(program->readLine());
        // The track data did reach the card program, so finding none afterwards means that it was
        // removed and not that it was never written.
        EXPECT_NE(request.find(kCard + "=04071010000000000"), std::string::npos) << m;
        EXPECT_EQ(filesHolding(kCard), std::vector<std::string>{}) << m;
        // Searched for apart from the number, as a file could keep the end of the track without
        // the digits before it.
        EXPECT_EQ(filesHolding("=0407"), std::vector<std::string>{}) << m;
    }
}

TEST_F(Card, OneLineDeclinesShowTwoBoxes) {
    mode(2);
    // The second answer is empty. It counts as a decline like the first, and the box simply ends
    // where the reason would stand.
    start({"decline", "empty"});
    for (const char* reason : {"Card declined", ""}) {
        prompts.ExpectBox(std::string("Credit Card NOT Authorized.\r\r") + reason)
            .title("Transaction NOT Authorized")
            .icon(ui::Icon::Critical);
        prompts.ExpectBox("\r\rPress OK to ReEnter Tender Catagory.")
            .title("Credit Card NOT Approved")
            .icon(ui::Icon::None)
            .buttons(ui::vbOKOnly);
        EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                      key(w, kCard, kExpiry);
                      process(w);
                  }),
                  0);
        // The clock moves on by a second, so the second sale uses the names of 14:05:10 and cannot
        // meet the files of the first.
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 10));
    }
    // Four boxes but two beeps: one for each decline.
    EXPECT_EQ(prompts.beeps(), 2);
    EXPECT_EQ(delivered(), 0);
}

TEST_F(Card, OneLineTimeoutAsksUnderItsOwnTitle) {
    mode(2);
    start({"never"});
    fastClock();
    // Yes starts another wait, which runs out as well and asks again; No then ends the exchange.
    // The fixed-record exchange asks the same under the title "PC-Charge Timeout".
    prompts.ExpectBox("Do you need additional time to finish processing the card?").title("Timeout").answer(ui::vbYes);
    prompts.ExpectBox("Do you need additional time to finish processing the card?").title("Timeout").answer(ui::vbNo);
    prompts.ExpectBox("Charge system timed Out!").title("Charge Card");
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              0);
    EXPECT_FALSE(fs::exists(folder + "REG2_140509.REQ"));
}

TEST_F(Card, WhileItWaitsTheWindowTakesNoInputAndStaysOpen) {
    start({"never"});
    // Filled in once the window is open. The clock may be read before that, so the function below
    // tests the pointer first.
    Transaction* window = nullptr;
    bool tried = false;
    // The clock is read on each turn of the wait: the second turn tries every way out of the window.
    auto turns = std::make_shared<int>(0);
    rt::SetSteadyClock([&, turns] {
        // The attempts are made from within the clock because Process does not return during the
        // wait, so the test gets no other turn. `tried` keeps them to a single round.
        if (++*turns == 3 && window && !tried) {
            tried = true;
            EXPECT_TRUE(window->waiting());
            window->close();
            window->reject();
            ui::SendKey(window->CCAmount, ui::vbKeyEscape);
            ui::Click(window->TransCancel);
            window->Tnumber1_Click(1);
            EXPECT_TRUE(window->isVisible());
            // The keypad's 1 was pressed as well and must not have reached the amount.
            EXPECT_EQ(window->CCAmount->text().toStdString(), "12.50");
        }
        // Each reading is 30 later than the last, so the wait runs out after a few turns without
        // taking real time.
        return *turns * 30.0;
    });
    prompts.ExpectBox("Do you need additional time to finish processing the card?").answer(ui::vbNo);
    prompts.ExpectBox("Charge system timed Out!");
    EXPECT_EQ(open(0, Money::fromCents(1250), [&](Transaction& w) {
                  window = &w;
                  key(w, kCard, kExpiry);
                  process(w);
              }),
              0);
    // Guards the test itself: if the clock were read too seldom, none of the checks inside it
    // would have run and the rest could still pass.
    EXPECT_TRUE(tried);
}

TEST_F(Card, TheKeypadsTypeThroughTheFocusedBox) {
    open(1, Money(), [&](Transaction& w) {
        w.CCNumber->setFocus();
        for (int digit : {4, 1, 1, 1}) w.Tnumber1_Click(digit);
        // Key 11 takes off the last character, so 4111 becomes 411.
        w.Tnumber1_Click(11);  // "<<"
        EXPECT_EQ(w.CCNumber->text().toStdString(), "411");
        w.CCMember->setFocus();
        // The letter keys count from 0 for A, and 26 is the blank: 15, 0, 19, 26, 9 spell "PAT J".
        for (int letter : {15, 0, 19, 26, 9}) w.Letters1_Click(letter);
        EXPECT_EQ(w.CCMember->text().toStdString(), "PAT J");
        EXPECT_EQ(w.CCIssuer->text().toStdString(), "Visa");  // leaving the number box named the issuer
        // Key 13 goes from the member box to the expiry box, so the 0 pressed next arrives there.
        w.Tnumber1_Click(13);  // next box
        w.Tnumber1_Click(0);
        EXPECT_EQ(w.CCDate->text().toStdString(), "0");
        // Closed from the title bar: result 0, no question.
        w.close();
    });
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
}

// ---- the slip ---------------------------------------------------------------------------------------------

TEST_F(Card, TheSlipTextByteForByte) {
    mode(2);
    // With driver 3 the blank lines of the slip carry blanks; the second half of the test uses
    // driver 0, where they are empty. The expected text depends on this setting.
    st.Settings.Cells[SysDefCell::PrinterDriver] = 3;
    st.ChargeSettings.SlipCopies = 0;
    st.ChargeSettings.SlipMasking = 0;  // asks for the whole number and the expiry: neither is written
    st.ChargeSettings.SlipHeadings[1] = "Thank you";
    start({"approve"});
    prompts.ExpectBox().title("Transaction Authorized");
    open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        w.CCMember->setText("PAT JONES");
        process(w);
    });
    const std::string expected = std::string("  \r\n") +
                                 "               CORNER STORE\r\n"
                                 "              12 High Street\r\n"
                                 "  \r\n"
                                 "   DATE: 13-Dec-26        TIME: 02:05 PM\r\n"
                                 "  \r\n"
                                 "Trans Type: SALE\r\n"
                                 "Result: APPROVED\r\n"
                                 "Approval Code: 123456\r\n"
                                 "Transaction No.: 001042\r\n"
                                 "Account No.(Last 4 Digits): 1111\r\n"
                                 "Card Issuer: Visa\r\n"
                                 "Card Member: PAT JONES\r\n"
                                 "Amount: $12.50\r\n"
                                 "  \r\n"
                                 "  \r\n"
                                 "Signature X____________________________\r\n"
                                 "   I Agree to Pay Above Total Amount\r\n"
                                 "   According to Card Issuer Agreement\r\n"
                                 " (Merchant Agreement if Credit Voucher)\r\n"
                                 "  \r\n"
                                 "Thank you\r\n"
                                 " \r\n";
    EXPECT_EQ(slipText(), expected);
    // The slip's text is made even with SlipCopies at 0, while nothing goes to the printer.
    EXPECT_EQ(delivered(), 0);

    // No captions, another driver: blank lines are empty.
    st.Settings.Cells[SysDefCell::PrinterDriver] = 0;
    // Without captions the shop's name and address drop out, and the blank lines around them move
    // together at the head of the slip.
    st.Settings.Captions = {};
    st.ChargeSettings.SlipHeadings = {};
    prompts.ExpectBox().title("Transaction Authorized");
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 10));
    open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        process(w);
    });
    const std::string start = "\r\n\r\n   DATE: 13-Dec-26        TIME: 02:05 PM\r\n\r\nTrans Type: SALE\r\n";
    EXPECT_EQ(slipText().substr(0, start.size()), start);
    const std::string end = " (Merchant Agreement if Credit Voucher)\r\n\r\n";
    // Compared from the end backwards, since with the headings cleared the slip has to stop right
    // after the agreement lines and one blank line.
    EXPECT_EQ(slipText().substr(slipText().size() - end.size()), end);
}

TEST_F(Card, SlipCopiesAskBetweenAndRetryPrintsThemAll) {
    mode(2);
    st.ChargeSettings.SlipCopies = 3;
    // The pause asks before every copy but the first, so three copies give two questions.
    st.Settings.Cells[SysDefCell::TapePause] = 1;
    st.ChargeSettings.SlipPrinter = "Slip";
    st.ChargeSettings.SlipPort = "usb://s";
    start({"approve"});
    prompts.ExpectBox().title("Transaction Authorized");
    prompts.ExpectBox("Print Another Charge Slip?").title("Mutiple Charge Slips").icon(ui::Icon::Question).buttons(ui::vbOKCancel).answer(ui::vbOK);
    prompts.ExpectBox("Print Another Charge Slip?").answer(ui::vbOK);
    open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        process(w);
    });
    EXPECT_EQ(delivered(), 3);
    // The receipt printer (current from the start), the slip printer, the receipt printer again.
    EXPECT_EQ(made, (std::vector<std::string>{"Receipt", "Slip", "Receipt"}));
    EXPECT_EQ(devices.Printer->DeviceName(), "Receipt");

    // The printer fails in the second copy: Retry prints all three again.
    st.Settings.Cells[SysDefCell::TapePause] = 0;
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 10));
    // Jobs are counted over the whole test and the first sale already made three, so the second is
    // measured by the difference.
    const int before = delivered();
    prompts.ExpectBox().title("Transaction Authorized");
    prompts.ExpectBox().title("Printer Error").buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    open(0, Money::fromCents(1250), [&](Transaction& w) {
        key(w, kCard, kExpiry);
        // Operation 40 falls in the second copy, since the first ends at about 30. One copy is
        // then complete, Retry starts again from the first, and 1 + 3 gives the four counted
        // below.
        rec->FailAt(40);  // a copy takes about thirty operations
        process(w);
    });
    EXPECT_EQ(delivered() - before, 4);  // the first copy, then all three again
    EXPECT_EQ(rec->jobs.back().state, prn::RecordedJob::State::Ended);
    int aborted = 0;
    // The comparison adds 1 for each job that was broken off. There must be one: the failed second
    // copy is ended as aborted and not left open when Retry begins.
    for (const auto& job : rec->jobs) aborted += job.state == prn::RecordedJob::State::Aborted;
    EXPECT_EQ(aborted, 1);
}

}  // namespace
