/*
 * Holds input back from the windows with an event filter on the application object, and notes Esc
 * on the way. Pressed() lets waiting events run, the filter sees them and sets a flag, and
 * Pressed() returns that flag. Nothing clears the flag, so a watch once stopped stays stopped.
 */
#include "platform/ui/escwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace ui {

class EscWatch::Filter : public QObject {
public:
    bool pressed = false;
    const QObject* passes = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) pressed = true;
                // True ends the event here, so no widget sees the key, Esc or other.
                return true;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // The window's own event carries the click to the widget under it, held back there
                // unless it is the Cancel button.
                if (passes && (watched == passes || watched->isWindowType())) return false;
                return true;
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Close:
                return true;
            default:
                return QObject::eventFilter(watched, e);
        }
    }
};

EscWatch::EscWatch() : filter_(std::make_unique<Filter>()) {
    // Without an application there is no filter, and only Stop() or a ScopedEscPress sets the
    // flag.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(filter_.get());
}

EscWatch::EscWatch(const QObject& cancel) : EscWatch() { filter_->passes = &cancel; }

void EscWatch::Stop() { filter_->pressed = true; }

EscWatch::~EscWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}

namespace {
testing::ScopedEscPress* gPress = nullptr;
}  // namespace

testing::ScopedEscPress::ScopedEscPress(int at) : at_(at), outer_(gPress) { gPress = this; }

testing::ScopedEscPress::~ScopedEscPress() { gPress = outer_; }

bool EscWatch::Pressed() {
    // User input must be among the events handled, or the filter would not see Esc; 10 is the
    // limit in milliseconds.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Only the innermost press counts. Equality makes it fire once: with `at` 3, calls one and two
    // just count.
    if (gPress && ++gPress->asked_ == gPress->at_) filter_->pressed = true;
    return filter_->pressed;
}

}  // namespace ui
