// Random waits between retries of a locked record or file. A wait is a real sleep of a random whole
// number of microseconds, so that stations that met on a lock come back at different times.
//
// Tests replace the sleep with a hook (to count the waits and make them take no time):
//     rt::ScopedWaitHook hook([&](int64_t micros) { waits.push_back(micros); });
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

// The ranges of the lock-retry rules, in microseconds.
inline constexpr int64_t kRegisterWaitMin = 1001;
inline constexpr int64_t kRegisterWaitMax = 21000;
inline constexpr int64_t kOfficeWaitMin = 1000;
inline constexpr int64_t kOfficeWaitMax = 20999;

// Waits a random whole number of microseconds in [minMicros, maxMicros] (the bounds in either order;
// negative bounds count as 0) and gives the number chosen. With a hook set, the hook gets the number
// instead and nothing sleeps.
int64_t RandomWait(int64_t minMicros, int64_t maxMicros);
inline int64_t RegisterWait() { return RandomWait(kRegisterWaitMin, kRegisterWaitMax); }
inline int64_t OfficeWait() { return RandomWait(kOfficeWaitMin, kOfficeWaitMax); }

// A process-wide replacement for the sleep; an empty function puts the real sleep back.
void SetWaitHook(std::function<void(int64_t micros)> hook);
void ResetWaitHook();

// Sets a hook for the life of a scope and puts the one before it back.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(std::function<void(int64_t micros)> hook);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook&) = delete;
    ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

private:
    std::function<void(int64_t)> previous_;
};

}  // namespace rt
