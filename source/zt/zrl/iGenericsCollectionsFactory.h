// The factories through which every collection is created. Each call gives a
// new, empty container whose returned interface holds the only reference.
#pragma once

#include "zt/zrl/uGenericsCollections.h"

namespace zt {

template <class T>
struct CFxCollectionsFactory {
  CFxCollectionsFactory() = delete;
  static IPtr<IZtList<T>> NewList() { return NewObject<TZtList<T>>(); }
};

}  // namespace zt
