// The register's door of a name, given every name on the disk of a whole installation: the PDF file the
// printer selection asks for. Each name is refused in a box, the dialog asked again, and the station's
// printer unchanged; nothing in the folders changes. The door met is left for the coverage test.
#include <gtest/gtest.h>

#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/ui/testing.h"
#include "register/receipts/printselect.h"
#include "tests/support/sweep/names.h"

namespace {

TEST(RegisterNames, ThePdfFileOfThePrinterSelectionRefusesEveryNameOnTheDisk) {
    testsupport::TempDir tmp;
    ui::test::PromptScript prompts;
    const sweep::Installation disk(tmp.path());
    sweep::NamesMet met("register");
    prn::Printer printer(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    RegisterState st;
    st.StationSettings.PrinterDevice = "Printer Not Selected";
    st.StationSettings.PrinterPort = "N/A";
    printselect w(st, &printer);
    const auto before = disk.state();
    const std::vector<sweep::NameAim> aims = disk.names();
    ASSERT_GT(aims.size(), 300u);
    for (const sweep::NameAim& a : aims) {
        SCOPED_TRACE(a.chosen);
        w.List1->setCurrentRow(w.List1->count() - 1);
        ASSERT_EQ(w.List1->currentItem()->text(), "Print to File (PDF)");
        prompts.ExpectSave().answer(a.chosen);
        prompts.ExpectBox(a.named +
                          " is one of the store's own files: no output is written under its name. Choose another name.")
            .title("Print to File (PDF)")
            .icon(ui::Icon::Exclamation)
            .buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        w.command1->click();
        prompts.verify();
        EXPECT_EQ(st.StationSettings.PrinterDevice, "Printer Not Selected");
        EXPECT_TRUE(printer.Current().outputFile.empty());
    }
    met.dialogs(prompts.shown());
    EXPECT_EQ(disk.changed(before), std::vector<std::string>{});
}

}  // namespace
