// The printer selection window over a printer object with a fixed list of installed printers: which entry
// it opens on, what OK, double-click, Enter, Cancel and Esc leave in the station's settings and the
// printer object, and the 25 printers it offers at most.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/runtime/errors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/receipts/printselect.h"
#include "register/receipts/printerselect.h"
#include "tests/register/receipts/printer_list.h"
#include "tests/support/support.h"

namespace {

using receipts_test::PrinterOver;

const std::vector<prn::PrinterInfo> kTwoOnOneName = {
    {"Office", "ipp://office", "", true}, {"Receipt", "usb://a", "", false}, {"Receipt", "/dev/ttyS0", "", false}};

// The click goes to the viewport because visualItemRect gives its rectangle in viewport
// coordinates. The row must exist and be laid out, so call this while the window is open.
void DoubleClickRow(QListWidget* list, int row) {
    ui::test::MouseDoubleClick(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// `act` has to close the window itself, as the modal handler does nothing after it. `endRow` is
// read only when `changes` is true, and must then be 0 to 3, the rows the expected tables cover.
struct CloseCase {
    const char* name;
    std::string device, port;  // the station's printer when the window opens
    int startRow;              // the entry it opens on
    std::function<void(printselect&)> act;
    bool changes;              // OK: the settings and the current printer become those of the entry
    int endRow;                // the entry chosen
};

// GoogleTest finds this by argument type and prints the case name in failure messages instead of a
// dump of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class PrintSelectClose : public ::testing::TestWithParam<CloseCase> {};

// The handler is scripted before ShowPrintSelect, which runs the window modally: the handler's
// checks and `act` happen inside that call, and the settings are compared once it has returned.
TEST_P(PrintSelectClose, StoresTheChosenEntryOnlyOnOk) {
    const CloseCase& c = GetParam();
    ui::test::ModalScript modals;
    ui::test::PromptScript prompts;
    auto printer = PrinterOver(kTwoOnOneName);
    RegisterState st;
    st.StationSettings.PrinterDevice = c.device;
    st.StationSettings.PrinterPort = c.port;
    // Read before the window opens, because the printer object's port need not be the station's:
    // SelectPrinter is not called here, and "Gone" is not in the printer list at all.
    const std::string before = printer->Port();
    modals.Expect("printselect", [&](QDialog& d) {
        auto& w = static_cast<printselect&>(d);
        EXPECT_EQ(w.windowTitle(), "Select Printer");
        // Three installed printers plus the two fixed entries make five. A wrong count leaves the
        // handler here, before item() could hand back null for a missing row.
        ASSERT_EQ(w.List1->count(), 5);
        EXPECT_EQ(w.List1->item(0)->text(), "Printer Not Selected");
        EXPECT_EQ(w.List1->item(3)->text(), "Receipt on /dev/ttyS0");
        EXPECT_EQ(w.List1->item(4)->text(), "Print to File (PDF)");
        EXPECT_EQ(w.List1->currentRow(), c.startRow);
        c.act(w);
    });
    ShowPrintSelect(st, printer.get(), nullptr);
    EXPECT_TRUE(prompts.shown().empty());
    if (!c.changes) {
        EXPECT_EQ(st.StationSettings.PrinterDevice, c.device);
        EXPECT_EQ(st.StationSettings.PrinterPort, c.port);
        EXPECT_EQ(printer->Port(), before);
        return;
    }
    // Both tables are indexed by list row. Row 4, the PDF entry, has no place in them, so a case
    // that ends there would read past the end.
    const std::string devices[] = {"Printer Not Selected", "Office", "Receipt", "Receipt"};
    const std::string ports[] = {"N/A", "ipp://office", "usb://a", "/dev/ttyS0"};
    EXPECT_EQ(st.StationSettings.PrinterDevice, devices[c.endRow]);
    EXPECT_EQ(st.StationSettings.PrinterPort, ports[c.endRow]);
    // "Printer Not Selected" is no installed printer: the current one stays.
    EXPECT_EQ(printer->Port(), c.endRow == 0 ? before : ports[c.endRow]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSelectClose,
    ::testing::Values(
        CloseCase{"GonePrinterOkStoresNotSelected", "Gone", "usb://gone", 0, [](printselect& w) { w.command1->click(); },
                  true, 0},
        CloseCase{"SameNamePicksThePortThatMatches", "Receipt", "/dev/ttyS0", 3,
                  [](printselect& w) { ui::SendKey(w.List1, ui::vbKeyReturn); }, true, 3},
        CloseCase{"EnterAfterTheUpArrow", "Receipt", "/dev/ttyS0", 3,
                  [](printselect& w) {
                      w.Tnumber1[1]->click();
                      EXPECT_EQ(w.List1->currentRow(), 2);
                      ui::SendKey(w.List1, ui::vbKeyReturn);
                  },
                  true, 2},
        CloseCase{"DownArrowStopsAtTheLast", "Receipt", "usb://a", 2,
                  [](printselect& w) {
                      // From row 2 the four clicks give 3, 4, 4, 4. One step up then lands on row
                      // 3, which shows the extra clicks were not counted, and OK takes /dev/ttyS0
                      // without asking for a PDF file.
                      for (int i = 0; i < 4; ++i) w.Tnumber1[0]->click();
                      EXPECT_EQ(w.List1->currentRow(), 4);
                      w.Tnumber1[1]->click();
                      w.command1->click();
                  },
                  true, 3},
        CloseCase{"DoubleClickTakesTheEntry", "Office", "ipp://office", 1,
                  [](printselect& w) { DoubleClickRow(w.List1, 2); }, true, 2},
        CloseCase{"CancelChangesNothing", "Receipt", "usb://a", 2,
                  [](printselect& w) {
                      // Another entry is selected first, so that there is a choice for Cancel to
                      // drop.
                      w.List1->setCurrentRow(3);
                      w.command2->click();
                  },
                  false, 0},
        CloseCase{"EscapeChangesNothing", "Gone", "usb://gone", 0,
                  [](printselect& w) {
                      w.List1->setCurrentRow(1);
                      ui::SendKey(w.List1, ui::vbKeyEscape);
                  },
                  false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Thirty installed printers give 1 + 25 + 1 = 27 rows. Numbering starts at 1 so that row n holds
// Pn, and the PDF entry follows P25 at row 26.
TEST(PrintSelect, OffersTheFirst25Printers) {
    std::vector<prn::PrinterInfo> thirty;
    for (int i = 1; i <= 30; ++i) thirty.push_back({"P" + std::to_string(i), "usb://" + std::to_string(i), "", i == 1});
    auto printer = PrinterOver(thirty);
    RegisterState st;
    st.StationSettings.PrinterDevice = "P26";  // beyond the list: entry 0
    st.StationSettings.PrinterPort = "usb://26";
    printselect w(st, printer.get());
    ASSERT_EQ(w.List1->count(), 27);
    EXPECT_EQ(w.List1->item(25)->text(), "P25 on usb://25");
    EXPECT_EQ(w.List1->item(26)->text(), "Print to File (PDF)");
    // Devices() and Ports() run parallel to the rows, fixed entries included, so index 25 is P25
    // in the list and in the ports alike.
    EXPECT_EQ(w.Devices().size(), 27u);
    EXPECT_EQ(w.Ports()[25], "usb://25");
    EXPECT_EQ(w.List1->currentRow(), 0);
}

// "Print to File (PDF)" with a file in a folder that does not exist: a box refuses it and the list stays
// open, the station's printer unchanged; a file in a folder that exists is then taken.
TEST(PrintSelect, APdfFileInAFolderThatIsNotThereIsRefusedWhenChosen) {
    testsupport::TempDir tmp;
    ui::test::ModalScript modals;
    ui::test::PromptScript prompts;
    // With no installed printers the PDF entry moves up to row 1, directly after "Printer Not
    // Selected".
    auto printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    RegisterState st;
    st.StationSettings.PrinterDevice = "Printer Not Selected";
    st.StationSettings.PrinterPort = "N/A";
    const std::string gone = tmp / "gone";
    modals.Expect("printselect", [&](QDialog& d) {
        auto& w = static_cast<printselect&>(d);
        w.List1->setCurrentRow(1);
        // Both answers are scripted before the click, since click() runs the whole exchange, file
        // choice and refusal, before it returns.
        prompts.ExpectSave().answer(gone + "/receipt.pdf");
        prompts.ExpectBox("The folder " + gone + " does not exist.  Choose a PDF file in a folder that exists.")
            .title("Print to File (PDF)")
            .icon(ui::Icon::Exclamation);
        w.command1->click();
        // The refused round is checked by itself here, before the second file choice is scripted.
        prompts.verify();
        EXPECT_TRUE(w.isVisible()) << "the list stays open";
        EXPECT_EQ(st.StationSettings.PrinterDevice, "Printer Not Selected");
        EXPECT_TRUE(printer->Current().outputFile.empty());
        prompts.ExpectSave().answer(tmp / "receipt.pdf");
        w.command1->click();
    });
    ShowPrintSelect(st, printer.get(), nullptr);
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Print to File (PDF)");
    // The port holds the full path of the file, although windows show only its name.
    EXPECT_EQ(st.StationSettings.PrinterPort, tmp / "receipt.pdf");
    EXPECT_EQ(printer->Port(), tmp / "receipt.pdf");
}

// "Printer Not Selected" chosen while a PDF file takes the receipts: the file stops taking them at once and
// the printer the register starts with is current again (the default one, or none on a station without).
TEST(PrintSelect, NotSelectedAfterAPdfFileTakesEffectAtOnce) {
    testsupport::TempDir tmp;
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "a default printer" : "no printer");
        ui::test::ModalScript modals;
        ui::test::PromptScript prompts;
        auto rec = std::make_shared<prn::Recording>();
        std::vector<prn::PrinterInfo> list;
        if (installed) list = kTwoOnOneName;
        // An entry with an output file gets the real queue backend, so a PDF still in use could
        // really be written; other printers go to the recording, where the delivered jobs can be
        // counted.
        prn::Printer printer(
            [rec](const prn::PrinterInfo& p) -> std::unique_ptr<prn::Backend> {
                if (!p.outputFile.empty()) return prn::QueueBackend(p);
                return std::make_unique<prn::RecordingBackend>(rec);
            },
            list);
        RegisterState st;
        // Each pass has its own file name, so the check at the end of one cannot be met or spoiled
        // by the other.
        const std::string pdf = tmp / (installed ? "a.pdf" : "b.pdf");
        st.StationSettings.PrinterDevice = "Print to File (PDF)";
        st.StationSettings.PrinterPort = pdf;
        // Makes the stored PDF file the current printer, as at start-up. Without this step the
        // printer object would not be on the file and there would be nothing to switch away from.
        SelectPrinter(st, printer);
        ASSERT_EQ(printer.Port(), pdf);
        modals.Expect("printselect", [](QDialog& d) {
            auto& w = static_cast<printselect&>(d);
            w.List1->setCurrentRow(0);
            w.command1->click();
        });
        ShowPrintSelect(st, &printer, nullptr);
        EXPECT_EQ(st.StationSettings.PrinterDevice, "Printer Not Selected");
        EXPECT_TRUE(printer.Current().outputFile.empty());
        EXPECT_EQ(printer.DeviceName(), installed ? "Office" : "");
        // Printing proves which printer is current. With a default printer one job reaches the
        // recording; with none, error 482 is expected. The check on `installed` in each branch
        // fails the pass that takes the wrong one.
        try {
            printer.Print("Drawer Totals");
            printer.EndDoc();
            EXPECT_TRUE(installed);
            EXPECT_EQ(rec->Delivered().size(), 1u);
        } catch (const rt::RuntimeError& e) {
            EXPECT_FALSE(installed);
            EXPECT_EQ(e.number(), 482);
        }
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// The colour is set before the window is constructed, and the buttons are read without showing it,
// so construction alone has to apply it.
TEST(PrintSelect, ArrowsWearTheFunctionKeyColour) {
    auto printer = PrinterOver(kTwoOnOneName);
    RegisterState st;
    st.TouchSettings.FunctionKeyColour = 0x123456;
    printselect w(st, printer.get());
    for (ui::ColorButton* b : w.Tnumber1) EXPECT_EQ(b->backColor(), 0x123456);
}

}  // namespace
