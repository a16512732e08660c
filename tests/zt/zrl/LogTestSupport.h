// Test helpers for the named logs: a log that lives for one test, a capture
// of what the calling thread's memory buffer received, a parser for log
// lines, and a fixture that points the configuration file and the log
// folder at a scratch folder (never at the user's real folders) and puts
// every log back to "off, level 0, no targets" at the end.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZrlScratch.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLLogs.h"
#include "TestSupport.h"

namespace logtest {

using namespace zt;

// A log made for one test (by default reading no configuration).
template <class C = TZtCustomLog>
class ScopedLog {
 public:
  explicit ScopedLog(const char16_t* name, bool canReadConfiguration = false)
      : fLog(NewObject<C>(String(name), canReadConfiguration)) {}
  ~ScopedLog() { FreeObject(fLog); }
  ScopedLog(const ScopedLog&) = delete;
  ScopedLog& operator=(const ScopedLog&) = delete;
  C* operator->() const { return fLog; }
  C* get() const { return fLog; }

 private:
  C* fLog;
};

// Switches a log on at `level` with the memory target only.
inline void ToMemory(TZtCustomLog* log, TZtLogLevel level) {
  log->SetEnabled(true);
  log->SetLevel(level);
  log->SetTargets(ZtLogTarget(ltMemory));
}

// One parsed line "<stamp> [<level>] <thread> (<name>) <text>".
struct Entry {
  std::string Stamp;
  int Level = -1;
  std::string Thread;
  std::string Name;
  std::string Text;
};

// Matches `text` against `pattern`, where "9" stands for a digit and "H"
// for an upper-case hexadecimal digit.
inline bool MatchesShape(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], p = pattern[i];
    if (p == '9') {
      if (c < '0' || c > '9') return false;
    } else if (p == 'H') {
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    } else if (c != p) {
      return false;
    }
  }
  return true;
}

inline bool ParseLine(const std::string& line, Entry& e) {
  // "dd.mm.yyyy hh:nn:ss.zzz [L] XXXXXXXX (name) text"
  if (line.size() < 23 || !MatchesShape(line.substr(0, 23), "99.99.9999 99:99:99.999")) return false;
  size_t pos = 23;
  if (line.compare(pos, 2, " [") != 0) return false;
  pos += 2;
  const size_t close = line.find("] ", pos);
  if (close == std::string::npos || close == pos || close - pos > 3) return false;
  for (size_t i = pos; i < close; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  e.Level = std::stoi(line.substr(pos, close - pos));
  pos = close + 2;
  if (line.size() < pos + 10 || !MatchesShape(line.substr(pos, 10), "HHHHHHHH (")) return false;
  e.Thread = line.substr(pos, 8);
  pos += 10;
  const size_t nameEnd = line.find(") ", pos);
  if (nameEnd == std::string::npos) return false;
  e.Stamp = line.substr(0, 23);
  e.Name = line.substr(pos, nameEnd - pos);
  if (e.Name.find('(') != std::string::npos) return false;
  e.Text = line.substr(nameEnd + 2);
  return true;
}

// Splits at CR LF (text after the last CR LF is kept too).
inline std::vector<std::string> SplitCRLF(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t hit = text.find("\r\n", pos);
    if (hit == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + 2;
  }
  return out;
}

// What the calling thread's memory buffer receives from now on.
class MemoryCapture {
 public:
  MemoryCapture() {
    TZtMonitor* m = ZtMonitorList()->Get();
    m->SetMaxLogCount(100000);
    m->Clear();
  }
  // The raw text (without the summary terminator).
  std::string Raw() const {
    String s = ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId());
    if (!s.empty()) s.pop_back();
    return rtl::StringToUtf8(s);
  }
  std::vector<Entry> Entries() const {
    std::vector<Entry> out;
    for (const auto& line : SplitCRLF(Raw())) {
      Entry e;
      if (ParseLine(line, e)) out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& e : Entries()) out.push_back(e.Text);
    return out;
  }
  void Clear() const { ZtMonitorList()->Get()->Clear(); }
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Points the configuration file and the default log folder at a scratch
// folder; Configure writes the file and refreshes.
class LogConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir.MakeDir("logs");
    fDir.MakeDir("default");
    ZtSetDefaultLogsDirectory(fDir.U("default") + u"/");
    ZtSetLogConfigurationFile(fDir.U("ZANTOR.CFG"));
  }
  void TearDown() override {
    // Every log back to its state before any configuration: off, level 0,
    // no targets; the file settings back to their defaults.
    Configure("[Logs]\nEnabled=0\nLevel=0\nTarget=none\nLogsDirectory=" + fDir.Join("logs") + "\n");
    ZtSetLogConfigurationFile(u"");
    ZtSetDefaultLogsDirectory(u"");
  }
  // Writes "[Client]", "[Server]" (unless told not to) and `body`, then
  // refreshes. The log folder is the scratch "logs" folder unless `body`
  // names one.
  void Configure(const std::string& body, bool clientAndServer = true) {
    std::string text = clientAndServer ? "[Client]\n[Server]\n" : "";
    std::string own = body;
    if (body.find("LogsDirectory") == std::string::npos) {
      // Into the body's own [Logs] block when it has one: a second block of
      // a section would be ignored.
      const std::string line = "LogsDirectory=" + fDir.Join("logs") + "\n";
      const size_t logs = own.find("[Logs]\n");
      if (logs != std::string::npos)
        own.insert(logs + 7, line);
      else
        own += "\n[Logs]\n" + line;
    }
    text += own;
    fDir.MakeFile("ZANTOR.CFG", text);
    ZtRefreshLogConfiguration(u"test");
  }
  std::string Machine() const { return U8(ZRLSystem::GetMachineName()); }
  std::string LogFile() const { return U8(ZtLogFilePath()); }

  zrltest::ScratchDir fDir;
};

}  // namespace logtest
