// Sign-on windows offscreen, the rights check and the audit log (exact bytes; four processes at once).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <sstream>

#include "platform/files/handle.h"
#include "platform/runtime/waits.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/core/audit.h"
#include "register/core/rights.h"
#include "register/core/signon.h"
#include "store/passwords.h"
#include "tests/register/core/store_fixture.h"

namespace {

// The employees every sign-on test starts with; their password hashes, made with the store's full cost,
// are made once for the test program.
void AddEmployees(const std::string& data) {
    // The levels are picked for the tests below: 3 and 9 lie on either side of the level 5 that
    // the override test asks for, and 150 is over the highest level, 99. The passwords stand here
    // in plain text, but the row gets just their hash.
    struct Emp { const char* id; const char* pw; int level; const char* name; } emps[] = {
        {"CASH", "Abc1", 3, "Pat"}, {"MGR", "4321", 9, "Boss"}, {"BIG", "x", 150, "Big"}, {"NOPW", "", 2, "Free"},
        {"ACC", "caf\u00e9", 4, "Acc"}};
    for (const Emp& e : emps)
        RegisterStore::AddRowIn(data, "employee.mdb", "employee",
                                {{"Employee ID", e.id}, {"Password", store::HashPassword(e.pw)}, {"Level", e.level},
                                 {"Receipt Name", e.name}});
}

// Fixture for the sign-on window. A test first queues the boxes and windows it expects, with what
// to do in them, and then calls ShowSignOn, which returns once the window has closed. So the
// queueing has to come first, and the handler must end in a sign-on or a cancel.
class SignOn : public ::testing::Test {
protected:
    // Turns the audit log on, because AuditLog writes nothing while that cell is 0 and the tests
    // that search auditlog.txt would find no file. The clock stands still at a fixed moment, so
    // the stamps in the log do not depend on when the test runs.
    void SetUp() override {
        f.prepare(st);
        st.Station.ComputerName = "REG1";
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        rt::SetClock(rt::MakeDate(2026, 12, 13, 8, 5, 3));
    }
    void TearDown() override {
        // The clock is shared by the whole test program, so a fixed time left behind would reach
        // the tests that run afterwards.
        rt::ResetClock();
        st.DbHandles = DbHandlesRecord{};
    }

    // Expects the sign-on window and fills its two boxes and presses OK (after the first Enter).
    void Answer(const std::string& id, const std::string& pw, std::function<void(password&)> more = {}) {
        // The handler runs later, after Answer has returned, so it captures the two strings and
        // the function by value; references to the arguments could dangle by then.
        modals.Expect("password", [=](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText(QString::fromStdString(id));
            w.Text2->setText(QString::fromStdString(pw));
            // The boxes are filled directly and no Enter has been typed, so the pending first
            // Enter is cleared by hand before OK is pressed.
            w.FirstEnterPending = 0;
            w.Command1_Click();
            // Runs after the first OK, whatever came of it. A test that expects a refusal corrects
            // the password or cancels here, as the window would otherwise stay open and ShowSignOn
            // would not return. The default is an empty function, which tests false and is
            // skipped.
            if (more) more(w);
        });
    }

    RegisterStore f{"employees", AddEmployees};
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
};

TEST_F(SignOn, BlanksAndLetterCaseAroundIdAndPasswordSignOn) {
    // Both boxes have outer blanks and the wrong case: " cash " has to find CASH, and "  aBC1 "
    // has to match the hash made from "Abc1".
    Answer(" cash ", "  aBC1 ");
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    EXPECT_EQ(st.Cashier.ReceiptName, "Pat");
    EXPECT_EQ(st.Cashier.Level, 3);
    EXPECT_EQ(st.Cashier.Password, "");  // nothing of the password stays behind
    EXPECT_NE(f.read("auditlog.txt").find("Started Cash Register/Successful Identification"), std::string::npos);
}

TEST_F(SignOn, EnterMovesToThePasswordBoxThenSignsOn) {
    // "~" is the Enter key. The first one moves on from the ID box, so "4321" lands in the
    // password box, and the second one signs on. FirstEnterPending is left alone here, so the real
    // path of the first Enter is taken.
    modals.Expect("password", [](QDialog&) { ui::SendKeys("mgr~4321~"); });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "MGR");
}

