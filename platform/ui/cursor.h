// The program's mouse pointer: the wait pointer (hourglass) while a procedure works, and the pointer
// setting of the windows. Procedures reach the pointer only through here (no widget header); without a
// GUI application (a console program, a test without windows) the calls change nothing on screen but
// keep the setting, so MousePointer() reads back what was set.
//
//   { ui::Hourglass busy;  ReadBigFile(); }     // the wait pointer until `busy` goes (nests)
//   ui::SetMousePointer(ui::vbHourglass);  ...  ui::SetMousePointer(ui::vbDefault);
#pragma once

namespace ui {

// Mouse pointers: 0 default, 11 hourglass.
inline constexpr int vbDefault = 0;
inline constexpr int vbHourglass = 11;

// The wait pointer while the object lives (nests).
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// Sets the program's pointer (vbHourglass or vbDefault), as Screen.MousePointer did.
void SetMousePointer(int pointer);
// vbHourglass while the pointer is set so or an Hourglass lives, else vbDefault.
int MousePointer();

}  // namespace ui
