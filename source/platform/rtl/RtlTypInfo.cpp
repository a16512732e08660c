// The platform's run-time type information for published properties.
#include "platform/rtl/RtlTypInfo.h"

#include <map>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

// ---------------------------------------------------------------------------
// Type descriptions

TTypeInfo MakeEnumTypeInfo(String name, std::initializer_list<const Char*> names, Int64 minValue) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = std::move(name);
  for (const Char* n : names) info.EnumNames.emplace_back(n);
  info.MinValue = minValue;
  // The names stand for consecutive values from `minValue`: with `minValue` 1 and three names the
  // range is 1..3. With no names the maximum falls one below the minimum, so the range check in
  // `GetEnumName` refuses every value.
  info.MaxValue = minValue + Int64(info.EnumNames.size()) - 1;
  return info;
}

TTypeInfo MakeSetTypeInfo(String name, PTypeInfo elementType) {
  TTypeInfo info;
  info.Kind = tkSet;
  info.Name = std::move(name);
  // Only the pointer is kept, so the element's description must live as long as this one.
  info.CompType = elementType;
  return info;
}

PTypeInfo TypeInfoTDateTime() {
  // One object for the whole process: `GetPropValue` and `SetPropValue` recognise a date property
  // by this address, not by the name, so a second description called TDateTime would be treated as
  // a plain float.
  static const TTypeInfo info = detail::SimpleTypeInfo(tkFloat, u"TDateTime");
  return &info;
}

void RaiseInvalidPropertyValue() { throw EPropertyConvertError(SInvalidPropertyValue); }

namespace detail {

TTypeInfo MakeOrdinalTypeInfo(TTypeKind kind, String name, Int64 minValue, Int64 maxValue) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = std::move(name);
  info.MinValue = minValue;
  info.MaxValue = maxValue;
  return info;
}

PTypeInfo BooleanTypeInfo() {
  // `IsBoolean` compares with this object's address. The order of the names matters: False gets 0
  // and True gets 1.
  static const TTypeInfo info = MakeEnumTypeInfo(u"Boolean", {u"False", u"True"});
  return &info;
}

}  // namespace detail

String GetEnumName(PTypeInfo typeInfo, Integer value) {
  if (!typeInfo) return {};
  switch (typeInfo->Kind) {
    case tkEnumeration:
      // This test also guards the index below. With a range of 1..3, value 3 reads name 2, while 0
      // and 4 give an empty string instead of reading outside the vector.
      if (value < typeInfo->MinValue || value > typeInfo->MaxValue) return {};
      return typeInfo->EnumNames[size_t(value - typeInfo->MinValue)];
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
      // Plain ordinals have no names, so the number itself serves; a set over such a type is
      // written by `SetToString` as numbers, for example "1,3" for bits 1 and 3.
      return IntToStr(value);
    default:
      return {};
  }
}

Integer GetEnumValue(PTypeInfo typeInfo, StringView name) {
  // -1 stands for a null type, any kind but an enumeration, and an unknown name alike. The search
  // ignores case and the first match wins.
  if (!typeInfo || typeInfo->Kind != tkEnumeration) return -1;
  for (size_t i = 0; i < typeInfo->EnumNames.size(); ++i)
    if (SameText(typeInfo->EnumNames[i], name)) return Integer(typeInfo->MinValue + Int64(i));
  return -1;
}

namespace {

PTypeInfo ElementType(PTypeInfo setType) {
  // A type that is not a set is returned as it is, so the set functions also accept the element
  // type directly. Null stays null, for which `GetEnumName` gives empty names and `GetEnumValue`
  // gives -1.
  return setType && setType->Kind == tkSet ? setType->CompType : setType;
}

}  // namespace