TEST_F(SignOn, AWrongPasswordKeepsTheWindowOpenUntilTheRightOne) {
    prompts.ExpectBox("Invalid Password").title("Access Denied").icon(ui::Icon::Critical);
    // This part runs when "nope" has been refused. The ID is still in its box, so replacing the
    // password alone is enough for the second OK.
    Answer("CASH", "nope", [](password& w) {
        EXPECT_TRUE(w.isVisible());
        w.Text2->setText("abc1");
        w.Command1_Click();
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::SwitchCashier), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
}

// Each character of the password box shows as "*"; a wrong password stays in the box, which has the
// focus, to be corrected.
TEST_F(SignOn, PasswordShowsStarsAndAWrongOneStaysInTheBoxWithTheFocus) {
    prompts.ExpectBox("Invalid Password").title("Access Denied").icon(ui::Icon::Critical);
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        w.Text1->setText("CASH");
        w.FirstEnterPending = 0;
        w.Text2->setFocus();
        // Lets the focus change be handled before the touch keys are clicked, as they type into
        // the box that had the focus last.
        ui::DoEvents();
        // Letter is indexed from 'A', so 'D' is key 3. With the digit the box holds "ABD1", which
        // shows as four stars.
        for (char c : std::string("ABD")) ui::Click(w.Letter[static_cast<size_t>(c - 'A')]);
        ui::Click(w.Digit[1]);
        EXPECT_EQ(w.Text2->displayText(), "****");
        EXPECT_EQ(w.Text1->displayText(), "CASH");
        w.Command1_Click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Text2->text(), "ABD1");
        EXPECT_EQ(w.Text2->displayText(), "****");
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        // Two backspaces take the "1" and the "D" off "ABD1"; "C" and "1" then make "ABC1", which
        // matches "Abc1" apart from case. This works just because the refused text stayed in the
        // box and the focus stayed with it.
        ui::Click(w.KeyBack);
        ui::Click(w.KeyBack);
        ui::Click(w.Letter['C' - 'A']);
        ui::Click(w.Digit[1]);
        EXPECT_EQ(w.Text2->displayText(), "****");
        w.Command1_Click();
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
}

// Accented letters fold as the runtime folds them: "caf\u00e9" signs on typed as "CAF\u00c9".
TEST_F(SignOn, AccentedPasswordLettersMatchWhateverTheirCase) {
    Answer("acc", "CAF\u00c9");
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "ACC");
    prompts.ExpectBox("Invalid Password");
    // Folding levels case but keeps accents: a plain "E" does not match the stored accented
    // letter, so this is refused and the window has to be cancelled.
    Answer("acc", "CAFE", [](password& w) { w.Command2_Click(); });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::Cancelled);
}

