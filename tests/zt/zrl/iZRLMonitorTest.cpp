/*
 * Logs lines into buffers and reads them back as summary text. A buffer is first driven alone to
 * show how its limit discards old lines; then a list hands each calling thread its own buffer,
 * which can be read by thread id until Remove or the thread's clean-up drops it.
 */
#include "zt/zrl/iZRLMonitor.h"

#include <gtest/gtest.h>

#include <thread>

#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;

const String kBel(1, u'\a');

// The summary joins the kept lines without a separator and ends in one bell. Limit 3 leaves cde of
// the five lines; limits 0 and -1 keep nothing, yet the bell remains.
TEST(ZtMonitor, KeepsTheNewestLines) {
  struct Row {
    Integer length;
    const char16_t* summary;  // after a, b, c, d, e
  };
  const Row rows[] = {{3, u"cde"}, {5, u"abcde"}, {9, u"abcde"}, {0, u""}, {-1, u""}};
  for (const Row& r : rows) {
    TZtMonitor m(r.length, 1);
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) m.LogIt(s);
    EXPECT_EQ(m.Summary(), String(r.summary) + kBel) << r.length;
  }
}

TEST(ZtMonitor, LengthChangesAndClear) {
  TZtMonitor m(5, 1);
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) m.LogIt(s);
  m.SetMaxLogCount(-3);  // ignored
  EXPECT_EQ(m.MaxLogCount(), 5);
  m.SetMaxLogCount(2);  // surplus goes at the next line
  EXPECT_EQ(m.LineCount(), 5);
  // The limit of 2 takes effect here: abcdef is cut down to ef.
  m.LogIt(u"f");
  EXPECT_EQ(m.Summary(), u"ef" + kBel);
  m.Clear();
  EXPECT_EQ(m.Summary(), kBel);
}

TEST(ZtMonitorList, OneBufferPerThreadAndSummaries) {
  TZtMonitorList list(3);
  TZtMonitor* mine = list.Get();
  EXPECT_EQ(list.Get(), mine);
  EXPECT_EQ(mine->ThreadID(), ZRLSystem::GetCurrentThreadId());
  mine->LogIt(u"x");

  Cardinal otherId = 0;
  std::thread t([&] {
    otherId = ZRLSystem::GetCurrentThreadId();
    TZtMonitor* other = list.Get();
    for (const char16_t* s : {u"1", u"2", u"3", u"4"}) other->LogIt(s);
  });
  // The thread writes otherId, so it may be read only after the join. The buffer can still be read
  // then, as nothing has removed it.
  t.join();
  EXPECT_EQ(list.Summary(otherId), u"234" + kBel);
  EXPECT_EQ(list.Summary(ZRLSystem::GetCurrentThreadId()), u"x" + kBel);
  // Three bells stand for an id without a buffer, one bell for a buffer without lines.
  EXPECT_EQ(list.Summary(0xFFFFFFF0u), String(3, u'\a'));  // no buffer

  // The length reaches every buffer; a negative one only new buffers.
  list.SetMaxLogCount(10);
  EXPECT_EQ(list.MaxLogCount(), 10);
  EXPECT_EQ(mine->MaxLogCount(), 10);
  list.SetMaxLogCount(-1);
  EXPECT_EQ(mine->MaxLogCount(), 10);
  // The old buffer kept its limit of 10, so it has to go before Get can hand out one made with -1.
  list.Remove();
  TZtMonitor* fresh = list.Get();
  fresh->LogIt(u"kept?");
  EXPECT_EQ(list.Summary(ZRLSystem::GetCurrentThreadId()), kBel);  // keeps no lines
  list.Remove();
  EXPECT_EQ(list.Summary(ZRLSystem::GetCurrentThreadId()), String(3, u'\a'));
}

TEST(ZtMonitorList, AThreadDropsItsBufferInItsCleanUp) {
  TZtMonitorList* list = ZtMonitorList();
  ASSERT_NE(list, nullptr);
  Cardinal id = 0;
  String during;
  std::thread t([&] {
    id = ZRLSystem::GetCurrentThreadId();
    list->Get()->LogIt(u"line");
    during = list->Summary(id);
    // Run on the thread itself, because the buffer to drop is the calling thread's.
    FinalizeThreadVars();
  });
  t.join();
  EXPECT_EQ(during, u"line" + kBel);
  EXPECT_EQ(list->Summary(id), String(3, u'\a'));
}

}  // namespace
