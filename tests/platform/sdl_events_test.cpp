/*
 * Checks the pure translation helpers that turn SDL keyboard, text and mouse input into the
 * engine's virtual keys, modifier bits, control characters, Latin-1 text and 16-bit coordinates,
 * and then `TranslateInputEvent`, which combines them. Each test is a table of cases run through
 * one helper. Local builders make zeroed SDL events, and `Translate` flattens the resulting
 * `PlatformEvent`s into text lines so a whole translation is compared in one assertion.
 */
#include "platform/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// `VirtualKeyFor` takes the layout's keycode, the physical scancode and the NumLock state, and
// gives the engine's key number, or 0 for a key it does not translate.
TEST(VirtualKeyFor, TranslatesTheKeysTheGameNames) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scancode;
    bool numLock;
    int expected;
  };
  // Named constants sit beside literal numbers, as with `kKeyF1` and 112, so both the constant and
  // its value are pinned. Keypad rows depend on NumLock: on gives digits 0x60 to 0x69 and
  // `kKeyDecimal`, off gives the navigation keys such as `kKeyInsert`, `kKeyEnd`, `kKeyClear` and
  // `kKeyDelete`.
  const Case cases[] = {
      {SDLK_F1, SDL_SCANCODE_F1, false, kKeyF1},
      {SDLK_F1, SDL_SCANCODE_F1, false, 112},
      {SDLK_F2, SDL_SCANCODE_F2, false, 113},
      {SDLK_F3, SDL_SCANCODE_F3, false, 114},
      {SDLK_F12, SDL_SCANCODE_F12, false, 0x7B},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, 27},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, false, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true, 13},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, 8},
      {SDLK_TAB, SDL_SCANCODE_TAB, false, 9},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, false, 32},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, false, 19},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, false, 46},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, false, 0x2D},
      {SDLK_HOME, SDL_SCANCODE_HOME, false, 36},
      {SDLK_END, SDL_SCANCODE_END, false, 35},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, false, 0x21},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, false, 0x22},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, false, 37},
      {SDLK_UP, SDL_SCANCODE_UP, false, 0x26},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, false, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, false, 0x28},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, kKeyShift},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, false, kKeyShift},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, false, kKeyControl},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, false, kKeyControl},
      {SDLK_RALT, SDL_SCANCODE_RALT, false, kKeyAlt},
      {SDLK_a, SDL_SCANCODE_A, false, 0x41},
      {SDLK_v, SDL_SCANCODE_V, false, 0x56},
      {SDLK_z, SDL_SCANCODE_Z, false, 0x5A},
      {SDLK_0, SDL_SCANCODE_0, false, 0x30},
      {SDLK_9, SDL_SCANCODE_9, false, 0x39},
      // The layout decides letters: the key labelled A on a French keyboard
      // sits where Q is on a US one.
      {SDLK_a, SDL_SCANCODE_Q, false, kKeyA},
      // No Latin letter in the layout: the position decides.
      {0x3B1 /* Greek alpha */, SDL_SCANCODE_A, false, kKeyA},
      {'&', SDL_SCANCODE_1, false, kKey0 + 1},
      {'$', SDL_SCANCODE_0, false, kKey0},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false, kKeySemicolon},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, false, kKeyComma},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, true, 0x60},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, true, 0x69},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, false, kKeyInsert},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, false, kKeyEnd},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, false, kKeyClear},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, false, kKeyUp},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, true, kKeyDecimal},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, false, kKeyDelete},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, true, kKeyMultiply},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, false, 0},
  };
  // The message names the scancode, keycode and NumLock state, so a failing row can be found in
  // the table.
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFor(c.key, c.scancode, c.numLock), c.expected)
        << SDL_GetScancodeName(c.scancode) << " key " << c.key << " numlock " << c.numLock;
  }
}

// Left and right variants map to the same bit: shift 1, control 2, alt 4. All three together give
// 7, and lock states such as `KMOD_NUM` and `KMOD_CAPS` add nothing.
TEST(ModifierBits, AreShiftCtrlAlt) {
  struct Case {
    Uint16 sdl;
    int bits;
  };
  for (const Case c : {Case{KMOD_NONE, 0}, Case{KMOD_LSHIFT, 1}, Case{KMOD_RSHIFT, 1},
                       Case{KMOD_LCTRL, 2}, Case{KMOD_RCTRL, 2}, Case{KMOD_LALT, 4},
                       Case{KMOD_RALT, 4}, Case{KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, 7},
                       Case{KMOD_NUM | KMOD_CAPS, 0}}) {
    EXPECT_EQ(ModifierBits(c.sdl), c.bits) << std::hex << c.sdl;
  }
}

