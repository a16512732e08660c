// The platform's run-time type information for published properties,
// rebuilt as registration tables: C++ has no published section, so a class
// that wants its properties found by name registers them once.
//
// What it holds:
// - Type descriptions (`TTypeInfo`): kind, name, and for enumerations their
//   identifiers, for sets their element type. `TypeInfo<T>()` gives one for
//   the scalar types, strings, variants, object pointers, events and
//   interfaces; an enumeration gets its identifiers with
//   `RTL_ENUM_TYPEINFO(Type, u"first", u"second", ...)`, written in the
//   enumeration's own namespace.
// - Published classes: per class its parent class, its published properties
//   (name, type, a getter and an optional setter as function objects, a
//   default value and a "stored" predicate) and its attributes (objects of
//   `TCustomAttribute` descendants). Register with
//   `RegisterPublishedClass<C, Parent>().Property(...).Default(...)
//   .Stored(...).Attribute(...)`, typically from a unit initialiser;
//   `Default` and `Stored` apply to the property registered just before.
//   Registering a class again replaces its table. The registry may be read
//   from any thread.
//
// Default and stored: a component stream writes a property only when it is
// stored for the object (`IsStoredProp`: the predicate, true without one)
// and its value is not the default (`IsDefaultPropValue`). Without a
// registered default an ordinal value is never the default, and a float 0,
// an empty string, nil object or interface, empty event and unassigned
// variant are.
//
// Lookups: an object's class is its dynamic class when that is registered;
// otherwise the most derived registered class the object belongs to (by the
// registered parent chain), so a descendant without a table of its own
// shows its ancestor's properties. A property is found by name, ignoring the
// case of A-Z, in the class's own table first, then up the parent chain.
// Attributes are those registered on the class itself, not its ancestors'.
//
// Errors: a property that does not exist where one is required raises
// EPropertyError "Property %s does not exist"; writing a property without a
// setter EPropertyError "Property is read-only"; reading or writing a
// property through the routine of another kind EPropertyConvertError
// "Invalid property type: %s"; an enumeration or set identifier that the
// type lacks EPropertyConvertError "Invalid property element: %s". Variant
// conversions raise the variant's own errors.
//
// Unlike the platform, an object property is never written from a number
// (an address in a variant): `SetPropValue` refuses it as a type error.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlVariant.h"

namespace rtl {

enum TTypeKind : Byte {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray,
  tkUString, tkClassRef, tkPointer, tkProcedure
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  // The ordinal range (integers, characters, enumerations).
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  // tkEnumeration: the identifiers of MinValue..MaxValue, in order.
  std::vector<String> EnumNames;
  // tkSet: the element enumeration; element n is bit n of the value.
  const TTypeInfo* CompType = nullptr;
  // tkClass: the class of the objects the property holds, and whether an
  // object is one of them (nil when unknown).
  const std::type_info* ClassType = nullptr;
  bool (*IsInstance)(const TObject* object) = nullptr;
  // tkInterface: the interface's identifier.
  TGUID Guid;
};
using PTypeInfo = const TTypeInfo*;

// An enumeration of the identifiers `names`, the first having `minValue`.
TTypeInfo MakeEnumTypeInfo(String name, std::initializer_list<const Char*> names,
                           Int64 minValue = 0);
// A set over the enumeration `elementType`.
TTypeInfo MakeSetTypeInfo(String name, PTypeInfo elementType);
// The platform's date-and-time type (a floating-point kind read as a date).
PTypeInfo TypeInfoTDateTime();

// ---------------------------------------------------------------------------
// Type descriptions of C++ types

// An event's value without its signature in the type: the thunk, the bound
// object and the signature it came from.
struct TMethodValue {
  using TCode = void (*)();
  TCode Code = nullptr;
  void* Data = nullptr;
  const std::type_info* Signature = nullptr;

