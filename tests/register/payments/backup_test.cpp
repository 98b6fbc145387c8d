// The backup into a temporary folder: the databases as standalone copies with the source's rows, the
// settings files byte for byte, files another station holds listed, and the destinations refused; the
// backup and About windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "common/filenames.h"
#include "platform/db/dbfiles.h"
#include "platform/files/create.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/payments/aboutwin.h"
#include "register/payments/backup.h"
#include "register/payments/backupwin.h"
#include "store/catalogue.h"
#include "tests/register/payments/station.h"
#include "tests/register/tender/holding_station.h"
#include "tests/support/store_holder.h"
#include "tests/support/file_holder.h"

POS_TEST_CHILD(backup_db_holder) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

POS_TEST_CHILD(backup_file_holder) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

using namespace payments_test;
namespace fs = std::filesystem;

// A whole sysdef.tvy: 30000 bytes, its marker (1212) in its last two.
std::string SysDefBytes() {
    std::string bytes("\x01\x02sysdef", 8);
    bytes.resize(30000, '\0');
    bytes[29998] = '\xBC';
    bytes[29999] = '\x04';
    return bytes;
}

// A whole station file with the server path given.
std::string StationFile(const std::string& mode, const std::string& serverPath) {
    return mode + "\r\n\"" + serverPath + "\"\r\n3\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n#00:00:00#\r\n0\r\n0\r\n"
           "0\r\n65280\r\n155\r\n0\r\n0\r\n\"Receipt\"\r\n\"usb://receipt\"\r\n";
}

struct Backup : Station, OtherStation {
    std::string target;
    std::vector<std::string> progress;

    Backup() {
        target = (tmp.path() / "copies").string();
        fs::create_directories(target);
        drawerRow("TILL1", "350.00", "4.00", "20.00");
        testsupport::WriteBytes(data + "/sysdef.tvy", SysDefBytes());
        testsupport::WriteBytes(data + "/auditlog.txt", "audit\r\n");
    }
    backup::Outcome run(const std::string& path) {
        return backup::Run(st, path, [this](const std::string& name) { progress.push_back(name); });
    }
    void expectQuestion(const std::string& folder) {
        prompts.ExpectBox("Backup Selvo data files to:  " + folder + "?")
            .title("Backup Selvo Data")
            .buttons(ui::vbOKCancel)
            .answer(ui::vbOK);
    }
    // Every row of every table of a database, as text.
    static std::string Dump(const std::string& path, const db::DatabaseDef& def) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(path);
        std::string text;
        for (const auto& table : def.tables) {
            db::Recordset rs = d.OpenRecordset("SELECT * FROM [" + table.name + "]", db::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                for (const auto& field : table.fields) text += rs(field.name).textOr("<null>") + "|";
                text += "\n";
            }
        }
        d.Close();
        return text;
    }
};

TEST_F(Backup, EveryDatabaseIsAStandaloneCopyWithItsRowsAndTheSettingsFilesFollow) {
    // The data machine's station file, in its data folder.
    testsupport::WriteBytes(data + "/Sdata.tvy", StationFile("1", ""));
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.").title("Backup Successful").icon(ui::Icon::Information);
    EXPECT_EQ(run(target), backup::Outcome::Closes);
    ASSERT_EQ(progress.size(), 24u);
    EXPECT_EQ(progress[0], "products.mdb");
    EXPECT_EQ(progress[22], "Configuration Files");
    size_t copies = 0;
    for (const db::DatabaseDef& def : store::Catalogue()) {
        SCOPED_TRACE(def.fileName);
        const std::string copy = target + "/" + def.fileName;
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_FALSE(db::IsSharedDatabase(copy));
        EXPECT_EQ(Dump(copy, def), Dump(data + "/" + def.fileName, def));
        ++copies;
    }
    EXPECT_EQ(copies, 22u);
    EXPECT_NE(Dump(target + "/Drawers.mdb", *store::FindDatabase("Drawers.mdb")).find("TILL1"), std::string::npos);
    EXPECT_TRUE(testsupport::ReadBytes(target + "/sysdef.tvy") == SysDefBytes());
    EXPECT_EQ(testsupport::ReadBytes(target + "/auditlog.txt"), "audit\r\n");
    EXPECT_FALSE(fs::exists(target + "/tax.tvy"));  // missing at the source: passed over silently
    // Again into the same folder: the copies are replaced, the station's own files with the rest (the copy of
    // the station file there makes no station of the backup's folder).
    drawerRow("TILL2", "1.00");
    testsupport::WriteBytes(data + "/Sdata.tvy", StationFile("0", "\\\\server\\posdata\\"));
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.");
    EXPECT_EQ(run(target), backup::Outcome::Closes);
    EXPECT_NE(Dump(target + "/Drawers.mdb", *store::FindDatabase("Drawers.mdb")).find("TILL2"), std::string::npos);
    EXPECT_EQ(testsupport::ReadBytes(target + "/Sdata.tvy"), testsupport::ReadBytes(data + "/Sdata.tvy"));
}