// Backspace, Tab, Enter and Escape give their own codes even with Shift held. Ctrl with a letter
// gives the letter's position in the alphabet, for example A is 1, V is 22 and Z is 26, and Shift
// does not change that. Ctrl+Alt, Ctrl with a digit, plain letters, Space and F1 give 0.
TEST(ControlCharacterFor, GivesTheEditFieldsControlCharacters) {
  struct Case {
    int key;
    int modifiers;
    int character;
  };
  const Case cases[] = {
      {kKeyBack, 0, 8},         {kKeyTab, 0, 9},          {kKeyEnter, 0, 13},
      {kKeyEscape, 0, 27},      {kKeyBack, kModShift, 8}, {kKeyA, kModCtrl, 1},
      {kKeyV, kModCtrl, 22},    {kKeyZ, kModCtrl | kModShift, 26},
      {kKeyA, 0, 0},            {kKeyA, kModShift, 0},    {kKeyA, kModCtrl | kModAlt, 0},
      {kKey0 + 1, kModCtrl, 0}, {kKeySpace, 0, 0},        {kKeyF1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlCharacterFor(c.key, c.modifiers), c.character)
        << "key " << c.key << " modifiers " << c.modifiers;
  }
}

// F10 with no modifiers, or left Alt with any key including Alt itself, counts as a system key.
// Left Alt together with Ctrl does not.
TEST(IsSystemKey, F10AndLeftAltCombinationsOnly) {
  EXPECT_TRUE(IsSystemKey(kKeyF10, KMOD_NONE));
  EXPECT_TRUE(IsSystemKey(kKeyA, KMOD_LALT));
  EXPECT_TRUE(IsSystemKey(kKeyAlt, KMOD_LALT));
  EXPECT_FALSE(IsSystemKey(kKeyA, KMOD_RALT));  // AltGr types characters
  EXPECT_FALSE(IsSystemKey(kKeyA, KMOD_LALT | KMOD_LCTRL));
  EXPECT_FALSE(IsSystemKey(kKeyF1, KMOD_NONE));
}

// Code points up to 0xFF come out as one byte, and anything else becomes '?'. The overlong cases
// differ: two bytes starting with 0xC1 give two '?', but the three-byte 0xE0 sequence gives only
// one.
TEST(Latin1FromUtf8, KeepsLatin1AndReplacesTheRest) {
  struct Case {
    const char* utf8;
    std::string latin1;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},        // été
      {"\xC3\xBF", "\xFF"},                      // ÿ
      {"\xC2\xA0", "\xA0"},
      {"\xE2\x82\xAC", "?"},                     // euro sign
      {"\xF0\x9F\x98\x80", "?"},                 // emoji
      {"\xC3", "?"},                             // cut short
      {"\xFFx", "?x"},                           // not UTF-8
      {"\xC1\x81", "??"},                        // overlong 'A'
      {"\xE0\x81\x81", "?"},                     // overlong 'A', one sequence
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
}

TEST(Utf8FromLatin1, RoundTripsEveryByte) {
  std::string all;
  // Byte 0 is left out because `c_str()` would end the string there. Every other Latin-1 byte must
  // survive the trip to UTF-8 and back.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Latin1FromUtf8(Utf8FromLatin1(all.c_str()).c_str()), all);
}

// Negative positions wrap modulo 65536, so -1 becomes 65535 and -20 becomes 65516.
TEST(ClientCoordinate, IsAnUnsigned16BitNumber) {
  EXPECT_EQ(ClientCoordinate(0), 0);
  EXPECT_EQ(ClientCoordinate(799), 799);
  EXPECT_EQ(ClientCoordinate(-1), 65535);
  EXPECT_EQ(ClientCoordinate(-20), 65516);
}

// Zeroing the whole union first leaves every unset field, such as the repeat flag and window id,
// at 0. The type is written both to the union's common member and to the key member.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = type;
  event.key.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event TextEvent(const char* text) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_TEXTINPUT;
  // Copying at most one byte less than the buffer keeps its last byte zero from the `memset`, so a
  // cut-short text stays terminated.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// One line per engine event, to compare whole translations at once.
