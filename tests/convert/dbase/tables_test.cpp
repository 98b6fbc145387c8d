// Opening tables: the path, the header and field checks in their order, the modes, DBInfo and DBClose.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "convert/dbase/engine.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::DbfFile;
using dbftest::EngineTest;
using dbftest::Live;

// Writes small dBase files, sound or damaged, opens them through the engine and compares the
// status, handle, level and path that come back, and often the slot behind the handle. The
// fixture's engine db and temporary folder dir serve one test; the header checks and the child
// process make engines of their own, so that handle 1 is theirs. The order of open and close
// matters throughout, since some failed opens keep their slot until a close and others free it at
// once. Capitals builds the form in which an opened path is expected back.
std::string Capitals(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

using TableTest = EngineTest;

// The writer's bytes for a one-field table, as the format lays them out.
TEST_F(TableTest, TheTestWriterLaysDownTheFormat) {
    DbfFile f;
    f.fields = {{"CODE", 'C', 3}};
    f.records = {Live("AB1")};
    // The literal holds zero bytes, so its length is passed: 32 for the header, 32 for the
    // descriptor, 1 for the end mark, 4 for the record, 1 for the closing 1A. Inside it, hex 41 is
    // 65, the header length 32 + 32 + 1, and 04 is the delete mark plus three characters. The
    // break before CODE is needed because C is a hex digit and would otherwise join the escape
    // before it.
    const std::string expected = std::string(
        "\x03\x61\x01\x1f" "\x01\x00\x00\x00" "\x41\x00" "\x04\x00" "\x00\x00" "\x00" "\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00" "\x00" "\x00" "\x00\x00"
        "CODE\x00\x00\x00\x00\x00\x00\x00" "C" "\x00\x00\x00\x00" "\x03" "\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\r" " AB1" "\x1a", 32 + 32 + 1 + 4 + 1);
    EXPECT_EQ(f.bytes(), expected);
}

TEST_F(TableTest, APathWithoutAPointGetsCapitalsAndTheExtensionAndFindsTheFile) {
    // The file is created in small letters while the path comes back in capitals, so on a
    // case-sensitive file system the open has to match names without regard to case. The temporary
    // folder's own path must hold no point, or no extension would be added.
    std::filesystem::create_directory(dir.path() / "pos");
    dbftest::Products().write(dir / "pos/products.dbf");
    dbftest::Opened o = Open(dir / "pos/products", 4);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.path, Capitals(dir.str()) + "/POS/PRODUCTS.DBF");
    EXPECT_EQ(o.handle, 1);
    EXPECT_EQ(Close(o.handle), 0);

    // A "." anywhere in the path: no extension, even in a folder's name.
    std::filesystem::create_directory(dir.path() / "pos.old");
    dbftest::Products().write(dir / "pos.old/products");
    o = Open(dir / "pos.old/products", 0);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.path, Capitals(dir.str()) + "/POS.OLD/PRODUCTS");
    EXPECT_EQ(Close(o.handle), 0);

    // The path is rewritten even though the open then fails: capitals and .DBF are already in
    // place when 53 comes back. The handle is taken as well, so it is closed like any other.
    o = Open("c:\\pos\\products", 0);
    EXPECT_EQ(o.path, "C:\\POS\\PRODUCTS.DBF");
    EXPECT_EQ(o.status, 53);
    EXPECT_EQ(Close(o.handle), 0);
}

