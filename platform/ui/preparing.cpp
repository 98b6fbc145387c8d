#include "platform/ui/preparing.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <set>
#include <vector>

#include "platform/ui/escwatch.h"

namespace ui {

namespace {

std::set<const QWidget*>& Under() {
    static std::set<const QWidget*> windows;
    return windows;
}
std::map<const QWidget*, std::vector<std::function<void()>>>& Waiting() {
    static std::map<const QWidget*, std::vector<std::function<void()>>> waiting;
    return waiting;
}
testing::ScopedPreparingProbe* gProbe = nullptr;

}  // namespace

// The window's or its panel's paint: the work waits for it, so that the window is drawn before its first
// slice (a window prepared before it opens, or shown but not yet on the screen).
class Preparing::PaintWatch : public QObject {
public:
    explicit PaintWatch(Preparing& p) : p_(p) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && p_.running_) p_.post();
        return QObject::eventFilter(watched, e);
    }

private:
    Preparing& p_;
};

Preparing::Preparing(QWidget& window) : window_(window) {
    Panel = new QFrame(&window);
    Panel->setObjectName("Preparing");
    Panel->setFrameShape(QFrame::Box);
    Panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(Panel);
    Text = new QLabel("Preparing the report\u2026", Panel);
    Text->setAlignment(Qt::AlignCenter);
    QFont f = Text->font();
    f.setPointSizeF(12);
    Text->setFont(f);
    Cancel = new QPushButton("Cancel", Panel);
    Cancel->setObjectName("cmdCancelPreparing");
    layout->addWidget(Text);
    layout->addWidget(Cancel, 0, Qt::AlignHCenter);
    Panel->hide();
    paintWatch_ = new PaintWatch(*this);
    window.installEventFilter(paintWatch_);
    Panel->installEventFilter(paintWatch_);
}

Preparing::~Preparing() {
    window_.removeEventFilter(paintWatch_);
    Panel->removeEventFilter(paintWatch_);
    delete paintWatch_;
    Under().erase(&window_);
    Waiting().erase(&window_);
}

void Preparing::Start(std::function<bool(const StopCheck&)> work, std::function<void()> then) {
    if (running_) return;
    running_ = true;
    work_ = std::move(work);
    then_ = std::move(then);
    Under().insert(&window_);
    Panel->adjustSize();
    Panel->resize(std::max(Panel->width(), 260), std::max(Panel->height(), 90));
    Panel->move(std::max(0, (window_.width() - Panel->width()) / 2), std::max(0, (window_.height() - Panel->height()) / 3));
    Panel->show();
    Panel->raise();
    Panel->update();  // its paint, once the window is on the screen, starts the work
}

void Preparing::post() {
    if (posted_ || working_) return;  // a paint between two slices starts nothing
    posted_ = true;
    // Guarded by the panel: a window closed meanwhile takes the call with it.
    QMetaObject::invokeMethod(Panel, [this] { run(); }, Qt::QueuedConnection);
}

void Preparing::run() {
    posted_ = false;
    if (working_ || !running_ || !window_.isVisible()) return;  // its next paint posts it again
    working_ = true;
    bool stopped = false;
    bool ok = false;
    {
        // Ends the preparation however the work ends (an error passes on).
        struct End {
            Preparing& p;
            ~End() {
                p.working_ = false;
                p.running_ = false;
                Under().erase(&p.window_);
                p.Panel->hide();
            }
        } end{*this};
        EscWatch esc(*Cancel);
        const QMetaObject::Connection cancel = QObject::connect(Cancel, &QPushButton::clicked, [&esc] { esc.Stop(); });
        const StopCheck stop = [&] {
            if (stopped) return true;
            if (gProbe) {
                ++gProbe->asked_;
                gProbe->each_(window_);
            }
            stopped = esc.Pressed();
            return stopped;
        };
        try {
            ok = work_(stop);
        } catch (...) {
            QObject::disconnect(cancel);
            // A failure the door tells (memory run out) ends the work as one that showed its error: what
            // waited for the report acts on the window as it stands, after the box.
            releaseWaiting();
            throw;
        }
        QObject::disconnect(cancel);
    }
    work_ = nullptr;
    if (stopped) {
        // The window closes; what waited for the report has nothing to act on.
        Waiting().erase(&window_);
        if (auto* dialog = qobject_cast<QDialog*>(&window_))
            dialog->reject();
        else
            window_.close();
        return;
    }
    // Queued: it runs once the report is shown (or once the box of a failure in showing it is answered).
    releaseWaiting();
    if (ok) then_();
}

void Preparing::releaseWaiting() {
    if (auto node = Waiting().extract(&window_); !node.empty())
        for (auto& fn : node.mapped()) QTimer::singleShot(0, &window_, std::move(fn));
}

bool IsPreparing(const QWidget& window) { return Under().count(&window) != 0; }

void WhenPrepared(QWidget& window, std::function<void()> fn) {
    if (IsPreparing(window))
        Waiting()[&window].push_back(std::move(fn));
    else
        QTimer::singleShot(0, &window, std::move(fn));
}

bool testing::FinishPreparing(const QWidget& window) {
    for (int turn = 0; turn < 1000 && IsPreparing(window); ++turn) QCoreApplication::processEvents();
    return !IsPreparing(window);
}

testing::ScopedPreparingProbe::ScopedPreparingProbe(std::function<void(QWidget&)> each)
    : each_(std::move(each)), outer_(gProbe) {
    gProbe = this;
}

testing::ScopedPreparingProbe::~ScopedPreparingProbe() { gProbe = outer_; }

}  // namespace ui
