#include "platform/sdl_x11.h"

// Before Xlib, whose macros (None) would rename our names.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

pid_t s_catchingProcess = 0;

int OnLostX11Connection(Display* display) {
  if (getpid() != s_catchingProcess) _exit(kDisplayLostExitCode);
  EndForLostDisplay(DisplayString(display));
}

}  // namespace

bool QueryX11Cursor(SDL_Window* window, int* x, int* y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned buttons = 0;
  return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX,
                       &rootY, x, y, &buttons) != 0;
}

void CatchLostX11Connection() {
  s_catchingProcess = getpid();
  XSetIOErrorHandler(OnLostX11Connection);
}
