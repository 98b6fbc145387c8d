// The audit log's file: whole blocks appended in Windows-1252, and a log that another open holds.
#include <gtest/gtest.h>

#include "common/auditlog.h"
#include <cerrno>

#include "platform/files/handle.h"
#include "platform/files/seam.h"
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

// Fails every append of the layer with a full disk while it lives.
class FullDiskAtAppends : public files::seam::Watcher {
public:
    FullDiskAtAppends() { files::seam::Watch(this); }
    ~FullDiskAtAppends() override { files::seam::Watch(nullptr); }
    int at(files::seam::Event event, const std::string&, int64_t, const files::seam::Site&) override {
        return event == files::seam::Event::Append ? ENOSPC : 0;
    }
};

// A log the disk does not take is told once a run, naming the file; the work that called goes on, and the
// log keeps what it had.
TEST_F(AuditLogFile, AFailedAppendIsToldOnceARunAndTheWorkGoesOn) {
    folders.write("auditlog.txt", "before\r\n");
    st.ProgramTitle = "Back Office";
    {
        FullDiskAtAppends full;
        prompts.ExpectBox().title("Back Office").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        suite::AppendToAuditLog(st, StationLimits(st), "one\r\n");
        suite::AppendToAuditLog(st, StationLimits(st), "two\r\n");
    }
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              folders.dataFile("auditlog.txt") + " could not be written: No space left on device (error 61).\n\n"
              "The work goes on, but what is done is not kept in the audit log until the file can be written again.  "
              "This is told once while the program runs.");
    EXPECT_EQ(folders.read("auditlog.txt"), "before\r\n");
    suite::AppendToAuditLog(st, StationLimits(st), "three\r\n");
    EXPECT_EQ(folders.read("auditlog.txt"), "before\r\nthree\r\n");
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace
