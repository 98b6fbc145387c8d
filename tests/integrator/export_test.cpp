// The customer address export: the file's lines in code order, the message at the end, another program
// holding the customers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "integrator/expfrm.h"
#include "integrator/exportrun.h"
#include "integrator/mainwin.h"
#include "platform/files/handle.h"
#include "tests/integrator/fixture.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(hold_customers) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

namespace {

struct ExportFakeScreen : integrator::ExportScreen {
    int32_t last = -1;
    void ShowRecordNumber(int32_t n) override { last = n; }
    void LetEventsRun() override {}
};

class Export : public IntegratorTest {
protected:
    ExportFakeScreen screen;
};

TEST_F(Export, TwoHundredFiftyCustomersInCodeOrderThroughTheMenu) {
    // Codes added out of order; one with an empty company and blanks and a quote round its values.
    {
        db::Database d = open("customer.mdb");
        db::Workspace ws = db::DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = 250; i >= 1; --i) {
            char code[8];
            std::snprintf(code, sizeof code, "C%03d", i);
            d.Execute("INSERT INTO [customer] ([Customer Code], [First Name], [Last Name], [Company], [Address], "
                      "[City], [State], [Postal Code], [Sort Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {code, i == 7 ? "  Ann " : "Bo", "Smith", i == 7 ? "" : "Acme \"Best\"", "1 Main St",
                       "Springfield", "IL", "62701", "A"});
        }
        ws.CommitTrans();
        d.Close();
    }
    const std::string path = tmp / "new.csv";  // not there yet
    prompts.ExpectBox().answer(ui::vbNo);  // the backup question
    Main w(st, app, locks, std::chrono::milliseconds(0));
    ASSERT_TRUE(w.Form_Load());
    ui::test::ModalScript modals;
    prompts.ExpectSave().answer(" " + path + " ");
    modals.Expect("expfrm", [](QDialog&) { ui::DoEvents(); });
    prompts.ExpectBox(path + " Completed.  Total Records Exported:  250").title(path).icon(ui::Icon::Information);
    w.mexport_Click();
    EXPECT_FALSE(w.splashShowing());
    EXPECT_EQ(prompts.shown()[1].kind, ui::PromptKind::Save);

    const std::string bytes = testsupport::ReadBytes(path);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(lines[0], "\"C001\",\"Bo\",\"Smith\",\"Acme \"\"Best\"\"\",\"1 Main St\",\"Springfield\",\"IL\",\"62701\",\"A\"");
    EXPECT_EQ(lines[6], "\"C007\",\"Ann\",\"Smith\",\"\",\"1 Main St\",\"Springfield\",\"IL\",\"62701\",\"A\"");
    EXPECT_EQ(lines[249].substr(0, 7), "\"C250\",");
    w.close();
}

TEST_F(Export, AnEmptyTableReplacesOlderDataWithAnEmptyFile) {
    testsupport::WriteBytes(tmp / "old.txt", std::string(1000, 'x'));
    st.ExportPath = tmp / "old.txt";
    EXPECT_EQ(integrator::ExportCustomers(st, screen), 0);
    EXPECT_EQ(st.CountFailed, 0);
    EXPECT_EQ(testsupport::ReadBytes(st.ExportPath), "");
}

TEST_F(Export, CustomersHeldElsewhereGiveOnlyTheErrorBox) {
    addCustomer("A1", "Ann", "Lee");
    testsupport::Child holder("hold_customers", {data + "customer.mdb"});
    ASSERT_EQ(holder.readLine(), "held");
    st.ExportPath = tmp / "out.txt";
    prompts.ExpectBox("Couldn't use '" + dbPath("customer.mdb") + "'; file already in use.\rError -  3045")
        .title("Error")
        .icon(ui::Icon::Exclamation);
    expfrm w(st, nullptr);
    ui::test::ModalScript modals;
    modals.Expect("expfrm", [](QDialog&) { ui::DoEvents(); });
    ui::RunModal(w);
    EXPECT_EQ(st.CountFailed, -1);
    holder.writeLine("go");
    holder.wait();
}

