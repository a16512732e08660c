// What every fuzz target fixes before it runs an input, so that an input
// runs the same code at every run, on any machine: a coverage figure of a
// replay is then a function of the inputs alone. scripts/fuzz.sh starts
// the targets with the same environment (before anything of the program
// is loaded); a target started by hand gets it here.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

namespace fuzzrun {

// The time zone, the locale, the framework's "now" and the exports' today
// (PLAVEX_FIXED_NOW, PLAVEX_EXPORT_TODAY), the machine's name as the logs
// and the configuration see it (VELTO_NET) and the mode of new files.
inline void FixTheRun() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("PLAVEX_FIXED_NOW", "20260316101500", 1);
  ::setenv("PLAVEX_EXPORT_TODAY", "20260316", 1);
  ::setenv("VELTO_NET", "FUZZ", 1);
  ::umask(022);
}

}  // namespace fuzzrun
