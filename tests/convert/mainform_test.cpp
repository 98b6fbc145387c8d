// The program's window: what it opens with, the one copy per machine, Begin Conversion and Cancel, and a
// click that comes while the run lets window events through.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "convert/mainform.h"
#include "platform/runtime/dates.h"
#include "platform/ui/keys.h"
#include "tests/convert/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/lock_holder.h"
#include "tests/support/server_store.h"

POS_TEST_CHILD(hold_convert_lock) { return testsupport::HoldInstanceLock(args.at(0), "convert"); }

namespace {

using namespace converttest;

class ConvertWindow : public ConvertTest {
protected:
    std::string locks = (tmp.path() / "locks").string();
    std::unique_ptr<mainform> w;

    void SetUp() override {
        ConvertTest::SetUp();
        std::filesystem::create_directories(locks);
        w = std::make_unique<mainform>(st, app, locks);
    }
    ~ConvertWindow() override {
        if (w) w->close();
    }
};

TEST_F(ConvertWindow, OpensWithItsBoxesAndFolders) {
    ASSERT_TRUE(w->Form_Load());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString(), "Selvo 2000 Conversion Routines");
    EXPECT_EQ(w->Label1->text().toStdString(), "Convert Volmere to Selvo 2000");
    EXPECT_EQ(w->Text1Box->text().toStdString(), "c:\\pos");
    EXPECT_EQ(w->Text2Box->text().toStdString(), app + "/posdata");
    EXPECT_EQ(w->Frame1->title().toStdString(), "Select Databases:");
    const char* const captions[] = {"Convert Sales Totals Database ", "Convert Products Database ",
                                    "Convert Employee Database ", "Convert Customer Database ",
                                    "Convert Accounts Receivable Database", "Convert Layaway Database "};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w->Check1Box[static_cast<size_t>(i)]->text().toStdString(), captions[i]);
        EXPECT_TRUE(w->Check1(i));
    }
    EXPECT_EQ(w->Check2Box->text().toStdString(), "Volmere POS Version is 2.2a (Uncheck for older Versions)");
    EXPECT_TRUE(w->Check2());
    EXPECT_EQ(w->Command1->text().toStdString(), "&Begin Conversion");
    EXPECT_EQ(w->Command2->text().toStdString(), "&Cancel");
}

TEST_F(ConvertWindow, ASecondCopyIsRefused) {
    testsupport::Child first("hold_convert_lock", {locks});
    ASSERT_EQ(first.readLine(), "held");
    prompts.ExpectBox("Selvo 2000 Conversion Routines is already running.")
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly)
        .title("Selvo 2000");
    EXPECT_FALSE(w->Form_Load());
    EXPECT_FALSE(w->isVisible());
    first.writeLine("done");
    EXPECT_EQ(first.wait(), 0);
}

TEST_F(ConvertWindow, TheRefusalKeepsTheWindowOpenAndCancelEndsIt) {
    ASSERT_TRUE(w->Form_Load());
    w->Check1Box[3]->setChecked(false);  // customers
    prompts.ExpectBox().title("Referential Integrity Rules");
    ui::Click(w->Command1);
    prompts.verify();
    EXPECT_TRUE(w->isVisible());
    ui::Click(w->Command2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ConvertWindow, ARunEndsTheProgramAndAClickMeanwhileChangesNothing) {
    write(OldProducts({{"A"}, {"B"}, {"C"}}), "PRODUCTS.DBF");
    ASSERT_TRUE(w->Form_Load());
    w->Text1Box->setText(QString::fromStdString(old));
    w->Text2Box->setText(QString::fromStdString(data));
    for (int box : {0, 2, 3, 4, 5}) w->Check1Box[static_cast<size_t>(box)]->setChecked(false);
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record lets events run
    // While the first record's events run: Begin again, Cancel and the close box.
    bool visibleMeanwhile = false, meterShown = false;
    QTimer::singleShot(0, w.get(), [&] {
        meterShown = w->Meter && w->Meter->isVisible();
        w->Command1_Click();
        w->Command2_Click();
        w->close();
        visibleMeanwhile = w->isVisible();
    });
    prompts.ExpectBox(kWarning).answer(ui::vbYes);
    prompts.ExpectBox().title("Conversion Results");
    prompts.ExpectBox().title("Verify Your Conversion");
    w->Command1_Click();  // as the click runs it (ui::Click would let the timer in before)
    rt::ResetSteadyClock();
    prompts.verify();
    EXPECT_TRUE(meterShown);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_EQ(prompts.shown().size(), 3u);  // one run
    EXPECT_EQ(count("products.mdb", "product1"), 3);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Meter);
}

