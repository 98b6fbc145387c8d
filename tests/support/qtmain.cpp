#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/support.h"

int main(int argc, char** argv) {
    // Tests never show a window to a person.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    int code = 0;
    if (testsupport::MaybeRunChild(argc, argv, &code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