  bool IsEmpty() const { return Code == nullptr; }
  friend bool operator==(const TMethodValue& a, const TMethodValue& b) {
    return a.Code == b.Code && a.Data == b.Data;
  }
};

template <class Sig>
TMethodValue MethodValueOf(const TMethod<Sig>& m) {
  if (!m) return {};
  return {reinterpret_cast<TMethodValue::TCode>(m.Code()), m.Data(), &typeid(Sig)};
}

// The event of signature Sig held by `value`; an empty value gives an empty
// event; a value of another signature raises EPropertyConvertError
// "Invalid property value".
[[noreturn]] void RaiseInvalidPropertyValue();
template <class Sig>
TMethod<Sig> MethodFromValue(const TMethodValue& value) {
  if (value.IsEmpty()) return {};
  if (!value.Signature || *value.Signature != typeid(Sig)) RaiseInvalidPropertyValue();
  return TMethod<Sig>(value.Data, reinterpret_cast<typename TMethod<Sig>::Thunk>(value.Code));
}

namespace detail {
template <class T>
struct IsMethod : std::false_type {};
template <class Sig>
struct IsMethod<TMethod<Sig>> : std::true_type {};
template <class T>
struct IsIPtr : std::false_type {};
template <class I>
struct IsIPtr<IPtr<I>> : std::true_type {
  using Intf = I;
};
template <class T>
inline constexpr bool IsObjectPtr =
    std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

TTypeInfo MakeOrdinalTypeInfo(TTypeKind kind, String name, Int64 minValue, Int64 maxValue);
// A description of only its kind and name.
inline TTypeInfo SimpleTypeInfo(TTypeKind kind, String name) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = std::move(name);
  return info;
}
PTypeInfo BooleanTypeInfo();

template <class T>
String IntegerTypeName() {
  if constexpr (std::is_same_v<T, Byte>) return u"Byte";
  else if constexpr (std::is_same_v<T, Word>) return u"Word";
  else if constexpr (std::is_same_v<T, SmallInt>) return u"SmallInt";
  else if constexpr (std::is_same_v<T, ShortInt>) return u"ShortInt";
  else if constexpr (std::is_same_v<T, Integer>) return u"Integer";
  else if constexpr (std::is_same_v<T, Cardinal>) return u"Cardinal";
  else return ClassNameOf(typeid(T));
}
}  // namespace detail

// The description of T. Enumerations need RTL_ENUM_TYPEINFO.
template <class T>
PTypeInfo TypeInfo() {
  using detail::MakeOrdinalTypeInfo;
  if constexpr (std::is_same_v<T, bool>) {
    return detail::BooleanTypeInfo();
  } else if constexpr (std::is_enum_v<T>) {
    return RtlEnumTypeInfo(static_cast<T*>(nullptr));  // found by argument-dependent lookup
  } else if constexpr (std::is_same_v<T, Char>) {
    static const TTypeInfo info = MakeOrdinalTypeInfo(tkWChar, u"Char", 0, 0xFFFF);
    return &info;
  } else if constexpr (std::is_same_v<T, Int64> || std::is_same_v<T, UInt64> ||
                       std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>) {
    static const TTypeInfo info =
        MakeOrdinalTypeInfo(tkInt64, std::is_signed_v<T> ? u"Int64" : u"UInt64",
                            std::is_signed_v<T> ? INT64_MIN : 0, INT64_MAX);
    return &info;
  } else if constexpr (std::is_integral_v<T>) {
    static const TTypeInfo info = MakeOrdinalTypeInfo(
        tkInteger, detail::IntegerTypeName<T>(), Int64(std::numeric_limits<T>::min()),
        Int64(std::numeric_limits<T>::max()));
    return &info;
  } else if constexpr (std::is_floating_point_v<T>) {
    static const TTypeInfo info = detail::SimpleTypeInfo(tkFloat, sizeof(T) == 4 ? u"Single" : u"Double");
    return &info;
  } else if constexpr (std::is_same_v<T, String>) {
    static const TTypeInfo info = detail::SimpleTypeInfo(tkUString, u"string");
    return &info;
  } else if constexpr (std::is_same_v<T, Variant>) {
    static const TTypeInfo info = detail::SimpleTypeInfo(tkVariant, u"Variant");
    return &info;
  } else if constexpr (detail::IsObjectPtr<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    static const TTypeInfo info = [] {
      TTypeInfo i = detail::SimpleTypeInfo(tkClass, ClassNameOf(typeid(C)));
      i.ClassType = &typeid(C);
      i.IsInstance = [](const TObject* object) { return dynamic_cast<const C*>(object) != nullptr; };
      return i;
    }();
    return &info;
  } else if constexpr (detail::IsMethod<T>::value) {
    static const TTypeInfo info = detail::SimpleTypeInfo(tkMethod, u"TMethod");
    return &info;
  } else if constexpr (detail::IsIPtr<T>::value) {
    using I = typename detail::IsIPtr<T>::Intf;
    static const TTypeInfo info = [] {
      TTypeInfo i = detail::SimpleTypeInfo(tkInterface, ClassNameOf(typeid(I)));
      i.Guid = I::IID;
      return i;
    }();
    return &info;
  } else {
    static_assert(sizeof(T) == 0, "no published type for this C++ type");
  }
}

