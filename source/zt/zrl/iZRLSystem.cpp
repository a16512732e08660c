// Facts about the process, thread, user, machine and system, read from Linux.
#include "zt/zrl/iZRLSystem.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "platform/winapi/WinRegistry.h"
#include "platform/winapi/WinShell.h"
#include "zt/zrl/iZRLDllFunc.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/uThreadVars.h"
#include "zt/zrl/uZRLProcess.h"

namespace zt {

namespace {

// --- process-wide state ---
std::atomic<UInt64> gAppIdleMark{0};
// Read once by InitializeZRLSystem, where a failed query leaves 1, and used by GetProcInfo as a
// multiplier. It must be at least 1, or CPUTotal would come out as 0. Processors that go online
// later are not noticed.
Integer gProcessorCount = 1;
// Guards the gProvider pointer only. GetCallstack copies the pointer under this lock and calls the
// provider after releasing it.
std::mutex gProviderLock;
std::shared_ptr<const ZRLSystem::TRetrieveCallstack> gProvider;

// --- per-thread state ---
thread_local String* tUserName = nullptr;
thread_local String* tMachineName = nullptr;
// Each thread has its own helper and therefore its own previous processor sample, so the helper
// needs no lock, and one thread's queries do not move the start of another thread's measuring
// interval.
thread_local TZtWMIHelper* tWmiHelper = nullptr;

// Works on the variables of the thread that calls it, so it has to run on the thread that is
// ending. InitializeZRLSystem registers it and FinalizeZRLSystem takes it out again. A new
// thread-local object of this unit must be released here too.
void FinalizeSystemThreadVars() {
  rtl::ReleaseThreadObject(tUserName);
  rtl::ReleaseThreadObject(tMachineName);
  rtl::ReleaseThreadObject(tWmiHelper);
}

TZtWMIHelper& ThreadWmiHelper() {
  return rtl::ThreadObject(tWmiHelper);
}

constexpr size_t kMaxNameLength = 256;
// Applies to one sanitised part. GetMachineName may join two parts with a dot, so its own limit is
// 2 * 63 + 1 = 127 characters.
constexpr size_t kMaxSanitizedLength = 63;

String CutTo(String s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Reads until the stream ends instead of asking for the size first, because files under /proc
// report a size of 0. A file that cannot be opened gives an empty string, which callers treat like
// a file without the wanted lines.
String ReadTextFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return String();
  std::ostringstream ss;
  ss << in.rdbuf();
  return Utf8ToString(ss.str());
}

// The number in kB of a "Name:   123 kB" line of a /proc status file; -1
// when the line is missing.
Int64 StatusField(const String& status, StringView name) {
  size_t pos = 0;
  while (pos < status.size()) {
    size_t end = status.find(u'\n', pos);
    if (end == String::npos) end = status.size();
    StringView line(status.data() + pos, end - pos);
    pos = end + 1;
    // The colon must follow the name directly, so a name that is only the beginning of a longer
    // one does not match: "VmP" would not find the "VmPeak:" line. The size test comes first and
    // keeps line[name.size()] in range.
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == u':') {
      Int64 v = 0;
      size_t i = name.size() + 1;
      while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
      bool any = false;
      while (i < line.size() && IsAsciiDigit(line[i])) {
        v = v * 10 + (line[i] - u'0');
        ++i;
        any = true;
      }
      // A line that is there but has no digits after the blanks counts as missing. For "VmRSS:
      // 123 kB" the loop stops at the blank after the 3 and 123 is returned; the unit is not
      // looked at, so callers multiply by 1024 themselves.
      return any ? v : -1;
    }
  }
  return -1;
}

// Negative values, used for "unknown", become 0. Otherwise the low 32 bits are kept, so a value of
// 4 GiB plus 1 comes out as 1.
Cardinal Low32(Int64 v) { return v < 0 ? 0 : Cardinal(UInt64(v) & 0xFFFFFFFFu); }

// Keywords, classes and properties of a query compare ignoring case.
bool SameWord(StringView a, StringView b) { return SameText(a, b); }

// --- the kernel's processor counters ---

struct TProcStat {
  // Stays false unless all three numbers were read. ProcessRow then produces no row, which is also
  // what happens to a process that ended before its file was opened.
  bool Ok = false;
  UInt64 UTime = 0;  // clock ticks
  UInt64 STime = 0;
  Int64 Threads = 0;
};

// Reads the one line of /proc/<pid>/stat and picks fields by position. Every failure, such as a
// process that is gone, a short line or a number that does not parse, returns a record with Ok
// false instead of raising.
TProcStat ReadProcStat(Int64 pid) {
  TProcStat r;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::ifstream in(path);
  if (!in) return r;
  std::string text;
  std::getline(in, text);
  // The second field is the program name in parentheses, and the name may itself contain blanks
  // and parentheses. Splitting after the last ')' keeps such a name from shifting the fields that
  // follow.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return r;
  std::istringstream fields(text.substr(close + 1));
  std::vector<std::string> f;
  std::string w;
  while (fields >> w) f.push_back(w);
  // Fields after the name: state is field 3, utime 14, stime 15, threads 20.
  if (f.size() < 18) return r;
  try {
    // The list starts at field 3, so field n has index n - 3: utime is 14 - 3 = 11, stime 12 and
    // threads 20 - 3 = 17. That last index is why at least 18 entries are required above.
    r.UTime = std::stoull(f[11]);
    r.STime = std::stoull(f[12]);
    r.Threads = std::stoll(f[17]);
    r.Ok = true;
  } catch (...) {
    r.Ok = false;
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtWMIHelper

struct TZtWMIHelper::TCpuSample {
  // Taken from GetTickCount64. WMISelectProperties uses it to decide whether a sample is too old
  // to keep or too recent to measure against.
  UInt64 TimeMs = 0;
  // "_Total" and the processor numbers -> user nice system idle iowait irq
  // softirq steal.
  std::map<String, std::array<UInt64, 8>> Lines;
};

TZtWMIHelper::TZtWMIHelper() = default;
TZtWMIHelper::~TZtWMIHelper() = default;

// Reads the counters of all processors from /proc/stat. They are running totals since boot, so one
// sample says nothing about the present load; WMISelectProperties subtracts two of them. If the
// file cannot be read, the sample simply has no lines.
std::unique_ptr<TZtWMIHelper::TCpuSample> TZtWMIHelper::TakeCpuSample() {
  auto s = std::make_unique<TCpuSample>();
  s->TimeMs = ZRLSystem::GetTickCount64();
  std::ifstream in("/proc/stat");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "cpu") != 0) continue;
    std::istringstream ss(line);
    std::string name;
    ss >> name;
    // Columns the line does not have stay 0, because once one extraction fails the rest fail too.
    // Further columns, the guest times, are not read: the kernel already includes them in user and
    // nice, so adding them would count them twice.
    std::array<UInt64, 8> v{};
    for (auto& x : v)
      if (!(ss >> x)) x = 0;
    // The line "cpu" becomes "_Total" and "cpu3" becomes "3", the names a query gives in WHERE
    // name = '...'.
    const String key = name == "cpu" ? String(u"_Total") : Utf8ToString(name.substr(3));
    s->Lines[key] = v;
  }
  return s;
}

