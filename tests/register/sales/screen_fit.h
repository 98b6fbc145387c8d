// The small-screen tests: a till on a screen of its own size, and the check that a window lies wholly on
// a screen of `width` x `height` pixels, centred across it.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <memory>

#include "tests/register/sales/fixture.h"

namespace till {

inline void ExpectFitsAndCentred(const QWidget& w, int width, int height) {
    const QRect r = w.frameGeometry();
    EXPECT_GE(r.left(), 0);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.right(), width - 1) << "width " << r.width();
    EXPECT_LE(r.bottom(), height - 1) << "height " << r.height();
    EXPECT_NEAR(r.left() + r.width() / 2.0, width / 2.0, 4.0) << "centred across";
}

// The till fixture `Base` with its sales window on a screen of `Width` x `Height` pixels.
template <class Base, int Width = 640, int Height = 480>
struct OnScreenOf : Base {
    void SetUp() override {
        this->screens.reset();
        this->screens = std::make_unique<ui::ScopedScreens>(Pixels(Width, Height));
        Base::SetUp();
        this->st.Station.ScreenHeight = Height;
        this->cr->sizeadjust();
    }
};

}  // namespace till
