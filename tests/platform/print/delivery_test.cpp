// A print is done only when its file or its queue took the whole job: a PDF file on a disk that fills up,
// a ".part" another user swaps for a link, a queue that refuses its jobs and a queue deleted since it was
// chosen each end the job with the printer error naming the file or queue and why, and leave nothing
// under the chosen name and nothing on another queue.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/create.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/raw.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/errors.h"
#include "tests/support/print_server.h"
#include "tests/support/small_disk.h"
#include "tests/support/support.h"

namespace {

using namespace prn;

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A report of two pages as the reports print it.
void PrintReport(Printer& p) {
    p.SetFontName("Times New Roman");
    p.SetFontSize(12);
    p.Print("Master Sales Report");
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    for (int i = 1; i <= 40; ++i) p.Print("Department " + std::to_string(i) + "      125.50");
    p.NewPage();
    p.Print("Totals      5020.00");
    p.EndDoc();
}

// The printer error the print call ends with ("" when it ends well).
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return std::to_string(e.number()) + " " + e.description();
    }
    return "";
}

struct Room {
    explicit Room(long long bytes) { QtBackend::SetRoomForTests(bytes); }
    ~Room() { QtBackend::SetRoomForTests(-1); }
};

// A disk that fills up at any point of the job (before its first byte, in its first page, in its last
// bytes): the job fails with the reason, its ".part" is gone, and the file the chosen name held (the one
// the user agreed to replace) is left as it was; the next job on a disk with room writes it whole.
TEST(PrintDelivery, AFullDiskLeavesNothingUnderTheChosenNameAndSaysWhy) {
    testsupport::TempDir dir;
    const std::string whole = dir / "whole.pdf";
    {
        Printer p(QtBackend::ForPdf(whole), PdfFilePrinter(whole));
        PrintReport(p);
    }
    const long long size = static_cast<long long>(std::filesystem::file_size(whole));
    ASSERT_GT(size, 2000);
    std::filesystem::remove(whole);

    const std::string pdf = dir / "report.pdf";
    testsupport::WriteBytes(pdf, "the report of yesterday");
    for (long long room : {0LL, 100LL, size / 2, size - 10}) {
        SCOPED_TRACE(room);
        Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
        {
            Room full(room);
            EXPECT_EQ(ErrorOf([&] { PrintReport(p); }),
                      "482 Printer error: the job was not printed into the file " + pdf + " (no space left on device)");
        }
        EXPECT_FALSE(p.DocumentOpen());
        EXPECT_EQ(testsupport::ReadBytes(pdf), "the report of yesterday");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.pdf"});
    }
    Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
    PrintReport(p);
    EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.pdf"});
}

// The same on a real file system that fills up: a small tmpfs (mounted where the test may mount one).
TEST(PrintDelivery, ARealFileSystemThatFillsUpLeavesNothingUnderTheChosenName) {
    testsupport::TempDir dir;
    const std::filesystem::path disk = dir.path() / "disk";
    const testsupport::SmallDisk small(disk);
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    // Fills the disk but for a few kilobytes, less than the report takes.
    {
        std::string filler(4096, 'x');
        FILE* f = std::fopen((disk / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() && std::fflush(f) == 0) {}
        std::fclose(f);
        std::filesystem::resize_file(disk / "filler", std::filesystem::file_size(disk / "filler") - 4096);
    }
    const std::string pdf = (disk / "report.pdf").string();
    Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }),
              "482 Printer error: the job was not printed into the file " + pdf + " (no space left on device)");
    EXPECT_EQ(Names(disk), std::vector<std::string>{"filler"});
}

