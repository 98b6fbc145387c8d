// The keyboard register's sign-on windows `password` and `ID` (the touch windows without their keys),
// and the command keys the keyboard register has not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fixture.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/signon.h"

namespace {

using KeyboardSignOn = KeyboardStore;

// The caption and the second button of each mode; no key, Erase button or pad in any of them.
TEST_F(KeyboardSignOn, CaptionsAndButtonsByModeWithoutKeys) {
    struct Case {
        int16_t mode;
        const char* caption;
        const char* button;
    } cases[] = {{SignOnMode::RegisterLocked, "Register Locked", "E&xit"},
                 {SignOnMode::IdentifyCashier, "Identify Cashier", "&Cancel"},
                 {SignOnMode::SwitchCashier, "Switch Cashier", "&Cancel"},
                 {SignOnMode::ManagerOverride, "Manager OverRide", "&Cancel"},
                 {SignOnMode::StartUp, "Selvo\u00ae POS Cash Register", "E&xit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        modals.Expect("password", [&c](QDialog& d) {
            auto& w = static_cast<password&>(d);
            EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(w.Command2->text().toStdString(), c.button);
            EXPECT_EQ(w.Command3, nullptr);
            EXPECT_EQ(w.Digit[0], nullptr);
            EXPECT_EQ(w.Letter[0], nullptr);
            EXPECT_EQ(w.findChildren<QPushButton*>().size(), 2);
            w.reject();
        });
        ShowSignOn(st, c.mode);
    }
}

// OK before the ID box has been left only moves the focus to the password box: nothing is looked up and
// the window stays. Enter in the ID box does the same; Enter in the password box then signs on.
TEST_F(KeyboardSignOn, OkBeforeTheIdBoxWasLeftOnlyMovesTheFocus) {
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        w.Text1->setText("NOSUCH");
        w.Command1_Click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        w.reject();
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::Cancelled);
    EXPECT_EQ(st.Cashier.EmployeeId, "");

    st.Station.DataPath = data + "/";
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        ui::SendKeys("cash~");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        ui::SendKeys("1234~");
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
}

// The box being edited is black on the focus colour; the one left the text colour on white.
TEST_F(KeyboardSignOn, TheBoxBeingEditedTakesTheFocusColour) {
    st.StationSettings.FocusColour = 0x00FFFF;  // yellow (blue-green-red)
    st.StationSettings.TextColour = 0xFF0000;   // blue
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        EXPECT_NE(w.Text2->styleSheet().indexOf("background-color: #ffff00; color: #000000"), -1);
        EXPECT_NE(w.Text1->styleSheet().indexOf("background-color: #ffffff; color: #0000ff"), -1);
        w.reject();
    });
    ShowSignOn(st, SignOnMode::SwitchCashier);
}

// "Return Commission &ID": the window opens on the commission ID already chosen (empty when none is),
// with the register's title and no keys.
TEST_F(KeyboardSignOn, TheIdWindowOpensOnTheCommissionId) {
    for (const char* chosen : {"MGR", ""}) {
        st.TransHeader.CommissionId = chosen;
        modals.Expect("ID", [chosen](QDialog& d) {
            auto& w = static_cast<ID&>(d);
            EXPECT_EQ(w.windowTitle().toStdString(), "Selvo\u00ae POS Cash Register");
            EXPECT_EQ(w.Label1->text().toStdString(), "Enter Employee ID:");
            EXPECT_EQ(w.Text1->text().toStdString(), chosen);
            EXPECT_EQ(w.Command3, nullptr);
            EXPECT_EQ(w.Digit[0], nullptr);
            w.Command2_Click();
        });
        ID window(st);
        ui::RunModal(window);
        EXPECT_EQ(st.TransHeader.CommissionId, chosen);
    }
}

// F2 and F12 do nothing in the keyboard build: no panel, no display mode changed, the key not used up.
// (The window is made in the touch form, whose controls these keys would reach; the keys follow the
// state's build.)
TEST_F(KeyboardSignOn, F2AndF12DoNothing) {
    SetRegisterBuild(st, RegisterBuild::Touch);
    CR cr(st, env());
    SetRegisterBuild(st, RegisterBuild::Keyboard);
    st.TouchSettings.DisplayMode = 1;
    for (int key : {113, 123}) {
        int code = key;
        cr.Text1_KeyDown(code, 0);
        EXPECT_EQ(code, key);
    }
    EXPECT_FALSE(cr.Frame2->isVisibleTo(&cr));
    EXPECT_EQ(st.TouchSettings.DisplayMode, 1);

    // The touch build's F2 shows its menu panel.
    SetRegisterBuild(st, RegisterBuild::Touch);
    int f2 = 113;
    cr.Text1_KeyDown(f2, 0);
    EXPECT_EQ(f2, 0);
    EXPECT_TRUE(cr.Frame2->isVisibleTo(&cr));
}

}  // namespace