// On a screen lower than the window, the sign-on and commission-ID windows open 80 twips below the
// register window's top, also when a dialog over the register window opens them. (To the pixel, and
// within the few pixels a window's frame adds once it has been shown.)
TEST_F(SignOn, WindowsTallerThanTheScreenOpenBelowTheRegisterWindowsTop) {
    // The screen is only 120 pixels high, which makes both windows taller than it and brings the
    // placing below the opener's top into play.
    ui::ScopedScreens screen({{QRect(0, 0, 640, 120), QRect(0, 0, 640, 120), "screen"}});
    QWidget main;
    // The register window's top is at 3000 twips, so a window opened from it belongs at 3000 + 80
    // = 3080. The tolerance of 45 twips is three pixels at 96 dots per inch.
    ui::Move(main, 300, 3000, 6000, 1500);
    QDialog over(&main);
    // The dialog is a child of the register window. Both openers must give 3080, so the place is
    // measured from the register window and not from the dialog that asked.
    for (QWidget* opener : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&over)}) {
        modals.Expect("password", [](QDialog& d) {
            EXPECT_NEAR(ui::Top(d), 3080, 45);
            static_cast<password&>(d).Command2_Click();
        });
        ShowSignOn(st, SignOnMode::IdentifyCashier, opener);
        // This window is built but not shown, so its place must already be set when the
        // constructor returns.
        ID id(st, opener);
        EXPECT_NEAR(ui::Top(id), 3080, 45);
    }
    // Without a register window the fall-back is the top of the screen, + 80.
    ID alone(st);
    EXPECT_NEAR(ui::Top(alone), 80, 45);
}

TEST_F(SignOn, LevelsAboveNinetyNineSignOnAsZeroAndAnEmptyOrNullPasswordNeedsAnEmptyBox) {
    // BIG has level 150 in the table. A level over 99 counts as 0, not as 99, so an out-of-range
    // value gives the lowest rights instead of the highest.
    Answer("big", "x");
    ShowSignOn(st, SignOnMode::StartUp);
    EXPECT_EQ(st.Cashier.Level, 0);
    // A Null password field means no password, as an empty one does.
    f.AddRow("employee.mdb", "employee",
             {{"Employee ID", "NULLPW"}, {"Password", db::Variant()}, {"Level", 4}, {"Receipt Name", "Nil"}});
    Answer("nullpw", "");
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "NULLPW");
    EXPECT_EQ(st.Cashier.Level, 4);
    Answer("nopw", "");
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "NOPW");
    prompts.ExpectBox("Invalid Password");
    // An empty password is no free pass: text typed for an employee without one is refused. After
    // the cancel NOPW, who signed on just before, is still the cashier.
    Answer("nopw", "anything", [](password& w) { w.Command2_Click(); });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::Cancelled);
    EXPECT_EQ(st.Cashier.EmployeeId, "NOPW");
}

TEST_F(SignOn, ManagerOverrideGrantsTheLargerLevelAndKeepsTheCashier) {
    Answer("cash", "abc1");
    ShowSignOn(st, SignOnMode::StartUp);
    // The switch for the whole rights check sits in the same array as the required levels. While
    // it is 0 everything is allowed, and the refusal below would not come.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ChangePrices] = 5;
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    // The cashier's level 3 is below the required 5, so the answer is 1, meaning refused. The last
    // argument is 0, not quiet, which is why the box appears.
    EXPECT_EQ(CheckAuthorization(st, AuthFunction::ChangePrices, 0), 1);

    prompts.ExpectBox("Invalid Password");
    Answer("mgr", "1111", [](password& w) {
        w.Text2->setText("4321");
        w.Command1_Click();
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::ManagerOverride), SignOnOutcome::SignedOn);
    // An override stores just the manager's level, 9, beside the cashier's own; ID, receipt name
    // and level stay those of CASH, so the sale goes on under the same person.
    EXPECT_EQ(st.Cashier.OverrideLevel, 9);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    EXPECT_EQ(st.Cashier.ReceiptName, "Pat");
    EXPECT_EQ(st.Cashier.Level, 3);
    // The same question is now allowed: the larger of 3 and 9 is 9, which meets 5.
    EXPECT_EQ(CheckAuthorization(st, AuthFunction::ChangePrices, 0), 0);
    // The log names the manager who gave the override, although the state still holds CASH as the
    // cashier.
    EXPECT_NE(f.read("auditlog.txt").find("Cashier ID: MGR\r\nComputer:  REG1\r\nManager Override of Authorization Level\r\n"),
              std::string::npos);
}

