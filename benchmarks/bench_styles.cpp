// Reading the style's files, per entry, at 1,000 entries and at 30,000 (a
// style file and a colour table are at most 1 MiB, which holds about 40,000
// such entries): a style file of N named-object lines parsed, and a colour
// table of N colours loaded from its file. The cost per entry should not
// grow; scripts/bench-ratios.sh sets the two sizes side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "BenchMain.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleColorFile.h"
#include "platform/styles/StyleFile.h"

namespace {

using namespace vcl;

void PerItem(benchmark::State& state) {
  state.counters["per_item"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StyleFileRead(benchmark::State& state) {
  String text = u"[Style]\nFormat=1\nName=Bench\n\n[Objects]\n";
  for (int64_t i = 0; i < state.range(0); ++i) text += u"Object" + rtl::IntToStr(Integer(i)) + u".TextAlign=taCenter\n";
  for (auto _ : state) benchmark::DoNotOptimize(TStyleData::Parse(text));
  PerItem(state);
}
BENCHMARK(BM_StyleFileRead)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// The style's colour source, without a style to ask.
class TPlainColors : public TQclColorSource {
 public:
  TColor SystemColor(TColor color) override { return color; }
  TColor StyleColor(Integer) override { return clWhite; }
};

void BM_ColourFileRead(benchmark::State& state) {
  char name[] = "/tmp/plavex-bench-qcl-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  ::close(fd);
  {
    std::ofstream out(name);
    out << "[colors]\n";
    for (int64_t i = 0; i < state.range(0); ++i) out << "qcl_Color" << i << " = #" << std::hex << (i * 2654435761u % 0xFFFFFF) << std::dec << "\n";
  }
  TPlainColors source;
  for (auto _ : state) {
    TQclColorTable table;
    table.LoadFromFile(rtl::Utf8ToString(name), 0, source);
    benchmark::DoNotOptimize(table.Count());
  }
  std::remove(name);
  PerItem(state);
}
BENCHMARK(BM_ColourFileRead)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
