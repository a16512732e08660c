/*
 * Turns a dotted report path plus an object id into a typed value for the report engine.
 * GetFieldValue splits the path, looks up the first part through GetDefinition to get a packed
 * class id, loads that object from the object space and reads the remaining part as a field. The
 * definitions are name=value lines, and both they and the object space must be in place before a
 * lookup can give a value. The channel item owns one channel and passes on its object space.
 */
#include "base/lib/Core/uRepChnl.h"

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRepFunc.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

TZtReportChannel::TZtReportChannel(IZtObjectSpace* objectSpace)
    : fDefinitions(std::make_unique<rtl::TStringList>()), fObjectSpace(objectSpace) {}

TZtReportChannel::~TZtReportChannel() = default;

void TZtReportChannel::SetObjectSpace(IZtObjectSpace* value) { fObjectSpace = value; }

String TZtReportChannel::GetDefinition(StringView name, bool prefixFallback) const {
  String result;
  const Integer count = fDefinitions->Count();
  for (Integer i = 0; i < count; ++i) {
    if (ZRLString::Same(fDefinitions->Names(i), name, false)) {
      result = fDefinitions->ValueFromIndex(i);
      break;
    }
  }
  // Also runs when a name matched but its value was empty. The first line in list order that
  // starts with the name wins, so "AB=1" answers a request for "A" with "1".
  if (prefixFallback && result.empty()) {
    const String upperName = ZRLString::AnsiUpperCase(name);
    for (Integer i = 0; i < fDefinitions->Count(); ++i) {
      const String line = fDefinitions->Strings(i);
      if (ZRLString::AnsiUpperCase(line).starts_with(upperName)) {
        const size_t eq = line.find(u'=');
        // A line without an equals sign is returned whole.
        result = eq == String::npos ? line : line.substr(eq + 1);
        break;
      }
    }
  }
  return result;
}

// Missing ids, definitions or objects leave an empty string; resError is kept for field types that
// cannot be delivered.
void TZtReportChannel::GetFieldValue(TQREvResult& result, StringView dateFormat, StringView path,
                                     StringView oid) const {
  result.Kind = resString;
  result.strResult.clear();
  if (ZtOIDIsUnset(oid)) return;

  // The position counts from 1, with 0 or less for no second dot: "A.B.C" gives 4, so the prefix
  // is "A.B" and the rest "C".
  const Integer second = ZtPosOfSecondDot(path);
  const StringView prefix = second > 0 ? path.substr(0, size_t(second - 1)) : path;
  const StringView rest = second > 0 ? path.substr(size_t(second)) : StringView();

  const String classText = GetDefinition(prefix, true);
  if (classText.empty()) return;

  IPtr<IZtBusinessObject> object;
  if (classText != ZRLGuid::NullPacked() && fObjectSpace) {
    try {
      object = fObjectSpace->Load(ZRLGuid::Unpack(classText), oid, false, sbocEnable);
    } catch (...) {
      // A failing load is no value: the result stays an empty string.
      object = nullptr;
    }
  }
  // A path without a second dot names no field, so it ends here even if the object loaded.
  if (!object || object->GetState().Contains(osInvalid) || rest.empty()) return;

  auto data = IntfCast<IZtBusinessData>(object);
  const TZtBusinessFieldDescRecord desc = data->GetFieldDescription(rest);
  // Types without a parameter class cannot be read; they are no value.
  if (!TZtParameter::ClassOfDataType(desc.DataType)) {
    result.Kind = resError;
    return;
  }
  TZtParameters params;
  params.Clear();
  // The single parameter added here is the one read back at index 0.
  params.NewFromDataType(desc.DataType, rest);
  data->GetFieldValues(&params, false);
  const TZtParameter* p = params.GetParam(0);
  switch (desc.DataType) {
    case dtString:
    case dtWord:
    case dtBlob:
    case dtMemo:
    case dtGuid:
      result.Kind = resString;
      result.strResult = p->AsString();
      break;
    case dtSmallint:
    case dtInteger:
      result.Kind = resInt;
      result.intResult = p->AsInteger();
      break;
    case dtInt64:
      result.Kind = resInt;
      result.intResult = p->AsInt64();
      break;
    case dtBoolean:
      result.Kind = resBool;
      result.booResult = p->AsBoolean();
      break;
    case dtFloat:
    case dtCurrency:
    case dtBCD:
      result.Kind = resDouble;
      result.dblResult = p->AsFloat();
      break;
    case dtDate:
    case dtTime:
    case dtDateTime: {
      const TDateTime value = p->AsDateTime();
      result.Kind = resString;
      // Zero stands for no date and must not be formatted as a real one.
      result.strResult = value == 0 ? String() : CFxDateTime::FormatDateTime(dateFormat, value);
      break;
    }
    default:
      result.Kind = resError;
      break;
  }
}

TZtReportChannelItem::TZtReportChannelItem(std::unique_ptr<TZtReportChannel> channel)
    : fChannel(std::move(channel)) {}

TZtReportChannelItem::~TZtReportChannelItem() = default;

IPtr<IZtObjectSpace> TZtReportChannelItem::GetObjectSpace() const {
  // An item built without a channel yields a null object space.
  return fChannel ? fChannel->ObjectSpace() : IPtr<IZtObjectSpace>();
}

}  // namespace zt
