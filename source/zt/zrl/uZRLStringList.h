// The framework's base string list: the platform's string list (every
// behaviour and error text of platform/rtl/RtlStringList.h) plus
// `FindComparer`, a binary search with a comparer the caller supplies.
//
// It is the inner list of the strings-with-data list and the base of the
// framework's other string lists. Error messages name the list's class
// ("TZRLStringList").
#pragma once

#include "platform/rtl/RtlGenerics.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

// The comparer of two strings that `FindComparer` takes; it adds no method
// to the platform's generic comparer, only its own identifier.
struct IComparerString : virtual IComparer<String> {
  static constexpr TGUID IID = TGUID::Parse("{85182EDE-23E5-4F7F-BF32-FBF964248A15}");
};

class TZRLStringListBase : public TStringList {};

class TZRLStringList : public TZRLStringListBase {
 public:
  // `Find` with `comparer->Compare(string M, s)` in place of the list
  // comparison; the Duplicates test is the list's own (with dupAccept the
  // first of equal strings is found). True when found; `index` is the match
  // or the insertion place. A null comparer is an assertion failure.
  bool FindComparer(const String& s, Integer& index, IComparer<String>* comparer) const;
};

}  // namespace zt
