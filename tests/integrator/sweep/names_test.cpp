// The data integrator's doors of a name, each given every name on the disk of a whole installation: the
// save dialog of a new file, the customer export's file and the quantity utilities' output. Each name is
// refused in a box before the work starts; nothing in the folders changes. The doors met are left for the
// coverage test.
#include <gtest/gtest.h>

#include "common/delimited.h"
#include "integrator/asciitest.h"
#include "integrator/exportrun.h"
#include "integrator/externalfile.h"
#include "integrator/qtyrun.h"
#include "integrator/startup.h"
#include "integrator/state.h"
#include "platform/ui/testing.h"
#include "store/maker.h"
#include "tests/support/sweep/names.h"

namespace {

struct NoExportScreen : integrator::ExportScreen {
    void ShowRecordNumber(int32_t) override {}
    void LetEventsRun() override {}
};
struct NoQtyScreen : integrator::QtyScreen {
    void ShowGathered(int32_t) override {}
    void ShowWritten(int32_t) override {}
    void LetEventsRun() override {}
};

std::string Said(const std::string& path) {
    return path + " is one of the store's own files: no output is written under its name. Choose another name.";
}

class IntegratorNamesTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    ui::test::PromptScript prompts;
    IntegratorState st;
    std::unique_ptr<sweep::Installation> disk;
    NoExportScreen exportScreen;
    NoQtyScreen qtyScreen;
    std::string scans = (tmp.path() / "scans.txt").string();

    void SetUp() override {
        store::RegisterWithLayer();
        disk = std::make_unique<sweep::Installation>(tmp.path());
        integrator::SetDataPath(st, disk->app);
        testsupport::WriteBytes(scans, "\"A1\"\r\n\"B2\"\r\n\"A1\"\r\n");
    }
    // The quantity count of the scans into `output`.
    bool countInto(const std::string& output) {
        integrator::QtyRequest r;
        r.positions = {1, 0};
        r.fieldCount = 1;
        r.outputPath = output;
        files::FileTable t;
        suite::OpenDelimited(t, scans, 1);
        return integrator::docreateqty(st, r, t, 1, qtyScreen);
    }
};

TEST_F(IntegratorNamesTest, EveryDoorOfANameRefusesEveryNameOnTheDiskBeforeItsWork) {
    sweep::NamesMet met("integrator");
    // Each output once at a name of no one's: the doors their names open at.
    const std::string mine = (tmp.path() / "customers.csv").string();
    st.ExportPath = mine;
    EXPECT_NE(met.opens([&] { integrator::ExportCustomers(st, exportScreen); }), "");
    EXPECT_NE(met.opens([&] { EXPECT_TRUE(countInto((tmp.path() / "counted.txt").string())); }), "");
    prompts.verify();

    const auto before = disk->state();
    const std::vector<sweep::NameAim> aims = disk->names();
    ASSERT_GT(aims.size(), 300u);
    for (const sweep::NameAim& a : aims) {
        SCOPED_TRACE(a.chosen);
        // The save dialog of a new file (the export's, the utilities').
        prompts.ExpectSave().answer(a.chosen);
        prompts.ExpectBox(Said(a.named)).title("Save As").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        EXPECT_EQ(integrator::ChooseNewFile(), std::nullopt);
        prompts.verify();
        // The customer export's file, and the quantity utilities' output, at a name given before.
        st.ExportPath = a.chosen;
        prompts.ExpectBox(Said(a.named) + "\rError -  75").title("Error").icon(ui::Icon::Exclamation);
        integrator::ExportCustomers(st, exportScreen);
        prompts.verify();
        prompts.ExpectBox(Said(a.named) + "\rError -  75").title("Error").icon(ui::Icon::Exclamation);
        EXPECT_FALSE(countInto(a.chosen));
        prompts.verify();
    }
    met.dialogs(prompts.shown());
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

// The open dialog of a file to read (an import's, an update's): whatever name on the disk it is given,
// what it reads changes nothing.
TEST_F(IntegratorNamesTest, TheFileToReadChangesNothingWhateverNameOnTheDiskItIsGiven) {
    sweep::NamesMet met("integrator-open");
    sweep::OpenWalkPrompts person;
    const auto before = disk->state();
    for (const sweep::NameAim& a : disk->names()) {
        SCOPED_TRACE(a.chosen);
        person.give(a.chosen);
        files::FileTable t;
        int16_t fieldCount = 0;
        integrator::OpenExternalFile(st, t, 1, fieldCount);
        t.CloseAll();
        // The ASCII test's file, read through to its end.
        person.give(a.chosen);
        asciitest test(st, nullptr);
        test.Command4_Click();
    }
    met.dialogs(person);
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

}  // namespace
