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

#include "platform/ui/keycodes.h"

namespace ui {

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
// check of the control that had it runs), then its action runs, unless it is disabled or hidden. The
// action runs through the door of a window's work (application.h), as a click of the mouse does.
void Click(QAbstractButton* button);

// Moves the focus as Tab (mode 1) or Shift+Tab (mode 0) would, from the focused control; other modes do
// nothing.
void TabFocus(int mode);

}  // namespace ui