namespace {

// The parsed form of a query. Names keep the spelling of the query text, so whoever compares them
// has to ignore case. The three Where fields after HasWhere mean something only when it is true.
struct TWqlQuery {
  bool AllColumns = false;
  std::vector<String> Columns;
  String ClassName;
  bool HasWhere = false;
  String WhereName;
  String WhereValue;
  bool WhereIsNumber = false;
};

[[noreturn]] void RaiseWmi(const char16_t* text, StringView arg, HResult code) {
  throw EOleSysError(Format(text, {arg}), code);
}

// Parses "SELECT a, b FROM Class [WHERE [(]name = value[)]]".
TWqlQuery ParseWql(StringView wql) {
  // Parsing runs in two passes: the text is first cut into tokens, then the tokens are matched in
  // order against the grammar. A character outside the small set accepted here raises at once, so
  // operators such as "<" and a minus sign are invalid.
  enum Kind { kIdent, kNumber, kString, kSymbol, kEnd };
  struct Token {
    Kind K;
    String Text;
  };
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < wql.size()) {
    const Char c = wql[i];
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      ++i;
    } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') {
      size_t j = i;
      while (j < wql.size() && ((wql[j] >= u'A' && wql[j] <= u'Z') || (wql[j] >= u'a' && wql[j] <= u'z') ||
                                wql[j] == u'_' || IsAsciiDigit(wql[j])))
        ++j;
      tokens.push_back({kIdent, String(wql.substr(i, j - i))});
      i = j;
    } else if (IsAsciiDigit(c)) {
      size_t j = i;
      while (j < wql.size() && IsAsciiDigit(wql[j])) ++j;
      tokens.push_back({kNumber, String(wql.substr(i, j - i))});
      i = j;
    } else if (c == u'\'' || c == u'"') {
      // A literal ends at the next quote of the same kind, so "it's" in double quotes is fine.
      // There is no escape: a quote character cannot occur in a literal delimited by that same
      // character.
      const size_t j = wql.find(c, i + 1);
      if (j == StringView::npos) RaiseWmi(SZRLWmiInvalidQuery, wql, WBEM_E_INVALID_QUERY);
      tokens.push_back({kString, String(wql.substr(i + 1, j - i - 1))});
      i = j + 1;
    } else if (c == u',' || c == u'(' || c == u')' || c == u'=' || c == u'*') {
      tokens.push_back({kSymbol, String(1, c)});
      ++i;
    } else {
      RaiseWmi(SZRLWmiInvalidQuery, wql, WBEM_E_INVALID_QUERY);
    }
  }
  // The end marker lets the matching below read tokens[p] without a range check. It matches no
  // word, symbol or value, and p is advanced only past a token that did match, so p never moves
  // beyond it.
  tokens.push_back({kEnd, String()});

  size_t p = 0;
  auto fail = [&]() { RaiseWmi(SZRLWmiInvalidQuery, wql, WBEM_E_INVALID_QUERY); };
  auto isWord = [&](StringView w) { return tokens[p].K == kIdent && SameWord(tokens[p].Text, w); };
  auto isSym = [&](Char s) { return tokens[p].K == kSymbol && tokens[p].Text[0] == s; };

  TWqlQuery q;
  if (!isWord(u"SELECT")) fail();
  ++p;
  if (isSym(u'*')) {
    q.AllColumns = true;
    ++p;
  } else {
    for (;;) {
      // FROM is refused as a column name. Without that, "SELECT a, FROM C" would take FROM as a
      // column and the error would show up later or not at all.
      if (tokens[p].K != kIdent || isWord(u"FROM")) fail();
      q.Columns.push_back(tokens[p++].Text);
      if (!isSym(u',')) break;
      ++p;
    }
  }
  if (!isWord(u"FROM")) fail();
  ++p;
  if (tokens[p].K != kIdent) fail();
  q.ClassName = tokens[p++].Text;
  if (isWord(u"WHERE")) {
    ++p;
    int parens = 0;
    while (isSym(u'(')) {
      ++parens;
      ++p;
    }
    if (tokens[p].K != kIdent) fail();
    q.WhereName = tokens[p++].Text;
    if (!isSym(u'=')) fail();
    ++p;
    // One comparison with "=" is the whole condition. For "(idprocess=42)" the name is idprocess,
    // the value is the text 42 and WhereIsNumber is true; a quoted '42' would leave it false, and
    // the process class then refuses the query.
    if (tokens[p].K != kNumber && tokens[p].K != kString) fail();
    q.WhereIsNumber = tokens[p].K == kNumber;
    q.WhereValue = tokens[p++].Text;
    while (parens > 0 && isSym(u')')) {
      --parens;
      ++p;
    }
    // A missing ")" is caught here. A surplus one is left in place by the loop, which stops at
    // zero, and is then caught by the end check below, as is anything else that follows, such as
    // AND.
    if (parens != 0) fail();
    q.HasWhere = true;
  }
  if (tokens[p].K != kEnd) fail();
  return q;
}

// Finds the index of `name` in `known` ignoring case; -1 when absent.
int IndexOfWord(const std::vector<const char16_t*>& known, StringView name) {
  for (size_t i = 0; i < known.size(); ++i)
    if (SameWord(known[i], name)) return int(i);
  return -1;
}

// Fills slots so that slots[i] is the position in `known` of properties[i]; the caller then copies
// row[slots[i]] to result[i]. The caller's properties may therefore be in any order and need not
// match the order of the SELECT list.
void CheckProperties(const TWqlQuery& q, const std::vector<const char16_t*>& known,
                     const std::vector<String>& properties, std::vector<int>& slots) {
  slots.clear();
  for (const String& prop : properties) {
    const int k = IndexOfWord(known, prop);
    bool selected = q.AllColumns;
    for (const String& c : q.Columns)
      if (SameWord(c, prop)) selected = true;
    // A requested property must both exist in the class and be selected by the query, by name or
    // by "*". Asking for ThreadCount with "SELECT WorkingSet FROM ..." raises although the class
    // has that property.
    if (k < 0 || !selected) RaiseWmi(SZRLWmiNotFound, prop, WBEM_E_NOT_FOUND);
    slots.push_back(k);
  }
  // Columns that are selected but never requested are checked too, so a misspelt column name
  // raises instead of passing unnoticed.
  for (const String& c : q.Columns)
    if (IndexOfWord(known, c) < 0) RaiseWmi(SZRLWmiNotFound, c, WBEM_E_NOT_FOUND);
}

// The order is a contract with ProcessRow: an index found here is used directly on its row. Add,
// remove or move an entry in both places together, or properties silently return each other's
// values.
const std::vector<const char16_t*> kProcessProps = {
    u"IDProcess",  u"PercentProcessorTime", u"PercentUserTime", u"PercentPrivilegedTime",
    u"WorkingSet", u"WorkingSetPeak",       u"VirtualBytes",    u"PrivateBytes",
    u"ThreadCount"};
// Same contract as above, here with the four-element row built in WMISelectProperties.
const std::vector<const char16_t*> kProcessorProps = {
    u"PercentProcessorTime", u"PercentUserTime", u"PercentPrivilegedTime", u"PercentIdleTime"};

// The ids of the running processes, ascending.
std::vector<Int64> ListProcessIds() {
  std::vector<Int64> pids;
  DIR* d = ::opendir("/proc");
  if (!d) return pids;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (!*n) continue;
    // Process directories under /proc are those whose names are all digits; other entries, such as
    // "self" or "meminfo", are skipped.
    bool digits = true;
    for (const char* c = n; *c; ++c)
      if (*c < '0' || *c > '9') digits = false;
    if (digits) pids.push_back(std::atoll(n));
  }
  ::closedir(d);
  // The order readdir gives is not guaranteed. Sorting makes it definite which process is handled
  // last, and that one decides the result of a query without WHERE.
  std::sort(pids.begin(), pids.end());
  return pids;
}

