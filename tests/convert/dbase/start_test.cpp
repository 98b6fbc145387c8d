// Start-up, configuration, the status texts and the small helpers.
#include <gtest/gtest.h>

#include "convert/dbase/engine.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::EngineTest;

// Asking about a handle is enough to start the engine with its defaults. Ten tables need 11 slots,
// because handles count from 1: 1 to 10 are valid and give 105 while nothing is open, 0 and 11 are
// outside and give 104.
TEST_F(EngineTest, InfoOnHandleOneBeforeAnyOpenStartsTheEngineAndGives105) {
    EXPECT_EQ(InfoOf(1).status, 105);
    EXPECT_TRUE(db.Settings.Started);
    EXPECT_EQ(db.Settings.MaxDbfs, 10);
    EXPECT_EQ(db.Settings.MaxFlds, 256);
    EXPECT_EQ(db.Settings.MaxBufs, 120);
    EXPECT_EQ(db.Settings.VbFiles, 40);
    EXPECT_EQ(db.Settings.DateFormat, "A7");
    EXPECT_EQ(db.Slots.size(), 11u);
    EXPECT_EQ(InfoOf(11).status, 104);
    EXPECT_EQ(InfoOf(0).status, 104);
}

TEST_F(EngineTest, ConfigurationKeywordsAndTheirBounds) {
    // Each case names its setting by a pointer to member, so one loop can check them all. Values
    // out of range are moved to a bound and not refused: 300 fields become 256, 50 buffers become
    // 120 and -4 tables become 1. A MAXFLDS of 0 gives 128, though leaving it unset gives 256.
    struct Case { const char* key; const char* value; int16_t dbase::EngineSettings::*setting; int16_t expected; } cases[] = {
        {"maxflds", "0", &dbase::EngineSettings::MaxFlds, 128},
        {"MAXFLDS", "300", &dbase::EngineSettings::MaxFlds, 256},
        {"MAXFLDS", "12", &dbase::EngineSettings::MaxFlds, 12},
        {"MAXBUFS", "50", &dbase::EngineSettings::MaxBufs, 120},
        {"MAXBUFS", "130", &dbase::EngineSettings::MaxBufs, 130},
        {"MAXDBFS", "-4", &dbase::EngineSettings::MaxDbfs, 1},
        {"MaxDbfs", "2.5", &dbase::EngineSettings::MaxDbfs, 2},  // halves to the even neighbour
        {"MAXDBTS", "0", &dbase::EngineSettings::MaxDbts, 1},
    };
    for (const auto& c : cases) {
        // A new engine for each case, so that no setting carries over from the one before.
        dbase::Engine fresh;
        int16_t status = 77;
        dbase::DBSetConfig(fresh, c.key, status, c.value);
        EXPECT_EQ(fresh.Settings.*c.setting, c.expected) << c.key << " " << c.value;
        EXPECT_EQ(status, 77) << "the status is not set";
    }
    dbase::DBStart(db);
    EXPECT_EQ(db.Settings.MaxFlds, 256) << "an unset MAXFLDS";
}

TEST_F(EngineTest, DateKeywordChoosesTheFormatCode) {
    struct Case { const char* value; const char* code; } cases[] = {
        {"german", "A13"}, {"DBASE", "A0"}, {"ansi", "A11"}, {"French", "A12"}, {"BRITISH", "A12"},
        {"italian", "A14"}, {"AMERICAN", "A7"}, {"klingon", "A7"},
    };
    for (const auto& c : cases) {
        int16_t status = 0;
        // Set to another code first, so that the A7 for an unknown word is seen to be written and
        // not just left from the defaults.
        db.Settings.DateFormat = "A0";
        dbase::DBSetConfig(db, "date", status, c.value);
        EXPECT_EQ(db.Settings.DateFormat, c.code) << c.value;
    }
}