// The job writes into the file it created, never into what its name holds later: a ".part" swapped for a
// link to another user's file gets him nothing, and the job says it was not printed.
TEST(PrintDelivery, APartSwappedForALinkGetsNothingOfTheJob) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "receipt.pdf";
    const std::string his = dir / "his.pdf";
    testsupport::WriteBytes(his, "");
    QtBackend::SetAfterClaimForTests([&](const std::string& part) {
        std::filesystem::rename(part, dir / "aside");
        std::filesystem::create_symlink(his, part);
    });
    Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf, false));
    const std::string error = ErrorOf([&] {
        p.Print("Receipt 1042");
        p.EndDoc();
    });
    QtBackend::SetAfterClaimForTests(nullptr);
    EXPECT_EQ(error, "482 Printer error: the job was not printed into the file " + pdf +
                         " (its temporary file was replaced while it was written)");
    EXPECT_EQ(testsupport::ReadBytes(his), "");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // What the job wrote stayed in its own file, which only the store's users can read.
    struct stat st;
    ASSERT_EQ(::stat((dir / "aside").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(testsupport::ReadBytes(dir / "aside").substr(0, 5), "%PDF-");
}

// In a folder every user writes (a sticky one, /tmp), another user puts a ".part" of his ahead at the chosen
// name and at the next numbered one, as the claims of jobs being written: the job still writes the chosen
// name (under a temporary name of its own no one can foresee), and his files stay as they were.
TEST(PrintDelivery, APartAnotherUserPutFirstInASharedFolderDoesNotMoveTheJob) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    const std::string pdf = (shared / "report.pdf").string();
    testsupport::WriteBytes(pdf + ".part", "his");
    testsupport::WriteBytes((shared / "report-2.pdf.part").string(), "his");
    std::string part;
    QtBackend::SetAfterClaimForTests([&](const std::string& made) { part = made; });
    Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }), "");
    QtBackend::SetAfterClaimForTests(nullptr);
    EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(part.rfind(pdf + ".", 0), 0u) << part;
    EXPECT_NE(part, pdf + ".part");
    EXPECT_EQ(testsupport::ReadBytes(pdf + ".part"), "his");
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"report-2.pdf.part", "report.pdf", "report.pdf.part"}));
}

// The chosen file the user agreed to replace, in a folder others can write: at the last step before the
// job's file is put in place, another user moves the agreed file aside and puts something of his at the
// chosen name (a file, a link to a file of his, a FIFO). What he put there is left as it was, the job's
// file takes the next free name, whole, and the agreed file is where he moved it. Untouched, the agreed
// file alone is replaced.
TEST(PrintDelivery, TheAgreedFileAloneIsReplacedNeverWhatAnotherUserPutInItsPlace) {
    namespace fs = std::filesystem;
    enum class Planted { Nothing, File, Link, Fifo };
    for (const Planted planted : {Planted::Nothing, Planted::File, Planted::Link, Planted::Fifo}) {
        SCOPED_TRACE(static_cast<int>(planted));
        testsupport::TempDir dir;
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
        const std::string pdf = dir / "report.pdf";
        const std::string his = dir / "his.txt";
        testsupport::WriteBytes(pdf, "the report of yesterday");
        testsupport::WriteBytes(his, "his own file");
        Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
        bool moved = false;
        files::SetCreateStepHook([&](files::CreateStep step, const std::string&) {
            if (step != files::CreateStep::Rename || moved || planted == Planted::Nothing) return 0;
            moved = true;
            fs::rename(pdf, dir / "aside.pdf");
            if (planted == Planted::File) testsupport::WriteBytes(pdf, "planted by him");
            if (planted == Planted::Link) fs::create_symlink(his, pdf);
            if (planted == Planted::Fifo) ::mkfifo(pdf.c_str(), 0666);
            return 0;
        });
        const std::string error = ErrorOf([&] { PrintReport(p); });
        files::SetCreateStepHook(nullptr);
        EXPECT_EQ(error, "");
        if (planted == Planted::Nothing) {
            EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"his.txt", "report.pdf"}));
            continue;
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"aside.pdf", "his.txt", "report-2.pdf", "report.pdf"}));
        EXPECT_EQ(testsupport::ReadBytes(dir / "aside.pdf"), "the report of yesterday");
        EXPECT_EQ(testsupport::ReadBytes(dir / "report-2.pdf").substr(0, 5), "%PDF-");
        EXPECT_EQ(testsupport::ReadBytes(his), "his own file");
        const fs::file_status at = fs::symlink_status(pdf);
        EXPECT_EQ(at.type(), planted == Planted::Link   ? fs::file_type::symlink
                             : planted == Planted::Fifo ? fs::file_type::fifo
                                                        : fs::file_type::regular);
        if (planted == Planted::File) {
            EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 20), "planted by him");
        }
    }
}

