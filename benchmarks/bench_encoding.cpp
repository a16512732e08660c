// Code-page conversion speed: 100 MB of UTF-16 text (50 million characters
// of Slovak prose) converted to code page 1250 and back through the
// platform's TEncoding, against the C library's iconv as the baseline. The
// "bytes" counter is the UTF-16 volume per second (the decode step counts the
// same UTF-16 volume, so the numbers compare).
//
// The text is converted in slices of 1 MB (UTF-16), as files and streams
// are, each slice through the ordinary calls that return a new buffer. The
// "Whole" pair converts the 100 MB in one call each way; there a fresh
// 100-300 MB of result memory per round is faulted in by the kernel, which
// on a virtual machine costs more than the conversion itself.
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "BenchRatio.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace rtl;

constexpr size_t kChars = 50u * 1000u * 1000u;  // 100 MB as UTF-16
constexpr size_t kSlice = 512u * 1024u;          // 1 MB as UTF-16

const String& Text() {
  static const String text = [] {
    const String sample = S(
        "Žltý kôň úpel ďábelské ódy. Príkaz na úhradu č. 2024/117, suma 1 250,00 € "
        "splatná 15. 3.; príjemca: Ľubomír Šťastný, Tatranská Lomnica. ");
    String t;
    t.reserve(kChars);
    while (t.size() + sample.size() <= kChars) t += sample;
    t.append(sample.substr(0, kChars - t.size()));
    return t;
  }();
  return text;
}

const TBytes& AnsiText() {
  static const TBytes bytes = TEncoding::ANSI()->GetBytes(Text());
  return bytes;
}

void SetRate(benchmark::State& state) {
  state.counters["bytes"] = benchmark::Counter(double(kChars * 2) * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

void BM_Encode_Ours(benchmark::State& state) {
  const StringView text = Text();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kSlice) {
      TBytes bytes = TEncoding::ANSI()->GetBytes(text.substr(i, kSlice));
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  SetRate(state);
}

void BM_Decode_Ours(benchmark::State& state) {
  const std::string_view bytes(reinterpret_cast<const char*>(AnsiText().data()), AnsiText().size());
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size(); i += kSlice) {
      String text = TEncoding::ANSI()->GetString(bytes.substr(i, kSlice));
      benchmark::DoNotOptimize(text.data());
    }
  }
  SetRate(state);
}

void BM_RoundTrip_Ours(benchmark::State& state) {
  const StringView text = Text();
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kSlice) {
      const TBytes bytes = TEncoding::ANSI()->GetBytes(text.substr(i, kSlice));
      String back = TEncoding::ANSI()->GetString(bytes);
      benchmark::DoNotOptimize(back.data());
    }
  }
  if (TEncoding::ANSI()->GetString(TEncoding::ANSI()->GetBytes(text)) != text)
    state.SkipWithError("round trip changed the text");
  SetRate(state);
}

void BM_RoundTripWhole_Ours(benchmark::State& state) {
  const String& text = Text();
  for (auto _ : state) {
    const TBytes bytes = TEncoding::ANSI()->GetBytes(text);
    String back = TEncoding::ANSI()->GetString(bytes);
    benchmark::DoNotOptimize(back.data());
  }
  SetRate(state);
}

// iconv over whole buffers, the conversion descriptor opened once.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : fCd(iconv_open(to, from)) {
    if (fCd == iconv_t(-1)) throw std::runtime_error("iconv_open");
  }
  ~Iconv() { iconv_close(fCd); }
  size_t Convert(const void* in, size_t inLen, void* out, size_t outLen) {
    auto* src = static_cast<char*>(const_cast<void*>(in));
    auto* dst = static_cast<char*>(out);
    const size_t room = outLen;
    iconv(fCd, nullptr, nullptr, nullptr, nullptr);
    iconv(fCd, &src, &inLen, &dst, &outLen);
    return room - outLen;
  }

 private:
  iconv_t fCd;
};

void BM_Encode_Base(benchmark::State& state) {
  const StringView text = Text();
  Iconv cv("CP1250", "UTF-16LE");
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kSlice) {
      const StringView slice = text.substr(i, kSlice);
      TBytes bytes(slice.size());
      benchmark::DoNotOptimize(cv.Convert(slice.data(), slice.size() * 2, bytes.data(), bytes.size()));
    }
  }
  SetRate(state);
}

void BM_Decode_Base(benchmark::State& state) {
  const TBytes& bytes = AnsiText();
  Iconv cv("UTF-16LE", "CP1250");
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size(); i += kSlice) {
      const size_t n = std::min(kSlice, bytes.size() - i);
      String text(n, Char(0));
      benchmark::DoNotOptimize(cv.Convert(bytes.data() + i, n, text.data(), text.size() * 2));
    }
  }
  SetRate(state);
}

void BM_RoundTrip_Base(benchmark::State& state) {
  const StringView text = Text();
  Iconv to("CP1250", "UTF-16LE"), from("UTF-16LE", "CP1250");
  for (auto _ : state) {
    for (size_t i = 0; i < text.size(); i += kSlice) {
      const StringView slice = text.substr(i, kSlice);
      TBytes bytes(slice.size());
      const size_t n = to.Convert(slice.data(), slice.size() * 2, bytes.data(), bytes.size());
      String back(n, Char(0));
      benchmark::DoNotOptimize(from.Convert(bytes.data(), n, back.data(), back.size() * 2));
    }
  }
  SetRate(state);
}

void BM_RoundTripWhole_Base(benchmark::State& state) {
  const String& text = Text();
  Iconv to("CP1250", "UTF-16LE"), from("UTF-16LE", "CP1250");
  for (auto _ : state) {
    TBytes bytes(text.size());
    const size_t n = to.Convert(text.data(), text.size() * 2, bytes.data(), bytes.size());
    String back(n, Char(0));
    benchmark::DoNotOptimize(from.Convert(bytes.data(), n, back.data(), back.size() * 2));
  }
  SetRate(state);
}

BENCHMARK(BM_Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripWhole_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripWhole_Base)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithRatios(argc, argv, 1.5); }
