// Dictionaries and the hash set of the unit uGenericsCollections (included
// from uGenericsCollections.h): the inner hash table, `TZtDictionary` over
// it, and `TZtHashSet`, whose elements are the table's keys. Callers create
// them through the factories and use them through their interfaces; none of
// them is synchronised.
//
// The table: open addressing with linear probing in a power-of-two array
// kept at most three quarters full; removal shifts the following entries
// back, so no tombstones are left. It grows by doubling (from 4 slots) and
// shrinks only through TrimExcess and Clear. Enumeration walks the slots in
// array order; that order is not fixed otherwise. Enumerators read the live
// table by position: a change under them never touches memory outside the
// table, but what they yield after it is unspecified.
#pragma once

#include <concepts>
#include <type_traits>

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

[[noreturn]] void ZtRaiseArgumentOutOfRange();
[[noreturn]] void ZtRaiseListOutOfMemory();

// ---------------------------------------------------------------------------
// Default equality and hash code of the platform, by element kind:
//   strings                            characters, case-sensitive
//   integers, enumerations, GUIDs      value
//   object, class and interface refs   identity
//   method references                  code and target
//   byte arrays (shared_ptr<TBytes>)   length and contents; nil equals empty
// Other types use their operator== and std::hash, or else their bytes.
// Unlike the lists' equality (TZtElementTraits), byte arrays with the same
// contents are equal here.

// Spreads a 64-bit value over a non-negative 31-bit hash code.
inline Integer ZtHashMix(UInt64 x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return Integer(x & 0x7FFFFFFF);
}

// FNV-1a over a block of bytes.
inline UInt64 ZtHashBytes(const void* data, size_t size) {
  const auto* p = static_cast<const Byte*>(data);
  UInt64 h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

template <class T, class = void>
struct TZtEqualityTraits {
  static bool Equal(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
      return a == b;
    } else {
      static_assert(std::has_unique_object_representations_v<T>,
                    "no default equality for this type: give the container a comparer");
      return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
  }
  static Integer Hash(const T& v) {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      return ZtHashMix(UInt64(v));
    } else if constexpr (requires { std::hash<T>{}(v); }) {
      return ZtHashMix(UInt64(std::hash<T>{}(v)));
    } else {
      static_assert(std::has_unique_object_representations_v<T>,
                    "no default hash code for this type: give the container a comparer");
      return ZtHashMix(ZtHashBytes(&v, sizeof(T)));
    }
  }
};

template <class T>
struct TZtEqualityTraits<T*> {
  static bool Equal(T* a, T* b) { return a == b; }
  static Integer Hash(T* v) { return ZtHashMix(reinterpret_cast<std::uintptr_t>(v)); }
};

template <class I>
struct TZtEqualityTraits<IPtr<I>> {
  static bool Equal(const IPtr<I>& a, const IPtr<I>& b) { return a.get() == b.get(); }
  static Integer Hash(const IPtr<I>& v) { return TZtEqualityTraits<I*>::Hash(v.get()); }
};

template <>
struct TZtEqualityTraits<String> {
  static bool Equal(const String& a, const String& b) { return a == b; }
  static Integer Hash(const String& v) {
    return ZtHashMix(ZtHashBytes(v.data(), v.size() * sizeof(Char)));
  }
};

// Byte arrays compare and hash by their contents.
template <>
struct TZtEqualityTraits<TBytes> {
  static bool Equal(const TBytes& a, const TBytes& b) { return a == b; }
  static Integer Hash(const TBytes& v) { return ZtHashMix(ZtHashBytes(v.data(), v.size())); }
};

template <>
struct TZtEqualityTraits<TGUID> {
  static bool Equal(const TGUID& a, const TGUID& b) { return a == b; }
  static Integer Hash(const TGUID& v) {
    const auto bytes = v.ToBytes();
    return ZtHashMix(ZtHashBytes(bytes.data(), bytes.size()));
  }
};

template <class Sig>
struct TZtEqualityTraits<TMethod<Sig>> {
  static bool Equal(const TMethod<Sig>& a, const TMethod<Sig>& b) { return a == b; }
  static Integer Hash(const TMethod<Sig>& v) {
    return ZtHashMix(reinterpret_cast<std::uintptr_t>(v.Code()) * 31 +
                     reinterpret_cast<std::uintptr_t>(v.Data()));
  }
};

