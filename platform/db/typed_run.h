// The run of one statement a user typed (query_bounds.h), from its first step to its last row read:
// one deadline for all of it, the stop check asked every 50 ms or so, and the bytes of the rows kept.
// Internal to the database layer.
//
//   TypedRun run;                      // the bounds now in force, the time counted from here
//   while (d.step(st)) { ...; run.keep(bytesOfTheRow); }   // 3714 past the memory bound
//
// A run made while another lives on the thread is that one: the outer run's bounds hold. Each typed
// step on the thread counts against the run (one of its own when none lives); inside such a step a
// function that works long meters its work (WorkMeter), which stops it as the step would be stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace db::detail {

class TypedRun {
public:
    TypedRun();
    // A run that only the stop check ends (3059), with no time or memory bound (StoppableRead).
    struct StopOnly {};
    explicit TypedRun(StopOnly);
    // A run taken up again on a later turn (a query's keys read on after its opening): the deadline and
    // the bytes kept that it had when it was put down. The stop check is the one in force now.
    struct Carried {
        std::chrono::steady_clock::time_point deadline;
        int64_t kept = 0;
    };
    explicit TypedRun(const Carried& carried);
    ~TypedRun();
    TypedRun(const TypedRun&) = delete;
    TypedRun& operator=(const TypedRun&) = delete;

    // The run on this thread (null when none).
    static TypedRun* Current();

    // Why the run must stop: past its time 3712, at the stop check's word 3059 (asked at most every
    // 50 ms); 0 while it may go on. Once it has said stop it keeps saying so.
    int stop();
    // What stop() said last (0 when it never said stop).
    int stopped() const { return shared().stopped_; }
    // The time left, zero once past.
    std::chrono::milliseconds left() const;
    // What a later turn takes the run up again with.
    Carried carried() const { return Carried{shared().deadline_, shared().kept_}; }
    // `bytes` more kept by the rows read: past the memory bound (with what the engine holds for the run)
    // 3714 is thrown.
    void keep(int64_t bytes);
    // The bytes kept so far, and the bound.
    int64_t kept() const { return shared().kept_; }
    int64_t memory() const { return shared().memory_; }
    // Values of `bytes` about to be made inside a step: past what is left of the memory bound (with what
    // the engine holds for the run) the run stops with 3714, thrown and said by stop() from then on,
    // before they are made.
    void make(int64_t bytes);
    // What SQLite's heap held when the run's first step on it began (-1 before it, and on a server); what
    // it holds beyond that is the run's.
    int64_t engineBase() const { return shared().engineBase_; }
    void setEngineBase(int64_t bytes) { shared().engineBase_ = bytes; }
    int64_t engineHeld() const;

    // While it lives, a typed step of this run is on the thread (the functions' WorkMeter asks the run).
    class Stepping {
    public:
        explicit Stepping(TypedRun& run);
        ~Stepping();
        Stepping(const Stepping&) = delete;
        Stepping& operator=(const Stepping&) = delete;

    private:
        TypedRun* outer_;
    };
    // The run whose typed step is on the thread (null when none).
    static TypedRun* InStep();

private:
    TypedRun& shared() { return *run_; }
    const TypedRun& shared() const { return *run_; }

    TypedRun* run_;    // this one, or the outer run it stands for
    TypedRun* outer_;  // the thread's run before this one
    std::chrono::steady_clock::time_point deadline_, nextCheck_;
    const std::function<bool()>* check_ = nullptr;
    int64_t kept_ = 0, memory_ = 0, engineBase_ = -1;
    int stopped_ = 0;
};

// A read of the code that a user waits on, such as a table read in the order of a field without an index
// (the whole table is sorted before its first row): while one lives on the thread, a read's step asks the
// stop check in force (QueryStopCheck) as a typed step does, and ends with 3059 at its word. No other
// bound of a typed statement holds for it; without a stop check it runs as any statement of the code.
class StoppableRead {
public:
    StoppableRead() : outer_(on_) { on_ = true; }
    ~StoppableRead() { on_ = outer_; }
    StoppableRead(const StoppableRead&) = delete;
    StoppableRead& operator=(const StoppableRead&) = delete;
    // Whether a read on this thread now may be stopped so (one lives, and a stop check is in force).
    static bool Now();

private:
    static inline thread_local bool on_ = false;
    bool outer_;
};

// Work inside one call of a function that may take long (a LIKE match, a search in a long text): every
// kStride units it asks the run of the typed step on the thread, and throws its stop (3712, 3059) as an
// error. Outside a typed step it does nothing.
class WorkMeter {
public:
    WorkMeter() : run_(TypedRun::InStep()) {}
    void tick(int64_t units = 1) {
        if (!run_) return;
        left_ -= units;
        if (left_ <= 0) check();
    }

private:
    static constexpr int64_t kStride = 1 << 16;
    void check();
    TypedRun* run_;
    int64_t left_ = kStride;
};

}  // namespace db::detail