String SetToString(PTypeInfo setType, Int64 value, bool brackets) {
  const PTypeInfo element = ElementType(setType);
  String out;
  for (int bit = 0; bit < 64; ++bit) {
    // The bit number is the element's ordinal value. For names A, B, C from 0, the value 5 has
    // bits 0 and 2 and gives "A,C". The shift is done unsigned so that bit 63 can be tested as
    // well.
    if ((UInt64(value) & (UInt64(1) << bit)) == 0) continue;
    const String name = GetEnumName(element, bit);
    // A bit without a name is left out of the text, so the text need not carry the whole mask.
    if (name.empty()) continue;
    if (!out.empty()) out += u',';
    out += name;
  }
  return brackets ? u"[" + out + u"]" : out;
}

Int64 StringToSet(PTypeInfo setType, StringView value) {
  const PTypeInfo element = ElementType(setType);
  String text = Trim(value);
  // Each bracket is optional and removed on its own; blanks inside them are trimmed later, item by
  // item.
  if (!text.empty() && text.front() == u'[') text.erase(0, 1);
  if (!text.empty() && text.back() == u']') text.pop_back();
  UInt64 result = 0;
  size_t start = 0;
  // With `<=` the loop also takes the empty piece at the very end, which is skipped like any other
  // empty piece. "A,C" runs with `start` 0 and 2, then 4 ends it; an empty text runs once and
  // gives the empty set.
  while (start <= text.size()) {
    size_t end = text.find(u',', start);
    if (end == String::npos) end = text.size();
    const String name = Trim(StringView(text).substr(start, end - start));
    if (!name.empty()) {
      const Integer v = GetEnumValue(element, name);
      // Besides unknown names (-1) this refuses values above 63, for which the shift below would
      // be undefined. The exception leaves before `SetSetProp` writes, so the property keeps its
      // old value.
      if (v < 0 || v > 63) throw EPropertyConvertError(Format(SInvalidPropertyElement, {name}));
      result |= UInt64(1) << v;
    }
    start = end + 1;
  }
  return Int64(result);
}

// ---------------------------------------------------------------------------
// The registry

namespace detail {

struct TPublishedClassRecord {
  const std::type_info* Type = nullptr;
  // The parent is kept as a type, not as a record, and looked up on each walk. It may therefore be
  // registered later than its descendant; while it is not registered, the chain ends here.
  const std::type_info* Parent = nullptr;
  TIsInstanceFunc IsInstance = nullptr;
  // Owned: property pointers stay valid until the class is unregistered.
  std::vector<std::unique_ptr<TPropInfo>> Properties;
  std::vector<std::shared_ptr<TCustomAttribute>> Attributes;
  // Held by pointer so that a `PMethodInfo` handed out stays valid when the vector grows.
  std::vector<std::unique_ptr<TMethodInfo>> Methods;
};

}  // namespace detail

