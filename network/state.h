// The network setup program's state: the suite's state (its station with the program folder and the
// computer name, and the station settings read from and written to Sdata.tvy). lanfix opens no
// database and keeps nothing else.
#pragma once

#include "common/suitestate.h"

struct NetworkState : suite::SuiteState {};
