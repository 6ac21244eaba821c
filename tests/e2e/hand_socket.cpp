// Starts a program as a Wayland compositor starts its own clients: with the
// connection made already and handed over in WAYLAND_SOCKET, and no
// WAYLAND_DISPLAY to find another one by.
//   e2e_hand_socket <program> [arguments...]
// The socket is $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (argc < 2 || runtime == nullptr || display == nullptr) {
    std::fprintf(stderr, "usage: XDG_RUNTIME_DIR=... WAYLAND_DISPLAY=... %s <program> [arguments...]\n",
                 argv[0]);
    return 2;
  }
  const std::string path = std::string(runtime) + "/" + display;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "e2e_hand_socket: %s is too long a socket path\n", path.c_str());
    return 2;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Not close-on-exec: the program inherits it.
  const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connection < 0 ||
      connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "e2e_hand_socket: cannot connect to %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  setenv("WAYLAND_SOCKET", std::to_string(connection).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "e2e_hand_socket: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
