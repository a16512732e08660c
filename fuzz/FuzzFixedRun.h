// What every fuzz target fixes before it runs an input, so that an input
// runs the same code at every run, on any machine: a coverage figure of a
// replay is then a function of the inputs alone. scripts/fuzz.sh starts
// the targets with the same environment (before anything of the program
// is loaded); a target started by hand gets it here.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace fuzzrun {

// The time zone, the locale, the framework's "now" and the exports' today
// (PLAVEX_FIXED_NOW, PLAVEX_EXPORT_TODAY), the machine's name as the logs
// and the configuration see it (VELTO_NET), no helper threads (work that
// can run on the calling thread alone does: PLAVEX_HELPER_THREADS, so that
// no scheduler decides which code runs while an input runs) and the mode
// of new files. Signals the caller ignored or blocked (a job started in the
// background ignores SIGINT and SIGQUIT, nohup SIGHUP) take their default
// action and arrive: the framework's signal handling installs its handlers
// by what it finds.
// What the process was started with and the program can still mend: a
// standard input (a caller that closed it would have the next file the
// program opens become descriptor 0), and the limit of open files (code
// that walks the descriptors up to it). What only the start decides is
// checked and named on the standard error: the stack's limit (an
// unlimited one lays the address space out bottom-up), the address
// space's layout (setarch -R) and descriptors above 2 left open by the
// caller. scripts/fuzz.sh starts every target with all of them fixed.
inline void FixTheProcess() {
  if (::fcntl(0, F_GETFD) == -1) {
    const int fd = ::open("/dev/null", O_RDONLY);
    if (fd > 0) {
      ::dup2(fd, 0);
      ::close(fd);
    }
  }
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_max >= 1024) {
    files.rlim_cur = 1024;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  rlimit stack{};
  if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != 8u << 20)
    std::fputs("fuzz: the stack's limit is not 8 MiB (ulimit -s 8192): the coverage may differ from a replay's\n",
               stderr);
  const int persona = ::personality(0xffffffff);
  if (persona != -1 && !(persona & ADDR_NO_RANDOMIZE))
    std::fputs("fuzz: the address space is laid out at random (setarch -R): the coverage may differ from a replay's\n",
               stderr);
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(fds);
    bool other = false;
    while (const dirent* entry = ::readdir(fds)) {
      const int fd = std::atoi(entry->d_name);
      if (fd > 2 && fd != own) other = true;
    }
    ::closedir(fds);
    if (other) std::fputs("fuzz: descriptors above 2 are open: the coverage may differ from a replay's\n", stderr);
  }
}

inline void FixTheRun() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("PLAVEX_FIXED_NOW", "20260316101500", 1);
  ::setenv("PLAVEX_EXPORT_TODAY", "20260316", 1);
  ::setenv("VELTO_NET", "FUZZ", 1);
  ::setenv("PLAVEX_HELPER_THREADS", "0", 1);
  ::umask(022);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN)
      ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  FixTheProcess();
}

}  // namespace fuzzrun