// An export that does not reach its file whole (the disk fills part way, the customers held elsewhere) leaves
// what the chosen name held, and a disk's failure names the file; with room again it is written.
TEST_F(Export, AnExportThatFailsLeavesWhatTheNameHeld) {
    for (int i = 1; i <= 20; ++i) addCustomer("C" + std::to_string(100 + i), "Ann", "Lee");
    st.ExportPath = tmp / "old.txt";
    testsupport::WriteBytes(st.ExportPath, "the last export\r\n");
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(std::filesystem::path(st.ExportPath).parent_path()),
                             std::filesystem::directory_iterator());
    };
    const auto before = entries();
    files::SetWriteRoom(300);
    prompts.ExpectBox(st.ExportPath + " was not saved: No space left on device\rError -  61").title("Error");
    (void)integrator::ExportCustomers(st, screen);
    files::SetWriteRoom(-1);
    prompts.verify();
    EXPECT_EQ(st.CountFailed, -1);
    EXPECT_EQ(testsupport::ReadBytes(st.ExportPath), "the last export\r\n");
    EXPECT_EQ(entries(), before);  // nothing left beside it

    {
        testsupport::Child holder("hold_customers", {data + "customer.mdb"});
        ASSERT_EQ(holder.readLine(), "held");
        prompts.ExpectBox("Couldn't use '" + dbPath("customer.mdb") + "'; file already in use.\rError -  3045");
        (void)integrator::ExportCustomers(st, screen);
        prompts.verify();
        holder.writeLine("go");
        holder.wait();
    }
    EXPECT_EQ(testsupport::ReadBytes(st.ExportPath), "the last export\r\n");

    EXPECT_EQ(integrator::ExportCustomers(st, screen), 20);
    EXPECT_EQ(st.CountFailed, 0);
    EXPECT_EQ(testsupport::ReadBytes(st.ExportPath).substr(0, 7), "\"C101\",");
}

// Another user planted a link at the chosen name (to a file of his, or dangling, where the program would
// make the file he chose): the customer list never reaches his file; the box says why.
// Export Addresses at the keyboard register (installed as "Selvo") would leave the register's run bits on
// the customers' lines: the dialog refuses it with the store's box and asks again, and nothing is exported.
TEST_F(Export, ExportAtAProgramOfTheSuiteIsRefusedInTheDialog) {
    namespace fs = std::filesystem;
    addCustomer("A1", "Ann", "Lee");
    const std::string selvo = app + "/Selvo";
    testsupport::WriteBytes(selvo, "#!/bin/sh\necho register\n");
    fs::permissions(selvo, fs::perms(0755));
    prompts.ExpectBox().answer(ui::vbNo);  // the backup question
    Main w(st, app, locks, std::chrono::milliseconds(0));
    ASSERT_TRUE(w.Form_Load());
    for (const std::string chosen : {selvo, app + "/posdata/../selvo", app + "/SELVO"}) {
        SCOPED_TRACE(chosen);
        prompts.ExpectSave().answer(chosen);
        prompts.ExpectBox(selvo + " is one of the store's own files: no output is written under its name. Choose "
                                  "another name.")
            .title("Save As")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        w.mexport_Click();  // no export window: Cancel ends it
        prompts.verify();
        EXPECT_EQ(testsupport::ReadBytes(selvo), "#!/bin/sh\necho register\n");
        EXPECT_EQ(fs::status(selvo).permissions(), fs::perms(0755));
    }
    w.close();
}

TEST_F(Export, ALinkAtTheChosenNameIsRefusedWithItsBox) {
    addCustomer("A1", "Ann", "Lee");
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to his file");
        const std::string his = tmp / (dangling ? "his-missing.txt" : "his.txt");
        if (!dangling) testsupport::WriteBytes(his, "his");
        st.ExportPath = tmp / (dangling ? "chosen2.csv" : "chosen.csv");
        std::filesystem::create_symlink(his, st.ExportPath);
        prompts.ExpectBox(st.ExportPath + " is not a plain file (a link or another kind of name holds it); nothing "
                                          "was written there.\rError -  58")
            .title("Error")
            .icon(ui::Icon::Exclamation);
        EXPECT_EQ(integrator::ExportCustomers(st, screen), 0);
        EXPECT_EQ(st.CountFailed, -1);
        prompts.verify();
        EXPECT_EQ(std::filesystem::exists(his) ? testsupport::ReadBytes(his) : "<none>", dangling ? "<none>" : "his");
    }
}

}  // namespace
