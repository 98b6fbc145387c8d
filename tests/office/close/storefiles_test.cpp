// Outputs at a name the user chose that is one of the store's own files: the accounting export, a print to
// a PDF file, and a database copy (the year archive's, the A/R backup's), each refused before it starts with
// a box that names the file, whether the name is there yet or not, and the store left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "office/close/qbexport.h"
#include "platform/db/dbfiles.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/office/close/fixture.h"

namespace {

namespace fs = std::filesystem;

// The error a statement throws, as a box would show it ("" when it does not throw).
std::string Refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return std::to_string(e.number()) + " " + e.description();
    }
    return "";
}

class StoreFilesTest : public CloseTest {
protected:
    void SetUp() override {
        CloseTest::SetUp();
        // The data machine's station file, in its data folder.
        if (!fs::exists(path("Sdata.tvy"))) write("Sdata.tvy", "1,\"\"\r\n");
    }
    // The store's own files the outputs aim at: there already, or names the store's files take.
    struct Aim {
        std::string name;
        bool there;
    };
    std::vector<Aim> aims() const {
        return {{"store.db", true},     {"STORE.DB", true},          {"sysdef.tvy", true},
                {"Sdata.tvy", true},    {"storeserver.ini", false},  {"store.db-journal", false},
                {"Sales.mdb", false},   {"tf3.tvy", false},          {"platform.ini", false}};
    }
    std::string path(const std::string& name) const { return data + "/" + name; }
    // Every file of the data folder with its bytes.
    std::map<std::string, std::string> folder() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(data))
            if (e.is_regular_file()) out[e.path().filename().string()] = testsupport::ReadBytes(e.path());
        return out;
    }
    static std::string Said(const std::string& path) {
        return path + " is one of the store's own files: no output is written under its name. Choose another name.";
    }
};

TEST_F(StoreFilesTest, TheAccountingExportAtANameOfTheStoresFilesIsRefusedBeforeItStarts) {
    exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Cash]) VALUES (#3/15/2026#, 10)");
    const auto before = folder();
    for (const Aim& a : aims()) {
        SCOPED_TRACE(a.name);
        st.FormArgs.QBFilePath = path(a.name);
        // The chosen name as the file layer resolves it (a name there in another case is that file).
        const std::string named = a.there ? path(a.name == "STORE.DB" ? "store.db" : a.name) : path(a.name);
        prompts.ExpectBox("Error in QBCreate. Error:  " + Said(named) + " 75\r\r" + path(a.name) +
                          " was not created; a file that stood there keeps what it had.")
            .title(office::kMessageTitle);
        office::QBCreate(st);
        prompts.verify();
        EXPECT_EQ(folder(), before);
    }
    EXPECT_EQ(scalar("QBImport.mdb", "SELECT Count(*) FROM [QBImport] WHERE [Exported] = 'E'").toInt64(), 0);
}

// Whether the job would replace the chosen file (Print Setup's choice) or go beside a file of that name (a
// register's receipts, a choice kept from an earlier run): refused either way.
TEST_F(StoreFilesTest, APrintToAPdfFileAtANameOfTheStoresFilesIsRefusedBeforeAnyPage) {
    const auto before = folder();
    for (const bool replace : {true, false}) {
        for (const Aim& a : aims()) {
            SCOPED_TRACE(a.name + (replace ? " replaced" : " kept"));
            prn::Printer p(prn::QueueBackend, {});
            p.SetCurrent(prn::PdfFilePrinter(path(a.name), replace));
            EXPECT_EQ(Refusal([&] {
                          p.Print("the day's report");
                          p.EndDoc();
                      }),
                      "482 Printer error: " + Said(path(a.name)));
            EXPECT_EQ(folder(), before);
        }
    }
}

TEST_F(StoreFilesTest, ADatabaseCopyOntoAnyOfTheStoresFilesIsRefusedAndChangesNothing) {
    const auto before = folder();
    for (const Aim& a : aims()) {
        SCOPED_TRACE(a.name);
        const std::string named = a.there ? path(a.name == "STORE.DB" ? "store.db" : a.name) : path(a.name);
        const std::string said = Refusal([&] { db::CopyFile(data + "/customer.mdb", path(a.name)); });
        // The store file and the shared names keep the copy layer's own words.
        if (a.name == "store.db" || a.name == "STORE.DB" || a.name == "store.db-journal" || a.name == "Sales.mdb")
            EXPECT_EQ(said, "75 '" + path(a.name) + "' is part of the store in use: a copy never replaces it. To put a "
                                                  "database back from its copy, restore it.");
        else
            EXPECT_EQ(said, "75 " + Said(named));
        EXPECT_EQ(Refusal([&] { db::DBEngine::Workspaces(0).CopyDatabase(data + "/Sales.mdb", path(a.name)); })
                      .substr(0, 5),
                  "3204 ");
        EXPECT_EQ(folder(), before);
    }
}

}  // namespace
