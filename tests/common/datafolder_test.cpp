// The data-folder rule: the server marker, the station's server path, and a station without one.
#include <gtest/gtest.h>

#include "common/datafolder.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

class DataFolder : public SuiteTest {};

TEST_F(DataFolder, AServerMarkerWithContentMakesThisMachineHoldTheData) {
    folders.write("server.ini", "1");
    st.StationSettings.ServerPath = "\\\\other\\posdata\\";
    ASSERT_TRUE(suite::FindDataFolder(st));
    EXPECT_EQ(st.StationSettings.ServerMode, 1);
    EXPECT_EQ(st.Station.DataPath, folders.app + "\\posdata\\");
    EXPECT_EQ(st.Station.RootPath, folders.app);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(DataFolder, AStationUsesItsServerPathWhenTheMarkerIsEmptyOrMissing) {
    for (bool marker : {true, false}) {
        if (marker) folders.write("server.ini", "");
        else std::filesystem::remove(folders.dataFile("server.ini"));
        st.StationSettings.ServerMode = 1;
        st.StationSettings.ServerPath = "S:\\store\\posdata\\";
        ASSERT_TRUE(suite::FindDataFolder(st)) << marker;
        EXPECT_EQ(st.StationSettings.ServerMode, 0);
        EXPECT_EQ(st.Station.DataPath, "S:\\store\\posdata\\");
        EXPECT_EQ(st.Station.RootPath, "S:\\store");
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(DataFolder, AStationWithoutAServerPathIsToldToSetOne) {
    st.StationSettings.ServerPath = "   ";
    prompts.ExpectBox("\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    EXPECT_FALSE(suite::FindDataFolder(st));
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace
