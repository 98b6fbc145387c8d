// The Query menu and the stored queries of POSQuery.mdb: saving (with the overwrite question), start-up
// queries, the Load Query list, the update query's warning and backup offer, and a store another
// station holds.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "office/dbwindow/loadquery.h"
#include "office/dbwindow/sqlmaker.h"
#include "platform/runtime/waits.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(query_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

const char* const kSavePrompt =
    "SAVE QUERY\n\nEnter a name or description (up to 25 characters) to save the current query under.";

class Queries : public GridTest {
protected:
    ui::test::ModalScript modals;
    // A grid window left open puts back no currency symbol.
    void TearDown() override { rt::SetCurrencySymbol("$"); }

    struct Row {
        int16_t table = -1;
        std::string select, where, order;
    };
    // The stored row of `name`, table -1 when there is none.
    Row Stored(const std::string& name) {
        Row r;
        db::Database d = Db("POSQuery.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [POSQuery] WHERE [Query Name] = ?", {name});
        if (!rs.Eof())
            r = {static_cast<int16_t>(rs("DBTable Ref").toLong()), rs("Select Clause").textOr(""),
                 rs("Where Clause").textOr(""), rs("Order Clause").textOr("")};
        d.Close();
        return r;
    }
    // "&Save Current Query" answered with `answer`; `then` scripts the prompts that follow.
    void Save(DBMain& w, const std::string& answer, const std::function<void()>& then = {}) {
        prompts.ExpectInput(kSavePrompt).title("Saving Current Query").answer(answer);
        if (then) then();
        w.queryarray[1]->trigger();
    }
    // The names the Load Query list shows.
    static std::vector<std::string> Names(loadquery& q) {
        std::vector<std::string> n;
        for (int i = 0; i < q.DBList1->loadedRows(); ++i) n.push_back(q.DBList1->row(i).Shown);
        return n;
    }
    static void Choose(loadquery& q, const std::string& name) {
        for (int i = 0; i < q.DBList1->loadedRows(); ++i)
            if (q.DBList1->row(i).Key == name) q.DBList1->setCurrentRow(i);
    }
};

TEST_F(Queries, SavingANameThatExistsAsksAndYesMovesItToThisTable) {
    StoreQuery("Weekly", 5, "SELECT * FROM [Vendor] ");
    auto w = Open(3);
    w->GridQuery().WherePart = "WHERE [Customer Code] = 'C1' ";

    Save(*w, "Weekly", [&] {
        prompts.ExpectBox("Overwrite existing query?").title(office::kMessageTitle).buttons(ui::vbYesNoCancel)
            .icon(ui::Icon::Question).answer(ui::vbNo);
    });
    EXPECT_EQ(Stored("Weekly").table, 5);
    EXPECT_EQ(caption(*w), "Weekly");  // the caption changes all the same

    // Names are one whatever their case.
    Save(*w, "weekly", [&] { prompts.ExpectBox("Overwrite existing query?").answer(ui::vbYes); });
    const Row r = Stored("Weekly");
    EXPECT_EQ(r.table, 3);
    EXPECT_EQ(r.select, "SELECT * FROM [Customer] ");
    EXPECT_EQ(r.where, "WHERE [Customer Code] = 'C1' ");
}

TEST_F(Queries, ALongNameIsCutToTwentyFiveAndAnEmptyAnswerChangesNothing) {
    auto w = Open(3);
    Save(*w, "   Customers who owe us money now   ");  // 30 characters between the blanks
    EXPECT_EQ(Stored("Customers who owe us mone").table, 3);
    EXPECT_EQ(caption(*w), "Customers who owe us mone");

    const int64_t rows = Count("POSQuery.mdb", "POSQuery");
    Save(*w, "");
    Save(*w, "    ");
    EXPECT_EQ(Count("POSQuery.mdb", "POSQuery"), rows);
    EXPECT_EQ(caption(*w), "Customers who owe us mone");
}

TEST_F(Queries, AStartupQueryOpensTheTableWithItUntilItIsDeletedFromTheList) {
    {
        auto w = Open(3);
        w->GridQuery().WherePart = "WHERE [Customer Code] = 'NOSUCH' ";
        w->queryarray[2]->trigger();
        w->Form_Unload();
    }
    EXPECT_EQ(Stored("Startup 3").table, 3);
    auto w = Open(3);
    EXPECT_EQ(caption(*w), "Customer Startup Query");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 0);

    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        ASSERT_EQ(Names(q), std::vector<std::string>{"Startup 3"});
        Choose(q, "Startup 3");
        prompts.ExpectBox("Are you sure you want to delete this query: Startup 3").buttons(ui::vbYesNoCancel)
            .icon(ui::Icon::None).answer(ui::vbYes);
        q.Command3->click();
        EXPECT_TRUE(Names(q).empty());
        q.Command2->click();
    });
    w->queryarray[3]->trigger();
    w->Form_Unload();
    EXPECT_EQ(caption(*Open(3)), "Customer Database Table");
}

