// The keyboard register's drawer totals window opened from `Selvo`'s View menu on a drawer holding cash
// 100.00 of which 20.00 was paid out, typed into as a cashier types: the boxes in the money format, the
// box left checked, F2 refused after a change, F5 and "C&lear" with "&Undo", the boxes locked without the
// right, OK writing only what was changed onto the row as it stands, and the window on a 640 x 480 screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <array>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/touchpads.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/payments/drawers.h"
#include "register/payments/drawerwin.h"
#include "store/maker.h"
#include "tests/register/payments/drawer_clear_child.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

// Matched against the message box word for word; F2 and the Print button both refuse with this
// same text.
constexpr const char* kAdjusted =
    "Drawer totals have been adjusted. You must select OK to save these new totals before printing.";
// Searched for in the audit log by audits(), so a changed wording there would leave the count
// standing still.
constexpr const char* kChanged = "Changed or Cleared Drawer Totals";

std::string DrawerStr(const QString& s) { return s.toStdString(); }
// Looked up afresh on each call, since a key just sent may have moved the focus. Consecutive Key
// calls therefore follow the focus as a cashier's keystrokes would.
QWidget* DrawerFocus() { return QApplication::focusWidget(); }
void Key(int code) { ui::SendKey(DrawerFocus(), code); }

struct KeyboardDrawer : till::Till {
    KeyboardDrawer() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    void SetUp() override {
        // The base set-up runs first; the settings and the drawer row below are laid over what it
        // prepares.
        Till::SetUp();
        st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
        st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
        st.Settings.AuthLevels[AuthFunction::ShowDrawerTotals] = 1;
        st.Settings.AuthLevels[AuthFunction::ChangeDrawerTotals] = 5;
        // Exactly the level ChangeDrawerTotals asks for, so the boxes are open. The locked case
        // lowers it to 4, one short.
        st.Cashier.Level = 5;
        // Differs from the row's cash of 100.00 and from the 80.00 shown, so a cleared drawer
        // ($150.00) can't be mistaken for either.
        st.MiscText.DrawerCash = M("150");
        st.MiscText.UserTender1 = "Coupons";
        st.Station.MoneyFormat = "$########0.00";
        // Slot 0 is the cash and slot 12 the cash paid out. expectRow repeats these two amounts as
        // its baseline, so the two must be changed together.
        setRow({{0, "100.00"}, {12, "20.00"}});
    }

    // This station's drawer row: the slots given, the rest 0.
    void setRow(std::initializer_list<std::pair<size_t, const char*>> cells) {
        // Value-initialised, so a slot not listed is written as 0. The slot numbers are positions
        // in kDrawerColumns.
        std::array<Money, 13> amounts{};
        for (const auto& [slot, value] : cells) amounts[slot] = M(value);
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        // Removing the station's row first lets a test lay a new one at any time and still leave a
        // single row for this station; other stations' rows are not touched.
        d.Execute("DELETE FROM Drawers WHERE [Computer Name] = ?", {db::Variant(st.Station.ComputerName)});
        db::Recordset rs = d.OpenRecordset("Drawers", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Computer Name").setValue(db::Variant(st.Station.ComputerName));
        for (size_t i = 0; i < amounts.size(); ++i) rs.Fields(kDrawerColumns[i]).setValue(db::Variant(amounts[i]));
        rs.Update();
        d.Close();
    }
    // Opens the database anew on each call, so it gives what is stored at that moment and nothing
    // the window holds.
    std::array<Money, 13> row() {
        std::array<Money, 13> a{};
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM Drawers WHERE [Computer Name] = ?",
                                           {db::Variant(st.Station.ComputerName)}, db::dbOpenSnapshot);
        // An ASSERT can't be used in a function that returns a value. A missing row is recorded as
        // a failure here and the amounts come back as zeros.
        EXPECT_FALSE(rs.Eof());
        if (!rs.Eof())
            for (size_t i = 0; i < a.size(); ++i) a[i] = rs(kDrawerColumns[i]).toMoney();
        d.Close();
        return a;
    }
    // The row as it was laid, but for the slots given.
    void expectRow(std::initializer_list<std::pair<size_t, const char*>> changed) {
        // Starts from the amounts laid in SetUp, not from the last setRow. A test that lays other
        // amounts must name each slot that differs.
        std::array<Money, 13> expected{};
        expected[0] = M("100.00");
        expected[12] = M("20.00");
        for (const auto& [slot, value] : changed) expected[slot] = M(value);
        const auto stored = row();
        for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], expected[i]) << "slot " << i;
    }
    // Counts over the whole log, so a test takes the count beforehand and compares the difference.
    int audits() const {
        const std::string log = read(std::string(suite::fn::AuditLog));
        int n = 0;
        for (size_t at = log.find(kChanged); at != std::string::npos; at = log.find(kChanged, at + 1)) ++n;
        return n;
    }
    // Every text printed, one a line.
    std::string printed() const {
        // Gathers the text of all jobs recorded so far; items that are not text are skipped. A
        // test that wants only later output has to clear the jobs first.
        std::string text;
        for (const prn::RecordedJob& job : recording->jobs)
            for (const prn::RecordedPage& page : job.pages)
                for (const prn::RecordedItem& item : page.items)
                    if (const auto* t = std::get_if<prn::RecordedText>(&item)) text += t->text + "\n";
        return text;
    }
    // View "&Drawer Totals" with the window answered by `run`.
    void drawerTotals(std::function<void(Drawer&)> run) {
        // Registered before the menu click, because the window is answered while that click is
        // still being handled. Message boxes must likewise be expected before drawerTotals is
        // called, as it verifies them at the end.
        modals.Expect("Drawer", [run](QDialog& d) { run(static_cast<Drawer&>(d)); });
        cr->menuviewarray_Click(1);
        modals.verify();
        prompts.verify();
    }
    static std::string text(const QLineEdit* box) { return DrawerStr(box->text()); }
};

