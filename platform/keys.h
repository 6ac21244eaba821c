#pragma once
// Our virtual-key numbers and modifier bits: the values that key handlers
// receive and that the game logic compares against. The platform translates
// its own key codes into these.

// Modifier bits of key handlers and Platform::GetModifiers.
constexpr int kModShift = 1;
constexpr int kModCtrl = 2;
constexpr int kModAlt = 4;

constexpr int kKeyBack = 0x08;
constexpr int kKeyTab = 0x09;
constexpr int kKeyClear = 0x0C;  // numeric-pad 5 with Num Lock off
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyAlt = 0x12;
constexpr int kKeyPause = 0x13;
constexpr int kKeyCapsLock = 0x14;
constexpr int kKeyEscape = 0x1B;
constexpr int kKeySpace = 0x20;
constexpr int kKeyPageUp = 0x21;
constexpr int kKeyPageDown = 0x22;
constexpr int kKeyEnd = 0x23;
constexpr int kKeyHome = 0x24;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;
constexpr int kKeyPrintScreen = 0x2C;
constexpr int kKeyInsert = 0x2D;
constexpr int kKeyDelete = 0x2E;

// Digits 0..9 are kKey0 + digit; letters A..Z are kKeyA + (letter - 'A').
constexpr int kKey0 = 0x30;
constexpr int kKey9 = 0x39;
constexpr int kKeyA = 0x41;
constexpr int kKeyV = 0x56;  // Ctrl+V pastes
constexpr int kKeyZ = 0x5A;

constexpr int kKeyLeftMeta = 0x5B;
constexpr int kKeyRightMeta = 0x5C;
constexpr int kKeyMenu = 0x5D;

// Numeric pad with Num Lock on: digits kKeyNumpad0 + digit, then the operators.
constexpr int kKeyNumpad0 = 0x60;
constexpr int kKeyNumpad9 = 0x69;
constexpr int kKeyMultiply = 0x6A;
constexpr int kKeyAdd = 0x6B;
constexpr int kKeySubtract = 0x6D;
constexpr int kKeyDecimal = 0x6E;
constexpr int kKeyDivide = 0x6F;

// F1..F12 are kKeyF1 + (n - 1).
constexpr int kKeyF1 = 0x70;
constexpr int kKeyF2 = 0x71;
constexpr int kKeyF3 = 0x72;
constexpr int kKeyF10 = 0x79;
constexpr int kKeyF12 = 0x7B;

constexpr int kKeyNumLock = 0x90;
constexpr int kKeyScrollLock = 0x91;

// Punctuation keys, named by what they carry on a US keyboard.
constexpr int kKeySemicolon = 0xBA;
constexpr int kKeyEquals = 0xBB;
constexpr int kKeyComma = 0xBC;
constexpr int kKeyMinus = 0xBD;
constexpr int kKeyPeriod = 0xBE;
constexpr int kKeySlash = 0xBF;
constexpr int kKeyGrave = 0xC0;
constexpr int kKeyLeftBracket = 0xDB;
constexpr int kKeyBackslash = 0xDC;
constexpr int kKeyRightBracket = 0xDD;
constexpr int kKeyApostrophe = 0xDE;
constexpr int kKeyNonUsBackslash = 0xE2;

// Characters that key presses produce for edit fields (Ctrl+A..Z give 1..26).
constexpr int kCharBackspace = 8;
constexpr int kCharTab = 9;
constexpr int kCharEnter = 13;
constexpr int kCharEscape = 27;
constexpr int kCharCtrlA = 1;