TEST_F(TableTest, HeaderLength97GivesTwoFieldsAtTheirPositions) {
    DbfFile f;
    f.fields = {{"CODE", 'C', 7}, {"QTY", 'N', 5}};
    f.records = {Live("ABCDEFG   12")};
    // The header length is stored low byte first, so 61 00 is 97: 32 for the header, 2 x 32 for
    // the descriptors and 1 for the end mark. If the writer got this wrong, the checks below would
    // prove nothing, hence the ASSERT.
    ASSERT_EQ(f.bytes().substr(8, 2), std::string("\x61\x00", 2));  // 97
    const auto o = Table(f, 0);
    ASSERT_EQ(o.status, 0);
    // The handle is the index of the slot in the engine, and a slot's fields count from 1.
    // Positions also count from 1 with the delete mark at 1, so CODE starts at 2 and QTY, after 7
    // characters, at 9.
    const dbase::TableSlot& slot = db.Slots[static_cast<size_t>(o.handle)];
    EXPECT_EQ(slot.FieldCount, 2);
    EXPECT_EQ(slot.Fields[1].Position, 2);
    EXPECT_EQ(slot.Fields[2].Position, 2 + 7);
    // The slot keeps a name as 10 characters filled up with zero bytes, so the expected text needs
    // an explicit length; a plain literal would end after CODE.
    EXPECT_EQ(slot.Fields[1].Name, std::string("CODE\0\0\0\0\0\0", 10));
    EXPECT_EQ(o.level, 3);
    const dbftest::Info i = InfoOf(o.handle);
    EXPECT_EQ(i.fieldCount, 2);
    EXPECT_EQ(i.recordLength, 13);
    EXPECT_EQ(i.recordCount, 1);
}