template <class B>
struct TZtEqualityTraits<std::shared_ptr<B>,
                         std::enable_if_t<std::is_same_v<std::remove_const_t<B>, TBytes>>> {
  static bool Equal(const std::shared_ptr<B>& a, const std::shared_ptr<B>& b) {
    const size_t la = a ? a->size() : 0, lb = b ? b->size() : 0;
    return la == lb && (la == 0 || std::memcmp(a->data(), b->data(), la) == 0);
  }
  static Integer Hash(const std::shared_ptr<B>& v) {
    return v ? ZtHashMix(ZtHashBytes(v->data(), v->size())) : ZtHashMix(ZtHashBytes(nullptr, 0));
  }
};

// ---------------------------------------------------------------------------
// The inner hash table (the platform's generic hash dictionary)

template <class K, class V>
class TZtHashDictionary;

// Positions over the used slots of a table, for enumerators and range-for.
template <class K, class V>
class TZtHashSlots {
 public:
  explicit TZtHashSlots(const TZtHashDictionary<K, V>& table) : fTable(&table) {}
  // The next used slot after `index`, or the slot count.
  Integer Next(Integer index) const {
    const Integer n = fTable->SlotCount();
    while (++index < n)
      if (fTable->SlotUsed(index)) return index;
    return n;
  }
  const TZtHashDictionary<K, V>& Table() const { return *fTable; }

 private:
  const TZtHashDictionary<K, V>* fTable;
};

// The caller-owned enumerator over (key, value) pairs. It keeps the
// dictionary that made it alive.
template <class K, class V>
class TZtDictionaryEnumerator {
 public:
  TZtDictionaryEnumerator(const TZtHashDictionary<K, V>& table, IPtr<IInterface> owner)
      : fSlots(table), fOwner(std::move(owner)) {}
  bool MoveNext() {
    fIndex = fSlots.Next(fIndex);
    return fIndex < fSlots.Table().SlotCount();
  }
  TZtKeyValuePair<K, V> Current() const {
    if (!fSlots.Table().SlotUsed(fIndex)) return {};
    return {fSlots.Table().SlotKey(fIndex), fSlots.Table().SlotValue(fIndex)};
  }

 private:
  TZtHashSlots<K, V> fSlots;
  IPtr<IInterface> fOwner;
  Integer fIndex = -1;
};

// A view of the table's keys (`Project` = 0) or values (1). It belongs to the
// table: valid, and so are its enumerators, only while the dictionary lives.
template <class K, class V, int Project>
class TZtDictionaryCollection {
 public:
  using ItemType = std::conditional_t<Project == 0, K, V>;

  explicit TZtDictionaryCollection(const TZtHashDictionary<K, V>& table) : fSlots(table) {}
  TZtDictionaryCollection(const TZtDictionaryCollection&) = delete;
  TZtDictionaryCollection& operator=(const TZtDictionaryCollection&) = delete;

  Integer Count() const { return fSlots.Table().Count(); }

  std::vector<ItemType> ToArray() const {
    std::vector<ItemType> items;
    items.reserve(size_t(Count()));
    for (const ItemType& item : *this) items.push_back(item);
    return items;
  }

  class TEnumerator {
   public:
    explicit TEnumerator(const TZtHashDictionary<K, V>& table) : fSlots(table) {}
    bool MoveNext() {
      fIndex = fSlots.Next(fIndex);
      return fIndex < fSlots.Table().SlotCount();
    }
    ItemType Current() const {
      if (!fSlots.Table().SlotUsed(fIndex)) return ItemType{};
      return Item(fSlots.Table(), fIndex);
    }

   private:
    TZtHashSlots<K, V> fSlots;
    Integer fIndex = -1;
  };
  std::unique_ptr<TEnumerator> GetEnumerator() const {
    return std::make_unique<TEnumerator>(fSlots.Table());
  }

  class iterator {
   public:
    iterator(TZtHashSlots<K, V> slots, Integer index) : fSlots(slots), fIndex(index) {}
    const ItemType& operator*() const { return Item(fSlots.Table(), fIndex); }
    iterator& operator++() {
      fIndex = fSlots.Next(fIndex);
      return *this;
    }
    bool operator!=(const iterator& other) const { return fIndex != other.fIndex; }

