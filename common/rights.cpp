/*
 * Weighs a caller's level against the one stored for a function, shows a box on a refusal that
 * isn't quiet, then reports the outcome to the watcher held in one process-wide pointer.
 */
#include "common/rights.h"

#include "platform/ui/prompts.h"

namespace suite {

namespace rights {
namespace detail {
std::atomic<Watcher*> g_watcher{nullptr};
}
Watcher::~Watcher() = default;
Watcher* Watch(Watcher* watcher) { return detail::g_watcher.exchange(watcher); }
}  // namespace rights

namespace {

int16_t Decide(const SuiteState& st, int16_t level, int16_t function, int16_t quiet) {
    const auto& levels = st.Settings.AuthLevels;
    // Comes before any indexing, so an unknown number is refused even with protection off.
    if (function < 0 || static_cast<size_t>(function) >= levels.size()) return 1;
    if (levels[AuthFunction::ProtectionOn] == 0) return 0;
    const int required = levels[static_cast<size_t>(function)];
    // An equal level passes: 5 against a required 5 gives 0, 4 gives 1.
    if (level >= required) return 0;
    if (quiet == 0)
        ui::MsgBox("Required Authorization Level = " + std::to_string(required), ui::vbOKOnly + ui::vbCritical,
                   "Access Denied");
    return 1;
}

}  // namespace

int16_t CheckAuthorization(const SuiteState& st, int16_t level, int16_t function, int16_t quiet,
                           const rights::Site& site) {
    const int16_t result = Decide(st, level, function, quiet);
    // Loaded once, so the null test and the call use the same pointer.
    if (rights::Watcher* w = rights::detail::g_watcher.load(std::memory_order_relaxed))
        w->asked(function, result != 0, site);
    return result;
}

}  // namespace suite