// A name of the backup's own check that another user put first in a folder everyone writes (a sticky one,
// where he may not rename the backup's files): a file of his and a link. Neither stops the backup, and
// neither is written.
TEST_F(Backup, ANamePlantedAheadInASharedFolderStopsNoBackup) {
    fs::permissions(target, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    const fs::path his = tmp.path() / "his";
    fs::create_directories(his);
    testsupport::WriteBytes(his / "his", "his");
    testsupport::WriteBytes(fs::path(target) / "~backup-check", "his");
    fs::create_symlink(his / "his", fs::path(target) / "~backup-check.tmp~");
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.");
    EXPECT_EQ(run(target), backup::Outcome::Closes);
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(fs::path(target) / "~backup-check"), "his");
    EXPECT_EQ(testsupport::ReadBytes(his / "his"), "his");
    EXPECT_TRUE(fs::exists(fs::path(target) / "Drawers.mdb"));
}

TEST_F(Backup, FilesAnotherStationHoldsAreListedAndTheRestCopied) {
    Hold("backup_db_holder", data, suite::fn::Customer);
    testsupport::Child settings("backup_file_holder", {data + "/sysdef.tvy"});
    ASSERT_EQ(settings.readLine(), "held");
    expectQuestion(target);
    prompts.ExpectBox(std::string("The following files could not be copied because they were in use by") +
                      " another station, user, or application.  If this is a network system, " +
                      " all other instances of the Selvo Cash Register (all other stations) must be Exited prior to"
                      " backing up.\r\rFiles not Backed Up: \\customer.mdb, \\sysdef.tvy")
        .title("List of Files Not Copied")
        .icon(ui::Icon::Information);
    EXPECT_EQ(run(target), backup::Outcome::Closes);
    settings.writeLine("go");
    EXPECT_EQ(settings.readLine(), "released");
    EXPECT_EQ(settings.wait(), 0);
    LetGo();
    EXPECT_FALSE(fs::exists(target + "/customer.mdb"));
    EXPECT_TRUE(fs::exists(target + "/products.mdb"));
    EXPECT_TRUE(fs::exists(target + "/auditlog.txt"));
}

// A file the backup folder refuses (its name another user's in a sticky folder: the rename is not permitted)
// is listed with what failed and why, beside a file in use; the rest is copied.
TEST_F(Backup, EachFileNotCopiedIsListedWithWhy) {
    Hold("backup_db_holder", data, suite::fn::Customer);
    files::SetCreateStepHook([](files::CreateStep step, const std::string& name) {
        return step == files::CreateStep::Rename && name.rfind("sysdef.tvy", 0) == 0 ? EPERM : 0;
    });
    expectQuestion(target);
    prompts
        .ExpectBox("The following files could not be copied:\r\r\\customer.mdb: in use by another station, user, or "
                   "application\r\\sysdef.tvy: " + target + "/sysdef.tvy: Operation not permitted (rename)\r\rFor a "
                   "file in use: if this is a network system, all other instances of the Selvo Cash Register (all "
                   "other stations) must be Exited prior to backing up.")
        .title("List of Files Not Copied")
        .icon(ui::Icon::Information);
    EXPECT_EQ(run(target), backup::Outcome::Closes);
    files::SetCreateStepHook({});
    LetGo();
    EXPECT_FALSE(fs::exists(target + "/customer.mdb"));
    EXPECT_FALSE(fs::exists(target + "/sysdef.tvy"));
    EXPECT_EQ(testsupport::ReadBytes(target + "/auditlog.txt"), "audit\r\n");
    EXPECT_TRUE(fs::exists(target + "/products.mdb"));
}

