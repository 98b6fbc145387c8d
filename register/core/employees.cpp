/*
 * Both look-ups run through one search of the employee table, which closes it afterwards, so the
 * table must be opened again before each call; a missing employee is reported by overwriting the
 * ID itself.
 */
#include "register/core/employees.h"

#include <cstdint>
#include <optional>

#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace {

using suite::CloseQuietly;

// The employee record of an ID, or "not found" (nullopt) — a read failure counts as not found.
struct EmployeeRow {
    std::string passwordHash, receiptName;
    int16_t level = 0;
};

std::optional<EmployeeRow> FindEmployee(RegisterState& st, const std::string& id) {
    db::Recordset& rs = st.DbHandles.Employee;
    std::optional<EmployeeRow> row;
    try {
        rs.SeekRow("=", {id});
        if (!rs.NoMatch()) {
            EmployeeRow r;
            r.passwordHash = suite::NullToText(rs("Password"));
            r.receiptName = suite::NullToText(rs("Receipt Name"));
            const int64_t level = suite::NullToZero(rs("Level")).toInt64();
            // A level outside the 16-bit range becomes 0 instead of wrapping: 40000 gives 0, where
            // a bare cast would give -25536.
            r.level = level < INT16_MIN || level > INT16_MAX ? int16_t{0} : static_cast<int16_t>(level);
            // Set only once all three fields are read, so an error part way still returns nullopt.
            row = r;
        }
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox("The employee's record could not be read:\n" + e.description(), ui::vbOKOnly + ui::vbCritical,
                   RegisterTitle(st));
    }
    CloseQuietly(rs);
    return row;
}

}  // namespace

void getcashier(RegisterState& st) {
    CashierRecord& c = st.Cashier;
    const std::optional<EmployeeRow> row = FindEmployee(st, c.EmployeeId);
    if (!row) {
        ui::MsgBox("Employee ID not found for:\r" + c.EmployeeId, ui::vbOKOnly + ui::vbCritical, RegisterTitle(st));
        // Only the ID changes here; Password, ReceiptName and Level keep their earlier values.
        c.EmployeeId = kNoMatch;
        return;
    }
    c.Password = row->passwordHash;
    c.ReceiptName = row->receiptName;
    c.Level = row->level;
}

void checkemployeeid(RegisterState& st) {
    std::string& id = st.TransHeader.CommissionId;
    if (!FindEmployee(st, id)) {
        ui::MsgBox("Employee ID not found for:\r" + id, ui::vbOKOnly + ui::vbInformation, RegisterTitle(st));
        // `id` refers to the state's own field, so the message above has to be built before this
        // overwrites it.
        id = kNoMatch;
    }
}