// Each damaged or unusual header and the status its open gives, in the order the checks run, with the
// words that say why.
TEST_F(TableTest, HeaderAndFieldChecks) {
    // The level counts where the status is 0 and is not compared otherwise. A case that opens
    // leaves problem at its default, the empty text, which the engine must then report as well.
    struct Case {
        const char* what;
        DbfFile file;
        int16_t mode;
        int16_t status;
        int16_t level;
        const char* problem = "";
    };
    // Applies one change to a sound table of two fields, NAME and AMOUNT, so that a refusal can
    // come from that change alone. The table has no records, which by itself is no reason to
    // refuse it.
    auto with = [](auto change) {
        DbfFile f;
        f.fields = {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}};
        change(f);
        return f;
    };
    const std::string backlink = "\r" + std::string(263, '\0');
    // Status 115 answers an unreadable version, end mark or field type and also a table without
    // fields, 110 a length its type cannot have, and 116 too many fields. Limits are tried on both
    // sides: C passes at 254 and fails at 255, N passes at 20 and fails at 21. Level 4 comes from
    // version 139 or 99, from an F field, or from an N as long as 20. In the first case the
    // assigned literal stops at its zero byte, and resize(2) puts that byte back.
    const Case cases[] = {
        {"a last byte 0 after a 13", with([](DbfFile& f) { f.terminator = "\r\0"; f.terminator.resize(2); }), 0, 0, 3},
        {"a last byte 0 after a 26", with([](DbfFile& f) { f.terminator = std::string("\x1a\0", 2); }), 0, 0, 3},
        {"last bytes 32 32", with([](DbfFile& f) { f.terminator = "  "; }), 0, 115, 0,
         "its field descriptors have no end mark"},
        {"a header 40 bytes longer than the 0D after its descriptors",
         with([](DbfFile& f) { f.terminator = "\r" + std::string(40, '\0'); }), 0, 0, 3},
        {"version 02 (dBase II)", with([](DbfFile& f) { f.version = 0x02; }), 0, 115, 0,
         "its version byte, hex 02, is not one of a table format the conversion reads"},
        {"version FB", with([](DbfFile& f) { f.version = 0xFB; }), 0, 115, 0,
         "its version byte, hex FB, is not one of a table format the conversion reads"},
        {"version 131 (memo)", with([](DbfFile& f) { f.version = 131; }), 0, 0, 3},
        {"version 139", with([](DbfFile& f) { f.version = 139; }), 0, 0, 4},
        {"version 99", with([](DbfFile& f) { f.version = 99; }), 0, 0, 4},
        {"version F5 (FoxPro 2)", with([](DbfFile& f) { f.version = 0xF5; }), 0, 0, 3},
        {"version 48 (Visual FoxPro) and its backlink", with([&](DbfFile& f) { f.version = 48; f.terminator = backlink; }),
         0, 0, 3},
        {"Visual FoxPro: a memo of 4 bytes and the hidden null flags",
         with([&](DbfFile& f) {
             f.version = 0x30;
             f.terminator = backlink;
             // Length 4 passes for a memo here because of the version byte; the next case puts the
             // same field in a dBase table and gets 110.
             f.fields.push_back({"NOTES", 'M', 4});
             // The type is the character 0, not a zero byte, which a later case shows to be
             // refused with 115.
             f.fields.push_back({"_NullFlags", '0', 1, 0, 0x05});
         }),
         0, 0, 3},
        {"a memo of 4 bytes in a dBase table", with([](DbfFile& f) { f.fields[1] = {"NOTES", 'M', 4}; }), 0, 110, 0,
         "field 2 (NOTES) is 4 bytes long, which a field of type M cannot be"},
        {"C of length 0", with([](DbfFile& f) { f.fields[0].length = 0; }), 0, 110, 0,
         "field 1 (NAME) is 0 bytes long, which a field of type C cannot be"},
        {"C of length 255", with([](DbfFile& f) { f.fields[0].length = 255; }), 0, 110, 0,
         "field 1 (NAME) is 255 bytes long, which a field of type C cannot be"},
        {"C of length 254", with([](DbfFile& f) { f.fields[0].length = 254; }), 0, 0, 3},
        {"N of length 20", with([](DbfFile& f) { f.fields[1].length = 20; }), 0, 0, 4},
        {"N of length 21", with([](DbfFile& f) { f.fields[1].length = 21; }), 0, 110, 0,
         "field 2 (AMOUNT) is 21 bytes long, which a field of type N cannot be"},
        {"F", with([](DbfFile& f) { f.fields[1].type = 'F'; }), 0, 0, 4},
        {"L of length 2", with([](DbfFile& f) { f.fields[1] = {"FLAG", 'L', 2}; }), 0, 110, 0,
         "field 2 (FLAG) is 2 bytes long, which a field of type L cannot be"},
        {"D of length 8 and M of 10", with([](DbfFile& f) { f.fields = {{"D", 'D', 8}, {"M", 'M', 10}}; }), 0, 0, 3},
        {"a small letter type", with([](DbfFile& f) { f.fields[1].type = 'n'; }), 0, 115, 0,
         "field 2 (AMOUNT) is of type n, which the conversion does not read"},
        {"a type byte 0", with([](DbfFile& f) { f.fields[1].type = '\0'; }), 0, 115, 0,
         "field 2 (AMOUNT) is of type hex 00, which the conversion does not read"},
        {"a bad type before a bad length", with([](DbfFile& f) { f.fields[0].type = 'X'; f.fields[1].length = 0; }), 0, 115, 0,
         "field 1 (NAME) is of type X, which the conversion does not read"},
        {"no fields", with([](DbfFile& f) { f.fields.clear(); }), 0, 115, 0, "it declares no fields"},
        {"257 fields", with([](DbfFile& f) { f.fields.assign(257, {"F", 'C', 1}); }), 0, 116, 0,
         "it declares more than 256 fields"},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the handle at 1 and lets no slot or problem text carry
        // over from the case before.
        dbase::Engine fresh;
        c.file.write(dir / "t.dbf");
        int16_t handle = 0, status = -1, level = 0;
        // The open rewrites its path argument, so it gets a fresh copy each time round.
        std::string path = dir / "t.dbf";
        dbase::DBOpen(fresh, handle, status, path, level, c.mode);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(handle, 1) << c.what;
        EXPECT_EQ(fresh.OpenProblem, c.problem) << c.what;
        if (status == 0) {
            EXPECT_EQ(level, c.level) << c.what;
        } else {
            EXPECT_EQ(fresh.Slots[1].FileNumber, dbase::kClosedMark) << c.what << ": a failed open frees its slot";
        }
        int16_t closed = -1;
        dbase::DBClose(fresh, handle, closed, 0);
        // A header failure has already freed the slot, so the close finds nothing and gives 105. A
        // missing file differs: its slot stays taken and the close gives 0.
        EXPECT_EQ(closed, status == 0 ? 0 : 105) << c.what;
    }
}

