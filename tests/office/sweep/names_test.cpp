// The back office's doors of a name, each given every name on the disk of a whole installation: the
// accounting export's save dialog and its file, the year close's archive, the A/R maintenance's backup and
// the Print Setup's print to a file. Each name is refused in a box before the work starts, the dialog asked
// again; nothing in the folders changes. The doors met are left for the coverage test.
#include <gtest/gtest.h>

#include "common/printsetup.h"
#include "office/close/qbexport.h"
#include "office/close/utilities.h"
#include "office/documents/armaint.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/office/close/fixture.h"
#include "tests/support/sweep/names.h"

namespace {

struct NoLists : office::ARFormScreen {
    void ReleaseLists() override {}
    void BindLists() override {}
    void LetEventsRun() override {}
};

std::string Said(const std::string& path) {
    return path + " is one of the store's own files: no output is written under its name. Choose another name.";
}

class OfficeNamesTest : public OfficeTest {
protected:
    CloseScreen screen;
    NoLists arScreen;
    std::unique_ptr<sweep::Installation> disk;

    void SetUp() override {
        OfficeTest::SetUp();
        disk = std::make_unique<sweep::Installation>(tmp.path());
        st.Station.RootPath = app;
        st.Station.MessageTitle = office::kMessageTitle;
        // The registers closed, as the year close asks.
        write("Ndata.tvy", NdataBytes(0));
    }
    void TearDown() override { office::CloseOfficeDb(st); }
    void addExportDay() const {
        exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Cash]) VALUES (?, 10)",
             {db::Variant(rt::DateSerial(2026, 3, 15))});
    }
};

TEST_F(OfficeNamesTest, EveryDoorOfANameRefusesEveryNameOnTheDiskBeforeItsWork) {
    sweep::NamesMet met("office");
    // The accounting export's file, written once at a name of no one's: the door its name opens at.
    addExportDay();
    const std::string mine = (tmp.path() / "export.iif").string();
    prompts.ExpectBox(mine + " has been created.").title("Quickbooks Import File");
    st.FormArgs.QBFilePath = mine;
    EXPECT_NE(met.opens([&] { office::QBCreate(st); }), "");
    prompts.verify();
    addExportDay();

    const auto before = disk->state();
    const std::vector<sweep::NameAim> aims = disk->names();
    ASSERT_GT(aims.size(), 300u);
    for (const sweep::NameAim& a : aims) {
        SCOPED_TRACE(a.chosen);
        const auto refusedThenCancel = [&](ui::PromptKind kind, const std::string& title) {
            if (kind == ui::PromptKind::Save) prompts.ExpectSave().answer(a.chosen);
            else prompts.ExpectPrinter().answer(ui::PrinterChoice{"", 1, 1, a.chosen});
            prompts.ExpectBox(Said(a.named)).title(title).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
            if (kind == ui::PromptKind::Save) prompts.ExpectSave().cancel();
            else prompts.ExpectPrinter().cancel();
        };
        // The accounting export's save dialog.
        refusedThenCancel(ui::PromptKind::Save, "Save As");
        EXPECT_TRUE(office::utilarray_Click(st, screen, 18));
        prompts.verify();
        // Its file, at a name kept from an earlier export.
        st.FormArgs.QBFilePath = a.chosen;
        prompts.ExpectBox("Error in QBCreate. Error:  " + Said(a.named) + " 75\r\r" + a.chosen +
                          " was not created; a file that stood there keeps what it had.")
            .title(office::kMessageTitle);
        office::QBCreate(st);
        prompts.verify();
        // The year close's archive: asked after its two questions, before anything is closed.
        prompts.ExpectBox("All annual totals will be returned to zero.  Are you sure you want to close the year?")
            .answer(ui::vbYes);
        prompts.ExpectBox("To archive (save) the last month of the year, the month should be closed prior to closing "
                          "the Year.  Select 'OK' to continue closing the year, or 'Cancel' to abort function.")
            .answer(ui::vbOK);
        refusedThenCancel(ui::PromptKind::Save, "Save As");
        office::utilarray_Click(st, screen, 1);
        prompts.verify();
        // The A/R maintenance's backup of the customers.
        office::MaintenanceChoice forward;
        forward.balanceForward = true;
        forward.dateText = "1/1/2026";
        prompts.ExpectBox().buttons(ui::vbYesNoCancel).answer(ui::vbYes);
        refusedThenCancel(ui::PromptKind::Save, "Save As");
        EXPECT_FALSE(office::RunARMaintenance(st, arScreen, forward));
        prompts.verify();
        // The Print Setup's print to a file.
        prn::Printer desk(prn::QueueBackend, {});
        refusedThenCancel(ui::PromptKind::Printer, "Print");
        try {
            suite::PrintSetup(desk);
            ADD_FAILURE() << "the Print Setup was not cancelled";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::err::kCancel);
        }
        prompts.verify();
    }
    met.dialogs(prompts.shown());
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

}  // namespace