// One row of the process class: the values in kProcessProps order.
bool ProcessRow(Int64 pid, std::vector<Int64>& row) {
  const TProcStat st = ReadProcStat(pid);
  if (!st.Ok) return false;
  const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
  const String status = ReadTextFile(statusPath.c_str());
  // The number of clock ticks per second, the unit of the times in the stat file; 100 stands in
  // when the system does not tell.
  const long tck = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
  // Converts ticks to units of 100 ns, of which a second has 10,000,000. With 100 ticks per second
  // one tick is 100,000 units, so 250 ticks give 25,000,000, which is 2.5 seconds. The division
  // comes first, so it is exact only for tick rates that divide 10,000,000.
  auto to100ns = [&](UInt64 ticks) { return Int64(ticks * (10000000ull / UInt64(tck))); };
  auto kb = [&](StringView name) {
    const Int64 v = StatusField(status, name);
    return v < 0 ? Int64(0) : v * 1024;
  };
  // The values must stay in the order of kProcessProps. A memory line missing from the status file
  // counts as 0 bytes here, as with kernel threads, which have no memory lines. PrivateBytes is
  // the sum of anonymous resident memory and swapped memory.
  row = {pid,
         to100ns(st.UTime + st.STime),
         to100ns(st.UTime),
         to100ns(st.STime),
         kb(u"VmRSS"),
         kb(u"VmHWM"),
         kb(u"VmSize"),
         kb(u"RssAnon") + kb(u"VmSwap"),
         st.Threads};
  return true;
}

}  // namespace

std::vector<Int64> TZtWMIHelper::WMISelectProperties(StringView wql,
                                                     const std::vector<String>& properties) {
  // Answers one of two fixed classes from /proc. The result has one number per requested property,
  // in the order of `properties`, and each starts at 0, so a query that matches no row returns
  // zeros and does not raise. Errors in the query text, the class or the property names raise
  // EOleSysError.
  const TWqlQuery q = ParseWql(wql);
  std::vector<Int64> result(properties.size(), 0);
  std::vector<int> slots;

  if (SameWord(q.ClassName, u"Win32_PerfRawData_PerfProc_Process")) {
    CheckProperties(q, kProcessProps, properties, slots);
    std::vector<Int64> pids;
    if (q.HasWhere) {
      if (!SameWord(q.WhereName, u"IDProcess") || !q.WhereIsNumber)
        RaiseWmi(SZRLWmiInvalidQuery, wql, WBEM_E_INVALID_QUERY);
      Int64 pid = 0;
      // A number too large for Int64 adds no id, so the query matches no process and the result
      // stays all zeros.
      if (TryStrToInt64(q.WhereValue, pid)) pids.push_back(pid);
    } else {
      pids = ListProcessIds();
    }
    // Keeps a recent processor sample so that a processor query right after
    // measures over the time since this one.
    if (!fPrevious || ZRLSystem::GetTickCount64() - fPrevious->TimeMs > 5000)
      fPrevious = TakeCpuSample();
    std::vector<Int64> row;
    // Each row overwrites the result of the one before, so without WHERE the values are those of
    // the highest process id that could be read. Processes that ended since the listing give no
    // row and are passed over.
    for (Int64 pid : pids)
      if (ProcessRow(pid, row))
        for (size_t i = 0; i < slots.size(); ++i) result[i] = row[size_t(slots[i])];
    return result;
  }

  if (SameWord(q.ClassName, u"Win32_PerfFormattedData_PerfOS_Processor")) {
    CheckProperties(q, kProcessorProps, properties, slots);
    if (q.HasWhere && !SameWord(q.WhereName, u"Name"))
      RaiseWmi(SZRLWmiInvalidQuery, wql, WBEM_E_INVALID_QUERY);
    std::unique_ptr<TCpuSample> now = TakeCpuSample();
    // The first processor query of a thread has nothing to compare with, so it takes its own
    // starting sample and waits 100 ms before taking the second.
    if (!fPrevious) {
      fPrevious = std::move(now);
      ZRLSystem::Sleep(100);
      now = TakeCpuSample();
    } else if (now->TimeMs < fPrevious->TimeMs + 100) {
      // At least 100 ms must lie between the two samples, because over a shorter time the counters
      // move by only a few ticks and the percentages become coarse. With the previous sample at
      // 1000 and now at 1040 it sleeps 60 ms, then samples again.
      ZRLSystem::Sleep(Cardinal(fPrevious->TimeMs + 100 - now->TimeMs));
      now = TakeCpuSample();
    }
    // The map is ordered by name and "_" sorts after the digits, so "_Total" comes last. As each
    // match overwrites the result, a query without WHERE ends with the values for all processors
    // together.
    for (const auto& [name, cur] : now->Lines) {
      if (q.HasWhere && !SameText(name, q.WhereValue)) continue;
      auto it = fPrevious->Lines.find(name);
      // A processor that came online after the previous sample has no starting values and is left
      // out.
      if (it == fPrevious->Lines.end()) continue;
      const auto& old = it->second;
      UInt64 d[8];
      UInt64 total = 0;
      for (int k = 0; k < 8; ++k) {
        // Some counters, iowait among them, can go down slightly between two reads. Unsigned
        // subtraction would turn that into a huge number, so a step back counts as 0.
        d[k] = cur[size_t(k)] >= old[size_t(k)] ? cur[size_t(k)] - old[size_t(k)] : 0;
        total += d[k];
      }
      auto pct = [&](UInt64 part) {
        // If no tick passed between the samples, total is 0 and the answer is 0 instead of a
        // division by zero.
        return total == 0 ? Int64(0) : Int64(std::nearbyint(100.0 * double(part) / double(total)));
      };
      // Time spent waiting for I/O counts as idle. Suppose the differences are user 20, system 10,
      // idle 60, iowait 5, softirq 1 and steal 4: total is 100, idle 65, processor time 35, user
      // 20 and privileged 11. Steal is part of the 35 but of neither share, so the shares need not
      // add up to it.
      const UInt64 idle = d[3] + d[4];
      const Int64 row[4] = {pct(total - std::min(idle, total)), pct(d[0] + d[1]),
                            pct(d[2] + d[5] + d[6]), pct(idle)};
      for (size_t i = 0; i < slots.size(); ++i) result[i] = row[slots[i]];
    }
    // The newer sample becomes the start of the next measurement, so successive processor queries
    // on a thread cover adjoining intervals.
    fPrevious = std::move(now);
    return result;
  }

  RaiseWmi(SZRLWmiInvalidClass, q.ClassName, WBEM_E_INVALID_CLASS);
}

// ---------------------------------------------------------------------------
// ZRLSystem: identity, threads, time

Cardinal ZRLSystem::GetCurrentProcessId() { return Cardinal(::getpid()); }

// The kernel's thread id, the same kind of number BeginThread returns in threadId. It is not the
// pthread_t that BeginThread returns as the handle.
Cardinal ZRLSystem::GetCurrentThreadId() { return Cardinal(::gettid()); }

bool ZRLSystem::IsMainThread() { return vcl::IsMainThread(); }

String ZRLSystem::ThreadIDToHex(UInt64 threadId, Integer size) {
  if (size != 4 && size != 8) throw EArgumentOutOfRangeException(String(SZRLThreadIDSize));
  // `size` counts bytes, so 4 gives 8 digits and 8 gives 16. IntToHex only pads to a minimum, so
  // without the mask an id above 32 bits would give more than 8 digits. Id 26 with size 4 is
  // "0000001A".
  if (size == 4) threadId &= 0xFFFFFFFFu;
  return IntToHex(threadId, size * 2);
}

// std::exit runs the atexit handlers and the destructors of static objects before the process
// ends. A parent on Linux sees only the low 8 bits of the code, so 256 arrives as 0.
void ZRLSystem::ExitProcess(Cardinal exitCode) { std::exit(int(exitCode)); }

