#include <gtest/gtest.h>

#include <filesystem>

#include "common/officerules.h"
#include "common/settingsfiles.h"
#include "common/sysdef.h"
#include "platform/files/handle.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

std::string CellsFile(std::initializer_list<std::pair<int64_t, uint8_t>> bytes) {
    std::string f = suite::SysDefFile::Blank();
    for (auto [pos, value] : bytes) f[static_cast<size_t>(pos - 1)] = static_cast<char>(value);
    return f;
}

class SysDef : public SuiteTest {};

TEST_F(SysDef, MissingFilesAreCreatedAndEverythingIsOff) {
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    const std::string shared = folders.read("sysdef.tvy");
    ASSERT_EQ(shared.size(), 30000u);
    EXPECT_EQ(static_cast<uint8_t>(shared[29998]), 0xBC);
    EXPECT_EQ(static_cast<uint8_t>(shared[29999]), 0x04);
    EXPECT_EQ(shared.find_first_not_of('\0'), 29998u);
    EXPECT_EQ(folders.read("Localdef.tvy"), shared);
    for (auto c : st.Settings.Cells) EXPECT_EQ(c, 0);
    for (auto l : st.Settings.AuthLevels) EXPECT_EQ(l, 0);
}

// The registers do not sell on blank settings: an empty shared file at their start-up is told, left as
// it is, and the register ends. A reload keeps the cells in effect.
TEST_F(SysDef, AnEmptyFileIsLeftAndEndsTheRegistersStartUp) {
    folders.write("sysdef.tvy", "");
    prompts.ExpectBox(folders.dataFile("sysdef.tvy") +
                      " is damaged: it is empty.  It has been left as it is.\n\n"
                      "The register cannot start without its settings and will close.")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(folders.read("sysdef.tvy"), "");
}

// The back office lays it anew, where the settings are set up again.
TEST_F(SysDef, EmptyFileIsCreatedAndTheLossIsTold) {
    folders.write("sysdef.tvy", "");
    suite::SysDefReadRule rule;
    rule.layEmptyAnew = true;
    // The file was there and held nothing: what it held is lost, which the person is told. (The station
    // file, missing, is made without a word.)
    prompts.ExpectBox(folders.dataFile("sysdef.tvy") +
                      " was empty: it has been laid anew with blank settings.  What it held is lost.\n\n"
                      "The store's settings and the password levels are blank until they are set up again.")
        .icon(ui::Icon::Exclamation);
    // Both files are laid beside and renamed into place, never written where a crash part-way would
    // leave a short file that stops the next start.
    static std::vector<std::string> written;
    written.clear();
    files::SetWriteHook([](const std::string& p) { written.push_back(p); });
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0, rule));
    files::SetWriteHook(nullptr);
    EXPECT_EQ(written.size(), 2u);
    for (const auto& p : written) {
        const std::string name = std::filesystem::path(p).filename().string();
        EXPECT_NE(name, "sysdef.tvy");
        EXPECT_NE(name, "Localdef.tvy");
    }
    EXPECT_EQ(folders.read("sysdef.tvy"), suite::SysDefFile::Blank());
    EXPECT_EQ(folders.read("Localdef.tvy"), suite::SysDefFile::Blank());
}

TEST_F(SysDef, AnEmptyStationFileIsLaidAnewToldAndMarkedNotToBeSaved) {
    folders.write("sysdef.tvy", CellsFile({{SysDefCell::PoleType, 5}}));
    folders.write("Localdef.tvy", "");
    prompts.ExpectBox(folders.dataFile("Localdef.tvy") +
                      " was empty: it has been laid anew with blank settings.  What it held is lost.\n\n"
                      "The station's own settings (pole display, cash drawer, card program, receipts) are blank "
                      "until they are set up again.")
        .icon(ui::Icon::Exclamation);
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(folders.read("Localdef.tvy"), suite::SysDefFile::Blank());
    EXPECT_EQ(st.Settings.cell(SysDefCell::PoleType), 0);
    // Saving the blank station cells would spread them over the store's file.
    EXPECT_TRUE(st.SettingsHealth.StationFileWarned);
}

