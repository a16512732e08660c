// The process's terminating signals around work that must end as a whole:
// a few calls that no such signal may split (held for the whole process,
// whichever thread the signal reaches), and files removed when such a
// signal ends the process (the temporary copies that a destructor, which a
// signal skips, would otherwise remove).
//
// The terminating signals are the asynchronous ones whose default action
// ends the process: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1,
// SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO and the
// real-time signals (these only while they are at their default action).
// While a hold or a removal is in force, this unit's handler stands for
// each of them that the process does not ignore; the handlers found are
// kept and put back when the last one ends (where no one replaced this
// unit's handler meanwhile). A signal that comes while no hold is in force
// removes the files registered and then does what the process's own
// disposition does: the default action ends the process as the signal
// would; a handler of the process's own is called, and the files go only
// when that handler leaves the signal to end the process (it set the
// default action back and raised it again, as programs that clean up and
// end do) or ends it with exit(), which removes what is still registered
// as well. A process that ends by SIGKILL or _exit() leaves the files.
//
// Any thread; the handler uses only calls that a signal handler may make.
#pragma once

#include <string>

namespace rtl {

// While an object lives, the terminating signals are held for the whole
// process: one that comes, on any thread, is noted and raised again when
// the last hold of it ends - on the thread that ends the hold where that
// thread takes the signal (so that it takes it before it goes on), else
// for the process (kill) - so that it then does what it would have done.
// A held signal sent to the process that no thread has taken yet when the
// hold ends is taken then. `endingOnly` holds only the signals by which
// people and systems end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// for a longer wait that the others (a host's timers) must not wait for.
// Holds nest, also across threads. Ending a hold leaves errno as it was, so
// that a failure met while holding is what its holder reports.
class TTerminatingSignalsHeld {
 public:
  explicit TTerminatingSignalsHeld(bool endingOnly = false);
  ~TTerminatingSignalsHeld();
  TTerminatingSignalsHeld(const TTerminatingSignalsHeld&) = delete;
  TTerminatingSignalsHeld& operator=(const TTerminatingSignalsHeld&) = delete;

  // The first held signal that came since the outermost hold began; 0:
  // none.
  static int Came();

 private:
  bool IsHeld(int signal) const;
  bool fEndingOnly;
};

// While an object lives, its path is removed should a terminating signal
// end the process (see the top): a file, or a folder, which is removed
// after the files and only when it is empty by then. The object removes
// nothing itself: its owner removes the path on the ordinary road and then
// lets the object go. Paths are the system's (relative ones to the current
// folder of the moment).
class TRemovedOnSignal {
 public:
  TRemovedOnSignal() = default;
  explicit TRemovedOnSignal(const std::string& path, bool folder = false) { Set(path, folder); }
  ~TRemovedOnSignal() { Clear(); }
  TRemovedOnSignal(const TRemovedOnSignal&) = delete;
  TRemovedOnSignal& operator=(const TRemovedOnSignal&) = delete;
  TRemovedOnSignal(TRemovedOnSignal&& other) noexcept : fEntry(other.fEntry) { other.fEntry = nullptr; }
  TRemovedOnSignal& operator=(TRemovedOnSignal&& other) noexcept;

  // Registers `path` (in place of what the object held).
  void Set(const std::string& path, bool folder = false);
  // Forgets the path; nothing is removed.
  void Clear();

 private:
  void* fEntry = nullptr;
};

}  // namespace rtl
