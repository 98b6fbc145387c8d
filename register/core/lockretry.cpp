#include "register/core/lockretry.h"

#include <QCoreApplication>

#include "platform/files/retry.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

std::string RegisterTitle(const RegisterState& st) {
    return st.Station.MessageTitle.empty() ? std::string("Selvo\u00ae Cash Register") : st.Station.MessageTitle;
}

RetryOutcome RetryFileStatement(RegisterState& st, const std::string& tag,
                                const std::function<void()>& statement) {
    int64_t count = 0;
    for (;;) {
        try {
            files::RetryWhileInUse(count, static_cast<int64_t>(st.StationSettings.RetryCount) + 1001, statement);
            return RetryOutcome::Done;
        } catch (const rt::RuntimeError& e) {
            if (e.number() != rt::err::kPermissionDenied) throw;
            const int answer = ui::MsgBox(e.description() + tag, ui::vbRetryCancel + ui::vbCritical,
                                          RegisterTitle(st));
            if (answer != ui::vbRetry) return RetryOutcome::Cancelled;
            count = 0;
            QCoreApplication::processEvents();
        }
    }
}
