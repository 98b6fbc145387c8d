#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/boxstyles.h"
#include "common/workdoubt.h"
#include "platform/db/dao.h"
#include "platform/db/server_testing.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/payments/drawers.h"
#include "register/payments/paidout.h"
#include "store/maker.h"
#include "store/move.h"
#include "tests/support/other_station.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_faults.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

POS_TEST_CHILD(drawerruns_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(drawerruns_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

namespace {

constexpr const char* kSelvoTitle = "Selvo\u00ae Cash Register";

struct Drawers : ::testing::Test {
    testsupport::TempDir tmp;
    std::string data;
    RegisterState st;
    ui::test::PromptScript prompts;

    Drawers() {
        store::RegisterWithLayer();
        data = (tmp.path() / "app" / "posdata").string();
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        st.Station.ComputerName = "TILL1";
        st.MiscText.DrawerCash = Money::fromWhole(100);
    }
    db::Database open() { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/Drawers.mdb"); }
    void addRow(const std::string& name, int cash, int foodStamps = 0, bool nullFoodStamps = false) {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Computer Name").setValue(db::Variant(name));
        for (const char* c : kDrawerColumns) rs.Fields(c).setValue(db::Variant(Money()));
        rs.Fields("Cash").setValue(db::Variant(Money::fromWhole(cash)));
        rs.Fields("Check").setValue(db::Variant(Money::fromWhole(7)));
        if (nullFoodStamps) {
            rs.Fields("Food Stamps").setValue(db::Variant());
        } else {
            rs.Fields("Food Stamps").setValue(db::Variant(Money::fromWhole(foodStamps)));
        }
        rs.Update();
        d.Close();
    }
    Money column(const std::string& name, const char* col) {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.setIndex("Computer Name");
        rs.Seek("=", {db::Variant(name)});
        Money m = rs.NoMatch() ? Money::fromWhole(-1) : rs(col).toMoney();
        d.Close();
        return m;
    }
    int64_t rows() {
        db::Database d = open();
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Drawers]", db::dbOpenSnapshot);
        int64_t n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        d.Close();
        return n;
    }
    void load() {
        ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
        DrawerSave(st, DrawerMode::Load);
    }
    // The register started again on the same folders: a fresh state.
    RegisterState restarted() const {
        RegisterState fresh;
        fresh.Station.AppPath = st.Station.AppPath;
        fresh.Station.DataPath = st.Station.DataPath;
        fresh.StationSettings.RetryCount = 3;
        fresh.Station.ComputerName = "TILL1";
        fresh.MiscText.DrawerCash = Money::fromWhole(100);
        return fresh;
    }
    // The mark of the commit the station's file keeps in doubt (its third item).
    std::string keptMark() const {
        const std::string kept = testsupport::ReadBytes(data + "/doubts.tvy");
        const size_t from = kept.find('\t', kept.find('\t') + 1) + 1;
        return kept.substr(from, kept.find('\t', from) - from);
    }
    ~Drawers() override { rt::ResetClock(); }
    // A paid out of 5.00 for coffee, entered at 09:15:03 on 12-16-2026, whose COMMIT the server saved and
    // could not tell about (3720).
    void paidOutInDoubt() {
        rt::SetClock(rt::MakeDate(2026, 12, 16, 9, 15, 3));
        {
            testsupport::CommitUnasked cut;
            prompts.ExpectBox().buttons(ui::vbOKOnly);
            EXPECT_FALSE(RecordPaidOut(st, Money::fromWhole(5), "Coffee"));
            prompts.verify();
        }
        EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    }
};

TEST_F(Drawers, AStationWithoutARowGetsOneWithTheCashLeftInTheDrawer) {
    load();
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(100));
    EXPECT_EQ(column("TILL1", "Cash"), Money::fromWhole(100));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money());
    EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
    load();  // two loads change nothing
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(Drawers, ALoadReadsTheRowAndAWriteReplacesAllThirteenAmounts) {
    addRow("TILL1", 50, 3);
    load();
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(50));
    EXPECT_EQ(st.TenderState.DrawerTotals[1], Money::fromWhole(7));
    EXPECT_EQ(st.TenderState.DrawerTotals[11], Money::fromWhole(3));
    st.TenderState.DrawerTotals[12] = Money::fromWhole(9);
    st.TenderState.DrawerTotals[1] = Money();
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawerSave(st, -1);  // any mode other than 0 writes
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(9));
    EXPECT_EQ(column("TILL1", "Check"), Money());
    EXPECT_EQ(rows(), 1);
}

