#include <gtest/gtest.h>

#include "store/startup.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    // Set up as every program's main sets the suite up: the store's files, folders and databases, and a box
    // while this process holds the store's write lock fails the test that shows it.
    store::SetUpSuite();
    int code = 0;
    if (testsupport::MaybeRunChild(argc, argv, &code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
