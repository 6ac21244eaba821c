/*
 * Checks the Wayland connection for the SDL platform. ProbeWayland opens a connection of its own,
 * binds each announced seat at version 1 through the registry listener, and merges every seat's
 * capabilities into one Announced record. It then destroys the seats, the registry and the
 * connection before giving its answer. WaylandConnectionLost reads the error state of SDL's own
 * display, and the other two functions only read environment variables.
 */
#include "platform/sdl_wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What the compositor announces, as far as the probe asks.
struct Announced {
  std::vector<wl_seat*> seats;
  // Capability bits from every seat are ORed together, so a single seat with a keyboard is enough.
  std::uint32_t capabilities = 0;  // of all seats together
};

void OnSeatCapabilities(void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
  static_cast<Announced*>(data)->capabilities |= capabilities;
}

void OnSeatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

constexpr wl_seat_listener kSeatListener = {OnSeatCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  if (std::strcmp(interface, wl_seat_interface.name) != 0) return;
  auto* announced = static_cast<Announced*>(data);
  // Version 1 has the capabilities event, all the probe needs.
  auto* seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  wl_seat_add_listener(seat, &kSeatListener, announced);
  announced->seats.push_back(seat);
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

bool WaylandConnectionLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // A failed query or a window that is not a Wayland one counts as no loss.
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  return wl_display_get_error(info.info.wl.display) != 0;
}

std::string WaylandDisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

bool WaylandConnectionHanded() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  return socket != nullptr && *socket != '\0';
}

WaylandAnswer ProbeWayland(std::string* why) {
  // errno is cleared so that a value left from an earlier call is not reported as the reason.
  errno = 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    *why = errno != 0 ? std::strerror(errno) : "no connection";
    return WaylandAnswer::Unanswered;
  }
  Announced announced;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &announced);
  // The first round trip brings the seats, the second their capabilities.
  const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
  // The error is read before wl_display_disconnect frees the display.
  if (!answered) *why = std::strerror(wl_display_get_error(display));
  for (wl_seat* seat : announced.seats) wl_seat_destroy(seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandAnswer::Unanswered;
  // A touch-only seat has neither bit, so the answer is NoInput.
  constexpr std::uint32_t kPlayable = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;
  return (announced.capabilities & kPlayable) != 0 ? WaylandAnswer::Playable
                                                   : WaylandAnswer::NoInput;
}
