#include "common/writecopy.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/runtime/pacer.h"

namespace suite {

namespace {
// The pause after a batch, in microseconds: longer than the few milliseconds between a waiting station's
// tries for the store, and a real sleep even where tests count the lock retries' waits instead (the other
// station is a real process).
constexpr int kTurnMin = 8000;
constexpr int kTurnMax = 12000;

void LeaveATurn() {
    thread_local std::minstd_rand rng(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(kTurnMin, kTurnMax)(rng)));
}
}  // namespace

bool WriteCopyInBatches(const TransactionForm& form, const std::function<bool()>& more,
                        const std::function<void()>& record, const std::function<void()>& betweenBatches,
                        std::optional<rt::RuntimeError>& failure) {
    rt::Pacer pacer;
    bool read = false;  // the batch being run has read records
    while (more()) {
        PostingNotes notes;
        const TransactionOutcome outcome = RunTransaction(
            form, notes, [&] { return !read; },
            [&] {
                try {
                    do {
                        read = true;
                        record();
                    } while (more() && !pacer.Due());
                } catch (const rt::RuntimeError& e) {
                    failure = e;
                    return false;
                }
                return true;
            },
            [] {});
        if (outcome != TransactionOutcome::Succeeded) return false;
        read = false;
        betweenBatches();
        if (more()) LeaveATurn();
    }
    return true;
}

}  // namespace suite
