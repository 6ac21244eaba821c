#pragma once
// Translation of SDL2 input into the engine's events: SDL key codes into our
// virtual keys (platform/keys.h), modifier state into our bits, UTF-8 text into
// Latin-1 characters, and the control characters that key presses give to edit
// fields. Pure functions, so the tables can be checked without a display.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"

// Our virtual key for an SDL key, or 0 when we have none for it. Letters and
// digits follow the keyboard layout (the key code); keys without a layout
// meaning follow their position (the scan code).
int VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode, bool numLock);

// kModShift / kModCtrl / kModAlt of an SDL modifier state.
int ModifierBits(Uint16 sdlModifiers);

// The character a key press gives besides its key event: Backspace 8, Tab 9,
// Enter 13, Esc 27, Ctrl+A..Z 1..26; 0 for none.
int ControlCharacterFor(int virtualKey, int modifiers);

// Presses that the system keeps for its window menu: F10 and keys with the
// left Alt key held (without Ctrl). The window receives neither key events nor
// characters for them. AltGr (right Alt) types characters and is not one.
bool IsSystemKey(int virtualKey, Uint16 sdlModifiers);

// Latin-1 bytes of a UTF-8 text; a character outside Latin-1, or a byte that
// is not valid UTF-8, becomes '?'.
std::string Latin1FromUtf8(const char* text);
std::string Utf8FromLatin1(const char* text);

// A client coordinate as the window receives it: an unsigned 16-bit number,
// so -1 (captured mouse left of the window) arrives as 65535.
int ClientCoordinate(int value);

// Appends the engine events that one SDL key, text or mouse event makes (none,
// one, or a key event and its control character). sdlModifiers is the current
// modifier state (text events carry none of their own).
void TranslateInputEvent(const SDL_Event& event, Uint16 sdlModifiers,
                         std::vector<PlatformEvent>* out);
