// Arbitrary text typed into a date or time editor, read by the scanner
// under the usual display formats in both strictnesses, and under a format
// taken from the input itself. The first byte chooses the decoding of the
// rest: even as UTF-8, odd as UTF-16LE code units; a NUL character, when
// there is one, ends the format part (format NUL text).
//
// Any text may only give a value, no value or the null date: a crash, a
// hang, a leak or an exception is a finding.
//
// Seeds: fuzz/corpus/date_scanner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/lib/cmpl/uZtDateTimeScanner.h"
#include "FuzzText.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String input = DecodeFuzzText(data, size);
  static const char16_t* const kFormats[] = {u"d.M.yyyy h:nn", u"d/M/yyyy H:nn:ss", u"dd.mm.yy",
                                             u"d. mmmm yyyy", u"dddd d.mmm.yyyy", u"h:nn", u"yyyymmdd"};
  for (TZtDateTimeScannerOption option : {dtsoExact, dtsoOrder}) {
    for (const char16_t* format : kFormats) TZtDateTimeScanner::ConvertDateTimeFormat(input, format, option);
    TZtDateTimeScanner::ConvertDateTime(input, option);
    const size_t nul = input.find(u'\0');
    if (nul != String::npos)
      TZtDateTimeScanner::ConvertDateTimeFormat(input.substr(nul + 1), input.substr(0, nul), option);
  }
  return 0;
}