TEST_F(SignOn, CancelPutsTheEarlierCashierBackAndExitEndsTheProgram) {
    Answer("cash", "abc1");
    ShowSignOn(st, SignOnMode::StartUp);
    // The box shows the ID in capitals, "WHO" for the typed "who", after a carriage return. The
    // failed lookup is then logged with "No Match" in place of an employee.
    prompts.ExpectBox("Employee ID not found for:\rWHO").icon(ui::Icon::Critical);
    Answer("who", "", [](password& w) { w.Command2_Click(); });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::SwitchCashier), SignOnOutcome::Cancelled);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    EXPECT_NE(f.read("auditlog.txt").find("Cashier ID: No Match\r\n"), std::string::npos);

    // On a locked register the second button reads Exit, and the Escape key has the same effect:
    // the outcome ends the program and does not return to the register.
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        EXPECT_EQ(w.Command2->text(), "E&xit");
        EXPECT_EQ(w.windowTitle(), "Register Locked");
        ui::SendKeys("{ESC}");
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::RegisterLocked), SignOnOutcome::EndProgram);
}

// The close box is the Exit of a locked register (the program ends, never the register unlocked) and the
// Cancel of an identification: each told in the audit log.
TEST_F(SignOn, TheCloseBoxIsExitOrCancelAndIsToldInTheAuditLog) {
    Answer("cash", "abc1");
    ShowSignOn(st, SignOnMode::StartUp);
    const struct {
        int16_t mode;
        SignOnOutcome outcome;
    } cases[] = {{SignOnMode::RegisterLocked, SignOnOutcome::EndProgram},
                 {SignOnMode::StartUp, SignOnOutcome::EndProgram},
                 {SignOnMode::SwitchCashier, SignOnOutcome::Cancelled},
                 {SignOnMode::ManagerOverride, SignOnOutcome::Cancelled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every round logs the same sentence, so the search starts at the log's length before the
        // round. Without that offset the text of an earlier round would satisfy the check.
        const size_t logged = f.read("auditlog.txt").size();
        // Closes the window itself without going through Command2_Click, so the window has to
        // treat its own closing as an Exit or Cancel.
        modals.Expect("password", [](QDialog& d) { d.close(); });
        EXPECT_EQ(ShowSignOn(st, c.mode), c.outcome);
        EXPECT_NE(f.read("auditlog.txt").find("Failed or Canceled Identification Attempt\r\n", logged),
                  std::string::npos);
        EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    }
}

TEST_F(SignOn, WithoutTheEmployeeTableNobodySignsOn) {
    // The store's file: store.db, or the server file of a store on a server.
    std::filesystem::remove(f.dataFile(testsupport::OnServerStore() ? "storeserver.ini" : "store.db"));
    // With the file gone the employee table cannot be opened, and a Retry/Cancel box appears. Its
    // Cancel gives up the lookup but not the window, which stays open until it is cancelled too.
    // Nobody had signed on earlier, so the cashier stays empty.
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    Answer("cash", "abc1", [](password& w) {
        EXPECT_TRUE(w.isVisible());
        w.Command2_Click();
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::Cancelled);
    EXPECT_EQ(st.Cashier.EmployeeId, "");
    EXPECT_EQ(st.Cashier.Level, 0);
}

TEST_F(SignOn, TouchKeysTypeIntoTheBoxThatHadTheFocusLast) {
    modals.Expect("password", [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        // No box is given the focus first, so these keys show that the window starts in the ID
        // box. "CASX", a backspace and "H" make "CASH".
        for (char c : std::string("CASX")) ui::Click(w.Letter[static_cast<size_t>(c - 'A')]);
        ui::Click(w.KeyBack);
        ui::Click(w.Letter['H' - 'A']);
        EXPECT_EQ(w.Text1->text(), "CASH");
        w.Text2->setFocus();
        ui::DoEvents();
        for (char c : std::string("ABC")) ui::Click(w.Letter[static_cast<size_t>(c - 'A')]);
        ui::Click(w.Digit[1]);
        EXPECT_EQ(w.Text2->text(), "ABC1");
        EXPECT_EQ(w.Text1->text(), "CASH");
        ui::Click(w.Command1);
    });
    EXPECT_EQ(ShowSignOn(st, SignOnMode::StartUp), SignOnOutcome::SignedOn);
    EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
}

// The arrow keys walk the boxes and buttons in each build: past Cancel comes the touch build's Erase,
// or in the keyboard build the ID box again; Enter then signs on.
TEST_F(SignOn, ArrowsWalkTheBoxesAndButtonsOfEachBuild) {
    for (const RegisterBuild build : {RegisterBuild::Touch, RegisterBuild::Keyboard}) {
        const bool touch = build == RegisterBuild::Touch;
        SCOPED_TRACE(touch ? "touch build" : "keyboard build");
        // The build has to be set before ShowSignOn, as it decides whether the window has the
        // Erase button in its arrow order.
        SetRegisterBuild(st, build);
        modals.Expect("password", [touch](QDialog& d) {
            auto& w = static_cast<password&>(d);
            ui::SendKeys("cash{DOWN}abc1{DOWN}");
            EXPECT_EQ(QApplication::focusWidget(), w.Command1);
            // From OK the first arrow goes to Cancel and the second to Erase in the touch build,
            // or around to the ID box in the keyboard build. One arrow up leads back to Cancel in
            // both.
            ui::SendKeys("{DOWN}{DOWN}");
            EXPECT_EQ(QApplication::focusWidget(), touch ? static_cast<QWidget*>(w.Command3) : w.Text1);
            ui::SendKeys("{UP}");
            EXPECT_EQ(QApplication::focusWidget(), w.Command2);
            EXPECT_EQ(w.Text1->text(), "cash");
            EXPECT_EQ(w.Text2->text(), "abc1");
            // The focus is on Cancel at this point, yet Enter signs on.
            ui::SendKeys("~");
        });
        EXPECT_EQ(ShowSignOn(st, SignOnMode::IdentifyCashier), SignOnOutcome::SignedOn);
        EXPECT_EQ(st.Cashier.EmployeeId, "CASH");
    }
}

TEST_F(SignOn, CommissionIdWindowChecksTheEmployee) {
    modals.Expect("ID", [](QDialog& d) {
        auto& w = static_cast<ID&>(d);
        // Blanks alone count as no ID, so OK leaves the window open. The blanks around " MGR " are
        // dropped before the ID goes into the transaction header.
        w.Text1->setText("  ");
        w.Command1_Click();  // empty: stays open
        EXPECT_TRUE(w.isVisible());
        w.Text1->setText(" MGR ");
        w.Command1_Click();
    });
    ID window(st);
    ui::RunModal(window);
    EXPECT_EQ(st.TransHeader.CommissionId, "MGR");
}

// ---- rights --------------------------------------------------------------------------------------------

TEST(Rights, TheLargerOfLevelAndOverrideMeetsTheRequiredLevel) {
    ui::test::PromptScript prompts;
    // An allowed case gives 0 and a refused one 1. With protection on and 5 required, level 3 with
    // override 7 passes because 7 is the larger, while 3 without an override fails. A requirement
    // of 200 is out of reach even for level 99.
    struct Case { int protection, required, level, override_, quiet, result; } cases[] = {
        {0, 50, 0, 0, 0, 0},  // protection off: everything allowed, no box
        {1, 0, 0, 0, 0, 0},   // required 0: open to everyone
        {1, 5, 3, 7, 0, 0},
        {1, 5, 3, 0, 1, 1},   // refused quietly: no box
        {1, 200, 99, 0, 1, 1},
    };
    for (const Case& c : cases) {
        RegisterState st;
        // Slot 0 is the protection switch, and slot 12 holds the required level of the function
        // that is asked about.
        st.Settings.AuthLevels[0] = static_cast<uint8_t>(c.protection);
        st.Settings.AuthLevels[12] = static_cast<uint8_t>(c.required);
        st.Cashier.Level = static_cast<int16_t>(c.level);
        st.Cashier.OverrideLevel = static_cast<int16_t>(c.override_);
        EXPECT_EQ(CheckAuthorization(st, 12, static_cast<int16_t>(c.quiet)), c.result) << c.required;
    }
    RegisterState st;
    // Function 51 is refused on a fresh state, and no box appears although the call is not quiet.
    EXPECT_EQ(CheckAuthorization(st, 51, 0), 1);
    EXPECT_TRUE(prompts.shown().empty());
}

// ---- the audit log -------------------------------------------------------------------------------------

TEST(AuditTrail, BlocksAreByteExact) {
    RegisterState st;
    st.Cashier.EmployeeId = "CASH";
    st.Station.ComputerName = "REG1";
    st.Numbering.NumberText = "000130";
    // A voided sale is logged under its past number, made of block and sequence with three digits
    // each: 4 and 12 give "004012". A recorded sale takes NumberText, "000130", instead.
    st.Numbering.PastBlock = 4;
    st.Numbering.PastSequence = 12;
    const rt::Date at = rt::MakeDate(2026, 3, 7, 21, 4, 5);
    EXPECT_EQ(AuditBlockText(st, AuditEvent::VoidAdjusted, at),
              " \r\nDate: 03-07-2026   Time: 21:04:05\r\nTransaction #: 004012     Cashier ID: CASH\r\n"
              "Computer:  REG1\r\nVoided Transaction: 004012 - Drawer Totals were ADJUSTED.\r\n");
    // The logged total is sale plus tax, 10.00 + 2.50. It is written as a bare number, without a
    // closing zero and with a blank where a minus sign would stand, hence two blanks before
    // "12.5".
    st.TransTotals.SaleTotal = Money::fromCents(1000);
    st.TransTotals.TaxTotal = Money::fromCents(250);
    EXPECT_EQ(AuditBlockText(st, AuditEvent::SaleRecorded, at),
              " \r\nDate: 03-07-2026   Time: 21:04:05\r\nTransaction #: 000130     Cashier ID: CASH\r\n"
              "Computer:  REG1\r\nSale Recorded. Transaction Total:  12.5\r\n");
    EXPECT_EQ(AuditBlockText(st, AuditEvent::NoSale, at),
              " \r\nDate: 03-07-2026   Time: 21:04:05\r\nCashier ID: CASH\r\nComputer:  REG1\r\nOpened Cash Drawer--NoSale\r\n");
    // An unknown event still gets the full heading, followed by an empty line of text, so the
    // block keeps its five lines.
    EXPECT_EQ(AuditBlockText(st, 99, at),
              " \r\nDate: 03-07-2026   Time: 21:04:05\r\nCashier ID: CASH\r\nComputer:  REG1\r\n\r\n");
    // A quick adjustment takes its code and quantity from the scratch line and has no date,
    // cashier or computer heading.
    st.SaleLine.ProductCode[kScratchLine] = "AB1";
    st.SaleLine.Quantity[kScratchLine] = Money::fromWhole(-2);
    EXPECT_EQ(AuditBlockText(st, AuditEvent::QuickAdjustLine, at), "Product Code: AB1  Adjustment: -2 \r\n");
}

TEST(AuditTrail, NothingIsWrittenWhileTheLogIsOff) {
    RegisterFolders f;
    RegisterState st;
    f.prepare(st);
    AuditLog(st, AuditEvent::NoSale);
    EXPECT_FALSE(std::filesystem::exists(f.dataFile("auditlog.txt")));
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    AuditLog(st, AuditEvent::NoSale);
    AuditLog(st, AuditEvent::AbortedTransaction);
    const std::string log = f.read("auditlog.txt");
    // Two blocks of five lines each, so the call made while the log was off has left nothing
    // behind.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 10);
}

POS_TEST_CHILD(audit_many) {
    RegisterState st;
    st.Station.DataPath = args.at(0) + "/";
    st.StationSettings.RetryCount = 3;
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    // The computer and the cashier carry the same child number, so a block put together from two
    // processes would show as a mismatch.
    st.Station.ComputerName = "STATION" + args.at(1);
    st.Cashier.EmployeeId = "C" + args.at(1);
    // Waits for the parent's "go", so the children begin writing at about the same time, however
    // long each took to start.
    testsupport::ChildHear();
    for (int i = 0; i < 200; ++i) AuditLog(st, AuditEvent::DrawerTotalsChanged);
    testsupport::ChildSay("done");
    return 0;
}

TEST(AuditTrail, FourProcessesAppendingAtOnceNeverMixTheirBlocks) {
    RegisterFolders f;
    std::vector<std::unique_ptr<testsupport::Child>> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(std::make_unique<testsupport::Child>("audit_many", std::vector<std::string>{f.data, std::to_string(i)}));
    for (auto& c : children) c->writeLine("go");
    for (auto& c : children) {
        EXPECT_EQ(c->readLine(120000), "done");
        EXPECT_EQ(c->wait(), 0);
    }
    std::istringstream in(f.read("auditlog.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // 4 processes × 200 blocks × 5 lines = 4000 lines. A lost or doubled line is caught here,
    // before the loop relies on steps of five.
    ASSERT_EQ(lines.size(), 4u * 200 * 5);
    std::map<std::string, int> blocks;
    for (size_t i = 0; i < lines.size(); i += 5) {
        // getline splits at the line feed, so the carriage return stays at the end of every line
        // compared here.
        ASSERT_EQ(lines[i], " \r");
        ASSERT_TRUE(lines[i + 1].starts_with("Date: "));
        const std::string cashier = lines[i + 2].substr(std::string("Cashier ID: C").size(), 1);
        ASSERT_EQ(lines[i + 3], "Computer:  STATION" + cashier + "\r");
        ASSERT_EQ(lines[i + 4], "Changed or Cleared Drawer Totals\r");
        ++blocks[cashier];
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blocks[std::to_string(i)], 200);
}

}  // namespace

namespace {

TEST(AuditTrail, AHeldLogOffersRetryAndCancelButNeverABoxUnderTheStoreLock) {
    RegisterStore f;
    RegisterState st;
    f.prepare(st);
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    // The log must exist beforehand, because the handle below opens it with MustExist. The text
    // also shows at the end that nothing was added.
    f.write("auditlog.txt", "before\r\n");
    int waits = 0;
    rt::ScopedWaitHook hook([&](int64_t) { ++waits; });
    ui::test::PromptScript prompts;
    {
        // Holds the log exclusively, so AuditLog cannot open it. The inner braces let go of it
        // before the file is read at the end.
        files::FileHandle other = files::FileHandle::Open(f.dataFile("auditlog.txt"), files::Access::ReadWrite,
                                                          files::Share::Exclusive, files::Create::MustExist);
        prompts.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
        AuditLog(st, AuditEvent::NoSale);
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_TRUE(prompts.shown()[0].text.ends_with("  (Audit Log)"));
        EXPECT_EQ(waits, 1003);

        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d = ws.OpenDatabase(f.dataFile("employee.mdb"));
        ws.BeginTrans();
        // Within the transaction a box would hold up the store until somebody answered it. So the
        // entry is dropped, and the number of boxes shown stays at 1.
        AuditLog(st, AuditEvent::SaleRecorded);  // given up quietly
        ws.Rollback();
        d.Close();
        EXPECT_EQ(prompts.shown().size(), 1u);
    }
    EXPECT_EQ(f.read("auditlog.txt"), "before\r\n");
}

}  // namespace
