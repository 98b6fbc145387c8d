// Positions and sizes in twips (15 to a pixel), the screens, window placement and display changes.
//
//   ui::Move(*this, 0, 0, 10600, 7650);          // left, top, width, height in twips
//   ui::CenterForm(*this);
//   ui::CenterFullScreen(*this, ui::Top(cr));    // a window taller than the work area: below CR's top
//   int h = ui::ScreenHeight();                   // twips
//   ui::DisplayWatch w([this] { SysInfo1_DisplayChanged(); });
//
// The screens come from Qt unless a test has put its own in place:
//   ui::ScopedScreens s({{QRect(0, 0, 640, 480), QRect(0, 0, 640, 450)}});   // pixels
//   s.change({...});                              // a display change: every DisplayWatch runs
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace ui {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels (rounded to the nearest pixel) and back.
int tw(int twips);
int ToTwips(int pixels);
QRect ToPixels(const QRect& twips);
QRect ToTwips(const QRect& pixels);

// A screen, in pixels.
struct ScreenInfo {
    QRect geometry;
    QRect workArea;  // the screen less the task bar and docks
    std::string name;
};

// Every screen, the primary first.
std::vector<ScreenInfo> Screens();
ScreenInfo PrimaryScreen();
// The screen size and the primary work area in twips.
int ScreenWidth();
int ScreenHeight();
QRect WorkArea();
// The screen that holds most of a window (the primary when none).
ScreenInfo ScreenOf(const QWidget& window);

// Places a test's screens for its lifetime (the previous ones come back after); the first is the
// primary. change() replaces them and runs the display-change notices.
class ScopedScreens {
public:
    explicit ScopedScreens(std::vector<ScreenInfo> screens);
    ~ScopedScreens();
    ScopedScreens(const ScopedScreens&) = delete;
    ScopedScreens& operator=(const ScopedScreens&) = delete;
    void change(std::vector<ScreenInfo> screens);

private:
    bool hadPrevious_;
    std::vector<ScreenInfo> previous_;
};

// Runs a function on every display change (a screen added or removed, a new size or work area) while
// it lives.
class DisplayWatch {
public:
    explicit DisplayWatch(std::function<void()> onChange);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

private:
    int id_;
};
// Runs every watch now.
void NotifyDisplayChange();

// A window's or control's place in twips: a window's on the screen (its frame), a control's in its
// parent.
int Left(const QWidget& w);
int Top(const QWidget& w);
int Width(const QWidget& w);
int Height(const QWidget& w);
void Move(QWidget& w, int left, int top);
void Move(QWidget& w, int left, int top, int width, int height);
void Resize(QWidget& w, int width, int height);

// Centres a window on the primary screen: top = (screen height - window height) / 2, left likewise,
// each difference rounded to whole twips before halving.
void CenterForm(QWidget& window);
// What CenterFullScreen does on a screen 481 pixels high or more: the same work-area rule as on a small
// screen, or CenterForm (the data integrator's windows).
enum class TallScreen { WorkArea, CenterForm };
// Centres a window on the primary work area; a left edge below 0 becomes 0, and a top edge more than
// 20 twips above the screen becomes fallbackTop + 80 (fallbackTop: the main window's top, in twips).
void CenterFullScreen(QWidget& window, int fallbackTop = 0, TallScreen tall = TallScreen::WorkArea);
// Puts a window on screen `index` (0 the primary) at that screen's top left; when `fill`, it takes the
// whole screen (a customer display on a second monitor). False when there is no such screen.
bool MoveToScreen(QWidget& window, int index, bool fill = false);
// Fits a window into the work area after a display change: when it is wider, it takes the work area's
// left and width; when taller, its top and height.
void FitToWorkArea(QWidget& window);

}  // namespace ui