TEST_F(KeyboardDrawer, ShowsTheCashLessThePaidOutAndOKWithoutChangesWritesNothing) {
    const int before = audits();
    drawerTotals([](Drawer& w) {
        EXPECT_EQ(DrawerStr(w.windowTitle()), "Drawer Totals");
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command5, nullptr) << "no Erase button";
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        std::vector<std::string> captions;
        for (QPushButton* b : w.findChildren<QPushButton*>()) captions.push_back(DrawerStr(b->text()));
        EXPECT_EQ(captions, (std::vector<std::string>{"&OK", "&Cancel", "&Print", "C&lear"}));
        EXPECT_EQ(DrawerStr(w.Label1[0]->text()), "Cash:");
        EXPECT_EQ(DrawerStr(w.Label1[7]->text()), "Coupons");
        EXPECT_EQ(DrawerStr(w.Label2->text()), "Cash Paid Out:");
        EXPECT_EQ(DrawerStr(w.Label5->text()), "$20.00");
        // The box shows cash less paid out: 100.00 - 20.00 = 80.00. The stored row keeps the full
        // 100.00.
        EXPECT_EQ(text(w.Text1[0]), "$80.00");
        // The twelve boxes stand for slots 0 to 11; slot 12, the paid out, appears only in Label5.
        for (size_t i = 1; i < 12; ++i) EXPECT_EQ(text(w.Text1[i]), "$0.00") << i;
        EXPECT_FALSE(w.locked());
        ASSERT_EQ(DrawerFocus(), w.Text1[0]);
        // The whole text is selected on entry, so what the tests type replaces the amount instead
        // of being added to it.
        EXPECT_EQ(DrawerStr(w.Text1[0]->selectedText()), "$80.00");
        // Up and Down move through the boxes and the buttons; F4 erases nothing.
        Key(ui::vbKeyDown);
        EXPECT_EQ(DrawerFocus(), w.Text1[1]);
        EXPECT_EQ(DrawerStr(w.Text1[1]->selectedText()), "$0.00");
        Key(ui::vbKeyF4);
        EXPECT_EQ(text(w.Text1[1]), "$0.00");
        // The first Up returns to the cash box; the second wraps round to the last button, Clear,
        // and Down wraps back.
        Key(ui::vbKeyUp);
        Key(ui::vbKeyUp);
        EXPECT_EQ(DrawerFocus(), w.command4);
        Key(ui::vbKeyDown);
        EXPECT_EQ(DrawerFocus(), w.Text1[0]);
        EXPECT_EQ(text(w.Text1[0]), "$80.00");
        Key(ui::vbKeyReturn);
    });
    // Cash must still be 100.00 here: writing back the 80.00 shown would take the paid out off a
    // second time.
    expectRow({});
    EXPECT_EQ(audits(), before);
}

