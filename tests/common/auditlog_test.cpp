// The audit log's file: whole blocks appended in Windows-1252, and a log that another open holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/auditlog.h"
#include "platform/files/handle.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

class AuditLogFile : public SuiteTest {};

TEST_F(AuditLogFile, BlocksAreAppendedWholeInWindows1252) {
    suite::AppendToAuditLog(st, StationLimits(st), "Caf\u00e9 one\r\n");
    suite::AppendToAuditLog(st, StationLimits(st), "two\r\n");
    EXPECT_EQ(folders.read("auditlog.txt"), "Caf\xe9 one\r\ntwo\r\n");
    EXPECT_TRUE(prompts.shown().empty());
}

// The caller's limits and the program's title: the back office gives its own.
TEST_F(AuditLogFile, AHeldLogIsRetriedWithTheCallersLimitsThenOffersRetryAndCancel) {
    folders.write("auditlog.txt", "before\r\n");
    st.ProgramTitle = "Back Office";
    std::vector<int64_t> waits;
    rt::ScopedWaitHook hook([&](int64_t micros) { waits.push_back(micros); });
    auto other = files::FileHandle::Open(folders.dataFile("auditlog.txt"), files::Access::ReadWrite,
                                         files::Share::Exclusive, files::Create::MustExist);
    prompts.ExpectBox()
        .title("Back Office")
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbCancel);
    suite::AppendToAuditLog(st, {5, 0, rt::kOfficeWaitMin, rt::kOfficeWaitMax}, "lost\r\n");
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.shown()[0].text.ends_with("  (Audit Log)"));
    ASSERT_EQ(waits.size(), 4u);
    for (int64_t w : waits) {
        EXPECT_GE(w, rt::kOfficeWaitMin);
        EXPECT_LE(w, rt::kOfficeWaitMax);
    }
    other.close();
    EXPECT_EQ(folders.read("auditlog.txt"), "before\r\n");
}

// A log that cannot be written (here a folder stands at its name) is left as it is, and the box names it.
TEST_F(AuditLogFile, ALogThatCannotBeWrittenIsToldNamingItAndLeftAsItIs) {
    std::filesystem::create_directory(folders.dataFile("auditlog.txt"));
    prompts.ExpectBox().icon(ui::Icon::Exclamation).answer(ui::vbOK);
    suite::AppendToAuditLog(st, StationLimits(st), "lost\r\n");
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    EXPECT_TRUE(text.starts_with(folders.dataFile("auditlog.txt") + " cannot be opened: this station has no access to it")) << text;
    EXPECT_TRUE(text.ends_with("This event is not in the audit log; the work goes on.")) << text;
    EXPECT_TRUE(std::filesystem::is_directory(folders.dataFile("auditlog.txt")));
}

}  // namespace