// The name the person chose, held before the job by another user's link, FIFO or folder (a shared folder):
// the job is refused naming it, nothing is written anywhere, and what stands there stays.
TEST(PrintDelivery, AChosenNameHeldByALinkAFifoOrAFolderIsRefusedNotNumbered) {
    namespace fs = std::filesystem;
    enum class Planted { Link, Fifo, Folder };
    for (const Planted planted : {Planted::Link, Planted::Fifo, Planted::Folder}) {
        SCOPED_TRACE(static_cast<int>(planted));
        testsupport::TempDir dir;
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
        const std::string pdf = dir / "report.pdf";
        const std::string his = dir / "his.txt";
        testsupport::WriteBytes(his, "his own file");
        if (planted == Planted::Link) fs::create_symlink(his, pdf);
        if (planted == Planted::Fifo) ::mkfifo(pdf.c_str(), 0666);
        if (planted == Planted::Folder) fs::create_directory(pdf);
        Printer p(QtBackend::ForPdf(pdf), PdfFilePrinter(pdf));
        EXPECT_EQ(ErrorOf([&] { PrintReport(p); }),
                  "482 Printer error: the file " + pdf +
                      " cannot be written: a link or another kind of name holds it, and nothing was written there");
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"his.txt", "report.pdf"}));
        EXPECT_EQ(testsupport::ReadBytes(his), "his own file");
    }
}

// Through a print server: a laser queue takes the job as one PDF; once it refuses jobs (cupsreject), or
// once it is deleted, the job fails naming it, and nothing goes to the raw receipt queue that is the
// server's default. The raw queue's own refusal is told the same way.
TEST(PrintDelivery, AQueueThatRefusesOrIsGoneIsAnErrorNamingItNeverAnotherQueue) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    ASSERT_TRUE(server.AddLaserQueue("Laser"));
    ASSERT_TRUE(server.AddRawQueue("Receipt"));
    ASSERT_TRUE(server.MakeDefault("Receipt"));
    std::vector<PrinterInfo> installed = InstalledPrinters();
    ASSERT_EQ(installed.size(), 2u);
    const PrinterInfo laser = installed[0].deviceName == "Laser" ? installed[0] : installed[1];
    ASSERT_EQ(laser.deviceName, "Laser");
    EXPECT_FALSE(UsesReceiptDriver(laser));

    Printer p(ReceiptOrOther(std::make_shared<SystemRawSink>(), QueueBackend), installed);
    p.SetCurrent(laser);
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }), "");
    std::vector<testsupport::PrintServer::Job> jobs = server.Jobs("Laser");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(server.Document(jobs[0].id).substr(0, 5), "%PDF-");

    ASSERT_TRUE(server.Reject("Laser"));
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }),
              "482 Printer error: the printer Laser did not take the job (Destination \"Laser\" is not accepting jobs.)");
    EXPECT_FALSE(p.DocumentOpen());

    ASSERT_TRUE(server.Remove("Laser"));
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }), "482 Printer error: the printer Laser is not installed");
    EXPECT_EQ(server.Jobs("Receipt").size(), 0u);

    // The raw receipt queue refusing: its raw job says so too.
    ASSERT_TRUE(server.Reject("Receipt"));
    SystemRawSink sink;
    EXPECT_EQ(ErrorOf([&] { sink.SendToQueue("Receipt", "RECEIPT", "\x1b@Receipt\r\n"); }),
              "482 Printer error: the printer Receipt did not take the job (Destination \"Receipt\" is not accepting jobs.)");
    EXPECT_EQ(server.Jobs("Receipt").size(), 0u);
}

