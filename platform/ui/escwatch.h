// Esc while a procedure works on the window's own thread (a typed query): while an EscWatch lives, the
// keys and clicks meant for the windows are held back (a click cannot start a second run in between),
// Esc is noted, and Pressed() lets the windows paint and tells whether Esc came.
//
//   ui::EscWatch esc;
//   db::QueryStopCheck stop([&] { return esc.Pressed(); });
//
// A watch made for a Cancel button lets that button's clicks through (the button calls Stop(), which
// counts as Esc); every other click is held back as before.
#pragma once

#include <memory>

class QObject;

namespace ui {

class EscWatch;

// A test's Esc, given through the stop check itself (never a timer): while a ScopedEscPress lives, the
// `at`-th call of Pressed() in any watch (1: the first a run asks) finds Esc pressed, once, as if the
// user's key had come just then.
namespace testing {
class ScopedEscPress {
public:
    explicit ScopedEscPress(int at = 1);
    ~ScopedEscPress();
    ScopedEscPress(const ScopedEscPress&) = delete;
    ScopedEscPress& operator=(const ScopedEscPress&) = delete;
    // How many times Pressed() was asked while it lived.
    int asked() const { return asked_; }

private:
    friend class ui::EscWatch;
    int at_;
    int asked_ = 0;
    ScopedEscPress* outer_;
};
}  // namespace testing

class EscWatch {
public:
    EscWatch();
    // The mouse's events for `cancel` (a Cancel button) reach it.
    explicit EscWatch(const QObject& cancel);
    ~EscWatch();
    EscWatch(const EscWatch&) = delete;
    EscWatch& operator=(const EscWatch&) = delete;

    // Handles what waits (paints, timers; keys and clicks only to note Esc), then whether Esc came.
    bool Pressed();
    // Esc's stand-in: the next Pressed() is true.
    void Stop();

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace ui
