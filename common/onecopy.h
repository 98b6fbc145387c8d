// One copy of a program per station, for the programs that refuse a second copy with the suite's own
// box (the registers keep theirs: both take one lock and tell each other apart). The lock is held for
// as long as the returned object lives, and goes with the process, also when it is killed.
//
//   auto lock = suite::TakeProgramLock(suite::fn::NetworkSetupProgram);
//   if (!lock) return 0;   // "Selvo 2000 Network Setup is already running." has been shown
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/instance.h"

namespace suite {

// The name a program's refusal gives it: "Selvo 2000 Network Setup" (lanfix), "Code Name: Vixel"
// (pellum), "Selvo 2000 Data Integrator" (mervane), "Selvo 2000 Conversion Routines" (convert), "Selvo
// Office" (office); the
// program's own name for any other.
std::string ProgramCaption(std::string_view program);

// Takes the lock of `program` in `lockFolder`. When another copy holds it shows "<caption> is already
// running." with the information icon and the title "Selvo 2000", and gives nullptr: the program ends.
// When the lock cannot be taken for another reason, shows "<caption> cannot start.  " and the reason
// with the critical icon, and gives nullptr.
std::unique_ptr<dev::InstanceLock> TakeProgramLock(std::string_view program,
                                                   const std::string& lockFolder = dev::InstanceLock::LockFolder());
// The same with the refusal's title (the back office: "Selvo POS").
std::unique_ptr<dev::InstanceLock> TakeProgramLock(std::string_view program, const std::string& lockFolder,
                                                   const std::string& boxTitle);

}  // namespace suite
