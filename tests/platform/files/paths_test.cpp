/*
 * Checks how a path written with either separator and in other letter cases is turned into the
 * spelling found on disk, and how names are compared and matched against wildcards. The path tests
 * build a small folder tree with names in mixed case, call ResolvePath and compare the whole
 * string it gives back. Failures arrive as runtime errors and are compared by number. The working
 * folder is shared by the whole process, so a test that moves it first makes a guard that puts it
 * back. The two tests at the end work on names alone and touch no disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Gives 0 when nothing is thrown, so an expected error number also proves that the call threw.
// Exceptions of another type pass through and fail the test.
int PathsErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Restores the working folder after a test that moves it.
struct KeepCurDir {
    // Read when the guard is made, so the guard must be declared before the first ChDir.
    std::string saved = files::CurDir();
    ~KeepCurDir() { files::ChDir(saved); }
};

// The test library builds a new fixture for each test, so a file that one test adds is not there
// for the next. The folder, a member, outlives the locals of the test body: a KeepCurDir there has
// moved back before the folder goes.
class Resolver : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "posdata" / "Backup");
        testsupport::WriteBytes(dir.path() / "posdata" / "OPENTRAN.mdb", "x");
        testsupport::WriteBytes(dir.path() / "posdata" / "Sdata.tvy", "x");
        testsupport::WriteBytes(dir.path() / "posdata" / "Café.txt", "x");
    }
    std::string win(const std::string& rest) const {
        std::string p = dir.str() + rest;
        return p;
    }
    testsupport::TempDir dir;
};

// Names are matched one folder at a time, from the top down. For \POSDATA\backup\New.Txt the first
// two are found as posdata and Backup, while New.Txt is not on disk and stays as asked. A name
// must match whole: Sdata.tv does not find Sdata.tvy.
TEST_F(Resolver, MatchesEveryComponentIgnoringCaseAndKeepsNewNamesAsGiven) {
    const std::string root = dir.str();
    struct Case { std::string in, out; } cases[] = {
        {root + "\\POSDATA\\opentran.MDB", root + "/posdata/OPENTRAN.mdb"},
        {root + "/PosData/SDATA.TVY", root + "/posdata/Sdata.tvy"},
        {root + "\\POSDATA\\backup\\New.Txt", root + "/posdata/Backup/New.Txt"},  // new name as given
        {root + "\\Missing\\Sub\\f.txt", root + "/Missing/Sub/f.txt"},           // nothing to match below
        {root + "\\POSDATA\\", root + "/posdata/"},                              // separator kept
        {root + "\\\\POSDATA\\\\.\\Sdata.tvy", root + "/posdata/Sdata.tvy"},      // doubled separators, "."
        {root + "\\POSDATA\\Backup\\..\\sdata.tvy", root + "/posdata/Sdata.tvy"},
        {root + "/posdata/CAFÉ.TXT", root + "/posdata/Café.txt"},  // letters beyond ASCII fold too
        {root + "/posdata/CAFE.TXT", root + "/posdata/CAFE.TXT"},  // an unaccented name is another name
        {root + "/posdata/Sdata.tv", root + "/posdata/Sdata.tv"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(files::ResolvePath(c.in), c.out) << c.in;
}

// A path already in the resolved form is given back as it is when every name is on disk as spelled.
TEST_F(Resolver, APathInTheResolvedFormIsGivenBackUnchanged) {
    const std::string root = dir.str();
    const struct {
        std::string path;
        bool resolvedForm;
    } cases[] = {
        {root + "/posdata/Sdata.tvy", true},
        {root + "/posdata", true},
        {root + "/posdata/", false},               // a separator at the end
        {root + "//posdata/Sdata.tvy", false},     // doubled separators
        {root + "/./posdata/Sdata.tvy", false},
        {root + "/posdata/../posdata", false},
        {root + "\\posdata\\Sdata.tvy", false},  // the other separator
        {"posdata/Sdata.tvy", false},              // relative
        {"c:/pos", false},
        {"/", false},
        {"", false},
    };
    // The second check runs only for paths in the resolved form. The others may come back changed,
    // and one with a drive letter, such as c:/pos, would make ResolvePath throw.
    for (const auto& c : cases) {
        EXPECT_EQ(files::InResolvedForm(c.path), c.resolvedForm) << c.path;
        if (c.resolvedForm) {
            EXPECT_EQ(files::ResolvePath(c.path), c.path);
        }
    }
}

// A letter with a colon, or two separators of either kind at the start, is refused by ResolvePath
// itself, before a file is opened. Doubled separators further on in a path are merely folded into
// one.
TEST_F(Resolver, DriveLettersAndSharesAreNotReachable) {
    for (const char* p : {"c:\\pos\\posdata", "C:/x", "d:", "\\\\server\\share\\posdata\\", "//server/share"})
        EXPECT_EQ(PathsErrorOf([&] { files::ResolvePath(p); }), rt::err::kPathNotFound) << p;
}

TEST_F(Resolver, RelativePathsStartFromTheCurrentFolder) {
    KeepCurDir keep;
    files::ChDir(dir.str() + "\\POSDATA");
    // The working folder is kept in its spelling on disk, not as it was asked for, so relative
    // paths built on it start out right.
    EXPECT_EQ(files::CurDir(), dir.str() + "/posdata");
    EXPECT_EQ(files::ResolvePath("sdata.TVY"), dir.str() + "/posdata/Sdata.tvy");
    EXPECT_EQ(files::ResolvePath("..\\POSDATA\\backup"), dir.str() + "/posdata/Backup");
    EXPECT_TRUE(files::FileExists("OpenTran.MDB"));
    EXPECT_EQ(PathsErrorOf([&] { files::ChDir(dir.str() + "\\nowhere"); }), rt::err::kPathNotFound);
    // The ChDir that failed left the working folder where it was.
    EXPECT_EQ(files::CurDir(), dir.str() + "/posdata");
}

// Needs a file system that tells case apart, where the new sdata.tvy stands beside the fixture's
// Sdata.tvy. Either would match the other ignoring case, so an exact match has to be tried first.
TEST_F(Resolver, PrefersTheExactSpellingWhenTwoNamesDifferOnlyInCase) {
    testsupport::WriteBytes(dir.path() / "posdata" / "sdata.tvy", "y");
    EXPECT_EQ(files::ResolvePath(dir.str() + "/posdata/sdata.tvy"), dir.str() + "/posdata/sdata.tvy");
    EXPECT_EQ(files::ResolvePath(dir.str() + "/posdata/Sdata.tvy"), dir.str() + "/posdata/Sdata.tvy");
}

// Inside a folder reached as spelled, only the last name is looked for in another case; a folder
// spelled otherwise is still walked from the top.
TEST_F(Resolver, ALastNameInAnotherCaseIsFoundInAFolderReachedAsSpelled) {
    const std::string root = dir.str();
    // A link is matched by its own name and stays in the result: /LINK/opentran.MDB gives
    // /link/OPENTRAN.mdb, not the path of posdata behind it.
    fs::create_directory_symlink(dir.path() / "posdata", dir.path() / "link");
    testsupport::WriteBytes(dir.path() / "plain", "x");
    struct Case { std::string in, out; } cases[] = {
        {root + "/posdata/SDATA.tvy", root + "/posdata/Sdata.tvy"},
        {root + "/posdata/BACKUP/", root + "/posdata/Backup/"},
        {root + "/posdata/café.TXT", root + "/posdata/Café.txt"},
        {root + "/posdata/New.txt", root + "/posdata/New.txt"},
        {root + "/link/opentran.MDB", root + "/link/OPENTRAN.mdb"},        // through a link to a folder
        {root + "/LINK/opentran.MDB", root + "/link/OPENTRAN.mdb"},
        {root + "/posdata/backup/NEW/f.txt", root + "/posdata/Backup/NEW/f.txt"},
        {root + "/plain/SDATA.TVY", root + "/plain/SDATA.TVY"},           // a file is no folder
        {root + "/PLAIN", root + "/plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::ResolvePath(c.in), c.out) << c.in;
    KeepCurDir keep;
    files::ChDir(root + "/posdata");
    EXPECT_EQ(files::ResolvePath("OPENTRAN.MDB"), root + "/posdata/OPENTRAN.mdb");
    EXPECT_EQ(files::ResolvePath("missing.ini"), root + "/posdata/missing.ini");
}

// Writes a file, as another station does, and says so.
POS_TEST_CHILD(paths_write_file) {
    // The write comes before the message, so a parent that has read the line can count on the file
    // being there.
    testsupport::WriteBytes(args.at(0), "late");
    testsupport::ChildSay("written");
    return 0;
}

// A name looked for and missed is found once another program has made it, in whatever case.
TEST_F(Resolver, AFileAnotherProgramMakesBetweenTwoLookUpsIsFoundByTheSecond) {
    // Every round uses a new name, so each starts with a real miss: round 0 asks for
    // STORESERVER0.INI, and the child then makes StoreServer0.ini.
    for (int round = 0; round < 3; ++round) {
        const std::string made = dir.str() + "/posdata/StoreServer" + std::to_string(round) + ".ini";
        const std::string ask = dir.str() + "/posdata/STORESERVER" + std::to_string(round) + ".INI";
        // The miss gives the name back as asked. If that answer, or an old listing of the folder,
        // were kept and reused, the look-up after the child's write would still give this
        // spelling.
        EXPECT_EQ(files::ResolvePath(ask), ask);
        EXPECT_FALSE(files::FileExists(ask));
        testsupport::Child writer("paths_write_file", {made});
        // Waits for the child's message; without it the second look-up could run before the file
        // exists.
        ASSERT_EQ(writer.readLine(), "written");
        EXPECT_EQ(writer.wait(), 0);
        EXPECT_EQ(files::ResolvePath(ask), made) << round;
        EXPECT_TRUE(files::FileExists(ask));
    }
}

TEST(Names, CompareIgnoringCaseOfTheCodePage) {
    EXPECT_TRUE(files::SameName("CAFÉ.TXT", "café.txt"));
    // These pairs do not lie 32 apart as A and a do: Š and š are neighbours in Unicode, and Ÿ
    // (U+0178) has its small letter at U+00FF.
    EXPECT_TRUE(files::SameName("ŠŒŽŸ", "šœžÿ"));
    EXPECT_FALSE(files::SameName("a.txt", "b.txt"));
    // The two signs are U+00D7 and U+00F7, 32 apart like À and à, so folding that whole range by
    // adding 32 would wrongly make them equal.
    EXPECT_FALSE(files::SameName("×", "÷"));  // not letters
}

// A star takes any run of characters, also none: a*b*c matches abc. A question mark takes exactly
// one, so TF?.NDX matches TF1.NDX but not TF12.NDX. The pattern *.* matches readme although it has
// no dot, and *.c has to let its star run past the first dot of a.b.c.
TEST(Names, MatchWildcardPatterns) {
    struct Case { const char* name; const char* pattern; bool match; } cases[] = {
        {"TF12.NDX", "tf*.ndx", true},  {"TF12.NDX", "TF?.NDX", false}, {"TF1.NDX", "TF?.NDX", true},
        {"readme", "*.*", true},        {"a.b.c", "*.c", true},         {"abc", "a*b*c", true},
        {"abd", "a*c", false},          {"x.txt", "*.csv", false},      {"", "*", true},
        {"Sdata.tvy", "SDATA.TVY", true},
    };
    for (const auto& c : cases) EXPECT_EQ(files::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
