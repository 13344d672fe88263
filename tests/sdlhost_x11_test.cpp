// The window on a real X server (Debian's xvfb, started by the test): what a window manager reads
// of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/sdl_host.h"

// Last: Xlib's macros (None, Bool, Status) would rename GoogleTest's own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// An Xvfb of the test's own, on a display number it picks itself.
class VirtualXServer {
 public:
  VirtualXServer() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
      why_ = "no pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(pipe_fds[0]);
      const std::string fd = std::to_string(pipe_fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1280x1024x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) {
      why_ = "Xvfb did not start (Debian's xvfb, which scripts/bootstrap installs)";
      return;
    }
    display_ = ":" + number;
  }
  ~VirtualXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string display_, why_;
};

struct Property {
  std::string type;
  std::string bytes;
};

Property read_property(Display* display, Window window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Property p;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      type != None) {
    char* type_name = XGetAtomName(display, type);
    p.type = type_name;
    XFree(type_name);
    if (format == 8) p.bytes.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return p;
}

// What is wrong with the game's window as the X server holds it, or empty.
std::string title_faults(const std::string& display_name) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  pc::SdlHost host(pc::SdlHost::Options{.audio = false});
  std::string error;
  if (!host.open(error)) return "no window: " + error;

  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return "cannot reach " + display_name;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  const std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  const std::string title = "Riddle Castle (수수께끼의 성)";
  std::string faults;
  int named = 0;
  for (Window w : windows) {
    const Property wm_name = read_property(display, w, XA_WM_NAME);
    if (wm_name.type.empty()) continue;
    ++named;
    const Property net_wm_name =
        read_property(display, w, XInternAtom(display, "_NET_WM_NAME", False));
    // Typed STRING, the UTF-8 bytes would read as Latin-1.
    for (const auto& [name, p] : {std::pair{"WM_NAME", wm_name}, {"_NET_WM_NAME", net_wm_name}}) {
      if (p.type != "UTF8_STRING" || p.bytes != title) {
        faults += std::string(name) + " is " + p.type + " \"" + p.bytes + "\"\n";
      }
    }
  }
  if (named != 1) faults += std::to_string(named) + " named windows\n";
  XCloseDisplay(display);
  return faults;
}

TEST(X11Window, TheTitleIsUtf8WhereverTheWindowManagerReadsIt) {
  const VirtualXServer server;
  ASSERT_TRUE(server.why().empty()) << server.why();
  // In a process of its own, ended without the exit handlers: the session bus library that SDL's
  // X11 driver starts keeps memory that the leak checker would report as the test's.
  EXPECT_EXIT(
      {
        const std::string faults = title_faults(server.display());
        std::fputs(faults.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(faults.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
