/*
 * Orders and searches string lists whose strings are keys of a chosen data type. One comparison,
 * KeyCompare, serves the quicksort as well as both binary searches, so a list sorted under one key
 * type or case setting must be sorted again before it is searched under another. The searches
 * assert the sorted flag, but they do not check the actual order.
 */
#include "base/lib/Core/uKeyStrings.Collections.h"

#include <limits>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlQuickSort.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

Integer Sign(Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class N>
Integer CompareNumbers(N a, N b) {
  // Compares instead of subtracting, since the difference of two Integers far apart could
  // overflow.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Unparsable keys sort after every number.
Integer IntegerKey(const String& key) {
  // Different texts can be equal keys: "7" and "07" both give 7, and two unparsable keys both give
  // the maximum.
  Integer v = 0;
  return TryStrToInt(key, v) ? v : std::numeric_limits<Integer>::max();
}

double FloatKey(const String& key) {
  double v = 0;
  return TryStrToFloat(key, v) ? v : std::numeric_limits<double>::max();
}

}  // namespace

void TZtKeys::SetKeyDataType(TZtKeyDataType value) {
  if (value == fKeyDataType) return;
  fKeyDataType = value;
  ZT_ASSERT_MSG(value != ktUnknown && value != ktCurrency, u"Unsupported key data type");
  fComparing = value;
}

Integer TZtKeys::KeyCompare(const String& key1, const String& key2) const {
  switch (fComparing) {
    case ktString:
      return Sign(CaseSensitive() ? ZRLString::CompareStrWithStringSort(key1, key2, true)
                                  : ZRLString::CompareTextWithStringSort(key1, key2, true));
    case ktASCIIString:
      return Sign(CaseSensitive() ? CompareStr(key1, key2) : CompareText(key1, key2));
    case ktInteger:
      return CompareNumbers(IntegerKey(key1), IntegerKey(key2));
    case ktFloat:
    case ktDateTime:
      return CompareNumbers(FloatKey(key1), FloatKey(key2));
    default:
      ZT_ASSERT_MSG(false, u"No key comparison is set");
      return 0;
  }
}

bool TZtKeys::Find(const String& s, Integer& index) const {
  ZT_ASSERT_MSG(Sorted(), u"The key list is not sorted");
  bool found = false;
  Integer low = 0, high = GetCount() - 1;
  while (low <= high) {
    // The unsigned sum cannot overflow as low + high could.
    const Integer middle = Integer((unsigned(low) + unsigned(high)) >> 1);
    const Integer c = KeyCompare(Get(middle), s);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept this ends the loop on the hit. With it the search goes on to the left:
        // in A, B, B, C the key B is hit at 1, then A at 0 moves low back to 1.
        if (Duplicates() != dupAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

bool TZtKeys::FindEx(const String& s, Integer& index, TZtSeekFlags flags) const {
  ZT_ASSERT_MSG(Sorted(), u"The key list is not sorted");
  index = -1;
  const Integer count = GetCount();
  if (count == 0) return false;
  const bool approximate = flags.Contains(sfApprox);
  const bool partial = flags.Contains(sfPartial) && TextKeys();
  try {
    Integer low = 0, high = count - 1, middle = 0;
    bool lastSmaller = false;
    while (low <= high) {
      middle = Integer((unsigned(low) + unsigned(high)) >> 1);
      String candidate = Get(middle);
      // Cutting the candidate makes this a prefix test: for "AB" the key "ABC" compares equal.
      if (partial && candidate.size() > s.size()) candidate.resize(s.size());
      const Integer c = KeyCompare(candidate, s);
      lastSmaller = c < 0;
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
        if (c == 0) index = middle;
      }
    }
    // The last probe is either the nearest greater key or just before it. In 10, 20, 30 a seek for
    // 25 ends on 30 and gives 2; 35 gives 3, which is past the end and becomes -1 below.
    if (approximate && index < 0) index = lastSmaller ? middle + 1 : middle;
  } catch (const Exception&) {
    index = -1;
    return false;
  }
  if (index >= count) index = -1;
  return index >= 0;
}

void TZtKeys::SortWithData(IZtKeyStringsDataComparer* dataComparer) {
  if (Sorted() || GetCount() < 2) return;
  Changing();
  IZtKeyStringsDataComparer* byData = Duplicates() == dupAccept ? dataComparer : nullptr;
  auto compare = [&](Integer a, Integer b) {
    const Integer c = KeyCompare(Get(a), Get(b));
    if (c != 0 || byData == nullptr) return c;
    return byData->Compare(a, b);
  };
  auto exchange = [this](Integer a, Integer b) { ExchangeItems(a, b); };
  PositionQuickSort(0, GetCount() - 1, compare, exchange);
  Changed();
}

}  // namespace zt
