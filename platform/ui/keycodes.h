// Key codes and shift bits of the KeyDown / KeyUp handlers, for windows and procedures alike (no widget
// header: a procedure that reads a key code includes this alone).
#pragma once

namespace ui {

// Key codes of KeyDown / KeyUp.
inline constexpr int vbKeyBack = 8;
// Tab and Shift+Tab do not reach KeyDown or KeyUp: the router in keys.cpp leaves them alone so
// that they move the focus. With Ctrl or Alt held the key is reported, with this code.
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
// The code of a digit key is the ASCII code of its digit, so keys.cpp converts by subtraction: 55
// is the 7 key, as 55 - 48 = 7.
inline constexpr int vbKey0 = 48;   // ... vbKey9 = 57
inline constexpr int vbKeyA = 65;   // ... vbKeyZ = 90
// Keypad digits have a range of their own, so a handler can tell them from the upper row: 5 is 101
// here and 53 there. A keypad key that Qt reports as Home or an arrow keeps the code of that key.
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
// Each mask is a separate bit, to be combined with | and tested with &: Ctrl+Shift is 3, Ctrl+Alt
// is 6.
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

}  // namespace ui
