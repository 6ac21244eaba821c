#include "platform/sdl_x11.h"

// Before Xlib, whose macros (None) would rename our names.
#include "platform/ending.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The root window of the window's screen.
bool X11Root(SDL_Window* window, Display** display, ::Window* root) {
  ::Window x11Window = 0;
  if (!X11Window(window, display, &x11Window)) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(*display, x11Window, &attributes) == 0) return false;
  *root = attributes.root;
  return true;
}

// The values of a window's property of 32-bit items; none where it is not
// set, or was never named by any client.
std::vector<long> WindowValues(Display* display, ::Window window, const char* name, Atom type) {
  const Atom property = XInternAtom(display, name, True);
  if (property == 0) return {};
  Atom gotType = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  constexpr long kMostItems = 1024;
  const int status = XGetWindowProperty(display, window, property, 0, kMostItems, False, type,
                                        &gotType, &format, &count, &left, &value);
  std::vector<long> values;
  if (status == Success && value != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const long*>(value);
    values.assign(items, items + count);
  }
  if (value != nullptr) XFree(value);
  return values;
}

// The window whose absence is no error while its property is read; the others
// go to the handler set before.
::Window s_checkedWindow = 0;
bool s_checkedWindowGone = false;
XErrorHandler s_handlerBeforeCheck = nullptr;

int OnCheckedWindowError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->resourceid == s_checkedWindow) {
    s_checkedWindowGone = true;
    return 0;
  }
  return s_handlerBeforeCheck(display, error);
}

// The property of a window that may be gone: none then. The handler covers
// only this read, synchronised on both sides so that it sees no other
// request's error.
std::vector<long> ValuesOfWindowMaybeGone(Display* display, ::Window window, const char* name,
                                          Atom type) {
  XSync(display, False);
  s_checkedWindow = window;
  s_checkedWindowGone = false;
  s_handlerBeforeCheck = XSetErrorHandler(OnCheckedWindowError);
  std::vector<long> values = WindowValues(display, window, name, type);
  XSync(display, False);
  XSetErrorHandler(s_handlerBeforeCheck);
  if (s_checkedWindowGone) values.clear();
  return values;
}

// Whether a live window manager has announced itself, as EWMH says: the
// root names a window that exists and names itself. A manager that died
// leaves the root's property behind.
bool ManagerAnnounced(Display* display, ::Window root) {
  constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  const std::vector<long> named = WindowValues(display, root, kCheck, XA_WINDOW);
  if (named.empty()) return false;
  const auto window = static_cast<::Window>(named.front());
  const std::vector<long> itself = ValuesOfWindowMaybeGone(display, window, kCheck, XA_WINDOW);
  return !itself.empty() && static_cast<::Window>(itself.front()) == window;
}

}  // namespace

std::string X11DisplayFailure() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "";
  errno = 0;
  Display* display = XOpenDisplay(name);
  if (display != nullptr) {
    XCloseDisplay(display);
    return "";
  }
  // Xlib leaves errno alone for a name it cannot read and for a refusal by the server.
  const int error = errno;
  return error != 0 ? std::strerror(error) : "the name is no display, or its server refused us";
}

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
  ::Window root = 0;
  return X11Root(window, &display, &root) && !ManagerAnnounced(display, root);
}

bool X11WindowManagerMoves(SDL_Window* window) {
  Display* display = nullptr;
  ::Window root = 0;
  if (!X11Root(window, &display, &root) || !ManagerAnnounced(display, root)) return false;
  const Atom move = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  const std::vector<long> supported = WindowValues(display, root, "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), static_cast<long>(move)) != supported.end();
}

bool X11LeftButtonDown(SDL_Window* window) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned buttons = 0;
  return XQueryPointer(display, x11Window, &root, &child, &rootX, &rootY, &x, &y, &buttons) != 0 &&
         (buttons & Button1Mask) != 0;
}

void SetX11WindowIcons(SDL_Window* window, const std::vector<WindowIcon>& icons) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (icons.empty() || !X11Window(window, &display, &x11Window)) return;
  // Width, height and the pixels of each icon in turn; Xlib takes 32-bit
  // items as longs.
  std::vector<long> items;
  for (const WindowIcon& icon : icons) {
    items.push_back(icon.width);
    items.push_back(icon.height);
    items.insert(items.end(), icon.pixels.begin(), icon.pixels.end());
  }
  XChangeProperty(display, x11Window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                  static_cast<int>(items.size()));
  XFlush(display);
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

void X11KeepUndecorated(SDL_Window* window) {
  Display* display = nullptr;
  ::Window x11Window = 0;
  if (!X11Window(window, &display, &x11Window)) return;
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // flags (decorations given), functions, decorations (none), input mode, status.
  long value[5] = {2, 0, 0, 0, 0};
  XChangeProperty(display, x11Window, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(value), 5);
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
