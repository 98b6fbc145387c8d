// Memory that runs out in the work of a register's key during a sale: the key's work ends with the box
// of a failed entry ("Error 7: Out of memory"), or the box of any window's work ("Out of memory (error
// 7).") before the entry begins; the sale's lines, its totals and the store stay as they were before the key,
// and the register takes the next key.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/ui/keys.h"
#include "tests/register/sales/till.h"
#include "tests/support/failing_new.h"

namespace {

using till::Till;

// The bytes of every file of the data folder.
std::map<std::string, std::string> StoreFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().string()] = testsupport::ReadBytes(e.path().string());
    return files;
}

struct Sale {
    int lines;
    std::vector<std::string> codes;
    std::string total;
    bool operator==(const Sale&) const = default;
};

TEST_F(Till, AnEnterKeyThatRunsOutOfMemoryLeavesTheSaleAndTheStoreAsTheyWereAndTheNextKeyRings) {
    enter("1001");
    ASSERT_EQ(lines(), 1);
    auto sale = [this] {
        Sale s{lines(), {}, cr->label7->text().toStdString()};
        for (int i = 1; i <= lines(); ++i) s.codes.push_back(code(i));
        return s;
    };
    auto type = [this](const std::string& text) {
        cr->Text1->setFocus();
        cr->Text1->clear();
        ui::TypeText(cr->Text1, text);
    };
    // The allocations of the Enter that rings up a line (once before, so that nothing is made the first time).
    enter("1003");
    type("1003");
    const std::int64_t made = testsupport::AllocationsMade();
    ui::SendKey(cr->Text1, ui::vbKeyReturn);
    const std::int64_t perKey = testsupport::AllocationsMade() - made;
    ASSERT_EQ(lines(), 3);
    ASSERT_GT(perKey, 10);
    // Each allocation of the key's work fails in turn.
    for (std::int64_t nth = 1; nth <= perKey; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + std::to_string(perKey));
        type("1003");
        const Sale before = sale();
        const auto files = StoreFiles(data);
        prompts.ExpectBox().title("Selvo\u00ae Cash Register").answer(ui::vbOK);
        const std::size_t shown = prompts.shown().size();
        testsupport::FailNthAllocation(nth);
        ui::SendKey(cr->Text1, ui::vbKeyReturn);
        ASSERT_TRUE(testsupport::AllocationFailed());
        prompts.verify();
        // Inside the entry the register's own box of a failed entry tells it; before the entry begins (the
        // key's way to it) the box of any window's work.
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        const std::string text = prompts.shown().back().text;
        EXPECT_TRUE(text == "Error 7: Out of memory\r\rThe entry was not completed." ||
                    text == "Out of memory (error 7).")
            << text;
        EXPECT_EQ(sale(), before);
        EXPECT_TRUE(StoreFiles(data) == files);
        // The register takes the next key: the line rings up.
        enter("1003");
        ASSERT_EQ(lines(), before.lines + 1);
        EXPECT_EQ(code(lines()), "1003");
    }
}

}  // namespace
