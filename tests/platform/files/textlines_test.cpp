// A text a person keeps with an editor (a receipt's statement), read whole and checked to be text: its
// lines as an editor leaves them, and a file that holds bytes no text holds refused, naming the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/reading.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

// One row of the table below: `bytes` go to disk exactly as given, and `lines` is what
// `ReadTextLines` must return, without line ends and in UTF-8 whichever code page the bytes were
// in.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextLines, EveryLineEndAnEditorLeavesAndBothCodePages) {
    // With no mark in front, the byte E9 is read as Windows-1252 and comes back as C3 A9, and 80
    // as E2 82 AC. The UTF-8 literal is split after its mark because the C of "Caf" would
    // otherwise be taken as another hex digit of \xBF.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"CR LF", "Thank you\r\nReturns within 30 days\r\n", {"Thank you", "Returns within 30 days"}},
        {"last line without its end", "Thank you\r\nReturns", {"Thank you", "Returns"}},
        {"LF and CR alone", "a\nb\rc", {"a", "b", "c"}},
        {"empty lines kept", "a\r\n\r\n\tb\r\n", {"a", "", "\tb"}},
        {"Windows-1252", "Caf\xE9 \x80 5\r\n", {"Caf\xC3\xA9 \xE2\x82\xAC 5"}},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" "Caf\xC3\xA9\r\n", {"Caf\xC3\xA9"}},
        {"DOS end marks that close it", "a\r\n\x1A\x1A", {"a"}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        // Each case rewrites the same path, so bytes left from a longer earlier case would show up
        // as extra lines.
        const std::string path = (dir.path() / "RCPT40C.TXT").string();
        testsupport::WriteBytes(path, c.bytes);
        EXPECT_EQ(files::ReadTextLines(path), c.lines) << c.what;
    }
}

TEST(TextLines, BytesNoTextHoldsAreRefusedNamingTheFileAndTheByte) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "RCPT40C.TXT").string();
    // The length 12 is given because a plain literal would end at its zero byte. Positions count
    // from 1: "Thank you" fills bytes 1 to 9, so the zero is byte 10. The 1A is refused here
    // because text follows it; at the end of a file it is accepted.
    for (const auto& [bytes, told] : std::vector<std::pair<std::string, std::string>>{
             {std::string("Thank you\0\r\n", 12), "the byte 00 (hex) at byte 10"},
             {"ab\x15" "c", "the byte 15 (hex) at byte 3"},
             {"a\x1A" "b", "the byte 1A (hex) at byte 2"},
             {"a\x7F", "the byte 7F (hex) at byte 2"}}) {
        testsupport::WriteBytes(path, bytes);
        try {
            (void)files::ReadTextLines(path);
            ADD_FAILURE() << told;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), files::kNotText);
            EXPECT_EQ(e.description(), path + " is not a text file: it holds " + told +
                                           ", which no text holds.  It is damaged, or not the file its name says.");
        }
    }
}

TEST(TextLines, AFilePastItsBoundIsRefusedBeforeItIsRead) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "RCPT40C.TXT").string();
    // One byte over the bound passed below, and plain letters throughout, so only the size can be
    // the ground for refusal.
    testsupport::WriteBytes(path, std::string(65537, 'a'));
    try {
        (void)files::ReadTextLines(path, 65536);
        ADD_FAILURE();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), files::kFileTooLarge);
        EXPECT_EQ(e.description(), path + " is 65,537 bytes long, more than the 65,536 bytes a file of its kind holds: "
                                          "it is damaged, or not the file its name says.");
    }
}

}  // namespace