TEST_F(SysDef, StationFileOverridesEvenWithZeros) {
    folders.write("sysdef.tvy", CellsFile({{SysDefCell::PoleType, 5}, {SysDefCell::TrySku, 1}, {50, 9}, {51, 7},
                                           {29500, 1}, {29500 + 42, 30}, {29500 + 51, 99}}));
    folders.write("Localdef.tvy", CellsFile({{SysDefCell::TrySku, 4}, {SysDefCell::DrawerType, 19}, {250, 3}}));
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(st.Settings.cell(SysDefCell::PoleType), 0);    // 5 in the shared file, 0 in the station file
    EXPECT_EQ(st.Settings.cell(SysDefCell::TrySku), 1);      // a shared cell: the station's copy is ignored
    EXPECT_EQ(st.Settings.cell(50), 9);
    EXPECT_EQ(st.Settings.cell(51), 0);
    EXPECT_EQ(st.Settings.cell(SysDefCell::DrawerType), 19);
    EXPECT_EQ(st.Settings.cell(250), 3);
    EXPECT_EQ(st.Settings.AuthLevels[AuthFunction::ProtectionOn], 1);
    EXPECT_EQ(st.Settings.AuthLevels[AuthFunction::QuickInventory], 30);
}

TEST_F(SysDef, ReloadKeepsLevelsAndLowCellsButRestoresStationCells) {
    folders.write("sysdef.tvy", CellsFile({{1, 1}, {SysDefCell::TrySku, 1}, {60, 2}, {29500, 1}}));
    folders.write("Localdef.tvy", CellsFile({{SysDefCell::PoleType, 2}, {SysDefCell::TenderF12, 4}, {62, 1}}));
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));

    // Changes in memory, and new contents of both files.
    st.Settings.Cells[SysDefCell::NoDeletePrompt] = 1;
    st.Settings.Cells[SysDefCell::PoleType] = 9;
    st.Settings.Cells[SysDefCell::TenderF12] = 9;
    st.Settings.Cells[62] = 9;
    st.Settings.Cells[140] = 9;
    folders.write("sysdef.tvy", CellsFile({{1, 3}, {SysDefCell::TrySku, 0}, {60, 5}, {140, 1}, {29500, 0}}));
    folders.write("Localdef.tvy", CellsFile({{SysDefCell::PoleType, 3}, {SysDefCell::TenderF12, 5}, {62, 2}}));

    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    EXPECT_EQ(st.Settings.cell(1), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TrySku), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::NoDeletePrompt), 1);
    EXPECT_EQ(st.Settings.AuthLevels[0], 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::PoleType), 3);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TenderF12), 5);
    EXPECT_EQ(st.Settings.cell(62), 2);
    EXPECT_EQ(st.Settings.cell(60), 0);   // a station cell: the shared file's 5 is not in effect
    EXPECT_EQ(st.Settings.cell(140), 0);
}

TEST_F(SysDef, DamagedSharedFileIsLeftAndStartUpEnds) {
    std::string damaged = CellsFile({{SysDefCell::RequireCashierId, 1}, {29500, 5}});
    damaged[29998] = 0;  // no marker
    folders.write("sysdef.tvy", damaged);
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    EXPECT_FALSE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(folders.read("sysdef.tvy"), damaged);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("is damaged: its marker is missing."), std::string::npos);
    EXPECT_NE(prompts.shown()[0].text.find("will close"), std::string::npos);
}

// A reload takes the cells and the marker alone from each file: a file damaged at its end is still
// found damaged, and one longer than its layout is read.
TEST_F(SysDef, AReloadFindsTheMarkerWhereverTheFileEnds) {
    folders.write("sysdef.tvy", CellsFile({}));
    folders.write("Localdef.tvy", CellsFile({{100, 2}}));
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    std::string unmarked = CellsFile({{100, 7}});
    unmarked[29998] = 0;
    const struct {
        std::string bytes;
        const char* problem;  // nullptr: read without a box
        int cell100;
    } cases[] = {
        {unmarked, "is damaged: its marker is missing.", 2},
        {CellsFile({{100, 7}}).substr(0, 29999), "is damaged: it is 29999 bytes long instead of 30000.", 2},
        {CellsFile({{100, 7}}) + std::string(10, '\x05'), nullptr, 7},
    };
    for (const auto& c : cases) {
        st.Settings.Cells[100] = 2;
        st.SettingsHealth.StationCells[100] = 2;
        st.SettingsHealth.StationFileWarned = false;
        folders.write("Localdef.tvy", c.bytes);
        const size_t before = prompts.shown().size();
        if (c.problem) prompts.ExpectBox();
        ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
        EXPECT_EQ(st.Settings.cell(100), c.cell100) << c.bytes.size();
        if (c.problem) {
            ASSERT_EQ(prompts.shown().size(), before + 1);
            EXPECT_NE(prompts.shown().back().text.find(c.problem), std::string::npos) << prompts.shown().back().text;
        } else {
            EXPECT_EQ(prompts.shown().size(), before);
        }
        EXPECT_EQ(folders.read("Localdef.tvy"), c.bytes);
    }
}