// A settings file that is damaged (empty, cut short, holding more than its items, of the wrong length) is
// listed with what is wrong with it and not copied: a backup of it would put it back as it is. The rest is
// copied.
TEST_F(Backup, ADamagedSettingsFileIsListedWithWhatIsWrongAndNotCopied) {
    const std::string tax = "7.25\r\n0\r\n0\r\n1\r\n1\r\n1\r\n0\r\n0\r\nSales Tax\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"Sdata.tvy", "", "it is empty"},
        {"Sdata.tvy", StationFile("1", "").substr(0, 40), "it ends before its 17 items"},
        {"tax.tvy", tax + "7.25\r\n", "it holds more than its 18 items"},
        {"tax.tvy", tax.substr(0, 20), "it ends before its 18 items (at item 7)"},
        {"sysdef.tvy", SysDefBytes() + "more", "it is 30004 bytes long instead of 30000"},
        {"sysdef.tvy", std::string(30000, '\0'), "its marker is missing"},
        {"captions.tvy", "HARDWARE PLUS\r\n", "it ends before its 9 items (at item 2)"},
        {"misc32.tvy", "plenty\r\n", "item 1 is not of its kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.problem);
        fs::remove_all(target);
        fs::create_directories(target);
        testsupport::WriteBytes(data + "/tax.tvy", tax);
        testsupport::WriteBytes(data + "/Sdata.tvy", StationFile("1", ""));
        testsupport::WriteBytes(data + "/sysdef.tvy", SysDefBytes());
        for (const char* other : {"captions.tvy", "misc32.tvy"}) fs::remove(data + "/" + other);
        testsupport::WriteBytes(data + "/" + c.name, c.bytes);
        expectQuestion(target);
        prompts.ExpectBox("The following files could not be copied:\r\r\\" + std::string(c.name) + ": damaged (" +
                          c.problem + "): repair it or set it up again before it is backed up")
            .title("List of Files Not Copied");
        EXPECT_EQ(run(target), backup::Outcome::Closes);
        prompts.verify();
        EXPECT_FALSE(fs::exists(target + "/" + c.name));
        EXPECT_TRUE(fs::exists(target + "/products.mdb"));
        EXPECT_EQ(testsupport::ReadBytes(target + "/auditlog.txt"), "audit\r\n");
        for (const char* whole : {"tax.tvy", "Sdata.tvy"})
            if (std::string(whole) != c.name) EXPECT_TRUE(fs::exists(target + "/" + whole)) << whole;
    }
}

// A step that fails part way, while a copy is made or while the copies are put in place, leaves the
// backup folder as it was (here the backup before it, whole), with a box that names the file and why.
TEST_F(Backup, AFailurePartWayLeavesTheFolderAsItWas) {
    const struct {
        const char* what;
        files::CreateStep step;
        const char* name;
        int nth;  // the nth such step of the name fails
        int error;
        const char* told;
    } cases[] = {
        {"a full disk as Sales.mdb is copied", files::CreateStep::Write, "Sales.mdb", 1, ENOSPC,
         "/Sales.mdb: No space left on device"},
        // Its copy is made twice (where it is judged, in the backup's own folder) before it is put in place.
        {"a rename refused as sysdef.tvy is put in place", files::CreateStep::Rename, "sysdef.tvy", 3, EIO,
         "/sysdef.tvy: Input/output error"},
    };
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.");
    ASSERT_EQ(run(target), backup::Outcome::Closes);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(target)) before[e.path().filename()] = testsupport::ReadBytes(e.path());
    ASSERT_EQ(before.size(), 24u);
    drawerRow("TILL2", "1.00");
    testsupport::WriteBytes(data + "/sysdef.tvy", SysDefBytes().replace(0, 2, "\x03\x04"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        files::SetCreateStepHook([&](files::CreateStep step, const std::string& name) {
            return step == c.step && name.rfind(c.name, 0) == 0 && ++seen == c.nth ? c.error : 0;
        });
        expectQuestion(target);
        prompts.ExpectBox().title("Backup Error");
        EXPECT_EQ(run(target), backup::Outcome::Stays);
        files::SetCreateStepHook({});
        prompts.verify();
        const std::string said = prompts.shown().back().text;
        EXPECT_NE(said.find(target + c.told), std::string::npos) << said;
        std::map<std::string, std::string> after;
        for (const auto& e : fs::directory_iterator(target)) after[e.path().filename()] = testsupport::ReadBytes(e.path());
        EXPECT_TRUE(after == before) << "the backup folder changed";
    }
}

