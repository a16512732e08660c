// The factory of the collections with a fixed element type. Each call gives a
// new, empty container whose returned interface holds the only reference.
#pragma once

#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/uGenericsSpecializedCollections.h"

namespace zt {

struct CFxSpecializedCollectionsFactory {
  CFxSpecializedCollectionsFactory() = delete;

  // --- Specialised lists and the case-insensitive dictionary --------------
  static IPtr<IZtControlList> NewControlList() { return NewObject<TZtControlList>(); }
  static IPtr<IZtNotifyEventList> NewNotifyEventList() { return NewObject<TZtNotifyEventList>(); }
  static IPtr<IZtBookmarkList> NewBookmarkList() { return NewObject<TZtBookmarkList>(); }
  // String keys, upper-cased on the way in (default comparer, capacity 0).
  template <class V>
  static IPtr<IZtDictionary<String, V>> NewCaseInsensitiveDictionary() {
    return NewObject<TZtCaseInsensitiveDictionary<V>>();
  }

  // --- Integer strings and interface strings ------------------------------
  static IPtr<IZtIntegerStrings> NewIntegerStrings() { return NewObject<TZtIntegerStrings>(); }
  static IPtr<IZtInterfaceStrings> NewInterfaceStrings() {
    return NewObject<TZtInterfaceStrings>();
  }
};

}  // namespace zt
