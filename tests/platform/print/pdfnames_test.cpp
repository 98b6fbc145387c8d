// Two programs on one machine printing into the same chosen PDF name (the back office with its Print
// Setup choice, a register with the file kept in its station settings): each job claims a name of its own,
// a name whose ".part" exists is taken, and no job replaces a file that another program wrote meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/support/pdf_reading.h"
#include "tests/support/support.h"

namespace {

using namespace prn;

// A register's receipt into the kept file `args[0]`: it starts its job, says "open", finishes the job when
// told, and says the job's state.
POS_TEST_CHILD(RegisterReceiptIntoKeptFile) {
    Printer p(QueueBackend, {});
    p.SetCurrent(PdfFilePrinter(args.at(0), false));
    p.Print(args.at(1));
    testsupport::ChildSay("open");
    testsupport::ChildHear();
    p.EndDoc();
    testsupport::ChildSay("done");
    return 0;
}

std::string Words(const std::string& pdf) {
    std::string text = testsupport::PdfText(pdf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f' || text.back() == ' ')) text.pop_back();
    return text;
}

TEST(PdfNames, TwoProgramsPrintingIntoOneChosenNameEachKeepTheirOwnFile) {
    testsupport::TempDir dir;
    const std::string pdf = dir / "day.pdf";

    // The office chose day.pdf (none there: nothing to replace) while a register prints into it.
    Printer office(QueueBackend, {});
    office.SetCurrent(PdfFilePrinter(pdf));
    {
        testsupport::Child reg("RegisterReceiptIntoKeptFile", {pdf, "register receipt one"});
        ASSERT_EQ(reg.readLine(), "open");
        EXPECT_TRUE(std::filesystem::exists(pdf + ".part")) << "the register's job claims the chosen name";
        office.Print("office report one");
        office.EndDoc();
        reg.writeLine("go");
        ASSERT_EQ(reg.readLine(), "done");
        EXPECT_EQ(reg.wait(), 0);
    }
    EXPECT_EQ(Words(pdf), "register receipt one");
    EXPECT_EQ(Words(dir / "day-2.pdf"), "office report one");

    // The register's next receipt lands while the office's later job waits for its turn.
    {
        testsupport::Child reg("RegisterReceiptIntoKeptFile", {pdf, "register receipt two"});
        ASSERT_EQ(reg.readLine(), "open");
        office.Print("office report two");
        reg.writeLine("go");
        ASSERT_EQ(reg.readLine(), "done");
        office.EndDoc();
    }
    EXPECT_EQ(Words(dir / "day-3.pdf"), "register receipt two");
    EXPECT_EQ(Words(dir / "day-4.pdf"), "office report two");

    // A choice made before the register wrote the file never replaces it: the first job of the choice
    // replaces only the file that was there when it was chosen.
    const std::string shift = dir / "shift.pdf";
    Printer later(QueueBackend, {});
    later.SetCurrent(PdfFilePrinter(shift));
    {
        testsupport::Child reg("RegisterReceiptIntoKeptFile", {shift, "register receipt three"});
        ASSERT_EQ(reg.readLine(), "open");
        reg.writeLine("go");
        ASSERT_EQ(reg.readLine(), "done");
    }
    later.Print("office report three");
    later.EndDoc();
    EXPECT_EQ(Words(shift), "register receipt three");
    EXPECT_EQ(Words(dir / "shift-2.pdf"), "office report three");

    for (const char* part : {"day.pdf.part", "day-2.pdf.part", "day-3.pdf.part", "day-4.pdf.part", "shift.pdf.part"})
        EXPECT_FALSE(std::filesystem::exists(dir / part)) << part;
}

// A ".part" left by a program that was killed (or one still writing) is a taken name: no job writes into
// it or removes it, whether it may replace the chosen file or keeps every file.
TEST(PdfNames, AnExistingPartFileIsATakenName) {
    testsupport::TempDir dir;
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "chosen in Print Setup" : "kept in the settings");
        const std::string pdf = dir / (replace ? "a.pdf" : "b.pdf");
        testsupport::WriteBytes(pdf + ".part", "another job");
        Printer p(QueueBackend, {});
        p.SetCurrent(PdfFilePrinter(pdf, replace));
        p.Print("this job");
        p.EndDoc();
        EXPECT_EQ(testsupport::ReadBytes(pdf + ".part"), "another job");
        EXPECT_FALSE(std::filesystem::exists(pdf));
        const std::string second = dir / (replace ? "a-2.pdf" : "b-2.pdf");
        EXPECT_EQ(Words(second), "this job");
    }
}

// A PDF file is the store's business (a receipt, a report): like the store's other files it has no access
// for others, whatever the umask.
TEST(PdfNames, APdfFileHasNoAccessForOthersWhateverTheUmask) {
    testsupport::TempDir dir;
    const mode_t before = ::umask(0);
    Printer p(QueueBackend, {});
    p.SetCurrent(PdfFilePrinter(dir / "open.pdf"));
    p.Print("a receipt");
    p.EndDoc();
    ::umask(before);
    struct stat made {};
    ASSERT_EQ(::stat((dir / "open.pdf").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0660u);
}

}  // namespace
