// A register's folders in a temporary folder (tests/common/fixture.h), for a RegisterState.
#pragma once

#include "register/core/state.h"
#include "tests/common/fixture.h"

using RegisterFolders = SuiteFolders;