// The identifier of value `value` of an enumeration ("" outside its range);
// the decimal text for an integer kind; "" for other kinds.
String GetEnumName(PTypeInfo typeInfo, Integer value);
// The value of identifier `name` (case of A-Z ignored); -1 when none.
Integer GetEnumValue(PTypeInfo typeInfo, StringView name);
// The identifiers of the elements in `value`, joined by ",", optionally in
// brackets. `setType` is a set (or its element enumeration).
String SetToString(PTypeInfo setType, Int64 value, bool brackets = false);
// The inverse; brackets and blanks around identifiers are allowed. An
// unknown identifier raises EPropertyConvertError.
Int64 StringToSet(PTypeInfo setType, StringView value);

// ---------------------------------------------------------------------------
// Published properties

// A property value as it passes through the type-less routines, by kind:
// ordinal kinds Int64, tkFloat double, strings String, tkClass TObject*,
// tkMethod TMethodValue, tkInterface IPtr<IInterface>, tkVariant Variant.
using TPropValue =
    std::variant<Int64, double, String, TObject*, TMethodValue, IPtr<IInterface>, Variant>;

struct TPropInfo {
  String Name;
  PTypeInfo PropType = nullptr;
  std::function<TPropValue(TObject*)> Get;
  // Empty for a read-only property.
  std::function<void(TObject*, const TPropValue&)> Set;
  // The registered default value; none when there is no default.
  std::optional<TPropValue> Default;
  // Whether the property's value is stored for the object; empty: always.
  std::function<bool(TObject*)> Stored;
};
using PPropInfo = const TPropInfo*;

// A published method: an event handler a component stream names (a form's
// `ButtonClick`). `Code` identifies the method; `Bind` makes the event of
// the method on an object of the class.
struct TMethodInfo {
  String Name;
  TMethodValue::TCode Code = nullptr;
  std::function<TMethodValue(TObject*)> Bind;
};
using PMethodInfo = const TMethodInfo*;

// The base class of class attributes.
class TCustomAttribute : public TObject {};