   private:
    TZtHashSlots<K, V> fSlots;
    Integer fIndex;
  };
  iterator begin() const { return iterator(fSlots, fSlots.Next(-1)); }
  iterator end() const { return iterator(fSlots, fSlots.Table().SlotCount()); }

 private:
  static const ItemType& Item(const TZtHashDictionary<K, V>& table, Integer index) {
    if constexpr (Project == 0) {
      return table.SlotKey(index);
    } else {
      return table.SlotValue(index);
    }
  }

  TZtHashSlots<K, V> fSlots;
};

template <class K, class V>
class TZtDictionaryKeys : public TZtDictionaryCollection<K, V, 0> {
  using TZtDictionaryCollection<K, V, 0>::TZtDictionaryCollection;
};

template <class K, class V>
class TZtDictionaryValues : public TZtDictionaryCollection<K, V, 1> {
  using TZtDictionaryCollection<K, V, 1>::TZtDictionaryCollection;
};

template <class K, class V>
class TZtHashDictionary {
 public:
  using TPairType = TZtKeyValuePair<K, V>;

  // Room for `capacity` pairs before the first growth; a negative capacity
  // raises EArgumentOutOfRangeException. Without a comparer keys use the
  // default equality of K.
  TZtHashDictionary(IPtr<IEqualityComparer<K>> comparer, Integer capacity)
      : fComparer(std::move(comparer)), fKeys(*this), fValues(*this) {
    if (capacity < 0) ZtRaiseArgumentOutOfRange();
    Resize(SlotsFor(capacity));
  }
  TZtHashDictionary(const TZtHashDictionary&) = delete;
  TZtHashDictionary& operator=(const TZtHashDictionary&) = delete;

  Integer Count() const { return fCount; }
  // Slots in the array: 0 or a power of two, at least 4/3 of the count.
  Integer SlotCount() const { return Integer(fSlots.size()); }
  bool SlotUsed(Integer i) const { return i >= 0 && i < SlotCount() && fSlots[size_t(i)].Hash != kFree; }
  const K& SlotKey(Integer i) const { return fSlots[size_t(i)].Key; }
  const V& SlotValue(Integer i) const { return fSlots[size_t(i)].Value; }

  // A key already present raises EListError "Duplicates not allowed".
  void Add(const K& key, const V& value) {
    const Integer hash = HashOf(key);
    if (Find(key, hash) >= 0) throw EListError(String(SGenericDuplicateItem));
    Insert(key, value, hash);
  }

  void AddOrSetValue(const K& key, const V& value) {
    const Integer hash = HashOf(key);
    const Integer i = Find(key, hash);
    if (i < 0) return Insert(key, value, hash);
    [[maybe_unused]] V old = std::exchange(fSlots[size_t(i)].Value, value);  // released afterwards
  }

  void Remove(const K& key) {
    const Integer i = Find(key, HashOf(key));
    if (i >= 0) TakeOut(i);
  }

  // The stored pair, or the given key with the default value.
  TPairType ExtractPair(const K& key) {
    const Integer i = Find(key, HashOf(key));
    if (i < 0) return {key, V{}};
    TSlot slot = TakeOut(i);
    return {std::move(slot.Key), std::move(slot.Value)};
  }

  bool TryGetValue(const K& key, V& value) const {
    const Integer i = Find(key, HashOf(key));
    value = i >= 0 ? fSlots[size_t(i)].Value : V{};
    return i >= 0;
  }

  bool ContainsKey(const K& key) const { return Find(key, HashOf(key)) >= 0; }

  bool ContainsValue(const V& value) const {
    for (const TSlot& slot : fSlots)
      if (slot.Hash != kFree && TZtEqualityTraits<V>::Equal(slot.Value, value)) return true;
    return false;
  }

  // An absent key raises EListError "Item not found".
  const V& GetItem(const K& key) const {
    const Integer i = Find(key, HashOf(key));
    if (i < 0) throw EListError(String(SGenericItemNotFound));
    return fSlots[size_t(i)].Value;
  }

  void SetItem(const K& key, const V& value) {
    const Integer i = Find(key, HashOf(key));
    if (i < 0) throw EListError(String(SGenericItemNotFound));
    [[maybe_unused]] V old = std::exchange(fSlots[size_t(i)].Value, value);
  }

  // Drops every pair and the array.
  void Clear() {
    std::vector<TSlot> old;
    old.swap(fSlots);
    fCount = 0;
    fGrowThreshold = 0;
  }

