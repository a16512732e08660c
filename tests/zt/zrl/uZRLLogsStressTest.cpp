// Many threads writing to one log file across several rotations, while the
// configuration is refreshed again and again: every line must arrive once,
// whole, and in each thread's order within the files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "zt/zrl/uZRLLogs.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using namespace logtest;

constexpr int kThreads = 16;
constexpr int kLinesPerThread = 10000;

using LogStress = LogConfigTest;

TEST_F(LogStress, SixteenThreadsAcrossRotationsLoseNothing) {
  ScopedLog<> log(u"Stress", true);
  // About 9 MB of lines: rotated at 1.5 MB, every part kept.
  Configure("[Logs]\nMaxLogSize=1500000\nMaxLogFileParts=40\n[Log.Stress]\nEnabled=1\nLevel=5\n");
  ASSERT_TRUE(log->Active());
  const std::string path = LogFile();

  std::atomic<bool> writing{true};
  std::atomic<int> refreshes{0};
  // A refresh re-reads every log's settings while the writers use them.
  std::thread refresher([&] {
    while (writing) {
      ZtRefreshLogConfiguration(u"stress");
      ++refreshes;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kLinesPerThread; ++i) CFxLog::LogFmt(log.get(), llText, u"T%.2d S%.5d end", {t, i});
    });
  }
  for (auto& w : writers) w.join();
  writing = false;
  refresher.join();
  EXPECT_GT(refreshes.load(), 0);

  // The current file and its parts, oldest (highest number) first.
  std::vector<std::string> files;
  for (int part = 40; part >= 1; --part)
    if (PathExists(path + "." + std::to_string(part))) files.push_back(path + "." + std::to_string(part));
  files.push_back(path);
  EXPECT_GE(files.size(), 3u) << "at least two rotations";
  ASSERT_FALSE(PathExists(path + ".41"));

  std::vector<std::vector<char>> seen(kThreads, std::vector<char>(kLinesPerThread, 0));
  std::vector<int> last(kThreads, -1);
  long total = 0;
  long bad = 0;
  long outOfOrder = 0;
  for (const auto& f : files) {
    const std::string bytes = ReadFileBytes(f);
    ASSERT_TRUE(bytes.empty() || bytes.substr(bytes.size() - 2) == "\r\n") << f;
    for (const auto& line : SplitCRLF(bytes)) {
      Entry e;
      int t = -1, i = -1;
      char tail[8] = {0};
      if (!ParseLine(line, e) || e.Name != "Stress" || e.Level != 5 ||
          std::sscanf(e.Text.c_str(), "T%2d S%5d %3s", &t, &i, tail) != 3 ||
          std::string(tail) != "end" || e.Text.size() != 14 || t < 0 || t >= kThreads || i < 0 ||
          i >= kLinesPerThread) {
        if (++bad < 5) ADD_FAILURE() << "torn or foreign line: " << line;
        continue;
      }
      if (seen[t][i]++) ADD_FAILURE() << "duplicate " << t << "/" << i;
      if (i <= last[t]) ++outOfOrder;
      last[t] = i;
      ++total;
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(total, long(kThreads) * kLinesPerThread);
  EXPECT_EQ(outOfOrder, 0);
  long missing = 0;
  for (const auto& v : seen) missing += std::count(v.begin(), v.end(), 0);
  EXPECT_EQ(missing, 0);
}

// A line with data is followed by its data at once, whatever other threads
// write at the same time.
TEST_F(LogStress, DataFollowsItsLineUnderConcurrentWriters) {
  ScopedLog<> log(u"DataStress", true);
  Configure("[Log.DataStress]\nEnabled=1\nLevel=6\nCanFormatText=0\n");
  constexpr int kWriters = 8, kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        if (t % 2 == 0) {
          const String data = rtl::Format(u"D%d-%d\r\n", {t, i});
          log->WriteEventAndData(logInfo, rtl::Format(u"H%d-%d\r\n", {t, i}), data.data(),
                                 Integer(data.size()));
        } else {
          log->WriteEvent(logInfo, rtl::Format(u"P%d-%d\r\n", {t, i}));
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = SplitCRLF(ReadFileBytes(LogFile()));
  int heads = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    Entry e;
    if (!ParseLine(lines[k], e) || e.Text[0] != 'H') continue;
    ++heads;
    ASSERT_LT(k + 1, lines.size());
    EXPECT_EQ("D" + e.Text.substr(1), lines[k + 1]) << "line " << k;
  }
  EXPECT_EQ(heads, kWriters / 2 * kEach);
  EXPECT_EQ(lines.size(), size_t(kWriters / 2 * kEach * 2 + kWriters / 2 * kEach));
}

}  // namespace
