#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using files::Mode;

int FoldersErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "posdata" / "Backup");
        testsupport::WriteBytes(dir.path() / "posdata" / "TF0.TVY", "journal");
        testsupport::WriteBytes(dir.path() / "posdata" / "TF0.NDX", "1234");
        testsupport::WriteBytes(dir.path() / "posdata" / "tf12.ndx", "");
        testsupport::WriteBytes(dir.path() / "posdata" / "Sdata.tvy", "x");
    }
    std::string p(const std::string& rest) { return dir.str() + rest; }
    testsupport::TempDir dir;
};

TEST_F(Folders, ListsByPatternIgnoringCase) {
    EXPECT_EQ(files::DirList(p("\\POSDATA\\tf*.ndx")), (std::vector<std::string>{"TF0.NDX", "tf12.ndx"}));
    EXPECT_EQ(files::DirList(p("\\POSDATA\\TF?.*")), (std::vector<std::string>{"TF0.NDX", "TF0.TVY"}));
    EXPECT_EQ(files::DirList(p("\\posdata\\*.*")).size(), 4u);  // files only
    EXPECT_EQ(files::DirList(p("\\posdata\\"), files::DirKind::Folders), std::vector<std::string>{"Backup"});
    EXPECT_EQ(files::Dir(p("\\POSDATA\\SDATA.TVY")), "Sdata.tvy");  // the spelling on disk
    EXPECT_EQ(files::Dir(p("\\POSDATA\\*.mdb")), "");
    EXPECT_EQ(files::Dir(p("\\nowhere\\*.*")), "");
}

TEST_F(Folders, ExistenceLengthAndFolders) {
    EXPECT_TRUE(files::FileExists(p("\\POSDATA\\tf0.tvy")));
    EXPECT_FALSE(files::FileExists(p("\\POSDATA\\backup")));
    EXPECT_TRUE(files::FolderExists(p("\\POSDATA\\backup\\")));
    EXPECT_FALSE(files::FolderExists(p("\\POSDATA\\tf0.tvy")));
    EXPECT_EQ(files::FileLen(p("\\posdata\\tf0.tvy")), 7);
    EXPECT_EQ(FoldersErrorOf([&] { files::FileLen(p("\\posdata\\none.tvy")); }), rt::err::kFileNotFound);
    EXPECT_EQ(FoldersErrorOf([&] { files::FileLen(p("\\none\\none.tvy")); }), rt::err::kPathNotFound);

    files::MkDir(p("\\posdata\\Archive"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "posdata" / "Archive"));
    EXPECT_EQ(FoldersErrorOf([&] { files::MkDir(p("\\POSDATA\\archive")); }), rt::err::kPathFileAccess);
    EXPECT_EQ(FoldersErrorOf([&] { files::MkDir(p("\\none\\sub")); }), rt::err::kPathNotFound);
    EXPECT_EQ(FoldersErrorOf([&] { files::RmDir(p("\\posdata")); }), rt::err::kPathFileAccess);  // not empty
    files::RmDir(p("\\POSDATA\\ARCHIVE"));
    EXPECT_EQ(FoldersErrorOf([&] { files::RmDir(p("\\posdata\\archive")); }), rt::err::kPathNotFound);
}

