// `CFxRTTI`: the framework's one place for questions about types at run
// time - the name of an enumeration value, whether an object has a
// published property, reading and writing such a property as a variant,
// and whether a class carries an attribute. A static class without state;
// each operation is a thin wrapper over the platform's registration tables
// (platform/rtl/RtlTypInfo.h), which say how classes publish properties
// and attributes.
#pragma once

#include <typeinfo>

#include "platform/rtl/RtlTypInfo.h"

namespace zt {

struct CFxRTTI {
  CFxRTTI() = delete;

  // The identifier of value `index` ("" outside the enumeration).
  static String EnumName(PTypeInfo typeInfo, Integer index) { return GetEnumName(typeInfo, index); }
  template <class E>
  static String EnumName(E value) {
    return GetEnumName(TypeInfo<E>(), Integer(value));
  }

  // True when the instance's class publishes a property of that name (any
  // kind); False for nil.
  static bool HasProp(const TObject* instance, StringView name);
  // The property's value, enumerations and sets as identifier text; a
  // missing property raises EPropertyError "Property %s does not exist".
  static Variant GetPropValue(TObject* instance, StringView name);
  // Sets the property from the variant by the platform's conversions; a
  // missing property or an impossible conversion raises.
  static void SetPropValue(TObject* instance, StringView name, const Variant& value);

  // True when an attribute registered on the class itself (not inherited)
  // is an A or of a class derived from A.
  template <class A>
  static bool HasAttribute(const std::type_info& classType) {
    for (const auto& attr : GetClassAttributes(classType))
      if (dynamic_cast<const A*>(attr.get())) return true;
    return false;
  }
  // The same for the class of the object behind the interface (reached by
  // its run-time type, else through IZtInstance); False for nil. An object
  // that cannot be reached raises EInvalidCast "Invalid class typecast".
  template <class A>
  static bool HasAttribute(IInterface* object) {
    TObject* instance = ObjectOf(object);
    return instance && HasAttribute<A>(typeid(*instance));
  }

 private:
  static TObject* ObjectOf(IInterface* object);
};

}  // namespace zt
