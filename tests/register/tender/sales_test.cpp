// The sales totals table: what a sale, a sales return, a void and a cash paid out do to its rows, on a
// real store in a temporary folder, and the boxes of a table that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/boxstyles.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/db/server_testing.h"
#include "platform/ui/testing.h"
#include "register/tender/recordsale.h"
#include "register/tender/sales.h"
#include "tests/register/tender/posting_fixture.h"
#include "tests/support/server_store.h"

namespace {

class SalesTotals : public PostingStoreTest {
public:
    void SetUp() override {
        PostingStoreTest::SetUp();
        // Every row starts at a figure of its own, so that a row that moves by mistake shows.
        for (int r = 0; r <= SalesRow::Last; ++r) before[r] = Money::fromWhole(1000 + r);
        setSalesRows(before);
    }

    // The sale of 10.00 plus 0.80 tax 1 paid 20.00 cash with 9.20 change.
    void Sale() {
        st.TransTotals.SaleTotal = M("10.00");
        st.TransTotals.Taxable1 = M("10.00");
        st.TransTotals.Tax1 = M("0.80");
        st.TransTotals.TaxTotal = M("0.80");
        st.TenderState.Amount[TenderSlot::Cash] = M("20.00");
        st.TenderState.ChangeDue = M("9.20");
    }
    // The same transaction returned or voided: the cash given back, no change.
    void Reversed(bool isVoid) {
        Sale();
        st.TenderState.Amount[TenderSlot::Cash] = M("10.80");
        st.TenderState.ChangeDue = Money();
        if (isVoid)
            st.TransHeader.VoidMode = 3;
        else
            st.TransHeader.SalesReturn = -1;
    }

    // How each row moved; only the rows that did.
    std::map<int, Money> Moves() {
        const SalesTotalsArray after = salesRows();
        std::map<int, Money> moves;
        for (int r = 0; r <= SalesRow::Last; ++r)
            if (after[r] != before[r]) moves[r] = after[r] - before[r];
        return moves;
    }

    // A writer as the recording runs it: inside its transaction, with its form; the boxes kept show after
    // the rollback.
    using Writer = std::function<void(RegisterState&, suite::PostingNotes&)>;
    suite::TransactionOutcome Post(const Writer& write) {
        suite::PostingNotes notes;
        return suite::RunTransaction(
            RecordingForm(st, suite::box::kNotice, true), notes,
            [&] {
                st.DialogExchange.PostFailed = 0;
                return true;
            },
            [&] {
                write(st, notes);
                return st.DialogExchange.PostFailed != 1;
            },
            [&] { CloseSales(st); });
    }

