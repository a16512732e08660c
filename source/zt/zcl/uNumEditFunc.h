// Key filters for numeric editors: what a user types on a Slovak or Czech
// keyboard becomes what the number needs.
#pragma once

#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxNumEditKeyFunc {
  CFxNumEditKeyFunc() = delete;

  // "," or "." that is not the decimal separator of `settings` becomes it;
  // every other key stays.
  static void CorrectDecimalSeparator(Char& key, const TFormatSettings& settings);
  // The unshifted top row of a Czech keyboard, "é+ěščřžýáí", becomes the
  // digits "0" to "9" in that order; every other key stays.
  static void CorrectCzechCharAsNumber(Char& key);
};

}  // namespace zt