// A settings file another program saves over while it is copied: copied again as it then stands; when it
// changes at every copy, listed as changed while it was copied.
TEST_F(Backup, AFileSavedOverWhileItIsCopiedIsCopiedAgainOrListed) {
    for (const int saves : {1, 2}) {
        SCOPED_TRACE(saves);
        int saved = 0;
        files::SetCreateStepHook([&](files::CreateStep step, const std::string& name) {
            if (step == files::CreateStep::Write && name.rfind("auditlog.txt", 0) == 0 && saved < saves) {
                ++saved;
                testsupport::WriteBytes(data + "/auditlog.new", "audit " + std::to_string(saved) + "\r\n");
                fs::rename(data + "/auditlog.new", data + "/auditlog.txt");
            }
            return 0;
        });
        expectQuestion(target);
        if (saves == 1) {
            prompts.ExpectBox("Backup Successful.");
        } else {
            prompts.ExpectBox("The following files could not be copied:\r\r\\auditlog.txt: " + data +
                              "/auditlog.txt was changed by another program while it was copied (saved over or "
                              "written on).");
        }
        EXPECT_EQ(run(target), backup::Outcome::Closes);
        files::SetCreateStepHook({});
        prompts.verify();
        if (saves == 1) EXPECT_EQ(testsupport::ReadBytes(target + "/auditlog.txt"), "audit 1\r\n");
        else EXPECT_FALSE(fs::exists(target + "/auditlog.txt"));
        fs::remove_all(target);
        fs::create_directories(target);
    }
}

TEST_F(Backup, TheProgramFolderTheDataFolderAndAStoreAreRefused) {
    fs::create_directories(tmp.path() / "other");
    testsupport::WriteBytes(tmp.path() / "other" / "store.db", "");
    fs::create_directories(tmp.path() / "server");
    testsupport::WriteBytes(tmp.path() / "server" / "StoreServer.INI", "host=db.example\r\n");
    fs::create_directory_symlink(data, tmp.path() / "alias");
    std::string upper = app;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string before = testsupport::ReadBytes(data + "/sysdef.tvy");
    for (const std::string& folder : {upper, upper + "\\POSDATA", app + "/posdata/", (tmp.path() / "alias").string(),
                                      (tmp.path() / "other").string(),
                                      (tmp.path() / "server").string()}) {
        SCOPED_TRACE(folder);
        prompts.ExpectBox("Cannot backup to the Application Directory -- Select another Path.")
            .title("Incorrect Backup Path")
            .icon(ui::Icon::Critical);
        EXPECT_EQ(run(folder), backup::Outcome::Stays);
        prompts.verify();
    }
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(testsupport::ReadBytes(data + "/sysdef.tvy"), before);
}

TEST_F(Backup, AnEmptyOrMissingPathStaysWithItsBox) {
    prompts.ExpectBox("Either type the path into the text box, or double click the path to place it in the text box.")
        .title("Backup")
        .icon(ui::Icon::Critical);
    EXPECT_EQ(run("   "), backup::Outcome::Stays);
    prompts.ExpectBox().title("Backup Error").icon(ui::Icon::Information);
    EXPECT_EQ(run(target + "/missing"), backup::Outcome::Stays);
    EXPECT_EQ(prompts.shown().back().text.rfind("Error:  ", 0), 0u);
    prompts.ExpectBox().title("Backup Selvo Data").answer(ui::vbCancel);
    EXPECT_EQ(run(target), backup::Outcome::Stays);
    EXPECT_TRUE(progress.empty());
}

