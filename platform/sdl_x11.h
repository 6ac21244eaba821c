#pragma once
// What the SDL platform asks of the X server directly, where SDL's own view
// of the window is not exact. Kept apart: Xlib's macros clash with our names.

#include <string>
#include <vector>

struct SDL_Window;
struct Rect;
struct WindowIcon;

// Why the X display that DISPLAY names does not answer ("" when it does, or
// when none is named): Xlib's reason for not opening it.
std::string X11DisplayFailure();

// The cursor relative to the window's client area (negative left of or above
// it). SDL's window position is off under window managers that reparent (it
// counts the offset twice), so the global position minus it would be too.
// false when the window is not an X11 one.
bool QueryX11Cursor(SDL_Window* window, int* x, int* y);

// Where the window lies on the X screen (root coordinates) and its size, as
// the X server has them: SDL takes a full-screen size as granted when it asks,
// even when nobody grants it. false when the window is not an X11 one.
bool QueryX11WindowFrame(SDL_Window* window, Rect* frame);

// True for an X11 window on a screen where no window manager runs now (none
// has announced itself as EWMH says, or the one that did is gone): no one
// answers a full-screen request there, but the window may place itself.
bool X11WithoutWindowManager(SDL_Window* window);

// Every icon in the window's _NET_WM_ICON, where taskbars and window
// switchers take the size they show (SDL sets one alone). Nothing for none,
// or for a window that is not an X11 one.
void SetX11WindowIcons(SDL_Window* window, const std::vector<WindowIcon>& icons);

// The depth of an X11 window's visual; false when it is not an X11 one.
bool X11WindowDepth(SDL_Window* window, int* depth);

// True for an X11 window whose window manager, running now, moves windows at
// a client's request (_NET_WM_MOVERESIZE among its _NET_SUPPORTED), as for the
// title bars that toolkits draw themselves. Some managers ignore a client
// that moves its own window (weston's under Xwayland).
bool X11WindowManagerMoves(SDL_Window* window);

// Asks every window manager, one started later too, for no decorations on
// the window. SDL asks only where a manager had named the hint before.
void X11KeepUndecorated(SDL_Window* window);

// True while the left button is down as the X server has it now, not as the
// event being handled had it. A window manager's move started after the
// release would follow the pointer until the next click.
bool X11LeftButtonDown(SDL_Window* window);

// From now on a broken connection to the X server ends the process through
// EndForLostDisplay, in the process that called this; a child forked from it
// (SDL's message box) just ends. Xlib's own handler ends the process with
// exit(), whose destructors would call into the dead connection and hang.
// An event sent to a window that is gone is no error (SDL's late wake-up):
// see CatchGoneWindowErrors.

// Xlib's errors for an event sent to a window that is gone end nothing; the
// others go on to the handler set before. Called before SDL's video starts
// too: SDL puts back the handler it found when it ends, before it closes the
// connection that may report such an error.
void CatchGoneWindowErrors();
// True for an X11 window on Xwayland, whose compositor puts a window back
// from full screen itself.
bool X11OnXwayland(SDL_Window* window);

void CatchLostX11Connection();
