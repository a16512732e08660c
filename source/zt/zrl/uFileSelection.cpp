/*
 * Converts between TDateTime and a 32-bit packed DOS stamp, with the date in the upper word and
 * the time in the lower. Both directions answer 0 for what they cannot represent.
 */
#include "zt/zrl/uFileSelection.h"

#include "platform/rtl/RtlDateTime.h"

namespace zt {

Integer ZtDateTimeToFileDate(TDateTime value) {
  Word y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  // Seven bits hold the years since 1980, so 127 (2107) is the last.
  if (y < 1980 || y > 2107) return 0;
  const Cardinal date = Cardinal((y - 1980) << 9 | mo << 5 | d);
  // Seconds are halved to fit five bits: 31 is stored as 15 and reads back as 30.
  const Cardinal time = Cardinal(h << 11 | mi << 5 | s / 2);
  return Integer(date << 16 | time);
}

TDateTime ZtFileDateToDateTime(Integer fileDate) {
  const auto packed = Cardinal(fileDate);
  const Word date = Word(packed >> 16), time = Word(packed & 0xFFFF);
  TDateTime d = 0, t = 0;
  if (!rtl::TryEncodeDate(Word(1980 + (date >> 9)), Word((date >> 5) & 15), Word(date & 31), d))
    return 0;
  if (!rtl::TryEncodeTime(Word(time >> 11), Word((time >> 5) & 63), Word((time & 31) * 2), 0, t))
    return 0;
  return d + t;
}

}  // namespace zt