TEST_F(Drawers, AnEmptyAmountFailsTheLoadWithItsMessage) {
    addRow("TILL1", 50, 0, true);
    prompts.ExpectBox().icon(ui::Icon::Information).title("Selvo\u00ae Cash Register");
    load();
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("In Sub DrawerSave.  ERROR: "), std::string::npos);
    EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(50));  // the slots read before stay
    EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
}

TEST_F(Drawers, ClearResetsEveryStation) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawersClear(st);  // an empty table: nothing, quietly
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
    for (const char* name : {"A", "B", "C"}) addRow(name, 20, 4);
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    DrawersClear(st);
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(column(name, "Cash"), Money::fromWhole(100)) << name;
        EXPECT_EQ(column(name, "Check"), Money()) << name;
        EXPECT_EQ(column(name, "Food Stamps"), Money()) << name;
    }
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(Drawers, AChangeIsLoadedChangedAndWrittenInOneTransaction) {
    addRow("TILL1", 50);
    st.TenderState.DrawerTotals[0] = Money::fromWhole(999);  // a stale working copy is not written back
    EXPECT_TRUE(DrawerChange(st, suite::Work{"paid out 5", "the paid out of 5.00"},
                             [](std::array<Money, 13>& t) { t[12] += Money::fromWhole(5); }));
    EXPECT_EQ(column("TILL1", "Cash"), Money::fromWhole(50));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
}

// A paid out whose commit is not known runs no second time, even when another box of the same run was
// answered Retry; entered again, the server is asked first, and as it had saved it, it is not made twice.
TEST_F(Drawers, AChangeWhoseSaveIsNotKnownIsNeverMadeTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    const suite::Work paidOut{"paid out 5", "the paid out of 5.00"};
    auto change = [](std::array<Money, 13>& t) { t[12] += Money::fromWhole(5); };
    int runs = 0;
    auto alongside = [&](suite::PostingNotes& notes) {
        if (++runs == 1) notes.Keep(suite::PostingNotes::Box{"Held a moment.", suite::box::kLock, "T", false, true});
    };
    testsupport::CommitUnasked cut;
    prompts.ExpectBox("Held a moment.").answer(ui::vbRetry);
    // The save is not known (3720): no Retry, which could make it twice.
    prompts.ExpectBox().buttons(ui::vbOKOnly).title(kSelvoTitle);
    EXPECT_FALSE(DrawerChange(st, paidOut, alongside, change));
    prompts.verify();
    cut.reach();
    EXPECT_EQ(prompts.shown().back().text.substr(0, 60),
              "The connection to the server broke as the changes were saved");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));

    prompts.ExpectBox("The server saved the paid out of 5.00 when the connection to it broke. It is not made again.")
        .title(kSelvoTitle);
    EXPECT_TRUE(DrawerChange(st, paidOut, alongside, change));
    prompts.verify();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
}