// A data folder that is gone (or a drive or share this machine does not reach) is said as such, at
// start-up and on a reload; nothing calls the settings file damaged.
TEST_F(SysDef, ADataFolderThatCannotBeReachedIsNotADamagedFile) {
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    const std::string hint = "\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.";
    for (const std::string& folder : {folders.app + "/gone/posdata/", std::string("\\\\server\\selvo\\posdata\\"),
                                      std::string("f:\\selvo\\posdata\\")}) {
        st.Station.DataPath = folder;
        st.SettingsHealth.SharedFileWarned = false;
        prompts.ExpectBox("The data folder " + folder + " cannot be reached." + hint +
                          "\n\nThe register goes on with the settings it read before.")
            .icon(ui::Icon::Exclamation)
            .title("Selvo\u00ae Cash Register");
        EXPECT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
        prompts.ExpectBox("The data folder " + folder + " cannot be reached." + hint +
                          "\n\nThe register cannot start without its settings and will close.")
            .icon(ui::Icon::Exclamation);
        EXPECT_FALSE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    }
    EXPECT_FALSE(std::filesystem::exists(folders.app + "/gone"));
}

TEST_F(SysDef, ShortSharedFileIsLeftToo) {
    folders.write("sysdef.tvy", std::string(100, '\1'));
    prompts.ExpectBox();
    EXPECT_FALSE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(folders.read("sysdef.tvy"), std::string(100, '\1'));
    EXPECT_NE(prompts.shown()[0].text.find("100 bytes long instead of 30000"), std::string::npos);
}

TEST_F(SysDef, FailedReloadKeepsTheCellsAndWarnsOnce) {
    folders.write("sysdef.tvy", CellsFile({{SysDefCell::RequireCashierId, 1}, {29500, 5}, {100, 2}}));
    folders.write("Localdef.tvy", CellsFile({{100, 2}}));
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    folders.write("sysdef.tvy", "broken");
    prompts.ExpectBox();
    EXPECT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    EXPECT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(st.Settings.cell(SysDefCell::RequireCashierId), 1);
    EXPECT_EQ(st.Settings.cell(100), 2);
    EXPECT_EQ(st.Settings.AuthLevels[0], 5);
    EXPECT_EQ(folders.read("sysdef.tvy"), "broken");
}

// A station file that cannot be opened (a folder in its place gives the same access error 75 as a file
// the station has no permission for) is not called damaged, and its path is shown as it lies on disk:
// the station folder is "posdata" there, not "POSDATA".
TEST_F(SysDef, AStationFileWithoutAccessIsNotDamagedAndIsShownWhereItLies) {
    folders.write("sysdef.tvy", CellsFile({{SysDefCell::RequireCashierId, 1}}));
    std::filesystem::create_directories(folders.dataFile("Localdef.tvy"));
    prompts
        .ExpectBox(folders.data +
                   "/Localdef.tvy cannot be opened: this station has no access to it (Path/File access error).  It "
                   "has been left as it is.\n\nThe station's own settings (pole display, cash drawer, card "
                   "program, receipts) are off until it is repaired.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly)
        .title("Selvo\u00ae Cash Register");
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(st.Settings.cell(SysDefCell::RequireCashierId), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folders.dataFile("Localdef.tvy")));
}

TEST_F(SysDef, DamagedStationFileIsNeverOverwritten) {
    folders.write("sysdef.tvy", CellsFile({{SysDefCell::RequireCashierId, 1}, {100, 7}}));
    const std::string good = CellsFile({{SysDefCell::DrawerType, 19}, {100, 2}});
    folders.write("Localdef.tvy", good);
    // At start-up a damaged station file gives zeros for the station cells only, with a warning.
    folders.write("Localdef.tvy", "x");
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 0));
    EXPECT_EQ(st.Settings.cell(SysDefCell::RequireCashierId), 1);
    EXPECT_EQ(st.Settings.cell(100), 0);
    EXPECT_EQ(folders.read("Localdef.tvy"), "x");

    // Repaired, then damaged again: a reload keeps the last good station cells and warns once.
    folders.write("Localdef.tvy", good);
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    EXPECT_EQ(st.Settings.cell(SysDefCell::DrawerType), 19);
    folders.write("Localdef.tvy", good.substr(0, 29000));
    prompts.ExpectBox();
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    ASSERT_TRUE(suite::GetSystemDefaults(st, StationLimits(st), 1));
    EXPECT_EQ(st.Settings.cell(SysDefCell::DrawerType), 19);
    EXPECT_EQ(st.Settings.cell(100), 2);
    EXPECT_EQ(folders.read("Localdef.tvy"), good.substr(0, 29000));
}

}  // namespace
