// The managed cache's interfaces and its forgetting rule: a keyed cache
// that forgets entries by age, by count, or both (the class is in
// uManagedCache.h). Like every generic interface of the collections, each
// has one identifier for all its key and value types.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

// When the cache forgets an entry.
class TZtManagedCacheForgetWhen : public TObject {
 public:
  TZtManagedCacheForgetWhen() = default;
  TZtManagedCacheForgetWhen(Integer ageGreater, Integer maxItems)
      : fAgeGreater(ageGreater), fMaxItems(maxItems) {}

  // Milliseconds; an entry older than this is forgotten. 0 or less: no age
  // limit.
  Integer AgeGreater() const { return fAgeGreater; }
  void SetAgeGreater(Integer value) { fAgeGreater = value; }
  // The cache keeps at most this many entries; negative: no count limit.
  Integer MaxItems() const { return fMaxItems; }
  void SetMaxItems(Integer value) { fMaxItems = value; }

  // Copies both fields; nil is ignored.
  void Assign(const TZtManagedCacheForgetWhen* value);
  bool Unlimited() const { return fMaxItems < 0; }
  // An age (ms) beyond the age limit.
  bool IsOutdated(UInt64 age) const;
  // A count beyond the count limit.
  bool IsOverloaded(Integer count) const;

 private:
  Integer fAgeGreater = 0;
  Integer fMaxItems = -1;
};

template <class K, class V>
struct IZtManagedCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1D032DEF-E454-4CF2-BE87-303B821B888D}");

  // Clears this cache, then adds the source's entries oldest first under
  // this cache's own rule. A source that is not a managed cache raises
  // EIntfCastError (this cache is already cleared then).
  virtual void Assign(IZtManagedCache<K, V>* source) = 0;
  virtual void Clear() = 0;
  // A present key gets the new value in place (same age and position).
  virtual void Add(const K& key, const V& value) = 0;
  // False, `value` untouched, when absent (or just forgotten).
  virtual bool Find(const K& key, V& value) = 0;
  // The cache's own rule object; changes apply at the next forgetting.
  virtual TZtManagedCacheForgetWhen* GetForgetWhen() = 0;
  // Copies the rule's two fields (nil ignored).
  virtual void SetForgetWhen(const TZtManagedCacheForgetWhen* value) = 0;
  virtual void Remove(const K& key) = 0;
  // May count entries that are outdated but not yet forgotten.
  virtual Integer GetCount() = 0;
};

template <class K, class V>
struct IZtManagedCacheInternal : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BF5EB935-C996-4462-A404-40C7B4E90C13}");
  // Every entry, oldest first.
  virtual TVec<TPair<K, V>> GetAllItems() = 0;
};

}  // namespace zt
