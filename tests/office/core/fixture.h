// The back office on a station's fresh folders: the program folder with its "posdata" folder (the data
// folder), scripted prompts, and waits between lock retries counted instead of slept.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/sysdef.h"
#include "office/core/screen.h"
#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/runtime/waits.h"
#include "platform/ui/testing.h"
#include "tests/support/support.h"

// A sysdef.tvy-layout file: 30,000 zero bytes, the marker, and the given bytes (1-based positions).
inline std::string CellsFile(std::initializer_list<std::pair<int64_t, uint8_t>> bytes) {
    std::string f(30000, '\0');
    f[29998] = static_cast<char>(0xBC);  // 1212, little-endian, at 29999
    f[29999] = static_cast<char>(0x04);
    for (auto [pos, value] : bytes) f[static_cast<size_t>(pos - 1)] = static_cast<char>(value);
    return f;
}

class OfficeTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string data = (tmp.path() / "app" / "posdata").string();
    OfficeState st;
    ui::test::PromptScript prompts;
    std::vector<int64_t> waits;
    rt::ScopedWaitHook hook{[this](int64_t micros) { waits.push_back(micros); }};

    void SetUp() override {
        std::filesystem::create_directories(data);
        Prepare(st);
    }
    void Prepare(OfficeState& s) const {
        s.Station.AppPath = app;
        s.Station.DataPath = data + "/";
        s.StationSettings.RetryCount = 3;
    }
    std::string file(const std::string& name) const { return data + "/" + name; }
    std::string read(const std::string& name) const { return testsupport::ReadBytes(file(name)); }
    void write(const std::string& name, const std::string& bytes) const { testsupport::WriteBytes(file(name), bytes); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    db::Database database(const std::string& name) const {
        return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + name);
    }
    // One statement on a database of the store, its values bound.
    void exec(const std::string& name, const std::string& sql, const std::vector<db::Variant>& values = {}) const {
        db::Database d = database(name);
        d.Execute(sql, values, db::dbFailOnError);
        d.Close();
    }
    // The data folder's file held exclusively, as another station reading it holds it, while the handle lives.
    files::FileHandle hold(const std::string& name) const {
        return files::FileHandle::Open(file(name), files::Access::Read, files::Share::Exclusive,
                                       files::Create::MustExist);
    }
};

// The main window as the office's procedures see it: what they asked of it is recorded. The windows in
// `built` open (every window while it is unset); the others say "not built yet".
struct RecordingScreen : office::OfficeScreen {
    void ShowSplash(bool) override {}
    void ShowClearingData(bool shown) override { clearing.push_back(shown); }
    void SetCaption(const std::string&) override {}
    void ShowMain() override {}
    bool LogIn() override { return true; }
    void LetEventsRun() override { ++events; }
    std::optional<std::string> ChooseDatabase(const std::string&, const std::string&,
                                              const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void ShowQwikProd() override { ++qwikProd; }
    bool OpenWindow(const std::string& window) override {
        opened.push_back(window);
        return !built || std::find(built->begin(), built->end(), window) != built->end();
    }
    std::optional<std::vector<std::string>> built;
    std::vector<std::string> opened;
    std::vector<bool> clearing;  // the "Clearing Data..." panel shown (true) and hidden (false), in order
    int events = 0;
    int qwikProd = 0;
};
