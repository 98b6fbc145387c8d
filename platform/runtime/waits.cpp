/*
 * Draws a random wait, then sleeps it or hands it to one process-wide hook that a mutex guards.
 */
#include "platform/runtime/waits.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace rt {

namespace {

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}

std::function<void(int64_t)>& Hook() {
    static std::function<void(int64_t)> hook;
    return hook;
}

// One generator per thread, seeded at that thread's first wait, so drawing needs no lock.
std::mt19937_64& Generator() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

}  // namespace

int64_t RandomWait(int64_t minMicros, int64_t maxMicros) {
    minMicros = std::max<int64_t>(minMicros, 0);
    maxMicros = std::max<int64_t>(maxMicros, 0);
    // The distribution needs ordered bounds: (5, -3) is clamped to (5, 0), then swapped to 0..5.
    if (minMicros > maxMicros) std::swap(minMicros, maxMicros);
    const int64_t micros = std::uniform_int_distribution<int64_t>(minMicros, maxMicros)(Generator());
    std::function<void(int64_t)> hook;
    {
        // Copied under the lock but called after its release, so a hook may itself replace the
        // hook without deadlock.
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook) hook(micros);
    else std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return micros;
}

void SetWaitHook(std::function<void(int64_t micros)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

void ResetWaitHook() { SetWaitHook(nullptr); }

ScopedWaitHook::ScopedWaitHook(std::function<void(int64_t micros)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    previous_ = std::exchange(Hook(), std::move(hook));
}

ScopedWaitHook::~ScopedWaitHook() {
    std::lock_guard<std::mutex> lock(HookMutex());
    // Overwrites whatever hook is set by now, so overlapping scopes must end in reverse order.
    Hook() = std::move(previous_);
}

}  // namespace rt
