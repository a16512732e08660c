// What every X11 test shares: an Xvfb server of the test's own, the
// programs the tests run on it (xdotool; found on PATH, started with
// posix_spawn while the message pump runs), the fixture that puts the
// window kernel on the server's display for one test, and a watchdog that
// ends a modal loop nobody answers.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclWindows.h"

extern char** environ;

namespace vcltest {

inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string file = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) return file;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// This process's environment with `env` ("NAME=value" each) in it: a
// variable named there replaces the one of the same name (DISPLAY above
// all: with two, a program takes the first, which would be the display of
// the person who started the tests), the others are added.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    bool replaced = false;
    for (const std::string& own : env) replaced = replaced || nameOf(own) == name;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), env.begin(), env.end());
  return out;
}

// `env`: variables set for the program (see EnvironmentWith). `output`: a
// file that takes the program's standard output ("": ours).
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::string& output = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = EnvironmentWith(env);
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs a program and waits for it to end; true when it ended with 0. For a
// thread that drives a display while the main thread runs a modal loop.
inline bool RunAndWait(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const pid_t pid = Spawn(args, env);
  if (pid <= 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits up to `ms` for a started program to end, then kills it; true when
// it ended by itself with 0. For a program that may wait for ever (a
// search for a window that never shows), so that the test fails instead
// of hanging.
inline bool WaitOrKill(pid_t pid, int ms) {
  if (pid <= 0) return false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return false;
}

// The shell that runs the commands FocusThenKeys makes.
inline const std::string kShell = "/bin/sh";

// The command that gives the keyboard to the visible window named `name`
// (a pattern, as xdotool's search takes it) once it shows, then presses
// `keys` (xdotool's names) `delayMs` apart on the display's keyboard, as a
// person would. xdotool stops with BadWindow when a window goes away under
// its search, which happens while forms come and go: the search is tried
// again. A window that has not shown within two minutes ends the command
// (exit 1), so that nobody waits for it for ever. The keys go to whichever
// window has the keyboard, so a key that closes the window does not lose
// the keys after it.
inline std::vector<std::string> FocusThenKeys(const std::string& xdotool, const std::string& name,
                                              const std::vector<std::string>& keys, int delayMs = 200) {
  static const char* const script =
      "x=$1 n=$2 d=$3; shift 3\n"
      "for attempt in 1 2 3 4 5; do\n"
      "  timeout 120 \"$x\" search --sync --onlyvisible --name \"$n\" windowfocus --sync\n"
      "  case $? in\n"
      "    0) exec \"$x\" key --delay \"$d\" \"$@\" ;;\n"
      "    124) exit 1 ;;\n"
      "  esac\n"
      "  sleep 0.2\n"
      "done\n"
      "exit 1\n";
  std::vector<std::string> args = {kShell, "-c", script, "sh", xdotool, name, std::to_string(delayMs)};
  args.insert(args.end(), keys.begin(), keys.end());
  return args;
}

// An Xvfb server of the test's own, on the display number it chose.
class TXvfb {
 public:
  // `extraArgs`: more of the server's options (say, an extension turned off).
  bool Start(std::string& reason, const std::vector<std::string>& extraArgs = {}) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
      reason = "Xvfb is not installed";
      return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
      reason = "no pipe";
      return false;
    }
    // The write end is the only descriptor the server inherits besides the
    // standard ones; it reports the display number there.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A key held longer than a busy machine lets xdotool wait between its
    // press and release is not repeated (the server's repeat starts after
    // 660 ms): a character or BackSpace typed once stays typed once.
    std::vector<std::string> args = {xvfb,    "-displayfd", "3",   "-screen", "0",       "1024x768x24",
                                     "-nolisten", "tcp",    "-ardelay", "60000"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&fPid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      reason = "Xvfb did not start";
      return false;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      reason = "Xvfb reported no display";
      return false;
    }
    Display = ":" + number;
    return true;
  }
  ~TXvfb() { Stop(); }
  // Ends the server (as a logout ends a desktop): its clients lose their
  // connection.
  void Stop() {
    if (fPid > 0) {
      ::kill(fPid, SIGTERM);
      ::waitpid(fPid, nullptr, 0);
      fPid = -1;
    }
  }
  std::string Display;

 private:
  pid_t fPid = -1;
};