// A register started again on the same folders (a fresh state): the drawer change left in doubt when it
// ended is kept in the station's folder, asked about before the next one runs, and what became of it told.
// Saved: the same paid out entered again is not made twice. Not saved (the COMMIT never reached the
// server): another paid out runs after the box, and the earlier one is not counted.
TEST_F(Drawers, AChangeInDoubtOutlivesTheProgramAndIsToldEitherWay) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    auto paidOut = [](int amount) {
        return [amount](std::array<Money, 13>& t) { t[12] += Money::fromWhole(amount); };
    };
    auto restarted = [&] {
        RegisterState fresh;
        fresh.Station.AppPath = st.Station.AppPath;
        fresh.Station.DataPath = st.Station.DataPath;
        fresh.StationSettings.RetryCount = 3;
        fresh.Station.ComputerName = "TILL1";
        fresh.MiscText.DrawerCash = Money::fromWhole(100);
        return fresh;
    };
    const suite::Work five{"paid out 5", "the paid out of 5.00"};
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        EXPECT_FALSE(DrawerChange(st, five, paidOut(5)));
        prompts.verify();
    }
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    const std::string kept = testsupport::ReadBytes(data + "/doubts.tvy");
    EXPECT_EQ(kept.substr(0, 14), "drawer totals\t");
    EXPECT_NE(kept.find("\tpaid out 5\tthe paid out of 5.00\t"), std::string::npos) << kept;

    RegisterState second = restarted();
    prompts.ExpectBox("The server saved the paid out of 5.00 when the connection to it broke. It is not made again.")
        .title(kSelvoTitle);
    EXPECT_TRUE(DrawerChange(second, five, paidOut(5)));
    prompts.verify();
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");

    // Settled: the next start finds nothing to ask, and the paid out entered again is made.
    RegisterState third = restarted();
    EXPECT_TRUE(DrawerChange(third, five, paidOut(5)));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(10));

    {
        testsupport::CommitUnasked cut(db::testing::CommitCut::BeforeCommit);
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720): the server cannot be asked
        EXPECT_FALSE(DrawerChange(third, {"paid out 12", "the paid out of 12.00"}, paidOut(12)));
        prompts.verify();
    }
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(10));
    RegisterState fourth = restarted();
    prompts.ExpectBox("The server did not save the paid out of 12.00 when the connection to it broke. What was "
                      "entered now is made now; enter the earlier one again if it is still to be made.")
        .title(kSelvoTitle);
    EXPECT_TRUE(DrawerChange(fourth, {"paid out 3", "the paid out of 3.00"}, paidOut(3)));
    prompts.verify();
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(13));
}

// A paid out whose save was not known, asked about a month later (the server's marks aged 31 days, as a
// month passing or the server's clock set forward makes them, and another station writing since) as a
// paid out of the same amount and text is entered: the server's mark still tells the earlier one was
// saved, and the box names it with its cents and when it was entered. The one entered now is not taken
// for it, nor made on a guess: entered again, it is made. Once settled, the earlier one's mark goes from
// the server.
TEST_F(Drawers, APaidOutInDoubtAMonthOldIsStillToldAsSavedAndItsMarkGoesOnceSettled) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    paidOutInDoubt();
    const std::string mark = keptMark();
    ASSERT_EQ(mark.size(), 36u) << mark;
    testsupport::ServerQuery(data, "UPDATE pos_meta.commits SET at = at - interval '31 days'");
    // Another station's writes, on connections of their own.
    std::filesystem::create_directories(tmp.path() / "other" / "POSDATA");
    EXPECT_EQ(testsupport::Child("drawer_change", {data, (tmp.path() / "other").string()}).wait(), 0);
    EXPECT_EQ(testsupport::ServerQuery(data, "SELECT count(*) FROM pos_meta.commits WHERE token = $1::uuid", {mark}), "1");

    RegisterState later = restarted();
    rt::SetClock(rt::MakeDate(2027, 1, 18, 10, 0, 0));
    prompts.ExpectBox("The server saved the paid out of 5.00 (Coffee) entered on 12-16-2026 at 09:15:03 when the "
                      "connection to it broke. What was entered now was not recorded: enter it again if it is still "
                      "to be recorded.")
        .title(kSelvoTitle);
    EXPECT_FALSE(RecordPaidOut(later, Money::fromWhole(5), "Coffee"));
    prompts.verify();
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    EXPECT_EQ(testsupport::ServerQuery(data, "SELECT count(*) FROM pos_meta.commits WHERE token = $1::uuid", {mark}), "0");
    EXPECT_TRUE(RecordPaidOut(later, Money::fromWhole(5), "Coffee"));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(10));
}

