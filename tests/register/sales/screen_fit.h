// The check of the small-screen tests: a window lies wholly on a screen of `width` x `height` pixels and
// is centred across it.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

namespace till {

inline void ExpectFitsAndCentred(const QWidget& w, int width, int height) {
    const QRect r = w.frameGeometry();
    EXPECT_GE(r.left(), 0);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.right(), width - 1) << "width " << r.width();
    EXPECT_LE(r.bottom(), height - 1) << "height " << r.height();
    EXPECT_NEAR(r.left() + r.width() / 2.0, width / 2.0, 4.0) << "centred across";
}

}  // namespace till