namespace {

using detail::TPublishedClassRecord;

struct TRegistry {
  // Guards both maps and the contents of the records: shared for lookups, exclusive for changes.
  // It is not recursive, so functions that take it themselves, such as `RecordOf`, `FindProp` and
  // `PropList`, must not be called while it is held.
  std::shared_mutex Lock;
  std::unordered_map<std::type_index, std::unique_ptr<TPublishedClassRecord>> Classes;
  // Dynamic class -> the record that serves it (nullptr: none); emptied on
  // every registration change.
  std::unordered_map<std::type_index, const TPublishedClassRecord*> Resolved;
};

TRegistry& Registry() {
  // Built on first use, so a class can be registered from the static initialiser of another unit,
  // whatever the order in which units start.
  static TRegistry registry;
  return registry;
}

// Callers hold the lock (shared or exclusive).
const TPublishedClassRecord* FindRecord(TRegistry& r, const std::type_info& cls) {
  // Exact type only; the fallback to an ancestor's record is the work of `RecordOf`.
  auto it = r.Classes.find(std::type_index(cls));
  return it == r.Classes.end() ? nullptr : it->second.get();
}

const TPublishedClassRecord* ParentRecord(TRegistry& r, const TPublishedClassRecord* rec) {
  return rec->Parent ? FindRecord(r, *rec->Parent) : nullptr;
}

int Depth(TRegistry& r, const TPublishedClassRecord* rec) {
  int depth = 0;
  // Counts registered ancestors: for C below B below A, C has depth 2 and A has 0. The limit of
  // 1000, used in the other walks too, ends the loop should parent links ever form a circle.
  for (auto* p = ParentRecord(r, rec); p && depth < 1000; p = ParentRecord(r, p)) ++depth;
  return depth;
}

// The record serving an object's dynamic class.
const TPublishedClassRecord* RecordOf(TRegistry& r, const TObject* instance) {
  // Must come first: `typeid` on a dereferenced null pointer throws.
  if (!instance) return nullptr;
  const std::type_index dynamicType(typeid(*instance));
  {
    std::shared_lock lock(r.Lock);
    // A record of the object's own class wins at once and needs no cache entry.
    if (auto* rec = FindRecord(r, typeid(*instance))) return rec;
    auto it = r.Resolved.find(dynamicType);
    // A cached null is an answer too: a class known to have no record is not searched for again.
    if (it != r.Resolved.end()) return it->second;
  }
  // A shared lock cannot be turned into an exclusive one, so the block above has released it
  // first. The registry may have changed in between; that does no harm, because the scan reads the
  // current state from the start.
  std::unique_lock lock(r.Lock);
  const TPublishedClassRecord* best = nullptr;
  int bestDepth = -1;
  for (auto& [type, rec] : r.Classes) {
    if (!rec->IsInstance(instance)) continue;
    const int depth = Depth(r, rec.get());
    // The most derived registered class wins. If A (depth 0) and B below it (depth 1) are
    // registered, an object of an unregistered descendant of B matches both and gets B. Starting
    // from -1 lets a root record at depth 0 beat having none.
    if (depth > bestDepth) {
      best = rec.get();
      bestDepth = depth;
    }
  }
  r.Resolved[dynamicType] = best;
  return best;
}

PPropInfo FindProp(TRegistry& r, const TPublishedClassRecord* rec, StringView name) {
  std::shared_lock lock(r.Lock);
  int guard = 0;
  // The walk goes from the class up to its ancestors and stops at the first match, so a redeclared
  // property hides the inherited one. A null record gives null.
  for (; rec && guard < 1000; rec = ParentRecord(r, rec), ++guard)
    for (const auto& p : rec->Properties)
      if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

std::vector<PPropInfo> PropList(TRegistry& r, const TPublishedClassRecord* rec) {
  std::shared_lock lock(r.Lock);
  std::vector<const TPublishedClassRecord*> chain;
  for (; rec && chain.size() < 1000; rec = ParentRecord(r, rec)) chain.push_back(rec);
  std::vector<PPropInfo> list;
  // The chain was collected from the class upwards; walking it backwards lists the ancestors'
  // properties first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& p : (*it)->Properties) {
      // If A declares Left and Top and its descendant B declares Left and Width, the result is B's
      // Left, A's Top, B's Width: each name appears once.
      bool redeclared = false;
      for (auto& known : list) {
        if (SameText(known->Name, p->Name)) {
          known = p.get();  // the descendant's definition, at the ancestor's place
          redeclared = true;
          break;
        }
      }
      if (!redeclared) list.push_back(p.get());
    }
  }
  return list;
}

}  // namespace

namespace detail {

TPublishedClassRecord* RegisterClassRecord(const std::type_info& cls, const std::type_info* parent,
                                           TIsInstanceFunc isInstance) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  auto& slot = r.Classes[std::type_index(cls)];
  // Registering a class again starts from an empty record. The old one is destroyed here, and with
  // it every property and method pointer taken from it.
  slot = std::make_unique<TPublishedClassRecord>();
  slot->Type = &cls;
  slot->Parent = parent;
  slot->IsInstance = isInstance;
  // The new class may be a closer match for types already resolved, and cached pointers may refer
  // to the record just replaced.
  r.Resolved.clear();
  return slot.get();
}

