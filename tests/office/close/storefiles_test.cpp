// Outputs at a name the user chose that is one of the store's own files: the accounting export, a print to
// a PDF file, and a database copy (the year archive's, the A/R backup's), each refused before it starts with
// a box that names the file, whether the name is there yet or not, and the store left as it was; and every
// name of a whole installation's folders, read from the disk, at every output door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/printsetup.h"
#include "office/close/qbexport.h"
#include "office/close/utilities.h"
#include "platform/files/filetable.h"
#include "platform/print/raw.h"
#include "store/maker.h"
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
            // The chosen name as the file layer resolves it (a name there in another case is that file).
            const std::string named = a.there ? path(a.name == "STORE.DB" ? "store.db" : a.name) : path(a.name);
            EXPECT_EQ(Refusal([&] {
                          p.Print("the day's report");
                          p.EndDoc();
                      }),
                      "482 Printer error: " + Said(named));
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

namespace {

// A whole installation as the programs leave it: the data machine's program folder (`app`: the programs,
// the folders they make, its posdata folder, which is both its data folder and its station folder, holding
// the installed store) and a register station's program folder (`station`: the programs and its POSDATA),
// each with the files the programs keep there as they run. Every name on the disk, in its own case, in
// upper and lower case, through ".." and through a link to its folder, is tried at every output door
// reachable here; each is refused with the store's box and nothing in the folders changes.
class InstalledOutputsTest : public OfficeTest {
protected:
    CloseScreen screen;
    std::string station = (tmp.path() / "station").string();
    std::string linked = (tmp.path() / "linked").string();

    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopyStore(testsupport::StoreKind::Installed, app);
        ASSERT_TRUE(store::make_station_folder(station));
        st.Station.RootPath = app;
        // The build's programs, in both program folders, as the installer copies them.
        std::string programs = POS_PROGRAM_FILES;
        for (size_t at = 0, end = 0; at <= programs.size(); at = end + 1) {
            end = std::min(programs.find('|', at), programs.size());
            for (const std::string& folder : {app, station}) {
                const fs::path p = fs::path(folder) / programs.substr(at, end - at);
                testsupport::WriteBytes(p, "#!/bin/sh\necho " + p.filename().string() + "\n");
                fs::permissions(p, fs::perms(0755));
            }
        }
        for (const char* folder : {"barcode", "Backup", "reports", "images", "archives", "posbakup"})
            fs::create_directories(fs::path(app) / folder);
        fs::create_directories(fs::path(station) / "barcode");
        // What the registers, the back office and the label program keep in the station's folder as they run
        // (the data machine's station folder is its data folder), and what the stations keep in the data folder.
        const auto keep = [](const std::string& folder, std::initializer_list<const char*> names) {
            for (const char* n : names)
                if (!fs::exists(fs::path(folder) / n)) testsupport::WriteBytes(fs::path(folder) / n, std::string("kept ") + n);
        };
        const std::initializer_list<const char*> stationFiles = {
            "Localdef.tvy", "Temprcpt.tvy", "Temprcpt.lay", "Tempslip.tvy", "doubts.tvy",   "printers.ini",
            "platform.ini", "kdata.tvy",    "QwikProd.tvy", "Fonts.tvy",    "charge.tvy",   "Monitor.tvy",
            "touchdef.tvy", "open.txt",     "cut.txt",      "pos-register.lock", "pos-office.lock", "pos-pellum.lock"};
        keep(data, stationFiles);
        keep(station + "/POSDATA", stationFiles);
        // The station file as the network setup writes it: data on the network, the data machine's folder.
        testsupport::WriteBytes(station + "/POSDATA/Sdata.tvy", "2\r\n\"" + app + "\"\r\n");
        keep(data, {"Ndata.tvy", "TF1.TVY", "TF1.NDX", "JNOTE-REG1.TVY", "auditlog.txt", "DMSR.TXT", "pricelog.txt",
                    "server.ini", "net.id", "store.db-lock", "RCPT40A.TXT", "sptdata.tvy", "edata.tvy"});
        // The copies and work files the programs keep beside the databases: the grid's backup and export,
        // the integrator's copy of the products, a compaction's two names.
        keep(data, {"backup.MDB", "data.csv", "products.bak", "temp.mdb", "temp.bak", "copyinp.txt", "RCPT80C.TXT"});
        keep(app, {"griddefs.tvy", "SELVO.HLP", "SELVO.html", "company.inf"});
        // What the programs read under the program folders: the pictures and the grids' column widths.
        keep(app + "/images", {"poslogo.bmp", "logo.bmp", "open.bmp", "Slide1.bmp", "nofile.bmp", "shirt.jpg"});
        keep(app + "/reports", {"width3.wdt"});
        fs::create_directories(fs::path(station) / "images");
        keep(station + "/images", {"closed.bmp", "Slide2.bmp"});
        fs::create_directory_symlink(data, linked);
    }