// A batch of the conversion whose save the server did not tell about (3720) outlives the program, which
// ends with its run: the next start asks the server about it and tells what became of it, and what to do.
TEST_F(ConvertWindow, ABatchInDoubtIsAskedAboutAtTheNextStart) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    write(OldProducts({{"A"}, {"B"}, {"C"}}), "PRODUCTS.DBF");
    ASSERT_TRUE(w->Form_Load());
    only({1});
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox(kWarning).answer(ui::vbYes);
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        prompts.ExpectBox().title("Conversion Results");
        prompts.ExpectBox().title("Verify Your Conversion");
        EXPECT_TRUE(convert::Command1_Click(st, screen));
        prompts.verify();
    }
    // Neither counted converted nor not converted: the results say it is not known.
    const std::string& results = prompts.shown()[prompts.shown().size() - 2].text;
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  0 records converted,  0 existing records skipped. Whether records 1 to 3 were "
              "converted is not known: the connection to the server broke as they were saved.");
    w.reset();
    EXPECT_EQ(count("products.mdb", "product1"), 3);  // the server had it
    ConvertState next;
    mainform again(next, app, locks);
    prompts.ExpectBox("The server saved the batch of the conversion of PRODUCTS with the records 1 to 3 when the "
                      "connection to it broke. Look for the converted records in the store, then convert again what "
                      "is still to be done.")
        .title("Selvo 2000 Conversion Routines")
        .buttons(ui::vbOKOnly);
    ASSERT_TRUE(again.Form_Load());
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
    again.close();
}

// The sales totals whose save the server did not tell about: their results say so, whether the server
// saved them or not, and never that they failed; converting them again ends with the old values in place.
TEST_F(ConvertWindow, SalesTotalsInDoubtAreNeverToldFailed) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    write(OldProducts({}), "PRODUCTS.DBF");
    write(OldSalesFile({"1.5", "2.25"}), "SALES.TVY");
    only({0});
    auto current = [&](int record) {
        for (const auto& r : rows("Sales.mdb", "sales", "[Record]", {"Record", "Current"}))
            if (r.at("Record") == std::to_string(record)) return r.at("Current");
        return std::string("<no row>");
    };
    const std::string told =
        "\nSales Totals: Not known whether converted: the connection to the server broke as they were saved. Look "
        "at them in the store, or convert them again (that is harmless)";
    for (const auto cut : {db::testing::CommitCut::AfterCommitSent, db::testing::CommitCut::BeforeCommit}) {
        SCOPED_TRACE(cut == db::testing::CommitCut::BeforeCommit ? "before" : "after");
        {
            db::Database d = open("Sales.mdb");
            d.Execute("UPDATE [sales] SET [Current] = 5");
            d.Close();
        }
        st = ConvertState{};
        std::string results;
        {
            testsupport::CommitUnasked unasked(cut);
            prompts.ExpectBox(kWarning).answer(ui::vbYes);
            prompts.ExpectBox().title("Selvo 2000 Conversion Routines");  // not known (3720), and why
            results = finish();
        }
        const std::string& notKnown = prompts.shown()[prompts.shown().size() - 3].text;
        EXPECT_EQ(notKnown.rfind("The connection to the server broke as the changes were saved, and whether the "
                                 "server saved them is not known: look for them before entering them again.",
                                 0),
                  0u)
            << notKnown;
        EXPECT_EQ(results.substr(results.find("\nSales Totals: ")), told);
        EXPECT_EQ(current(1), cut == db::testing::CommitCut::BeforeCommit ? "5" : "1.5");
        st = ConvertState{};
        EXPECT_NE(run().find("\nSales Totals: Converted"), std::string::npos);
        EXPECT_EQ(current(1), "1.5");
        EXPECT_EQ(current(2), "2.25");
    }
}

// A conversion left in doubt whose store has moved since: the start names it and lets the person end its
// doubt after looking (No keeps it).
TEST_F(ConvertWindow, TheStartAsksAboutAConversionLeftInDoubt) {
    const std::string gone = data + "/moved/storeserver.ini";
    testsupport::WriteBytes(data + "/doubts.tvy",
                            "convert PRODUCTS\t" + gone +
                                "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\tthe conversion of PRODUCTS\tthe "
                                "batch of the conversion of PRODUCTS with the records 1 to 3\t\tlook for the converted "
                                "records in the store, then convert again what is still to be done.\r\n");
    prompts.ExpectBox("Whether the server saved the batch of the conversion of PRODUCTS with the records 1 to 3 when "
                      "the connection to it broke is not known, and the store has moved since (the store's server "
                      "file " + gone +
                      " is no longer there): no server can say any more. Look in the store whether it was made, then "
                      "end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No "
                      "keeps it, and it is asked about again.")
        .title("Selvo 2000 Conversion Routines")
        .buttons(ui::vbYesNo)
        .answer(ui::vbNo);
    ASSERT_TRUE(w->Form_Load());
    prompts.verify();
    EXPECT_NE(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

}  // namespace
