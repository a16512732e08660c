// The in-memory log buffers: for every thread that writes to a log with the
// memory target, the last lines that thread wrote, readable as one text.
//
// `TZtMonitorList` is the process-wide registry of buffers (one instance,
// `ZtMonitorList()`, made by this unit's initialisation with the length
// 50); `TZtMonitor` is the buffer of one thread. The registry's list sits
// behind one multi-reader, exclusive-writer lock. A buffer is written by its
// own thread only, but another thread may read its summary at the same
// time, so each buffer also has a small lock of its own.
//
// A thread's buffer lives until `Remove` on that thread, the thread's
// per-thread clean-up (this unit registers `Remove` with the clean-up
// registry, so a framework thread drops its buffer when it ends and a later
// thread that gets the same id starts empty), or the registry's end.
#pragma once

#include <deque>
#include <mutex>

#include "platform/rtl/RtlLocks.h"
#include "platform/rtl/RtlObject.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

// The character that ends every summary (BEL).
inline constexpr Char ZtMonitorTerminatorChar = u'\a';
// The summary terminator as a string of one character.
const String& ZtMonitorTerminator();

struct TZtMonitorLogRec {
  String fLog;  // one line as the log sent it (usually ending in CR LF)
};

class TZtMonitor : public TObject {
 public:
  TZtMonitor(Integer maxLogCount, Cardinal threadId);
  ~TZtMonitor() override;

  // Appends the line, then drops the oldest while more than MaxLogCount are
  // kept (none are kept with a length of 0 or less).
  void LogIt(StringView msg);
  // Taken only when >= 0 and different; surplus lines go at the next LogIt.
  void SetMaxLogCount(Integer value);
  void Clear();
  // Every kept line, oldest first, then one terminator character.
  String Summary() const;

  Cardinal ThreadID() const { return fThreadID; }
  Integer MaxLogCount() const;
  Integer LineCount() const;

 private:
  mutable std::mutex fLock;
  Integer fMaxLogCount;
  const Cardinal fThreadID;
  std::deque<TZtMonitorLogRec> fLogs;
};

class TZtMonitorList : public TObject {
 public:
  explicit TZtMonitorList(Integer maxLogCount);
  // Frees every buffer.
  ~TZtMonitorList() override;

  // The calling thread's buffer, created with the registry's length on the
  // thread's first call.
  TZtMonitor* Get();
  // The summary of that thread's buffer; three terminator characters when
  // the thread has none.
  String Summary(Cardinal threadId);
  // Frees the calling thread's buffer, when it has one.
  void Remove();

  Integer MaxLogCount();
  // The length of new buffers, and every existing buffer's SetMaxLogCount.
  void SetMaxLogCount(Integer value);

 private:
  TZtMonitor* Find(Cardinal threadId);  // under a lock of the caller

  IPtr<IZtList<TZtMonitor*>> fList;
  Integer fMaxLogCount;
  TMultiReadExclusiveWriteSynchronizer fSynchro;
};

// The process-wide registry; null outside the unit's lifetime.
TZtMonitorList* ZtMonitorList();

// Unit initialisation / finalisation.
void InitializeZRLMonitor();
void FinalizeZRLMonitor();

}  // namespace zt
