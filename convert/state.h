// The conversion program's shared state: the suite's state and the dBase file engine that reads the older
// product family's tables. A fresh object holds a fresh engine, not yet started.
#pragma once

#include "common/suitestate.h"
#include "convert/dbase/engine.h"

struct ConvertState : suite::SuiteState {
    dbase::Engine Dbf;  // settings, the table of open tables and their field entries
};
