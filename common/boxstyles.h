// The styles (buttons and icon) of the boxes the suite's database rules show, named once: a style is
// written by its name, never as a sum of the prompt service's numbers.
#pragma once

#include "platform/ui/prompts.h"

namespace suite::box {

inline constexpr int kLock = ui::vbRetryCancel + ui::vbCritical;  // a lock: Retry runs the work again
inline constexpr int kNotice = ui::vbOKOnly + ui::vbInformation;  // another error, told
inline constexpr int kFailure = ui::vbOKOnly + ui::vbCritical;    // another error, as a failure

}  // namespace suite::box