// With glibc, pthread_exit unwinds the stack of the thread, so destructors of local objects run. A
// catch (...) on the way that does not rethrow would end the whole process.
void ZRLSystem::ExitThread(Cardinal exitCode) {
  ::pthread_exit(reinterpret_cast<void*>(static_cast<uintptr_t>(exitCode)));
}

void ZRLSystem::Sleep(Cardinal milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// Handed from BeginThread to the new thread. It lives on the creator's stack, so the new thread
// may touch it only until it has set Ready and released Lock.
struct TThreadStart {
  ZRLSystem::TThreadFunc Func = nullptr;
  void* Parameter = nullptr;
  std::mutex Lock;
  std::condition_variable Started;
  bool Ready = false;
  Cardinal Tid = 0;
};

void* ThreadTrampoline(void* arg) {
  auto* start = static_cast<TThreadStart*>(arg);
  // Both values are copied to this thread's stack first, because `start` may be gone by the time
  // func runs.
  const ZRLSystem::TThreadFunc func = start->Func;
  void* parameter = start->Parameter;
  {
    std::lock_guard lk(start->Lock);
    start->Tid = Cardinal(::gettid());
    start->Ready = true;
    // Notifying while the lock is still held matters. The creator cannot return from its wait
    // until the lock is free, so the condition variable cannot be destroyed during this call.
    // After an unlock the creator could see Ready, return and take `start` with it.
    start->Started.notify_all();
  }
  // `start` belongs to the creator from here on.
  const Integer result = func(parameter);
  return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}
}  // namespace

// Starts a detached thread and returns only once that thread has reported its kernel id, so
// threadId is valid as soon as the call succeeds. On failure it returns 0 and threadId is 0. Since
// the thread is detached, the handle must not be joined.
THandle ZRLSystem::BeginThread(void* /*securityAttributes*/, Cardinal stackSize, TThreadFunc func,
                               void* parameter, Cardinal creationFlags, Cardinal& threadId) {
  constexpr Cardinal CREATE_SUSPENDED = 4;
  threadId = 0;
  // Suspended creation is refused rather than ignored: a caller that asks for it expects the
  // thread not to run yet.
  if (!func || (creationFlags & CREATE_SUSPENDED)) return 0;
  TThreadStart start;
  start.Func = func;
  start.Parameter = parameter;
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return 0;
  ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) {
    const long page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
    // Rounds up to whole pages, since some systems reject other sizes. With pages of 4096 bytes a
    // request for 100,000 becomes 25 pages, 102,400 bytes. Zero never gets here and keeps the
    // default stack size.
    size = (size + size_t(page) - 1) / size_t(page) * size_t(page);
    ::pthread_attr_setstacksize(&attr, size);
  }
  pthread_t thread{};
  const int rc = ::pthread_create(&thread, &attr, ThreadTrampoline, &start);
  ::pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread_create returns its error and does not set errno. Storing it lets a caller find the
    // reason with GetLastError; it is done after the attribute is destroyed, so that call cannot
    // overwrite it.
    errno = rc;
    return 0;
  }
  std::unique_lock lk(start.Lock);
  // The predicate covers both orders: if the thread reported before the wait began, the wait
  // returns at once, and a spurious wakeup goes back to waiting.
  start.Started.wait(lk, [&] { return start.Ready; });
  threadId = start.Tid;
  return THandle(thread);
}

namespace {
UInt64 BootMilliseconds() {
  timespec ts{};
  // CLOCK_BOOTTIME also counts the time the machine was suspended, CLOCK_MONOTONIC does not. The
  // second is used only if the first is not available.
  if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}
}  // namespace

// Wraps to 0 after 2^32 ms, about 49.7 days. Differences stay right across the wrap if they are
// computed in unsigned 32 bits; GetTickCount64 avoids the matter.
Cardinal ZRLSystem::GetTickCount() { return Cardinal(BootMilliseconds() & 0xFFFFFFFFu); }

UInt64 ZRLSystem::GetTickCount64() { return BootMilliseconds(); }

Cardinal ZRLSystem::GetIdleTime() { return 0; }

void ZRLSystem::ResetAppIdleTime() { gAppIdleMark.store(GetTickCount64(), std::memory_order_relaxed); }

UInt64 ZRLSystem::GetAppIdleTime() {
  const UInt64 mark = gAppIdleMark.load(std::memory_order_relaxed);
  // A mark of 0 means ResetAppIdleTime has not been called since initialisation, which is reported
  // as no idle time. Otherwise the result is in whole seconds: a mark of 5000 and a clock of
  // 12,500 give 7. The mark is loaded before the clock is read, so a reset in between cannot make
  // the difference negative.
  if (mark == 0) return 0;
  return (GetTickCount64() - mark) / 1000u;
}

bool ZRLSystem::QueryPerformanceCounter(Int64& value) {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds, which is why QueryPerformanceFrequency reports 1,000,000,000 counts per second.
  // The two must change together. Unlike the tick counts, this clock stands still while the
  // machine is suspended.
  value = Int64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return true;
}

bool ZRLSystem::QueryPerformanceFrequency(Int64& value) {
  value = 1000000000;
  return true;
}

// ---------------------------------------------------------------------------
// Debugger output

bool ZRLSystem::ODS(StringView text) {
  try {
    // Output is off unless the variable is exactly "1". It is looked up on each call, and true is
    // returned whether or not something was written.
    if (GetEnvVarOrEmpty(u"PLAVEX_ODS") != u"1") return true;
    std::string bytes = StringToUtf8(text);
    if (bytes.empty() || bytes.back() != '\n') bytes.push_back('\n');
    // One write, so lines of several threads do not mix; failures are ignored.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
  } catch (...) {
  }
  return true;
}

namespace {
// The formatted text; a format that does not fit its arguments is written
// as it stands, marked, instead of raising (diagnostics never raise).
String FormatForOutput(StringView format, std::initializer_list<TVarRec> args) {
  try {
    return rtl::Format(format, args);
  } catch (const Exception&) {
    return String(format) + u" (FmtError!)";
  }
}
}  // namespace

bool ZRLSystem::ODS(StringView format, std::initializer_list<TVarRec> args) {
  return ODS(FormatForOutput(format, args));
}

bool ZRLSystem::ODS(Integer number) { return ODS(IntToStr(number)); }

#ifdef NDEBUG
bool ZRLSystem::ODSD(StringView) { return true; }
bool ZRLSystem::ODSD(StringView format, std::initializer_list<TVarRec> args) {
  (void)FormatForOutput(format, args);
  return true;
}
bool ZRLSystem::ODSD(Integer) { return true; }
#else
bool ZRLSystem::ODSD(StringView text) { return ODS(text); }
bool ZRLSystem::ODSD(StringView format, std::initializer_list<TVarRec> args) {
  return ODS(format, args);
}
bool ZRLSystem::ODSD(Integer number) { return ODS(number); }
#endif

// ---------------------------------------------------------------------------
// Environment

String ZRLSystem::ExpandEnvironmentStrings(StringView text) {
  // Makes a single pass from left to right. A value that is put in is not searched again, so a
  // variable whose value mentions itself cannot cause an endless loop.
  String out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      out.push_back(text[i++]);
      continue;
    }
    const size_t close = text.find(u'%', i + 1);
    if (close == StringView::npos) {
      out.append(text.substr(i));
      break;
    }
    const StringView name = text.substr(i + 1, close - i - 1);
    String value;
    if (!name.empty() && GetEnvVar(name, value)) {
      out += value;
      i = close + 1;
    } else {
      // Not a reference: the "%" stands, and the closing one may open the next.
      out.push_back(u'%');
      out.append(name);
      // Continuing at the closing "%" instead of after it lets it open a name. In "50%-%HOME%" the
      // first pair encloses "-", which is no variable, so "%-" is copied and "%HOME%" is then
      // expanded. For the same reason "%%" comes out unchanged.
      i = close;
    }
  }
  return out;
}