  // Shrinks the array to the least that holds the count.
  void TrimExcess() { Resize(SlotsFor(fCount)); }

  TZtDictionaryKeys<K, V>& Keys() { return fKeys; }
  TZtDictionaryValues<K, V>& Values() { return fValues; }

 private:
  static constexpr Integer kFree = -1;
  static constexpr Integer kMaxSlots = Integer(1) << 30;

  struct TSlot {
    Integer Hash = kFree;  // the key's hash code, or kFree
    K Key{};
    V Value{};
  };

  // The least power of two (at least 4) whose three quarters hold `count`.
  static Integer SlotsFor(Integer count) {
    if (count == 0) return 0;
    Int64 slots = 4;
    while (slots * 3 / 4 < count) slots *= 2;
    if (slots > kMaxSlots) ZtRaiseListOutOfMemory();
    return Integer(slots);
  }

  Integer HashOf(const K& key) const {
    return (fComparer ? fComparer->GetHashCode(key) : TZtEqualityTraits<K>::Hash(key)) & 0x7FFFFFFF;
  }
  bool Equal(const K& a, const K& b) const {
    return fComparer ? fComparer->Equals(a, b) : TZtEqualityTraits<K>::Equal(a, b);
  }

  Integer Find(const K& key, Integer hash) const {
    if (fSlots.empty()) return -1;
    const Integer mask = SlotCount() - 1;
    for (Integer i = hash & mask;; i = (i + 1) & mask) {
      const TSlot& slot = fSlots[size_t(i)];
      if (slot.Hash == kFree) return -1;
      if (slot.Hash == hash && Equal(slot.Key, key)) return i;
    }
  }

  // Key and value arrive as copies: growing may move the caller's own
  // arguments when they come from this table.
  void Insert(K key, V value, Integer hash) {
    if (fCount >= fGrowThreshold) {
      if (SlotCount() >= kMaxSlots) ZtRaiseListOutOfMemory();
      Resize(fSlots.empty() ? 4 : SlotCount() * 2);
    }
    const Integer mask = SlotCount() - 1;
    Integer i = hash & mask;
    while (fSlots[size_t(i)].Hash != kFree) i = (i + 1) & mask;
    fSlots[size_t(i)] = TSlot{hash, std::move(key), std::move(value)};
    ++fCount;
  }

  // Removes the entry at `gap` and shifts back each following entry of the
  // run that may take its place (its home slot is not cyclically within
  // (gap, j]). The entry is handed back, to be released once the table is
  // whole again.
  TSlot TakeOut(Integer gap) {
    TSlot removed = std::move(fSlots[size_t(gap)]);
    const Integer mask = SlotCount() - 1;
    for (Integer j = (gap + 1) & mask; fSlots[size_t(j)].Hash != kFree; j = (j + 1) & mask) {
      const Integer home = fSlots[size_t(j)].Hash & mask;
      const bool staysAfterGap = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
      if (!staysAfterGap) {
        fSlots[size_t(gap)] = std::move(fSlots[size_t(j)]);
        gap = j;
      }
    }
    fSlots[size_t(gap)] = TSlot{};
    --fCount;
    return removed;
  }

  void Resize(Integer slots) {
    std::vector<TSlot> old(static_cast<size_t>(slots));
    old.swap(fSlots);
    fGrowThreshold = slots * 3 / 4;
    const Integer mask = slots - 1;
    for (TSlot& slot : old) {
      if (slot.Hash == kFree) continue;
      Integer i = slot.Hash & mask;
      while (fSlots[size_t(i)].Hash != kFree) i = (i + 1) & mask;
      fSlots[size_t(i)] = std::move(slot);
    }
  }

  std::vector<TSlot> fSlots;
  Integer fCount = 0;
  Integer fGrowThreshold = 0;
  IPtr<IEqualityComparer<K>> fComparer;
  TZtDictionaryKeys<K, V> fKeys;
  TZtDictionaryValues<K, V> fValues;
};

// ---------------------------------------------------------------------------
// TZtDictionary: the framework's dictionary, forwarding every operation to
// its inner hash table. The key-taking operations are virtual, so that a
// derived dictionary (the case-insensitive one) can convert keys.

