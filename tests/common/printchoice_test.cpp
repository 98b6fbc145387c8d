// The printer a Print Setup chose, kept in the station's printers.ini and taken up by the next run: a PDF
// file (whose jobs then replace nothing), an installed printer other than the default, or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/printchoice.h"
#include "common/suitestate.h"
#include "platform/print/printers.h"
#include "platform/print/recording.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

namespace {

const std::vector<prn::PrinterInfo> kInstalled = {{"Office", "ipp://office", "", true}, {"Laser", "ipp://laser", "", false}};

std::unique_ptr<prn::Printer> Installed() {
    auto rec = std::make_shared<prn::Recording>();
    return std::make_unique<prn::Printer>(
        [rec](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
            return std::make_unique<prn::RecordingBackend>(rec);
        },
        kInstalled);
}

struct KeptCase {
    const char* name;
    prn::PrinterInfo chosen;
    std::string lines;       // what printers.ini holds for the office afterwards
    std::string device, port;  // the printer the next run starts on
};

TEST(PrinterChoice, IsKeptForTheStationAndTakenUpByTheNextRun) {
    testsupport::TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "POSDATA");
    suite::SuiteState st;
    st.Station.AppPath = tmp.str();
    const std::string ini = tmp / "POSDATA/printers.ini";
    const std::string pdf = tmp / "reports/day end.pdf";
    testsupport::WriteBytes(ini, "pellum.device=Laser\r\n");
    const KeptCase cases[] = {
        {"a PDF file", prn::PdfFilePrinter(pdf), "office.device=Print to File (PDF)\r\noffice.file=" + pdf + "\r\n",
         "Print to File (PDF)", pdf},
        {"an installed printer", kInstalled[1], "office.device=Laser\r\n", "Laser", "ipp://laser"},
        {"the default printer", kInstalled[0], "", "Office", "ipp://office"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = Installed();
        printer->SetCurrent(c.chosen);
        ASSERT_TRUE(suite::KeepPrinterChoice(st, *printer, suite::kOfficePrintSetup));
        EXPECT_EQ(testsupport::ReadBytes(ini), "pellum.device=Laser\r\n" + c.lines) << "the label program's line stays";

        auto next = Installed();
        suite::TakeUpPrinterChoice(st, *next, suite::kOfficePrintSetup);
        EXPECT_EQ(next->DeviceName(), c.device);
        EXPECT_EQ(next->Port(), c.port);
        EXPECT_FALSE(next->Current().replaceOutputFile && !next->Current().outputFile.empty())
            << "a kept file's jobs replace nothing";
        EXPECT_EQ(next->SetupPlace(), "File > Print Setup");
    }
}

// No choice kept: the default printer. A kept printer that is no longer installed stays the choice, its
// jobs going to its own queue (where the print system says it is gone), never to the default printer.
TEST(PrinterChoice, AChoiceOfAPrinterNoLongerInstalledStaysThatPrinter) {
    testsupport::TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "POSDATA");
    suite::SuiteState st;
    st.Station.AppPath = tmp.str();
    const struct {
        const char* bytes;
        const char* device;
    } rows[] = {{"", "Office"}, {"office table window.device=Gone Printer\r\n", "Gone Printer"}};
    for (const auto& r : rows) {
        if (*r.bytes) testsupport::WriteBytes(tmp / "POSDATA/printers.ini", r.bytes);
        auto printer = Installed();
        suite::TakeUpPrinterChoice(st, *printer, suite::kTableWindowPrintSetup);
        EXPECT_EQ(printer->DeviceName(), r.device) << r.bytes;
        EXPECT_EQ(printer->Current().QueueName(), r.device) << r.bytes;
        EXPECT_EQ(printer->SetupPlace(), "the table window's File > Print Setup");
    }
}

