// A register's folders in a temporary folder: the program folder with its "posdata" folder, which is
// both the station folder and the data folder.
#pragma once

#include <filesystem>
#include <string>

#include "register/core/state.h"
#include "tests/support/support.h"

struct RegisterFolders {
    testsupport::TempDir tmp;
    std::string app;
    std::string data;  // the data folder, "posdata" under the program folder

    RegisterFolders() {
        app = (tmp.path() / "app").string();
        data = (tmp.path() / "app" / "posdata").string();
        std::filesystem::create_directories(data);
    }
    // A fresh state on these folders, with the station's default retry allowance.
    void prepare(RegisterState& st) const {
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
    }
    std::string dataFile(const std::string& name) const { return data + "/" + name; }
    std::string read(const std::string& name) const { return testsupport::ReadBytes(dataFile(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteBytes(dataFile(name), bytes);
    }
};
