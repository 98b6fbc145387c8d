// The build's program name in a test's parameter: gtest prints a RegisterBuild with it, in the failure
// texts and in the names of the tests made for each build.
#pragma once

#include <ostream>

#include "register/core/state.h"

inline void PrintTo(RegisterBuild build, std::ostream* os) { *os << (build == RegisterBuild::Touch ? "tamber" : "Selvo"); }
