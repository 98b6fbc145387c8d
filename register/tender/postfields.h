// What the posting procedures read from a table's current row, and how they drop an edit left open.
#pragma once

#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"

namespace postfields {

// The field's amount; a Null reads as 0.
inline Money Amount(const db::Recordset& rs, const char* field) { return suite::NullToZero(rs(field)).toMoney(); }

// Cancels an edit or addition the table still has open, ignoring every error.
inline void DropEdit(db::Recordset& rs) {
    try {
        if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace postfields
