/*
 * Replaces the program's global operator new and delete so that a test can make one chosen
 * allocation fail. Each replaced new passes its caller's address to Count, which may throw
 * std::bad_alloc before memory is taken from malloc or aligned_alloc. The count, the armed failure
 * and the filters belong to the calling thread, while the table of Qt's code ranges is shared by
 * the process. Nothing is counted until a call such as FailNthAllocation or AllocationsMade has
 * filled that table.
 */
#include "tests/support/failing_new.h"

#include <link.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

thread_local std::int64_t t_made = 0;
thread_local std::int64_t t_failAt = 0;  // the count at which an allocation fails (0: none)
thread_local bool t_failed = false;
thread_local int t_notCounted = 0;
thread_local bool (*t_counts)() = nullptr;

// The code of Qt's libraries, whose own allocations are left out (see failing_new.h).
struct Range {
    std::uintptr_t from, to;
};
Range g_qt[8];
int g_qtCount = 0;
std::atomic<bool> g_rangesKnown{false};

// Keeps the executable segments only, since a return address lies in code. Returning 0 lets
// dl_iterate_phdr go on to the next library.
int NoteQtLibrary(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6")) return 0;
    for (int i = 0; i < info->dlpi_phnum && g_qtCount < 8; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr;
        g_qt[g_qtCount++] = {from, from + ph.p_memsz};
    }
    return 0;
}

void KnowRanges() {
    if (g_rangesKnown.load(std::memory_order_acquire)) return;
    dl_iterate_phdr(NoteQtLibrary, nullptr);
    g_rangesKnown.store(true, std::memory_order_release);
}

bool MadeByQt(const void* caller) {
    const auto a = reinterpret_cast<std::uintptr_t>(caller);
    for (int i = 0; i < g_qtCount; ++i)
        if (a >= g_qt[i].from && a < g_qt[i].to) return true;
    return false;
}

// Not inlined: its caller is operator new, whose caller is the code that allocates.
[[gnu::noinline]] void Count(const void* caller) {
    if (!g_rangesKnown.load(std::memory_order_relaxed) || t_notCounted > 0 || MadeByQt(caller)) return;
    // The function must not allocate through a counted new itself: that would enter Count again
    // and call it without end.
    if (t_counts && !t_counts()) return;
    ++t_made;
    if (t_failAt != 0 && t_made == t_failAt) {
        // Disarmed before the throw, so that allocations made while the failure is handled
        // succeed.
        t_failAt = 0;
        t_failed = true;
        throw std::bad_alloc();
    }
}

void* Allocate(std::size_t size, const void* caller) {
    Count(caller);
    // malloc(0) may return null, which the loop below would take for a lack of memory.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t align, const void* caller) {
    Count(caller);
    const std::size_t a = static_cast<std::size_t>(align);
    // Rounded up to a multiple of the alignment for aligned_alloc: 100 bytes aligned to 64 become
    // 163 / 64 * 64 = 128. A size of 0 stays 0 and is raised to one full alignment.
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace testsupport {

void FailNthAllocation(std::int64_t nth) {
    KnowRanges();
    t_failed = false;
    // Counted from now on: with 40 made so far, an nth of 3 fails number 43. Zero or less disarms.
    t_failAt = nth > 0 ? t_made + nth : 0;
}

bool AllocationFailed() { return t_failed; }

std::int64_t AllocationsMade() {
    KnowRanges();
    return t_made;
}

void CountOnlyWhile(bool (*counts)()) {
    KnowRanges();
    t_counts = counts;
}

// A depth, not a flag, so these objects can nest: counting resumes when the thread's last one
// ends.
NotCounted::NotCounted() { ++t_notCounted; }
NotCounted::~NotCounted() { --t_notCounted; }

}  // namespace testsupport

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align, __builtin_return_address(0)); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align, __builtin_return_address(0)); }
// An armed failure reaches the caller as nullptr here, like a real lack of memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, __builtin_return_address(0));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Plain and aligned blocks both come from the malloc family, so free fits every form of delete.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