    // Every file and folder under both program folders: its length and a digest of its bytes (a folder:
    // "<folder>"), and its mode.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> out;
        for (const std::string& top : {app, station})
            for (const auto& e : fs::recursive_directory_iterator(top)) {
                const std::string mode = std::to_string(static_cast<unsigned>(e.symlink_status().permissions()));
                std::string bytes = e.is_directory() ? std::string() : testsupport::ReadBytes(e.path());
                out[e.path().string()] = (e.is_directory() ? std::string("<folder>")
                                                           : std::to_string(bytes.size()) + " bytes, digest " +
                                                                 std::to_string(std::hash<std::string>{}(bytes))) +
                                         ", mode " + mode;
            }
        return out;
    }
    // The names whose entry differs, as "name: before -> after".
    static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> out;
        std::map<std::string, std::pair<std::string, std::string>> both;
        for (const auto& [k, v] : before) both[k].first = v;
        for (const auto& [k, v] : after) both[k].second = v;
        for (const auto& [k, v] : both)
            if (v.first != v.second) out.push_back(k + ": " + v.first + " -> " + v.second);
        return out;
    }
    static std::string Said(const std::string& path) {
        return path + " is one of the store's own files: no output is written under its name. Choose another name.";
    }
    // Tries the name `chosen` at every output door reachable here: each refuses it naming `named`.
    void TryEveryDoor(const std::string& chosenName, const std::string& namedFile) {
        struct {
            const std::string& chosen;
            const std::string& named;
        } a{chosenName, namedFile};
        // The accounting export's save dialog: refused in a box, the dialog asked again, then Cancel.
        prompts.ExpectSave().answer(a.chosen);
        prompts.ExpectBox(Said(a.named)).title("Save As").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        EXPECT_TRUE(office::utilarray_Click(st, screen, 18));
        prompts.verify();
        // The Print Setup's print to a file: the same box, the printer asked for again.
        prn::Printer desk(prn::QueueBackend, {});
        prompts.ExpectPrinter().answer(ui::PrinterChoice{"", 1, 1, a.chosen});
        prompts.ExpectBox(Said(a.named)).title("Print").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        prompts.ExpectPrinter().cancel();
        EXPECT_EQ(Refusal([&] { suite::PrintSetup(desk); }).substr(0, 5), "32755");
        prompts.verify();
        // A print to a PDF file kept from an earlier choice, a page, an export or a report written through
        // the file layer, and a receipt printer's port that names a file.
        prn::Printer p(prn::QueueBackend, {});
        p.SetCurrent(prn::PdfFilePrinter(a.chosen, true));
        EXPECT_EQ(Refusal([&] {
                      p.Print("the day's report");
                      p.EndDoc();
                  }),
                  "482 Printer error: " + Said(a.named));
        // Every open of the file statements that may make or write a file.
        for (const auto& [mode, options] : std::vector<std::pair<files::Mode, files::OpenOptions>>{
                 {files::Mode::Output, {.replaceWhole = true}},
                 {files::Mode::Output, {}},
                 {files::Mode::Append, {}},
                 {files::Mode::Binary, {}},
                 {files::Mode::Random, {}}}) {
            EXPECT_EQ(Refusal([&] {
                          files::FileTable t;
                          t.Open(a.chosen, mode, 1, options);
                          t.Print(1, {"a page"});
                          t.Close(1);
                      }),
                      "75 " + Said(a.named))
                << "mode " << static_cast<int>(mode);
        }
        // A receipt printer's port typed as the name, in whatever case.
        EXPECT_EQ(Refusal([&] { prn::SystemRawSink().WriteToDevice(a.chosen, "a receipt"); }), "75 " + Said(a.named));
        // A database copy (the A/R backup's, the year archive's): refused, whatever its words.
        EXPECT_EQ(Refusal([&] { db::CopyFile(data + "/customer.mdb", a.chosen); }).substr(0, 3), "75 ");
    }
    static std::string Cased(std::string s, int (*to)(int)) {
        for (char& c : s) c = static_cast<char>(to(static_cast<unsigned char>(c)));
        return s;
    }
};

