#include "common/auditlog.h"

#include <QCoreApplication>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/files/retry.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {

void AppendToAuditLog(SuiteState& st, const RetryLimits& limits, const std::string& block) {
    // The whole block goes in one write under the exclusive hold, so blocks of stations never mix.
    const std::string bytes = rt::ToAnsi(block);
    const std::string path = st.Station.DataPath + std::string(suite::fn::AuditLog);
    // Inside a database transaction the whole store is locked, and no box may wait for a person: a log
    // still held after the quiet retries gives the event up there.
    const bool storeLocked = ui::PromptService::busy() || db::DBEngine::Workspaces(0).InTransaction();
    auto& health = st.SettingsHealth;
    if (!storeLocked && !health.AuditLogUntold.empty()) {
        const std::string text = std::move(health.AuditLogUntold);
        health.AuditLogUntold.clear();
        ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
    }
    try {
        files::FileHandle h;
        bool opened = false;
        for (;;) {
            int64_t conflicts = 0;
            try {
                h = files::RetryWhileInUse(
                    conflicts, limits.fileConflicts,
                    [&] {
                        // The log is only ever added to: it is opened for writing, never read, so that
                        // whatever stands in it is kept as it stands and the block goes after it.
                        return files::FileHandle::Open(path, files::Access::Write, files::Share::Exclusive,
                                                       files::Create::IfMissing);
                    },
                    limits.minWait, limits.maxWait);
                opened = true;
                break;
            } catch (const rt::RuntimeError& e) {
                if (e.number() != rt::err::kPermissionDenied || storeLocked) throw;
                if (ui::MsgBox(e.description() + "  (Audit Log)", ui::vbRetryCancel + ui::vbCritical,
                               BoxTitle(st)) != ui::vbRetry)
                    break;
                QCoreApplication::processEvents();
            }
        }
        if (opened) {
            // A block the disk cannot take whole is cut back: the log never keeps part of one.
            (void)h.append(bytes);
            h.close();
        }
    } catch (const rt::RuntimeError& e) {
        // Any other failure gives the event up; the operation that called goes on. The person hears of it
        // once a run, where a box may wait: the store's work is never held up for the log.
        if (health.AuditLogWarned) return;
        health.AuditLogWarned = true;
        if (storeLocked)
            health.AuditLogUntold = AuditLogFailedText(path, e);
        else
            ui::MsgBox(AuditLogFailedText(path, e), ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
    }
}

std::string AuditLogFailedText(const std::string& path, const rt::RuntimeError& e) {
    const std::string shown = ShownPath(path);
    // The file layer's reasons may name the file first ("<path>: No space left on device"): the box names it once.
    std::string why = rt::WithNumber(e);
    if (why.compare(0, shown.size() + 2, shown + ": ") == 0) why.erase(0, shown.size() + 2);
    return shown + " could not be written: " + why +
           ".\n\nThe work goes on, but what is done is not kept in the audit log until the file can be written "
           "again.  This is told once while the program runs.";
}

}  // namespace suite
