// Integers in the object slots of a platform string list.
#include "zt/zrl/uHelperTStrings.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "zt/zrl/iZRLTypeCasts.h"

namespace zt {

namespace {

// The number itself is stored as the pointer, with no object behind it, so these slots must never
// be dereferenced or freed as objects.
TObject* Slot(Integer value) { return ZRLTypeCast::NativeIntToTObject(NativeInt(value)); }

// Keeps the low 32 bits; an empty slot reads as 0, the same as a stored 0.
Integer SlotValue(const TObject* slot) { return Integer(ZRLTypeCast::TObjectToNativeInt(slot)); }

// Ends the update in the destructor, so an exception part-way through adding still balances
// BeginUpdate.
class TUpdateScope {
 public:
  explicit TUpdateScope(TStrings& strings) : fStrings(strings) { fStrings.BeginUpdate(); }
  ~TUpdateScope() { fStrings.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TStrings& fStrings;
};

}  // namespace

Integer TStringsHelper::AddInteger(const String& s, Integer value) {
  return fStrings.AddObject(s, Slot(value));
}

void TStringsHelper::InsertInteger(Integer index, const String& s, Integer value) {
  fStrings.InsertObject(index, s, Slot(value));
}

// Matches whole slots, so searching for 0 also finds strings that were given no integer.
Integer TStringsHelper::IndexOfInteger(Integer value) const {
  return fStrings.IndexOfObject(Slot(value));
}

Integer TStringsHelper::GetIntegers(Integer index) const {
  return SlotValue(fStrings.GetObject(index));
}

void TStringsHelper::SetIntegers(Integer index, Integer value) {
  fStrings.PutObject(index, Slot(value));
}

std::vector<Integer> TStringsHelper::ToIntegerArray() const {
  std::vector<Integer> out;
  const Integer n = fStrings.Count();
  out.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) out.push_back(GetIntegers(i));
  return out;
}

void TStringsHelper::AddStrings(const std::vector<String>& strings,
                                const std::vector<Integer>& integers) {
  // Checked before the update begins, so a length mismatch leaves the list untouched.
  if (strings.size() != integers.size())
    throw EArgumentOutOfRangeException(String(SZtStringsIntegersLength));
  TUpdateScope bracket(fStrings);
  for (size_t i = 0; i < strings.size(); ++i) AddInteger(strings[i], integers[i]);
}

String TStringsHelper::GetNameFromValue(const String& value) const {
  const Integer n = fStrings.Count();
  const Char separator = fStrings.NameValueSeparator();
  for (Integer i = 0; i < n; ++i) {
    const String line = fStrings.Get(i);
    // Splits at the first separator: with '=', "a=b=c" has name "a" and value "b=c". Lines without
    // a separator are skipped, the comparison is exact, and the first match wins.
    const size_t p = line.find(separator);
    if (p != String::npos && line.compare(p + 1, String::npos, value) == 0) return line.substr(0, p);
  }
  // A matching line with an empty name, such as "=5", gives this same result.
  return String();
}

String TStringsHelper::GetNameFromValue(Integer value) const {
  // Compares as text, so 7 matches "n=7" but not "n=07".
  return GetNameFromValue(IntToStr(value));
}

}  // namespace zt
