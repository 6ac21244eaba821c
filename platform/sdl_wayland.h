#pragma once
// What the SDL platform asks of the Wayland connection directly: SDL reports
// a compositor that went away only as its quit event, and crashes on one
// that offers no input seat.

#include <string>

struct SDL_Window;

// True when the window is a Wayland one whose connection to the compositor
// has failed.
bool WaylandConnectionLost(SDL_Window* window);

// The compositor's name as clients find it: WAYLAND_DISPLAY, else wayland-0.
std::string WaylandDisplayName();

enum class WaylandAnswer {
  Unanswered,  // no compositor answered; `why` of ProbeWayland says why
  NoInput,   // no seat with a pointer or a keyboard: SDL's driver would crash there
  Playable,
};

// Connects to the compositor as SDL's Wayland driver would and asks for its
// input seats.
WaylandAnswer ProbeWayland(std::string* why);

// Whether the compositor handed its connection over in WAYLAND_SOCKET. Such a
// connection cannot be probed: libwayland takes the variable and closes the
// socket at the disconnect, and what a probe makes on a duplicate of it (its
// registry, which has no destructor) stays there and takes the object ids
// that SDL's connection on the same socket then asks for.
bool WaylandConnectionHanded();
