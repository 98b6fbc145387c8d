// Every window of the integrator, opened by its menus on a copy of the sample store and left with nothing
// typed (by OK or Enter, then by each other way out), leaves every file and every table as it was. Export
// Addresses writes the file its save dialog names, outside the folders compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integrator/comparewin.h"
#include "integrator/mainwin.h"
#include "tests/integrator/fixture.h"
#include "tests/support/window_walk.h"

namespace {

class Unchanged : public IntegratorTest, public ::testing::WithParamInterface<testsupport::Leave> {};

TEST_P(Unchanged, EveryWindowOfTheMenusLeftWithNothingTypedWritesNothing) {
    std::filesystem::remove_all(app);
    testsupport::CopyStore(testsupport::StoreKind::Sample, app);
    testsupport::TempDir elsewhere;
    testsupport::WindowWalk walk(tmp.path() / "app", "integrator", GetParam());
    walk.defaults = {{"", "*-lock", "the store's lock file of a database, laid by its first open"}};
    walk.answers.savePath = (elsewhere.path() / "addresses.txt").string();
    Main m(st, app, locks, std::chrono::milliseconds(0));
    m.show();
    ui::DoEvents();
    walk.walker.note(m);
    walk.menus(m, "main");
    walk.step("main > Compare Inventory Quantities > Report Options", [&] {
        compareInv compare(st, [](const std::string&) { return true; }, &m);
        compare.show();
        ui::DoEvents();
        compare.Command1_Click(3);
        compare.close();
    }, &m);
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    for (const char* name : {"About", "AddInv", "asciitest", "combnqty", "compareInv", "costprice", "import", "makeqty",
                             "replaceInv", "reportoptions"})
        EXPECT_EQ(walk.walker.seen.count(name), 1u) << name;
}

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged, ::testing::ValuesIn(testsupport::EveryWayOut()), [](const auto& info) {
    const std::string n = testsupport::NameOfWay(info.param);
    return n == "the close box" ? std::string("CloseBox") : n;
});

}  // namespace