// Runs a program with DISPLAY set to `display` while the message pump runs
// (at most `timeoutMs`); true when it ended with 0.
// `output`: as for Spawn.
inline bool RunOnDisplay(const std::vector<std::string>& args, const std::string& display,
                         rtl::Cardinal timeoutMs = 20000, const std::string& output = {}) {
  const pid_t pid = Spawn(args, {"DISPLAY=" + display}, output);
  if (pid <= 0) return false;
  std::atomic<bool> exited{false};
  int status = 0;
  std::thread waiter([&] {
    ::waitpid(pid, &status, 0);
    exited = true;
    vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
  });
  if (!vcl::Application->ProcessMessagesUntil([&] { return exited.load(); }, timeoutMs)) {
    ::kill(pid, SIGKILL);
    waiter.join();
    return false;
  }
  waiter.join();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives `keysym` a key of its own on the keyboard of `display` (a key that
// had no symbol), unless a key has it already; true when one has it.
// xdotool types a character that the keyboard's map lacks by lending it a
// spare key for the moment of its press and taking it back at once: a
// client that reads the map only after it was taken back finds nothing on
// that key, so the press is lost, the more often the busier the machine.
// With the character on a key of its own xdotool presses that key, and
// every press lands. libxcb is opened here, as the window kernel opens it.
inline bool BindKeysym(const std::string& display, std::uint32_t keysym) {
  void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  auto sym = [lib](const char* name) { return ::dlsym(lib, name); };
  const auto connect = reinterpret_cast<decltype(&::xcb_connect)>(sym("xcb_connect"));
  const auto hasError = reinterpret_cast<decltype(&::xcb_connection_has_error)>(sym("xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<decltype(&::xcb_disconnect)>(sym("xcb_disconnect"));
  const auto setupOf = reinterpret_cast<decltype(&::xcb_get_setup)>(sym("xcb_get_setup"));
  const auto getMap = reinterpret_cast<decltype(&::xcb_get_keyboard_mapping)>(sym("xcb_get_keyboard_mapping"));
  const auto getMapReply =
      reinterpret_cast<decltype(&::xcb_get_keyboard_mapping_reply)>(sym("xcb_get_keyboard_mapping_reply"));
  const auto mapSyms =
      reinterpret_cast<decltype(&::xcb_get_keyboard_mapping_keysyms)>(sym("xcb_get_keyboard_mapping_keysyms"));
  const auto changeMap = reinterpret_cast<decltype(&::xcb_change_keyboard_mapping_checked)>(
      sym("xcb_change_keyboard_mapping_checked"));
  const auto check = reinterpret_cast<decltype(&::xcb_request_check)>(sym("xcb_request_check"));
  bool bound = false;
  if (connect && hasError && disconnect && setupOf && getMap && getMapReply && mapSyms && changeMap && check) {
    xcb_connection_t* conn = connect(display.c_str(), nullptr);
    if (!hasError(conn)) {
      const xcb_setup_t* setup = setupOf(conn);
      const std::uint8_t first = setup->min_keycode;
      const int count = int(setup->max_keycode) - int(first) + 1;
      if (xcb_get_keyboard_mapping_reply_t* map = getMapReply(conn, getMap(conn, first, std::uint8_t(count)), nullptr)) {
        const int per = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = mapSyms(map);
        int spare = -1;
        for (int k = 0; k < count && !bound; ++k) {
          bool empty = true;
          for (int i = 0; i < per; ++i) {
            if (syms[k * per + i] == keysym) bound = true;
            if (syms[k * per + i] != 0) empty = false;
          }
          if (empty && spare < 0) spare = k;
        }
        if (!bound && spare >= 0 && per > 0) {
          std::vector<xcb_keysym_t> row(size_t(per), xcb_keysym_t(0));
          row[0] = keysym;
          if (per > 1) row[1] = keysym;
          xcb_generic_error_t* error =
              check(conn, changeMap(conn, 1, std::uint8_t(first + spare), std::uint8_t(per), row.data()));
          bound = !error;
          std::free(error);
        }
        std::free(map);
      }
    }
    disconnect(conn);
  }
  ::dlclose(lib);
  return bound;
}

// Posts WM_QUIT when not stopped within its time: a modal loop that nobody
// answers ends (with mrCancel) instead of hanging the test. Stopping
// drops a WM_QUIT it posted, so that the tests after it run.
class TQuitWatchdog {
 public:
  explicit TQuitWatchdog(int seconds) : fThread([this, seconds] {
    std::unique_lock lock(fLock);
    if (!fDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return fStopped; })) {
      fFired = true;
      vcl::PostThreadMessage(vcl::WM_QUIT, 0, 0);
    }
  }) {}
  ~TQuitWatchdog() { Stop(); }
  TQuitWatchdog(const TQuitWatchdog&) = delete;
  TQuitWatchdog& operator=(const TQuitWatchdog&) = delete;

  void Stop() {
    if (!fThread.joinable()) return;
    {
      std::lock_guard lock(fLock);
      fStopped = true;
    }
    fDone.notify_all();
    fThread.join();
    vcl::TMsg quit;
    while (vcl::PeekMessage(quit, 0, vcl::WM_QUIT, vcl::WM_QUIT, vcl::PM_REMOVE)) {
    }
  }
  // The time ran out.
  bool Fired() const { return fFired; }

 private:
  std::mutex fLock;
  std::condition_variable fDone;
  bool fStopped = false;
  std::atomic<bool> fFired{false};
  std::thread fThread;
};

// The display's keyboard map (xkbcomp's text of it) holds every keysym of
// `keysyms`; else `missing` names those it lacks.
inline bool KeyboardMapHas(const std::string& xkbcomp, const std::string& display,
                           const std::vector<std::string>& keysyms, std::string& missing) {
  char file[] = "/tmp/plavex-keymap-XXXXXX";
  const int fd = ::mkstemp(file);
  if (fd < 0) {
    missing = "no temporary file";
    return false;
  }
  ::close(fd);
  const bool read = RunOnDisplay({xkbcomp, "-xkb", display, file}, display);
  std::string map;
  if (FILE* f = std::fopen(file, "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) map.append(buffer, n);
    std::fclose(f);
  }
  std::remove(file);
  missing.clear();
  if (!read) missing = "xkbcomp could not read the keyboard map";
  for (const std::string& k : keysyms)
    if (read && map.find(k) == std::string::npos) missing += (missing.empty() ? "" : ", ") + k;
  return missing.empty();
}

// One test on a display of its own: Xvfb started, the window kernel on its
// X11 back-end, the process interactive, xdotool found; headless again
// afterwards. Skipped, with the reason, without Xvfb or xdotool.
class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!Server.Start(reason)) GTEST_SKIP() << reason;
    XdotoolPath = FindProgram("xdotool");
    if (XdotoolPath.empty()) GTEST_SKIP() << "xdotool is not installed";
    vcl::SetWindowBackend(vcl::NewX11Backend(rtl::Utf8ToString(Server.Display)));
    ASSERT_TRUE(vcl::WindowBackend().ShowsWindows());
    fStarted = true;
  }
  void TearDown() override {
    if (fStarted) vcl::UseHeadlessBackend();
  }

  // Runs a program on the display while the pump runs; true when it ended
  // with 0.
  bool Run(const std::vector<std::string>& args) { return RunOnDisplay(args, Server.Display); }
  // xdotool with `args`.
  bool Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), XdotoolPath);
    return Run(args);
  }
  // Waits until the display shows a window named `name` and gives it the
  // keyboard.
  // xdotool's search walks the window tree and gives up when a window goes
  // away under it (BadWindow), which other programs' windows do on a busy
  // display: a search that fails so is tried again.
  bool FocusWindow(const std::string& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (Xdotool({"search", "--sync", "--onlyvisible", "--name", name, "windowfocus", "--sync"})) return true;
    }
    return false;
  }
  // Moves the pointer to a screen point and clicks `button` there.
  bool ClickAt(vcl::TPoint p, int button = 1) {
    return Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", std::to_string(button)});
  }
  // Gives a character a key of its own on the display (BindKeysym), so
  // that xdotool types it with every press.
  bool BindCharacter(char32_t c) {
    return BindKeysym(Server.Display, c < 0x100 ? std::uint32_t(c) : 0x01000000u | std::uint32_t(c));
  }
  // setxkbmap and xkbcomp, which change the display's keyboard layout and
  // read it back, are installed.
  static bool CanChangeLayout() { return !FindProgram("setxkbmap").empty() && !FindProgram("xkbcomp").empty(); }
  // Puts the Slovak layout (dead keys, AltGr's third level) in force on the
  // display.
  ::testing::AssertionResult UseSlovakLayout() {
    const std::string setxkbmap = FindProgram("setxkbmap");
    const std::string xkbcomp = FindProgram("xkbcomp");
    if (!Run({setxkbmap, "sk"})) return ::testing::AssertionFailure() << "setxkbmap failed";
    // xdotool types a keysym the keyboard lacks on a spare key code it
    // maps for the moment, which no layout knows as a dead key or on its
    // third level: the layout must be in force before anything is typed. A
    // busy server may take a while, or drop the change: it is asked for
    // again now and then.
    const std::vector<std::string> keysyms = {"dead_acute", "dead_caron", "dead_circumflex", "ISO_Level3_Shift",
                                              "EuroSign", "lstroke"};
    std::string missing;
    bool inForce = KeyboardMapHas(xkbcomp, Server.Display, keysyms, missing);
    for (int attempt = 1; attempt <= 20 && !inForce; ++attempt) {
      vcl::Application->ProcessMessagesUntil([] { return false; }, 250);
      if (attempt % 5 == 0) Run({setxkbmap, "sk"});
      inForce = KeyboardMapHas(xkbcomp, Server.Display, keysyms, missing);
    }
    if (!inForce)
      return ::testing::AssertionFailure() << "the Slovak layout is not in force on the display (missing: " << missing
                                           << ")";
    return ::testing::AssertionSuccess();
  }
  // Presses keys (xdotool's names) with a pause between them.
  bool Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--delay", "40"});
    return Xdotool(keys);
  }
  // `open` (Alt with a letter, F10) opens a menu of the bar; once the menu
  // shows and has the keyboard, xdotool's `key` with `keys` presses keys in
  // it. Pumps until that ran and `done` holds; true when all went so.
  bool MenuKeys(const std::string& open, std::vector<std::string> keys, const std::function<bool()>& done);

 public:
  // The display shows what the window painted where it stands: nothing
  // covers it (all but a few pixels of its surface on the screen agree).
  static bool OnScreen(vcl::HWND top) {
    vcl::TSize size;
    rtl::Integer stride = 0;
    const std::uint32_t* own = vcl::WindowPixels(top, size, stride);
    vcl::TRect r = vcl::GetSurfaceRect(top);
    if (!own || r.IsEmpty() || !vcl::IsWindowVisible(top)) return false;
    rtl::IntersectRect(r, r, vcl::TRect(0, 0, vcl::Screen->Width(), vcl::Screen->Height()));
    std::vector<std::uint32_t> shown;
    if (r.IsEmpty() || !vcl::WindowBackend().ReadScreen(r, shown)) return false;
    const vcl::TRect surface = vcl::GetSurfaceRect(top);
    size_t same = 0;
    for (rtl::Integer y = 0; y < r.Height(); ++y)
      for (rtl::Integer x = 0; x < r.Width(); ++x) {
        const rtl::Integer ox = r.Left - surface.Left + x, oy = r.Top - surface.Top + y;
        if (ox >= size.cx || oy >= size.cy) continue;
        if ((own[size_t(oy) * size_t(stride) + size_t(ox)] & 0xFFFFFFu) == shown[size_t(y) * size_t(r.Width()) + size_t(x)])
          ++same;
      }
    return same * 100 >= size_t(r.Width()) * size_t(r.Height()) * 98;
  }
  // The colour the window painted at a screen point, as a TColor value
  // (clNone outside its surface).
  static vcl::TColor DrawnColor(vcl::HWND top, vcl::TPoint p) {
    vcl::TSize size;
    rtl::Integer stride = 0;
    const std::uint32_t* pixels = vcl::WindowPixels(top, size, stride);
    const vcl::TRect surface = vcl::GetSurfaceRect(top);
    const rtl::Integer x = p.X - surface.Left, y = p.Y - surface.Top;
    if (!pixels || x < 0 || y < 0 || x >= size.cx || y >= size.cy) return vcl::clNone;
    const std::uint32_t rgb = pixels[size_t(y) * size_t(stride) + size_t(x)];
    return vcl::TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  // Pumps until the display shows the window (false after `ms`).
  static bool ShowsOnScreen(vcl::HWND top, rtl::Cardinal ms = 5000) {
    return vcl::Application->ProcessMessagesUntil([&] { return OnScreen(top); }, ms);
  }

 protected:
  TXvfb Server;
  std::string XdotoolPath;
  TInteractiveScope Interactive{true};

 private:
  bool fStarted = false;
};