template <class K, class V>
class TZtDictionary : public TInterfacedObject, public virtual IZtDictionary<K, V> {
 public:
  using inherited = TInterfacedObject;
  using TPairType = TZtKeyValuePair<K, V>;
  using TInternalDictionary = TZtHashDictionary<K, V>;

  // No comparer selects the default equality of K. A negative capacity
  // raises EArgumentOutOfRangeException when the inner table is created.
  TZtDictionary(IPtr<IEqualityComparer<K>> comparer, Integer capacity)
      : fComparer(std::move(comparer)), fCapacity(capacity) {}
  ZT_INTERFACE_TABLE(inherited, IZtDictionary<K, V>)

  // Creates the inner table once the object is complete, so that a derived
  // class's CreateInternalDictionary takes effect.
  void AfterConstruction() override {
    fInternalDictionary = CreateInternalDictionary(std::move(fComparer), fCapacity);
    inherited::AfterConstruction();
  }

  Integer Count() { return GetCount(); }
  TZtDictionaryKeys<K, V>& Keys() { return GetKeys(); }
  TZtDictionaryValues<K, V>& Values() { return GetValues(); }

  // IZtDictionary
  void Add(const K& key, const V& value) override { fInternalDictionary->Add(key, value); }
  void Remove(const K& key) override { fInternalDictionary->Remove(key); }
  TPairType ExtractPair(const K& key) override { return fInternalDictionary->ExtractPair(key); }
  void Clear() override { fInternalDictionary->Clear(); }
  void TrimExcess() override { fInternalDictionary->TrimExcess(); }
  bool TryGetValue(const K& key, V& value) override {
    return fInternalDictionary->TryGetValue(key, value);
  }
  void AddOrSetValue(const K& key, const V& value) override {
    fInternalDictionary->AddOrSetValue(key, value);
  }
  bool ContainsKey(const K& key) override { return fInternalDictionary->ContainsKey(key); }
  bool ContainsValue(const V& value) override { return fInternalDictionary->ContainsValue(value); }
  std::unique_ptr<TZtDictionaryEnumerator<K, V>> GetEnumerator() override {
    return std::make_unique<TZtDictionaryEnumerator<K, V>>(
        *fInternalDictionary, IPtr<IInterface>(static_cast<IInterface*>(this)));
  }
  V GetItem(const K& key) override { return fInternalDictionary->GetItem(key); }
  void SetItem(const K& key, const V& value) override { fInternalDictionary->SetItem(key, value); }
  Integer GetCount() override { return fInternalDictionary->Count(); }
  TZtDictionaryKeys<K, V>& GetKeys() override { return fInternalDictionary->Keys(); }
  TZtDictionaryValues<K, V>& GetValues() override { return fInternalDictionary->Values(); }

 protected:
  virtual std::unique_ptr<TInternalDictionary> CreateInternalDictionary(
      IPtr<IEqualityComparer<K>> comparer, Integer capacity) {
    return std::make_unique<TInternalDictionary>(std::move(comparer), capacity);
  }

  TInternalDictionary& InternalDictionary() { return *fInternalDictionary; }

 private:
  std::unique_ptr<TInternalDictionary> fInternalDictionary;
  IPtr<IEqualityComparer<K>> fComparer;  // until the inner table takes it
  Integer fCapacity;
};

// ---------------------------------------------------------------------------
// TZtHashSet: distinct elements as the keys of an inner table (values unused).
// `fLock` counts the live enumerators handed out by GetEnumerator; while it
// is not 0, Add, Remove (value) and Clear raise the iteration assertion.

inline constexpr char16_t SZtChangeDuringIteration[] =
    u"Nie je možné meniť položky v priebehu iterácie.\r\n"
    u"Bolo nájdené problematické miesto v programe.\r\n\r\n"
    u"Prosím, zavolajte na zákaznícku podporu a povedzte jej, pri akej operácii došlo k tejto "
    u"chybe.\r\n\r\n"
    u"Zobrazenie tejto chyby súvisí s úpravou vykonanou v Bug (id=69133), ktorá zabezpečuje "
    u"konzistenciu dát priebehu iterácie.";

// The iteration assertion and the enumerator's own assertion name the unit's
// source at the fixed lines that support staff know them by.
inline constexpr char kZtCollectionsSource[] = "uGenericsCollections.h";
inline constexpr int kZtHashSetAddLine = 1789;
inline constexpr int kZtHashSetClearLine = 1795;
inline constexpr int kZtHashSetRemoveLine = 1844;
inline constexpr int kZtHashSetEnumeratorLine = 1891;

