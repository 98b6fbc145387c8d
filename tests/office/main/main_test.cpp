// The main window and the log-in window offscreen on a store with protection on: the manager logs in
// with the keys a person presses, File > Lock System asks again, and its Exit ends the program after the
// settings go back.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "office/main/main.h"
#include "office/setup/multiops.h"
#include "office/setup/rcptinpt.h"
#include "office/main/password.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

namespace {

// Runs the real main window on a fresh copy of the sample store, with the log-in window answered
// by scripted key presses. SetUp puts the store and its settings in place before a test builds
// Main. Form_Load then opens the log-in window, so the script for it has to be registered first.
// The tests go on through the menu and toolbar actions to the windows behind them, and on to the
// end of the program.
class OfficeMain : public OfficeTest {
protected:
    testsupport::TempDir locks;
    ui::test::ModalScript modals;
    double now = 0;

    void SetUp() override {
        OfficeTest::SetUp();
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
        // Written after the copy, so that these settings replace the ones that came with the
        // sample store.
        write("sysdef.tvy", CellsFile({{29500, 1}, {29550, 1}}));
        st.Station.DataPath.clear();
        // Each reading moves the clock on by half a second, so code that waits for time to pass
        // gets on without a real wait. The function reads now through this, so TearDown takes it
        // away before the fixture is gone.
        rt::SetSteadyClock([this] { return now += 0.5; });
    }
    void TearDown() override { rt::ResetSteadyClock(); }
};

void LogIn(QDialog& d, const char* id, const char* pw) {
    auto& w = static_cast<password&>(d);
    w.Text1->setText(id);
    ui::SendKeys("~");  // the first Enter only moves to the password box
    EXPECT_TRUE(w.Text2->hasFocus());
    w.Text2->setText(pw);
    ui::SendKeys("~");
}

TEST_F(OfficeMain, TheManagerLogsInAndLockSystemsExitEndsTheProgram) {
    // The small letters and the spaces around both entries are part of the test: the log-in must
    // accept them all the same.
    modals.Expect("password", [](QDialog& d) { LogIn(d, "  mgr", " 4321 "); });
    Main window(st);
    ASSERT_TRUE(window.Form_Load(locks.str()));
    EXPECT_EQ(st.OfficeUser.Level, 99);
    EXPECT_EQ(window.windowTitle().toStdString(), "Selvo\u00ae Point-of-Sale Office");
    ASSERT_NE(window.MenuAction("&File", "&Lock System"), nullptr);
    ASSERT_NE(window.MenuAction("&File/&Open Database Table", "Touch Programmable Ke&ys"), nullptr);
    EXPECT_EQ(window.Toolbar1->actions().size(), 16);

    st.MiscText.PoleLine1 = "Changed";  // an edit this office made
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        // Esc at the log-in that locks the system is its way out: the window closes and, as
        // checked below, the program has ended.
        ui::SendKeys("{ESC}");
        EXPECT_FALSE(w.isVisible());
    });
    window.MenuAction("&File", "&Lock System")->trigger();
    EXPECT_TRUE(window.Ended());
    // The changed line is in the file, so the settings were written back on this way out too.
    EXPECT_NE(read("misc32.tvy").find("Changed\r\n"), std::string::npos);
}

TEST_F(OfficeMain, TheSetupMenuAndTheToolbarOpenTheReceiptAndSecondMonitorWindows) {
    modals.Expect("password", [](QDialog& d) { LogIn(d, "MGR", "4321"); });
    Main window(st);
    ASSERT_TRUE(window.Form_Load(locks.str()));
    modals.Expect("rcptinpt", [](QDialog& d) { ui::Click(static_cast<rcptinpt&>(d).vaBtn1[1]); });
    window.MenuAction("&Setup", "&Receipt/Invoice Setup")->trigger();
    modals.Expect("rcptinpt", [](QDialog& d) { ui::Click(static_cast<rcptinpt&>(d).vaBtn1[1]); });
    // The toolbar's actions are searched by their text, so the test does not depend on the
    // button's position.
    for (QAction* a : window.Toolbar1->actions())
        if (a->text() == "Receipt Setup") a->trigger();
    modals.Expect("multiops", [](QDialog& d) { ui::Click(static_cast<multiops&>(d).Command3); });
    window.MenuAction("&Setup", "Second &Monitor Setup")->trigger();
    modals.verify();
    window.Form_Unload();
}

}  // namespace