TPropInfo* AddPropertyRecord(TPublishedClassRecord* record, TPropInfo info) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  // A name registered twice overwrites the entry in place: its position and address stay, so
  // pointers already handed out see the new definition. `Resolved` can stay, since the record
  // itself does not move.
  for (auto& p : record->Properties) {
    if (SameText(p->Name, info.Name)) {
      *p = std::move(info);
      return p.get();
    }
  }
  record->Properties.push_back(std::make_unique<TPropInfo>(std::move(info)));
  return record->Properties.back().get();
}

void SetPropertyDefault(TPropInfo* prop, TPropValue value) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  // The value must be of the same alternative that the property's getter returns (Int64 for
  // ordinals, for example); otherwise `SameValue` finds it different every time and the default
  // has no effect.
  prop->Default = std::move(value);
}

void SetPropertyStored(TPropInfo* prop, std::function<bool(TObject*)> stored) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  prop->Stored = std::move(stored);
}

void AddAttributeRecord(TPublishedClassRecord* record, std::shared_ptr<TCustomAttribute> attr) {
  // A null attribute is dropped, so the list holds no null entries.
  if (!attr) return;
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  record->Attributes.push_back(std::move(attr));
}

void AddMethodRecord(TPublishedClassRecord* record, TMethodInfo info) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  for (auto& m : record->Methods) {
    if (SameText(m->Name, info.Name)) {
      *m = std::move(info);
      return;
    }
  }
  record->Methods.push_back(std::make_unique<TMethodInfo>(std::move(info)));
}

}  // namespace detail

PMethodInfo FindPublishedMethod(const TObject* instance, StringView name) {
  TRegistry& r = Registry();
  // `RecordOf` takes the lock itself, and exclusively on a first lookup, so it has to finish
  // before the shared lock below is taken.
  const TPublishedClassRecord* rec = RecordOf(r, instance);
  std::shared_lock lock(r.Lock);
  int guard = 0;
  for (; rec && guard < 1000; rec = ParentRecord(r, rec), ++guard)
    for (const auto& m : rec->Methods)
      if (SameText(m->Name, name)) return m.get();
  return nullptr;
}

PMethodInfo FindPublishedMethodOf(TObject* instance, const TMethodValue& value) {
  if (value.IsEmpty()) return nullptr;
  TRegistry& r = Registry();
  const TPublishedClassRecord* rec = RecordOf(r, instance);
  std::vector<PMethodInfo> candidates;
  {
    std::shared_lock lock(r.Lock);
    int guard = 0;
    for (; rec && guard < 1000; rec = ParentRecord(r, rec), ++guard)
      for (const auto& m : rec->Methods)
        if (m->Code == value.Code) candidates.push_back(m.get());
  }
  // `Bind` runs after the lock is released, so it may use the registry without blocking itself.
  // Equal code alone is not enough: the method bound to this instance must equal the whole value.
  // Candidates are in order from the class upwards, so a descendant's entry is tried first.
  for (PMethodInfo m : candidates)
    if (m->Bind(instance) == value) return m;
  return nullptr;
}

void UnregisterPublishedClass(const std::type_info& cls) {
  TRegistry& r = Registry();
  std::unique_lock lock(r.Lock);
  // Destroys the record with its property and method descriptions, so pointers to them must no
  // longer be used. Objects of the class are then served by their closest ancestor still
  // registered, if any.
  r.Classes.erase(std::type_index(cls));
  r.Resolved.clear();
}

bool HasPublishedInfo(const TObject* instance) { return RecordOf(Registry(), instance) != nullptr; }

// Asks about exactly this class, while the overload for an instance also accepts a registered
// ancestor.
bool HasPublishedInfo(const std::type_info& cls) {
  TRegistry& r = Registry();
  std::shared_lock lock(r.Lock);
  return FindRecord(r, cls) != nullptr;
}

PPropInfo GetPropInfo(const TObject* instance, StringView name) {
  TRegistry& r = Registry();
  return FindProp(r, RecordOf(r, instance), name);
}

