// The multi-reader, exclusive-writer lock, and the helper threads' bound.
#include "platform/rtl/RtlLocks.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rtl {

namespace {
// Per thread: how often it holds each lock for reading.
using TReadCounts = std::vector<std::pair<const void*, int>>;
thread_local TReadCounts* tReadCounts = nullptr;
}  // namespace

TMultiReadExclusiveWriteSynchronizer::~TMultiReadExclusiveWriteSynchronizer() {
  if (!tReadCounts) return;
  for (auto it = tReadCounts->begin(); it != tReadCounts->end(); ++it) {
    if (it->first == this) {
      tReadCounts->erase(it);
      break;
    }
  }
}

int& TMultiReadExclusiveWriteSynchronizer::ThreadReadCount() {
  TReadCounts& counts = ThreadObject(tReadCounts);
  for (auto& e : counts)
    if (e.first == this) return e.second;
  counts.emplace_back(this, 0);
  return counts.back().second;
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  int& mine = ThreadReadCount();
  std::unique_lock lk(fMutex);
  const auto self = std::this_thread::get_id();
  if (fWriter == self || mine > 0) {
    // Nested read, or a read inside this thread's own write.
    ++mine;
    if (fWriter != self) ++fReaders;
    return;
  }
  fChanged.wait(lk, [&] { return fWriteDepth == 0 && fWaitingWriters == 0; });
  ++fReaders;
  ++mine;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  int& mine = ThreadReadCount();
  std::unique_lock lk(fMutex);
  if (mine <= 0) return;
  --mine;
  if (fWriter != std::this_thread::get_id()) {
    --fReaders;
    if (fReaders == 0) fChanged.notify_all();
  }
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  const int mine = ThreadReadCount();
  std::unique_lock lk(fMutex);
  const auto self = std::this_thread::get_id();
  if (fWriter == self) {
    ++fWriteDepth;
    return true;
  }
  ++fWaitingWriters;
  // This thread's own reads do not block it.
  fChanged.wait(lk, [&] { return fWriteDepth == 0 && fReaders == mine; });
  --fWaitingWriters;
  fReaders -= mine;
  fWriter = self;
  fWriteDepth = 1;
  return true;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  const int mine = ThreadReadCount();
  std::unique_lock lk(fMutex);
  if (fWriter != std::this_thread::get_id()) return;
  if (--fWriteDepth == 0) {
    fWriter = std::thread::id();
    fReaders += mine;  // reads held from before the write continue
    fChanged.notify_all();
  }
}

unsigned HelperThreadLimit() {
  const char* given = std::getenv("PLAVEX_HELPER_THREADS");
  if (given == nullptr || *given == '\0') return UINT_MAX;
  char* end = nullptr;
  const unsigned long n = std::strtoul(given, &end, 10);
  if (*end != '\0' || *given == '-') return UINT_MAX;
  return n > UINT_MAX ? UINT_MAX : unsigned(n);
}

}  // namespace rtl
