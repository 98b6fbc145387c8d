#include "common/rights.h"

#include "platform/ui/prompts.h"

namespace suite {

int16_t CheckAuthorization(const SuiteState& st, int16_t level, int16_t function, int16_t quiet) {
    const auto& levels = st.Settings.AuthLevels;
    if (function < 0 || static_cast<size_t>(function) >= levels.size()) return 1;
    if (levels[AuthFunction::ProtectionOn] == 0) return 0;
    const int required = levels[static_cast<size_t>(function)];
    if (level >= required) return 0;
    if (quiet == 0)
        ui::MsgBox("Required Authorization Level = " + std::to_string(required), ui::vbOKOnly + ui::vbCritical,
                   "Access Denied");
    return 1;
}

}  // namespace suite
