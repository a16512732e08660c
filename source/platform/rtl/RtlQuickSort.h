// The platform's quick sort over positions, shared by the lists that sort
// entries in place: `compare(a, b)` compares the entries at two positions
// (negative, 0, positive) and `exchange(a, b)` swaps them. The pivot is
// followed by position while entries are exchanged; the smaller part is
// sorted by recursion and the larger by the loop, so the depth stays
// logarithmic. Equal entries end in no set order.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

template <class Compare, class Exchange>
void PositionQuickSort(Integer l, Integer r, Compare& compare, Exchange& exchange) {
  while (l < r) {
    Integer i = l, j = r, p = Integer((unsigned(l) + unsigned(r)) >> 1);
    do {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) exchange(i, j);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - l < r - i) {
      if (l < j) PositionQuickSort(l, j, compare, exchange);
      l = i;
    } else {
      if (i < r) PositionQuickSort(i, r, compare, exchange);
      r = j;
    }
  }
}

}  // namespace rtl
