// The keyboard register's program and start-up: its title, the station file's keyboard items, the
// start-up's steps on a screen that expects exactly what it is told, the product keys it has not, and a
// second register on the machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "platform/devices/devicemap.h"
#include "platform/devices/instance.h"
#include "register/core/opendb.h"
#include "register/sales/imagefrm.h"
#include "register/sales/startup.h"
#include "tests/register/core/fake_screen.h"
#include "tests/support/lock_holder.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;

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

// The network setup saves another data path while the register runs: the register's own change goes
// over the file as it stands at its close, and the new path stays.
TEST_F(KeyboardStartUp, TheStationFileKeepsWhatTheNetworkSetupSavedWhileTheRegisterRan) {
    const std::string tail = "3\r\n0\r\n16777215\r\n0\r\n65535\r\n#17:00:00#\r\n1\r\n0\r\n"
                             "0\r\n65280\r\n155\r\n1\r\n1\r\n\"Receipts\"\r\n\"COM1\"\r\n";
    write("Sdata.tvy", "0\r\n\"/old/posdata/\"\r\n" + tail);
    st.Station.AppPath = app;
    InStationFile(st);
    write("Sdata.tvy", "0\r\n\"/new/posdata/\"\r\n" + tail);
    st.StationSettings.RentalTime = 4;
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    std::string expected = "0\r\n\"/new/posdata/\"\r\n" + tail;
    expected.replace(expected.find("#17:00:00#\r\n1\r\n"), 15, "#17:00:00#\r\n4\r\n");
    EXPECT_EQ(read("Sdata.tvy"), expected);
}

// After an hourglass the keyboard build's windows put back the default pointer, whatever the touch
// settings say; the touch build puts back the touch settings' pointer.
TEST_F(KeyboardStartUp, ThePointerAfterAnHourglassIsTheDefaultOne) {
    st.TouchSettings.MousePointer = 2;
    EXPECT_EQ(RegisterPointer(st), 0);
    SetRegisterBuild(st, RegisterBuild::Touch);
    EXPECT_EQ(RegisterPointer(st), 2);
}

// The start-up's steps on a screen of any height: no size refusal, the window laid out, shown and laid
// out again before the tax and store texts, the entry box's focus and the default pointer after the
// quantity keypad, the lines' amount format by the screen's height, nothing greyed around the sign-on;
// no touch settings file and no product-key database touched, and no box.
struct HeightCase {
    int height;
    const char* rowFormat;
};
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.height << " pixels"; }
struct KeyboardStartUpOnAScreen : KeyboardStore, ::testing::WithParamInterface<HeightCase> {
    StationDevices devices{dev::DeviceMap::ForProgramFolder(app)};
    TouchFileHealth touch;
    FakeScreen screen;
};

TEST_P(KeyboardStartUpOnAScreen, ShowsTheWindowBeforeTheTextsAndTouchesNoTouchFile) {
    const HeightCase c = GetParam();
    // Without the product keys' database a touch start-up would ask about it.
    std::filesystem::remove(file("pkeys.mdb"));
    ASSERT_FALSE(std::filesystem::exists(file("touchdef.tvy")));
    {
        InSequence inOrder;
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::HourglassPointer));
        EXPECT_CALL(screen, RestoreWindow());
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::HourglassPointer));
        EXPECT_CALL(screen, ColourWindow());
        EXPECT_CALL(screen, ScreenHeight()).WillOnce(Return(c.height));
        EXPECT_CALL(screen, LayOutWindow());
        EXPECT_CALL(screen, ShowWindow());
        EXPECT_CALL(screen, CheckCustomerDisplay(false));
        EXPECT_CALL(screen, sizeadjust());
        EXPECT_CALL(screen, LoadQuantityKeypad());
        EXPECT_CALL(screen, FocusEntryBox());
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::DefaultPointer));
        EXPECT_CALL(screen, LoadCustomerSelection());
        EXPECT_CALL(screen, ShowTotals(_));
        EXPECT_CALL(screen, SetRowMoneyFormat(c.rowFormat));
        EXPECT_CALL(screen, updateproductbox());
        EXPECT_CALL(screen, updatetransbox());
        // The pole display and the on-screen display: cleared, then the idle text.
        EXPECT_CALL(screen, ShowOnPole(8, _));
        EXPECT_CALL(screen, ShowOnPole(7, _));
        EXPECT_CALL(screen, CloseSplash());
        EXPECT_CALL(screen, SignOn()).WillOnce(Return(true));
        EXPECT_CALL(screen, updatetransbox());
    }
    const StartUpOutcome outcome = RegisterStartUp(st, screen, app, devices, touch);
    EXPECT_TRUE(outcome.Up);
    EXPECT_EQ(outcome.FailedStep, 0);
    EXPECT_EQ(st.Station.ScreenHeight, c.height);
    EXPECT_FALSE(std::filesystem::exists(file("touchdef.tvy")));
    EXPECT_FALSE(std::filesystem::exists(file("pkeys.mdb")));
    EXPECT_FALSE(st.DbHandles.PKeysDb.isOpen());
    EXPECT_EQ(st.Numbering.LastSequence, -1);
}