// A keyword the engine does not act on is passed over without an error, and the status keeps its
// 42. A known keyword with a value that does not fit 16 bits, 40000 against a limit of 32767,
// raises runtime error 6, overflow.
TEST_F(EngineTest, UnknownKeywordsChangeNothing) {
    int16_t status = 42;
    const dbase::EngineSettings before = db.Settings;
    dbase::DBSetConfig(db, "DELAY", status, "5");
    dbase::DBSetConfig(db, "RETRY", status, "10");
    dbase::DBSetConfig(db, "TEXTLIMIT", status, "99");
    EXPECT_EQ(status, 42);
    EXPECT_EQ(db.Settings.MaxDbfs, before.MaxDbfs);
    EXPECT_EQ(db.Settings.DateFormat, before.DateFormat);
    EXPECT_EQ(db.Settings.VbFiles, before.VbFiles);
    dbase::DBSetConfig(db, "characters", status, "ansi");
    EXPECT_TRUE(db.Settings.Ansi);
    try {
        dbase::DBSetConfig(db, "MAXDBFS", status, "40000");
        ADD_FAILURE() << "a value beyond 16 bits was taken";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST_F(EngineTest, DayFirstComesFromTheShortDatePattern) {
    // The first letter of the pattern decides, in either case and after a leading blank; an empty
    // pattern means month first.
    struct Case { const char* pattern; bool dayFirst; } cases[] = {
        {"dd.MM.yyyy", true}, {"d/M/yy", true}, {" DD-MM-YY", true}, {"M/d/yyyy", false}, {"yyyy-MM-dd", false}, {"", false},
    };
    for (const auto& c : cases) {
        dbase::Engine fresh;
        // The pattern is read when the engine starts, so it must be set before DBStart.
        fresh.Machine.ShortDatePattern = c.pattern;
        dbase::DBStart(fresh);
        EXPECT_EQ(fresh.Settings.DayFirst, c.dayFirst) << c.pattern;
    }
}

TEST_F(EngineTest, FileHandlesAreGrantedUpToTheOpenFileLimit) {
    // 35 is below the usual 40 files, and the engine settles for what the machine grants.
    db.Machine.OpenFileLimit = 35;
    int16_t status = 0;
    dbase::DBSetConfig(db, "MAXNDXS", status, "5");
    dbase::DBStart(db);
    EXPECT_EQ(db.Settings.VbFiles, 35);

    // The expected box and its answer must be in place before the start that shows it.
    ui::test::PromptScript prompts;
    prompts.ExpectBox("Unexpected Application Error\r\nCouldn't allocate enough Windows file handles.")
        .title("Internal Error")
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Exclamation)
        .answer(ui::vbOK);
    dbase::Engine starved;
    starved.Machine.OpenFileLimit = 29;  // 10 tables, 10 memo files and 10 indexes need 30
    EXPECT_THROW(dbase::DBStart(starved), dbase::EngineStop);
    // A start that is stopped does not leave the engine marked as started.
    EXPECT_FALSE(starved.Settings.Started);
}

TEST(ErrorText, CodesOfTheTableAndOfThePlatform) {
    struct Case { int code; const char* text; } cases[] = {
        {113, "Error 113\r\nInvalid DBF record number or DBT sector number"},
        {104, "Error 104\r\nInvalid file Handle"},
        {0, "Error 0\r\nNo errors detected"},
        {142, "Error 142\r\nApplication-defined or object-defined error"},
        {132, "Error 132\r\nQuoataion mark missing from literal"},
        {70, "Error 70\r\nRecord or file locking error"},
        {149, "Error 149\r\nInvalid date format, must use A0 to A14"},
        {53, "Error 53\r\nFile not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(dbase::DBErrorText(c.code), c.text);
}

TEST(NumberText, OnlyTextsThatAreTheirOwnNumberText) {
    struct Case { const char* text; bool number; } cases[] = {
        {"12", true},     {" 12 ", true},  {"0", true},      {"7.25", true},  {"-5", false}, {"7.250", false},
        {"12.50", false}, {"0012", false}, {"1E3", false},   {"12A", false},  {"", false},    {"-0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dbase::IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

// StrToInt takes the first two bytes as a signed 16-bit number, low byte first, and ignores the
// rest: 16 00 is 22, 01 01 is 1 + 256 = 257, FF FF is -1. An empty text gives 0. ZeroInt clears
// the status and leaves the text alone.
TEST(Helpers, StrToIntAndZeroInt) {
    EXPECT_EQ(dbase::StrToInt(std::string("\x16\x00rest", 6)), 22);
    EXPECT_EQ(dbase::StrToInt("\x01\x01"), 257);
    EXPECT_EQ(dbase::StrToInt("\xFF\xFF"), -1);
    EXPECT_EQ(dbase::StrToInt(""), 0);
    std::string text = "kept";
    int16_t status = 70;
    dbase::ZeroInt(text, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "kept");
}

// The name matches whatever its case, and a pattern matches too, but a directory does not count
// even when its name fits. A path that leads nowhere, such as a missing folder, gives false and no
// error.
TEST_F(EngineTest, ExistsFindsOrdinaryFilesOfAnySpellingAndPatterns) {
    testsupport::WriteBytes(dir / "products.dbf", "x");
    std::filesystem::create_directory(dir.path() / "FOLDER.DBF");
    EXPECT_TRUE(dbase::DBExists(dir / "PRODUCTS.DBF"));
    EXPECT_TRUE(dbase::DBExists(dir / "PROD*.DBF"));
    EXPECT_FALSE(dbase::DBExists(dir / "FOLDER.DBF"));
    EXPECT_FALSE(dbase::DBExists(dir / "CUSTOMER.DBF"));
    EXPECT_FALSE(dbase::DBExists("c:\\pos\\products.dbf"));
    EXPECT_FALSE(dbase::DBExists(dir / "missing/products.dbf"));
}

}  // namespace
