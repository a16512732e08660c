// The statement import's own work, without files: the bank driver parsing a
// statement text of 100k lines (the layout of scripts/bench-io-floor.sh)
// into a statement, the statement's document size computed, and the
// document written into a buffer that is reused (so that the kernel's page
// faults do not count). Reported per line and per output byte, with the
// statement's memory per line.
//
// Then the import of a statement whose one line holds a long value, at 5 MB
// and at 50 MB, from the file to the last piece a host fetches (the
// statement file read and parsed, the document fetched in pieces of 128 KiB
// as the host tool fetches it): the value plain, with a character to escape
// every other one, of characters above U+00FF, and made of quotes written
// doubled. Reported per byte of the file (scripts/bench-sweep.py sets the
// two sizes side by side: a constant cost per byte is linear).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/lib/hbd/uHBDDriver.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

constexpr long kLines = 100000;

String StatementText(long lines) {
  String text;
  text.reserve(size_t(lines) * 112);
  char buf[256];
  for (long i = 0; i < lines; ++i) {
    const int day = 1 + int(i % 28);
    const int n = std::snprintf(buf, sizeof buf,
                                "%02d.03.24,19-1234567899/0200,\"Platba faktury %ld\",%ld,0200,\"%s%ld,%02ld\","
                                "EUR,%010ld,0308,,%02d.03.24,\"Dodavatel %ld\"\r\n",
                                day, i, 2000000000L + i, i % 3 ? "-" : "", 1 + i % 9999, i % 100, i, day, i % 977);
    text.append(buf, buf + n);
  }
  return text;
}

struct TUnits {
  TUnits() { ZtInitializeUnits(); }
  ~TUnits() { ZtFinalizeUnits(); }
};

TUnits& Units() {
  static TUnits units;
  return units;
}

const String& Text() {
  static const String text = StatementText(kLines);
  return text;
}

void BM_StatementParse(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  size_t memory = 0;
  for (auto _ : state) {
    TZtHBDBankStatement statement;
    driver.ParseBankStatement(Text(), &statement);
    memory = statement.MemoryUsed();
    benchmark::DoNotOptimize(statement.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["bytes/line"] = double(memory) / double(kLines);
}
BENCHMARK(BM_StatementParse)->Unit(benchmark::kMillisecond);

void BM_StatementSize(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  TZtHBDBankStatement statement;
  driver.ParseBankStatement(Text(), &statement);
  for (auto _ : state) benchmark::DoNotOptimize(statement.Utf16XMLSize(ZtHBDStatementRootName));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StatementSize)->Unit(benchmark::kMillisecond);

void BM_StatementWrite(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  TZtHBDBankStatement statement;
  driver.ParseBankStatement(Text(), &statement);
  std::vector<Byte> out(size_t(statement.Utf16XMLSize(ZtHBDStatementRootName)));
  for (auto _ : state) {
    statement.WriteUtf16Bytes(ZtHBDStatementRootName, out.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_StatementWrite)->Unit(benchmark::kMillisecond);

// --- one long value ----------------------------------------------------------

// The kinds of long value: where it stands in the line and what it is made of.
enum TLongKind { kPlain, kEscaped, kWide, kQuotes };

// A statement file (code page 1250) of one line whose value is `bytes` long,
// written into the temporary folder once for each kind and size and removed
// when the program ends.
const std::string& LongValueFile(TLongKind kind, size_t bytes) {
  struct TFile {
    std::string Path;
    ~TFile() {
      if (!Path.empty()) std::remove(Path.c_str());
    }
  };
  static TFile files[4][2];
  TFile& f = files[kind][bytes > (size_t(10) << 20)];
  if (!f.Path.empty()) return f.Path;
  std::string value;
  value.reserve(bytes);
  const char* unit = kind == kEscaped ? "&a" : kind == kWide ? "\x9A" : kind == kQuotes ? "\"\"" : "a";
  const size_t unitSize = std::char_traits<char>::length(unit);
  while (value.size() + unitSize <= bytes) value += unit;
  const std::string head = "01.03.24,19-1234567899/0200,";
  std::string line;
  if (kind == kWide)  // the counter-party's account, kept as written
    line = head + "x,\"" + value + "\",0200,\"-1,50\",EUR,1,0308,,,x\r\n";
  else if (kind == kQuotes)  // the specific symbol
    line = head + "x,2000145399,0200,\"-1,50\",EUR,1,0308,\"" + value + "\",,x\r\n";
  else  // the description's two parts
    line = head + "\"" + value + "\",2000145399,0200,\"-1,50\",EUR,1,0308,,,\"" + value.substr(0, 64) + "\"\r\n";
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/plavex-bench-long-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0 || ::write(fd, line.data(), line.size()) != ssize_t(line.size()) || ::close(fd) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
  f.Path = path;
  return f.Path;
}

void BM_StatementLongValue(benchmark::State& state, TLongKind kind) {
  Units();
  const size_t bytes = size_t(state.range(0)) * 1000 * 1000;
  const std::string& file = LongValueFile(kind, bytes);
  TZtVUBDriver driver;
  driver.SetExtraProperty(u"RunVisual", u"N");
  driver.SetExtraProperty(u"ImportFile", String(file.begin(), file.end()));
  constexpr Int64 kPiece = Int64(1) << 17;
  std::vector<Byte> piece(static_cast<size_t>(kPiece));
  const auto pass = [&] {
    Int64 size = 0;
    if (!driver.PrepareReceivedStatement(size, Int64(1) << 40)) {
      state.SkipWithError("the statement was not imported");
      return;
    }
    for (Int64 at = 0; at < size; at += kPiece) {
      const std::string offset = std::to_string(at);
      driver.SetExtraProperty(u"ReceivedDataOffset", String(offset.begin(), offset.end()));
      benchmark::DoNotOptimize(driver.CopyReceivedData(piece.data(), kPiece));
    }
    driver.SetExtraProperty(u"ReceivedDataOffset", u"");
    driver.ClearReceivedData();
  };
  pass();  // once untimed: the file in the page cache
  for (auto _ : state) pass();
  state.counters["per_item"] = benchmark::Counter(double(bytes) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_StatementLongValue, plain, kPlain)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatementLongValue, escaped, kEscaped)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatementLongValue, wide, kWide)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatementLongValue, quotes, kQuotes)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
