// Past transactions: the recall menu's buttons, the past-number rule, the take-over of a journalled
// transaction and what each recall choice leaves on the screen, on the whole sample sale.
#include <gtest/gtest.h>

#include <optional>

#include "platform/runtime/waits.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/sales/pastflow.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

// Another station in the middle of its recording: it holds the store's write lock until told to let go.
POS_TEST_CHILD(recall_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

using ::testing::NiceMock;

const char* const kTitle = "Selvo\u00ae Cash Register";
const char* const kAlready =
    "Cannot void a previously voided transaction, and cannot return a return transaction.  "
    "(May process as a regular sales transaction.)";

// The flows' windows, answered as the test sets them.
struct ScriptedPastWindows : PastWindows {
    explicit ScriptedPastWindows(RegisterState& s) : st(s) {}
    // Stands in for the cashier's press: the flow reads the choice from DialogResult after the
    // menu returns.
    void Recall() override {
        opened.push_back("Recall");
        st.DialogExchange.DialogResult = choice;
    }
    // Uses the real number rule on the scripted text. No text, or a text the rule refuses, acts
    // like a cancelled window: the result is -1 and the past number is not touched. A good number
    // is written to PastBlock and PastSequence, where the flow picks it up.
    void TPast() override {
        opened.push_back("TPast");
        const std::optional<PastNumber> p = typed ? ParsePastNumber(*typed) : std::nullopt;
        if (!p) {
            st.DialogExchange.DialogResult = -1;
            return;
        }
        st.Numbering.PastBlock = p->block;
        st.Numbering.PastSequence = p->sequence;
    }
    std::string OpenTransactionList() override {
        // The mode is recorded with the name so that a test can check which list the flow asked
        // for. An empty result means that nothing was chosen.
        opened.push_back("LookUp " + std::to_string(st.DialogExchange.LookupMode));
        return listed;
    }
    int16_t PastReceipt() override {
        // The number is read from the state and not passed in, so this entry proves that the flow
        // carried the typed number over. A result of -1 makes the flow report the transaction as
        // missing.
        opened.push_back("receipt " + std::to_string(st.Numbering.PastBlock) + "/" +
                         std::to_string(st.Numbering.PastSequence));
        return receipt;
    }
    void ReprintLast() override { opened.push_back("reprint"); }

    RegisterState& st;
    int16_t choice = -1;
    std::optional<std::string> typed;
    std::string listed;
    int16_t receipt = 0;
    // Windows in the order they were opened. A flow that stops early shows up as a missing entry.
    std::vector<std::string> opened;
};

// Each test records the sample sale, clears the screen and then recalls the sale through the
// flows. What appears afterwards has therefore come from the journal and not from state left
// behind.
class PastTransactions : public SampleSaleTest {
protected:
    void TearDown() override {
        // HoldTheStore shortens the waits for the whole process. They are put back here as well,
        // in case a test ends before LetGo is reached.
        db::ResetWaitBounds();
        SampleSaleTest::TearDown();
    }
    // The sample sale recorded and journalled as 004012, the last transaction; the screen empty again.
    void RecordTheSale(int16_t salesReturn = 0, int16_t stored = 0, int16_t sequence = 12) {
        st.TransHeader.SalesReturn = salesReturn;
        st.Numbering.Sequence = sequence;
        st.Numbering.NumberText = TransNumber(4, sequence);
        // A finished sale is posted before it is journalled. An open transaction, with `stored`
        // not 0, goes to the journal alone.
        if (stored == 0) {
            ASSERT_TRUE(Post());
        }
        st.TransHeader.Stored = stored;
        // TFILE reports through DialogResult, so the field is cleared first and a leftover value
        // cannot be taken for its outcome.
        st.DialogExchange.DialogResult = 0;
        TFILE(st, 1);
        ASSERT_EQ(st.DialogExchange.DialogResult, 0);
        // Only a finished sale becomes the last transaction that the void buttons refer to; an
        // open one must not replace it.
        if (stored == 0) {
            st.Numbering.LastBlock = 4;
            st.Numbering.LastSequence = sequence;
        }
        NewTransaction(st, screen, 0);
        ASSERT_EQ(st.TransHeader.LineCount, 0);
    }
    // The recall menu's choice, as the menu leaves it, then its flow.
    void Choose(int16_t choice) {
        st.DialogExchange.DialogResult = choice;
        AfterRecall(st, screen, windows, choice);
    }
    // Void mode and the return mark are checked along with the lines, because either one left set
    // would carry over into the next transaction.
    void ExpectEmptyScreen() {
        EXPECT_EQ(st.TransHeader.LineCount, 0);
        EXPECT_EQ(st.TransHeader.VoidMode, 0);
        EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    }
    void ExpectAlreadyBox() {
        prompts.ExpectBox(kAlready).title("Transaction Already Returned / Voided").icon(ui::Icon::Information);
    }
    void ExpectVoidQuestion(int answer = ui::vbYes) {
        prompts.ExpectBox("Are you sure you want to VOID transaction:  004012")
            .title(kTitle)
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNoCancel)
            .answer(answer);
    }
    void ExpectVoided() {
        prompts.ExpectBox("Transaction 004012 Voided").title(kTitle).icon(ui::Icon::Information);
    }
    void HoldTheStore() {
        // A separate process holds the lock, as a second station would. Waiting for "held" makes
        // sure the lock is taken before the flow starts, and the short bounds then bring up the
        // lock box quickly.
        other.emplace("recall_store_writer", std::vector<std::string>{data + "/TACTION.mdb"});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    void LetGo() {
        other->writeLine("go");
        // Waits for the other process to end, so that the lock is gone before the test reads the
        // database again.
        EXPECT_EQ(other->wait(), 0);
        db::ResetWaitBounds();
    }

    NiceMock<MockSalesScreen> screen;
    ScriptedPastWindows windows{st};
    // Optional so that a test can start a new holder on each pass of its loop.
    std::optional<testsupport::Child> other;
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

// ---- the past-number rule ----

TEST(PastNumber, TakesBlockAndSequenceFromTheWholeNumberAndRefusesTheRest) {
    // The whole number is split at the thousands: 4012 is block 4, sequence 12, and 999 is block
    // 0. A fraction is dropped, so 12.9 is 12. The text may have up to eight characters:
    // "00004012" passes, while the same number with one more zero is refused, as are values above
    // 999999.
    struct Case {
        const char* typed;
        std::optional<std::pair<int, int>> number;
    };
    const Case cases[] = {
        {"1000", std::pair{1, 0}},    {"12.9", std::pair{0, 12}},    {"12", std::pair{0, 12}},
        {"0", std::pair{0, 0}},       {"999", std::pair{0, 999}},    {"4012", std::pair{4, 12}},
        {"999999", std::pair{999, 999}}, {"00004012", std::pair{4, 12}},
        {"-5", std::nullopt},         {"1000000", std::nullopt},     {"000004012", std::nullopt},
        {"12345678.", std::nullopt},  {"abc", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<PastNumber> p = ParsePastNumber(c.typed);
        // Compared before the result is used, so a number wrongly refused ends the test here and
        // is not dereferenced below.
        ASSERT_EQ(p.has_value(), c.number.has_value());
        if (!p) continue;
        EXPECT_EQ(p->block, c.number->first);
        EXPECT_EQ(p->sequence, c.number->second);
    }
}

// ---- the recall menu's buttons ----

TEST_F(PastTransactions, WithLinesTheButtonsThatLoseThemAskFirst) {
    // With a last transaction present, the buttons that void it have something to work on and
    // reach the question.
    st.Numbering.LastBlock = 4;
    st.Numbering.LastSequence = 11;
    // The menu's result for each button by position. The values are not consecutive: button 4
    // gives 7.
    const int16_t results[7] = {2, 3, 4, 5, 7, 8, 9};
    for (int button = 0; button < 7; ++button) {
        SCOPED_TRACE(button);
        // Buttons 1 and 2 go ahead without a question although there are lines on the screen.
        const bool asks = button == 0 || button >= 3;
        if (asks)
            prompts.ExpectBox("Current Transaction will be Lost.  Proceed Anyway?")
                .title(kTitle)
                .buttons(ui::vbYesNo)
                .answer(ui::vbNo);
        // An answer of No gives -1, the same as the last button, and the choice is dropped. The
        // second press, answered Yes, has to give the button's own result.
        EXPECT_EQ(RecallPress(st, button), asks ? int16_t{-1} : results[button]);
        prompts.verify();
        if (!asks) continue;
        prompts.ExpectBox("Current Transaction will be Lost.  Proceed Anyway?").answer(ui::vbYes);
        EXPECT_EQ(RecallPress(st, button), results[button]);
        prompts.verify();
    }
    EXPECT_EQ(RecallPress(st, 7), int16_t{-1});
    // The press asks but clears nothing itself, so the eleven lines are still there after all the
    // answers.
    EXPECT_EQ(st.TransHeader.LineCount, 11);
}

// An empty result differs from -1: the menu stays open for another press. -1 in LastSequence marks
// that there is no last transaction to void.
TEST_F(PastTransactions, WithoutALastTransactionItsVoidsDoNothingAndARefusedRightKeepsTheMenu) {
    st.TransHeader.LineCount = 0;
    st.Numbering.LastSequence = -1;
    EXPECT_EQ(RecallPress(st, 3), std::nullopt);
    EXPECT_EQ(RecallPress(st, 4), std::nullopt);
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::VoidPast] = 60;
    prompts.ExpectBox("Required Authorization Level = 60").title("Access Denied");
    EXPECT_EQ(RecallPress(st, 5), std::nullopt);
    // One box in all: the two void buttons did nothing without a message, and the refused right
    // showed its own.
    EXPECT_TRUE(prompts.shown().size() == 1u);
}

// ---- the take-over ----

TEST_F(PastTransactions, AReturnFromAReturnIsRefusedAndLeavesAnEmptyScreen) {
    // -1 marks the recorded transaction as a return, and this is what the take-over refuses to
    // return again.
    RecordTheSale(-1);
    windows.typed = "4012";
    ExpectAlreadyBox();
    Choose(RecallChoice::ReturnPast);
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    ExpectEmptyScreen();
}

// The lines come back with the return mark set and the customer filled in, although the screen was
// emptied after recording. No box may appear on the way.
TEST_F(PastTransactions, AReturnFromASaleComesBackAsAReturnWithItsCustomer) {
    RecordTheSale();
    windows.typed = "4012";
    Choose(RecallChoice::ReturnPast);
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    EXPECT_EQ(st.TransHeader.LineCount, 11);
    EXPECT_EQ(st.TransHeader.SalesReturn, -1);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(PastTransactions, AVoidedNumberIsRefusedWhateverIsAskedOfIt) {
    RecordTheSale();
    ExpectVoidQuestion();
    ExpectVoided();
    Choose(RecallChoice::VoidLast);
    // The voided transaction's index entry is set to -1 and not removed. This is how the choices
    // below can say "already voided" and not "could not find".
    ASSERT_EQ(IndexRecord(12), -1);
    // The void also withdraws the last transaction, so the menu's void buttons find nothing to
    // void a second time.
    EXPECT_EQ(st.Numbering.LastSequence, -1);
    ExpectEmptyScreen();

    windows.typed = "4012";
    for (int16_t choice : {RecallChoice::VoidPast, RecallChoice::ReturnPast}) {
        SCOPED_TRACE(choice);
        ExpectAlreadyBox();
        Choose(choice);
        prompts.verify();
        ExpectEmptyScreen();
    }
    // Recalled as an open transaction it is refused too, not reported missing.
    ExpectAlreadyBox();
    RecallOpenTransaction(st, screen, "004012");
    EXPECT_EQ(st.TransHeader.Recalled, 0);
    ExpectEmptyScreen();
}

// The number is shown as six digits, so 4077 typed appears as 004077.
TEST_F(PastTransactions, AMissingNumberIsReportedAndTheScreenCleared) {
    windows.typed = "4077";
    prompts.ExpectBox("Could not Find Past Transaction: 004077").title(kTitle);
    Choose(RecallChoice::VoidPast);
    ExpectEmptyScreen();
}

// The product is deleted first and stays deleted while the customer is deleted too. The second
// attempt then reports the customer alone, which shows that the customer is checked before the
// products and that the first failure stops the take-over.
TEST_F(PastTransactions, ADeletedCustomerOrProductStopsTheTakeOver) {
    RecordTheSale();
    windows.typed = "4012";
    exec(suite::fn::Products, "DELETE FROM [product1] WHERE [Product Code] = '7001'");
    prompts
        .ExpectBox("Cannot proceed.  A product in the transaction is no longer in the product database.  "
                   "Product Code: 7001")
        .title(kTitle)
        .icon(ui::Icon::Information);
    Choose(RecallChoice::ReturnPast);
    ExpectEmptyScreen();
    prompts.verify();

    exec(suite::fn::Customer, "DELETE FROM [customer] WHERE [Customer Code] = 'C1001'");
    prompts
        .ExpectBox("Cannot proceed.  The customer originally identified is no longer in the customer "
                   "database.  Customer Code: C1001")
        .title(kTitle)
        .icon(ui::Icon::Information);
    Choose(RecallChoice::VoidPast);
    ExpectEmptyScreen();
    // Neither refused attempt may mark the journalled sale as voided; its index entry still points
    // to a record.
    EXPECT_EQ(IndexRecord(12) > 0, true);
}

// ---- open transactions ----

TEST_F(PastTransactions, AnOpenTransactionComesBackUnderItsOwnNumber) {
    RecordTheSale(0, 1, 13);
    windows.listed = "004013";
    Choose(RecallChoice::RecallOpen);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"LookUp -8"}));
    EXPECT_EQ(st.DialogExchange.DialogResult, 0);
    // Recalled together with the original number means that the transaction is continued as 004013
    // and not recorded as a new one.
    EXPECT_EQ(st.TransHeader.Recalled, 1);
    EXPECT_EQ(st.TransHeader.LineCount, 11);
    EXPECT_EQ(st.Numbering.NumberText, "004013");
    EXPECT_EQ(st.Numbering.Block, 4);
    EXPECT_EQ(st.Numbering.Sequence, 13);
    EXPECT_EQ(st.CurrentCustomer.LastName, "Smith");
    EXPECT_TRUE(prompts.shown().empty());
}

