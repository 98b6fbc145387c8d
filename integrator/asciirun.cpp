/*
 * Tests that the records of a delimited text file all hold the same number of fields. The file is
 * opened once on channel 1, fieldcount sets the expected number, and the loop then compares line
 * after line until one differs, the user cancels or the file ends. Failures to open or count are
 * flagged in st.CountFailed; a later read error goes through Unreadable.
 */
#include "integrator/asciirun.h"

#include <memory>
#include <new>

#include "common/delimited.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace integrator {

AsciiTestScreen::~AsciiTestScreen() = default;

namespace {

AsciiOutcome Unreadable(int32_t record, const rt::RuntimeError& e) {
    ui::MsgBox("Record cannot be read: " + rt::Str(record) + "\r" + e.description(), ui::vbOKOnly + ui::vbCritical,
               kAsciiTestTitle);
    return AsciiOutcome::Unreadable;
}

}  // namespace

AsciiOutcome dotest(IntegratorState& st, const std::string& path, int16_t& fieldCount, AsciiTestScreen& screen) {
    const std::string file = rt::Trim(path);
    if (file.empty()) return AsciiOutcome::NoPath;
    // Held by pointer so that it can be dropped before a message box; the early returns release it
    // by leaving scope.
    auto busy = std::make_unique<ui::Hourglass>();
    st.CountFailed = 0;
    // One open: the count and the test read the same file.
    files::FileTable t;
    try {
        suite::OpenDelimitedLines(t, file, 1);
    } catch (const std::bad_alloc&) {
        suite::FieldCountFailed(rt::RuntimeError(7), kAsciiTestTitle);
        st.CountFailed = -1;
    } catch (const rt::RuntimeError& e) {
        suite::FieldCountFailed(e, kAsciiTestTitle);
        st.CountFailed = -1;
    }
    if (!st.CountFailed) suite::fieldcount(t, 1, kAsciiTestTitle, fieldCount, st.CountFailed);
    if (st.CountFailed) return AsciiOutcome::CountFailed;

    int32_t record = 0;
    std::string line;
    int items = 0;
    try {
        rt::Pacer pacer;
        while (!t.Eof(1)) {
            // Counted before the read, so a line that fails to read is reported under its own
            // number.
            ++record;
            line = t.LineInput(1);
            // The outcome depends only on whether items is below, equal to or above fieldCount, so
            // a count of fieldCount + 1 already proves too many. The sum is done in int and cannot
            // overflow the int16_t.
            items = suite::CountLineItems(line, fieldCount + 1);
            // Leaves record, line and items describing the first odd record for the reports below:
            // with 5 fields expected, 6 items end as TooMany and 4 as NotEnough.
            if (items != fieldCount) break;
            if (pacer.Due()) {
                screen.ShowRecordNumber(rt::Str(record));
                if (screen.LetEventsRunAndCancelled()) return AsciiOutcome::Cancelled;
            }
        }
        t.Close(1);
    } catch (const std::bad_alloc&) {
        busy.reset();
        return Unreadable(record, rt::RuntimeError(7));
    } catch (const rt::RuntimeError& e) {
        // A record the reader refuses, or a file that changes or cannot be read under the test: told.
        busy.reset();
        return Unreadable(record, e);
    }
    // The paced updates in the loop may have skipped the last record, so the final number is shown
    // here.
    screen.ShowRecordNumber(rt::Str(record));
    busy.reset();  // the normal pointer over the report
    if (items > fieldCount) {
        ui::MsgBox("To many fields in record: " + rt::Str(record) + "\r" + line, ui::vbOKOnly + ui::vbCritical,
                   kAsciiTestTitle);
        return AsciiOutcome::TooMany;
    }
    if (items < fieldCount) {
        ui::MsgBox("Not enough fields in record: " + rt::Str(record) + "\r" + line, ui::vbOKOnly + ui::vbCritical,
                   kAsciiTestTitle);
        return AsciiOutcome::NotEnough;
    }
    ui::MsgBox("All record lengths tested correct.\rRecords Tested: " + rt::Str(record) +
                   "\rFields per record: " + rt::Str(fieldCount),
               ui::vbOKOnly + ui::vbInformation, "ASCII File Test");
    return AsciiOutcome::Passed;
}

}  // namespace integrator
