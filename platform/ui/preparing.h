// A report whose first page needs a figure of every row (a tally over a whole table): its window shows
// and draws at once, a panel on it saying "Preparing the report…" with a Cancel button, and the tally
// runs after that on the window's own thread, in slices: between two slices the work asks its stop check,
// which lets the window's events run (it paints; Esc and the Cancel button are noted, other keys and
// clicks are held back as ui::EscWatch holds them). Esc or Cancel ends the work and closes the window,
// nothing of the report shown and no box. Nothing touches the database from another thread.
//
//   ui::Preparing prepare(*this);                             // the panel, hidden
//   prepare.Start([&](const ui::StopCheck& stop) { return Tally(stop); },   // asks stop() between slices
//                 [&] { ShowReport(); });                     // the figures complete: the first page
//
// The work returns false when it ended without figures (after an error it showed): the panel goes and
// nothing else happens. A modal driver (a test's script, the walk) acts on the window once its
// preparation has ended (WhenPrepared), as a person waits for the report.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace ui {

// Asked between slices of a long work: true stops it (Esc or Cancel came).
using StopCheck = std::function<bool()>;

class Preparing {
public:
    explicit Preparing(QWidget& window);
    ~Preparing();
    Preparing(const Preparing&) = delete;
    Preparing& operator=(const Preparing&) = delete;

    // Shows the panel and runs `work` on the window's next turn once it is shown and drawn (after the
    // panel's first paint); `then` runs
    // when the work returned true and was not stopped. A start while one runs is ignored.
    void Start(std::function<bool(const StopCheck& stop)> work, std::function<void()> then);
    bool Running() const { return running_; }

    QFrame* Panel = nullptr;
    QLabel* Text = nullptr;
    QPushButton* Cancel = nullptr;

private:
    class PaintWatch;
    void post();
    void run();
    // What waited for the preparation's end (WhenPrepared) runs on the window's next turn.
    void releaseWaiting();

    QWidget& window_;
    PaintWatch* paintWatch_ = nullptr;
    bool running_ = false;
    bool posted_ = false;
    bool working_ = false;  // the work under way (its slices let paints through)
    std::function<bool(const StopCheck&)> work_;
    std::function<void()> then_;
};

// Whether `window` has a preparation under way.
bool IsPreparing(const QWidget& window);
// Runs `fn` on the window's next turn after its preparation has ended with the report shown (on the next
// turn at once when none is under way); a preparation stopped by Esc or Cancel closes the window and drops
// it.
void WhenPrepared(QWidget& window, std::function<void()> fn);

namespace testing {
// Lets the events run, turn by turn, until `window`'s preparation has ended (the window drawn, the work
// done): at most 1,000 turns, no clock. False when it had not ended.
bool FinishPreparing(const QWidget& window);

// While it lives, `each` is called with the window at every ask of a preparation's stop check, before the
// window's events run: a test sees what the window shows while the work is under way.
class ScopedPreparingProbe {
public:
    explicit ScopedPreparingProbe(std::function<void(QWidget& window)> each);
    ~ScopedPreparingProbe();
    ScopedPreparingProbe(const ScopedPreparingProbe&) = delete;
    ScopedPreparingProbe& operator=(const ScopedPreparingProbe&) = delete;
    int asked() const { return asked_; }

private:
    friend class ui::Preparing;
    std::function<void(QWidget&)> each_;
    int asked_ = 0;
    ScopedPreparingProbe* outer_;
};
}  // namespace testing

}  // namespace ui
