// The child process "drawer_clear": another station that clears every drawer (the close of the
// registers) in the data folder args[0], as `testsupport::Child other("drawer_clear", {data})` starts it.
// Included by one test file of each test program that starts it.
#pragma once

#include "register/core/opendb.h"
#include "register/core/state.h"
#include "register/payments/drawers.h"
#include "store/maker.h"
#include "tests/support/support.h"

POS_TEST_CHILD(drawer_clear) {
    store::RegisterWithLayer();
    RegisterState other;
    other.Station.AppPath = args.at(0) + "/..";
    other.Station.DataPath = args.at(0) + "/";
    other.StationSettings.RetryCount = 3;
    other.MiscText.DrawerCash = Money::fromWhole(100);
    if (!OpenDb(other, DbNumber::Drawers)) return 1;
    DrawersClear(other);
    return other.DialogExchange.PostFailed;
}