namespace detail {
struct TPublishedClassRecord;
using TIsInstanceFunc = bool (*)(const TObject*);
// Creates or empties the table of `cls`.
TPublishedClassRecord* RegisterClassRecord(const std::type_info& cls, const std::type_info* parent,
                                           TIsInstanceFunc isInstance);
// The property as stored in the record (replacing one of the same name).
TPropInfo* AddPropertyRecord(TPublishedClassRecord* record, TPropInfo info);
void SetPropertyDefault(TPropInfo* prop, TPropValue value);
void SetPropertyStored(TPropInfo* prop, std::function<bool(TObject*)> stored);
void AddAttributeRecord(TPublishedClassRecord* record, std::shared_ptr<TCustomAttribute> attr);
void AddMethodRecord(TPublishedClassRecord* record, TMethodInfo info);

// How a C++ value becomes a TPropValue and back. `FromValue` returns false
// when the value must not be written (an object of another class).
template <class T, class = void>
struct TPropCodec;

template <class T>
const T& PropAlternative(const TPropValue& v) {
  const T* p = std::get_if<T>(&v);
  if (!p) RaiseInvalidPropertyValue();
  return *p;
}

template <class T>
struct TPropCodec<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>> {
  static TPropValue ToValue(T v) { return Int64(v); }
  static bool FromValue(const TPropValue& v, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
      out = PropAlternative<Int64>(v) != 0;
    } else {
      out = static_cast<T>(PropAlternative<Int64>(v));
    }
    return true;
  }
};
template <class T>
struct TPropCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static TPropValue ToValue(T v) { return double(v); }
  static bool FromValue(const TPropValue& v, T& out) {
    out = T(PropAlternative<double>(v));
    return true;
  }
};
template <>
struct TPropCodec<String> {
  static TPropValue ToValue(const String& v) { return v; }
  static bool FromValue(const TPropValue& v, String& out) {
    out = PropAlternative<String>(v);
    return true;
  }
};
template <>
struct TPropCodec<Variant> {
  static TPropValue ToValue(const Variant& v) { return v; }
  static bool FromValue(const TPropValue& v, Variant& out) {
    out = PropAlternative<Variant>(v);
    return true;
  }
};
template <class T>
struct TPropCodec<T, std::enable_if_t<IsObjectPtr<T>>> {
  static TPropValue ToValue(T v) { return static_cast<TObject*>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(v)); }
  static bool FromValue(const TPropValue& v, T& out) {
    TObject* obj = PropAlternative<TObject*>(v);
    out = dynamic_cast<T>(obj);
    return obj == nullptr || out != nullptr;  // an object of another class is not written
  }
};
template <class Sig>
struct TPropCodec<TMethod<Sig>> {
  static TPropValue ToValue(const TMethod<Sig>& v) { return MethodValueOf(v); }
  static bool FromValue(const TPropValue& v, TMethod<Sig>& out) {
    out = MethodFromValue<Sig>(PropAlternative<TMethodValue>(v));
    return true;
  }
};
template <class I>
struct TPropCodec<IPtr<I>> {
  static TPropValue ToValue(const IPtr<I>& v) { return IPtr<IInterface>(static_cast<IInterface*>(v.get())); }
  static bool FromValue(const TPropValue& v, IPtr<I>& out) {
    const IPtr<IInterface>& intf = PropAlternative<IPtr<IInterface>>(v);
    out = nullptr;
    if (intf && !Supports<I>(intf.get(), out)) ThrowIntfCastError();
    return true;
  }
};
}  // namespace detail

template <class C, class T>
class TPublishedProperty;

// The table of class C being filled.
template <class C>
class TPublishedClass {
 public:
  explicit TPublishedClass(detail::TPublishedClassRecord* record) : fRecord(record) {}

  // A published property read by `getter` and, when given, written by
  // `setter`: member function pointers of C or callables taking C*. The
  // type is that of the getter's result unless `type` is given (sets,
  // TDateTime). The result also takes the property's `Default` and
  // `Stored`.
  template <class G, class S = std::nullptr_t>
  TPublishedProperty<C, std::remove_cvref_t<std::invoke_result_t<G&, C*>>> Property(
      StringView name, G getter, S setter = nullptr, PTypeInfo type = nullptr) {
    using T = std::remove_cvref_t<std::invoke_result_t<G&, C*>>;
    using Codec = detail::TPropCodec<T>;
    TPropInfo info;
    info.Name = String(name);
    info.PropType = type ? type : TypeInfo<T>();
    info.Get = [getter](TObject* obj) -> TPropValue {
      return Codec::ToValue(std::invoke(getter, dynamic_cast<C*>(obj)));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      info.Set = [setter](TObject* obj, const TPropValue& v) {
        T value{};
        if (Codec::FromValue(v, value)) std::invoke(setter, dynamic_cast<C*>(obj), value);
      };
    }
    return TPublishedProperty<C, T>(fRecord, detail::AddPropertyRecord(fRecord, std::move(info)));
  }