// Nothing was picked in the list, so the screen stays empty without a message. The same open
// transaction is then refused for a void but accepted for a return.
TEST_F(PastTransactions, AnEmptyListChoiceEndsAndAnOpenTransactionCannotBeVoided) {
    RecordTheSale(0, 1, 13);
    Choose(RecallChoice::RecallOpen);
    EXPECT_EQ(st.TransHeader.LineCount, 0);

    windows.typed = "4013";
    prompts.ExpectBox("Cannot void an Open Transaction.  (Recall the open transaction and delete it.)")
        .title(kTitle)
        .icon(ui::Icon::Information);
    Choose(RecallChoice::VoidPast);
    ExpectEmptyScreen();
    prompts.verify();
    // A return from it is no void: it comes back as a return.
    Choose(RecallChoice::ReturnPast);
    EXPECT_EQ(st.TransHeader.LineCount, 11);
    EXPECT_EQ(st.TransHeader.SalesReturn, -1);
}

// ---- the voids ----

TEST_F(PastTransactions, VoidThenRestoreLeavesTheLinesAsANewSale) {
    RecordTheSale();
    ExpectVoidQuestion();
    ExpectVoided();
    Choose(RecallChoice::VoidRestoreLast);
    EXPECT_EQ(IndexRecord(12), -1);
    EXPECT_EQ(st.TransHeader.LineCount, 11);
    // The product of the last line, to show that the restored sale is complete to its end.
    EXPECT_EQ(st.SaleLine.ProductCode[11], "1005");
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    // Not recalled: the total key takes a new number for it.
    EXPECT_EQ(st.TransHeader.Recalled, 0);
    EXPECT_EQ(st.TransHeader.Stored, 0);
    EXPECT_EQ(st.Numbering.LastSequence, -1);
}