// The doubt names its own paid out, not its amount and text: another of 5.00 for coffee entered later (the
// next day, or the same day a few hours on, the station started again meanwhile) is never taken for the
// one in doubt. Saved: the earlier one is told by when it was entered, and the one entered now is not
// recorded on a guess (entered again, it is). Not saved: the one entered now is made, and the box says so,
// lest it be entered once more.
TEST_F(Drawers, APaidOutOfTheSameAmountAndTextEnteredLaterIsNotTakenForTheOneInDoubt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    const char* earlier = "the paid out of 5.00 (Coffee) entered on 12-16-2026 at 09:15:03 when the connection to it broke.";
    struct Later {
        rt::Date at;
        db::testing::CommitCut cut;
    };
    Money paid = Money();
    for (const Later& later : {Later{rt::MakeDate(2026, 12, 17, 8, 0, 0), db::testing::CommitCut::AfterCommitSent},
                               Later{rt::MakeDate(2026, 12, 16, 11, 40, 0), db::testing::CommitCut::AfterCommitSent},
                               Later{rt::MakeDate(2026, 12, 17, 8, 0, 0), db::testing::CommitCut::BeforeCommit}}) {
        SCOPED_TRACE(rt::Format(later.at, "mm-dd-yyyy hh:mm:ss"));
        rt::SetClock(rt::MakeDate(2026, 12, 16, 9, 15, 3));
        {
            testsupport::CommitUnasked cut(later.cut);
            prompts.ExpectBox().buttons(ui::vbOKOnly);
            EXPECT_FALSE(RecordPaidOut(st, Money::fromWhole(5), "Coffee"));
            prompts.verify();
        }
        if (later.cut == db::testing::CommitCut::AfterCommitSent) paid += Money::fromWhole(5);
        EXPECT_EQ(column("TILL1", "Cash Paid Out"), paid);
        RegisterState next = restarted();
        rt::SetClock(later.at);
        if (later.cut == db::testing::CommitCut::AfterCommitSent) {
            prompts.ExpectBox(std::string("The server saved ") + earlier +
                              " What was entered now was not recorded: enter it again if it is still to be recorded.")
                .title(kSelvoTitle);
            EXPECT_FALSE(RecordPaidOut(next, Money::fromWhole(5), "Coffee"));
            prompts.verify();
            EXPECT_EQ(column("TILL1", "Cash Paid Out"), paid);
        } else {
            prompts.ExpectBox(std::string("The server did not save ") + earlier +
                              " What was entered now is made now; enter the earlier one again if it is still to be made.")
                .title(kSelvoTitle);
        }
        EXPECT_TRUE(RecordPaidOut(next, Money::fromWhole(5), "Coffee"));
        prompts.verify();
        paid += Money::fromWhole(5);
        EXPECT_EQ(column("TILL1", "Cash Paid Out"), paid);
        EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    }
}

// A paid out in doubt whose store then moved back into a file (the server file put aside): no server can
// say any more, so the box names the paid out and lets the cashier end its doubt after looking; nothing is
// made while it is asked, and once ended the paid out entered again is made, in the file.
TEST_F(Drawers, APaidOutInDoubtWhoseStoreMovedIsNamedAndEndedByTheCashier) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    paidOutInDoubt();
    st.DbHandles = DbHandlesRecord();  // the register closed before the store moves
    std::ostringstream out;
    store::MoveToFile(data, out);
    ASSERT_FALSE(std::filesystem::exists(data + "/storeserver.ini"));
    const std::string asked =
        "Whether the server saved the paid out of 5.00 (Coffee) entered on 12-16-2026 at 09:15:03 when the connection to it broke is not known, and the "
        "store has moved since (the store's server file " + data +
        "/storeserver.ini is no longer there): no server can say any more. Look in the store whether it was made, then "
        "end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No keeps it, and it is asked about "
        "again.";
    RegisterState moved = restarted();
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        prompts.ExpectBox(asked).title(kSelvoTitle).buttons(ui::vbYesNo).answer(answer);
        EXPECT_FALSE(RecordPaidOut(moved, Money::fromWhole(5), "Coffee"));
        prompts.verify();
        EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
    }
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    EXPECT_TRUE(RecordPaidOut(moved, Money::fromWhole(5), "Coffee"));
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(10));
}

