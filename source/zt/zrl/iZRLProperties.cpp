// Published-property access by name.
#include "zt/zrl/iZRLProperties.h"

namespace zt {

// Reads and writes published properties by name. Each getter and setter resolves the name to a
// PPropInfo on every call and passes it to the rtl function of the matching kind; an unresolved
// name makes a getter return its neutral value and a setter do nothing. Ask HasProperty first
// where a neutral result must be told apart from a missing property. Unlike the others it asserts
// its preconditions instead of falling back.
bool ZRLProperty::HasProperty(const TObject* object, StringView name) {
  ZT_ASSERT(object != nullptr);
  ZT_ASSERT(HasPublishedInfo(object));
  return IsPublishedProp(object, name);
}

// A result of 0 is either the stored value or a missing property.
Integer ZRLProperty::GetOrdProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? Integer(rtl::GetOrdProp(object, prop)) : 0;
}

void ZRLProperty::SetOrdProp(TObject* object, StringView name, Integer value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetOrdProp(object, prop, value);
}

TObject* ZRLProperty::GetObjectProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? rtl::GetObjectProp(object, prop) : nullptr;
}

void ZRLProperty::SetObjectProp(TObject* object, StringView name, TObject* value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetObjectProp(object, prop, value);
}

String ZRLProperty::GetStrProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? rtl::GetStrProp(object, prop) : String();
}

void ZRLProperty::SetStrProp(TObject* object, StringView name, StringView value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetStrProp(object, prop, value);
}

// Booleans use the ordinal access, so a stored 2 reads as true as well. For a missing property the
// && stops before the platform call.
bool ZRLProperty::GetBooleanProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop && rtl::GetOrdProp(object, prop) != 0;
}

// Writes exactly 1 or 0, so a value read as true from another non-zero ordinal is normalised when
// written back.
void ZRLProperty::SetBooleanProp(TObject* object, StringView name, bool value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetOrdProp(object, prop, value ? 1 : 0);
}

String ZRLProperty::GetEnumProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? rtl::GetEnumProp(object, prop) : String();
}

void ZRLProperty::SetEnumProp(TObject* object, StringView name, StringView value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetEnumProp(object, prop, value);
}

double ZRLProperty::GetFloatProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? rtl::GetFloatProp(object, prop) : 0.0;
}

void ZRLProperty::SetFloatProp(TObject* object, StringView name, double value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetFloatProp(object, prop, value);
}

TMethodValue ZRLProperty::GetMethodProp(TObject* object, StringView name) {
  PPropInfo prop = GetPropInfo(object, name);
  return prop ? rtl::GetMethodProp(object, prop) : TMethodValue();
}

void ZRLProperty::SetMethodProp(TObject* object, StringView name, const TMethodValue& value) {
  if (PPropInfo prop = GetPropInfo(object, name)) rtl::SetMethodProp(object, prop, value);
}

}  // namespace zt