INSTANTIATE_TEST_SUITE_P(Heights, KeyboardStartUpOnAScreen,
                         ::testing::Values(HeightCase{480, "#########.00 "}, HeightCase{481, "#########.00  "},
                                           HeightCase{768, "#########.00  "}),
                         [](const auto& info) { return std::to_string(info.param.height); });

// The keyboard build knows no database 12: OPENFILE returns at once, with no box, the number as it was and
// the abort flag untouched; the touch build opens the product keys.
TEST_F(KeyboardStartUp, OpenFile12ReturnsAtOnce) {
    st.Station.AppPath = app;
    st.Station.DataPath = data + "/";
    st.DialogExchange.PostFailed = 7;
    st.DialogExchange.DialogResult = 5;
    int16_t n = DbNumber::PKeys;
    OPENFILE(st, n);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(st.DialogExchange.PostFailed, 7);
    EXPECT_EQ(st.DialogExchange.DialogResult, 5);
    EXPECT_FALSE(st.DbHandles.PKeysDb.isOpen());

    SetRegisterBuild(st, RegisterBuild::Touch);
    OPENFILE(st, n);
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(st.DbHandles.PKeysDb.isOpen());
    st.DbHandles = DbHandlesRecord{};
}

POS_TEST_CHILD(hold_registers_lock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

// Another process holding the registers' lock as the touch register: the keyboard register "is running"
// and ends; as the keyboard register itself: it "is already running". No sales window is made.
TEST_F(KeyboardStartUp, ARegisterRunningOnTheMachineEndsIt) {
    const std::pair<const char*, const char*> cases[] = {{"tamber", "Selvo POS Cash Register is running."},
                                                         {"Selvo", "Selvo POS Cash Register is already running."}};
    for (const auto& [holder, text] : cases) {
        SCOPED_TRACE(holder);
        const std::string locks = (tmp.path() / ("locks-" + std::string(holder))).string();
        std::filesystem::create_directories(locks);
        testsupport::Child other("hold_registers_lock", {locks, holder});
        ASSERT_EQ(other.readLine(), "held");
        prompts.ExpectBox(text).icon(ui::Icon::Information).title("Selvo Point of Sale");
        imagefrm splash(st, env(), locks);
        EXPECT_FALSE(splash.Form_Load());
        EXPECT_EQ(splash.register_window(), nullptr);
        other.writeLine("done");
        other.wait();
    }
}

// The keyboard register takes the lock under its own name, so that the touch register knows it runs.
TEST_F(KeyboardStartUp, TheLockNamesTheKeyboardRegister) {
    EXPECT_STREQ(imagefrm::ProgramName(RegisterBuild::Keyboard), "Selvo");
    EXPECT_STREQ(imagefrm::ProgramName(RegisterBuild::Touch), "tamber");
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    auto lock = dev::InstanceLock::TryAcquire(imagefrm::ProgramName(st.Build), locks);
    ASSERT_TRUE(lock);
    EXPECT_EQ(dev::InstanceLock::Holder("tamber", locks), "Selvo");
}

}  // namespace