String ZRLSystem::GetEnvironmentVariable(StringView name) {
  String value;
  if (!GetEnvVar(name, value) || value.empty()) return String();
  String expanded = ExpandEnvironmentStrings(value);
  // The result ends at the first NUL character, as it would for a caller that treats it as a C
  // string.
  const size_t nul = expanded.find(Char(0));
  if (nul != String::npos) expanded.resize(nul);
  return expanded;
}

bool ZRLSystem::SetEnvironmentVar(StringView name, StringView value) { return SetEnvVar(name, value); }

// ---------------------------------------------------------------------------
// Names of user, machine and session

String ZRLSystem::SanitizeNamePart(StringView text) {
  String out;
  for (Char c : text) {
    const bool keep = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsAsciiDigit(c) ||
                      c == u'-' || c == u'_' || c == u'.';
    // A run of dots shrinks to one, so ".." cannot appear in the result. Together with the
    // replacement of a leading dot below, "..a/b" becomes "_a_b".
    if (keep && c == u'.' && !out.empty() && out.back() == u'.') continue;
    out.push_back(keep ? c : u'_');
  }
  if (!out.empty() && out[0] == u'.') out[0] = u'_';
  return CutTo(std::move(out), kMaxSanitizedLength);
}

String ZRLSystem::GetUserName() {
  String& userName = rtl::ThreadObject(tUserName);
  // Only a name that was found is kept. After a failed lookup the string is still empty, so the
  // next call on this thread tries again.
  if (!userName.empty()) return userName;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 for "no fixed limit"; 16 KB is used then. The strings that pw points to
  // lie in this buffer, so it has to live until the name has been copied.
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and reports that only by a null `found`,
  // hence both tests. The effective user id is used, which differs from the real one in a set-uid
  // program.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    userName = CutTo(Utf8ToString(found->pw_name), kMaxNameLength);
  return userName;
}

bool ZRLSystem::GetUserNameEx(Cardinal, Char*, Cardinal&) { return false; }

String ZRLSystem::GetHostComputerName() {
  utsname u{};
  if (::uname(&u) != 0) return String();
  String name = Utf8ToString(u.nodename);
  // Only the part before the first dot is kept, so "build7.lan" gives "build7".
  const size_t dot = name.find(u'.');
  if (dot != String::npos) name.resize(dot);
  return CutTo(std::move(name), kMaxNameLength);
}

namespace {
// The sanitised value of a variable, "" when unset or empty after sanitising.
String SanitizedEnv(StringView name) { return ZRLSystem::SanitizeNamePart(GetEnvVarOrEmpty(name)); }

// CLIENTNAME when SESSIONNAME names a remote session; else "".
String RemoteClientName() {
  const String session = GetEnvVarOrEmpty(u"SESSIONNAME");
  if (session.empty() || SameText(session, u"Console")) return String();
  return SanitizedEnv(u"CLIENTNAME");
}
}  // namespace

String ZRLSystem::GetMachineName() {
  String& machineName = rtl::ThreadObject(tMachineName);
  // The name is worked out once per thread. Later changes to VELTO_NET, SESSIONNAME or CLIENTNAME
  // do not affect a thread that already has its name.
  if (!machineName.empty()) return machineName;
  String name = SanitizeNamePart(GetHostComputerName());
  const String velto = SanitizedEnv(u"VELTO_NET");
  if (!velto.empty()) {
    name = velto;
  } else {
    const String client = RemoteClientName();
    // In a remote session the client is appended after a dot: host "srv1" and client "desk4" give
    // "srv1.desk4". A value in VELTO_NET replaces the whole name, and the session is not looked
    // at.
    if (!client.empty()) name = CutTo(name + u"." + client, 2 * kMaxSanitizedLength + 1);
  }
  machineName = name;
  return machineName;
}

String ZRLSystem::GetSessionClientName() {
  const String velto = SanitizedEnv(u"VELTO_NET");
  if (!velto.empty()) return velto;
  return RemoteClientName();
}

THandle ZRLSystem::GetAccessToken() { return 0; }

bool ZRLSystem::GetDomainAndUser(String& user, String& domain, String& domainId) {
  user.clear();
  domain.clear();
  domainId.clear();
  return false;
}

bool ZRLSystem::IsLoggedInDomain() { return false; }

// ---------------------------------------------------------------------------
// Operating system

String ZRLSystem::PlatformName() { return u"Linux"; }

String ZRLSystem::OperationSystemVersionName() {
  const String release = ReadTextFile("/etc/os-release");
  size_t pos = 0;
  while (pos < release.size()) {
    size_t end = release.find(u'\n', pos);
    if (end == String::npos) end = release.size();
    StringView line(release.data() + pos, end - pos);
    pos = end + 1;
    constexpr StringView key = u"PRETTY_NAME=";
    if (line.substr(0, key.size()) != key) continue;
    StringView v = line.substr(key.size());
    // Quotes are removed only if the value begins and ends with the same one; the size test keeps
    // a single quote character from counting as both. An empty value is passed over, and without a
    // usable line the kernel's name and release are returned.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if (!v.empty()) return String(v);
  }
  utsname u{};
  if (::uname(&u) != 0) return String();
  return Utf8ToString(u.sysname) + u" " + Utf8ToString(u.release);
}

String ZRLSystem::OperationSystemVersion() {
  Integer parts[3] = {0, 0, 0};
  utsname u{};
  if (::uname(&u) == 0) {
    const char* p = u.release;
    for (int i = 0; i < 3 && *p; ++i) {
      while (*p && (*p < '0' || *p > '9')) ++p;
      // Up to three numbers are read from the kernel release: "6.8.0-45-generic" gives 6, 8 and 0.
      // Reading ends at the first number not followed by a dot, and missing parts stay 0. The
      // bound on v stops at nine digits, which still fit in an Integer.
      Int64 v = 0;
      while (*p >= '0' && *p <= '9' && v < 100000000) v = v * 10 + (*p++ - '0');
      parts[i] = Integer(v);
      if (*p != '.') break;
    }
  }
  return rtl::Format(SZRLOSVersion, {parts[0], parts[1], parts[2], 0, 0});
}

// The fixed answer makes GetWindowsVersionStr() without arguments return an empty string. The
// overloads that take a version still work for a value obtained elsewhere.
ZRLSystem::TWindowsVersion ZRLSystem::GetWindowsVersion() { return wvUnknown; }

String ZRLSystem::GetWindowsVersionStr() { return GetWindowsVersionStr(GetWindowsVersion(), 0); }

String ZRLSystem::GetWindowsVersionStr(TWindowsVersion version, Cardinal minorVersion) {
  switch (version) {
    case wvWin95: return u"Windows 95";
    case wvWin95OSR2: return u"Windows 95 OSR2";
    case wvWin98: return u"Windows 98";
    case wvWin98SE: return u"Windows 98 SE";
    case wvWinME: return u"Windows ME";
    case wvWinNT31:
    case wvWinNT35:
    case wvWinNT351: return rtl::Format(u"Windows NT 3.%u", {minorVersion});
    case wvWinNT4: return rtl::Format(u"Windows NT 4.%u", {minorVersion});
    case wvWin2000: return u"Windows 2000";
    case wvWinXP: return u"Windows XP";
    case wvWin2003: return u"Windows Server 2003";
    case wvWinXP64: return u"Windows XP x64";
    case wvWin2003R2: return u"Windows Server 2003 R2";
    case wvWinVista: return u"Windows Vista";
    case wvWinServer2008: return u"Windows Server 2008";
    case wvWin7: return u"Windows 7";
    case wvWinServer2008R2: return u"Windows Server 2008 R2";
    case wvWin8: return u"Windows 8";
    case wvWin81: return u"Windows 8.1";
    case wvWin10: return u"Windows 10";
    case wvUnknown: break;
  }
  return String();
}

