/*
 * Turns a storage type code into its name by using the code as table index, so the table must keep
 * the enumeration's order.
 */
#include "base/lib/repos/iZtStorage.h"

namespace zt {

String ZtStorageDataTypeName(TZtStorageDataType dataType) {
  static const char16_t* const kNames[ZtStorageDataTypeCount] = {
      u"ztUnknown", u"ztCurrency", u"ztBinary",      u"ztBoolean", u"ztDateTime",
      u"ztFloat",   u"ztInteger",  u"ztAnsiString", u"ztString"};
  const Integer i = Integer(dataType);
  return String(i >= 0 && i < ZtStorageDataTypeCount ? kNames[i] : kNames[0]);
}

}  // namespace zt