// The server file naming another store than the one the paid out was made on (the store laid again on
// another server, or in a new database): that store's marks say nothing of it, so it is told as moved.
TEST_F(Drawers, APaidOutInDoubtIsNotAskedOfAnotherStoreUnderTheSameServerFile) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    paidOutInDoubt();
    std::string kept = testsupport::ReadBytes(data + "/doubts.tvy");
    const size_t server = kept.rfind('\t', kept.rfind('\t') - 1) + 1;
    ASSERT_NE(kept.substr(server, kept.rfind('\t') - server).find('/'), std::string::npos) << kept;
    kept.replace(server, kept.rfind('\t') - server, "1/1");
    testsupport::WriteBytes(data + "/doubts.tvy", kept);
    RegisterState again = restarted();
    prompts.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbNo);
    EXPECT_FALSE(RecordPaidOut(again, Money::fromWhole(5), "Coffee"));
    prompts.verify();
    EXPECT_NE(prompts.shown().back().text.find("the store has moved since (the server file " + data +
                                               "/storeserver.ini names another store now)"),
              std::string::npos)
        << prompts.shown().back().text;
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(5));
}

// The register killed (SIGKILL) as its paid out of 5.00 commits on the server, at the call named by the
// last argument: "commit" before the COMMIT goes out (the server never saves it), "commit sent" once it
// has (the server saves it, and no answer comes back). Ends with 3 should the paid out return.
const char* g_killAt = "";
void KillAt(const char* what) {
    if (std::string_view(what) == g_killAt) ::kill(::getpid(), SIGKILL);
}
POS_TEST_CHILD(paid_out_killed) {
    store::RegisterWithLayer();
    RegisterState st;
    st.Station.AppPath = args.at(1);
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 3;
    st.Station.ComputerName = "TILL1";
    st.MiscText.DrawerCash = Money::fromWhole(100);
    rt::SetClock(rt::MakeDate(2026, 12, 16, 9, 15, 3));
    g_killAt = args.at(2).c_str();
    db::testing::SetServerCallHook(&KillAt);
    RecordPaidOut(st, Money::fromWhole(5), "Coffee");
    return 3;
}

// A register killed between its paid out's COMMIT and the server's answer: the station's file kept that
// commit ahead of it, so the register started again asks the server about it and tells either way, once;
// then nothing is kept, on the station or on the server. A paid out answered leaves no note and no box.
TEST_F(Drawers, ARegisterKilledWhileItsPaidOutCommitsIsToldAtTheNextStartEitherWay) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    struct Case {
        const char* killAt;
        const char* told;
        int paidOut;
    };
    const Case cases[] = {
        {"commit sent",
         "The server saved the paid out of 5.00 (Coffee) entered on 12-16-2026 at 09:15:03 when the connection to it "
         "broke.",
         5},
        {"commit",
         "The server did not save the paid out of 5.00 (Coffee) entered on 12-16-2026 at 09:15:03 when the connection "
         "to it broke. Enter it again if it is still to be made.",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killAt);
        EXPECT_EQ(testsupport::Child("paid_out_killed", {data, st.Station.AppPath, c.killAt}).wait(), 128 + SIGKILL);
        const std::string mark = keptMark();
        ASSERT_EQ(mark.size(), 36u) << testsupport::ReadBytes(data + "/doubts.tvy");
        EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(c.paidOut));

        RegisterState started = restarted();
        prompts.ExpectBox(c.told).title(kSelvoTitle).buttons(ui::vbOKOnly);
        suite::SettleKept(started, kSelvoTitle, {{"drawer totals", {}}});
        prompts.verify();
        EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
        EXPECT_EQ(testsupport::ServerQuery(data, "SELECT count(*) FROM pos_meta.commits WHERE token = $1::uuid", {mark}),
                  "0");
        RegisterState again = restarted();
        suite::SettleKept(again, kSelvoTitle, {{"drawer totals", {}}});  // asked once: no box now
        prompts.verify();
    }
    RegisterState started = restarted();
    EXPECT_TRUE(RecordPaidOut(started, Money::fromWhole(5), "Coffee"));
    prompts.verify();
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money::fromWhole(10));
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// A COMMIT that never reached the server, which says it has no such commit: no other user was involved,
// and the box says what happened, with Retry (nothing was saved); Cancel leaves the row as it was.
TEST_F(Drawers, AChangeTheServerDidNotSaveIsToldInItsOwnWords) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addRow("TILL1", 50);
    db::testing::CutNextServerCommit(db::testing::CommitCut::BeforeCommit);
    prompts.ExpectBox("The connection to the server broke as the changes were being saved, and the server did not save "
                      "them.  (drawersave)")
        .title(kSelvoTitle)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    EXPECT_FALSE(DrawerChange(st, {"paid out 5", "the paid out of 5.00"},
                              [](std::array<Money, 13>& t) { t[12] += Money::fromWhole(5); }));
    prompts.verify();
    EXPECT_EQ(column("TILL1", "Cash Paid Out"), Money());
}