PPropInfo GetPropInfo(const std::type_info& cls, StringView name) {
  TRegistry& r = Registry();
  const TPublishedClassRecord* rec;
  {
    std::shared_lock lock(r.Lock);
    rec = FindRecord(r, cls);
  }
  // The lock is released before this call because `FindProp` takes it again. An unregistered class
  // arrives as null and gives null.
  return FindProp(r, rec, name);
}

std::vector<PPropInfo> GetPropList(const TObject* instance) {
  TRegistry& r = Registry();
  return PropList(r, RecordOf(r, instance));
}

std::vector<PPropInfo> GetPropList(const std::type_info& cls) {
  TRegistry& r = Registry();
  const TPublishedClassRecord* rec;
  {
    std::shared_lock lock(r.Lock);
    rec = FindRecord(r, cls);
  }
  return PropList(r, rec);
}

bool IsPublishedProp(const TObject* instance, StringView name) {
  return GetPropInfo(instance, name) != nullptr;
}

bool IsStoredProp(TObject* instance, PPropInfo prop) {
  if (!prop) throw EPropertyError(Format(SUnknownProperty, {StringView()}));
  // A property without a `Stored` function counts as stored.
  return !prop->Stored || prop->Stored(instance);
}

namespace {

// The value without a registered default that counts as the default.
bool IsNeutralValue(const TPropValue& value) {
  // Used when no default was registered: 0.0 (also -0.0), an empty string and null references
  // count as default. An ordinal does not, so an integer property holding 0 is reported as
  // differing from its default.
  return std::visit(
      [](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Int64>) return false;  // ordinal: no default
        else if constexpr (std::is_same_v<V, double>) return v == 0.0;
        else if constexpr (std::is_same_v<V, String>) return v.empty();
        else if constexpr (std::is_same_v<V, TObject*>) return v == nullptr;
        else if constexpr (std::is_same_v<V, TMethodValue>) return v.IsEmpty();
        else if constexpr (std::is_same_v<V, IPtr<IInterface>>) return !v;
        else return v.IsEmpty();  // Variant
      },
      value);
}

bool SameValue(const TPropValue& a, const TPropValue& b) {
  // Values of different alternatives are unequal; past this line `std::get` below cannot throw.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        const V& w = std::get<V>(b);
        // Variants must also agree in type: an integer 1 and a double 1 are different values here.
        if constexpr (std::is_same_v<V, Variant>) return v.VarType() == w.VarType() && v == w;
        else return v == w;
      },
      a);
}

}  // namespace

bool IsDefaultPropValue(TObject* instance, PPropInfo prop) {
  if (!prop) throw EPropertyError(Format(SUnknownProperty, {StringView()}));
  const TPropValue value = prop->Get(instance);
  if (prop->Default) return SameValue(value, *prop->Default);
  return IsNeutralValue(value);
}

std::vector<std::shared_ptr<TCustomAttribute>> GetClassAttributes(const std::type_info& cls) {
  TRegistry& r = Registry();
  std::shared_lock lock(r.Lock);
  const TPublishedClassRecord* rec = FindRecord(r, cls);
  if (!rec) return {};
  // Returns a copy sharing ownership, so the attributes outlive a later unregistration. Ancestors'
  // attributes are not included.
  return rec->Attributes;
}

// ---------------------------------------------------------------------------
// Typed access

