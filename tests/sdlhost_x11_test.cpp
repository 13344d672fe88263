// The window on a real X server (Debian's xvfb, started by the test): what a window manager reads
// of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"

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

TEST(X11Window, TheTitleIsUtf8WhereverTheWindowManagerReadsIt) {
  const VirtualXServer server;
  ASSERT_TRUE(server.why().empty()) << server.why();
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  pc::SdlHost host(pc::SdlHost::Options{.audio = false});
  std::string error;
  ASSERT_TRUE(host.open(error)) << error;

  Display* display = XOpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count));
  const std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  const std::string title = "Riddle Castle (수수께끼의 성)";
  int named = 0;
  for (Window w : windows) {
    const Property wm_name = read_property(display, w, XA_WM_NAME);
    if (wm_name.type.empty()) continue;
    ++named;
    // Typed STRING, the UTF-8 bytes would read as Latin-1.
    EXPECT_EQ(wm_name.type, "UTF8_STRING");
    EXPECT_EQ(wm_name.bytes, title);
    const Property net_wm_name =
        read_property(display, w, XInternAtom(display, "_NET_WM_NAME", False));
    EXPECT_EQ(net_wm_name.type, "UTF8_STRING");
    EXPECT_EQ(net_wm_name.bytes, title);
  }
  EXPECT_EQ(named, 1) << "the game's window among " << windows.size();
  XCloseDisplay(display);
}

}  // namespace
