#pragma once
// What the SDL platform asks of the X server directly, where SDL's own view
// of the window is not exact. Kept apart: Xlib's macros clash with our names.

struct SDL_Window;

// The cursor relative to the window's client area (negative left of or above
// it). SDL's window position is off under window managers that reparent (it
// counts the offset twice), so the global position minus it would be too.
// false when the window is not an X11 one.
bool QueryX11Cursor(SDL_Window* window, int* x, int* y);

// From now on a broken connection to the X server ends the process through
// EndForLostDisplay, in the process that called this; a child forked from it
// (SDL's message box) just ends. Xlib's own handler ends the process with
// exit(), whose destructors would call into the dead connection and hang.
void CatchLostX11Connection();