// A sale recorded while the copies are made (between the products and the sales database): the copies
// hold the store of one moment, the stock and the sales totals both from before the sale.
TEST_F(Backup, ASaleRecordedBetweenTwoCopiesIsInNoneOfThem) {
    {
        db::Database d = open(suite::fn::Products);
        db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Product Code").setValue(db::Variant(std::string("P1")));
        rs.Fields("Inventory Qty").setValue(db::Variant(M("5")));
        rs.Update();
        d.Close();
    }
    auto sell = [this] {
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database products = open(suite::fn::Products);
        db::Database sales = open(suite::fn::Sales);
        ws.BeginTrans();
        products.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = ?",
                         {std::string("P1")});
        sales.Execute("UPDATE [sales] SET [Current] = [Current] + 10.8 WHERE [Record] = ?", {int16_t(1)});
        ws.CommitTrans();
        products.Close();
        sales.Close();
    };
    auto figure = [](const std::string& file, const std::string& sql) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file);
        db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
        const Money m = rs.Eof() ? M("-1") : rs.Fields(0).Value().moneyOr(M("-2"));
        d.Close();
        return m;
    };
    const char* stock = "SELECT [Inventory Qty] FROM [product1]";
    const char* cash = "SELECT [Current] FROM [sales] WHERE [Record] = 1";
    const Money cashBefore = figure(data + "/Sales.mdb", cash);
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.");
    EXPECT_EQ(backup::Run(st, target,
                          [&](const std::string& name) {
                              if (name == suite::fn::Sales) sell();
                          }),
              backup::Outcome::Closes);
    EXPECT_EQ(figure(data + "/Sales.mdb", cash), cashBefore + M("10.8"));  // the sale went in
    EXPECT_EQ(figure(target + "/products.mdb", stock), M("5"));
    EXPECT_EQ(figure(target + "/Sales.mdb", cash), cashBefore);
    // Nothing of the read is left in the backup folder.
    for (const auto& e : fs::directory_iterator(target)) EXPECT_TRUE(e.is_regular_file()) << e.path();
}

// A backup into a folder every user can write (no sticky bit), where another user, once the store has been
// read, looks for a scratch copy of it to swap for a link to his own folder, moves the backup folder aside
// for a link to another of his folders, and watches what lands in them: the store is read where only the
// store's users reach it, and every copy goes into the folder that was opened, none through his links.
TEST_F(Backup, AFolderOthersCanWriteHandsNothingToAnotherUser) {
    fs::permissions(target, fs::perms::all, fs::perm_options::replace);
    const fs::path his = tmp.path() / "his";
    fs::create_directories(his / "snapshot");
    fs::create_directories(his / "folder");
    testsupport::WriteBytes(his / "snapshot" / "store.db", "");
    fs::permissions(his / "snapshot" / "store.db", fs::perms::all & ~fs::perms::others_exec & ~fs::perms::group_exec &
                                                       ~fs::perms::owner_exec, fs::perm_options::replace);
    std::vector<std::string> seen;
    bool moved = false;
    expectQuestion(target);
    prompts.ExpectBox("Backup Successful.");
    EXPECT_EQ(backup::Run(st, target,
                          [&](const std::string&) {
                              if (moved) return;
                              moved = true;
                              for (const auto& e : fs::directory_iterator(target)) {
                                  seen.push_back(e.path().filename());
                                  fs::rename(e.path(), tmp.path() / ("aside-" + e.path().filename().string()));
                                  fs::create_directory_symlink(his / "snapshot", e.path());
                              }
                              fs::rename(target, tmp.path() / "opened");
                              fs::create_directory_symlink(his / "folder", target);
                          }),
              backup::Outcome::Closes);
    // The backup's own folder for its copies alone lay there: this user's alone, with no copy of the store.
    for (const std::string& name : seen) {
        EXPECT_EQ(name.rfind("~backup-", 0), 0u) << "the store's scratch copy lay in the backup folder: " << name;
        const fs::path aside = tmp.path() / ("aside-" + name);
        struct stat sb {};
        ::lstat(aside.c_str(), &sb);
        EXPECT_TRUE(S_ISDIR(sb.st_mode)) << aside;
        EXPECT_EQ(sb.st_mode & 07777, 0700u) << aside;
        EXPECT_FALSE(fs::exists(aside / "store.db")) << aside;
    }
    EXPECT_EQ(testsupport::ReadBytes(his / "snapshot" / "store.db"), "");
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(his / "folder"), fs::directory_iterator()),
              std::vector<fs::path>{});
    const fs::path opened = tmp.path() / "opened";
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(opened)) {
        // His links where he found the backup's folder for its copies.
        if (std::find(seen.begin(), seen.end(), e.path().filename().string()) != seen.end()) continue;
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        struct stat sb {};
        ::lstat(e.path().c_str(), &sb);
        EXPECT_EQ(sb.st_mode & 07777, 0660u) << e.path();
        ++files;
    }
    size_t expected = backup::kDatabases.size();
    for (std::string_view name : backup::kSettingsFiles) expected += fs::exists(data + "/" + std::string(name));
    EXPECT_EQ(files, expected);
    EXPECT_NE(Dump((opened / "Drawers.mdb").string(), *store::FindDatabase("Drawers.mdb")).find("TILL1"),
              std::string::npos);
    EXPECT_TRUE(testsupport::ReadBytes(opened / "sysdef.tvy") == SysDefBytes());
    // Nothing of the read is left in the data folder either.
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("~store-snapshot"), std::string::npos) << e.path();
}

