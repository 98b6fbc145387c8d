/*
 * Converts between twips and pixels, lists the screens and places windows on them. Screens() is
 * the one source of screen data for the placement functions: it returns the list a ScopedScreens
 * has set, or else asks Qt. Display changes from Qt or from ScopedScreens::change() go through
 * NotifyDisplayChange(), which runs the registered watches. Window measures are read and given in
 * twips, while Qt itself is handed pixels.
 */
#include "platform/ui/geometry.h"

#include <QLayout>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace ui {

// Halves round away from zero, and the division is done in double so nothing is cut off first: 7
// twips give 0 pixels, 8 give 1, -8 give -1, and 10600 give 707.
int tw(int twips) { return static_cast<int>(std::lround(twips / static_cast<double>(kTwipsPerPixel))); }
int ToTwips(int pixels) { return pixels * kTwipsPerPixel; }

QRect ToPixels(const QRect& t) { return QRect(tw(t.x()), tw(t.y()), tw(t.width()), tw(t.height())); }
QRect ToTwips(const QRect& p) {
    return QRect(ToTwips(p.x()), ToTwips(p.y()), ToTwips(p.width()), ToTwips(p.height()));
}

// ---- screens ----

namespace {

std::optional<std::vector<ScreenInfo>>& Override() {
    static std::optional<std::vector<ScreenInfo>> screens;
    return screens;
}

// Keyed by a rising id, so watches run in the order they were made.
std::map<int, std::function<void()>>& Watches() {
    static std::map<int, std::function<void()>> watches;
    return watches;
}

void WatchQtScreen(QScreen* s) {
    // The screen is also the context object, so the connection ends with it.
    QObject::connect(s, &QScreen::geometryChanged, s, [] { NotifyDisplayChange(); });
    QObject::connect(s, &QScreen::availableGeometryChanged, s, [] { NotifyDisplayChange(); });
}

void WatchQt() {
    static bool done = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // `done` is set only once a GUI application exists, so a watch made earlier leaves the
    // connecting to a later one.
    if (done || !app) return;
    done = true;
    for (QScreen* s : QGuiApplication::screens()) WatchQtScreen(s);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [](QScreen* s) {
        WatchQtScreen(s);
        NotifyDisplayChange();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [] { NotifyDisplayChange(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [] { NotifyDisplayChange(); });
}

}  // namespace

std::vector<ScreenInfo> Screens() {
    if (Override()) return *Override();
    std::vector<ScreenInfo> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.push_back({primary->geometry(), primary->availableGeometry(), primary->name().toStdString()});
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back({s->geometry(), s->availableGeometry(), s->name().toStdString()});
    // Keeps the list built from Qt from being empty, since PrimaryScreen() takes its front.
    if (out.empty()) out.push_back({QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), "none"});
    return out;
}

ScreenInfo PrimaryScreen() { return Screens().front(); }

int ScreenWidth() { return ToTwips(PrimaryScreen().geometry.width()); }
int ScreenHeight() { return ToTwips(PrimaryScreen().geometry.height()); }
QRect WorkArea() { return ToTwips(PrimaryScreen().workArea); }

ScreenInfo ScreenOf(const QWidget& window) {
    const QRect r = window.window()->frameGeometry();
    const auto screens = Screens();
    ScreenInfo best = screens.front();
    long bestArea = 0;
    for (const auto& s : screens) {
        const QRect i = s.geometry.intersected(r);
        const long area = static_cast<long>(i.width()) * i.height();
        // Starting from 0 with a strict comparison leaves the primary when no screen overlaps the
        // window, and the earlier screen when two overlap it equally.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

// The list in place before is kept, so that nested scopes unwind to it; with none before, the
// destructor goes back to Qt's screens.
ScopedScreens::ScopedScreens(std::vector<ScreenInfo> screens) : hadPrevious_(Override().has_value()) {
    if (hadPrevious_) previous_ = *Override();
    Override() = std::move(screens);
}

ScopedScreens::~ScopedScreens() {
    if (hadPrevious_)
        Override() = previous_;
    else
        Override().reset();
}

void ScopedScreens::change(std::vector<ScreenInfo> screens) {
    Override() = std::move(screens);
    NotifyDisplayChange();
}

DisplayWatch::DisplayWatch(std::function<void()> onChange) {
    static int next = 0;
    WatchQt();
    id_ = ++next;
    Watches()[id_] = std::move(onChange);
}

DisplayWatch::~DisplayWatch() { Watches().erase(id_); }

void NotifyDisplayChange() {
    // The ids are copied first because a watch may add or end others while it runs. One added
    // meanwhile waits for the next notice.
    std::vector<int> ids;
    for (const auto& [id, fn] : Watches()) ids.push_back(id);
    for (int id : ids) {
        auto it = Watches().find(id);  // a watch may end another one
        if (it != Watches().end() && it->second) {
            // The copy keeps the function alive through its own call, even if that call destroys
            // its DisplayWatch and erases the entry.
            auto fn = it->second;
            fn();
        }
    }
}

// ---- windows and controls ----

namespace {
// A window laid out by a layout gets its size only when the layout runs; measuring one that was never
// shown would centre it by its first, too small size. Running the layout first grows it to its size.
QRect Outer(const QWidget& w) {
    if (!w.isVisible() && w.layout()) const_cast<QWidget&>(w).layout()->activate();
    return w.isWindow() ? w.frameGeometry() : w.geometry();
}
QSize FrameExtra(const QWidget& w) {
    if (!w.isWindow()) return QSize(0, 0);
    // What the title bar and borders add around the inside of a window; a control has none.
    return w.frameGeometry().size() - w.geometry().size();
}
}  // namespace

int Left(const QWidget& w) { return ToTwips(Outer(w).x()); }
int Top(const QWidget& w) { return ToTwips(Outer(w).y()); }
int Width(const QWidget& w) { return ToTwips(Outer(w).width()); }
int Height(const QWidget& w) { return ToTwips(Outer(w).height()); }

void Move(QWidget& w, int left, int top) { w.move(tw(left), tw(top)); }

void Resize(QWidget& w, int width, int height) {
    // Callers give the outer size, but QWidget::resize() sets the inside, so the frame comes off
    // first. A size smaller than the frame ends at 0.
    const QSize extra = FrameExtra(w);
    w.resize(std::max(0, tw(width) - extra.width()), std::max(0, tw(height) - extra.height()));
}

void Move(QWidget& w, int left, int top, int width, int height) {
    Resize(w, width, height);
    Move(w, left, top);
}

namespace {
int Half(double twips) { return static_cast<int>(std::lround(twips / 2.0)); }
}  // namespace

void CenterForm(QWidget& window) {
    // For a screen 600 pixels high and a window of 7650 twips, the top is (9000 - 7650) / 2 = 675
    // twips, which is 45 pixels.
    const int left = Half(ScreenWidth() - Width(window));
    const int top = Half(ScreenHeight() - Height(window));
    Move(window, left, top);
}

void CenterFullScreen(QWidget& window, int fallbackTop, TallScreen tall) {
    // A screen 480 pixels high still takes the work-area rule below; 481 is the first that does
    // not.
    if (tall == TallScreen::CenterForm && ScreenHeight() / kTwipsPerPixel >= 481) {
        CenterForm(window);
        return;
    }
    const QRect area = WorkArea();
    double left = area.width() / 2.0 - Width(window) / 2.0;
    double top = area.height() / 2.0 - Height(window) / 2.0;
    if (left < 0) left = 0;
    // A window of 7650 twips in a work area of 6750 gives a top of -450, so it goes to fallbackTop
    // + 80. A top from -20 to 0 is left as it is.
    if (top < -20) top = fallbackTop + 80;
    Move(window, static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

bool MoveToScreen(QWidget& window, int index, bool fill) {
    const auto screens = Screens();
    if (index < 0 || index >= static_cast<int>(screens.size())) return false;
    const QRect g = screens[static_cast<std::size_t>(index)].geometry;
    // Less the frame, so that the window with its frame just covers the screen.
    if (fill) window.resize(g.size() - FrameExtra(window));
    window.move(g.topLeft());
    return true;
}

void FitToWorkArea(QWidget& window) {
    const QRect area = WorkArea();
    // Width and height are handled apart: a side that already fits keeps both its position and its
    // size.
    if (area.width() < Width(window)) {
        // Top() gives whole pixels in twips, so Move() turns it back into the same pixel and the
        // window does not drift.
        Move(window, area.left(), Top(window));
        Resize(window, area.width(), Height(window));
    }
    if (area.height() < Height(window)) {
        Move(window, Left(window), area.top());
        Resize(window, Width(window), area.height());
    }
}

}  // namespace ui
