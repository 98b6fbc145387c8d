// The network setup's window, opened as the server and as a station and left with nothing typed (by OK
// or Enter, then by each other way out), leaves every file of the program and station folders as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/net1.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/window_walk.h"

namespace {

class Unchanged : public ::testing::TestWithParam<testsupport::Leave> {};

TEST_P(Unchanged, TheSetupWindowLeftWithNothingTypedWritesNothing) {
    testsupport::TempDir tmp;
    const std::string app = (tmp.path() / "app").string();
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    testsupport::CopyStore(testsupport::StoreKind::Installed, app);
    testsupport::WindowWalk walk(app, "network", GetParam());  // the lock folder is the system's
    walk.defaults = {{"", "*-lock", "the store's lock file of a database, laid by its first open"}};
    for (const bool station : {false, true}) {
        NetworkState st;
        std::unique_ptr<Net1> w;
        walk.step(station ? "as a station" : "as the server", [&] {
            w = std::make_unique<Net1>(st, app, locks, [] {
                prn::PrinterInfo printer;
                printer.deviceName = "Receipts";
                return printer;
            });
            ASSERT_TRUE(w->Form_Load());
            if (station) w->Option1[1]->setChecked(true);
            w->show();
        });
    }
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    EXPECT_EQ(walk.walker.classes.count("Net1"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged, ::testing::ValuesIn(testsupport::EveryWayOut()), [](const auto& info) {
    const std::string n = testsupport::NameOfWay(info.param);
    return n == "the close box" ? std::string("CloseBox") : n;
});

}  // namespace
