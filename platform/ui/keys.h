// Key codes as the windows' handlers know them, and keystrokes that the program sends to its own
// windows.
//
//   ui::SendKeys("{F5}");                     // to the focused control of the active window
//   ui::SendKeys("+{TAB}");                   // Shift+Tab: focus back
//   ui::SendKeys("12.50~");                   // types, then Enter
//   ui::SendKey(Text1, ui::vbKeyNumpad5);     // a keypad digit, at the caret over the selection
//   ui::TypeText(Text1, "ABC");
//
// A sent key runs exactly as a typed one: the window's key preview, the control's KeyDown / KeyPress
// (form.h), then the control's own action (the character typed at the caret over the selection within
// the box's MaxLength, Backspace, Delete, a focus move on Tab, a menu accelerator, Enter on a dialog's
// default button). Each call returns after the key has been handled; SendKeys lets pending events run
// after each key, as the old key sender did.
#pragma once

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>
#include <string>

namespace ui {

// Key codes of KeyDown / KeyUp.
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyClear = 12;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyPause = 19;
inline constexpr int vbKeyCapital = 20;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyPrint = 42;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyHelp = 47;
inline constexpr int vbKey0 = 48;   // ... vbKey9 = 57
inline constexpr int vbKeyA = 65;   // ... vbKeyZ = 90
inline constexpr int vbKeyNumpad0 = 96;
inline constexpr int vbKeyNumpad1 = 97;
inline constexpr int vbKeyNumpad2 = 98;
inline constexpr int vbKeyNumpad3 = 99;
inline constexpr int vbKeyNumpad4 = 100;
inline constexpr int vbKeyNumpad5 = 101;
inline constexpr int vbKeyNumpad6 = 102;
inline constexpr int vbKeyNumpad7 = 103;
inline constexpr int vbKeyNumpad8 = 104;
inline constexpr int vbKeyNumpad9 = 105;
inline constexpr int vbKeyMultiply = 106;
inline constexpr int vbKeyAdd = 107;
inline constexpr int vbKeySeparator = 108;
inline constexpr int vbKeySubtract = 109;
inline constexpr int vbKeyDecimal = 110;
inline constexpr int vbKeyDivide = 111;
inline constexpr int vbKeyF1 = 112;  // ... vbKeyF16 = 127
inline constexpr int vbKeyF2 = 113;
inline constexpr int vbKeyF3 = 114;
inline constexpr int vbKeyF4 = 115;
inline constexpr int vbKeyF5 = 116;
inline constexpr int vbKeyF6 = 117;
inline constexpr int vbKeyF7 = 118;
inline constexpr int vbKeyF8 = 119;
inline constexpr int vbKeyF9 = 120;
inline constexpr int vbKeyF10 = 121;
inline constexpr int vbKeyF11 = 122;
inline constexpr int vbKeyF12 = 123;
inline constexpr int vbKeyNumlock = 144;
inline constexpr int vbKeyScrollLock = 145;

// Shift bits.
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// The key code of a Qt key event (0 for a key without one), and its shift bits.
int KeyCodeOf(const QKeyEvent& e);
int ShiftOf(Qt::KeyboardModifiers modifiers);
// The character code of a key event: Windows-1252 code of its character (Ctrl+letter 1..26,
// Enter 13, Esc 27, Backspace 8), 0 when the key types nothing.
int KeyAsciiOf(const QKeyEvent& e);

// Sends one key, given by key code and shift bits (vbKeyNumpad5, vbKeyF5 with vbCtrlMask ...), to a
// control (nullptr: the focused control of the active window). Returns false when there was no target.
bool SendKey(QWidget* target, int keyCode, int shift = 0);
// Sends a character as typed (a capital letter with Shift).
bool SendChar(QWidget* target, const std::string& utf8Char);
// Types a text, character by character.
void TypeText(QWidget* target, const std::string& utf8);
// Keystrokes in the old key-sender syntax: characters typed as they are; + Shift, ^ Ctrl, % Alt for the
// next key or a group in (); ~ Enter; {NAME} or {NAME n} for named keys (ENTER, TAB, ESC, BACKSPACE /
// BS / BKSP, DELETE / DEL, INSERT / INS, HOME, END, PGUP, PGDN, UP, DOWN, LEFT, RIGHT, F1..F16, ...);
// {x} for a character that is otherwise special ({+}, {~}, {#}, {{}). Sent to the focused control of the
// active window, pending events run after each key. Throws rt::RuntimeError 5 on a malformed text.
void SendKeys(const std::string& keys);

// A click as a person makes it: a button that takes the focus on a click gets it first (so the leave
// check of the control that had it runs), then its action runs, unless it is disabled or hidden.
void Click(QAbstractButton* button);

// Moves the focus as Tab (mode 1) or Shift+Tab (mode 0) would, from the focused control; other modes do
// nothing.
void TabFocus(int mode);

}  // namespace ui