std::vector<std::string> Translate(const SDL_Event& event, Uint16 modifiers = KMOD_NONE) {
  // The modifiers are passed separately from the event, and text events rely on them: left Alt
  // drops the text and right Alt keeps it.
  std::vector<PlatformEvent> out;
  TranslateInputEvent(event, modifiers, &out);
  std::vector<std::string> lines;
  for (const PlatformEvent& e : out) {
    switch (e.type) {
      case EventType::KeyDown: lines.push_back("down " + std::to_string(e.key)); break;
      case EventType::KeyUp: lines.push_back("up " + std::to_string(e.key)); break;
      case EventType::Char: lines.push_back("char " + std::to_string(e.character)); break;
      case EventType::MouseMove:
        lines.push_back("move " + std::to_string(e.x) + "," + std::to_string(e.y));
        break;
      case EventType::LButtonDown:
        lines.push_back("ldown " + std::to_string(e.x) + "," + std::to_string(e.y));
        break;
      case EventType::LButtonUp:
        lines.push_back("lup " + std::to_string(e.x) + "," + std::to_string(e.y));
        break;
      case EventType::RButtonDown:
        lines.push_back("rdown " + std::to_string(e.x) + "," + std::to_string(e.y));
        break;
      case EventType::RButtonUp:
        lines.push_back("rup " + std::to_string(e.x) + "," + std::to_string(e.y));
        break;
      // Any other event type prints "other", so an unexpected event makes the comparison fail
      // instead of going unseen.
      default: lines.push_back("other"); break;
    }
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TranslateInputEvent, KeyPressesGiveTheirKeyAndControlCharacterOnce) {
  struct Case {
    SDL_Event event;
    Lines expected;
  };
  // Editing keys add their control character on key down only, never on key up. Ctrl+V gives key
  // 86 then character 22. F10 and left Alt+X are system keys and give nothing, and Volume Up gives
  // nothing because its virtual key is 0.
  const Case cases[] = {
      {KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE), {"down 65"}},
      {KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE), {"up 65"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE),
       {"down 8", "char 8"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE), {"down 9", "char 9"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE),
       {"down 13", "char 13"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE),
       {"down 27", "char 27"}},
      {KeyEvent(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE), {"up 27"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL), {"down 86", "char 22"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, KMOD_NONE), {"down 114"}},
      {KeyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE), {}},
      {KeyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), {}},
      {KeyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, KMOD_NONE), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.event), c.expected)
        << SDL_GetKeyName(c.event.key.keysym.sym) << (c.event.type == SDL_KEYUP ? " up" : "");
  }
}

TEST(TranslateInputEvent, TextGivesLatin1CharactersAndNoControlCharacters) {
  struct Case {
    const char* text;
    Uint16 modifiers;
    Lines expected;
  };
  // Each Latin-1 byte of the text becomes one character event, and the euro sign becomes 63, which
  // is '?'. Text typed with left Alt gives nothing, and 0x7F gives nothing because control
  // characters come only from key presses.
  const Case cases[] = {
      {"a", KMOD_NONE, {"char 97"}},
      {"A ", KMOD_LSHIFT, {"char 65", "char 32"}},
      {"\xC3\xA9", KMOD_NONE, {"char 233"}},
      {"\xC3\xBF", KMOD_NONE, {"char 255"}},
      {"\xE2\x82\xAC", KMOD_NONE, {"char 63"}},
      {"@", KMOD_RALT, {"char 64"}},  // AltGr
      {"x", KMOD_LALT, {}},           // the system's
      {"\x7F", KMOD_NONE, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate(TextEvent(c.text), c.modifiers), c.expected);
}

TEST(TranslateInputEvent, MouseGivesUnsignedClientCoordinates) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_MOUSEMOTION;
  // -3 wraps to 65533 in the expected line, just as `ClientCoordinate` does.
  event.motion.x = -3;
  event.motion.y = 599;
  EXPECT_EQ(Translate(event), Lines{"move 65533,599"});

  struct Case {
    Uint32 type;
    Uint8 button;
    Lines expected;
  };
  // A y of -1 becomes 65535 in each line. The middle button produces no event at all.
  const Case cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {"ldown 10,65535"}},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {"lup 10,65535"}},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, {"rdown 10,65535"}},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, {"rup 10,65535"}},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, {}},
  };
  for (const Case& c : cases) {
    // The shared event is cleared for each case so that no field from the motion check or an
    // earlier button case is carried over.
    std::memset(&event, 0, sizeof event);
    event.type = c.type;
    event.button.type = c.type;
    event.button.button = c.button;
    event.button.x = 10;
    event.button.y = -1;
    EXPECT_EQ(Translate(event), c.expected);
  }
}

}  // namespace