TEST_F(Queries, TheListShowsThisTablesQueriesInNameOrderAndLoadsOneWithAnApostrophe) {
    StoreQuery("b list", 3, "SELECT * FROM [Customer] ", "WHERE [Customer Code] = 'NOSUCH' ");
    StoreQuery("Bob's list", 3, "SELECT [Customer Code] FROM [Customer] ", "", "ORDER BY [Customer Code]");
    StoreQuery("a list", 3, "SELECT * FROM [Customer] ");
    StoreQuery("Vendors", 5, "SELECT * FROM [Vendor] ");
    auto w = Open(3);
    const int all = w->TDBGrid1->loadedRows();

    // The first name comes highlighted with its parts: OK takes it as it stands.
    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        EXPECT_EQ(Names(q), (std::vector<std::string>{"a list", "b list", "Bob's list"}));
        EXPECT_EQ(q.DBList1->BoundText(), "a list");
        EXPECT_EQ(q.Text1[0]->toPlainText().toStdString(), "SELECT * FROM [Customer] ");
        q.Command1->click();
    });
    w->queryarray[3]->trigger();
    EXPECT_EQ(caption(*w), "a list");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), all);

    // "b list" chosen: OK takes it, not the first.
    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        Choose(q, "b list");
        EXPECT_EQ(q.Text1[1]->toPlainText().toStdString(), "WHERE [Customer Code] = 'NOSUCH' ");
        q.Command1->click();
    });
    w->queryarray[3]->trigger();
    EXPECT_EQ(caption(*w), "b list");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 0);

    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        Choose(q, "Bob's list");
        EXPECT_EQ(q.Text1[0]->toPlainText().toStdString(), "SELECT [Customer Code] FROM [Customer] ");
        EXPECT_EQ(q.Text1[2]->toPlainText().toStdString(), "ORDER BY [Customer Code]");
        q.Command1->click();
    });
    w->queryarray[3]->trigger();
    EXPECT_EQ(caption(*w), "Bob's list");
    EXPECT_EQ(w->TDBGrid1->colCount(), 1);
    EXPECT_EQ(w->layoutchanged, 1);

    // Saved again after the load: the select part names the visible columns.
    Save(*w, "Codes");
    EXPECT_EQ(Stored("Codes").select, "SELECT [Customer Code] FROM [Customer] ");
    EXPECT_EQ(Stored("Codes").order, "ORDER BY [Customer Code]");

    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        Choose(q, "Bob's list");
        prompts.ExpectBox("Are you sure you want to delete this query: Bob's list").answer(ui::vbYes);
        q.Command3->click();
        EXPECT_EQ(Names(q), (std::vector<std::string>{"a list", "b list", "Codes"}));
        q.Command2->click();
    });
    w->queryarray[3]->trigger();
    EXPECT_EQ(Stored("Bob's list").table, -1);
}

// Delete removes a query only as the list showed it: one another station changed while the question was
// open is kept and the person told; one it deleted meanwhile leaves nothing to delete and no box.
TEST_F(Queries, DeleteKeepsAQueryChangedAtAnotherStationWhileTheQuestionWasOpen) {
    StoreQuery("Owing", 3, "SELECT * FROM [Customer] ", "WHERE [Balance] > 0 ");
    StoreQuery("Quiet", 3, "SELECT * FROM [Customer] ");
    auto w = Open(3);
    const auto otherStation = [&](const char* sql, const char* name) {
        db::Database d = Db("POSQuery.mdb");
        d.Execute(sql, {std::string(name)});
        d.Close();
    };
    modals.Expect("loadquery", [&](QDialog& d) {
        auto& q = static_cast<loadquery&>(d);
        Choose(q, "Owing");
        prompts.ExpectBox("Are you sure you want to delete this query: Owing").answer(ui::vbYes).meanwhile([&] {
            otherStation("UPDATE [POSQuery] SET [Where Clause] = 'WHERE [Balance] > 100 ' WHERE [Query Name] = ?", "Owing");
        });
        prompts.ExpectBox("The query Owing was changed at another station after it was shown.  It was not deleted.")
            .title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::Exclamation);
        q.Command3->click();
        EXPECT_EQ(Names(q), (std::vector<std::string>{"Owing", "Quiet"}));

        Choose(q, "Quiet");
        prompts.ExpectBox("Are you sure you want to delete this query: Quiet").answer(ui::vbYes).meanwhile([&] {
            otherStation("DELETE FROM [POSQuery] WHERE [Query Name] = ?", "Quiet");
        });
        q.Command3->click();
        EXPECT_EQ(Names(q), std::vector<std::string>{"Owing"});
        q.Command2->click();
    });
    w->queryarray[3]->trigger();
    EXPECT_EQ(Stored("Owing").where, "WHERE [Balance] > 100 ");
}

