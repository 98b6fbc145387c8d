// The back office's doors of a name, each given every name on the disk of a whole installation: the
// accounting export's save dialog and its file, the year close's archive, the A/R maintenance's backup and
// the Print Setup's print to a file. Each name is refused in a box before the work starts, the dialog asked
// again; nothing in the folders changes. The doors met are left for the coverage test.
#include <gtest/gtest.h>

#include "common/printsetup.h"
#include "office/close/qbexport.h"
#include "office/close/utilities.h"
#include "office/core/settings.h"
#include "office/dbwindow/dbmain.h"
#include "office/documents/armaint.h"
#include "office/main/main.h"
#include "office/main/menus.h"
#include "office/main/rooms.h"
#include "tests/office/sweep/office.h"
#include "office/purchasing/importwindow.h"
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

// The purchase order import's open dialog: whatever name on the disk it is given, what it reads changes
// nothing.
TEST_F(OfficeNamesTest, TheImportFileChangesNothingWhateverNameOnTheDiskItIsGiven) {
    sweep::NamesMet met("office-open");
    sweep::OpenWalkPrompts person;
    import w(st);
    w.Form_Load();
    const auto before = disk->state();
    for (const sweep::NameAim& a : disk->names()) {
        SCOPED_TRACE(a.chosen);
        person.give(a.chosen);
        w.vaBtn1_Click(0);
    }
    met.dialogs(person);
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

// Archived Data's open dialog: whatever name on the disk it is given, the grid opens it, or refuses it in a
// box, and nothing in the folders changes.
TEST_F(OfficeNamesTest, ArchivedDataChangesNothingWhateverNameOnTheDiskItIsGiven) {
    sweep::NamesMet met("office-archive");
    sweep::OpenWalkPrompts person;
    OfficeRooms rooms{st};
    office::GridDefaults(st.GridPrefs);
    const auto openArchive = [&](const std::string& name) {
        person.give(name);
        st.FormArgs.TableNumber = office::kArchiveTable;
        auto w = std::make_unique<DBMain>(st, rooms);
        w->Form_Load();
        if (w->loadfailed == 0) w->Form_Activate();
        w->close();
    };
    // The grid's preferences, which every grid window saves as it closes, saved once first.
    openArchive("");
    const auto before = disk->state();
    for (const sweep::NameAim& a : disk->names()) {
        SCOPED_TRACE(a.chosen);
        openArchive(a.chosen);
    }
    met.dialogs(person);
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

// Compact Database's "Other File...": whatever name on the disk it is given, the compaction refuses it or
// compacts a database of the person's own; nothing in the folders changes.
TEST_F(OfficeNamesTest, CompactingAnOtherFileChangesNothingWhateverNameOnTheDiskItIsGiven) {
    sweep::NamesMet met("office-compact");
    sweep::OpenWalkPrompts person;
    ui::test::ModalScript modals;
    Main window(st);
    const auto before = disk->state();
    for (const sweep::NameAim& a : disk->names()) {
        SCOPED_TRACE(a.chosen);
        person.give(a.chosen);
        modals.Expect("DatabaseChooser", [](QDialog& d) { office_sweep::Button(d, "Other &File...")->click(); });
        office::CompactDatabase(st, window);
        modals.verify();
    }
    met.dialogs(person);
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

}  // namespace