POS_TEST_CHILD(drawer_change) {
    store::RegisterWithLayer();
    RegisterState st;
    st.Station.AppPath = args.size() > 1 ? args.at(1) : args.at(0) + "/..";  // another station's folder, if given
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 1000;
    st.Station.ComputerName = "TILL1";
    for (int i = 0; i < 20; ++i) {
        if (!DrawerChange(st, suite::Work{"check 1", "1.00 more in checks"},
                          [](std::array<Money, 13>& t) { t[1] += Money::fromWhole(1); }))
            return 1;
    }
    return 0;
}

// Two stations adding to the same row at once lose nothing: each change reads and writes in one transaction.
TEST_F(Drawers, TwoStationsChangingTheSameRowLoseNothing) {
    addRow("TILL1", 0);
    testsupport::Child a("drawer_change", {data});
    testsupport::Child b("drawer_change", {data});
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    EXPECT_EQ(column("TILL1", "Check"), Money::fromWhole(7 + 40));
}

// A drawer change at each place of its one database transaction: another station holding the store at the
// begin, a step failing (the row's write refused, the work beside it failing or throwing), a commit that
// cannot finish. The boxes in their order after the rollback, "  (drawersave)" on what no step trapped;
// Cancel leaves the row and the totals in memory as they were, nothing held; Retry writes once.
enum class Way { None, StoreHeld, RowRefused, AlongsideFails, AlongsideThrows, StoreRead };

constexpr const char* kTitle = "Selvo\u00ae Cash Register";

struct DrawerRuns : Drawers, OtherStation {
    RetryOnceLetGo cashier;

    ~DrawerRuns() override {
        if (other) LetGo();
    }
    void Hold(const char* child, std::string_view file) {
        OtherStation::Hold(child, data, file);
    }
    void LetGo() {
        OtherStation::LetGo();
        db::ResetWaitBounds();
    }
    Money Cash() { return column("TILL1", "Cash"); }
    // Adds 5 to the cash; the work beside it fails or throws when `way` says so.
    bool Change(Way way) {
        int besides = 0;
        return DrawerChange(
            st, suite::Work{"cash 5", "5.00 more in cash"},
            [&, way](suite::PostingNotes& notes) {
                ++besides;
                if (way == Way::StoreRead && besides == 1) Hold("drawerruns_store_reader", "store.db");
                if (way == Way::AlongsideFails) {
                    notes.Keep({"The paid out was not written.", suite::box::kNotice, kTitle, true, false});
                    notes.Keep({"Couldn't lock table 'sales'.  (savesales)", suite::box::kLock, kTitle, false, true});
                    st.DialogExchange.PostFailed = 1;
                }
                if (way == Way::AlongsideThrows) throw rt::RuntimeError(3035, "Disk full.");
            },
            [](std::array<Money, 13>& t) { t[0] += Money::fromWhole(5); });
    }
};

