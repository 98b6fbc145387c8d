// Esc while a procedure works on the window's own thread (a typed query): while an EscWatch lives, the
// keys and clicks meant for the windows are held back (a click cannot start a second run in between),
// Esc is noted, and Pressed() lets the windows paint and tells whether Esc came.
//
//   ui::EscWatch esc;
//   db::QueryStopCheck stop([&] { return esc.Pressed(); });
#pragma once

#include <memory>

namespace ui {

class EscWatch {
public:
    EscWatch();
    ~EscWatch();
    EscWatch(const EscWatch&) = delete;
    EscWatch& operator=(const EscWatch&) = delete;

    // Handles what waits (paints, timers; keys and clicks only to note Esc), then whether Esc came.
    bool Pressed();

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace ui
