// The tender tests' store: an empty store in a temporary folder, station REG1, cashier CASH, three
// retries, and the clock at 13 Dec 2026 14:05:09.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/dates.h"
#include "platform/ui/testing.h"
#include "register/core/state.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

class TenderStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = (tmp.path() / "app" / "posdata").string();
        store::RegisterWithLayer();
        // The clock first: the store's dated rows are laid for the test's day.
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        st.Station.DataPath = data + "/";
        st.Station.ComputerName = "REG1";
        st.StationSettings.RetryCount = 3;
        st.Cashier.EmployeeId = "CASH";
    }
    void TearDown() override {
        rt::ResetClock();
        st.DbHandles = DbHandlesRecord{};
    }

    testsupport::TempDir tmp;
    std::string data;
    RegisterState st;
    ui::test::PromptScript prompts;
};
