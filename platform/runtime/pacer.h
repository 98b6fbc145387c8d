// The pace of a long run (an import, an update, an export): whether it is time to let pending window
// events run, redraw progress and look for Cancel. At most once every 50 ms on the steady clock (which
// tests set, dates.h), never after every record.
//
//   rt::Pacer pacer;
//   for (...) {
//       ... one record ...
//       if (pacer.Due()) { screen.ShowCounts(...); screen.LetEventsRun(); }
//   }
//
// A run that writes the store in batches goes through suite::RunBatches (common/transactionbatches.h), which ends
// each batch when its pacer is due.
#pragma once

#include "platform/runtime/dates.h"

namespace rt {

class Pacer {
public:
    static constexpr double kInterval = 0.050;  // seconds

    explicit Pacer(double interval = kInterval) : interval_(interval), last_(SteadySeconds()) {}

    // True, and the interval starts again, when the last true answer lies `interval` or more behind.
    bool Due() {
        const double now = SteadySeconds();
        if (now - last_ < interval_) return false;
        last_ = now;
        return true;
    }

private:
    double interval_;
    double last_;
};

}  // namespace rt