namespace {

[[noreturn]] void InvalidType(PPropInfo prop) {
  throw EPropertyConvertError(Format(SInvalidPropertyType, {prop->PropType->Name}));
}

bool IsOrdinalKind(TTypeKind kind) {
  // These are the kinds whose values travel as Int64, so `GetOrdProp` gives an enumeration as its
  // number and a set as its bit mask.
  switch (kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
      return true;
    default:
      return false;
  }
}

bool IsStringKind(TTypeKind kind) {
  return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

void CheckProp(PPropInfo prop) {
  if (!prop) throw EPropertyError(Format(SUnknownProperty, {StringView()}));
}

void CheckKind(PPropInfo prop, bool ok) {
  // Null is refused first, since `InvalidType` reads the property's type for its message. The `ok`
  // argument is computed before this call, which is why callers guard against null in that
  // expression themselves.
  CheckProp(prop);
  if (!ok) InvalidType(prop);
}

void Write(TObject* instance, PPropInfo prop, TPropValue value) {
  // The typed setters and `SetPropValue` all end here, so a property without a setter is refused
  // in one place.
  if (!prop->Set) throw EPropertyError(SReadOnlyProperty);
  prop->Set(instance, value);
}

template <class T>
T Read(TObject* instance, PPropInfo prop) {
  // The caller must have checked the kind: `T` has to be the alternative the getter stores for it.
  const TPropValue v = prop->Get(instance);
  return detail::PropAlternative<T>(v);
}

bool IsBoolean(PPropInfo prop) { return prop->PropType == detail::BooleanTypeInfo(); }

}  // namespace

Int64 GetOrdProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, IsOrdinalKind(prop ? prop->PropType->Kind : tkUnknown));
  return Read<Int64>(instance, prop);
}

void SetOrdProp(TObject* instance, PPropInfo prop, Int64 value) {
  CheckKind(prop, IsOrdinalKind(prop ? prop->PropType->Kind : tkUnknown));
  Write(instance, prop, value);
}

String GetEnumProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkEnumeration);
  return GetEnumName(prop->PropType, Integer(Read<Int64>(instance, prop)));
}

void SetEnumProp(TObject* instance, PPropInfo prop, StringView value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkEnumeration);
  // The name is resolved before the write, so an unknown name raises and the property keeps its
  // value.
  const Integer v = GetEnumValue(prop->PropType, value);
  if (v < 0) throw EPropertyConvertError(Format(SInvalidPropertyElement, {value}));
  Write(instance, prop, Int64(v));
}

String GetSetProp(TObject* instance, PPropInfo prop, bool brackets) {
  CheckKind(prop, prop && prop->PropType->Kind == tkSet);
  return SetToString(prop->PropType, Read<Int64>(instance, prop), brackets);
}

void SetSetProp(TObject* instance, PPropInfo prop, StringView value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkSet);
  Write(instance, prop, StringToSet(prop->PropType, value));
}

double GetFloatProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkFloat);
  return Read<double>(instance, prop);
}

void SetFloatProp(TObject* instance, PPropInfo prop, double value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkFloat);
  Write(instance, prop, value);
}

String GetStrProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && IsStringKind(prop->PropType->Kind));
  return Read<String>(instance, prop);
}

void SetStrProp(TObject* instance, PPropInfo prop, StringView value) {
  CheckKind(prop, prop && IsStringKind(prop->PropType->Kind));
  // The view is copied into a String of its own, the alternative that string properties carry.
  Write(instance, prop, String(value));
}

TObject* GetObjectProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkClass);
  return Read<TObject*>(instance, prop);
}

void SetObjectProp(TObject* instance, PPropInfo prop, TObject* value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkClass);
  Write(instance, prop, value);
}

TMethodValue GetMethodProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkMethod);
  return Read<TMethodValue>(instance, prop);
}

void SetMethodProp(TObject* instance, PPropInfo prop, const TMethodValue& value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkMethod);
  Write(instance, prop, value);
}

IPtr<IInterface> GetInterfaceProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkInterface);
  return Read<IPtr<IInterface>>(instance, prop);
}

void SetInterfaceProp(TObject* instance, PPropInfo prop, IInterface* value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkInterface);
  Write(instance, prop, IPtr<IInterface>(value));
}

Variant GetVariantProp(TObject* instance, PPropInfo prop) {
  CheckKind(prop, prop && prop->PropType->Kind == tkVariant);
  return Read<Variant>(instance, prop);
}

void SetVariantProp(TObject* instance, PPropInfo prop, const Variant& value) {
  CheckKind(prop, prop && prop->PropType->Kind == tkVariant);
  Write(instance, prop, value);
}

