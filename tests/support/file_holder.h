// Another station reading a file: a child process that opens a file exclusively, says `held`, keeps it until
// the test writes a line, then closes it and says `released`.
#pragma once

#include <string>

#include "platform/files/handle.h"
#include "tests/support/support.h"

namespace testsupport {

// The body of such a child: POS_TEST_CHILD(HoldFile) { return testsupport::HoldFileExclusively(args.at(0)); }
inline int HoldFileExclusively(const std::string& path) {
    auto held = files::FileHandle::Open(path, files::Access::Read, files::Share::Exclusive, files::Create::MustExist);
    ChildSay("held");
    ChildHear();
    held.close();
    ChildSay("released");
    return 0;
}

}  // namespace testsupport
