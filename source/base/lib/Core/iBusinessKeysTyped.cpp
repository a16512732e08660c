// Key values compared by data type.
#include "base/lib/Core/iBusinessKeysTyped.h"

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {
// Whole words only: neither the empty text nor a part of a word is true.
constexpr StringView kTrueWords[] = {u"A", u"ANO", u"Y", u"YES", u"T", u"TRUE", u"1", u"+"};

// The whole text must match after upper-casing, with no trimming: "ano" becomes "ANO" and is true,
// while " yes" keeps its space and is false.
bool IsTrueText(StringView text) {
  const String upper = rtl::UpperCase(text);
  for (StringView word : kTrueWords)
    if (upper == word) return true;
  return false;
}

}  // namespace

Integer CfxBusinessKeyTyped::Compare(TZtDataType dataType, StringView string1,
                                     StringView string2) {
  switch (dataType) {
    case dtString:
    case dtGuid:
      return ZRLString::CompareTextWithStringSort(string1, string2, true);
    case dtBoolean: {
      const bool true1 = IsTrueText(string1);
      const bool true2 = IsTrueText(string2);
      // Truth is compared, not spelling, so "1" and "ANO" tie, as do the empty text and "N".
      if (true1 == true2) return 0;
      return true1 ? -1 : 1;
    }
    default:
      // Types without a key type arrive here as ktUnknown and compare as text. Empty texts depend
      // on the mapping: for dtInteger an empty text sorts after "5", but for dtCurrency it counts
      // as 0 and equals "0".
      return CfxBusinessKey::CompareTakeIntoAccountKeyType(string1, string2,
                                                           KeyDataTypeFromDataType(dataType));
  }
}

Integer CfxBusinessKeyTyped::CompareParameterWithString(const TZtParameter* param,
                                                        StringView string) {
  // A nil parameter sorts first even against an empty text.
  if (!param) return -1;
  return Compare(param->DataType(), param->AsString(), string);
}

// dtBoolean and dtGuid fall to ktUnknown here; Compare handles both before it asks for this
// mapping.
TZtKeyDataType CfxBusinessKeyTyped::KeyDataTypeFromDataType(TZtDataType dt) {
  switch (dt) {
    case dtString:
      return ktString;
    case dtSmallint:
    case dtInteger:
    case dtWord:
      return ktInteger;
    case dtFloat:
    case dtBCD:
      return ktFloat;
    case dtCurrency:
      return ktCurrency;
    case dtDate:
    case dtTime:
    case dtDateTime:
      return ktDateTime;
    default:
      return ktUnknown;
  }
}

// Not an exact inverse of KeyDataTypeFromDataType: dtWord comes back as dtInteger and dtDate as
// dtDateTime, and ktASCIIString returns as ktString, which changes its ordering.
TZtDataType CfxBusinessKeyTyped::DataTypeFromKeyDataType(TZtKeyDataType dt) {
  switch (dt) {
    case ktString:
    case ktASCIIString:
      return dtString;
    case ktInteger:
      return dtInteger;
    case ktFloat:
      return dtFloat;
    case ktCurrency:
      return dtCurrency;
    case ktDateTime:
      return dtDateTime;
    default:
      return dtUnknown;
  }
}

}  // namespace zt