bool ZRLSystem::WindowsVersionHigherThanVista() {
  return WindowsVersionHigherThanVista(GetWindowsVersion());
}

bool ZRLSystem::WindowsVersionHigherThanVista(TWindowsVersion version) {
  return version == wvWinVista || version == wvWinServer2008 || version == wvWin7 ||
         version == wvWinServer2008R2;
}

bool ZRLSystem::RunningOnNT() { return false; }

// ---------------------------------------------------------------------------
// Memory

Cardinal ZRLSystem::WorkingSetSize() {
  const String status = ReadTextFile("/proc/self/status");
  const Int64 kb = StatusField(status, u"VmRSS");
  return kb < 0 ? 0 : Low32(kb * 1024);
}

Cardinal ZRLSystem::PageFileUsage() {
  const String status = ReadTextFile("/proc/self/status");
  const Int64 anon = StatusField(status, u"RssAnon");
  const Int64 swap = StatusField(status, u"VmSwap");
  // Zero is returned when both lines are missing. If only one is missing it counts as 0, and the
  // -1 that marks it must not enter the sum.
  if (anon < 0 && swap < 0) return 0;
  return Low32((std::max<Int64>(anon, 0) + std::max<Int64>(swap, 0)) * 1024);
}

String ZRLSystem::WorkingSetSizeHuman() { return WorkingSetSizeHuman(WorkingSetSize()); }

String ZRLSystem::WorkingSetSizeHuman(UInt64 n) {
  if (n < 1024ull) return rtl::Format(SZRLWorkingSetBytes, {Int64(n)});
  // Each unit covers values from its own size up to, but not including, the next: 1023 is shown in
  // bytes, 1024 as 1 KB and 1536 as 1.5 KB before the format rounds it.
  if (n < 1048576ull) return rtl::Format(SZRLWorkingSetKB, {double(n) / 1024.0});
  if (n < 1073741824ull) return rtl::Format(SZRLWorkingSetMB, {double(n) / 1048576.0});
  if (n < 1099511627776ull) return rtl::Format(SZRLWorkingSetGB, {double(n) / 1073741824.0});
  return rtl::Format(SZRLWorkingSetTB, {double(n) / 1099511627776.0});
}

// ---------------------------------------------------------------------------
// Folders and modules

String ZRLSystem::GetTempDir() {
  String dir;
  // Only an absolute TMPDIR is accepted, since a relative one would mean a different folder after
  // each change of directory. The result always ends in exactly one slash: "/var/tmp//" becomes
  // "/var/tmp/" and "/" stays as it is.
  if (!GetEnvVar(u"TMPDIR", dir) || dir.empty() || dir[0] != u'/') dir = u"/tmp";
  while (dir.size() > 1 && dir.back() == u'/') dir.pop_back();
  if (dir != u"/") dir += u"/";
  return dir;
}

String ZRLSystem::GetCurrentDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return String();
  return Utf8ToString(buf);
}

namespace {
String ProgramFileName() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return String();
  // readlink does not write a terminating NUL, so the length it returned has to be used.
  return Utf8ToString(std::string_view(buf, size_t(n)));
}

// Exists only for its address, by which HInstance asks the loader which module this code was
// linked into.
void AnchorOfThisModule() {}
}  // namespace

// Worked out on the first call and then kept. If the code sits in a shared library the handle is
// that library's; in the main program the loader's name is empty and the handle comes from
// dlopen(nullptr).
HMODULE ZRLSystem::HInstance() {
  static const HMODULE handle = [] {
    Dl_info info{};
    link_map* map = nullptr;
    void* h = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&AnchorOfThisModule), &info, reinterpret_cast<void**>(&map),
                  RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && map->l_name[0])
      // The loader's handle of a library is its link map; taking it from
      // there adds no reference, which would keep the module from unloading.
      h = map;
    if (!h) h = ::dlopen(nullptr, RTLD_NOW);
    return HMODULE(h);
  }();
  return handle;
}

String ZRLSystem::GetDLLName(HMODULE module) {
  if (module == 0) return ProgramFileName();
  link_map* map = nullptr;
  if (::dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) return String();
  // The loader gives the main program an empty name, so its path is taken from /proc/self/exe
  // instead.
  if (!map->l_name || !map->l_name[0]) return ProgramFileName();
  return Utf8ToString(map->l_name);
}

String ZRLSystem::GetUserAppDataPath() { return XdgFolder(u"XDG_DATA_HOME", u".local/share"); }

String ZRLSystem::GetUserVeltoAppDataPath() {
  const String base = GetUserAppDataPath();
  return base.empty() ? String() : base + u"/Velto Software";
}

String ZRLSystem::GetDefaultBrowser() {
  String command;
  String progId;
  // Returns the registered command line, with whatever arguments it holds, not just a program
  // path. The user's choice for https goes first; if it is missing or its class has no command,
  // the general https entry is used. A ProgId with a backslash is refused because it would name a
  // different key.
  if (RegReadString(HKEY_CURRENT_USER,
                    u"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice",
                    u"Progid", progId) &&
      !progId.empty() && progId.find(u'\\') == String::npos)
    RegReadString(HKEY_CLASSES_ROOT, progId + u"\\shell\\open\\command", u"", command);
  if (command.empty()) RegReadString(HKEY_CLASSES_ROOT, u"https\\shell\\open\\command", u"", command);
  return command;
}

// ---------------------------------------------------------------------------
// Call stacks

void ZRLSystem::SetRetrieveCallstack(TRetrieveCallstack provider) {
  std::shared_ptr<const TRetrieveCallstack> next;
  // The copy is made before the lock is taken, which keeps the locked part short. An empty
  // provider leaves `next` null, which removes the current one.
  if (provider) next = std::make_shared<const TRetrieveCallstack>(std::move(provider));
  std::lock_guard lk(gProviderLock);
  gProvider = std::move(next);
}

String ZRLSystem::GetCallstack(NativeUInt threadHandle) {
  std::shared_ptr<const TRetrieveCallstack> provider;
  {
    std::lock_guard lk(gProviderLock);
    provider = gProvider;
  }
  if (!provider) return String();
  // Called without the lock, so the provider may itself use SetRetrieveCallstack. The local shared
  // pointer keeps the function object alive if another thread replaces it during the call.
  return (*provider)(threadHandle);
}

// ---------------------------------------------------------------------------
// Process information