// printers.ini grown to 64 GB (a sparse file) or a FIFO at its name: never read into memory or waited on. The
// program starts on its default printer, a choice made then is not kept (its box says so, and why), and the
// file stays as it was.
// A file not whole gives no choice, told naming the file; a station whose setups keep nothing keeps a
// remark line, never an empty file.
TEST(PrinterChoice, AFileNotWholeIsToldAndTheDefaultPrinterStays) {
    ui::test::PromptScript prompts;
    testsupport::TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "POSDATA");
    suite::SuiteState st;
    st.Station.AppPath = tmp.str();
    const std::string ini = tmp / "POSDATA/printers.ini";
    const struct {
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"", "it is empty"},
        {"office.device=Print to File (PDF)\r\noffice.file=/srv/rep", "its last line is cut short (it ends without its line break)"},
        {"office.device=Laser\r\n\x93\x11\r\n", "its line 2 is no choice (a name, \"=\" and a value)"},
        {std::string("office.device=La\0ser\r\n", 22), "it holds a zero byte"},
    };
    for (const auto& c : cases) {
        testsupport::WriteBytes(ini, c.bytes);
        auto printer = Installed();
        prompts.ExpectBox(ini + " is damaged: " + c.problem +
                          ".  It has been left as it is.\n\nThe printer chosen in File > Print Setup is not taken up: "
                          "the printing goes to the default printer until a printer is chosen there again.")
            .icon(ui::Icon::Exclamation);
        suite::TakeUpPrinterChoice(st, *printer, suite::kOfficePrintSetup);
        prompts.verify();
        EXPECT_EQ(printer->DeviceName(), "Office") << c.problem;
        EXPECT_EQ(testsupport::ReadBytes(ini), c.bytes);
    }
    // The default printer kept: nothing is kept, and the file holds its remark line alone.
    testsupport::WriteBytes(ini, "office.device=Laser\r\n");
    auto printer = Installed();
    ASSERT_TRUE(suite::KeepPrinterChoice(st, *printer, suite::kOfficePrintSetup));
    EXPECT_EQ(testsupport::ReadBytes(ini), "# no printer is kept for this station\r\n");
    suite::TakeUpPrinterChoice(st, *printer, suite::kOfficePrintSetup);  // no box
    EXPECT_EQ(printer->DeviceName(), "Office");
}

TEST(PrinterChoice, AHugeFileOrAFifoAtItsNameIsNeitherReadNorWaitedOn) {
    ui::test::PromptScript prompts;
    testsupport::TempDir tmp;
    std::filesystem::create_directories(tmp.path() / "POSDATA");
    suite::SuiteState st;
    st.Station.AppPath = tmp.str();
    const std::string ini = tmp / "POSDATA/printers.ini";
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "64 GB");
        std::filesystem::remove(ini);
        if (fifo) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
        } else {
            testsupport::WriteBytes(ini, "office.device=Laser\r\n");
            std::filesystem::resize_file(ini, std::uintmax_t(64) << 30);
        }
        auto printer = Installed();
        // Told, naming the file: the printing goes to the default printer.
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        suite::TakeUpPrinterChoice(st, *printer, suite::kOfficePrintSetup);
        prompts.verify();
        const std::string told = prompts.shown().back().text;
        EXPECT_EQ(told.rfind(ini + " is damaged: " + ini, 0), 0u) << told;
        EXPECT_NE(told.find("\n\nThe printer chosen in File > Print Setup is not taken up: the printing goes to the "
                            "default printer until a printer is chosen there again."),
                  std::string::npos)
            << told;
        EXPECT_EQ(printer->DeviceName(), "Office");
        printer->SetCurrent(kInstalled[1]);
        const std::string why = fifo ? " is not a plain file (a link or another kind of name holds it); nothing was "
                                       "written there. (error 58)"
                                     : " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its "
                                       "kind holds: it is damaged, or not the file its name says. (error 517)";
        prompts.ExpectBox(ini + " was not saved: " + ini + why +
                          ".  It keeps what it had.\n\nThe printer chosen in File > Print Setup is not kept: the next "
                          "start prints on the printer it had before.")
            .icon(ui::Icon::Exclamation);
        EXPECT_FALSE(suite::KeepPrinterChoice(st, *printer, suite::kOfficePrintSetup));
        prompts.verify();
        EXPECT_EQ(std::filesystem::symlink_status(ini).type(),
                  fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::regular);
        if (!fifo) {
            EXPECT_EQ(std::filesystem::file_size(ini), std::uintmax_t(64) << 30);
        }
    }
}

}  // namespace