// What a name is, told by the look-up that found it: through links, with a trailing separator, in a
// folder spelled as on disk or otherwise.
TEST_F(Folders, ExistenceThroughLinksSeparatorsAndCase) {
    const fs::path data = dir.path() / "posdata";
    fs::create_symlink(data / "TF0.TVY", data / "ToFile");
    fs::create_directory_symlink(data / "Backup", data / "ToFolder");
    fs::create_symlink(data / "gone.tvy", data / "Dangling");
    struct Case { std::string path; bool file, folder; } cases[] = {
        {p("/posdata/TF0.TVY"), true, false},      {p("/posdata/tf0.tvy"), true, false},
        {p("/POSDATA/tf0.tvy"), true, false},      {p("/posdata/TF0.TVY/"), false, false},
        {p("/posdata/Backup"), false, true},       {p("/posdata/backup/"), false, true},
        {p("/posdata/ToFile"), true, false},       {p("/posdata/tofile"), true, false},
        {p("/posdata/ToFolder"), false, true},     {p("/posdata/ToFolder/"), false, true},
        {p("/posdata/Dangling"), false, false},    {p("/posdata/none.tvy"), false, false},
        {p("/none/TF0.TVY"), false, false},        {p("/posdata/TF0.TVY/x"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(files::FolderExists(c.path), c.folder) << c.path;
    }
    // Opens reach the file as spelled and in another case; never through a link at its name (in a folder
    // others can write, his link would hand him what is written, or give his file for ours).
    for (const char* name : {"/posdata/TF0.TVY", "/posdata/tf0.TVY", "/POSDATA/TF0.TVY"})
        EXPECT_EQ(files::FileHandle::Open(p(name), files::Access::Read, files::Share::Default,
                                          files::Create::MustExist).readAll(),
                  "journal") << name;
    for (const char* name : {"/posdata/ToFile", "/posdata/tofile", "/posdata/Dangling"})
        for (const files::Access access : {files::Access::Read, files::Access::Write})
            EXPECT_EQ(FoldersErrorOf([&] {
                          files::FileHandle::Open(p(name), access, files::Share::Default, files::Create::IfMissing);
                      }),
                      rt::err::kPathFileAccess)
                << name;
    EXPECT_FALSE(fs::exists(data / "gone.tvy"));
    EXPECT_EQ(FoldersErrorOf([&] {
                  files::FileHandle::Open(p("/posdata/Backup"), files::Access::Read, files::Share::Default,
                                          files::Create::MustExist);
              }),
              rt::err::kPathFileAccess);
}

TEST_F(Folders, KillAndNameRefuseFilesInUse) {
    files::FileTable t;
    t.Open(p("\\posdata\\TF0.TVY"), Mode::Input, 1);
    EXPECT_EQ(FoldersErrorOf([&] { files::Kill(p("\\posdata\\tf0.tvy")); }), rt::err::kPermissionDenied);
    EXPECT_EQ(FoldersErrorOf([&] { files::Name(p("\\posdata\\tf0.tvy"), p("\\posdata\\old.tvy")); }),
              rt::err::kPermissionDenied);
    t.Close(1);

    files::Name(p("\\posdata\\tf0.tvy"), p("\\posdata\\Backup\\TF0.OLD"));
    EXPECT_TRUE(fs::exists(dir.path() / "posdata" / "Backup" / "TF0.OLD"));
    EXPECT_EQ(FoldersErrorOf([&] { files::Name(p("\\posdata\\tf0.tvy"), p("\\posdata\\x")); }), rt::err::kFileNotFound);
    EXPECT_EQ(FoldersErrorOf([&] { files::Name(p("\\posdata\\tf0.ndx"), p("\\posdata\\SDATA.tvy")); }),
              rt::err::kFileAlreadyExists);
    files::Name(p("\\posdata\\sdata.tvy"), p("\\posdata\\SDATA.TVY"));  // a change of case only
    EXPECT_EQ(files::Dir(p("\\posdata\\sdata.tvy")), "SDATA.TVY");

    files::Kill(p("\\posdata\\TF*.ndx"));
    EXPECT_EQ(files::DirList(p("\\posdata\\*")), std::vector<std::string>{"SDATA.TVY"});
    EXPECT_EQ(FoldersErrorOf([&] { files::Kill(p("\\posdata\\*.ndx")); }), rt::err::kFileNotFound);
    EXPECT_EQ(FoldersErrorOf([&] { files::Kill(p("\\posdata\\gone.txt")); }), rt::err::kFileNotFound);
}

TEST_F(Folders, FileCopyLandsWholeAndRespectsSharing) {
    files::FileCopy(p("\\POSDATA\\tf0.tvy"), p("\\POSDATA\\Backup\\tf0.tvy"));
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Backup" / "tf0.tvy"), "journal");
    testsupport::WriteBytes(dir.path() / "posdata" / "TF0.TVY", "longer journal");
    files::FileCopy(p("\\POSDATA\\tf0.tvy"), p("\\POSDATA\\Backup\\TF0.TVY"));  // replaces, same spelling
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Backup" / "tf0.tvy"), "longer journal");
    EXPECT_EQ(files::DirList(p("\\POSDATA\\Backup\\*")), std::vector<std::string>{"tf0.tvy"});

    files::FileHandle held = files::FileHandle::Open(p("/posdata/TF0.TVY"), files::Access::Read,
                                                     files::Share::Exclusive, files::Create::MustExist);
    EXPECT_EQ(FoldersErrorOf([&] { files::FileCopy(p("\\POSDATA\\tf0.tvy"), p("\\POSDATA\\copy")); }), 70);
    EXPECT_EQ(FoldersErrorOf([&] { files::FileCopy(p("\\POSDATA\\none"), p("\\POSDATA\\copy")); }), 53);
    EXPECT_FALSE(files::FileExists(p("\\POSDATA\\copy")) && files::FileLen(p("\\POSDATA\\copy")) > 0);
}

// A file far larger than the disk holds (a sparse one put at a settings file's name) is refused as a full
// disk before a byte of it is written, naming the copy and the file; the name keeps what it held.
TEST_F(Folders, ACopyLargerThanTheDiskHoldsIsToldBeforeItFillsTheDisk) {
    const fs::path huge = dir.path() / "posdata" / "Ndata.tvy";
    testsupport::WriteBytes(huge, "");
    fs::resize_file(huge, int64_t(8) << 40);  // 8 TiB, holding no block
    const std::string target = p("/posdata/Backup/Ndata.tvy");
    testsupport::WriteBytes(dir.path() / "posdata" / "Backup" / "Ndata.tvy", "kept");
    try {
        files::FileCopy(huge.string(), target);
        ADD_FAILURE() << "the copy was made";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::kDiskFull);
        EXPECT_NE(e.description().find(target + ": No space left on device: " + huge.string() + " holds 8796093022208 bytes"),
                  std::string::npos)
            << e.description();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Backup" / "Ndata.tvy"), "kept");
    EXPECT_EQ(files::DirList(p("/posdata/Backup/*")), std::vector<std::string>{"Ndata.tvy"});
}

TEST_F(Folders, WholeFileReplacementLandsOnlyWhenClosed) {
    // The station file as its own writer replaces it (an output at its name would be refused).
    const std::string file = p("\\POSDATA\\sdata.tvy");
    files::FileTable t;
    t.Open(file, Mode::Output, 1, {.share = files::Share::Exclusive, .replaceWhole = true, .storeFile = true});
    t.Write(1, {1, "\\\\server\\posdata\\"});
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Sdata.tvy"), "x");  // not yet
    // The file itself is held while its replacement is written.
    EXPECT_EQ(FoldersErrorOf([&] { files::FileHandle::Open(file, files::Access::Read, files::Share::Default,
                                                    files::Create::MustExist); }), 70);
    t.Close(1);
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Sdata.tvy"), "1,\"\\\\server\\posdata\\\"\r\n");

    t.Open(file, Mode::Output, 1, {.replaceWhole = true, .storeFile = true});
    t.Print(1, {"abandoned"});
    t.Abandon(1);
    {
        files::FileTable dropped;  // a table that goes away without closing drops its replacement too
        dropped.Open(file, Mode::Output, 1, {.replaceWhole = true, .storeFile = true});
        dropped.Print(1, {"dropped"});
    }
    // A writer that leaves by an exception (memory run out amid its lines) and closes its files in its
    // catch: the part written is not put in place.
    try {
        t.Open(file, Mode::Output, 1, {.replaceWhole = true, .storeFile = true});
        t.Print(1, {"part"});
        throw std::bad_alloc();
    } catch (...) {
        t.CloseAll();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Sdata.tvy"), "1,\"\\\\server\\posdata\\\"\r\n");
    EXPECT_EQ(files::DirList(p("\\posdata\\*.tmp~")), std::vector<std::string>{});
    // Outside a catch, CloseAll puts a replacement in place as Close does.
    t.Open(p("\\POSDATA\\closeall.tvy"), Mode::Output, 1, {.replaceWhole = true, .storeFile = true});
    t.Print(1, {"whole"});
    t.CloseAll();
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "closeall.tvy"), "whole\r\n");
    std::filesystem::remove(dir.path() / "posdata" / "closeall.tvy");
    // At a name that held nothing (an export to a new file), the same leaves nothing under the name.
    for (const bool drop : {true, false}) {
        files::FileTable fresh;
        fresh.Open(p("\\POSDATA\\export.csv"), Mode::Output, 1, {.replaceWhole = true});
        fresh.Print(1, {"half"});
        if (drop) fresh.Abandon(1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "posdata" / "export.csv"));

    files::ReplaceFile(file, "whole\r\n");
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Sdata.tvy"), "whole\r\n");
    files::UpdateFile(file, [](const std::string& old) { return old + "more\r\n"; });
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "posdata" / "Sdata.tvy"), "whole\r\nmore\r\n");
    EXPECT_EQ(files::DirList(p("\\posdata\\*")).size(), 4u);
}

}  // namespace
