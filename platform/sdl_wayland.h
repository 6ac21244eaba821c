#pragma once
// What the SDL platform asks of the Wayland connection directly: SDL reports
// a compositor that went away only as its quit event.

#include <string>

struct SDL_Window;

// True when the window is a Wayland one whose connection to the compositor
// has failed.
bool WaylandConnectionLost(SDL_Window* window);

// The compositor's name as clients find it: WAYLAND_DISPLAY, else wayland-0.
std::string WaylandDisplayName();
