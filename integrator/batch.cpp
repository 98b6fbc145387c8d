/*
 * Supplies money arithmetic that fails rather than wraps, and the failure handling that batch runs
 * share.
 */
#include "integrator/batch.h"

#include <utility>

#include "common/boxstyles.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace integrator {

Money CheckedSum(Money a, Money b, bool subtract) {
    int64_t raw = 0;
    // Works on the raw 64-bit integers, so no rounding enters: raw 9223372036854775807 plus 1
    // throws, while the same value less 1 passes.
    const bool overflow =
        subtract ? __builtin_sub_overflow(a.raw(), b.raw(), &raw) : __builtin_add_overflow(a.raw(), b.raw(), &raw);
    if (overflow) throw rt::RuntimeError(rt::err::kOverflow);
    return Money::fromRaw(raw);
}

suite::BatchForm RunBatchForm(std::vector<db::Database> exclusive) {
    suite::BatchForm form;
    form.transaction = suite::TransactionForm::Tagged("Error", "", suite::OtherErrorBox::Text,
                                                      ui::vbOKOnly + ui::vbExclamation);
    form.keepRowsBeforeAFailure = true;
    form.exclusive = std::move(exclusive);
    return form;
}

}  // namespace integrator
