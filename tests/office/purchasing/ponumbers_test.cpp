// Purchase-order numbers: the proposal from the date and the counter in sptdata.tvy, and the number
// taken, with the counter advanced, in one hold of that file.
#include <gtest/gtest.h>

#include <cerrno>

#include "office/purchasing/purchaseorders.h"
#include "platform/files/create.h"
#include "tests/office/purchasing/po_fixture.h"

namespace {

using Numbers = PurchasingTest;

// A number is the date as yymmdd followed by the file's counter plus one, padded with zeros to
// three digits. On 11 December 2026 a counter of 4 gives 261211005. Past 999 the last part grows
// instead of being cut, so 999 gives 2612111000.
TEST_F(Numbers, TheProposalIsTheDateAndTheCounterAfterTheFilesCounter) {
    struct Case {
        int counter;
        const char* proposal;
    };
    for (const Case c : {Case{4, "261211005"}, Case{0, "261211001"}, Case{998, "261211999"}, Case{999, "2612111000"},
                         Case{1500, "2612111501"}}) {
        writeCounter(c.counter);
        office::NextPONumber(st);
        EXPECT_EQ(st.FormArgs.PONumber, c.proposal) << c.counter;
        // NextPONumber only reads the file. The counter moves when the number is taken, so an
        // abandoned proposal leaves no gap.
        EXPECT_EQ(counterOnDisk(), std::to_string(c.counter)) << "a proposal reserves nothing";
    }
}

TEST_F(Numbers, AMissingCounterFileProposesOneAndTheDateComesFromTheClockWhateverTheCounterInMemory) {
    // Were this stale 41 used, the proposal would end in 042. The expected 001 comes from the
    // missing file counting as 0.
    st.SptOnlyData.PoCounter = 41;  // read at start-up; another office has written since
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "261211001");
    rt::SetClock(rt::MakeDate(2027, 1, 2));
    writeCounter(7);
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "270102008");
    // The proposal also refreshes the copy in memory, with the counter as the file holds it (7),
    // not with the 8 just proposed.
    EXPECT_EQ(st.SptOnlyData.PoCounter, 7);
}

TEST_F(Numbers, AProposalAskedTwiceIsTheSameNumber) {
    writeCounter(4);
    office::NextPONumber(st);
    const std::string first = st.FormArgs.PONumber;
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, first);
}

// Taking writes back the counter plus one, except that 999 is followed by 0: the number taken
// still ends in 1000, but the file starts over.
TEST_F(Numbers, TakingTheProposalAdvancesTheCounterAndAt999WrapsToZero) {
    struct Case {
        int counter;
        const char* taken;
        const char* after;
    };
    for (const Case c : {Case{4, "261211005", "5"}, Case{997, "261211998", "998"}, Case{998, "261211999", "999"},
                         Case{999, "2612111000", "0"}}) {
        writeCounter(c.counter);
        office::NextPONumber(st);
        // The second argument is the proposal that was shown. Here it equals the number in
        // FormArgs, which is the case of a user who left it alone.
        ASSERT_TRUE(office::TakePONumber(st, st.FormArgs.PONumber));
        EXPECT_EQ(st.FormArgs.PONumber, c.taken) << c.counter;
        EXPECT_EQ(counterOnDisk(), c.after) << c.counter;
    }
    writeCounter(999);
    office::NextPONumber(st);
    ASSERT_EQ(st.FormArgs.PONumber, "2612111000");
    ASSERT_TRUE(office::TakePONumber(st, st.FormArgs.PONumber));
    EXPECT_EQ(st.FormArgs.PONumber, "2612111000");
    // The file is nine lines, the counter first, and a save writes every value with a blank on
    // both sides and a CRLF after it.
    EXPECT_EQ(read("sptdata.tvy"), " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "261211001");
}

TEST_F(Numbers, TheOtherValuesOfTheFileStayAsAnotherOfficeWroteThem) {
    // The first value is the counter, 12, which becomes 13. The other eight differ from what this
    // station has in memory, so a save made from memory instead of from the file would show here.
    write("sptdata.tvy", "12\r\n100\r\n200\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    office::NextPONumber(st);
    ASSERT_TRUE(office::TakePONumber(st, st.FormArgs.PONumber));
    EXPECT_EQ(read("sptdata.tvy"), " 13 \r\n 100 \r\n 200 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n");
}

TEST_F(Numbers, AProposalTakenAfterAnotherOfficeCreatedIsFormedAfresh) {
    writeCounter(4);
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    ASSERT_EQ(proposal, "261211005");
    // Another office proposes the same number and creates its order first.
    OfficeState other;
    Prepare(other);
    office::NextPONumber(other);
    ASSERT_EQ(other.FormArgs.PONumber, proposal);
    ASSERT_TRUE(office::TakePONumber(other, other.FormArgs.PONumber));
    EXPECT_EQ(other.FormArgs.PONumber, "261211005");
    // FormArgs still holds the proposal, so it counts as not typed over. The file now says 5, and
    // the number is formed again from it as 006 instead of repeating 005.
    ASSERT_TRUE(office::TakePONumber(st, proposal));
    EXPECT_EQ(st.FormArgs.PONumber, "261211006");
    EXPECT_EQ(counterOnDisk(), "6");
}

// A number that differs from the proposal is kept as it stands, yet the counter goes from 4 to 5
// just as if 005 had been used.
TEST_F(Numbers, ANumberTypedOverTheProposalIsUsedAsTypedAndStillAdvancesTheCounter) {
    writeCounter(4);
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    st.FormArgs.PONumber = "261211002";  // joining an order made earlier today
    ASSERT_TRUE(office::TakePONumber(st, proposal));
    EXPECT_EQ(st.FormArgs.PONumber, "261211002");
    EXPECT_EQ(counterOnDisk(), "5");
}

TEST_F(Numbers, ADamagedCounterFileIsToldKeptAndNothingIsTaken) {
    write("sptdata.tvy", "4\r\n0\r\n");
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    // The box is expected after the proposal has been made, so it belongs to the taking, which has
    // to refuse before it writes anything.
    prompts.ExpectBox(file("sptdata.tvy") + " is damaged: it holds 2 lines of 9.  It has been left as it is.\n\n"
                      "Nothing was saved to it.")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::TakePONumber(st, proposal));
    EXPECT_EQ(read("sptdata.tvy"), "4\r\n0\r\n");
}

TEST_F(Numbers, ACounterTheDiskCannotTakeIsToldAsNotSavedAndNothingIsTaken) {
    writeCounter(4);
    office::NextPONumber(st);
    const std::string proposal = st.FormArgs.PONumber;
    const std::string before = read("sptdata.tvy");
    // The hook's result stands for the errno of a step: ENOSPC makes the write fail, and 0 lets
    // the other steps run normally.
    files::SetCreateStepHook([](files::CreateStep step, const std::string&) {
        return step == files::CreateStep::Write ? ENOSPC : 0;
    });
    prompts.ExpectBox(file("sptdata.tvy") +
                      " was not saved: No space left on device (error 61).  It keeps what it had.")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::TakePONumber(st, proposal));
    // The hook is set through a free function and outlives this test unless cleared, which would
    // make later saves fail too.
    files::SetCreateStepHook(nullptr);
    prompts.verify();
    EXPECT_EQ(read("sptdata.tvy"), before);
}

}  // namespace