TEST_F(InstalledOutputsTest, EveryNameOnTheDiskIsRefusedAtEveryOutputDoorAndNothingChanges) {
    const auto before = disk();
    // Each name as chosen, and the file the refusal names.
    struct Aim {
        std::string chosen, named;
    };
    std::vector<Aim> aims;
    for (const std::string& folder : {app, data, station, station + "/POSDATA", app + "/images", app + "/reports",
                                      station + "/images"}) {
        const std::string own = fs::path(folder).filename().string();
        const std::string above = fs::path(folder).parent_path().string();
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            const std::string named = folder + "/" + name;
            for (const std::string& as : {name, Cased(name, ::toupper), Cased(name, ::tolower)})
                aims.push_back({folder + "/" + as, named});
            aims.push_back({folder + "/../" + own + "/" + name, named});
            // The folder's own name in another case.
            if (folder != app && folder != station)
                for (const std::string& as : {Cased(own, ::toupper), Cased(own, ::tolower)})
                    aims.push_back({above + "/" + as + "/" + name, named});
            if (folder == data) aims.push_back({linked + "/" + name, linked + "/" + name});
        }
    }
    // Each folder's own name, and a name in a folder above, from the label program's pages.
    aims.push_back({app + "/POSDATA", data});
    aims.push_back({app + "/barcode/../tamber", app + "/tamber"});
    aims.push_back({station + "/barcode/../Selvo", station + "/selvo"});
    ASSERT_GT(aims.size(), 300u);

    for (const Aim& a : aims) {
        SCOPED_TRACE(a.chosen);
        TryEveryDoor(a.chosen, a.named);
    }
    EXPECT_EQ(Changed(before, disk()), std::vector<std::string>{});
}

// A station's receipt printed into the PDF file "posdata/server.ini" would make the station take its own
// folder for the data folder; the A/R backup saved as "posdata/storeserver.ini" or "posdata/sysdef.tvy"
// would leave a store no station opens or replace the store's settings.
TEST_F(InstalledOutputsTest, OnAStationTheDataFoldersNamesAreRefusedInItsOwnFolder) {
    const auto before = disk();
    for (const char* name : {"server.ini", "storeserver.ini", "sysdef.tvy", "store.db", "Ndata.tvy"}) {
        SCOPED_TRACE(name);
        const std::string chosen = station + "/posdata/" + name;
        prn::Printer p(prn::QueueBackend, {});
        p.SetCurrent(prn::PdfFilePrinter(station + "/POSDATA/" + name, true));
        EXPECT_EQ(Refusal([&] {
                      p.Print("RECEIPT");
                      p.EndDoc();
                  }),
                  "482 Printer error: " + Said(station + "/POSDATA/" + name));
        EXPECT_EQ(Refusal([&] { db::CopyFile(data + "/customer.mdb", chosen); }),
                  "75 " + Said(station + "/POSDATA/" + name));
    }
    EXPECT_EQ(Changed(before, disk()), std::vector<std::string>{});
}

// The names the programs keep in their folders are refused before the programs have made them: a
// station's folder before its first run, the copies and work files before the first backup, export or
// compaction, a picture or a column-width file before anyone saved it.
TEST_F(InstalledOutputsTest, TheNamesTheProgramsKeepAreRefusedBeforeTheyAreThere) {
    for (const char* kept : {"backup.MDB", "data.csv", "products.bak", "temp.mdb", "temp.bak"})
        fs::remove(fs::path(data) / kept);
    const auto before = disk();
    for (const std::string& chosen :
         {data + "/backup.MDB", data + "/BACKUP.mdb", data + "/data.csv", data + "/Products.BAK", data + "/temp.mdb",
          data + "/TEMP.BAK", station + "/POSDATA/backup.mdb", station + "/POSDATA/Data.csv", station + "/POSDATA/Sales.mdb",
          station + "/POSDATA/doubts.tvy", app + "/images/sweater.jpg", app + "/IMAGES/Slide9.bmp",
          station + "/images/poslogo.bmp", app + "/reports/width12.wdt", app + "/Reports/WIDTH1.WDT",
          app + "/SELVO.htm", station + "/selvo.html", station + "/company.inf", station + "/makestore"}) {
        SCOPED_TRACE(chosen);
        // Refused as named: a name not there yet is the name as given, in its folder as the disk spells it.
        std::string named = chosen;
        for (const auto& [as, folder] : std::vector<std::pair<std::string, std::string>>{
                 {app + "/IMAGES/", app + "/images/"}, {app + "/Reports/", app + "/reports/"}})
            if (named.rfind(as, 0) == 0) named = folder + named.substr(as.size());
        TryEveryDoor(chosen, named);
    }
    EXPECT_EQ(Changed(before, disk()), std::vector<std::string>{});
}

}  // namespace
