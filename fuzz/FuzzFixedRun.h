// What every fuzz target fixes before it runs an input, so that an input
// runs the same code at every run, on any machine: a coverage figure of a
// replay is then a function of the inputs alone. scripts/fuzz.sh starts
// the targets with the same environment (before anything of the program
// is loaded); a target started by hand gets it here.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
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
}

}  // namespace fuzzrun