// Names of the backup planted ahead as links (dangling, where the program would make the file he chose,
// or to a file of his): refused with a box that names the file, and nothing is written through them.
TEST_F(Backup, ALinkAtABackupNameIsRefusedAndNotWrittenThrough) {
    fs::permissions(target, fs::perms::all, fs::perm_options::replace);
    const fs::path his = tmp.path() / "his";
    fs::create_directories(his);
    struct Case {
        const char* name;
        bool dangling;
    };
    for (const Case c : {Case{"products.mdb", false}, Case{"sysdef.tvy", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path planted = his / (std::string(c.name) + ".his");
        if (!c.dangling) testsupport::WriteBytes(planted, "his");
        fs::create_symlink(planted, fs::path(target) / c.name);
        expectQuestion(target);
        prompts.ExpectBox("Error:  " + target + "/" + c.name +
                          " is not a plain file (a link or another kind of name holds it); nothing was written "
                          "there. 58")
            .title("Backup Error");
        EXPECT_EQ(run(target), backup::Outcome::Stays);
        prompts.verify();
        EXPECT_EQ(fs::exists(planted) ? testsupport::ReadBytes(planted) : "<none>", c.dangling ? "<none>" : "his");
        fs::remove(fs::path(target) / c.name);
    }
}

// A destination where nothing can be written: "Backup Error", and the window stays.
TEST_F(Backup, AnUnwritableDestinationIsABackupError) {
    std::string folder = target;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    if (::access(folder.c_str(), W_OK) == 0) {
        // Running as root: a folder of the kernel's, where nobody creates files.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        folder = "/sys/kernel/mm";
        if (!fs::is_directory(folder)) GTEST_SKIP() << "no unwritable folder to try";
    }
    expectQuestion(folder);
    prompts.ExpectBox().title("Backup Error").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    EXPECT_EQ(run(folder), backup::Outcome::Stays);
    EXPECT_EQ(prompts.shown().back().text.rfind("Error:  ", 0), 0u) << prompts.shown().back().text;
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(Backup, TheWindowStartsInTheBackupFolderItMakes) {
    fs::remove_all(app + "/Backup");
    modals.Expect("backit", [this](QDialog& d) {
        auto& w = static_cast<backit&>(d);
        EXPECT_EQ(w.windowTitle(), "Backup ");
        EXPECT_EQ(w.Text1->text().toStdString(), fs::canonical(app + "/Backup").string());
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        EXPECT_FALSE(w.Frame1->isVisible());
        ui::Click(w.Command1[1]);
    });
    ShowBackup(st, nullptr);
    EXPECT_TRUE(fs::is_directory(app + "/Backup"));
}

TEST_F(Backup, AboutClosesOnEnter) {
    modals.Expect("About", [](QDialog& d) {
        auto& w = static_cast<About&>(d);
        EXPECT_TRUE(w.OK->isDefault());
        ui::SendKeys("~");
    });
    About window(st);
    EXPECT_EQ(ui::RunModal(window), QDialog::Accepted);
}

}  // namespace