TEST_F(DrawerRuns, AFailureAtEachPlaceShowsItsBoxesInOrderAfterTheRollbackAndCancelLeavesTheRow) {
    ASSERT_TRUE(Change(Way::None));  // the row, with 105
    struct Case {
        const char* name;
        Way way;
        std::vector<std::string> boxes;  // whole texts; for the refused row, the line after the error's text
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"at the begin", Way::StoreHeld, {kStoreLockedText + "  (drawersave)"}, {suite::box::kLock}},
        {"the row's write", Way::RowRefused, {"In Sub DrawerSave.  ERROR: "}, {suite::box::kNotice}},
        {"the work beside it",
         Way::AlongsideFails,
         {"The paid out was not written.", "Couldn't lock table 'sales'.  (savesales)"},
         {suite::box::kNotice, suite::box::kLock}},
        {"an error no step trapped", Way::AlongsideThrows, {"Disk full.  (drawersave)"}, {suite::box::kLock}},
        {"at the commit", Way::StoreRead, {kCommitBlockedText + "  (drawersave)"}, {suite::box::kLock}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.way == Way::StoreHeld) Hold("drawerruns_store_writer", "Drawers.mdb");
        if (c.way == Way::RowRefused) testsupport::RefuseWrites(data + "/store.db", "Drawers", true);
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            auto& box = c.way == Way::RowRefused ? cashier.ExpectBox() : cashier.ExpectBox(c.boxes[i]);
            box.title(kTitle);
            if (c.flags[i] == suite::box::kLock) box.buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
            else box.buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        }
        st.TenderState.DrawerTotals[0] = Money::fromWhole(7);
        const size_t from = cashier.shown().size();
        EXPECT_FALSE(Change(c.way));
        cashier.verify();
        ASSERT_EQ(cashier.shown().size(), from + c.boxes.size());
        for (size_t i = from; i < cashier.shown().size(); ++i) EXPECT_FALSE(cashier.shown()[i].whileBusy);
        if (c.way == Way::RowRefused) {
            EXPECT_NE(cashier.shown()[from].text.find("\n" + c.boxes[0]), std::string::npos) << cashier.shown()[from].text;
        }
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_EQ(st.TenderState.DrawerTotals[0], Money::fromWhole(7));  // what was rolled back is not kept
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        EXPECT_FALSE(st.DbHandles.Drawers.isOpen());
        if (other) LetGo();
        if (c.way == Way::RowRefused) testsupport::RefuseWrites(data + "/store.db", "Drawers", false);
        EXPECT_EQ(Cash(), Money::fromWhole(105));
    }
}

TEST_F(DrawerRuns, RetryAfterALockRunsTheChangeAgainFromAFreshLoad) {
    ASSERT_TRUE(Change(Way::None));
    for (Way way : {Way::StoreHeld, Way::StoreRead}) {
        SCOPED_TRACE(way == Way::StoreHeld ? "at the begin" : "at the commit");
        if (way == Way::StoreHeld) Hold("drawerruns_store_writer", "Drawers.mdb");
        cashier.beforeRetry = [this] { LetGo(); };
        cashier.ExpectBox((way == Way::StoreHeld ? kStoreLockedText : kCommitBlockedText) + "  (drawersave)").answer(ui::vbRetry);
        const Money before = Cash();
        EXPECT_TRUE(Change(way));
        cashier.verify();
        EXPECT_EQ(Cash(), before + Money::fromWhole(5));
        EXPECT_EQ(st.TenderState.DrawerTotals[0], before + Money::fromWhole(5));
        EXPECT_FALSE(db::HoldsStoreFromOthers());
    }
}

// Another error no step trapped shows Retry and Cancel, as the drawer's boxes always did, but Retry
// there runs nothing again: it is no lock.
TEST_F(DrawerRuns, RetryOnAnErrorThatIsNoLockEndsTheChange) {
    cashier.ExpectBox("Disk full.  (drawersave)").buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    EXPECT_FALSE(Change(Way::AlongsideThrows));
    cashier.verify();
    EXPECT_EQ(cashier.shown().size(), 1u);
    EXPECT_EQ(Cash(), Money::fromWhole(-1));  // no row was written
}

}  // namespace
