// The keyboard register's sales window on the sample store: booted through its start-up for a screen and a
// station file, or made and laid out alone.
#pragma once

#include <QAction>
#include <QLabel>
#include <memory>

#include "register/core/settingsfiles.h"
#include "register/sales/saleslayout.h"
#include "tests/register/keyboard/fixture.h"

inline std::vector<ui::ScreenInfo> Screen(int width, int height, int workTop = 0) {
    return {{QRect(0, 0, width, height), QRect(0, workTop, width, height - workTop), "screen"}};
}

inline std::string Text(const QLabel* l) { return l->text().toStdString(); }

// A keyboard register on the sample store.
struct KeyboardWindow : KeyboardStore {
    void screen(int width, int height, int workTop = 0) {
        screens.reset();
        screens = std::make_unique<ui::ScopedScreens>(Screen(width, height, workTop));
    }
    // The station file with the keyboard build's two switches and the default colours.
    void stationFile(int display, int toolbar) {
        RegisterState defaults;
        DefaultColors(defaults);
        StationSettingsRecord s = defaults.StationSettings;
        s.RetryCount = 3;
        s.CustomerDisplayScreen() = static_cast<int16_t>(display);
        s.MouseToolbar = static_cast<int16_t>(toolbar);
        WriteStationFile(file("Sdata.tvy"), s);
    }
    std::unique_ptr<WatchedCR> boot() { return boot(st); }
    std::unique_ptr<WatchedCR> boot(RegisterState& state) {
        expectSignOn();
        auto cr = std::make_unique<WatchedCR>(state, env());
        EXPECT_TRUE(cr->Form_Load());
        return cr;
    }
    // The window alone, laid out for a screen of `height` pixels with the display on or off.
    std::unique_ptr<WatchedCR> window(int height, bool display) {
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.Station.ScreenHeight = height;
        st.Station.MoneyFormat = "$########0.00";
        st.Station.QuantityFormat = "########0.00 ";
        DefaultColors(st);
        auto cr = std::make_unique<WatchedCR>(st, env());
        cr->menuParray[8]->setChecked(display);
        st.StationSettings.CustomerDisplayScreen() = display ? 1 : 0;
        cr->sizeadjust();
        return cr;
    }
};
