/*
 * Turns SDL keyboard, text and mouse events into PlatformEvents. A key is resolved first as a
 * numeric-pad key by Num Lock, then by its key code's layout meaning, then by its scan code's
 * position. A key press can add a control character event. Text becomes Latin-1 with control bytes
 * dropped, so control characters come only from key presses. Mouse positions are kept to 16 bits,
 * and only the left and right buttons make events.
 */
#include "platform/sdl_events.h"

#include "platform/keys.h"

namespace {

struct KeyPair {
  SDL_Keycode sdl;
  int key;
};

// LayoutKey searches this table in order and takes the first match; left and right Shift, Ctrl and
// Alt share one key, and Return and keypad Enter are both kKeyEnter.
constexpr KeyPair kKeycodeKeys[] = {
    {SDLK_BACKSPACE, kKeyBack},     {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyEnter},       {SDLK_KP_ENTER, kKeyEnter},
    {SDLK_LSHIFT, kKeyShift},       {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, kKeyControl},      {SDLK_RCTRL, kKeyControl},
    {SDLK_LALT, kKeyAlt},           {SDLK_RALT, kKeyAlt},
    {SDLK_PAUSE, kKeyPause},        {SDLK_CAPSLOCK, kKeyCapsLock},
    {SDLK_ESCAPE, kKeyEscape},      {SDLK_SPACE, kKeySpace},
    {SDLK_PAGEUP, kKeyPageUp},      {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_END, kKeyEnd},            {SDLK_HOME, kKeyHome},
    {SDLK_LEFT, kKeyLeft},          {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},        {SDLK_DOWN, kKeyDown},
    {SDLK_PRINTSCREEN, kKeyPrintScreen},
    {SDLK_INSERT, kKeyInsert},      {SDLK_DELETE, kKeyDelete},
    {SDLK_LGUI, kKeyLeftMeta},      {SDLK_RGUI, kKeyRightMeta},
    {SDLK_APPLICATION, kKeyMenu},   {SDLK_KP_MULTIPLY, kKeyMultiply},
    {SDLK_KP_PLUS, kKeyAdd},        {SDLK_KP_MINUS, kKeySubtract},
    {SDLK_KP_DIVIDE, kKeyDivide},   {SDLK_NUMLOCKCLEAR, kKeyNumLock},
    {SDLK_SCROLLLOCK, kKeyScrollLock},
};

// Numeric pad without Num Lock: the navigation keys printed on it, 0 to 9.
constexpr int kNumpadNavigation[] = {kKeyInsert, kKeyEnd,   kKeyDown, kKeyPageDown,
                                     kKeyLeft,   kKeyClear, kKeyRight, kKeyHome,
                                     kKeyUp,     kKeyPageUp};

struct ScancodePair {
  SDL_Scancode sdl;
  int key;
};

// Punctuation by position, used only when the key code gave no key.
constexpr ScancodePair kScancodeKeys[] = {
    {SDL_SCANCODE_SEMICOLON, kKeySemicolon},
    {SDL_SCANCODE_EQUALS, kKeyEquals},
    {SDL_SCANCODE_COMMA, kKeyComma},
    {SDL_SCANCODE_MINUS, kKeyMinus},
    {SDL_SCANCODE_PERIOD, kKeyPeriod},
    {SDL_SCANCODE_SLASH, kKeySlash},
    {SDL_SCANCODE_GRAVE, kKeyGrave},
    {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash},
    {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket},
    {SDL_SCANCODE_APOSTROPHE, kKeyApostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, kKeyNonUsBackslash},
};

int NumpadKey(SDL_Keycode key, bool numLock) {
  if (key == SDLK_KP_PERIOD) return numLock ? kKeyDecimal : kKeyDelete;
  // SDLK_KP_1..SDLK_KP_9 are consecutive; SDLK_KP_0 follows them.
  int digit = -1;
  if (key == SDLK_KP_0) digit = 0;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) digit = 1 + (key - SDLK_KP_1);
  if (digit < 0) return 0;
  // For example, SDLK_KP_7 gives digit 7: with Num Lock it is kKeyNumpad0 + 7, and without it
  // kNumpadNavigation[7], which is kKeyHome.
  return numLock ? kKeyNumpad0 + digit : kNumpadNavigation[digit];
}

