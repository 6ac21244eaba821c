#include "platform/sdl_x11.h"

// Before Xlib, whose macros (None) would rename our names.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstring>

#include "platform/rect.h"

namespace {

pid_t s_catchingProcess = 0;
// The handler before ours (SDL's, which resets the display mode), and Xlib's own.
XErrorHandler s_nextErrorHandler = nullptr;
XErrorHandler s_xlibErrorHandler = nullptr;
bool s_passingError = false;

// SDL wakes its own wait for events by sending an event to the window over a
// second connection; the X server may take it after the window was destroyed
// over the first. Nobody waited for that event. Every other error goes on to
// the handler before ours; SDL started again hands it back to us, so Xlib's
// own handler takes it then.
int OnX11Error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (s_passingError || s_nextErrorHandler == nullptr) return s_xlibErrorHandler(display, error);
  s_passingError = true;
  const int result = s_nextErrorHandler(display, error);
  s_passingError = false;
  return result;
}

int OnLostX11Connection(Display* display) {
  if (getpid() != s_catchingProcess) _exit(kDisplayLostExitCode);
  EndForLostDisplay(DisplayString(display));
}

bool X11Window(SDL_Window* window, Display** display, ::Window* x11Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *x11Window = info.info.x11.window;
  return true;
}

}  // namespace

void CatchGoneWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(nullptr);
  s_xlibErrorHandler = XSetErrorHandler(OnX11Error);
  if (previous != OnX11Error) s_nextErrorHandler = previous;
}

bool QueryX11Cursor(SDL_Window* window, int* x, int* y) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned buttons = 0;
  return XQueryPointer(display, x11Window, &root, &child, &rootX, &rootY, x, y, &buttons) != 0;
}

bool QueryX11WindowFrame(SDL_Window* window, Rect* frame) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, x11Window, &attributes) == 0) return false;
  ::Window child = 0;
  int x = 0, y = 0;
  if (XTranslateCoordinates(display, x11Window, attributes.root, 0, 0, &x, &y, &child) == 0) {
    return false;
  }
  *frame = {x, y, x + attributes.width, y + attributes.height};
  return true;
}

bool X11WithoutWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, x11Window, &attributes) == 0) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return true;  // no client ever named it: no manager announced itself
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  const int status = XGetWindowProperty(display, attributes.root, check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &left, &value);
  if (value != nullptr) XFree(value);
  return status != Success || count == 0;
}

bool X11WindowDepth(SDL_Window* window, int* depth) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, x11Window, &attributes) == 0) return false;
  *depth = attributes.depth;
  return true;
}

// Xwayland names its outputs so; a real X server names them after the
// connectors.
bool X11OnXwayland(SDL_Window* window) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return false;
  bool xwayland = false;
  for (int i = 0; i < resources->noutput && !xwayland; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output == nullptr) continue;
    xwayland = std::strncmp(output->name, "XWAYLAND", 8) == 0;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return xwayland;
}

void CatchLostX11Connection() {
  s_catchingProcess = getpid();
  XSetIOErrorHandler(OnLostX11Connection);
  CatchGoneWindowErrors();
}