TEST_F(TableTest, TooManyFieldsIsRefusedBeforeAnyDescriptorIsRead) {
    DbfFile f;
    f.fields = {{"A", 'X', 1}, {"B", 'C', 1}, {"C", 'C', 1}};  // the first descriptor is bad too
    int16_t status = 0;
    // With the limit at 2, the three fields are one too many. The X type of the first would give
    // 115 if descriptors were looked at first, so 116 proves the order.
    dbase::DBSetConfig(db, "MAXFLDS", status, "2");
    EXPECT_EQ(Table(f, 0).status, 116);
}

// The actions that would create a table (1, 2) or open its header alone (3) are refused as any mode
// outside the set: the engine only reads.
TEST_F(TableTest, ModesOutsideTheValidSetAreRefusedAfterTheSlotIsTaken) {
    dbftest::Products().write(dir / "products.dbf");
    // 20, 28, 36 and 44 are 16 or 32 with a 4 in them, a mix that is refused, while 48 does allow
    // it. Each round must close its slot, or the next open would not get handle 1.
    for (int16_t mode : {20, 21, 28, 36, 44, -1, 64, 1, 2, 3, 5, 14, 49, 63}) {
        const auto o = Open(dir / "products.dbf", mode);
        EXPECT_EQ(o.status, 117) << mode;
        EXPECT_EQ(o.handle, 1) << mode;
        EXPECT_NE(db.Slots[1].FileNumber, dbase::kClosedMark) << mode << ": the slot stays taken";
        EXPECT_EQ(Close(o.handle), 0) << mode;
        EXPECT_EQ(db.Slots[1].FileNumber, dbase::kClosedMark) << mode;
    }
    // Refresh is set just where the mode contains 4, as in 52 = 48 + 4, and not in 56 = 48 + 8.
    // Locking starts at 16.
    for (int16_t mode : {0, 4, 8, 12, 16, 24, 32, 40, 48, 52, 56, 60}) {
        const auto o = Open(dir / "products.dbf", mode);
        EXPECT_EQ(o.status, 0) << mode;
        EXPECT_EQ(db.Slots[1].Refresh, mode == 4 || mode == 12 || mode == 52 || mode == 60) << mode;
        EXPECT_EQ(db.Slots[1].Locking, mode >= 16) << mode;
        EXPECT_EQ(Close(o.handle), 0) << mode;
    }
}

TEST_F(TableTest, AMissingFileGives53WithAHandleThatCloseFrees) {
    const auto o = Open(dir / "customer", 4);
    EXPECT_EQ(o.status, 53);
    EXPECT_EQ(o.handle, 1);
    EXPECT_EQ(Close(o.handle), 0);
    // A second close of the same handle gives 105, a slot not in use; 99 lies outside the slots
    // altogether and gives 104.
    EXPECT_EQ(Close(o.handle), 105);
    EXPECT_EQ(Close(99), 104);
}

TEST_F(TableTest, TheEleventhOpenGives101WithHandle11) {
    dbftest::Products().write(dir / "products.dbf");
    for (int16_t i = 1; i <= 10; ++i) EXPECT_EQ(Open(dir / "products.dbf", 8).handle, i);
    // All ten slots are taken, so the handle is one past the last. Closing 4 then shows that an
    // open reuses the freed slot.
    const auto eleventh = Open(dir / "products.dbf", 8);
    EXPECT_EQ(eleventh.status, 101);
    EXPECT_EQ(eleventh.handle, 11);
    EXPECT_EQ(Close(4), 0);
    const auto again = Open(dir / "products.dbf", 8);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.handle, 4);
}