TEST_F(KeyboardDrawer, AChangeLeftRefusesF2UntilOKAndThenTheWindowOpenedAgainPrintsTheNewTotals) {
    // Typed and not yet left: F2 prints the saved totals.
    drawerTotals([this](Drawer& w) {
        Key(ui::vbKeyDown);
        // The 5 stays uncommitted while the focus is in the box, so it does not yet count as a
        // change and F2 still prints.
        ui::TypeText(DrawerFocus(), "5");
        Key(ui::vbKeyF2);
        EXPECT_EQ(recording->jobs.size(), 1u);
        EXPECT_EQ(DrawerFocus(), w.Text1[1]);
        Key(ui::vbKeyEscape);
    });
    EXPECT_NE(printed().find("$80.00"), std::string::npos) << printed();
    // Emptied so that the checks for no job, and later for exactly one, count only what follows.
    recording->jobs.clear();
    // Left, by Down, by the Print button: F2 and Print refuse, print nothing; Esc saves nothing.
    prompts.ExpectBox(kAdjusted).title("Printing Adjusted Drawer Totals").icon(ui::Icon::Information);
    prompts.ExpectBox(kAdjusted).title("Printing Adjusted Drawer Totals").icon(ui::Icon::Information);
    drawerTotals([](Drawer& w) {
        Key(ui::vbKeyDown);
        ui::TypeText(DrawerFocus(), "12.5");
        Key(ui::vbKeyDown);
        EXPECT_EQ(text(w.Text1[1]), "$12.50");
        Key(ui::vbKeyF2);
        w.Text1[3]->setFocus();
        ui::TypeText(DrawerFocus(), "4");
        EXPECT_EQ(text(w.Text1[3]), "4");
        // The click takes the focus from the box, so the 4 is checked and shown as $4.00 before
        // the refusal; afterwards the focus is on the cash box.
        ui::Click(w.command3);
        EXPECT_EQ(text(w.Text1[3]), "$4.00");
        EXPECT_EQ(DrawerFocus(), w.Text1[0]);
        Key(ui::vbKeyEscape);
    });
    EXPECT_TRUE(recording->jobs.empty());
    expectRow({});
    // Changed, then OK: only the check amount and one audit event.
    const int before = audits();
    drawerTotals([](Drawer&) {
        Key(ui::vbKeyDown);
        ui::TypeText(DrawerFocus(), "12.5");
        // Enter is pressed with the focus still in the check box, so OK has to take over the
        // amount without a separate move away.
        Key(ui::vbKeyReturn);
    });
    expectRow({{1, "12.50"}});
    EXPECT_EQ(audits(), before + 1);
    // The new window starts from the saved row with no change pending, so F2 prints again, now
    // with $12.50.
    drawerTotals([](Drawer& w) {
        EXPECT_EQ(text(w.Text1[1]), "$12.50");
        Key(ui::vbKeyF2);
        Key(ui::vbKeyEscape);
    });
    ASSERT_EQ(recording->jobs.size(), 1u);
    const std::string report = printed();
    for (const char* line : {"Drawer Totals", "Cash:", "$80.00", "Check:", "$12.50", "  (Cash Paid Out:  $20.00) "})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

TEST_F(KeyboardDrawer, F5AndClearShowTheCashAloneDisablePrintAndUndoSavesNothing) {
    const int before = audits();
    // F5 and the button must give the same result, so both run through the same checks. Neither
    // pass saves, which lets the second start from the same row.
    const std::pair<const char*, std::function<void(Drawer&)>> clears[] = {
        {"F5", [](Drawer&) { Key(ui::vbKeyF5); }},
        {"Clear", [](Drawer& w) { ui::Click(w.command4); }},
    };
    for (const auto& [how, clear] : clears) {
        SCOPED_TRACE(how);
        drawerTotals([&clear](Drawer& w) {
            Key(ui::vbKeyDown);
            ui::TypeText(DrawerFocus(), "7");
            clear(w);
            // The starting cash from MiscText.DrawerCash with nothing paid out: 150.00 - 0.00. The
            // 7 typed just before is gone too.
            EXPECT_EQ(text(w.Text1[0]), "$150.00");
            for (size_t i = 1; i < 12; ++i) EXPECT_EQ(text(w.Text1[i]), "$0.00") << i;
            EXPECT_EQ(DrawerStr(w.Label5->text()), "$0.00");
            EXPECT_FALSE(w.command3->isEnabled());
            EXPECT_EQ(DrawerStr(w.command2->text()), "&Undo");
            // Moving the focus after the clearing must not save anything either.
            Key(ui::vbKeyDown);
            ui::Click(w.command2);
        });
        expectRow({});
        EXPECT_EQ(audits(), before);
    }
    // Cleared and saved: the cash alone, as the drawer starts the day.
    drawerTotals([](Drawer&) {
        Key(ui::vbKeyF5);
        Key(ui::vbKeyReturn);
    });
    // Slot 12 is named although it is 0, because the baseline of expectRow has 20.00 there.
    expectRow({{0, "150.00"}, {12, "0"}});
    EXPECT_EQ(audits(), before + 1);
}

TEST_F(KeyboardDrawer, WithoutTheRightTheBoxesAreLockedAndClearIsRefused) {
    st.Cashier.Level = 4;
    // One refusal for F5 and one for the Clear button. Typing into a locked box is ignored without
    // a message, so no more are expected.
    const int before = audits();
    for (int refusal = 0; refusal < 2; ++refusal)
        prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
    drawerTotals([](Drawer& w) {
        EXPECT_TRUE(w.locked());
        for (QLineEdit* box : w.Text1) EXPECT_TRUE(box->isReadOnly());
        ui::TypeText(DrawerFocus(), "9");
        Key(ui::vbKeyDown);
        EXPECT_EQ(DrawerFocus(), w.Text1[1]);
        ui::TypeText(DrawerFocus(), "9");
        Key(ui::vbKeyF5);
        ui::Click(w.command4);
        EXPECT_EQ(text(w.Text1[0]), "$80.00");
        EXPECT_EQ(text(w.Text1[1]), "$0.00");
        // A refused clearing leaves the window as it was: Print stays enabled and the button still
        // reads Cancel, not Undo.
        EXPECT_TRUE(w.command3->isEnabled());
        EXPECT_EQ(DrawerStr(w.command2->text()), "&Cancel");
        Key(ui::vbKeyReturn);
    });
    expectRow({});
    EXPECT_EQ(audits(), before);
}

// The box being typed when OK is clicked is checked and saved: cleaned, shown in "########0.00" and read
// back, and an amount out of range reported and taken as 0.
TEST_F(KeyboardDrawer, TheBoxBeingTypedWhenOKIsClickedIsCheckedAndSaved) {
    struct Case {
        const char* typed;
        const char* stored;
        bool outOfRange;
    };
    // The dollar sign and comma are dropped, 12.345 is rounded to 12.35, and text without a number
    // becomes 0 without a message. Only the amount out of range brings up a box.
    for (const Case& c : {Case{"$1,234.5", "1234.50", false}, Case{"12.345", "12.35", false},
                          Case{"abc", "0", false}, Case{"10000000", "0", true}}) {
        SCOPED_TRACE(c.typed);
        // Laid again for each case, since the one before wrote slot 2. The 3.00 makes a stored 0
        // proof that the box was written.
        setRow({{0, "100.00"}, {2, "3.00"}, {12, "20.00"}});
        if (c.outOfRange) prompts.ExpectBox().title("Illegal Numeric Expression");
        drawerTotals([&c](Drawer& w) {
            w.Text1[2]->setFocus();
            ui::TypeText(DrawerFocus(), c.typed);
            ui::Click(w.command1);
        });
        expectRow({{2, c.stored}});
    }
}

// A close of the registers on another station while the window is open: OK after a change of the check
// amount keeps the clearing and writes only the check amount.
TEST_F(KeyboardDrawer, AClearingByAnotherStationMeanwhileStaysAndOnlyTheCheckAmountIsWritten) {
    setRow({{0, "100.00"}, {3, "45.00"}, {12, "20.00"}});
    drawerTotals([this](Drawer&) {
        // Run inside the handler, so the row changes after this window has loaded its amounts and
        // before OK. The exit code is checked because a failed child would leave nothing to test.
        testsupport::Child other("drawer_clear", {data});
        ASSERT_EQ(other.wait(), 0);
        Key(ui::vbKeyDown);
        ui::TypeText(DrawerFocus(), "12");
        Key(ui::vbKeyReturn);
    });
    const auto stored = row();
    EXPECT_EQ(stored[0], M("100.00"));
    EXPECT_EQ(stored[1], M("12.00"));
    // Slot 3 held 45.00 and slot 12 held 20.00 when the window opened. Writing back every amount
    // the window had loaded would bring them back; here they stay 0.
    for (size_t i = 2; i < stored.size(); ++i) EXPECT_EQ(stored[i], Money()) << "slot " << i;
}

using SmallScreenDrawer = till::OnScreenOf<KeyboardDrawer>;

TEST_F(SmallScreenDrawer, FitsA640By480ScreenWithItsRows410TwipsApart) {
    drawerTotals([](Drawer& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        for (QWidget* c : w.findChildren<QWidget*>()) {
            // Hidden children are passed over, as their position doesn't matter. A child's
            // geometry is in its parent's coordinates, hence the comparison with the parent's own
            // rect.
            if (!c->isVisibleTo(&w)) continue;
            EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << DrawerStr(c->objectName());
        }
        for (size_t i = 0; i + 1 < 12; ++i) {
            // At 15 twips to the pixel, 410 twips is about 27.3 pixels, so a row may land on 27 or
            // 28 (405 or 420 twips); the tolerance of one pixel allows for that.
            EXPECT_NEAR(ui::ToTwips(w.Text1[i + 1]->y() - w.Text1[i]->y()), 410, 15) << i;
            EXPECT_GE(w.Text1[i + 1]->y(), w.Text1[i]->geometry().bottom()) << "boxes apart";
        }
        Key(ui::vbKeyEscape);
    });
}

}  // namespace
