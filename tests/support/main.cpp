#include <gtest/gtest.h>

#include "tests/support/support.h"

int main(int argc, char** argv) {
    int code = 0;
    if (testsupport::MaybeRunChild(argc, argv, &code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
