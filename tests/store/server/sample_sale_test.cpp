// makestore --server --sample lays the sample store into an empty database of the test server, and a
// register station whose data folder holds only what makestore wrote there rings up a sale on it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QDialog>

#include "platform/ui/prompt_script.h"
#include "platform/ui/testing.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "store/maker.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/store/serverdb.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Runs makestore as a separate program against a new, empty database, then works as a register
// station in this process on the folder makestore wrote. The first half checks exit codes,
// messages and files, including a second run on the same folder and one on another folder with the
// same database. The second half reads the stock and the count of logged sales straight from the
// server, rings up one unit through the tender form, and reads them again. The order matters: the
// station needs the files laid in the first half, and the figures before the sale must be read
// before it is recorded.
struct MakeStoreRun {
    int code;
    std::string output;  // standard output and error
};

// Goes through the shell with both streams joined, so `output` has messages and errors in the
// order written. A run that did not exit normally gives code -1.
MakeStoreRun MakeStore(const std::string& args) {
    std::string output;
    FILE* p = ::popen((std::string(MAKESTORE_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    std::array<char, 512> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    // pclose waits for the program to end and returns a wait status, so the code has to be taken
    // out of it.
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Makes one shell argument of a text with spaces, as the connection text has. The text itself must
// hold no single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(ServerSample, MakestoreLaysTheSampleStoreOnTheServerAndAStationRingsUpASaleThere) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on the test server (pg.store.server.…)";
    // Declared before the folder and the station, so it is destroyed last and its database is
    // dropped after they are done.
    testsupport::EmptyServerDatabase server;
    testsupport::TempDir tmp;
    const std::string data = (tmp.path() / "app" / "posdata").string();

    const MakeStoreRun made = MakeStore("--server " + Quoted(server.conninfo()) + " --sample " + Quoted(data));
    ASSERT_EQ(made.code, 0) << made.output;
    EXPECT_EQ(made.output, "Sample store laid on the server, named by " + data + "/storeserver.ini.\n");
    EXPECT_EQ(testsupport::ReadBytes(fs::path(data) / "storeserver.ini"),
              "host=" + server.Host() + "\r\nport=" + server.Port() + "\r\ndbname=" + server.name() + "\r\nuser=" +
                  server.User() + "\r\n");
    for (const char* name : {"server.ini", "net.id", "pkeys.mdb", "sysdef.tvy", "Localdef.tvy"})
        EXPECT_TRUE(fs::exists(fs::path(data) / name)) << name;
    EXPECT_FALSE(fs::exists(fs::path(data) / "store.db"));
    EXPECT_EQ(server.Value("SELECT \"Description One\" FROM products.product1 WHERE \"Product Code\" = '1002'"),
              "Notebook");

    // Laid once: the folder is left as it is when asked, refused otherwise; another folder on the same
    // database is refused and gets nothing.
    const MakeStoreRun again = MakeStore("--server " + Quoted(server.conninfo()) + " --sample --if-missing " + Quoted(data));
    // With --if-missing a folder that holds a store counts as success; without it, the same
    // request ends with code 1.
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.output, "The folder " + data + " already holds a store; it is left as it is.\n");
    EXPECT_EQ(MakeStore("--server " + Quoted(server.conninfo()) + " " + Quoted(data)).code, 1);
    const std::string other = (tmp.path() / "other" / "posdata").string();
    const MakeStoreRun second = MakeStore("--server " + Quoted(server.conninfo()) + " --if-missing " + Quoted(other));
    // --if-missing asks about the folder, and this one has no store. The refusal comes from the
    // database, which already holds one.
    EXPECT_EQ(second.code, 3);
    EXPECT_EQ(second.output, "The store could not be laid: The database that \"" + server.conninfo() +
                                 "\" names already holds a store; nothing was changed. (error 58)\n");
    EXPECT_FALSE(fs::exists(fs::path(other) / "storeserver.ini"));
    EXPECT_FALSE(fs::exists(fs::path(other) / "pkeys.mdb"));

    // Read before the sale, so the checks at the end measure its effect and do not depend on the
    // sample's own figures.
    const std::string stock =
        server.Value("SELECT \"Inventory Qty\" FROM products.product1 WHERE \"Product Code\" = '1002'");
    const std::string logged = server.Value("SELECT count(*) FROM taction.\"Transaction Log\"");

    store::RegisterWithLayer();
    // No message box is expected: one that appears fails the test with its text.
    ui::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << "a box: " << m; });
    ui::ScopedPromptService scope(prompts);
    ui::test::ModalScript modals;
    // Set up before the tender runs, as the dialog opens during the click and needs someone to
    // accept it.
    modals.Expect("Trecorded", [](QDialog& d) { d.accept(); });
    RegisterState st;
    SampleSaleTest::SellingStation(st, data, "1");
    // The parent of the data folder, matching the app/posdata layout laid above.
    st.Station.AppPath = (tmp.path() / "app").string();
    st.Station.MoneyFormat = "$########0.00";
    ASSERT_TRUE(OpenDb(st, DbNumber::Products));
    BumpTNum(st, BumpMode::Create, nullptr);  // the numbering file, as the register makes it at start-up
    testing::NiceMock<MockSalesScreen> screen;
    StationDevices devices;
    RecordingTender tender(st, screen, devices);
    // The sale is put in first, then its number is taken, and only then is the tender shown and
    // paid: 5.00 covers the 3.49 due.
    SampleSaleTest::OneUnitSale(st, "1002");
    BumpTNum(st, BumpMode::Take, nullptr);
    tender.show();
    tender.Text1[0]->setText("5.00");
    tender.command1_Click();
    // No lines left in the sale is the sign that it was recorded and cleared.
    EXPECT_EQ(st.TransHeader.LineCount, 0) << "the sale was not recorded";
    EXPECT_TRUE(prompts.shown().empty());

    EXPECT_EQ(server.Value("SELECT count(*) FROM taction.\"Transaction Log\""), std::to_string(std::stoi(logged) + 1));
    // Compared as numbers, since the server's text for a quantity may carry decimals.
    EXPECT_EQ(std::stod(server.Value("SELECT \"Inventory Qty\" FROM products.product1 WHERE \"Product Code\" = "
                                     "'1002'")),
              std::stod(stock) - 1);
    // The highest ~rowid is the row just added; the total shows four decimals, so 3.49 reads
    // 3.4900.
    EXPECT_EQ(server.Value("SELECT \"Sales Total\" || ' ' || \"Computer Name\" FROM taction.\"Transaction Log\" "
                           "ORDER BY \"~rowid\" DESC LIMIT 1"),
              "3.4900 REG1");
}

}  // namespace
