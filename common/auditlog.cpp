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
    try {
        files::FileHandle h;
        bool opened = false;
        for (;;) {
            int64_t conflicts = 0;
            try {
                h = files::RetryWhileInUse(
                    conflicts, limits.fileConflicts,
                    [&] {
                        return files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Exclusive,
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
        // Any other failure gives the event up and the operation that called goes on; the person is told,
        // naming the log, unless a box may not wait now.
        if (!storeLocked)
            ReportUnsavedFile(path, e.number(), files::Reason(e, path),
                              "This event is not in the audit log; the work goes on.", BoxTitle(st));
    }
}

}  // namespace suite