// The top-level window of ours that has the keyboard now (0: none).
inline vcl::HWND KeyboardWindow() {
  vcl::HWND focus = vcl::GetFocus();
  if (!focus) focus = vcl::GetActiveWindow();
  return focus ? vcl::GetAncestor(focus, vcl::GA_ROOT) : 0;
}

// `top` shows on the display and has the keyboard: what a person sees
// before pressing keys on a window that just opened.
inline bool ShownWithKeyboard(vcl::HWND top) { return top && KeyboardWindow() == top && X11Test::OnScreen(top); }

// The open window of `menu` shows and has the keyboard.
inline bool MenuUp(vcl::TPopupMenu* menu) {
  return menu->MenuWindow() && ShownWithKeyboard(menu->MenuWindow()->Handle());
}

// xdotool's arguments that click `button` at a screen point.
inline std::vector<std::string> ClickArgs(vcl::TPoint p, int button = 1) {
  return {"mousemove", std::to_string(p.X), std::to_string(p.Y), "click", std::to_string(button)};
}

// Drives the display in steps, as a person who waits to see what a click or
// a key opened before going on: each step's xdotool starts once the step
// before it has ended and the step's condition holds (the menu a click
// opened shows and has the keyboard, say). Keys sent earlier would reach
// the window beneath, which the open window disables, and its loop would
// wait for ever. A timer of the main thread looks every 50 ms, whatever loop
// pumps: the test's own wait, a menu's or a modal form's loop. A condition
// must hold at two looks in a row, so that what the display reported with
// the first (the window mapped, its pointer grab) has been handled before
// the step starts: the timer runs only once the queue is empty. A loop still
// running `seconds` after the steps were made is ended (TQuitWatchdog), so
// that input lost on the way fails the test instead of hanging it.
class TXdotoolSteps : public rtl::TObject {
 public:
  TXdotoolSteps(std::string xdotool, std::string display, int seconds = 120)
      : fXdotool(std::move(xdotool)), fDisplay(std::move(display)), fWatchdog(seconds) {
    fTimer.SetInterval(50);
    fTimer.SetOnTimer(rtl::MethodOf<&TXdotoolSteps::Tick>(this));
  }
  ~TXdotoolSteps() override {
    fTimer.SetEnabled(false);
    if (fPid > 0) WaitOrKill(fPid, 5000);
  }
  TXdotoolSteps(const TXdotoolSteps&) = delete;
  TXdotoolSteps& operator=(const TXdotoolSteps&) = delete;