// Cancel on the three-button question counts as No. The database dump must equal the one taken
// before, and the sale is still offered as the last transaction.
TEST_F(PastTransactions, AVoidNotConfirmedChangesNothing) {
    RecordTheSale();
    const std::string before = Dump();
    ExpectVoidQuestion(ui::vbCancel);
    Choose(RecallChoice::VoidLast);
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(st.Numbering.LastSequence, 12);
    EXPECT_EQ(Dump(), before);
}

// A void cancelled at the lock box leaves nothing voided, nothing on the screen to be posted later, and
// the last transaction still offered.
TEST_F(PastTransactions, AVoidCancelledAtItsLockBoxLeavesAnEmptyScreen) {
    RecordTheSale();
    const std::string before = Dump();
    windows.typed = "4012";
    for (int16_t choice : {RecallChoice::VoidRestoreLast, RecallChoice::VoidLast, RecallChoice::VoidPast}) {
        SCOPED_TRACE(choice);
        // A void by typed number asks about the drawer totals, while the two voids of the last
        // transaction ask for confirmation. Each pass must script the question that its own choice
        // brings up.
        if (choice == RecallChoice::VoidPast)
            prompts.ExpectBox("Should current drawer totals be adjusted to reflect VOIDED transaction?")
                .title("Transaction Voided")
                .answer(ui::vbYes);
        else
            ExpectVoidQuestion();
        // The lock is taken after the sale is recorded, so the void is the first write to run into
        // it.
        HoldTheStore();
        prompts.ExpectBox().icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        Choose(choice);
        LetGo();
        prompts.verify();
        ExpectEmptyScreen();
        EXPECT_EQ(st.Numbering.LastBlock, 4);
        // A void that succeeds sets this to -1. The 12 shows that the cancelled one did not get
        // that far.
        EXPECT_EQ(st.Numbering.LastSequence, 12);
        EXPECT_EQ(IndexRecord(12) > 0, true);
        // Compared on each pass, so every choice starts from the same untouched database and none
        // can hide what an earlier one left.
        EXPECT_EQ(Dump(), before);
    }
}