  // A published property kept in the public data member F of C (or of a
  // base of C), read and written as it stands: the events kept in fields.
  template <auto F>
  auto FieldProperty(StringView name) {
    using T = std::remove_cvref_t<decltype(std::declval<C*>()->*F)>;
    return Property(name, [](C* c) -> T { return c->*F; }, [](C* c, T value) { c->*F = value; });
  }

  // A published method M of C (or of a base of C) under `name`.
  template <auto M>
  TPublishedClass& Method(StringView name) {
    using Declaring = typename detail::MethodThunk<M, decltype(M)>::Class;
    TMethodInfo info;
    info.Name = String(name);
    info.Code = MethodValueOf(MethodOf<M>(static_cast<Declaring*>(nullptr))).Code;
    info.Bind = [](TObject* obj) -> TMethodValue {
      C* self = dynamic_cast<C*>(obj);
      if (!self) return {};
      return MethodValueOf(MethodOf<M>(static_cast<Declaring*>(self)));
    };
    detail::AddMethodRecord(fRecord, std::move(info));
    return *this;
  }

  TPublishedClass& Attribute(std::shared_ptr<TCustomAttribute> attribute) {
    detail::AddAttributeRecord(fRecord, std::move(attribute));
    return *this;
  }

 private:
  detail::TPublishedClassRecord* fRecord;
};

// The table of class C just after property of type T was registered.
template <class C, class T>
class TPublishedProperty : public TPublishedClass<C> {
 public:
  TPublishedProperty(detail::TPublishedClassRecord* record, TPropInfo* prop)
      : TPublishedClass<C>(record), fProp(prop) {}

  // The property's default value.
  TPublishedProperty& Default(const T& value) {
    detail::SetPropertyDefault(fProp, detail::TPropCodec<T>::ToValue(value));
    return *this;
  }
  // Stored always (true) or never (false).
  TPublishedProperty& Stored(bool value) {
    detail::SetPropertyStored(fProp, [value](TObject*) { return value; });
    return *this;
  }
  // Stored when `predicate` (a member function of C or a callable taking
  // C*) answers true.
  template <class P, class = std::enable_if_t<!std::is_same_v<P, bool>>>
  TPublishedProperty& Stored(P predicate) {
    detail::SetPropertyStored(fProp, [predicate](TObject* obj) -> bool {
      return std::invoke(predicate, dynamic_cast<C*>(obj));
    });
    return *this;
  }

 private:
  TPropInfo* fProp;
};

// Starts (or restarts) the table of class C, whose parent class is Parent
// (void for none). Parent's own table is found when it is registered.
template <class C, class Parent = void>
TPublishedClass<C> RegisterPublishedClass() {
  static_assert(std::is_base_of_v<TObject, C>, "published classes derive from TObject");
  const std::type_info* parent = nullptr;
  if constexpr (!std::is_void_v<Parent>) {
    static_assert(std::is_base_of_v<Parent, C>, "Parent must be a base class of C");
    parent = &typeid(Parent);
  }
  return TPublishedClass<C>(detail::RegisterClassRecord(
      typeid(C), parent, [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; }));
}
// Removes the table of `cls` (nothing when there is none).
void UnregisterPublishedClass(const std::type_info& cls);

// Whether the class (the object's class as above) has published type
// information: a table of its own or of a registered ancestor.
bool HasPublishedInfo(const TObject* instance);
bool HasPublishedInfo(const std::type_info& cls);

// The property of that name; nullptr when none (also for nil).
PPropInfo GetPropInfo(const TObject* instance, StringView name);
PPropInfo GetPropInfo(const std::type_info& cls, StringView name);
// Every published property, the ancestors' first; a property redeclared by
// a descendant is listed once, where the ancestor had it.
std::vector<PPropInfo> GetPropList(const TObject* instance);
std::vector<PPropInfo> GetPropList(const std::type_info& cls);
bool IsPublishedProp(const TObject* instance, StringView name);