int LayoutKey(SDL_Keycode key) {
  // An offset from the first code, so SDLK_c gives kKeyA + 2.
  if (key >= SDLK_a && key <= SDLK_z) return kKeyA + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return kKey0 + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  for (const KeyPair& pair : kKeycodeKeys) {
    if (pair.sdl == key) return pair.key;
  }
  return 0;
}

// Keys whose layout gives no letter or digit code (other alphabets, punctuation
// in the number row) still have their US position.
int PositionKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return kKeyA + (scancode - SDL_SCANCODE_A);
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    // Scan codes run 1 to 9 with 0 after them, so 1 maps to kKey0 + 1 and 0 is handled by itself.
    return kKey0 + 1 + (scancode - SDL_SCANCODE_1);
  }
  if (scancode == SDL_SCANCODE_0) return kKey0;
  for (const ScancodePair& pair : kScancodeKeys) {
    if (pair.sdl == scancode) return pair.key;
  }
  return 0;
}

PlatformEvent MouseEvent(EventType type, int x, int y) {
  PlatformEvent event;
  event.type = type;
  event.x = ClientCoordinate(x);
  event.y = ClientCoordinate(y);
  return event;
}

PlatformEvent CharEvent(int character) {
  PlatformEvent event;
  event.type = EventType::Char;
  event.character = character;
  return event;
}

void TranslateKey(const SDL_KeyboardEvent& key, std::vector<PlatformEvent>* out) {
  const bool numLock = (key.keysym.mod & KMOD_NUM) != 0;
  const int virtualKey = VirtualKeyFor(key.keysym.sym, key.keysym.scancode, numLock);
  // Unmapped and system keys are dropped for both press and release, so a release never arrives
  // without its press.
  if (virtualKey == 0 || IsSystemKey(virtualKey, key.keysym.mod)) return;
  PlatformEvent event;
  event.type = key.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
  event.key = virtualKey;
  out->push_back(event);
  // Key releases give no character.
  if (key.type != SDL_KEYDOWN) return;
  const int character = ControlCharacterFor(virtualKey, ModifierBits(key.keysym.mod));
  if (character != 0) out->push_back(CharEvent(character));
}

void TranslateText(const char* text, Uint16 sdlModifiers, std::vector<PlatformEvent>* out) {
  // Text typed with the left Alt held and no Ctrl is dropped, just as IsSystemKey drops those key
  // presses; right Alt (AltGr) passes.
  if ((sdlModifiers & KMOD_LALT) != 0 && (sdlModifiers & KMOD_CTRL) == 0) return;
  for (unsigned char byte : Latin1FromUtf8(text)) {
    // Control characters come from key presses alone, so none arrives twice.
    if (byte >= 0x20 && byte != 0x7F) out->push_back(CharEvent(byte));
  }
}

EventType MouseButtonType(const SDL_MouseButtonEvent& button) {
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  if (button.button == SDL_BUTTON_LEFT) return down ? EventType::LButtonDown : EventType::LButtonUp;
  if (button.button == SDL_BUTTON_RIGHT) return down ? EventType::RButtonDown : EventType::RButtonUp;
  // Middle and extra buttons give None, and the caller makes no event for them.
  return EventType::None;
}

// Smallest code point that needs a sequence of each length (shorter forms of
// the same character are not valid UTF-8).
constexpr unsigned kShortestCodePoint[] = {0, 0, 0x80, 0x800, 0x10000};

// Number of bytes of the UTF-8 sequence starting with lead, 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are excluded because they only start overlong forms, and leads above 0xF4 would
  // go beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

int VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode, bool numLock) {
  // The numeric pad comes first, so its keys follow Num Lock; the layout comes before position, so
  // letters follow the keyboard layout.
  if (const int numpad = NumpadKey(key, numLock)) return numpad;
  if (const int layout = LayoutKey(key)) return layout;
  return PositionKey(scancode);
}

int ModifierBits(Uint16 sdlModifiers) {
  int bits = 0;
  if (sdlModifiers & KMOD_SHIFT) bits |= kModShift;
  if (sdlModifiers & KMOD_CTRL) bits |= kModCtrl;
  if (sdlModifiers & KMOD_ALT) bits |= kModAlt;
  return bits;
}

int ControlCharacterFor(int virtualKey, int modifiers) {
  switch (virtualKey) {
    // These four give their character whatever the modifiers.
    case kKeyBack: return kCharBackspace;
    case kKeyTab: return kCharTab;
    case kKeyEnter: return kCharEnter;
    case kKeyEscape: return kCharEscape;
    default: break;
  }
  const bool ctrlOnly = (modifiers & kModCtrl) != 0 && (modifiers & kModAlt) == 0;
  // Ctrl with Alt gives none. Ctrl+C gives kCharCtrlA + 2.
  if (ctrlOnly && virtualKey >= kKeyA && virtualKey <= kKeyZ) {
    return kCharCtrlA + (virtualKey - kKeyA);
  }
  return 0;
}

bool IsSystemKey(int virtualKey, Uint16 sdlModifiers) {
  // F10 counts whatever the modifiers are.
  if (virtualKey == kKeyF10) return true;
  return (sdlModifiers & KMOD_LALT) != 0 && (sdlModifiers & KMOD_CTRL) == 0;
}

std::string Latin1FromUtf8(const char* text) {
  std::string result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    const int length = SequenceLength(*bytes);
    bool valid = length > 0;
    // A terminating zero fails the continuation test, so a truncated sequence stops here and never
    // reads past the end.
    for (int i = 1; valid && i < length; ++i) valid = (bytes[i] & 0xC0) == 0x80;
    if (!valid) {
      // A bad lead byte or a broken sequence gives one '?' and moves on by one byte, so the bytes
      // after it are examined again.
      result += '?';
      ++bytes;
      continue;
    }
    // The lead mask is 0x7F >> length: 0x1F, 0x0F or 0x07. For C3 A9: 0xC3 & 0x1F is 3, and (3 <<
    // 6) | 0x29 is 0xE9.
    unsigned codePoint = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    // Rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800, and every code
    // point above 0xFF.
    const bool latin1 = codePoint >= kShortestCodePoint[length] && codePoint <= 0xFF;
    result += latin1 ? static_cast<char>(codePoint) : '?';
    bytes += length;
  }
  return result;
}

std::string Utf8FromLatin1(const char* text) {
  std::string result;
  for (const auto* bytes = reinterpret_cast<const unsigned char*>(text); *bytes; ++bytes) {
    if (*bytes < 0x80) {
      result += static_cast<char>(*bytes);
    } else {
      // The two-byte form: 0xE9 becomes 0xC3 0xA9.
      result += static_cast<char>(0xC0 | (*bytes >> 6));
      result += static_cast<char>(0x80 | (*bytes & 0x3F));
    }
  }
  return result;
}

// Keeps the low 16 bits: -1 becomes 65535.
int ClientCoordinate(int value) { return value & 0xFFFF; }

void TranslateInputEvent(const SDL_Event& event, Uint16 sdlModifiers,
                         std::vector<PlatformEvent>* out) {
  // Event types other than these add nothing.
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, out);
      break;
    case SDL_TEXTINPUT:
      TranslateText(event.text.text, sdlModifiers, out);
      break;
    case SDL_MOUSEMOTION:
      out->push_back(MouseEvent(EventType::MouseMove, event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const EventType type = MouseButtonType(event.button); type != EventType::None) {
        out->push_back(MouseEvent(type, event.button.x, event.button.y));
      }
      break;
    default:
      break;
  }
}
