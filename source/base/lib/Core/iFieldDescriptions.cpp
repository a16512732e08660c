// Field descriptions of business classes.
#include "base/lib/Core/iFieldDescriptions.h"

#include <algorithm>

#include "platform/rtl/RtlException.h"

namespace zt {

namespace {
constexpr Integer kDisplayTextLength = 100;

bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
}  // namespace

String ZtCutText(StringView text, Integer maxLength) {
  if (maxLength <= 0) return String();
  if (Integer(text.size()) <= maxLength) return String(text);
  size_t n = size_t(maxLength);
  // A high surrogate as the last kept unit has its low half beyond the cut. With maxLength 100 and
  // a pair in units 100 and 101, 99 units remain.
  if (IsHighSurrogate(text[n - 1])) --n;
  return String(text.substr(0, n));
}

// The constructor runs this too, so a member added to the record needs a line here; otherwise a
// reused record would keep its old value. The format is assigned directly, as the marker text that
// stands for "not chosen yet".
void TZtBusinessFieldDescRecord::Clear() {
  Name.clear();
  Code = 0;
  Kind = {};
  DataType = dtUnknown;
  Size = -1;
  Precision = 0;
  fDisplayLabel.clear();
  fDisplayHint.clear();
  DisplayWidth = 1;
  ValidChars.clear();
  CLSID = TGUID{};
  fDisplayFormat = ZtDefaultDisplayFormat;
  Alignment = faDefault;
  MinValueFloat = 0;
  MaxValueFloat = 0;
  MinValueInteger = 0;
  MaxValueInteger = 0;
  PosIndex = 0;
  ShowTime = false;
  UserFieldDef2 = nullptr;
}

void TZtBusinessFieldDescRecord::SetDisplayLabel(StringView value) {
  fDisplayLabel = ZtCutText(value, kDisplayTextLength);
}

void TZtBusinessFieldDescRecord::SetDisplayHint(StringView value) {
  fDisplayHint = ZtCutText(value, kDisplayTextLength);
}

void TZtBusinessFieldDescRecord::SetDisplayFormat(StringView value) {
  fDisplayFormat = ZtCutText(value, kDisplayTextLength);
}

void TZtBusinessFieldDescRecord::InitDefaultDisplayFormat(const TFormatSettings& settings) {
  switch (DataType) {
    case dtSmallint:
    case dtInteger:
    case dtWord:
      // An enumeration's number is shown without thousands separators. ZtMakeNumberFormat would
      // bring them in even for Size 1, where it gives "0,".
      SetDisplayFormat(Kind.Contains(fkEnumeration) ? String(u"0") : ZtMakeNumberFormat(Size, 0));
      break;
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      SetDisplayFormat(ZtMakeNumberFormat(Size, Precision));
      break;
    case dtDate:
    case dtTime:
    case dtDateTime:
      SetDisplayFormat(settings.ShortDateFormat);
      break;
    default:
      SetDisplayFormat(u"");
      break;
  }
}

bool ZtIsPredefinedFieldCode(Integer code) { return code < ZtFirstUserFieldCode; }

String ZtMakeNumberFormat(Integer size, Integer precision) {
  return ZtMakeNumberFormatEx(size, precision, precision, false);
}

String ZtMakeNumberFormatEx(Integer size, Integer decimals, Integer minDecimals,
                            bool optionalDecimals) {
  // Computed in 64 bits: a size near the integer limits must not overflow.
  const Int64 hashes = Int64(size) - decimals - 1;
  // The mandatory "0" of the decimals part takes one integer digit, hence the extra 1 subtracted.
  // Size 8 with 2 decimals gives five "#" and "0,.00", together "#####0,.00". A Size of -1 with no
  // decimals gives -2, so no "#" is added and the format is "0,".
  String result = hashes > 0 ? String(size_t(hashes), u'#') : String();
  return result + ZtMakeDecimalsFormat(decimals, minDecimals, optionalDecimals);
}

String ZtMakeDecimalsFormat(Integer decimals, Integer minDecimals, bool optionalDecimals) {
  ZT_ASSERT(decimals >= minDecimals);
  String result;
  if (decimals > 0) {
    // With decimals 4 and minDecimals 2 this is 2, giving "0,.00##"; with optionalDecimals it is 9
    // - 2 = 7, giving "0,.00#######".
    const Integer optional =
        optionalDecimals ? std::max<Integer>(decimals, 9) - minDecimals : decimals - minDecimals;
    // The counts are clamped before the cast because a negative number turned into size_t would
    // ask for an enormous string.
    result = u"." + String(size_t(std::max<Integer>(minDecimals, 0)), u'0') +
             String(size_t(std::max<Integer>(optional, 0)), u'#');
  }
  return u"0," + result;
}

TAlignment ZtFieldAlignmentToAlignment(TZtFieldAlignment value) {
  switch (value) {
    case faRightJustify:
      return taRightJustify;
    case faCenter:
      return taCenter;
    default:
      return taLeftJustify;
  }
}

}  // namespace zt
