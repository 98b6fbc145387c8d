// A station's folders in a temporary folder: the program folder with its "posdata" folder, which is
// both the station folder and the data folder; and the register's retry limits for the suite's rules.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/lockretry.h"
#include "common/suitestate.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

struct SuiteFolders {
    testsupport::TempDir tmp;
    std::string app;
    std::string data;  // the data folder, "posdata" under the program folder

    SuiteFolders() {
        app = (tmp.path() / "app").string();
        data = (tmp.path() / "app" / "posdata").string();
        std::filesystem::create_directories(data);
    }
    // A fresh state on these folders, with the station's default retry allowance.
    void prepare(suite::SuiteState& st) const {
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        st.ProgramTitle = "Selvo\u00ae Cash Register";
    }
    std::string dataFile(const std::string& name) const { return data + "/" + name; }
    std::string read(const std::string& name) const { return testsupport::ReadBytes(dataFile(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteBytes(dataFile(name), bytes);
    }
};

// The limits the register gives the suite's lock-retry rules, from the station's retry allowance.
inline suite::RetryLimits StationLimits(const suite::SuiteState& st) {
    const int64_t allowance = st.StationSettings.RetryCount;
    return {allowance + 1001, allowance, rt::kRegisterWaitMin, rt::kRegisterWaitMax};
}

// A test on a station's fresh folders, with scripted prompts: derive a named fixture from it.
class SuiteTest : public ::testing::Test {
protected:
    SuiteFolders folders;
    suite::SuiteState st;
    ui::test::PromptScript prompts;
    void SetUp() override { folders.prepare(st); }
};
