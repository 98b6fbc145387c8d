// Another register running on the machine: a child process that takes the registers' instance lock in a
// folder under a program's name, says `held` (or `refused`) and keeps it until the test writes a line.
#pragma once

#include <string>

#include "platform/devices/instance.h"
#include "tests/support/support.h"

namespace testsupport {

// The body of such a child: POS_TEST_CHILD(HoldLock) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }
inline int HoldInstanceLock(const std::string& lockFolder, const std::string& program) {
    auto lock = dev::InstanceLock::TryAcquire(program, lockFolder);
    ChildSay(lock ? "held" : "refused");
    ChildHear();
    return 0;
}

}  // namespace testsupport
