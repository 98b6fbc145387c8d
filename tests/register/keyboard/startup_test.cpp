#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using KeyboardStartUp = KeyboardStore;

// The keyboard register's boxes carry its own title, and the station file's items 14 and 15 are its
// on-screen customer display and mouse-controlled toolbar switches, in the bytes the touch register keeps.
TEST_F(KeyboardStartUp, TitleAndTheStationFilesKeyboardItems) {
    EXPECT_EQ(RegisterTitle(st), "Selvo\u00ae POS Cash Register");
    EXPECT_EQ(st.ProgramTitle, "Selvo\u00ae POS Cash Register");

    const std::string bytes =
        "1\r\n\"\"\r\n3\r\n0\r\n16777215\r\n0\r\n65535\r\n#17:00:00#\r\n1\r\n0\r\n"
        "0\r\n65280\r\n155\r\n1\r\n1\r\n\"Receipts\"\r\n\"COM1\"\r\n";
    write("Sdata.tvy", bytes);
    st.Station.AppPath = app;
    InStationFile(st);
    EXPECT_EQ(st.StationSettings.CustomerDisplayScreen(), 1);
    EXPECT_EQ(st.StationSettings.MouseToolbar, 1);
    st.StationSettings.CustomerDisplayScreen() = 0;
    st.StationSettings.MouseToolbar = 0;
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    std::string expected = bytes;
    expected.replace(expected.find("1\r\n1\r\n\"Receipts\""), 6, "0\r\n0\r\n");
    EXPECT_EQ(read("Sdata.tvy"), expected);
}

}  // namespace
