// `ZRLProperty`: reads and writes published properties of an object by
// name (the platform's registration tables, platform/rtl/RtlTypInfo.h).
// The name is looked up among the published properties of the object's
// class, ignoring the case of A-Z.
//
// A property that does not exist (or a nil object) reads as the neutral
// value - 0, nil, "", False, an empty method - and is not written.
// `HasProperty` asserts that the object is given and that its class has
// published type information; the other operations expect the same of
// their caller. A property of another kind than the operation's raises the
// platform's property errors; so does writing a read-only one.
#pragma once

#include "platform/rtl/RtlTypInfo.h"
#include "zt/zrl/uHelperTObject.h"

namespace zt {

class ZRLProperty : public TObject {
 public:
  static bool HasProperty(const TObject* object, StringView name);

  // Ordinal value (32 bits).
  static Integer GetOrdProp(TObject* object, StringView name);
  static void SetOrdProp(TObject* object, StringView name, Integer value);
  static TObject* GetObjectProp(TObject* object, StringView name);
  // An object that is not of the property's class is not written.
  static void SetObjectProp(TObject* object, StringView name, TObject* value);
  static String GetStrProp(TObject* object, StringView name);
  static void SetStrProp(TObject* object, StringView name, StringView value);
  // Ordinal value other than 0 / written as 0 or 1.
  static bool GetBooleanProp(TObject* object, StringView name);
  static void SetBooleanProp(TObject* object, StringView name, bool value);
  // The identifier of the enumeration value / by identifier.
  static String GetEnumProp(TObject* object, StringView name);
  static void SetEnumProp(TObject* object, StringView name, StringView value);
  static double GetFloatProp(TObject* object, StringView name);
  static void SetFloatProp(TObject* object, StringView name, double value);
  // The event handler (empty when there is none).
  static TMethodValue GetMethodProp(TObject* object, StringView name);
  static void SetMethodProp(TObject* object, StringView name, const TMethodValue& value);
  // The same with the event's signature in the type; a handler of another
  // signature raises EPropertyConvertError "Invalid property value".
  template <class Sig>
  static TMethod<Sig> GetMethodProp(TObject* object, StringView name) {
    return MethodFromValue<Sig>(GetMethodProp(object, name));
  }
  template <class Sig>
  static void SetMethodProp(TObject* object, StringView name, const TMethod<Sig>& value) {
    SetMethodProp(object, name, MethodValueOf(value));
  }

  ZT_SCRIPTING_MEMBERS
};

}  // namespace zt