ZRLSystem::TProcInfo ZRLSystem::GetProcInfo(NativeUInt pid) {
  TProcInfo info;
  info.Clear();
  TZtWMIHelper& wmi = ThreadWmiHelper();
  const String q1 = rtl::Format(
      u"SELECT PercentProcessorTime, PercentUserTime, WorkingSet, WorkingSetPeak, ThreadCount "
      u"FROM Win32_PerfRawData_PerfProc_Process WHERE (idprocess=%d)",
      {Int64(pid)});
  const std::vector<String> props = {u"PercentProcessorTime", u"PercentUserTime", u"WorkingSet",
                                     u"WorkingSetPeak", u"ThreadCount"};
  const std::vector<Int64> a = wmi.WMISelectProperties(q1, props);
  // Load is measured as the difference of two readings, so the caller is blocked for at least this
  // long. The divisor below depends on the 750 ms and has to change with it.
  Sleep(750);
  const std::vector<Int64> b = wmi.WMISelectProperties(q1, props);
  // Processor time is in 100 ns units, so 750 ms of one fully used processor are 7,500,000 units,
  // and dividing by 75,000 gives 100. A gain of 3,750,000 gives 50. A process busy on several
  // processors goes above 100.
  info.CPU = Int64(std::nearbyint(double(b[0] - a[0]) / 75000.0));
  info.WorkingSet = Int64(std::nearbyint(double(a[2]) / 1024.0));
  info.WorkingSetPeak = Int64(std::nearbyint(double(a[3]) / 1024.0));
  info.ThreadCount = a[4];
  // Converts 100 ns units to milliseconds. This comes from the second reading, whereas the memory
  // values and the thread count come from the first.
  info.ProcessorTime = Int64(std::nearbyint(double(b[0]) / 10000.0));
  const std::vector<Int64> total = wmi.WMISelectProperties(
      u"SELECT PercentProcessorTime FROM Win32_PerfFormattedData_PerfOS_Processor WHERE name = '_Total'",
      {u"PercentProcessorTime"});
  // The process queries above keep a processor sample that is at most 5 seconds old, so this query
  // measures from that sample and normally need not wait. The multiplication brings the total to
  // the scale of info.CPU: 25 percent on 8 processors gives 200.
  info.CPUTotal = total[0] * gProcessorCount;
  return info;
}

// ---------------------------------------------------------------------------
// Forwards

void ZRLSystem::NotImplemented() { throw ENotImplemented(String(SZRLNotImplemented)); }

Integer ZRLSystem::PosEx(StringView subStr, StringView str, Integer offset) {
  // Positions are 1-based and 0 means not found. PosEx("b", "abcb", 3) searches from index 2,
  // finds index 3 and returns 4. The range check on offset also keeps offset - 1 from going
  // negative.
  if (subStr.empty() || offset < 1 || size_t(offset) > str.size()) return 0;
  const size_t p = str.find(subStr, size_t(offset - 1));
  return p == StringView::npos ? 0 : Integer(p + 1);
}

Integer ZRLSystem::StrIComp(StringView s1, StringView s2) {
  const size_t n = std::min(s1.size(), s2.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = int(AsciiUpper(s1[i])) - int(AsciiUpper(s2[i]));
    if (d != 0) return d;
  }
  // Reached when the common part is equal. The shorter string counts as having a 0 there, so it
  // sorts first: "abc" against "AB" gives 'C' - 0 = 67. Only ASCII letters are folded.
  return int(s1.size() > n ? AsciiUpper(s1[n]) : 0) - int(s2.size() > n ? AsciiUpper(s2[n]) : 0);
}

Integer ZRLSystem::StrLComp(StringView s1, StringView s2, Cardinal maxLen) {
  const size_t limit = maxLen;
  for (size_t i = 0; i < limit; ++i) {
    const int c1 = i < s1.size() ? int(s1[i]) : 0;
    const int c2 = i < s2.size() ? int(s2[i]) : 0;
    if (c1 != c2) return c1 - c2;
    // Equal zeros mean both strings have ended, or both have a NUL here. Stopping also keeps a
    // very large maxLen from running the loop on past the ends.
    if (c1 == 0) break;
  }
  return 0;
}

Integer ZRLSystem::AnsiIndexText(StringView text, std::initializer_list<StringView> values) {
  Integer i = 0;
  for (StringView v : values) {
    if (AnsiSameText(text, v)) return i;
    ++i;
  }
  return -1;
}

Integer ZRLSystem::AnsiIndexText(StringView text, const std::vector<String>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (AnsiSameText(text, values[i])) return Integer(i);
  return -1;
}

String ZRLSystem::AnsiLastChar(StringView s) {
  if (s.empty()) return String();
  // A character outside the basic plane takes two UTF-16 units, a high surrogate followed by a low
  // one. Both are returned together, because half a pair is not a valid character.
  if (s.size() >= 2 && s.back() >= 0xDC00 && s.back() <= 0xDFFF && s[s.size() - 2] >= 0xD800 &&
      s[s.size() - 2] <= 0xDBFF)
    return String(s.substr(s.size() - 2));
  return String(1, s.back());
}

