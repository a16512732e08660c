// Business keys and key descriptions.
#include "base/lib/Core/iBusinessKeys.h"

#include <algorithm>

#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uDBFunc.h"
#include "base/lib/Core/iFieldDescriptions.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {
// Limit applied to both the name and the display name of a key.
constexpr Integer kKeyNameLength = 30;

// Compares instead of subtracting, so operands far apart cannot overflow. The result is exactly
// -1, 0 or 1.
template <class T>
Integer Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Text that is no integer counts as 0, so "abc" and "0" compare as equal. FloatOf and CurrencyOf
// follow the same rule.
Integer IntegerOf(StringView text) {
  Integer value = 0;
  return ZRLString::TryStrToInt(text, value) ? value : 0;
}

double FloatOf(StringView text) {
  double value = 0;
  return ZRLFloat::TryStrToFloat(text, value) ? value : 0.0;
}

double CurrencyOf(StringView text) {
  double value = 0;
  return ZRLFloat::TextToFloat(text, value, ZRLSystem::fvCurrency) ? value : 0.0;
}

// The kinds for which CompareTakeIntoAccountKeyType places empty keys itself. ktCurrency is not
// among them, so empty currency keys go on to Compare.
bool IsNumericKind(TZtKeyDataType type) {
  return type == ktInteger || type == ktFloat || type == ktDateTime;
}
}  // namespace

// ---------------------------------------------------------------------------
// TZtBusinessKeyDescRecord

void TZtBusinessKeyDescRecord::Clear() {
  fName.clear();
  fDisplayName.clear();
  fExpressionFieldCode = 0;
  fExpression.clear();
  fSQL.clear();
  fJoinSQL.clear();
  fSimpleFilterCondition.clear();
  fOrderLinkID.clear();
  fCheckClearKeyStructure = MaxInt;
  DataType = ktUnknown;
  Flags = {};
  Map = {};
}

// Clears first so that nothing of an earlier key survives, then uses the setters, so the usual
// cutting and SQL dialect conversion apply here too.
void TZtBusinessKeyDescRecord::InitializeIDKey() {
  Clear();
  SetName(u"ID");
  DataType = ktString;
  SetDisplayName(SZtIDKeyDisplayName);
  SetExpression(u"ID");
  SetSQL(u"A.ID");
  Flags = {kfInternal};
  Map = {};
}

void TZtBusinessKeyDescRecord::SetName(StringView value) { fName = ZtCutText(value, kKeyNameLength); }

void TZtBusinessKeyDescRecord::SetDisplayName(StringView value) {
  fDisplayName = ZtCutText(value, kKeyNameLength);
}

// Stores the converted text, so reading the SQL back may not give the value passed in.
void TZtBusinessKeyDescRecord::SetSQL(StringView value) {
  fSQL = ZtSQLScriptForDialect(value, false);
}

// ---------------------------------------------------------------------------
// CfxBusinessKey

Integer CfxBusinessKey::Compare(TZtKeyDataType dataType, StringView key1, StringView key2) {
  // The type decides the order: "9" against "15" as ktInteger gives Sign(9, 15) = -1, while a
  // comparison by characters would put "15" first.
  switch (dataType) {
    case ktASCIIString:
      return rtl::CompareText(key1, key2);
    case ktInteger:
      return Sign(IntegerOf(key1), IntegerOf(key2));
    case ktFloat:
    // Date keys are compared as floating-point numbers, not as formatted dates.
    case ktDateTime:
      return Sign(FloatOf(key1), FloatOf(key2));
    case ktCurrency:
      return Sign(CurrencyOf(key1), CurrencyOf(key2));
    // Unknown or unlisted types fall back to the text comparison.
    case ktString:
    case ktUnknown:
    default:
      return ZRLString::CompareTextWithStringSort(key1, key2, true);
  }
}

Integer CfxBusinessKey::CompareTakeIntoAccountKeyType(StringView string1, StringView string2,
                                                      TZtKeyDataType keyType) {
  if (keyType == ktUnknown) return ZRLString::CompareTextWithStringSort(string1, string2, true);
  // Empty numeric keys sort after all others: "" against "5" gives 1, "5" against "" gives -1, two
  // empty keys give 0. Compare alone would treat the empty key as 0 and put it before "5".
  if (IsNumericKind(keyType) && (string1.empty() || string2.empty())) {
    if (string1.empty() && string2.empty()) return 0;
    return string1.empty() ? 1 : -1;
  }
  return Compare(keyType, string1, string2);
}

// ---------------------------------------------------------------------------
// TZtKeyDescriptions

Integer TZtKeyDescriptions::Add(const TZtBusinessKeyDescRecord& item) {
  // Duplicate names are accepted; the searches below return the first match.
  fKeysList.push_back(item);
  return Integer(fKeysList.size()) - 1;
}

void TZtKeyDescriptions::Assign(const TZtKeyDescriptions* source) {
  // Without this test, assigning the list to itself would clear it before the copy.
  if (source == this) return;
  Clear();
  if (source) fKeysList = source->fKeysList;
}

void TZtKeyDescriptions::Assign(IZtKeysStructure* source) {
  // Read into a new list first: a failing source leaves this list as it was.
  std::vector<TZtBusinessKeyDescRecord> items;
  // A nil source leaves `items` empty, so the assignment empties this list.
  if (source) {
    const Integer count = source->GetCount();
    // A negative count must not reach the cast to size_t, where it would become a huge
    // reservation.
    items.reserve(size_t(std::max<Integer>(count, 0)));
    for (Integer i = 0; i < count; ++i) items.push_back(*source->GetDesc(i));
  }
  fKeysList = std::move(items);
}

TZtBusinessKeyDescRecord TZtKeyDescriptions::GetItem(Integer index) const {
  // Valid indexes run from 0 to Count() - 1. The caller gets a copy, so changing it does not alter
  // the list.
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, {index}));
  return fKeysList[size_t(index)];
}

// The argument is not cut as SetName cuts the stored name, so search for the name in its cut form.
Integer TZtKeyDescriptions::IndexOfName(StringView keyName) const {
  for (Integer i = 0; i < Count(); ++i)
    if (CFxString::AnsiSame(fKeysList[size_t(i)].Name(), keyName)) return i;
  return -1;
}

Integer TZtKeyDescriptions::IndexOfExpression(StringView keyExpression) const {
  for (Integer i = 0; i < Count(); ++i)
    if (CFxString::AnsiSame(fKeysList[size_t(i)].Expression(), keyExpression)) return i;
  return -1;
}

}  // namespace zt