TEST_F(TableTest, InfoGivesTheUpdateDateAndTheMemoFlag) {
    // The year byte is written after a fixed 19 with at least two digits, not added to 1900: 5
    // gives 1905 and 104 gives 19104. The memo flag is -1 for true and follows the version byte,
    // since the fields are the same in all three cases.
    struct Case { uint8_t version, year, month, day; const char* text; int16_t memo; } cases[] = {
        {3, 97, 1, 31, "01-31-1997", 0},
        {131, 5, 12, 3, "12-03-1905", -1},
        {139, 104, 2, 9, "02-09-19104", -1},
    };
    for (const auto& c : cases) {
        DbfFile f = dbftest::Products();
        f.version = c.version, f.year = c.year, f.month = c.month, f.day = c.day;
        const auto o = Table(f, 8);
        const dbftest::Info i = InfoOf(o.handle);
        EXPECT_EQ(i.status, 0);
        EXPECT_EQ(i.lastUpdate, c.text);
        EXPECT_EQ(i.memo, c.memo);
        EXPECT_EQ(i.recordCount, 3);
        Close(o.handle);
    }
}

// Neither a missing table nor one that is there is made, emptied or written by an open and a close of any
// mode, the creating actions among them.
TEST_F(TableTest, NoOpenOrCloseWritesATable) {
    // These bytes are no table, so opening them fails in any mode. The name is in capitals with
    // its extension because that is what the engine makes of "old".
    const std::string bytes = "old bytes";
    testsupport::WriteBytes(dir / "OLD.DBF", bytes);
    for (int16_t mode : {0, 1, 2, 3, 4, 6, 8, 11, 16, 34, 48, 51}) {
        for (int16_t closeOption : {0, 1, 2}) {
            auto o = Open(dir / "new", mode, 4);
            EXPECT_NE(o.status, 0) << mode;
            int16_t status = -1;
            // The status is not checked because a failed open may already have freed its slot. The
            // close is still needed: 36 rounds that left slots taken would run out after ten.
            dbase::DBClose(db, o.handle, status, closeOption);
            EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DBF")) << mode;
            o = Open(dir / "old", mode, 4);
            EXPECT_NE(o.status, 0) << mode << ": no table";
            dbase::DBClose(db, o.handle, status, closeOption);
            EXPECT_EQ(testsupport::ReadBytes(dir / "OLD.DBF"), bytes) << mode;
        }
    }
}

// Opens the table as the user "nobody" (the superuser may write any file) and says the status and
// whether the file came open for reading alone.
POS_TEST_CHILD(OpenAsNobody) {
    // The group goes first, because once the user is no longer root the process may not change it.
    // Exit code 3 makes the parent's wait check fail if either step is refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    dbase::Engine db;
    int16_t handle = 0, status = -1, level = 0;
    std::string path = args.at(0);
    dbase::DBOpen(db, handle, status, path, level, static_cast<int16_t>(std::stoi(args.at(1))));
    // The slot's file is looked at after a successful open alone; this engine is new, so the slot
    // is number 1.
    const bool readOnly = status == 0 && db.Slots[1].File.access() == files::Access::Read;
    testsupport::ChildSay(std::to_string(status) + (readOnly ? " read" : " other"));
    return 0;
}

TEST_F(TableTest, AFileThatMayOnlyBeReadOpensForReadingWhateverTheMode) {
    namespace fs = std::filesystem;
    dbftest::Products().write(dir / "products.dbf");
    // Other users need read and execute on the folder to list it and reach the file. The owner
    // keeps full rights there, while the file itself loses write permission even for its owner.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path() / "products.dbf", fs::perms::owner_read | fs::perms::others_read);
    struct Case { int mode; const char* said; } cases[] = {{0, "0 read"}, {4, "0 read"}, {8, "0 read"}, {16, "0 read"}, {48, "0 read"}};
    for (const auto& c : cases) {
        // A separate process does the open, since giving up root cannot be undone and would spoil
        // the tests that follow.
        testsupport::Child child("OpenAsNobody", {dir / "products.dbf", std::to_string(c.mode)});
        EXPECT_EQ(child.readLine(), c.said) << c.mode;
        EXPECT_EQ(child.wait(), 0);
    }
}

}  // namespace
