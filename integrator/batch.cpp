#include "integrator/batch.h"

#include "integrator/startup.h"
#include "platform/runtime/errors.h"

namespace integrator {

Money CheckedSum(Money a, Money b, bool subtract) {
    int64_t raw = 0;
    const bool overflow =
        subtract ? __builtin_sub_overflow(a.raw(), b.raw(), &raw) : __builtin_add_overflow(a.raw(), b.raw(), &raw);
    if (overflow) throw rt::RuntimeError(rt::err::kOverflow);
    return Money::fromRaw(raw);
}

void KeepSavedRows(db::Workspace& ws, db::Recordset& edited) {
    Quietly([&] {
        if (edited.EditMode() != db::dbEditNone) edited.CancelUpdate();
    });
    if (!ws.InTransaction()) return;
    Quietly([&] { ws.CommitTrans(); });
    if (ws.InTransaction()) Quietly([&] { ws.Rollback(); });
}

}  // namespace integrator
