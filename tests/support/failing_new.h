// Memory that runs out, on demand: a test program that includes this header replaces the global operator
// new (the program's own allocations and Qt's alike) with one that counts the allocations of each thread
// and can be told to fail one of them by throwing std::bad_alloc, as an allocation does when memory runs
// out. Nothing fails until a test arms it, and only on the thread that armed it.
//
// Counted and failed are the allocations of the suite's own code (the standard library's included); the
// ones Qt's libraries make inside themselves are not: Qt's item models are not made to survive one of
// them failing (a QTableWidget's persistent indexes left half inserted crash the next removal of a row),
// which no code above Qt can mend. Qt's own throw of memory run out (qBadAlloc) is tested directly.
//
//   testsupport::FailNthAllocation(1);     // the next allocation of this thread fails
//   ui::Click(window.cmdOK);               // its work ends in the box "Out of memory (error 7)."
//   EXPECT_TRUE(testsupport::AllocationFailed());
#pragma once

#include <cstdint>

namespace testsupport {

// The `nth` allocation this thread makes from now on throws std::bad_alloc (1: the next one); 0 disarms.
// Only one fails; those after it succeed again.
void FailNthAllocation(std::int64_t nth);
// True once the armed allocation has failed (armed again: false until it does).
bool AllocationFailed();
// Allocations this thread has made so far (a count to tell how many a piece of work makes).
std::int64_t AllocationsMade();

// From now on this thread counts (and fails) only the allocations made while `counts` says so (the memory
// sweep: those of the program's work, not the test's own driving between its pieces); null counts all.
// `counts` must not allocate.
void CountOnlyWhile(bool (*counts)());

// While one lives, this thread's allocations are neither counted nor failed: the test's own bookkeeping
// inside the program's work (a person recording the box it answers).
class NotCounted {
public:
    NotCounted();
    ~NotCounted();
    NotCounted(const NotCounted&) = delete;
    NotCounted& operator=(const NotCounted&) = delete;
};

}  // namespace testsupport
