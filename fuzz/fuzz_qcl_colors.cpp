// Arbitrary bytes as a colour table (".qcl" files are edited by hand): read
// them as the text of a colour file, for colour variant 0 and 1, with a
// style loaded (missing references raise the not-defined error) and
// without. Bad input may only raise that error; any other exception, a
// crash or a hang is a finding. Every definition read must be found again
// by its name.
//
// Seeds: fuzz/corpus/qcl_colors (the framework's two tables and edge cases).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/styles/StyleColorFile.h"
#include "FuzzUnits.h"

namespace {

// Fixed answers: the fuzzer tests the reader, not a style.
class TFixedSource : public vcl::TQclColorSource {
 public:
  vcl::TColor SystemColor(vcl::TColor color) override { return color & 0xFFFFFF; }
  vcl::TColor StyleColor(rtl::Integer styleColor) override { return styleColor * 0x010101; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rtl::TStringList lines;
  rtl::TBytesStream stream(rtl::TBytes(data, data + size));
  lines.LoadFromStream(&stream);
  const auto text = lines.ToStringArray();
  TFixedSource source;
  for (rtl::Integer variant = 0; variant <= 1; ++variant)
    for (bool loaded : {false, true}) {
      vcl::TQclColorTable table;
      table.StyleLoaded = loaded;
      try {
        table.LoadLines(text, variant, source);
      } catch (const vcl::EQclColorNotDefined&) {
        if (!loaded) std::abort();
        continue;
      }
      for (const rtl::String& name : table.Names()) {
        vcl::TColor color;
        if (!table.Find(name, color)) std::abort();
      }
    }
  return 0;
}
