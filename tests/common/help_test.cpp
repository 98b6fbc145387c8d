/*
 * Checks the help calls, the station's name and the report of a damaged file. Help runs against an
 * opener that only records paths, and each message box must be scripted before the call that
 * raises it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/contextids.h"
#include "common/damagedfile.h"
#include "common/stationname.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

TEST(Help, CallsOpenTheProgramsHelpOrSayNoneIsInstalled) {
    testsupport::TempDir dir;
    std::vector<std::string> opened;
    dev::Help help([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    ui::test::PromptScript prompts;
    suite::HelpInit(help, dir.str());
    // With no help file in the folder yet, the call must end in a box that names the file, and the
    // opener must not run.
    prompts.ExpectBox().icon(ui::Icon::Information).title("Selvo\u00ae Cash Register");
    suite::HelpContents(help, "Selvo\u00ae Cash Register");
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(prompts.shown().at(0).text.find("SELVO.html"), std::string::npos);

    // The box named SELVO.html, but the file on disk is selvo.html, and it must be opened under
    // the spelling it has there.
    testsupport::WriteBytes(dir / "selvo.html", "<html></html>");
    suite::HelpContents(help);
    suite::HelpSearch(help);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], dir / "selvo.html");
    suite::HelpWindowPos(help, 374, 1, 650, 1023);
    EXPECT_EQ(help.placement().x, 374);
    EXPECT_EQ(help.placement().height, 1023);
    suite::HelpQuit(help);
}

TEST(StationName, FillsBothNames) {
    StationRecord s;
    suite::GetStationName(s);
    EXPECT_FALSE(s.ComputerName.empty());
    EXPECT_LE(s.ComputerName.size(), 15u);
    EXPECT_EQ(s.StationName, s.ComputerName);
}

TEST(DamagedFile, OneReportForEveryFile) {
    ui::test::PromptScript prompts;
    prompts.ExpectBox("/data/x.tvy is damaged: its marker is missing.  It has been left as it is.\n\nGoing on.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly)
        .title("T");
    suite::ReportDamagedFile("/data/x.tvy", "its marker is missing", "Going on.", "T");
}

TEST(DamagedFile, APathIsShownWithOneKindOfSeparator) {
    // A path with a forward slash in it gets forward slashes throughout; one with backslashes
    // alone, or with no separator, stays as given.
    struct Case { const char* given; const char* shown; } cases[] = {
        {"/tmp/pos/app\\POSDATA\\Sdata.tvy", "/tmp/pos/app/POSDATA/Sdata.tvy"},
        {"/srv/pos\\posdata/sysdef.tvy", "/srv/pos/posdata/sysdef.tvy"},
        {"/srv/pos/posdata/tax.tvy", "/srv/pos/posdata/tax.tvy"},
        {"C:\\POS\\POSDATA\\Sdata.tvy", "C:\\POS\\POSDATA\\Sdata.tvy"},
        {"TF0.TVY", "TF0.TVY"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suite::DamagedFileText(c.given, "p", ""), std::string(c.shown) + " is damaged: p.  It has been left as it is.")
            << c.given;
    // Folders that exist are shown as they are spelt on disk.
    testsupport::TempDir tmp;
    // Only the folder exists, in lower case: POSDATA is shown as posdata, while Sdata.tvy, which
    // is not there, keeps the spelling it was given.
    std::filesystem::create_directories(tmp.path() / "app" / "posdata");
    const std::string app = (tmp.path() / "app").string();
    EXPECT_EQ(suite::DamagedFileText(app + "\\POSDATA\\Sdata.tvy", "p", ""),
              app + "/posdata/Sdata.tvy is damaged: p.  It has been left as it is.");
}
