// The element count of arrays, as one named operation: open arrays (any
// contiguous run of elements, including brace lists) and dynamic byte arrays.
// An empty array counts 0; nothing can fail.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct ZRLArray {
  ZRLArray() = delete;

  template <class T>
  static Integer Length(std::span<const T> values) {
    return Integer(values.size());
  }
  template <class T>
  static Integer Length(std::initializer_list<T> values) {
    return Integer(values.size());
  }
  template <class T>
  static Integer Length(const std::vector<T>& values) {
    return Integer(values.size());
  }
};

}  // namespace zt
