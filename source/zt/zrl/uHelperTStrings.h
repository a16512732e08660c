// Integers kept in the object slots of a platform string list: each entry's
// slot holds its 32-bit integer as a native integer (sign-extended), read back
// from the low 32 bits.
//
// `TStringsHelper` works on a list it does not own; make one where needed:
//   TStringsHelper(list).AddInteger(u"k", 7);
// `AddInteger`, `InsertInteger` and `IndexOfInteger` are virtual so that a
// derived helper can change how entries are stored and found; `AddStrings`
// adds through `AddInteger`. Index errors are the list's own.
#pragma once

#include <vector>

#include "platform/rtl/RtlStringList.h"

namespace zt {

// "Length of Strings and Integers arrays must be equal"
inline constexpr char16_t SZtStringsIntegersLength[] =
    u"Length of Strings and Integers arrays must be equal";

class TStringsHelper {
 public:
  explicit TStringsHelper(TStrings& strings) : fStrings(strings) {}
  virtual ~TStringsHelper() = default;
  TStringsHelper(const TStringsHelper&) = delete;
  TStringsHelper& operator=(const TStringsHelper&) = delete;

  // Adds `s` with `value` in its object slot; returns its position.
  virtual Integer AddInteger(const String& s, Integer value);
  virtual void InsertInteger(Integer index, const String& s, Integer value);
  // The first position whose slot holds `value`; -1 when none.
  virtual Integer IndexOfInteger(Integer value) const;

  Integer GetIntegers(Integer index) const;
  void SetIntegers(Integer index, Integer value);
  Integer Integers(Integer index) const { return GetIntegers(index); }
  std::vector<Integer> ToIntegerArray() const;

  // Adds each pair through `AddInteger`, inside one update bracket (closed
  // also on failure). Arrays of different lengths raise
  // EArgumentOutOfRangeException "Length of Strings and Integers arrays must
  // be equal" before anything is added.
  void AddStrings(const std::vector<String>& strings, const std::vector<Integer>& integers);

  // The name part of the first line whose value part equals `value` exactly
  // (case-sensitive); empty when none.
  String GetNameFromValue(const String& value) const;
  // The same with the decimal text of `value`.
  String GetNameFromValue(Integer value) const;

 protected:
  TStrings& Strings() const { return fStrings; }

 private:
  TStrings& fStrings;
};

}  // namespace zt