namespace {

PPropInfo RequireProp(TObject* instance, StringView name) {
  PPropInfo prop = GetPropInfo(instance, name);
  // The message carries the name asked for. Past this call `GetPropValue` and `SetPropValue` can
  // read the property's type without a null check.
  if (!prop) throw EPropertyError(Format(SUnknownProperty, {name}));
  return prop;
}

bool IsTextVariant(const Variant& v) {
  return v.VarType() == varUString || v.VarType() == varOleStr || v.VarType() == varString;
}

}  // namespace

Variant GetPropValue(TObject* instance, StringView name, bool preferStrings) {
  PPropInfo prop = RequireProp(instance, name);
  switch (prop->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
      return Variant(Integer(Read<Int64>(instance, prop)));
    case tkEnumeration: {
      const Int64 v = Read<Int64>(instance, prop);
      // Tested before `preferStrings`, so a Boolean comes back as a Boolean variant even when
      // names are preferred.
      if (IsBoolean(prop)) return Variant(v != 0);
      if (preferStrings) return Variant(GetEnumName(prop->PropType, Integer(v)));
      return Variant(Integer(v));
    }
    case tkSet: {
      const Int64 v = Read<Int64>(instance, prop);
      if (preferStrings) return Variant(SetToString(prop->PropType, v));
      return Variant(Integer(v));
    }
    case tkInt64:
      return Variant(static_cast<long long>(Read<Int64>(instance, prop)));
    case tkFloat: {
      const double v = Read<double>(instance, prop);
      if (prop->PropType == TypeInfoTDateTime()) return Variant::FromDate(v);
      return Variant(v);
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return Variant(Read<String>(instance, prop));
    case tkVariant:
      return Read<Variant>(instance, prop);
    case tkInterface:
      return Variant(Read<IPtr<IInterface>>(instance, prop));
    case tkClass:
      // The object's address as a number, without any ownership. There is no way back:
      // `SetPropValue` has no class case and raises for one.
      return Variant(static_cast<long long>(reinterpret_cast<NativeInt>(Read<TObject*>(instance, prop))));
    default:
      InvalidType(prop);
  }
}

void SetPropValue(TObject* instance, StringView name, const Variant& value) {
  PPropInfo prop = RequireProp(instance, name);
  switch (prop->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
      Write(instance, prop, Int64(value.AsInteger()));
      return;
    case tkEnumeration: {
      // Comes before the text case, so a text given for a Boolean is converted by the variant and
      // not matched against the enumeration's names.
      if (IsBoolean(prop)) {
        Write(instance, prop, Int64(value.AsBoolean() ? 1 : 0));
        return;
      }
      if (IsTextVariant(value)) {
        SetEnumProp(instance, prop, value.AsString());
        return;
      }
      const Integer v = value.AsInteger();
      // Numbers are checked against the declared range before the write: for an enumeration of
      // 0..2, the value 3 raises and the setter is not called.
      if (v < prop->PropType->MinValue || v > prop->PropType->MaxValue) RaiseInvalidPropertyValue();
      Write(instance, prop, Int64(v));
      return;
    }
    case tkSet:
      // Text is read as a list of element names; anything else is taken as the bit mask itself, so
      // 5 sets elements 0 and 2.
      if (IsTextVariant(value)) {
        SetSetProp(instance, prop, value.AsString());
      } else {
        Write(instance, prop, Int64(value.AsInteger()));
      }
      return;
    case tkInt64:
      Write(instance, prop, value.AsInt64());
      return;
    case tkFloat:
      Write(instance, prop, prop->PropType == TypeInfoTDateTime() ? value.AsDate() : value.AsDouble());
      return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      Write(instance, prop, value.AsString());
      return;
    case tkVariant:
      Write(instance, prop, value);
      return;
    case tkInterface:
      Write(instance, prop, value.AsInterface());
      return;
    default:
      // Class and method properties end here; they are written through `SetObjectProp` and
      // `SetMethodProp`.
      InvalidType(prop);
  }
}

}  // namespace rtl
