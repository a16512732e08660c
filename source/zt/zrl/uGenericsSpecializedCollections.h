// The collection classes with a fixed element type or a fixed key treatment:
// the control, notify-event and bookmark lists and the case-insensitive
// dictionary. Callers create them through `CFxSpecializedCollectionsFactory`
// and use them through their interfaces; like every plain container they
// serve one thread at a time.
#pragma once

#include "zt/zrl/iGenericsSpecializedCollections.h"
#include "zt/zrl/uGenericsCollections.h"

namespace zt {

// ---------------------------------------------------------------------------
// Specialised lists

class TZtControlList : public TZtList<vcl::TControl*>, public virtual IZtControlList {
 public:
  using inherited = TZtList<vcl::TControl*>;
  ZT_INTERFACE_TABLE(inherited, IZtControlList)
};

class TZtNotifyEventList : public TZtList<TNotifyEvent>, public virtual IZtNotifyEventList {
 public:
  using inherited = TZtList<TNotifyEvent>;
  ZT_INTERFACE_TABLE(inherited, IZtNotifyEventList)

  // Orders handlers by code address, then by target object, both compared
  // as signed 64-bit numbers; equal code and target give 0.
  class TZtComparer : public TInterfacedObject, public virtual IComparer<TNotifyEvent> {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IComparer<TNotifyEvent>)
    // A new comparer on every call.
    static IPtr<IComparer<TNotifyEvent>> New();
    Integer Compare(const TNotifyEvent& left, const TNotifyEvent& right) override;
  };

 protected:
  IPtr<IComparer<TNotifyEvent>> GetComparer() override { return TZtComparer::New(); }
};

class TZtBookmarkList : public TZtList<TZtBookmark>, public virtual IZtBookmarkList {
 public:
  using inherited = TZtList<TZtBookmark>;
  ZT_INTERFACE_TABLE(inherited, IZtBookmarkList)
};

// ---------------------------------------------------------------------------
// Case-insensitive dictionary: every key is upper-cased before it reaches the
// inner dictionary, so keys are stored, enumerated and extracted upper-cased.
// Values are untouched (ContainsValue compares them as they are).

// The key conversion of the case-insensitive containers: the platform's
// locale-aware upper case.
String ZtUpperCaseKey(const String& key);

template <class V>
class TZtCaseInsensitiveDictionary : public TZtDictionary<String, V> {
 public:
  using inherited = TZtDictionary<String, V>;
  using TPairType = typename inherited::TPairType;

  TZtCaseInsensitiveDictionary() : inherited(nullptr, 0) {}

  V GetItem(const String& key) override { return inherited::GetItem(UpperCaseKey(key)); }
  void SetItem(const String& key, const V& value) override {
    inherited::SetItem(UpperCaseKey(key), value);
  }
  void Add(const String& key, const V& value) override { inherited::Add(UpperCaseKey(key), value); }
  void Remove(const String& key) override { inherited::Remove(UpperCaseKey(key)); }
  TPairType ExtractPair(const String& key) override {
    return inherited::ExtractPair(UpperCaseKey(key));
  }
  bool TryGetValue(const String& key, V& value) override {
    return inherited::TryGetValue(UpperCaseKey(key), value);
  }
  void AddOrSetValue(const String& key, const V& value) override {
    inherited::AddOrSetValue(UpperCaseKey(key), value);
  }
  bool ContainsKey(const String& key) override { return inherited::ContainsKey(UpperCaseKey(key)); }

 protected:
  static String UpperCaseKey(const String& key) { return ZtUpperCaseKey(key); }
};

}  // namespace zt

// The string lists with a fixed data type belong to this unit as well.
#include "zt/zrl/uGenericsSpecializedStrings.h"