// Whether the property's value is stored for the instance (the "stored"
// predicate; true without one).
bool IsStoredProp(TObject* instance, PPropInfo prop);
// Whether the property holds its default value (see the top).
bool IsDefaultPropValue(TObject* instance, PPropInfo prop);

// The published method of that name (ignoring the case of A-Z) on the
// object's class or an ancestor; nullptr when none.
PMethodInfo FindPublishedMethod(const TObject* instance, StringView name);
// The published method of the object's class or an ancestor that `value`
// is bound to on that very object; nullptr when none.
PMethodInfo FindPublishedMethodOf(TObject* instance, const TMethodValue& value);

// The attributes registered on the class itself.
std::vector<std::shared_ptr<TCustomAttribute>> GetClassAttributes(const std::type_info& cls);

// Typed access; the property must be of the routine's kind (see the top).
// Ordinal kinds: tkInteger, tkChar, tkWChar, tkEnumeration, tkSet, tkInt64.
Int64 GetOrdProp(TObject* instance, PPropInfo prop);
void SetOrdProp(TObject* instance, PPropInfo prop, Int64 value);
// tkEnumeration: the identifier / by identifier.
String GetEnumProp(TObject* instance, PPropInfo prop);
void SetEnumProp(TObject* instance, PPropInfo prop, StringView value);
// tkSet: the identifier list / from one.
String GetSetProp(TObject* instance, PPropInfo prop, bool brackets = false);
void SetSetProp(TObject* instance, PPropInfo prop, StringView value);
double GetFloatProp(TObject* instance, PPropInfo prop);
void SetFloatProp(TObject* instance, PPropInfo prop, double value);
String GetStrProp(TObject* instance, PPropInfo prop);
void SetStrProp(TObject* instance, PPropInfo prop, StringView value);
TObject* GetObjectProp(TObject* instance, PPropInfo prop);
// An object that is not of the property's class is not written.
void SetObjectProp(TObject* instance, PPropInfo prop, TObject* value);
TMethodValue GetMethodProp(TObject* instance, PPropInfo prop);
void SetMethodProp(TObject* instance, PPropInfo prop, const TMethodValue& value);
IPtr<IInterface> GetInterfaceProp(TObject* instance, PPropInfo prop);
void SetInterfaceProp(TObject* instance, PPropInfo prop, IInterface* value);
Variant GetVariantProp(TObject* instance, PPropInfo prop);
void SetVariantProp(TObject* instance, PPropInfo prop, const Variant& value);

// The property's value as a variant: integers and characters as Integer,
// Int64 as Int64, Booleans as Boolean, enumerations and sets as their
// identifier text when `preferStrings` (else as Integer), floats as Double
// (TDateTime as a date), strings, variants, interfaces, and objects as their
// address (Int64). An event raises EPropertyConvertError. A missing
// property raises EPropertyError.
Variant GetPropValue(TObject* instance, StringView name, bool preferStrings = true);
// Writes the property from the variant by the conversions of the variant
// type; enumerations and sets also from identifier text. Objects and events
// cannot be written this way (EPropertyConvertError).
void SetPropValue(TObject* instance, StringView name, const Variant& value);

}  // namespace rtl

// Gives enumeration `Type` its identifiers (in value order from 0). Write it
// in the namespace that declares `Type`.
#define RTL_ENUM_TYPEINFO(Type, ...)                                                   \
  inline ::rtl::PTypeInfo RtlEnumTypeInfo(Type*) {                                     \
    static const ::rtl::TTypeInfo info = ::rtl::MakeEnumTypeInfo(u"" #Type, {__VA_ARGS__}); \
    return &info;                                                                      \
  }

namespace rtl {
RTL_ENUM_TYPEINFO(TAlignment, u"taLeftJustify", u"taRightJustify", u"taCenter")
}  // namespace rtl
