// The ASCII test (asciitest.dotest): the field count of the file's first record, then every record (a
// line, or more where a quoted item holds line breaks; an empty line is one of its own), in memory, for
// exactly that many items. Reports the first record with too many or too few items, or the number of
// records and fields when all pass. Writes no file.
#pragma once

#include <cstdint>
#include <string>

#include "integrator/state.h"

namespace integrator {

inline constexpr const char* kAsciiTestTitle = "ASCII Test Utility";

// What the test asks of its window.
class AsciiTestScreen {
public:
    virtual ~AsciiTestScreen();
    // Label4: the number of the line being tested, with its leading blank.
    virtual void ShowRecordNumber(const std::string& number) = 0;
    // Let pending window events run; true when "&Cancel" has been clicked meanwhile.
    virtual bool LetEventsRunAndCancelled() = 0;
};

// Unreadable: a record that the reader refuses (a quote that never closes, an item beyond its bound, memory
// run out), or a file that changes or cannot be read under the test, told as "Record cannot be read: "
// with the record's number, a carriage return and the reason.
enum class AsciiOutcome { NoPath, CountFailed, Passed, TooMany, NotEnough, Cancelled, Unreadable };

// The test of `path` (trimmed; an empty one does nothing). `fieldCount` is the window's count, set by a
// successful count and left by a failed one.
AsciiOutcome dotest(IntegratorState& st, const std::string& path, int16_t& fieldCount, AsciiTestScreen& screen);

}  // namespace integrator