// ---- the past receipt ----

TEST_F(PastTransactions, APastReceiptOpensForTheNumberTypedOrReportsItMissing) {
    windows.typed = "4012";
    ViewPastReceipts(st, screen, windows);
    // From here the receipt window reports its number as missing. 77 has no thousands, so it is
    // block 0 and is shown as 000077.
    windows.receipt = -1;
    windows.typed = "77";
    prompts.ExpectBox("Could not Find Past Transaction: 000077").title(kTitle);
    Choose(RecallChoice::PastReceipt);
    // With no number typed, the flow ends after the number window: the last "TPast" in the list
    // has no receipt after it.
    windows.typed.reset();
    ViewPastReceipts(st, screen, windows);
    EXPECT_EQ(windows.opened,
              (std::vector<std::string>{"TPast", "receipt 4/12", "TPast", "receipt 0/77", "TPast"}));
}

// Runs the flow from the key itself. A return opens two windows in turn, so the keys are greyed
// and restored twice, once for the menu and once for the number window.
TEST_F(PastTransactions, TheRecallKeyRunsTheMenusChoice) {
    // The menu and the past-number window open over the greyed keys, which get their colours back after.
    std::vector<int> greys;
    EXPECT_CALL(screen, greykeys(::testing::_)).WillRepeatedly([&](int g) { greys.push_back(g); });
    windows.choice = RecallChoice::ReturnPast;
    RecallKey(st, screen, windows);
    EXPECT_EQ(greys, (std::vector<int>{1, 0, 1, 0}));
    windows.choice = RecallChoice::ReprintLast;
    RecallKey(st, screen, windows);
    windows.choice = 0;  // the close box
    RecallKey(st, screen, windows);
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"Recall", "TPast", "Recall", "reprint", "Recall"}));
    // No number was typed, and neither the reprint nor the close box touches the sale on the
    // screen, so its eleven lines remain.
    EXPECT_EQ(st.TransHeader.LineCount, 11);
}

}  // namespace
