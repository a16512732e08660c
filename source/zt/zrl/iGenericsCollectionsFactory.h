// The factories through which every collection is created. Each call gives a
// new, empty container whose returned interface holds the only reference.
#pragma once

#include "zt/zrl/uGenericsCollections.h"

namespace zt {

template <class T>
struct CFxCollectionsFactory {
  CFxCollectionsFactory() = delete;
  static IPtr<IZtList<T>> NewList() { return NewObject<TZtList<T>>(); }
  // --- Thread-safe list ----------------------------------------------------
  static IPtr<IZtThreadList<T>> NewThreadList(TDuplicates duplicates) {
    return NewObject<TZtThreadList<T>>(duplicates);
  }
  // --- Strings with data ---------------------------------------------------
  static IPtr<IZtStrings<T>> NewStrings() { return NewObject<TZtStrings<T>>(); }
  static IPtr<IZtThreadStrings<T>> NewThreadStrings(TDuplicates duplicates) {
    return NewObject<TZtThreadStrings<T>>(duplicates);
  }
};

// ---------------------------------------------------------------------------
// Object lists, dictionaries and the hash set

// T is a pointer to a class; the ownership flag has no default.
template <class T>
struct CFxObjectCollectionsFactory {
  CFxObjectCollectionsFactory() = delete;
  static IPtr<IZtObjectList<T>> NewObjectList(bool ownsObjects) {
    return NewObject<TZtObjectList<T>>(ownsObjects);
  }
  static IPtr<IZtThreadObjectList<T>> NewThreadObjectList(bool ownsObjects) {
    return NewObject<TZtThreadObjectList<T>>(ownsObjects);
  }
};

template <class K, class V>
struct CFxDictionaryFactory {
  CFxDictionaryFactory() = delete;
  // No comparer selects the default equality of K; a negative capacity
  // raises EArgumentOutOfRangeException.
  static IPtr<IZtDictionary<K, V>> New(IPtr<IEqualityComparer<K>> comparer = nullptr,
                                       Integer capacity = 0) {
    return NewObject<TZtDictionary<K, V>>(std::move(comparer), capacity);
  }
};

template <class T>
struct CFxHashSetFactory {
  CFxHashSetFactory() = delete;
  // A negative capacity raises EArgumentOutOfRangeException.
  static IPtr<IZtHashSet<T>> New(Integer capacity) { return NewObject<TZtHashSet<T>>(capacity); }
};

}  // namespace zt
