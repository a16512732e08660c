// The platform's locks: a re-entrant critical section and a multi-reader,
// exclusive-writer lock. Both may be entered again by the thread that holds
// them; the writer lock also lets a writer read, and a reader become a
// writer (waiting until the other readers have left). And the bound on the
// helper threads a piece of work may start.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

class TCriticalSection {
 public:
  void Enter() { fMutex.lock(); }
  void Leave() { fMutex.unlock(); }
  bool TryEnter() { return fMutex.try_lock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }
  // BasicLockable, for std::lock_guard / std::unique_lock.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex fMutex;
};

class TMultiReadExclusiveWriteSynchronizer {
 public:
  TMultiReadExclusiveWriteSynchronizer() = default;
  TMultiReadExclusiveWriteSynchronizer(const TMultiReadExclusiveWriteSynchronizer&) = delete;
  TMultiReadExclusiveWriteSynchronizer& operator=(const TMultiReadExclusiveWriteSynchronizer&) =
      delete;
  ~TMultiReadExclusiveWriteSynchronizer();

  void BeginRead();
  void EndRead();
  // Always true: every write is granted exclusively; no other writer can
  // have slipped in, because a reader that becomes a writer keeps its place.
  bool BeginWrite();
  void EndWrite();

 private:
  int& ThreadReadCount();

  std::mutex fMutex;
  std::condition_variable fChanged;
  int fReaders = 0;  // read entries held by threads other than the writer
  std::thread::id fWriter;
  int fWriteDepth = 0;
  int fWaitingWriters = 0;
};

// Scope guards.
class TReadLock {
 public:
  explicit TReadLock(TMultiReadExclusiveWriteSynchronizer& s) : fSync(s) { fSync.BeginRead(); }
  ~TReadLock() { fSync.EndRead(); }
  TReadLock(const TReadLock&) = delete;
  TReadLock& operator=(const TReadLock&) = delete;

 private:
  TMultiReadExclusiveWriteSynchronizer& fSync;
};

class TWriteLock {
 public:
  explicit TWriteLock(TMultiReadExclusiveWriteSynchronizer& s) : fSync(s) { fSync.BeginWrite(); }
  ~TWriteLock() { fSync.EndWrite(); }
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;

 private:
  TMultiReadExclusiveWriteSynchronizer& fSync;
};

// How many helper threads a piece of work that can also run on its caller's
// thread alone (a statement read in parts, a size counted in parts) may
// start: PLAVEX_HELPER_THREADS when it holds a number (read at each call),
// else no bound of its own. Programs that must run the same code at every
// run set it to 0 (the fuzz targets): their work then runs on the calling
// thread in one order, where helper threads would run it in the order the
// machine's scheduler gives.
unsigned HelperThreadLimit();

}  // namespace rtl
