#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "store/startup.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    // Tests never show a window to a person.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The programs' application object: memory run out in a window's work becomes its box (application.h).
    ui::Application app(argc, argv);
    // Set up as every program's main sets the suite up: the store's files, folders and databases, and a box
    // while this process holds the store's write lock fails the test that shows it.
    store::SetUpSuite();
    int code = 0;
    if (testsupport::MaybeRunChild(argc, argv, &code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
