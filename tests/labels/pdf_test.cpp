// A label sheet on a machine without a printer: the printer error says where to choose a PDF file, and
// after "Print to File (PDF)" in the editor's Print Setup the sheet lands whole in that file, every code
// scanning as itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/printchoice.h"
#include "labels/barcode.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/labels/editor_fixture.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/print_server.h"

namespace labeltest {
namespace {

class PdfSheet : public Editor {
protected:
    prn::Printer desk{prn::QueueBackend, {}};  // what the program makes where CUPS has no printer

    ~PdfSheet() override {
        if (w) w->Unload();
        w.reset();  // before the printer it was given
    }
    void openOn(Sheet sheet) {
        st.PrintMedia = sheet == Sheet::Up80 ? 4 : 1;
        if (sheet == Sheet::Up80)
            w = std::make_unique<Form80>(st, screen, desk);
        else
            w = std::make_unique<Form1>(st, screen, desk);
        w->Form_Load();
        ASSERT_TRUE(ui::ShowActive(*w));
        focus(w->Text1);
    }
    static std::string Code(int i) { return "LBL-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1); }
};

TEST_F(PdfSheet, AThirtyUpSheetGoesIntoThePdfFileChosenInPrintSetupWithEveryCodeScanning) {
    openOn(Sheet::Up30);
    store(Code(0), "TOP 1");
    suite::TakeUpPrinterChoice(st, desk, suite::kLabelPrintSetup);  // as the program takes up its printer
    prompts.ExpectBox("Printer error: no printer is installed. To print into a PDF file instead, choose \"Print to "
                      "File (PDF)\" in File > Print Setup. in Print30labels. (ERROR:  482)")
        .title("Print Error");
    ui::Click(w->Command3);
    EXPECT_EQ(label(0).Code, Code(0)) << "the failed sheet keeps its page";

    const std::string pdf = (tmp.path() / "shelf labels.pdf").string();
    prompts.ExpectPrinter().answer(ui::PrinterChoice{"", 1, 1, pdf});
    w->printsetup_Click();
    EXPECT_EQ(desk.DeviceName(), "Print to File (PDF)");
    EXPECT_EQ(desk.Port(), pdf);

    for (int i = 1; i < 29; ++i) store(Code(i), "TOP " + std::to_string(i + 1));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    prompts.ExpectBox(" You have reached the 30th label, do you want to Print?").answer(ui::vbYes);
    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
    store(Code(29), "TOP 30");

    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    const std::vector<std::string> cells = testsupport::PdfCells(pdf);
    auto has = [&](const std::string& text) { return std::find(cells.begin(), cells.end(), text) != cells.end(); };
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(has("TOP " + std::to_string(i + 1))) << i;
        EXPECT_TRUE(has(labels::Code39ReadableText(Code(i)))) << i;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(Code(i));
    EXPECT_EQ(testsupport::ScanPdfPage(pdf, (tmp.path() / "scan").string()), expected);

    // The program ends and starts again: the file is still its printer, and no earlier file is replaced.
    ASSERT_TRUE(suite::KeepPrinterChoice(st, desk, suite::kLabelPrintSetup));
    prn::Printer again{prn::QueueBackend, {}};
    suite::TakeUpPrinterChoice(st, again, suite::kLabelPrintSetup);
    EXPECT_EQ(again.DeviceName(), "Print to File (PDF)");
    EXPECT_EQ(again.Port(), pdf);
    EXPECT_FALSE(again.Current().replaceOutputFile);
}

// The sheet's file on a disk that fills up: the sheet was not printed, so the error says so with the reason,
// nothing stays under the chosen name, the page keeps its labels and no "Clear All Labels?" is asked; with
// room again the same sheet goes into the file whole.
TEST_F(PdfSheet, ASheetOnAFullDiskIsToldAndKeepsItsLabels) {
    openOn(Sheet::Up30);
    const std::string pdf = (tmp.path() / "shelf labels.pdf").string();
    desk.SetCurrent(prn::PdfFilePrinter(pdf, false));
    for (int i = 0; i < 29; ++i) store(Code(i), "TOP " + std::to_string(i + 1));
    prompts.ExpectBox(" You have reached the 30th label, do you want to Print?").answer(ui::vbYes);
    prompts.ExpectBox("Printer error: the job was not printed into the file " + pdf +
                      " (no space left on device) in Print30labels. (ERROR:  482)")
        .title("Print Error");
    prn::QtBackend::SetRoomForTests(0);
    store(Code(29), "TOP 30");
    prn::QtBackend::SetRoomForTests(-1);
    prompts.verify();
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            if (e.path().filename().string().rfind("shelf labels", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }());
    EXPECT_EQ(label(29).Code, Code(29)) << "the failed sheet keeps its page";

    prompts.ExpectBox(" Do You Want To Clear All Labels?").answer(ui::vbNo);
    ui::Click(w->Command3);
    prompts.verify();
    const std::vector<std::string> cells = testsupport::PdfCells(pdf);
    EXPECT_NE(std::find(cells.begin(), cells.end(), "TOP 30"), cells.end());
}

// Through the test's own print server: a sheet for a laser queue that refuses jobs, or that was deleted since
// it was chosen, was not printed: the error gives the queue's reason, the page keeps its labels and no "Clear
// All Labels?" is asked; the receipt queue (the server's default) gets nothing.
TEST_F(PdfSheet, ASheetForAQueueThatRefusesOrIsGoneIsToldAndKeepsItsLabels) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    ASSERT_TRUE(server.AddLaserQueue("Laser"));
    ASSERT_TRUE(server.AddRawQueue("Receipt"));
    ASSERT_TRUE(server.MakeDefault("Receipt"));
    openOn(Sheet::Up30);
    desk.SetPrinters(prn::InstalledPrinters());
    for (const prn::PrinterInfo& info : desk.Printers())
        if (info.deviceName == "Laser") desk.SetCurrent(info);
    ASSERT_EQ(desk.DeviceName(), "Laser");
    store(Code(0), "TOP 1");
    ASSERT_TRUE(server.Reject("Laser"));
    prompts.ExpectBox("Printer error: the printer Laser did not take the job (Destination \"Laser\" is not accepting "
                      "jobs.) in Print30labels. (ERROR:  482)")
        .title("Print Error");
    ui::Click(w->Command3);
    prompts.verify();
    EXPECT_EQ(label(0).Code, Code(0)) << "the sheet not printed keeps its page";
    ASSERT_TRUE(server.Remove("Laser"));
    prompts.ExpectBox("Printer error: the printer Laser is not installed in Print30labels. (ERROR:  482)")
        .title("Print Error");
    ui::Click(w->Command3);
    prompts.verify();
    EXPECT_EQ(label(0).Code, Code(0)) << "the sheet not printed keeps its page";
    EXPECT_EQ(server.Jobs("Receipt").size(), 0u);
}

}  // namespace
}  // namespace labeltest
