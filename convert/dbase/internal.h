// Private to convert/dbase: what the engine's entry points share. Nothing outside this folder includes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/dbase/engine.h"
#include "platform/runtime/errors.h"

namespace dbase::detail {

// How often a step that met another program's lock is tried again (the "RETRY" "10" of DBOpen).
inline constexpr int kLockRetries = 10;

// Waits and clears the status for another attempt while attempts remain (the lock hook's policy);
// leaves it as it is once `waitsSoFar` reached kLockRetries.
void LockHook(int16_t& status, int waitsSoFar);

// Runs a step; a lock conflict (run-time error 70) goes through the lock hook and the step runs again
// while the hook clears the status, else the 70 is thrown on.
template <class Step>
auto RetryLocked(Step&& step) -> decltype(step()) {
    for (int waits = 0;; ++waits) {
        try {
            return step();
        } catch (const rt::RuntimeError& e) {
            if (e.number() != status::kLocked) throw;
            int16_t status = status::kLocked;
            LockHook(status, waits);
            if (status != 0) throw;
        }
    }
}

// The number of slots the table of open tables holds (handles 1 to this).
int16_t SlotCount(const Engine& db);

// The slot of a handle whose table is open; 104 for a handle outside the table, 105 for a slot that is
// free or whose file was never opened (nullptr then, with the status set).
TableSlot* OpenSlot(Engine& db, int16_t handle, int16_t& status);

// Reads the 32-byte header again from the file (refresh mode); bytes the file lacks keep their values.
void ReadHeaderAgain(TableSlot& slot);

// A failure of a macro function with a code of the engine's own.
struct MacroFailure {
    int16_t code;
};

// The date conversion of a date text "YYYYMMDD" (empty: today) with a format code "A0" to "A15" (empty:
// the engine's). Throws MacroFailure 110, 149 or 146.
std::string ConvertDate(const Engine& db, std::string_view formatCode, std::string_view date);

// The number text of a value (rt::CStr); an infinite value or no number is the overflow error 6.
std::string NumberText(double value);

// Capitals and small letters of the ASCII letters of a byte string (the code page of the bytes is not
// known where they are compared).
std::string UpperBytes(std::string_view s);
std::string LowerBytes(std::string_view s);

}  // namespace dbase::detail