  // xdotool with `args` once `when` holds (at once without it).
  TXdotoolSteps& Then(std::vector<std::string> args, std::function<bool()> when = {}) {
    return ThenMade([args = std::move(args)] { return args; }, std::move(when));
  }
  // The same with the arguments `make` gives when the step starts (screen
  // positions known only once a window shows).
  TXdotoolSteps& ThenMade(std::function<std::vector<std::string>()> make, std::function<bool()> when = {}) {
    fSteps.push_back({std::move(make), std::move(when), false, {}});
    return *this;
  }
  // xdotool with `args` once a window the step before opened (another than
  // the one that had the keyboard when it started) shows and has the
  // keyboard: a menu, a sub-menu of the bar, a modal form. `shown` sees the
  // window first (a picture of it, say).
  TXdotoolSteps& ThenInNewWindow(std::vector<std::string> args, std::function<void(vcl::HWND)> shown = {}) {
    fSteps.push_back({[args = std::move(args)] { return args; }, {}, true, std::move(shown)});
    return *this;
  }
  // Pumps until every step ran (or one failed) and `done` holds, at most
  // `ms`; true when all went so, every xdotool ended with 0 and no loop had
  // to be ended.
  bool Run(const std::function<bool()>& done = {}, rtl::Cardinal ms = 60000) {
    const bool reached =
        vcl::Application->ProcessMessagesUntil([&] { return Ended() && (!done || done()); }, ms);
    vcl::Application->ProcessMessages();
    return reached && Done() && !Fired();
  }
  // Every step ran, or one failed.
  bool Ended() const { return fFailed || fNext == fSteps.size(); }
  // Every step ran and its xdotool ended with 0.
  bool Done() const { return !fFailed && fNext == fSteps.size(); }
  // The time ran out with a loop still running.
  bool Fired() const { return fWatchdog.Fired(); }
  // Ends the watchdog (dropping a WM_QUIT it posted).
  void Stop() { fWatchdog.Stop(); }

