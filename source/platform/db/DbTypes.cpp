#include "platform/db/DbTypes.h"

#include "platform/classes/ClassesComponent.h"

namespace vcl {

namespace {

constexpr const char16_t* kFieldTypeNames[FieldTypeCount] = {
    u"Unknown", u"String", u"SmallInt", u"Integer", u"Word", u"Boolean", u"Float", u"Currency",
    u"BCD", u"Date", u"Time", u"DateTime", u"Bytes", u"VarBytes", u"AutoInc", u"Blob", u"Memo",
    u"Graphic", u"FmtMemo", u"ParadoxOle", u"dBaseOle", u"TypedBinary", u"Cursor", u"FixedChar",
    u"WideString", u"Largeint", u"ADT", u"Array", u"Reference", u"DataSet", u"OraBlob",
    u"OraClob", u"Variant", u"Interface", u"IDispatch", u"Guid", u"TimeStamp", u"FMTBcd",
    u"FixedWideChar", u"WideMemo", u"OraTimeStamp", u"OraInterval", u"LongWord", u"Shortint",
    u"Byte", u"Extended", u"Connection", u"Params", u"Stream", u"TimeStampOffset", u"Object",
    u"Single"};

String ComponentName(const TComponent* component) {
  return component ? component->Name() : String();
}

}  // namespace

String FieldTypeName(TFieldType type) {
  return unsigned(type) < unsigned(FieldTypeCount) ? String(kFieldTypeNames[type]) : String();
}

bool IsBlobFieldType(TFieldType type) {
  return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob ||
         type == ftWideMemo;
}

bool IsObjectFieldType(TFieldType type) {
  return type == ftADT || type == ftArray || type == ftReference || type == ftDataSet;
}

void DatabaseError(StringView message, const TComponent* component) {
  const String name = ComponentName(component);
  if (!name.empty()) throw EDatabaseError(rtl::Format(u"%s: %s", {name, message}));
  throw EDatabaseError(String(message));
}

void DatabaseErrorFmt(StringView format, std::initializer_list<rtl::TVarRec> args,
                      const TComponent* component) {
  DatabaseError(rtl::Format(format, args), component);
}

}  // namespace vcl
