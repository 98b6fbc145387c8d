// The data integrator's start-up procedures: its data folder, the quantity format from sysdef.tvy (read
// only, never created), the backup of the product database and the texts of its boxes. The window Main
// (mainwin.h) runs them in order.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "integrator/state.h"
#include "platform/runtime/errors.h"

namespace integrator {

inline constexpr const char* kMainCaption = "Selvo 2000 Data Integrator";
inline constexpr const char* kBoxTitle = "Selvo 2000";
inline constexpr const char* kBackupTitle = "Backup Product Database";

// Step 1: the posdata folder under the program folder (one trailing separator dropped), ending in one.
void SetDataPath(IntegratorState& st, std::string programFolder);

// Reads cell 3 of sysdef.tvy into QtyDecimals (0 when the file is missing, short, unmarked or
// unreadable); the file is opened for reading only and never written.
void InQtyFormat(IntegratorState& st);
// The quantity mask of a QtyDecimals value: 1 "########0", 2 "######0.0", 3 "####0.000", else "#####0.00".
std::string QtyFormatFor(int16_t qtyDecimals);

// The question of step 8.
std::string BackupQuestion();

// Copies products.mdb to products.bak in the data folder and reports it. Another program holding the
// product database (or the copy) gives "Database In Use"; any other failure the "Error" box.
void backupproducts(IntegratorState& st);

// The integrator's failure box: the description, a carriage return, "Error - " and the number with its
// leading blank (exclamation icon, title "Error"), followed by `more` when given.
void ShowErrorBox(int number, const std::string& description, const std::string& more = "");

// The box of a run that failed at a record: the failure box, then two carriage returns, `codeCaption`
// ("Product Code: ") with the last code read, a carriage return and "Record Number: " with the number.
void ShowRunErrorBox(int number, const std::string& description, const std::string& codeCaption,
                     const std::string& code, int64_t recordNumber);

// The file a run writes (its output or its report), made beside its name and put in place whole: a step
// of it that fails is the file's failure, which the run tells naming the file (NotSavedText), and after
// which nothing of it takes the name.
struct OutputNotSaved {
    rt::RuntimeError error;
};
template <class Step>
void OutputStep(Step step) {
    try {
        step();
    } catch (const rt::RuntimeError& e) {
        throw OutputNotSaved{e};
    }
}
// "<path> was not saved: <reason>", or the reason alone when it names the file already.
std::string NotSavedText(const std::string& path, const rt::RuntimeError& e);

// Runs a closing step whose own failure no longer matters (after a failure, or on the way out).
template <class Step>
void Quietly(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace integrator
