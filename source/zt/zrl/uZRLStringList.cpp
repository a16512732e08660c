// The framework's base string list.
#include "zt/zrl/uZRLStringList.h"

namespace zt {

// Binary search that needs the list already sorted in the comparer's order; an empty list gives
// index 0 and false.
bool TZRLStringList::FindComparer(const String& s, Integer& index,
                                  IComparer<String>* comparer) const {
  ZT_ASSERT(comparer != nullptr);
  bool found = false;
  Integer l = 0, h = GetCount() - 1;
  while (l <= h) {
    const Integer m = l + (h - l) / 2;
    const Integer c = comparer->Compare(Get(m), s);
    if (c < 0) {
      l = m + 1;
    } else {
      h = m - 1;
      if (c == 0) {
        found = true;
        // h is already m - 1, so this ends the loop at m.
        if (Duplicates() != dupAccept) l = m;
      }
    }
  }
  index = l;
  return found;
}

}  // namespace zt
