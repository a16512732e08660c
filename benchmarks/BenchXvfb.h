// An Xvfb server of a benchmark's own, for the benchmarks that measure on
// an X11 display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace plavex_bench {

// An Xvfb server (with `extraArgs`) on a display number it picks itself.
class TServer {
 public:
  explicit TServer(std::vector<std::string> extraArgs = {}) {
    std::string xvfb;
    // The loop does not stop at a match, so the last directory holding an executable Xvfb wins.
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
      if (::access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0) xvfb = std::string(dir) + "/Xvfb";
    int fds[2];
    if (xvfb.empty() || ::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end may itself be descriptor 3, so it is closed before the dup2; closing it
    // afterwards would shut the write end just placed there.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // These pointers refer into `args`, which must not change until the spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&fPid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed, the read meets end of file if the server exits without
    // reporting, instead of blocking.
    std::string number;
    char c;
    while (rc == 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) Display = ":" + number;
  }
  ~TServer() {
    if (fPid > 0) {
      ::kill(fPid, SIGTERM);
      ::waitpid(fPid, nullptr, 0);
    }
  }
  // Empty when no display number was read.
  std::string Display;

 private:
  // The destructor signals only a positive id: kill with -1 would reach every process the user may
  // signal.
  pid_t fPid = -1;
};

}  // namespace plavex_bench
