// The comparison window, its report options and the quantity utility windows: a report from the file to
// the viewer, the options kept in rdiopts.tvy, and the utilities' checks and output.
#include <gtest/gtest.h>

#include <filesystem>

#include "integrator/comparewin.h"
#include "integrator/qtywin.h"
#include "platform/runtime/dates.h"
#include "platform/ui/captions.h"
#include "tests/integrator/fixture.h"

namespace {

// Drives the comparison window, its report options dialog and the quantity utility windows by
// calling their click handlers directly, with no user at the screen. Each expected box or file
// dialog is scripted before the click that raises it, and modal dialogs are worked from inside a
// scripted callback. Results are then read from the window, from the shared state in st and from
// the bytes of the files written.
class CompareWindow : public IntegratorTest {
protected:
    ui::test::ModalScript modals;
    std::vector<std::string> opened;
    // Stands in for the program that would show the report: it records the path and reports
    // success, so nothing is launched.
    dev::FileOpener opener = [this](const std::string& path) {
        opened.push_back(path);
        return true;
    };

    // Setting text from code moves no focus, so the lost-focus handler is called by hand after it.
    template <class W>
    void setPosition(W& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
    template <class W>
    void openFile(W& w, const std::string& path) {
        prompts.ExpectOpen().answer(path);
        w.Command1_Click(0);
    }
};

TEST_F(CompareWindow, AReportRunsWithoutTheMarkerQuestionAndOpensOnYes) {
    rt::SetClock(rt::MakeDate(2002, 3, 15, 14, 5, 9));
    st.QtyFormat = "#####0.00";
    addProduct("A1", "One", Money::fromWhole(1));
    // One pass answers Yes and the other No; the single path in opened at the end shows that only
    // Yes opens the report.
    for (int answer : {ui::vbYes, ui::vbNo}) {
        compareInv w(st, opener, nullptr);
    EXPECT_EQ(ui::CutCaptions(w), std::vector<std::string>{});
        prompts.ExpectBox("Must open external file before continuing!")
            .icon(ui::Icon::Critical)
            .title("Compare Inventory Utility");
        setPosition(w, 0, "1");
        setPosition(w, 1, "2");
        w.Command1_Click(1);
        openFile(w, file("count.txt", "A1,4\r\n"));
        prompts.ExpectBox("Your Inventory Report is available in:  " + data +
                          "InvReprt.txt\rYou may use Windows Notepad or Windows Wordpad to veiw/print it.\r\rDo you "
                          "want to see it now?")
            .buttons(ui::vbYesNo)
            .icon(ui::Icon::None)
            .title("Compare Inventory Utility")
            .answer(answer);
        w.Command1_Click(1);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(w.Label5->isEnabled());
        EXPECT_TRUE(w.Label10->isEnabled());
    }
    // The fixed clock outlives the window, so it is put back before the test ends.
    rt::ResetClock();
    EXPECT_EQ(opened, std::vector<std::string>{data + "InvReprt.txt"});
}

TEST_F(CompareWindow, ReportOptionsKeepTheMarkerAsItWasRead) {
    // The values select Option1[1] and Option2[0]; the third, 2, has no choice made for it here
    // and must come back unchanged. Choosing Option1[2] and Option2[1] therefore writes 2, 1, 2.
    st.ReportOptions = {1, 0, 2};
    compareInv w(st, opener, nullptr);
    modals.Expect("reportoptions", [](QDialog& d) {
        auto& o = static_cast<reportoptions&>(d);
        EXPECT_TRUE(o.Option1[1]->isChecked());
        EXPECT_TRUE(o.Option2[0]->isChecked());
        EXPECT_FALSE(o.Label2->isVisibleTo(&o));
        EXPECT_FALSE(o.Frame3->isVisibleTo(&o));
        o.Option1[2]->setChecked(true);
        o.Option2[1]->setChecked(true);
        o.Command1_Click();
    });
    w.Command1_Click(3);
    EXPECT_EQ(testsupport::ReadBytes(data + "rdiopts.tvy"), " 2 \r\n 1 \r\n 2 \r\n");
    modals.Expect("reportoptions", [](QDialog& d) {
        auto& o = static_cast<reportoptions&>(d);
        EXPECT_EQ(ui::CutCaptions(o), std::vector<std::string>{});
        // This choice would make Scope 0, but leaving through Command2 drops it, so Scope stays 2.
        o.Option1[0]->setChecked(true);
        o.Command2_Click();
    });
    w.Command1_Click(3);
    EXPECT_EQ(st.ReportOptions.Scope, 2);
    EXPECT_EQ(st.ReportOptions.ShowEqual, 1);
}

TEST_F(CompareWindow, TheQuantityUtilitiesCheckThenWriteANewFile) {
    makeqty w(st, integrator::QtyUtility::Combine, nullptr);
    EXPECT_EQ(ui::CutCaptions(w), std::vector<std::string>{});
    EXPECT_EQ(w.Text1[0]->text().toStdString(), "1");
    EXPECT_EQ(w.Text1[1]->text().toStdString(), "2");
    const std::string title = "ASCII Utility - Combine Duplicate Records";
    prompts.ExpectBox("Must open existing database!").icon(ui::Icon::Critical).title(title);
    w.Command1_Click(2);
    // A occurs twice, 2 + 3.5 = 5.5, and B once, so three records read become two written; Label6
    // and Label7 show those counts.
    openFile(w, file("scans.txt", "A,2\r\nB,1\r\nA,3.5\r\n"));
    prompts.ExpectBox("Must first select the 'Save New Database As...' button, then provide a Path\\File Name for the "
                      "new database.")
        .title(title);
    w.Command1_Click(2);
    const std::string output = tmp / "new.txt";
    // The refused clicks must have created nothing, and the bytes read later can then only come
    // from this run.
    ASSERT_FALSE(std::filesystem::exists(output));
    prompts.ExpectSave().answer(output);
    w.Command1_Click(1);
    EXPECT_EQ(w.outputPath(), output);
    prompts.ExpectBox(output + " Completed.").icon(ui::Icon::Information).title(title);
    w.Command1_Click(2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(testsupport::ReadBytes(output), "\"A\",5.5\r\n\"B\",1\r\n");
    EXPECT_EQ(w.Label6->text().toStdString(), "3");
    EXPECT_EQ(w.Label7->text().toStdString(), "2");

    makeqty create(st, integrator::QtyUtility::Create, nullptr);
    // Create has no second position box, so index 1 is null and must not be passed to setPosition.
    EXPECT_EQ(create.Text1[1], nullptr);
    openFile(create, file("codes.txt", "A\r\nB\r\nA\r\n"));
    // The Combine output is still at this path, so the final check also shows its rows replaced.
    // With no quantities in the input, each code gets its number of occurrences: A 2, B 1.
    prompts.ExpectSave().answer(output);
    create.Command1_Click(1);
    prompts.ExpectBox(output + " Completed.").title("Create Quantity Fields");
    create.Command1_Click(2);
    EXPECT_EQ(testsupport::ReadBytes(output), "\"A\",2\r\n\"B\",1\r\n");
}

}  // namespace