// A queue whose printer ends each job it is given (cancels it, or fails it and the queue aborts it): the job
// sent whole is read back, and the print fails with what the printer said, for a page's PDF as for a raw
// receipt; the job is on that queue alone.
TEST(PrintDelivery, AJobThePrinterCancelsOrAbortsFailsWithThePrintersReason) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    ASSERT_TRUE(server.AddLaserQueue("Laser"));
    ASSERT_TRUE(server.AddEndingQueue("Jams"));
    ASSERT_TRUE(server.AddEndingQueue("Empty", true));
    // Read back once the printer has had the job (a real one ends it as soon as it gets it).
    SetAfterJobSentForTests([&](const std::string&, int job) { ASSERT_TRUE(server.WaitForEnd(job)); });
    SystemRawSink sink;
    EXPECT_EQ(ErrorOf([&] { sink.SendToQueue("Jams", "RECEIPT", "\x1b@Receipt\r\n"); }),
              "482 Printer error: the printer Jams did not take the job (the job was cancelled: Paper jam)");
    EXPECT_EQ(ErrorOf([&] { sink.SendToQueue("Empty", "RECEIPT", "\x1b@Receipt\r\n"); }),
              "482 Printer error: the printer Empty did not take the job (the job was aborted: Out of paper)");
    Printer p(QtBackend::ForQueue("Jams"));
    EXPECT_EQ(ErrorOf([&] { PrintReport(p); }),
              "482 Printer error: the printer Jams did not take the job (the job was cancelled: Paper jam)");
    EXPECT_FALSE(p.DocumentOpen());
    SetAfterJobSentForTests({});
    EXPECT_EQ(server.Jobs("Jams").size(), 2u);
    EXPECT_EQ(server.Jobs("Empty").size(), 1u);
    EXPECT_EQ(server.Jobs("Laser").size(), 0u);
}

// A receipt, its paper cut and a drawer kick sent while the printer holds the print leave as one job of one
// document on the raw queue, the kick first and the cut last, byte for byte as sent; a drawer kick on its
// own is a job of its own. Held on a queue that refuses jobs, the print fails when it is sent, naming it.
TEST(PrintDelivery, AReceiptItsCutAndTheDrawerKickAreOneJobOnTheRawQueue) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    ASSERT_TRUE(server.AddRawQueue("Receipt"));
    ASSERT_TRUE(server.MakeDefault("Receipt"));
    Printer p(ReceiptOrOther(std::make_shared<SystemRawSink>(), QueueBackend), InstalledPrinters());
    ASSERT_EQ(p.DeviceName(), "Receipt");
    ASSERT_TRUE(p.JoinsJobs());
    p.SetCommands(CommandSet::EscPos);
    auto receipt = [&] {
        OneJob job(&p);
        p.SendRaw(std::string("\x1bp\x00\x19\xfa", 5));  // the drawer kick
        p.Print("MUG          4.00");
        p.Print("TOTAL        4.00");
        p.EndDoc();
        p.SendRaw(std::string("\x1dV\x42\x00", 4));  // the cut
        job.Send();
    };
    EXPECT_EQ(ErrorOf(receipt), "");
    std::vector<testsupport::PrintServer::Job> jobs = server.Jobs("Receipt");
    ASSERT_EQ(jobs.size(), 1u);
    const std::string kick("\x1bp\x00\x19\xfa", 5), init("\x1b@\x1bt\x10", 5), cut("\x1dV\x42\x00", 4);
    EXPECT_EQ(server.Document(jobs[0].id), kick + init + "MUG          4.00\n" + "TOTAL        4.00\n" + cut);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(server.folder()) / "spool" /
                                         ("d" + std::string(5 - std::to_string(jobs[0].id).size(), '0') +
                                          std::to_string(jobs[0].id) + "-002")));

    // No Sale: the kick alone, as a job of its own.
    EXPECT_EQ(ErrorOf([&] { p.SendRaw(std::string("\x1bp\x00\x19\xfa", 5)); }), "");
    jobs = server.Jobs("Receipt");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(server.Document(jobs[1].id), kick);

    ASSERT_TRUE(server.Reject("Receipt"));
    EXPECT_EQ(ErrorOf(receipt),
              "482 Printer error: the printer Receipt did not take the job (Destination \"Receipt\" is not accepting jobs.)");
    EXPECT_FALSE(p.Holding());
    EXPECT_EQ(server.Jobs("Receipt").size(), 2u);
}

}  // namespace