    SalesTotalsArray before{};
};

const SalesTotals::Writer kSale = [](RegisterState& s, suite::PostingNotes& n) { putsales(s, n); };
const SalesTotals::Writer kReturn = [](RegisterState& s, suite::PostingNotes& n) { putreturnsales(s, n); };
const SalesTotals::Writer kPaidOut = [](RegisterState& s, suite::PostingNotes& n) { recordpaidout(s, M("25.00"), n); };

// Groups of rows with the amount each row of the group moves by.
std::map<int, Money> SalesRows(std::initializer_list<std::pair<std::vector<int>, Money>> groups) {
    std::map<int, Money> moves;
    for (const auto& [rows, by] : groups)
        for (int r : rows) moves[r] = by;
    return moves;
}

TEST_F(SalesTotals, ASaleAReturnAndAVoidMoveExactlyTheirRows) {
    struct Case {
        const char* name;
        std::function<void(SalesTotals&)> state;
        SalesTotals::Writer post;
        std::map<int, Money> moves;
    };
    const Money one = Money::fromWhole(1);
    const Case cases[] = {
        {"sale", [](SalesTotals& t) { t.Sale(); }, kSale,
         SalesRows({{{1, 13, 25}, M("10.80")},
               {{40, 65, 90}, M("10.00")},
               {{51, 76, 101}, M("0.80")},
               {{50, 75, 100}, one},
               {{54, 79, 104}, M("10.00")}})},
        {"return", [](SalesTotals& t) { t.Reversed(false); }, kReturn,
         SalesRows({{{1, 13, 25}, M("-10.80")},
               {{40, 65, 90}, M("-10.00")},
               {{51, 76, 101}, M("-0.80")},
               {{54, 79, 104}, M("-10.00")},
               {{60, 85, 110}, one},
               {{59, 84, 109}, M("10.00")}})},
        {"void", [](SalesTotals& t) { t.Reversed(true); }, kReturn,
         SalesRows({{{1, 13, 25}, M("-10.80")},
               {{40, 65, 90}, M("-10.00")},
               {{51, 76, 101}, M("-0.80")},
               {{54, 79, 104}, M("-10.00")},
               {{50, 75, 100}, -one},
               {{61, 86, 111}, one}})},
        {"paid out", [](SalesTotals&) {}, kPaidOut,
         SalesRows({{{64, 89, 114}, M("25.00")}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSalesRows(before);
        st.TransHeader = TransHeaderRecord{};
        st.TenderState = TenderStateRecord{};
        st.TransTotals = TransTotalsRecord{};
        c.state(*this);
        EXPECT_EQ(Post(c.post), suite::TransactionOutcome::Succeeded);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_EQ(Moves(), c.moves);
        EXPECT_FALSE(st.DbHandles.Sales.isOpen());
        EXPECT_FALSE(st.DbHandles.SalesDb.isOpen());
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(SalesTotals, AnEmptyRowIsWrittenAsZeroWhetherTheSaleMovesItOrNot) {
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
        d.Execute("UPDATE [sales] SET [Current] = NULL WHERE [Record] IN (1, 2)");
        d.Close();
    }
    Sale();
    EXPECT_EQ(Post(kSale), suite::TransactionOutcome::Succeeded);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(suite::fn::Sales));
    db::Recordset rs =
        d.OpenRecordset("SELECT [Record], [Current] FROM [sales] WHERE [Record] IN (1, 2, 3) ORDER BY [Record]",
                        db::dbOpenSnapshot);
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(rs("Current").IsNull() ? "Null" : rs("Current").toMoney().toString());
    rs.Close();
    d.Close();
    // Row 1 moved by the cash taken, row 2 stayed but holds a figure now, row 3 was left alone.
    EXPECT_EQ(rows, (std::vector<std::string>{"10.8", "0", "1003"}));
}

TEST_F(SalesTotals, AReturnKeepsTheGiftCertificateTenderAndAVoidLowersIt) {
    Reversed(false);
    st.TenderState.Amount[TenderSlot::GiftCertificate] = M("5.00");
    Post(kReturn);
    auto moves = Moves();
    for (int r : {11, 23, 35}) EXPECT_EQ(moves.count(r), 0u) << r;

    setSalesRows(before);
    Reversed(true);
    st.TenderState.Amount[TenderSlot::GiftCertificate] = M("5.00");
    Post(kReturn);
    moves = Moves();
    for (int r : {11, 23, 35}) EXPECT_EQ(moves[r], M("-5.00")) << r;
}

// A food-stamp sale: the stamps go to their own tender rows, the taxable figures paid with them move from
// the taxable rows to the food-stamp exempt rows, and their tax comes off the tax collected.
TEST_F(SalesTotals, AFoodStampSaleMovesItsFiguresAndItsVoidTakesThemBack) {
    Sale();
    st.TransHeader.FoodStampMode = 1;
    st.TenderState.Amount[TenderSlot::Cash] = M("0.80");
    st.TenderState.ChangeDue = Money();
    st.FoodStampTotals.Received = M("10.00");
    st.FoodStampTotals.Taxable1 = M("10.00");
    st.FoodStampTotals.Tax1 = M("0.80");
    st.FoodStampTotals.Qualified = M("10.00");
    Post(kSale);
    const Money one = Money::fromWhole(1);
    EXPECT_EQ(Moves(), SalesRows({{{1, 13, 25}, M("0.80")},
                             {{12, 24, 36, 46, 71, 96, 115, 116, 117, 54, 79, 104}, M("10.00")},
                             {{50, 75, 100}, one}}));

    st.TransHeader.VoidMode = 3;
    Post(kReturn);
    EXPECT_EQ(Moves(), SalesRows({{{61, 86, 111}, one}}));
}

TEST_F(SalesTotals, ATableWithoutRow117StopsWithTheStructureMessage) {
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/Sales.mdb");
        d.Execute("DELETE FROM [sales] WHERE [Record] = ?", {117});
        d.Close();
    }
    Sale();
    for (const SalesTotals::Writer& post : {kSale, kPaidOut}) {
        prompts
            .ExpectBox("Structure of the SALES.MDB database has been altered, Sales cannot be properly recorded."
                       "  You must either correct the existing database or load an empty SALES.MDB database.")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Critical)
            .buttons(ui::vbOKOnly);
        EXPECT_EQ(Post(post), suite::TransactionOutcome::StepFailed);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        EXPECT_FALSE(st.DbHandles.Sales.isOpen());
        EXPECT_FALSE(st.DbHandles.SalesDb.isOpen());
    }
    before[117] = Money();
    EXPECT_TRUE(Moves().empty());
}

// Inside the recording's transaction no box may wait (the guard fails any): the message is kept, and
// shown after the rollback.
TEST_F(SalesTotals, InsideATransactionTheMessageWaitsForTheRollback) {
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/Sales.mdb");
        d.Execute("DELETE FROM [sales] WHERE [Record] = ?", {117});
        d.Close();
    }
    Sale();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    suite::PostingNotes notes;
    ws.BeginTrans();
    putsales(st, notes);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_TRUE(prompts.shown().empty());
    ws.Rollback();
    ASSERT_EQ(notes.boxes.size(), 1u);
    prompts.ExpectBox().icon(ui::Icon::Critical);
    EXPECT_FALSE(notes.ShowAll());
    EXPECT_NE(prompts.shown().at(0).text.find("Structure of the SALES.MDB"), std::string::npos);
}

// The sales table's open meeting a link to the store's server lost after the recording began (3043) offers
// Retry and Cancel, after the rollback, in the open's own words, with a blank between the number and the
// words after it (not "3043Error"); Cancel leaves the sale not posted.
TEST_F(SalesTotals, ALostLinkAtTheOpenOffersRetryInItsOwnWords) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    Sale();
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    Post([](RegisterState& s, suite::PostingNotes& n) {
        db::testing::FailServerLinks();
        db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
        putsales(s, n);
    });
    db::testing::ReachServerThrough("", "");
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    const std::string end = "\rError: 3043 Error Occurred in Sub OPENSALES.";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
}

TEST_F(SalesTotals, AMissingDataFolderShowsTheOpeningErrorWithOKOnly) {
    std::filesystem::remove_all(data);
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::None).buttons(ui::vbOKOnly);
    Post(kSale);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    const std::string end = "\rError: 3044Error Occurred in Sub OPENSALES.";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    EXPECT_EQ(prompts.beeps(), 0);
}

}  // namespace
