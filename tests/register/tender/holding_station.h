// The lock tests' other station and cashier (tests/support/other_station.h).
#pragma once

#include "tests/support/other_station.h"
