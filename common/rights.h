// The rights check of the guarded functions (AuthFunction; byte 0 of Settings.AuthLevels switches
// protection on). The caller gives the level of whoever asks: the register its cashier's, the back
// office its user's.
//
// Each check carries the place in the program's sources that asked it (its site), taken from the caller
// by a defaulted std::source_location argument, so that a test can list the checks a walk of the windows
// met and name the ones it never reached. Without a watcher nothing is told: one load of a pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <source_location>

#include "common/suitestate.h"

namespace suite {

namespace rights {

using Site = std::source_location;

class Watcher {
public:
    virtual ~Watcher();
    // Told after each check: the function asked, whether it was refused, and the site that asked it.
    virtual void asked(int16_t function, bool refused, const Site& site) = 0;
};

namespace detail {
extern std::atomic<Watcher*> g_watcher;
}

// Tests only: the watcher told from now on (nullptr: none). One for the process; returns the one before.
Watcher* Watch(Watcher* watcher);

}  // namespace rights

// 0 allowed, 1 refused. Refused shows "Required Authorization Level = n" unless `quiet` is non-zero. A
// function number outside the levels (0 to 100) is refused quietly.
int16_t CheckAuthorization(const SuiteState& st, int16_t level, int16_t function, int16_t quiet,
                           const rights::Site& site = rights::Site::current());

}  // namespace suite