 private:
  struct TStep {
    std::function<std::vector<std::string>()> Make;
    std::function<bool()> When;
    bool InNewWindow;
    std::function<void(vcl::HWND)> Shown;
  };
  void Tick(rtl::TObject*) {
    if (fPid > 0) {
      int status = 0;
      const pid_t done = ::waitpid(fPid, &status, WNOHANG);
      if (done == 0) return;
      const bool ok = done == fPid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      fPid = -1;
      if (!ok) {
        fFailed = true;
        return;
      }
      ++fNext;
    }
    if (Ended()) return;
    const TStep& step = fSteps[fNext];
    vcl::HWND top = 0;
    const bool holds = step.InNewWindow ? (top = KeyboardWindow()) != fKeyboardBefore && ShownWithKeyboard(top)
                                        : !step.When || step.When();
    if (!holds || (!fHeld && (step.InNewWindow || step.When))) {
      fHeld = holds;
      return;
    }
    fHeld = false;
    if (step.Shown) step.Shown(top);
    std::vector<std::string> args = step.Make();
    args.insert(args.begin(), fXdotool);
    fKeyboardBefore = KeyboardWindow();
    fPid = Spawn(args, {"DISPLAY=" + fDisplay});
    if (fPid <= 0) fFailed = true;
  }

  std::string fXdotool, fDisplay;
  std::vector<TStep> fSteps;
  size_t fNext = 0;
  pid_t fPid = -1;
  bool fFailed = false;
  bool fHeld = false;  // the step's condition held at the last look
  vcl::HWND fKeyboardBefore = 0;
  vcl::TTimer fTimer;
  TQuitWatchdog fWatchdog;
};

inline bool X11Test::MenuKeys(const std::string& open, std::vector<std::string> keys,
                              const std::function<bool()>& done) {
  TXdotoolSteps steps(XdotoolPath, Server.Display);
  keys.insert(keys.begin(), "key");
  steps.Then({"key", open}).ThenInNewWindow(std::move(keys));
  return steps.Run(done);
}

}  // namespace vcltest