// A window over the grid that runs the grid's query again as it closes (Load Query's Cancel, the builder's
// Cancel) runs it as every re-run does, under the typed query's bounds and Esc: Esc at its first check
// stops it, the user is told, and the grid keeps its query and its rows.
TEST_F(Queries, CancelRunsTheQueryAgainUnderEsc) {
    const char* const kStopped = "The query was stopped.\r\rNothing was changed.";
    auto w = Open(0);
    w->GridQuery().WherePart = "WHERE [Standard Price] < 20 ";
    w->requery();
    const int rows = w->TDBGrid1->loadedRows();
    ASSERT_GT(rows, 0);
    modals.Expect("loadquery", [&](QDialog& d) {
        EscAtCheck esc;
        prompts.ExpectBox(kStopped).title(office::kMessageTitle).icon(ui::Icon::Exclamation);
        static_cast<loadquery&>(d).Command2->click();
        EXPECT_GT(esc.asked(), 0);
    });
    w->queryarray[3]->trigger();
    modals.Expect("SQLmaker", [&](QDialog& d) {
        EscAtCheck esc;
        prompts.ExpectBox(kStopped).title(office::kMessageTitle);
        static_cast<SQLmaker&>(d).Command2->click();
        EXPECT_GT(esc.asked(), 0);
    });
    w->queryarray[4]->trigger();
    EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Standard Price] < 20 ");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), rows);
}

TEST_F(Queries, TheUpdateQueryWarnsWithoutEditingAndOffersTheBackupOnlyWithoutARollback) {
    auto w = Open(11);  // the sales totals open without editing
    prompts.ExpectBox(" The 'Allow Editing' menu selection must first be checked.");
    w->queryarray[10]->trigger();
    EXPECT_TRUE(modals.history().empty());

    auto c = Open(3);
    const std::string offer =
        "BACKUP\r\rBy definition, update queries change database information.  For this reason, it is a good idea "
        "to save a copy of the current data prior to executing an update query.  Then, if your query does not "
        "produce the desired results, you will be able to return to he previous database by selecting 'Rollback' "
        "from the 'File' menu.\r\rSelect 'Yes' to proceed with the backup or 'No' to skip the backup.";
    prompts.ExpectBox(offer).title(office::kMessageTitle).buttons(ui::vbYesNoCancel).icon(ui::Icon::Question)
        .answer(ui::vbCancel);
    c->queryarray[10]->trigger();
    EXPECT_TRUE(modals.history().empty());

    prompts.ExpectBox(offer).answer(ui::vbNo);
    modals.Expect("SQLmaker", [](QDialog& d) {
        auto& b = static_cast<SQLmaker&>(d);
        EXPECT_EQ(b.windowTitle().toStdString(), "Query Builder (Update Query)");
        EXPECT_EQ(b.BoxText(0), "UPDATE [Customer] SET ");
        b.Command2->click();
    });
    c->queryarray[10]->trigger();

    c->filearray[5]->setEnabled(true);  // a backup made: Rollback is there, nothing is offered
    modals.Expect("SQLmaker", [](QDialog& d) { static_cast<SQLmaker&>(d).Command2->click(); });
    c->queryarray[10]->trigger();
    EXPECT_EQ(modals.history().size(), 2u);
}

TEST_F(Queries, ViewShowsTheCurrentQuery) {
    StoreQuery("Startup 3", 3, "SELECT * FROM [Customer] ", "WHERE [Customer Code] = 'NOSUCH' ", "ORDER BY [Last Name]");
    auto w = Open(3);
    prompts.ExpectBox("SELECT * FROM [Customer] WHERE [Customer Code] = 'NOSUCH' ORDER BY [Last Name]")
        .title("Current Query").icon(ui::Icon::Information);
    w->queryarray[0]->trigger();
}

struct QueryLocks : Queries, OtherStation {};

TEST_F(QueryLocks, AStoreHeldByAnotherStationGivesOneWaitThenThePutQueryBox) {
    auto w = Open(3);
    Hold("query_store_holder", data, "POSQuery.mdb");
    // A bound long beside anything else the save does, so that one wait and two tell apart on a loaded machine.
    db::SetWaitBounds(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    std::vector<int64_t> waits;  // quiet retries between lock tries, counted instead of slept
    rt::ScopedWaitHook hook{[&waits](int64_t micros) { waits.push_back(micros); }};
    const auto start = std::chrono::steady_clock::now();
    Save(*w, "Held", [&] {
        prompts.ExpectBox("Couldn't save; currently locked by user 'Admin' on machine 'another station'.  (PutQuery)")
            .title(office::kMessageTitle)
            .buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));  // one wait of the bound, no quiet retries on top
    EXPECT_TRUE(waits.empty());
    LetGo();
    EXPECT_EQ(Stored("Held").table, -1);
}

}  // namespace
