// The close window on the temporary store: its choices loaded from sysdef.tvy, Cancel and Escape, and OK.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/filenames.h"
#include "common/sysdef.h"
#include "platform/ui/keycodes.h"
#include "register/core/numbering.h"
#include "register/payments/regclosewin.h"
#include "tests/register/payments/station.h"

namespace fs = std::filesystem;

namespace {

// Runs the close window against a temporary store and checks what each way out of it leaves on
// disk. A test first puts known choices into the settings file, then queues a script for the modal
// window, and only then calls ShowRegClose, because the script is what presses the buttons while
// that call runs. Afterwards the tests compare the settings, the day's cash, the report file or
// the recorded print jobs with what was there before.
struct CloseWindow : payments_test::Station {
    fs::path sysdef() const { return fs::path(data) / std::string(suite::fn::SysDef); }
    // A missing report gives an empty string, so comparing with "" shows that no report text was
    // written.
    std::string dmsr() const {
        const fs::path f = fs::path(data) / "DMSR.TXT";
        return fs::exists(f) ? testsupport::ReadBytes(f) : std::string();
    }
    // The last argument of CloseSysDefs picks the direction: 1 stores the record, as here, and 0
    // loads it, as at the end of the OK test.
    void choices(int16_t report, int16_t drawers, int16_t products) {
        CloseOptionsRecord o{report, drawers, products};
        CloseSysDefs(st, o, 1);
    }
    Money dayCash() {
        db::Database d = open("Sales.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT [Current] FROM [sales] WHERE [Record] = 1", db::dbOpenSnapshot);
        Money m = rs.Fields(0).Value().moneyOr(Money());
        d.Close();
        return m;
    }
    void setDayCash() {
        db::Database d = open("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = 40 WHERE [Record] = 1");
        d.Close();
    }
};

TEST_F(CloseWindow, ItShowsTheSavedChoicesAndAChoiceOutOfRangeAsNoReport) {
    struct Case {
        int16_t report, drawers, products;
        int checked;
    };
    // Reports 7 and -1 have no button of their own, so button 0 is expected. Drawers 3 still ticks
    // its box, since anything but 0 counts as on.
    for (const Case c : {Case{1, 1, 0, 1}, Case{2, 0, 1, 2}, Case{7, 0, 0, 0}, Case{-1, 3, 0, 0}}) {
        choices(c.report, c.drawers, c.products);
        modals.Expect("regclose", [&](QDialog& d) {
            auto& w = static_cast<RegClose&>(d);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Option1[static_cast<size_t>(i)]->isChecked(), i == c.checked);
            EXPECT_EQ(w.Check1->isChecked(), c.drawers != 0);
            EXPECT_EQ(w.Check2->isChecked(), c.products != 0);
            EXPECT_EQ(w.windowTitle().toStdString(), "Close Registers");
            EXPECT_TRUE(w.Command2->isHidden());
            w.command1_Click(1);
        });
        ShowRegClose(st, devices, nullptr);
        modals.verify();
    }
}

TEST_F(CloseWindow, CancelEscapeAndCancelAtTheFirstBoxChangeNothing) {
    // A non-zero amount is needed here: with 0 in the row, a wrongly cleared day would look
    // untouched.
    setDayCash();
    choices(1, 1, 1);
    const std::string settings = testsupport::ReadBytes(sysdef());
    modals.Expect("regclose", [](QDialog& d) { static_cast<RegClose&>(d).command1_Click(1); });
    ShowRegClose(st, devices, nullptr);
    modals.Expect("regclose", [](QDialog& d) {
        auto& w = static_cast<RegClose&>(d);
        int key = ui::vbKeyEscape;
        w.Form_KeyPress(key);
    });
    ShowRegClose(st, devices, nullptr);
    modals.Expect("regclose", [this](QDialog& d) {
        auto& w = static_cast<RegClose&>(d);
        // The choice moves from 1 to 2 before the refused OK, so the byte comparison below also
        // proves that a refused close does not save it.
        w.Option1[2]->setChecked(true);
        prompts.ExpectBox("Closing the register will clear (return to zero) the daily sales totals.  ")
            .title("Closing Register")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKCancel)
            .answer(ui::vbCancel);
        w.command1_Click(0);
        EXPECT_TRUE(w.isVisible());  // the window stays
        w.command1_Click(1);
    });
    ShowRegClose(st, devices, nullptr);
    modals.verify();
    EXPECT_EQ(testsupport::ReadBytes(sysdef()), settings);
    EXPECT_EQ(dmsr(), "");
    EXPECT_EQ(dayCash(), Money::fromWhole(40));
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(CloseWindow, OKClosesTheDayAndTheWindow) {
    FromDisk(st);
    setDayCash();
    // Report 0 is stored first, so the 1 read back at the end can only come from the button chosen
    // in the window.
    choices(0, 0, 0);
    modals.Expect("regclose", [this](QDialog& d) {
        auto& w = static_cast<RegClose&>(d);
        w.Option1[1]->setChecked(true);
        prompts.ExpectBox("Closing the register will clear (return to zero) the daily sales totals.  ").answer(ui::vbOK);
        prompts.ExpectBox("Register Closed - Daily Sales Totals Cleared.").title("Close Register");
        int key = ui::vbKeyReturn;
        w.Form_KeyPress(key);
        EXPECT_FALSE(w.isVisible());
    });
    ShowRegClose(st, devices, nullptr);
    modals.verify();
    EXPECT_EQ(dayCash(), Money());
    // The date comes from the clock the station fixes at 13 December 2026, not from the day the
    // test runs.
    EXPECT_NE(dmsr().find("MASTER SALES REPORT - Sunday, December 13, 2026"), std::string::npos);
    ASSERT_EQ(recording->Delivered().size(), 1u);  // the 40-column report
    CloseOptionsRecord saved;
    CloseSysDefs(st, saved, 0);
    EXPECT_EQ(saved.ReportChoice, 1);
}

}  // namespace
