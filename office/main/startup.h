// The back office's start-up, log-in, rights check and shut-down, as procedures over OfficeState and the
// main window's OfficeScreen.
//
//   OfficeState st;  st.Station.AppPath = programFolder;
//   auto lock = office::StartUp(st, screen);          // Running or Ended
//   ... the menus run ...
//   office::ShutDown(st);                              // writes back what this office changed
//
// The start-up fails closed: a settings file that cannot be read, a refused or failed log-in or rights
// check end the program; nobody enters the back office because something could not be read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/rights.h"
#include "office/core/screen.h"
#include "office/core/state.h"
#include "platform/devices/instance.h"

namespace office {

enum class StartOutcome { Running, Ended };

struct StartResult {
    StartOutcome outcome = StartOutcome::Ended;
    std::unique_ptr<dev::InstanceLock> lock;  // one copy per machine while it lives
};

// Start-up steps 1 to 23. `lockFolder`: where the one-copy lock lies (tests give their own); by default the
// station's own folder under the program folder (dev::InstanceLock::StationLockFolder).
StartResult StartUp(OfficeState& st, OfficeScreen& screen,
                    const std::string& lockFolder = {});

// The rights check for the logged-in employee: 0 allowed, 1 refused ("Access Denied" shown). `site`: the
// place that asks (common/rights.h).
int16_t CheckAuthorization(const OfficeState& st, int16_t function,
                           const suite::rights::Site& site = suite::rights::Site::current());

// File > Lock System: the log-in window again, then the check for entering the back office. False when
// the program must end (Exit in the log-in, or the new employee may not enter).
bool LockSystem(OfficeState& st, OfficeScreen& screen);

// The main window's activation: the splash hidden after a two-second pause at the first one, the
// caption set every time.
void Activate(OfficeState& st, OfficeScreen& screen);

// Shut-down: when the start-up read the fonts, writes what this office changed to Fonts.tvy,
// sysdef.tvy with Localdef.tvy, misc32.tvy and sptdata.tvy; then lets the help go.
void ShutDown(OfficeState& st);

// The log-in's check of an employee ID and password (trimmed, case ignored). The typed password is
// wiped before it returns.
enum class LogInResult { LoggedIn, NotFound, WrongPassword, NoDatabase };
LogInResult CheckLogIn(OfficeState& st, const std::string& typedId, std::string& typedPassword);

}  // namespace office