template <class T>
class TZtHashSet : public TInterfacedObject, public virtual IZtHashSet<T> {
 public:
  using inherited = TInterfacedObject;
  using TInternalDictionary = TZtHashDictionary<T, Integer>;
  using TKeyEnumerator = typename TZtDictionaryKeys<T, Integer>::TEnumerator;
  using TEnumeratorDestroy = TMethod<void()>;

  // The enumerator handed out by GetEnumerator. It owns the inner key
  // enumerator, calls its destroy procedure once when it goes (swallowing
  // any error, so releasing it never fails), and keeps its set alive
  // meanwhile, so the set's counter is always there to update.
  class TEnumerator : public TInterfacedObject, public virtual IEnumerator<T> {
   public:
    // An unassigned destroy procedure is an assertion failure.
    TEnumerator(std::unique_ptr<TKeyEnumerator> e, TEnumeratorDestroy onEnumeratorDestroy,
                IPtr<IInterface> set)
        : fEnum(std::move(e)), fOnEnumeratorDestroy(onEnumeratorDestroy), fSet(std::move(set)) {
      if (!fOnEnumeratorDestroy) AssertFailed({}, kZtCollectionsSource, kZtHashSetEnumeratorLine);
    }
    ~TEnumerator() override {
      fEnum.reset();
      try {
        fOnEnumeratorDestroy();
      } catch (...) {
      }
    }
    ZT_INTERFACE_TABLE(TInterfacedObject, IEnumerator<T>)

    bool MoveNext() override { return fEnum->MoveNext(); }
    T GetCurrent() override { return fEnum->Current(); }

   private:
    std::unique_ptr<TKeyEnumerator> fEnum;
    TEnumeratorDestroy fOnEnumeratorDestroy;
    IPtr<IInterface> fSet;
  };

  // A negative capacity raises EArgumentOutOfRangeException.
  explicit TZtHashSet(Integer capacity)
      : fDict(std::make_unique<TInternalDictionary>(nullptr, capacity)) {}
  ZT_INTERFACE_TABLE(inherited, IZtHashSet<T>)

  Integer Count() { return GetCount(); }

  // IZtHashSet
  void Add(const T& value) override {
    CheckNotIterating(kZtHashSetAddLine);
    fDict->AddOrSetValue(value, 0);
  }

  void Remove(const T& value) override {
    CheckNotIterating(kZtHashSetRemoveLine);
    fDict->Remove(value);
  }

  // Asks about each element of a snapshot and removes those it answers true
  // for (which fails while an enumerator is alive).
  void Remove(const std::function<bool(const T&)>& when) override {
    for (const T& item : ToArray())
      if (when(item)) Remove(item);
  }

  // Calls `proc` for each element of a snapshot; `proc` may change the set.
  void Each(const std::function<void(const T&)>& proc) override {
    for (const T& item : ToArray()) proc(item);
  }

  bool Contains(const T& value) override { return fDict->ContainsKey(value); }

  Integer Contains(IZtHashSet<T>* values) override {
    if (!values) return 0;
    Integer found = 0;
    IPtr<IEnumerator<T>> e = values->GetEnumerator();
    while (e->MoveNext())
      if (Contains(e->GetCurrent())) ++found;
    return found;
  }

  void Clear() override {
    CheckNotIterating(kZtHashSetClearLine);
    fDict->Clear();
  }

  Integer GetCount() override { return fDict->Count(); }

  IPtr<IEnumerator<T>> GetEnumerator() override {
    IPtr<IEnumerator<T>> e = NewObject<TEnumerator>(
        fDict->Keys().GetEnumerator(), MethodOf<&TZtHashSet::EnumeratorDestroyed>(this),
        IPtr<IInterface>(static_cast<IInterface*>(this)));
    ++fLock;
    return e;
  }

  std::vector<T> ToArray() override { return fDict->Keys().ToArray(); }

 private:
  void CheckNotIterating(int line) const {
    if (fLock != 0) AssertFailed(SZtChangeDuringIteration, kZtCollectionsSource, line);
  }
  void EnumeratorDestroyed() { --fLock; }

  std::unique_ptr<TInternalDictionary> fDict;
  Integer fLock = 0;
};

}  // namespace zt
