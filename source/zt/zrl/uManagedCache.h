// `TZtManagedCache`: a keyed cache that forgets entries by age, by count,
// or both, under its rule object (iManagedCache.h). Users construct the
// class and keep it by its interface; there is no factory.
//
// Entries sit in a framework dictionary for lookup and in a chain from the
// oldest to the newest for forgetting. Forgetting (the purge) runs at the
// end of every `Add` and at the start of every `Find`: while the chain is
// not empty, its oldest entry goes when it is older than the age limit,
// else when the count exceeds the count limit; the first entry that is
// neither stops the walk. What follows:
// - age limit only: entries expire a fixed time after insertion; lookups
//   and value replacements do not refresh them;
// - count limit only: least recently used first (a hit moves the entry to
//   the newest end, as a new entry with a new time);
// - both limits, or a negative age with a count limit: expiry by age, then
//   insertion order beyond the count; hits do not move entries.
// Between calls the chain may hold outdated entries, which `GetCount`
// still counts.
//
// Time is the 64-bit millisecond tick count (CFxPerformance), or the tick
// source given at construction. Lookup, insertion and removal take constant
// time. Not synchronised: its user serialises access.
#pragma once

#include <functional>

#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iManagedCache.h"
#include "zt/zrl/iPerformance.h"

namespace zt {

// A 64-bit millisecond tick source.
using TZtTickSource64 = std::function<UInt64()>;

// The chain check of GetAllItems names the unit's source at the fixed line
// that support staff know it by.
inline constexpr char kZtManagedCacheSource[] = "uManagedCache.h";
inline constexpr int kZtManagedCacheChainLine = 146;

template <class K, class V>
class TZtManagedCache : public TInterfacedObject,
                        public virtual IZtManagedCacheInternal<K, V>,
                        public virtual IZtManagedCache<K, V> {
 public:
  using inherited = TInterfacedObject;

  // One node of the chain; the cache owns it.
  class TZtChainEye : public TObject {
   public:
    TZtChainEye(const K& key, const V& value, TZtChainEye* previous, TZtChainEye* next,
                UInt64 createTime)
        : fPrevious(previous), fNext(next), fKey(key), fCreateTime(createTime), fValue(value) {}

    TZtChainEye* Previous() const { return fPrevious; }
    void SetPrevious(TZtChainEye* value) { fPrevious = value; }
    TZtChainEye* Next() const { return fNext; }
    void SetNext(TZtChainEye* value) { fNext = value; }
    const K& Key() const { return fKey; }
    UInt64 CreateTime() const { return fCreateTime; }
    const V& Value() const { return fValue; }
    void SetValue(const V& value) { fValue = value; }

   private:
    TZtChainEye* fPrevious;  // the next older node
    TZtChainEye* fNext;      // the next newer node
    K fKey;
    UInt64 fCreateTime;
    V fValue;
  };

  // `maxAge` ms (0 or less: none), `maxItems` (negative: none); keys are
  // compared by `comparer` or K's default equality.
  TZtManagedCache(Integer maxAge, Integer maxItems, IPtr<IEqualityComparer<K>> comparer = nullptr,
                  TZtTickSource64 ticks = nullptr)
      : fForgetWhen(maxAge, maxItems),
        fItems(CFxDictionaryFactory<K, TZtChainEye*>::New(std::move(comparer), 0)),
        fTicks(std::move(ticks)) {}
  ~TZtManagedCache() override { Clear(); }

  ZT_INTERFACE_TABLE(inherited, IZtManagedCacheInternal<K, V>, IZtManagedCache<K, V>)

  void Assign(IZtManagedCache<K, V>* source) override {
    Clear();
    IPtr<IZtManagedCacheInternal<K, V>> internal = IntfCast<IZtManagedCacheInternal<K, V>>(source);
    for (const TPair<K, V>& pair : internal->GetAllItems()) Add(pair.fFirst, pair.fSecond);
  }

  void Clear() override {
    fItems->Clear();
    for (TZtChainEye* node = fHead; node;) {
      TZtChainEye* next = node->Next();
      delete node;
      node = next;
    }
    fHead = fTail = nullptr;
  }

  void Add(const K& key, const V& value) override {
    TZtChainEye* node = nullptr;
    if (fItems->TryGetValue(key, node)) {
      node->SetValue(value);
    } else {
      auto* fresh = new TZtChainEye(key, value, fTail, nullptr, Now());
      try {
        fItems->Add(key, fresh);
      } catch (...) {
        delete fresh;
        throw;
      }
      if (fTail) fTail->SetNext(fresh);
      fTail = fresh;
      if (!fHead) fHead = fresh;
    }
    Purge();
  }

  bool Find(const K& key, V& value) override {
    Purge();
    TZtChainEye* node = nullptr;
    if (!fItems->TryGetValue(key, node)) return false;
    value = node->Value();
    if (fForgetWhen.MaxItems() >= 0 && fForgetWhen.AgeGreater() == 0 && node != fTail) {
      // Least recently used: the hit becomes the newest entry.
      const K k = node->Key();
      const V v = node->Value();
      Remove(k);
      Add(k, v);
    }
    return true;
  }

  TZtManagedCacheForgetWhen* GetForgetWhen() override { return &fForgetWhen; }
  void SetForgetWhen(const TZtManagedCacheForgetWhen* value) override { fForgetWhen.Assign(value); }

  void Remove(const K& key) override {
    TZtChainEye* node = nullptr;
    if (!fItems->TryGetValue(key, node)) return;
    if (node->Previous()) {
      node->Previous()->SetNext(node->Next());
    } else {
      fHead = node->Next();
    }
    if (node->Next()) {
      node->Next()->SetPrevious(node->Previous());
    } else {
      fTail = node->Previous();
    }
    fItems->Remove(key);
    delete node;
  }

  Integer GetCount() override { return fItems->GetCount(); }

  TVec<TPair<K, V>> GetAllItems() override {
    const Integer count = GetCount();
    std::vector<TPair<K, V>> items;
    items.reserve(size_t(count));
    Integer walked = 0;
    for (TZtChainEye* node = fHead; node && walked <= count; node = node->Next(), ++walked)
      items.emplace_back(node->Key(), node->Value());
    if (walked != count) AssertFailed({}, kZtManagedCacheSource, kZtManagedCacheChainLine);
    return TVec<TPair<K, V>>::FromArray(std::move(items));
  }

 private:
  UInt64 Now() const { return fTicks ? fTicks() : CFxPerformance::GetTickCount64(); }

  void Purge() {
    if (fForgetWhen.AgeGreater() == 0 && fForgetWhen.MaxItems() < 0) return;
    const UInt64 now = Now();
    while (fHead) {
      const UInt64 age = now - fHead->CreateTime();
      if (fForgetWhen.IsOutdated(age) || fForgetWhen.IsOverloaded(GetCount())) {
        const K key = fHead->Key();
        Remove(key);
      } else {
        break;
      }
    }
  }

  TZtManagedCacheForgetWhen fForgetWhen;
  IPtr<IZtDictionary<K, TZtChainEye*>> fItems;
  TZtTickSource64 fTicks;
  TZtChainEye* fHead = nullptr;  // oldest
  TZtChainEye* fTail = nullptr;  // newest
};

}  // namespace zt