String ZRLSystem::AnsiExtractQuotedStr(String& src, Char quote) {
  if (src.empty() || src[0] != quote) return String();
  String out;
  size_t i = 1;
  while (i < src.size()) {
    if (src[i] == quote) {
      // A doubled quote inside the text stands for one quote. From "a""b"c the function returns
      // a"b and leaves c in src.
      if (i + 1 < src.size() && src[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      src.erase(0, i + 1);
      return out;
    }
    out.push_back(src[i++]);
  }
  // Reached when the closing quote is missing: everything after the opening quote is returned and
  // src ends up empty. If src does not start with the quote, it is left untouched.
  src.clear();
  return out;
}

void ZRLSystem::FmtStr(String& result, StringView format, std::initializer_list<TVarRec> args) {
  result = rtl::Format(format, args);
}

String ZRLSystem::Format(StringView format, std::initializer_list<TVarRec> args) {
  return rtl::Format(format, args);
}

String ZRLSystem::Format(StringView format, std::initializer_list<TVarRec> args,
                         const TFormatSettings& fs) {
  return rtl::Format(format, args, fs);
}

// Reports errno of the calling thread, so it must be read before another library call changes it.
Cardinal ZRLSystem::GetLastError() { return Cardinal(errno); }

String ZRLSystem::SysErrorMessage(Integer code) { return rtl::SysErrorMessage(code); }

bool ZRLSystem::FreeConsole() { return false; }

String ZRLSystem::ExceptionErrorMessage(const Exception* exceptObject, const void* exceptAddr) {
  if (!exceptObject) return String();
  String module;
  Dl_info info{};
  // Names the module that contains the address. If the address is null or belongs to no known
  // module, the program's own name is used. Only the part after the last slash goes into the
  // message.
  if (exceptAddr && ::dladdr(exceptAddr, &info) != 0 && info.dli_fname && info.dli_fname[0])
    module = Utf8ToString(info.dli_fname);
  else
    module = ProgramFileName();
  const size_t slash = module.find_last_of(u'/');
  if (slash != String::npos) module.erase(0, slash + 1);
  String message = exceptObject->Message();
  if (message.empty() || message.back() != u'.') message += u".";
  String text = rtl::Format(SZRLExceptionErrorMessage,
                            {exceptObject->ClassName(), module, exceptAddr, message});
  return CutTo(std::move(text), 4095);
}

bool ZRLSystem::TextToFloat(StringView buffer, double& value, TFloatValue valueType,
                            const TFormatSettings& fs) {
  bool ok;
  if (valueType == fvCurrency) {
    Currency c;
    ok = TryStrToCurr(buffer, c, fs);
    if (ok) value = c.ToDouble();
  } else {
    ok = TryStrToFloat(buffer, value, fs);
  }
  if (ok) return true;
  const Char sep = fs.DecimalSeparator;
  // A lone decimal separator, or one after a minus sign, is read as 0 although the conversions
  // reject it. With a comma as the separator both "," and "-," give 0.
  if ((buffer.size() == 1 && buffer[0] == sep) ||
      (buffer.size() == 2 && buffer[0] == u'-' && buffer[1] == sep)) {
    value = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// External processes, services and libraries (the machinery: uZRLProcess)

namespace {
// Set by the first TerminateAppByVeltoGuard.
std::atomic<bool> gGuardStarted{false};
}  // namespace

bool ZRLSystem::ExecFile(StringView cmdLine, bool /*hide*/, bool wait,
                         TProcessInformation& processInfo, bool closeOnTerminate) {
  processInfo = TProcessInformation();
  std::vector<String> argv;
  if (!ZtSplitCommandLine(cmdLine, argv) || argv.empty()) return false;
  int error = 0;
  const int pid = ZtSpawn(argv, -1, error, closeOnTerminate);
  if (pid < 0) return false;
  TZtSpawnOptions options;
  options.KillAtFinalize = closeOnTerminate;
  processInfo.hProcess = ZtAdoptChild(pid, options);
  processInfo.dwProcessId = Cardinal(pid);
  // On Linux the first thread of a process has the same id as the process.
  processInfo.dwThreadId = Cardinal(pid);
  // Waiting until the program is idle for input has no meaning here: the
  // wait is for its end.
  if (wait) ZtWaitChild(processInfo.hProcess, ZtInfinite);
  return true;
}

bool ZRLSystem::ExecFile(StringView cmdLine, bool hide, bool wait) {
  TProcessInformation info;
  if (!ExecFile(cmdLine, hide, wait, info, false)) return false;
  CloseHandle(info.hProcess);
  return true;
}

void ZRLSystem::RunConsoleApp(StringView commandLine, TStream* output, bool /*showWindow*/) {
  std::vector<String> argv;
  TZtRunResult result;
  int error = 0;
  std::function<void(const Byte*, size_t)> sink;
  // The lambda keeps the raw stream pointer, so the stream has to outlive the run. Without a
  // stream the sink stays empty.
  if (output) sink = [output](const Byte* data, size_t n) { output->WriteBuffer(data, Integer(n)); };
  if (!ZtSplitCommandLine(commandLine, argv) || argv.empty() ||
      !ZtRunCaptured(argv, sink, ZtInfinite, result, error))
    throw Exception(rtl::Format(SZRLCreateProcessFailed, {commandLine}));
}

void ZRLSystem::RunConsoleApp(StringView commandLine, String& output, bool showWindow) {
  TBytesStream bytes;
  RunConsoleApp(commandLine, &bytes, showWindow);
  TBytes data = bytes.Bytes();
  // The buffer of the byte stream can be larger than what was written; cutting it to Size keeps
  // unused bytes out of the decoded text.
  data.resize(size_t(bytes.Size()));
  const Integer codePage = ZRLEncoding::ConsoleCodePage();
  if (codePage < 0)
    output = TEncoding::UTF8()->GetString(data);  // no console page recorded: Linux consoles are UTF-8
  else
    output = ZRLEncoding::NewEncoding(codePage)->GetString(data);
}

void ZRLSystem::TerminateAppByVeltoGuard(UInt64 processId, UInt64 timeout, UInt64 exitCode) {
  // The exchange sets the flag and returns its old value in one step, so of several threads
  // calling at once only one starts the tool. Later calls do nothing until InitializeZRLSystem
  // clears the flag.
  if (gGuardStarted.exchange(true)) return;
  const String cmdLine = String(u"VeltoGuard.exe ") + u"-KillProcess  " +
                         Utf8ToString(std::to_string(Cardinal(processId))) + u" " + u"-ExitCode" +
                         u" " + Utf8ToString(std::to_string(exitCode)) + u" " + u"-Timeout" + u" " +
                         Utf8ToString(std::to_string(timeout));
  TProcessInformation info;  // the handle stays open: the tool is killed at finalisation
  ExecFile(cmdLine, true, false, info, true);
}

void ZRLSystem::TerminateAppByVeltoGuard(Cardinal timeout, Cardinal exitCode) {
  TerminateAppByVeltoGuard(GetCurrentProcessId(), timeout, exitCode);
}

String ZRLSystem::RegisterAxLib(StringView libraryPath, TRegAction regAction, bool silent) {
  const String entry = regAction == raReg ? u"DllRegisterServer" : u"DllUnregisterServer";
  HMODULE library = 0;
  try {
    library = ZRLDllFunc::LoadLibrary(libraryPath);
  } catch (...) {
    library = 0;
  }
  if (library == 0) {
    // Silent mode turns a library that cannot be loaded into an empty result. An entry point that
    // is called and fails raises in either mode.
    if (silent) return String();
    throw Exception(rtl::Format(SZRLLoadLibraryFailed, {libraryPath, ZRLDllFunc::GetLoadErrorString()}));
  }
  using TEntry = Integer (*)();
  TEntry call = nullptr;
  try {
    call = reinterpret_cast<TEntry>(ZRLDllFunc::GetProcAddress(library, entry));
  } catch (...) {
    call = nullptr;
  }
  bool failed = false;
  String kept;
  if (call) {
    try {
      if (call() != 0) throw Exception(rtl::Format(SZRLCallFailed, {entry, libraryPath}));
    } catch (const Exception& e) {
      failed = true;
      // The message is copied because the exception may come from the library's own code. It is
      // destroyed at the end of this handler, while the library is still loaded, and the error is
      // raised anew after FreeLibrary.
      kept = e.Message();
    } catch (const std::exception& e) {
      failed = true;
      kept = Utf8ToString(e.what());
    } catch (...) {
      failed = true;
    }
  } else if (!silent) {
    ZRLDllFunc::FreeLibrary(library);
    throw Exception(rtl::Format(SZRLProcNotFound, {entry, libraryPath}));
  }
  const String result = rtl::Format(SZRLCallSucceeded, {entry});
  ZRLDllFunc::FreeLibrary(library);
  if (failed) throw Exception(rtl::Format(SZRLCallFailedWithMessage, {entry, libraryPath, kept}));
  return result;
}

bool ZRLSystem::StartNTService(StringView) { return false; }

bool ZRLSystem::IsNTServiceRunning(StringView) { return false; }

bool ZRLSystem::ForceForegroundWindow(NativeUInt) { return false; }

bool ZRLSystem::WaitForProcess(THandle process, Cardinal timeoutMs) {
  // `process` is a handle such as ExecFile puts in hProcess, not a process id. The same goes for
  // the three functions that follow.
  return ZtWaitChild(process, timeoutMs);
}

bool ZRLSystem::GetExitCodeProcess(THandle process, Cardinal& exitCode) {
  return ZtChildExitCode(process, exitCode);
}

bool ZRLSystem::TerminateProcess(THandle process, Cardinal exitCode) {
  return ZtTerminateChild(process, exitCode);
}

bool ZRLSystem::CloseHandle(THandle handle) { return ZtCloseChild(handle); }

// ---------------------------------------------------------------------------
// Unit

void InitializeZRLSystem() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  gProcessorCount = n > 0 ? Integer(n) : 1;
  gAppIdleMark.store(0);
  gGuardStarted.store(false);
  // Uses the same function pointer that FinalizeZRLSystem passes when it unregisters.
  RegisterThreadVarFinalizer(FinalizeSystemThreadVars);
  // Documents and help open with the desktop's default application, which
  // tells by its exit status whether it opened them.
  rtl::SetDocumentOpener([](const String& target, rtl::TDocumentOpened opened) {
    return ZtOpenDocument(target, std::move(opened));
  });
}

void FinalizeZRLSystem() {
  rtl::SetDocumentLauncher(nullptr);
  FinalizeZRLProcess();
  ZRLSystem::SetRetrieveCallstack(nullptr);
  UnregisterThreadVarFinalizer(FinalizeSystemThreadVars);
}

}  // namespace zt
