// Typed parameters: the model, the value classes, the stream forms and the
// plain routines.
#include "base/lib/Core/uParams.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlHash.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iGenericsSpecializedCollectionsFactory.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

// Indexed by the data type's ordinal, so the order must follow the enum and stay in step with
// ZtDataTypeNames: entry 7 is the caption of dtCurrency in one table and its name in the other.
// Captions repeat (three integer types share one), so a caption can't be mapped back to a type.
const String ZtDataTypeCaptions[ZtDataTypeCount] = {
    S("Neznámy"), S("Znaky"), S("Celé číslo"), S("Celé číslo"), S("Celé číslo"), S("Áno/Nie"),
    S("Číslo"), S("Peniaze"), S("BCD"), S("Dátum"), S("Čas"), S("Dátum"), S("Bytes"),
    S("VarBytes"), S("AutoInc"), S("Dáta"), S("Poznámka"), S("Grafika"), S("Poznámka"),
    S("Dáta"), S("Cursor"), S("GUID"), S("Zoznam"), S("Objekt"), S("Interface"),
    S("Celé číslo 64 bitové"),
};

// The same order as ZtDataTypeCaptions, but without repeats, so a name does identify its type. A
// new type needs an entry at the same position in both tables.
const String ZtDataTypeNames[ZtDataTypeCount] = {
    u"dtUnknown", u"dtString", u"dtSmallint", u"dtInteger", u"dtWord", u"dtBoolean",
    u"dtFloat", u"dtCurrency", u"dtBCD", u"dtDate", u"dtTime", u"dtDateTime",
    u"dtBytes", u"dtVarBytes", u"dtAutoInc", u"dtBlob", u"dtMemo", u"dtGraphic",
    u"dtFmtMemo", u"dtTypedBinary", u"dtCursor", u"dtGuid", u"dtList", u"dtObject",
    u"dtInterface", u"dtInt64",
};

const String ZtParamKindNames[ZtParamKindCount] = {u"Unknown", u"Input", u"Output",
                                                   u"Input/Output", u"Result"};

namespace {

constexpr Integer kBufferSize = 4096;
// A field header of the rows form takes at least a class ID (2 bytes), an
// empty name (2) and the kind (1).
constexpr Int64 kMinFieldHeaderBytes = 5;
// Lists with more members than this look names up through a hash index.
constexpr Integer kIndexThreshold = 16;

// Shared by the Assign methods for a source of the wrong class. Being noreturn, it lets them use
// the cast result right after the null test.
[[noreturn]] void RaiseAssignError() { throw ZtError::Create(1301, SZtParamAssignError, esFatal); }

// AsString of a formatting routine that may fail.
template <class F>
String SafeText(F&& format) {
  // The value is fetched inside the callable, so a getter that raises is covered as well as the
  // formatting itself. Exceptions outside the Exception hierarchy still pass through.
  try {
    return format();
  } catch (const Exception&) {
    return SZtNotValidParameter;
  }
}

// Cuts toward zero before the range test, so 2147483647.9 is accepted as 2147483647 and
// -2147483648.5 as -2147483648. NaN has to be caught first: it compares false with both limits and
// would otherwise reach the cast, which is undefined for it.
Integer TruncToInteger(double value) {
  if (std::isnan(value) || std::isinf(value)) throw EInvalidOp(SInvalidOp);
  const double t = std::trunc(value);
  if (t < -2147483648.0 || t > 2147483647.0) throw ERangeError(SRangeError);
  return Integer(t);
}

// The upper test is >= because 2^63 itself is a double while 2^63 - 1 is not; with > the value
// 2^63 would get through and overflow the cast. The lower limit -2^63 fits Int64 exactly and is
// allowed.
Int64 TruncParamToInt64(double value) {
  if (std::isnan(value) || std::isinf(value)) throw EInvalidOp(SInvalidOp);
  const double t = std::trunc(value);
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) throw ERangeError(SRangeError);
  return Int64(t);
}

// value x 10000 in double precision, rounded to the nearest integer, ties to
// even: 0.00025 gives 2 and 0.00035 gives 4. (Scaling in extended precision
// would see the doubles' representation error and give 3 for both.) A value
// outside the Currency range raises EInvalidOp.
Currency FloatToCurrency(double value) {
  const double scaled = std::nearbyint(value * 10000.0);
  // Written as a negated "in range" so that NaN, which fails both comparisons, also ends in the
  // exception rather than in the cast.
  if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) throw EInvalidOp(SInvalidOp);
  return Currency::FromRaw(Int64(scaled));
}

Integer CheckedInteger(Int64 value) {
  if (value < -2147483648LL || value > 2147483647LL) throw ERangeError(SRangeError);
  return Integer(value);
}

// The hash so far is the seed of the next step, so the result depends on the order in which the
// pieces are fed in, and a changed order changes stored or compared hashes.
void Hash(Integer& hash, const void* data, size_t size) {
  hash = BobJenkinsHash(data, Integer(size), hash);
}

// Copies the first min(have, size) bytes of `from`.
void CopyOut(void* buffer, Integer size, const void* from, Integer have) {
  // Serves both directions: GetData passes its own value as `from`, SetData passes the caller's
  // buffer with its own width as `have`. Bytes past the copied part keep their content, which is
  // why the SetData methods zero their target first: two bytes given to a four-byte integer leave
  // the other two at 0. A negative or zero length copies nothing.
  const Integer n = size < have ? size : have;
  if (n > 0) std::memcpy(buffer, from, size_t(n));
}

// The part before the first '=': "CODE=Label" gives "CODE", a name without '=' is returned whole
// and "=x" gives an empty view. The result points into `name` and must not outlive it.
StringView NameCap(StringView name) {
  const size_t p = name.find(u'=');
  return p == StringView::npos ? name : name.substr(0, p);
}

// The folding has to agree with SameText in IndexOfName, because TNameIndex uses one or the other
// depending on the list's size and both must find the same member.
String AsciiKey(StringView name) { return UpperCase(name); }

// The first member index of each name (ASCII case-insensitive), for lists
// large enough that scanning per look-up would cost n * n.
class TNameIndex {
 public:
  // Stores positions, so the list must outlive the index and its own members must not be added,
  // removed or reordered meanwhile. With 16 members or fewer the map stays empty and Find scans;
  // from 17 on it is filled. emplace keeps the first entry of a repeated name, which matches the
  // first hit of the scan.
  explicit TNameIndex(const TZtParameter* list) : fList(list) {
    const Integer n = list->Count();
    if (n <= kIndexThreshold) return;
    fMap.reserve(size_t(n));
    for (Integer i = 0; i < n; ++i) fMap.emplace(AsciiKey(list->GetParam(i)->Name()), i);
  }
  TZtParameter* Find(StringView name) const {
    // An empty map means the list was at or below the threshold, not that the name is missing.
    if (fMap.empty()) return fList->ParamByName(name);
    const auto it = fMap.find(AsciiKey(name));
    return it == fMap.end() ? nullptr : fList->GetParam(it->second);
  }

 private:
  const TZtParameter* fList;
  std::unordered_map<String, Integer> fMap;
};

// Runs before the byte is cast to TZtParamKind, so no value above pkResult gets into FKind from a
// stream. A kind added behind pkResult needs this limit raised.
void CheckKindByte(Byte kind) {
  if (kind > pkResult) rtl::TReader::PropValueError();
}

// A look-up table filled once, at construction. It holds plain pointers to the members, so later
// additions and renames don't reach it, and it must not be asked for a member that has been freed
// since.
class TZtFastFind : public TZRLInterfacedObject, public virtual IZtFastFind {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtFastFind)

  explicit TZtFastFind(const TZtParameter* list)
      : fDictionary(CFxSpecializedCollectionsFactory::NewCaseInsensitiveDictionary<TZtParameter*>()) {
    const Integer n = list->Count();
    for (Integer i = 0; i < n; ++i) {
      TZtParameter* p = list->GetParam(i);
      fDictionary->Add(p->Name(), p);
    }
  }
  bool TryGetParam(const String& name, TZtParameter*& param) override {
    return fDictionary->TryGetValue(name, param);
  }

 private:
  IPtr<IZtDictionary<String, TZtParameter*>> fDictionary;
};

// `order` is passed by value, so matches counted inside a nested search are forgotten when it
// fails. With members A (holding an X), X, X and order 1, the X inside A lowers just the inner
// copy; the first top-level X then lowers the outer one to 0 and the second top-level X is
// returned. Names are compared exactly, unlike in ParamByName.
TZtParameter* FindRecursive(const TZtParameter* list, StringView name, Integer order) {
  const Integer n = list->Count();
  for (Integer i = 0; i < n; ++i) {
    TZtParameter* m = list->GetParam(i);
    if (m->Name() == name) {
      if (order == 0) return m;
      --order;
    } else if (TZtParameter* found = FindRecursive(m, name, order)) {
      return found;
    }
  }
  return nullptr;
}

// A field of the rows form that stores no value of its own (a list or a
// parameter of unknown type): it takes no stream bytes per row.
bool StoresNoValue(const TZtParameter* field) {
  // Compares for the exact class. InheritsFrom would not do, since the value classes descend from
  // these two and would be taken for fields without a value.
  return field->ClassType() == TZtParameters::StaticClass() ||
         field->ClassType() == TZtParameter::StaticClass();
}

// What one object of the rows form costs in stream bytes when it is read:
// one, plus one per 256 bytes of its name (each row copies the names of its
// run's header, so long names would multiply).
Int64 RowObjectCost(StringView name) { return 1 + Int64(name.size() * sizeof(Char) / 256); }

// Whether the rows form carries `list` without loss and reads back within
// its reader's byte budget (see SaveToSuperStream): then every field costs
// one object and takes at least one byte per row.
bool RowsFormFits(const TZtParameters* list) {
  const Integer rows = list->Count();
  // The row count is tested first because GetParam(0) needs a member. A single row gains nothing
  // from a shared header, and a first row without fields is left to the general form.
  if (rows < 2 || list->GetParam(0)->Count() < 1) return false;
  // The rows form writes neither the name nor the kind of the list, so anything but the defaults
  // would be lost. The same holds for the rows tested below.
  if (!list->Name().empty() || list->Kind() != pkUnknown) return false;
  for (Integer i = 0; i < rows; ++i) {
    const TZtParameter* row = list->GetParam(i);
    // The reader rebuilds each row as a plain TZtParameters, so a row of a derived class would
    // come back as a different class.
    if (row->ClassType() != TZtParameters::StaticClass() || !row->Name().empty() ||
        row->Kind() != pkUnknown)
      return false;
    const Integer fields = row->Count();
    for (Integer f = 0; f < fields; ++f) {
      const TZtParameter* field = row->GetParam(f);
      // WriteDataOnly carries a field's value but not its members, so a field with members is
      // refused. The cost test refuses names of 128 UTF-16 units or more: 127 units are 254 bytes
      // and cost 1, 128 units are 256 bytes and cost 2.
      if (field->Count() != 0 || StoresNoValue(field) || RowObjectCost(field->Name()) != 1)
        return false;
    }
  }
  return true;
}

// Rows of one run of the rows form: the same structure and, at each
// position, the same class (two classes of one data type may differ in their
// value layout, which the run's header fixes).
bool SameRowShape(const TZtParameter* first, const TZtParameter* row) {
  // Positional comparison, which also proves that the field counts are equal; the loop below
  // relies on that when it indexes both rows with one counter.
  if (!ZtSameParamStructure(first, row, false)) return false;
  const Integer n = first->Count();
  for (Integer i = 0; i < n; ++i)
    if (first->GetParam(i)->ClassType() != row->GetParam(i)->ClassType()) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Enumerator

bool TZtParametersEnumerator::MoveNext() {
  // The count is read anew at each step, so members appended during the walk are still visited. At
  // the end the index stays on the last member instead of moving past it.
  if (fIndex < fList->Count() - 1) {
    ++fIndex;
    return true;
  }
  return false;
}

TZtParameter* TZtParametersEnumerator::Current() const { return fList->GetParam(fIndex); }

// ---------------------------------------------------------------------------
// TZtParameter: creation, names

void TZtParameter::NotSupported() { throw ZtError::Create(9, SZtFunctionNotSupported, esFatal); }

// The new parameter belongs to the caller until it is handed to Add. The class check has to come
// before the cast, because Create returns a general object and static_cast does not verify it.
TZtParameter* TZtParameter::CreateParam(TZtParameterClass cls, StringView name) {
  ZT_ASSERT(cls && cls->InheritsFrom(TZtParameter::StaticClass()));
  auto* p = static_cast<TZtParameter*>(cls->Create());
  p->FName = String(name);
  p->FKind = pkUnknown;
  return p;
}

// The one place that maps a data type to its class. dtVarBytes and dtBlob share a class.
// dtUnknown, dtBCD and dtAutoInc have none and give nullptr, which CreateFromDataType turns into
// error 1300.
TZtParameterClass TZtParameter::ClassOfDataType(TZtDataType dataType) {
  switch (dataType) {
    case dtString: return TZtStringParameter::StaticClass();
    case dtSmallint: return TZtSmallIntParameter::StaticClass();
    case dtInteger: return TZtIntegerParameter::StaticClass();
    case dtWord: return TZtWordParameter::StaticClass();
    case dtBoolean: return TZtBooleanParameter::StaticClass();
    case dtFloat: return TZtFloatParameter::StaticClass();
    case dtCurrency: return TZtCurrencyParameter::StaticClass();
    case dtDate: return TZtDateParameter::StaticClass();
    case dtTime: return TZtTimeParameter::StaticClass();
    case dtDateTime: return TZtDateTimeParameter::StaticClass();
    case dtBytes: return TZtBytesParameter::StaticClass();
    case dtVarBytes:
    case dtBlob: return TZtVarBytesParameter::StaticClass();
    case dtMemo: return TZtMemoParameter::StaticClass();
    case dtGraphic: return TZtGraphicParameter::StaticClass();
    case dtFmtMemo: return TZtFmtMemoParameter::StaticClass();
    case dtTypedBinary: return TZtTypedBinaryParameter::StaticClass();
    case dtCursor: return TZtCursorParameter::StaticClass();
    case dtGuid: return TZtGuidParameter::StaticClass();
    case dtList: return TZtParameters::StaticClass();
    case dtObject: return TZtObjectParameter::StaticClass();
    case dtInterface: return TZtInterfaceParameter::StaticClass();
    case dtInt64: return TZtInt64Parameter::StaticClass();
    default: return nullptr;
  }
}

TZtParameter* TZtParameter::CreateFromDataType(TZtDataType dataType, StringView name) {
  const TZtParameterClass cls = ClassOfDataType(dataType);
  if (!cls) throw ZtError::Create(1300, SZtUnsupportedParamType, esFatal);
  return CreateParam(cls, name);
}

// A name may carry a label behind its first '=': "CODE=Label" gives "Label", and a name without
// '=' serves as its own caption. Further '=' signs belong to the caption.
String TZtParameter::Caption() const {
  const size_t p = FName.find(u'=');
  return p == String::npos ? FName : FName.substr(p + 1);
}

// Replaces what follows the first '=' or appends one: "CODE" with the value "Label" becomes
// "CODE=Label", and a later "X" makes it "CODE=X". The full name changes, so ParamByName no longer
// finds the member under the old one.
void TZtParameter::SetCaption(StringView value) {
  const size_t p = FName.find(u'=');
  if (p == String::npos)
    FName = FName + u"=" + String(value);
  else
    FName = FName.substr(0, p + 1) + String(value);
}

String TZtParameter::ParamNameCap() const { return String(NameCap(FName)); }

// Keeps the caption: "CODE=Label" with the value "NEW" becomes "NEW=Label". The value should hold
// no '=' itself, as the first one in the name marks the split.
void TZtParameter::SetParamNameCap(StringView value) {
  const size_t p = FName.find(u'=');
  FName = p == String::npos ? String(value) : String(value) + FName.substr(p);
}

// ---------------------------------------------------------------------------
// TZtParameter: conversions the base does not support

bool TZtParameter::AsBoolean() const { NotSupported(); }
// The base refuses these conversions, and a value class overrides those it offers. The bodies have
// no return statement, so they depend on NotSupported leaving by exception.
Currency TZtParameter::AsCurrency() const { NotSupported(); }
TDateTime TZtParameter::AsDateTime() const { NotSupported(); }
double TZtParameter::AsFloat() const { NotSupported(); }
TGUID TZtParameter::AsGuid() const { NotSupported(); }
Integer TZtParameter::AsInteger() const { NotSupported(); }
Int64 TZtParameter::AsInt64() const { NotSupported(); }
String TZtParameter::AsString() const { NotSupported(); }
Variant TZtParameter::AsVariant() const { NotSupported(); }
String TZtParameter::AsHex() const { NotSupported(); }
TObject* TZtParameter::AsObject() const { NotSupported(); }
IPtr<IInterface> TZtParameter::AsInterface() const { NotSupported(); }
void TZtParameter::SetAsBoolean(bool) { NotSupported(); }
void TZtParameter::SetAsCurrency(Currency) { NotSupported(); }
void TZtParameter::SetAsDateTime(TDateTime) { NotSupported(); }
void TZtParameter::SetAsFloat(double) { NotSupported(); }
void TZtParameter::SetAsGuid(const TGUID&) { NotSupported(); }
void TZtParameter::SetAsInteger(Integer) { NotSupported(); }
void TZtParameter::SetAsInt64(Int64) { NotSupported(); }
void TZtParameter::SetAsString(StringView) { NotSupported(); }
void TZtParameter::SetAsVariant(const Variant&) { NotSupported(); }
void TZtParameter::SetAsHex(StringView) { NotSupported(); }
void TZtParameter::SetAsObject(TObject*) { NotSupported(); }
void TZtParameter::SetAsInterface(const IPtr<IInterface>&) { NotSupported(); }
String TZtParameter::AsNormalizedString() const { NotSupported(); }
void TZtParameter::SetAsNormalizedString(StringView) { NotSupported(); }
TBytes TZtParameter::GetAsBytes() const { NotSupported(); }
void TZtParameter::SetAsBytes(const TBytes&) { NotSupported(); }

// ---------------------------------------------------------------------------
// TZtParameter: members and look-up

TZtParameter* TZtParameter::New(TZtParameterClass cls, StringView name) {
  // Add takes over the object, so the returned pointer is borrowed from the member list. If Add
  // raises, the object has no owner yet and is freed here before the exception goes on.
  TZtParameter* p = CreateParam(cls, name);
  try {
    Add(p);
  } catch (...) {
    FreeObject(p);
    throw;
  }
  return p;
}

// A member has to match in both type and name. If the name exists with another type, a second
// member of that name is added, and ParamByName goes on returning the earlier one.
TZtParameter* TZtParameter::GetOrCreateParam(TZtDataType dataType, StringView name) {
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    TZtParameter* m = GetParam(i);
    if (m->DataType() == dataType && SameText(m->FName, name)) return m;
  }
  return NewFromDataType(dataType, name);
}

TZtParameter* TZtParameter::NewFromDataType(TZtDataType dataType, StringView name) {
  TZtParameter* p = CreateFromDataType(dataType, name);
  ZT_ASSERT(p);
  try {
    Add(p);
  } catch (...) {
    FreeObject(p);
    throw;
  }
  return p;
}

TZtParameter* TZtParameter::GetParam(Integer index) const {
  // Members of a parameter are parameters: Add and the stream reader admit
  // nothing else.
  return static_cast<TZtParameter*>(Member(index));
}

TZtParameter* TZtParameter::ParamByName(StringView name) const {
  const Integer i = IndexOfName(name);
  return i < 0 ? nullptr : GetParam(i);
}

// Matches on the part before '=', so "CODE" finds a member named "CODE=Label"; ParamByName
// compares the full name and would miss it.
TZtParameter* TZtParameter::ParamByNameCap(StringView name) const {
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    TZtParameter* m = GetParam(i);
    if (SameText(NameCap(m->FName), name)) return m;
  }
  return nullptr;
}

// The member list may not exist, in which case nothing can be found. The const_cast is there
// because the list stores non-const pointers; the parameter is not changed.
Integer TZtParameter::IndexOf(const TZtParameter* param) const {
  if (!param || !fMembers) return -1;
  return fMembers->IndexOf(const_cast<TZtParameter*>(param));
}

// Ignores case and returns the first hit, so with repeated names the earliest member wins.
// ParamByName, the typed ParamAs getters and DeleteByName build on this.
Integer TZtParameter::IndexOfName(StringView name) const {
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i)
    if (SameText(GetParam(i)->FName, name)) return i;
  return -1;
}

// The default covers a missing member and nothing else. A member that exists but can't be
// converted raises from its getter, so callers can't count on `def` to hide a wrong type.
#define ZT_PARAM_AS(Method, Type, Getter)                              \
  Type TZtParameter::Method(StringView name, Type def) const {         \
    const TZtParameter* p = ParamByName(name);                         \
    return p ? p->Getter() : def;                                      \
  }
ZT_PARAM_AS(ParamAsBoolean, bool, AsBoolean)
ZT_PARAM_AS(ParamAsCurrency, Currency, AsCurrency)
ZT_PARAM_AS(ParamAsDateTime, TDateTime, AsDateTime)
ZT_PARAM_AS(ParamAsFloat, double, AsFloat)
ZT_PARAM_AS(ParamAsInteger, Integer, AsInteger)
ZT_PARAM_AS(ParamAsInt64, Int64, AsInt64)
ZT_PARAM_AS(ParamAsObject, TObject*, AsObject)
#undef ZT_PARAM_AS

TGUID TZtParameter::ParamAsGUID(StringView name, const TGUID& def) const {
  const TZtParameter* p = ParamByName(name);
  return p ? p->AsGuid() : def;
}

String TZtParameter::ParamAsString(StringView name, StringView def) const {
  const TZtParameter* p = ParamByName(name);
  return p ? p->AsString() : String(def);
}

Variant TZtParameter::ParamAsVariant(StringView name, const Variant& def) const {
  const TZtParameter* p = ParamByName(name);
  return p ? p->AsVariant() : def;
}

IPtr<IInterface> TZtParameter::ParamAsInterface(StringView name, const IPtr<IInterface>& def) const {
  const TZtParameter* p = ParamByName(name);
  return p ? p->AsInterface() : def;
}

bool TZtParameter::ParamExist(StringView name) const { return ParamByName(name) != nullptr; }

// Depth-first over the members in order: a member named exactly `name`
// is the result when `order` has counted down to 0, else it counts one down
// and is not searched inside; any other member is searched recursively with
// the current order, whose count-down stays inside that search.
TZtParameter* TZtParameter::FindParamRecursive(StringView name, Integer order) const {
  return FindRecursive(this, name, order);
}

IPtr<IZtFastFind> TZtParameter::FastFind() const { return NewObject<TZtFastFind>(this); }

std::unique_ptr<TZtParametersEnumerator> TZtParameter::GetEnumerator() {
  return std::make_unique<TZtParametersEnumerator>(this);
}

// ---------------------------------------------------------------------------
// TZtParameter: editing, copying, comparing

bool TZtParameter::DeleteByName(StringView name) {
  // Removes the first match; further members with the same name stay.
  const Integer i = IndexOfName(name);
  if (i < 0) return false;
  Delete(i);
  return true;
}

// Updates existing members: entries with an unknown name or a different data type are passed over
// and none are added. Assign also takes over the kind, the members and the spelling of the name.
// The index stays valid meanwhile, because this object's own list keeps its length and order and a
// name can differ from the old one in case alone.
void TZtParameter::ChangeValues(TZtParameters* values) {
  if (!values) return;
  const TNameIndex index(this);
  const Integer n = values->Count();
  for (Integer i = 0; i < n; ++i) {
    TZtParameter* v = values->GetParam(i);
    TZtParameter* m = index.Find(v->FName);
    if (m && m->DataType() == v->DataType()) m->Assign(v);
  }
}

void TZtParameter::AssignValue(const TZtParameter* source) {
  // The flagged 64-bit value must be handled before the byte copy, as GetData of an integer
  // parameter hands out four bytes and 5000000000 needs more. The two integer targets can hold it
  // whole; another target class goes on to the general path.
  if (const auto* full = dynamic_cast<const TZtIntegerParameter*>(source); full && full->IsFullInt64()) {
    if (auto* target = dynamic_cast<TZtIntegerParameter*>(this)) {
      target->SetAsFullInt64(full->AsFullInt64());
      return;
    }
    if (auto* target = dynamic_cast<TZtInt64Parameter*>(this)) {
      target->SetAsInt64(full->AsFullInt64());
      return;
    }
  }
  // The value moves as raw bytes and is not converted. A string "1" assigned to an integer
  // parameter delivers the bytes 31 00, which a little-endian machine reads as 49, not 1. Callers
  // who want a conversion must use the As getters and setters.
  const Integer size = source->DataSize();
  std::vector<Byte> buffer(size_t(size > 0 ? size : 0));
  source->GetData(buffer.data(), size);
  SetData(buffer.data(), size);
}

// Copies value, members, kind and name, in an order that allows the source to lie inside this
// object. A null source goes no further than ClearData.
void TZtParameter::Assign(TZtPersistent* source) {
  if (!source) {
    ClearData();
    return;
  }
  auto* src = dynamic_cast<TZtParameter*>(source);
  if (!src) RaiseAssignError();
  if (src == this) return;
  // Comes before the members are touched, so a value that can't be transferred raises while the
  // old members are still in place.
  AssignValue(src);
  // The copies are made before this object's members go: the source may be
  // one of them.
  std::vector<std::unique_ptr<TZtParameter>> copies;
  const Integer n = src->Count();
  copies.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) copies.emplace_back(src->GetParam(i)->Clone());
  // Name and kind are saved as well, since ClearMembers frees `src` when it is a member of this
  // object; `src` must not be read after that call.
  const String name = src->FName;
  const TZtParamKind kind = src->FKind;
  ClearMembers();
  for (auto& c : copies) Add(c.release());
  FKind = kind;
  FName = name;
}

// Creates the same class and then uses the virtual Assign, so object and interface parameters copy
// their reference through their own version. Assign just reads its source here, which is what the
// const_cast relies on. The caller owns the copy.
TZtParameter* TZtParameter::Clone() const {
  TZtParameter* copy = CreateParam(ClassType(), FName);
  try {
    copy->Assign(const_cast<TZtParameter*>(this));
  } catch (...) {
    FreeObject(copy);
    throw;
  }
  return copy;
}

bool TZtParameter::IsSame(const TZtParameter* param, TZtCompareKind kind) const {
  if (!param) return false;
  // Normalized comparison lets different types through so that, for example, a float and a
  // currency parameter can match by their text.
  if (DataType() != param->DataType() && kind != ckNormalized) return false;
  if (!SameValue(param, kind)) return false;
  const Integer n = Count();
  if (n != param->Count()) return false;
  // Structure comparison pairs members by position, so order counts. The other kinds below pair
  // them by name, so the same members in another order still compare equal.
  if (kind == ckStructure) {
    for (Integer i = 0; i < n; ++i)
      if (!GetParam(i)->IsSame(param->GetParam(i), kind)) return false;
    return true;
  }
  const TNameIndex index(param);
  for (Integer i = 0; i < n; ++i) {
    const TZtParameter* m = GetParam(i);
    const TZtParameter* other = index.Find(m->FName);
    if (!other || !m->IsSame(other, kind)) return false;
  }
  return true;
}

// A list has no value of its own and counts as equal here; IsSame then decides by its members.
// Under ckStructure the exact names are compared and the values ignored.
bool TZtParameter::SameValue(const TZtParameter* param, TZtCompareKind kind) const {
  if (DataType() == dtList) return true;
  if (!param) return false;
  if (kind == ckStructure) return FName == param->FName;
  const Integer size = DataSize();
  if (size != param->DataSize()) return false;
  if (size <= 0) return true;
  // Compares the bytes that GetData delivers, not the numbers. For classes that store a double
  // this means that 0.0 and -0.0 are different.
  std::vector<Byte> a(static_cast<size_t>(size)), b(static_cast<size_t>(size));
  GetData(a.data(), size);
  param->GetData(b.data(), size);
  return a == b;
}

// Covers name, kind and members in list order; value classes add their bytes afterwards. The hash
// therefore reacts to the spelling of names and to member order, which the by-name comparison in
// IsSame does not.
void TZtParameter::UpdateHashBase(Integer& hash) const {
  Hash(hash, FName.data(), FName.size() * sizeof(Char));
  const Byte kind = FKind;
  Hash(hash, &kind, 1);
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) GetParam(i)->UpdateHash(hash);
}

void TZtParameter::UpdateHash(Integer& hash) const { UpdateHashBase(hash); }

// ---------------------------------------------------------------------------
// TZtParameter: texts, files, stream

String TZtParameter::Text() const {
  // Lists are nested in parentheses and get no semicolon: a member a with "1" and a list b holding
  // c with "2" give "a=1;b=(c=2;)". Members of a parameter that is not a list are left out. Values
  // are not escaped, so the text can't be split reliably when they contain ';' or '='.
  String r;
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    const TZtParameter* m = GetParam(i);
    r += m->FName;
    if (m->DataType() == dtList) {
      r += u"=(";
      r += m->Text();
      r += u")";
    } else {
      r += u"=";
      r += m->AsString();
      r += u";";
    }
  }
  return r;
}

String TZtParameter::TotalText() const {
  // Unlike Text, this goes into the members of a parameter of whatever type. A member a with value
  // 1 and a child b with value 2 gives "a=1;", a line break, " (b=2;", a line break and ")".
  String r;
  const Integer n = Count();
  for (Integer i = 0; i < n; ++i) {
    const TZtParameter* m = GetParam(i);
    r += m->FName + u"=" + m->AsString() + u";\r\n";
    if (m->Count() > 0) r += u" (" + m->TotalText() + u")";
  }
  return r;
}

String TZtParameter::ShowValues() const {
  String text;
  ZtDumpParameterValues(this, text, u"");
  return text;
}

String TZtParameter::GetAsSQLString() const {
  switch (DataType()) {
    case dtString:
    case dtBoolean:
    case dtGuid: {
      // Apostrophes doubled: a value never ends the literal.
      const String value = AsString();
      String r = u"'";
      for (Char c : value) {
        r += c;
        // O'Brien becomes 'O''Brien'. The doubling must cover all quoted types, since their text
        // can come from outside.
        if (c == u'\'') r += c;
      }
      r += u"'";
      return r;
    }
    case dtSmallint:
    case dtInteger:
    case dtWord: return AsString();
    case dtFloat:
    case dtCurrency:
    case dtDate:
    case dtTime:
    // Dates and times are written as their day number with a decimal dot, unquoted, so the
    // receiving SQL has to expect a number there.
    case dtDateTime: return ZtFloatToDotText(AsFloat());
    // Types without a literal form here, such as memos and byte arrays, give an empty string and
    // not NULL; the caller has to deal with it before building a statement.
    default: return String();
  }
}

TZtParameters* TZtParameter::AsList() { return dynamic_cast<TZtParameters*>(this); }

void TZtParameter::SaveToFile(StringView fileName) {
  // The whole stream is built in memory first, so a parameter that can't be written raises before
  // the target file is touched.
  TBytesStream bytes;
  SaveToStream(&bytes);
  ZRLFile::WriteFileReplacing(fileName, bytes.Bytes().data(), size_t(bytes.Size()));
}

void TZtParameter::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// Reads name, kind byte, members and value in the order WriteData puts them out. The two methods
// must change together, or existing streams become unreadable.
void TZtParameter::ReadData(TZtReader* reader) {
  FName = reader->ReadString();
  Byte kind = 0;
  reader->Read(&kind, 1);
  CheckKindByte(kind);
  FKind = TZtParamKind(kind);
  // Passes the parameter base class as the admitted member type; GetParam's unchecked cast depends
  // on it.
  ReadMemberList(reader, TZtParameter::StaticClass());
  ReadDataOnly(reader);
}

void TZtParameter::WriteData(TZtWriter* writer) {
  writer->WriteString(FName);
  const Byte kind = FKind;
  writer->Write(&kind, 1);
  WriteMemberList(writer);
  WriteDataOnly(writer);
}

// ---------------------------------------------------------------------------
// TZtParameters: hash, rows form, super stream

void TZtParameters::UpdateHash(Integer& hash) const { UpdateHashBase(hash); }

// Writes runs of equally shaped rows: the field count, a header per field (class ID, name, kind),
// then per row a true marker and the bare values, and a false marker at the end. Three rows of the
// same shape thus share one header; a row of another shape starts a new run.
void TZtParameters::SaveRowsToStream(TStream* stream) {
  TZtWriter writer(stream, kBufferSize);
  writer.WriteListBegin();
  const Integer rows = Count();
  Integer i = 0;
  while (i < rows) {
    const TZtParameter* first = GetParam(i);
    const Integer fields = first->Count();
    writer.WriteInteger(fields);
    for (Integer f = 0; f < fields; ++f) {
      const TZtParameter* field = first->GetParam(f);
      writer.WriteInteger(ZtFindPersistentClassID(field->ClassType()));
      writer.WriteString(field->Name());
      const Byte kind = field->Kind();
      writer.Write(&kind, 1);
    }
    // The first row needs no shape test, being the pattern itself. Since a run takes at least one
    // row, `i` advances on each pass of the outer loop and the loop ends.
    do {
      const TZtParameter* row = GetParam(i);
      writer.WriteBoolean(true);
      for (Integer f = 0; f < fields; ++f) row->GetParam(f)->WriteDataOnly(&writer);
      ++i;
    } while (i < rows && SameRowShape(first, GetParam(i)));
    writer.WriteBoolean(false);
  }
  writer.WriteListEnd();
  // The writer buffers its output; without the flush the tail of the list would not be in the
  // stream when the caller goes on writing to it.
  writer.FlushBuffer();
}

void TZtParameters::LoadRowsFromStream(TStream* stream) {
  ClearMembers();
  TZtReader reader(stream, kBufferSize);
  try {
    reader.ReadListBegin();
    // Every object made must be paid for by bytes of the stream, so that
    // memory follows the bytes present: a row of n fields that each hold a
    // value takes at least 1 + n bytes, and a field without a value (which
    // takes none) is charged as if it had one, else a hostile stream could
    // repeat one byte into any number of objects.
    Int64 budget = reader.BytesLeft();
    // Charges first and raises as soon as the budget goes below zero. With 20 bytes left and two
    // short-named fields, the header costs 2 and a row costs 3, so six rows are accepted at most.
    auto spend = [&budget](Int64 cost) {
      budget -= cost;
      if (budget < 0) rtl::TReader::PropValueError();
    };
    std::unique_ptr<TZtParameters> templ(NewObject<TZtParameters>());
    while (!reader.EndOfList()) {
      // One template serves all runs, so the fields of the previous run must go before the next
      // header is read.
      templ->ClearMembers();
      const Integer fields = reader.ReadCount();
      // Rejects an impossible count before a field is created: 1000 fields need at least 5000
      // remaining bytes.
      reader.CheckBytesLeft(Int64(fields) * kMinFieldHeaderBytes);
      // Starts at 1 for the row object itself; the fields add their cost as the header is read.
      Int64 rowCost = 1;
      for (Integer f = 0; f < fields; ++f) {
        const TZtPersistentClass cls = ZtFindPersistentClass(reader.ReadInteger());
        // The ID comes from the stream and may belong to a registered class that is not a
        // parameter, so it is checked before an object is made from it.
        if (!cls->InheritsFrom(TZtParameter::StaticClass())) throw EInvalidCast(SInvalidCast);
        const String name = reader.ReadString();
        Byte kind = 0;
        reader.Read(&kind, 1);
        CheckKindByte(kind);
        const Int64 cost = RowObjectCost(name);
        spend(cost);
        rowCost += cost;
        TZtParameter* field = templ->New(cls, name);
        field->SetKind(TZtParamKind(kind));
      }
      while (reader.ReadBoolean()) {
        spend(rowCost);
        // Cloning the template gives the row its field classes, names and kinds, and the stream
        // supplies just the values. The unique_ptr holds the row until Add, so a read that fails
        // halfway frees it.
        std::unique_ptr<TZtParameters> row(templ->Clone());
        for (Integer f = 0; f < fields; ++f) row->GetParam(f)->ReadDataOnly(&reader);
        Add(row.release());
      }
    }
    reader.ReadListEnd();
  } catch (...) {
    ClearMembers();  // no half-read list stays behind
    throw;
  }
}

// The leading byte names the form that follows: 1 for rows, 0 for the general form. The choice is
// made per list, so a single unsuitable row or field sends the whole list to the general form.
// LoadFromSuperStream branches on the same byte.
void TZtParameters::SaveToSuperStream(TStream* stream) {
  const Byte rows = RowsFormFits(this) ? 1 : 0;
  stream->WriteBuffer(&rows, 1);
  if (rows)
    SaveRowsToStream(stream);
  else
    SaveToStream(stream);
}

void TZtParameters::LoadFromSuperStream(TStream* stream) {
  // At the end of the stream there is no form byte to read; the method returns and leaves the
  // present content as it was, not emptied.
  if (stream->Position() >= stream->Size()) return;
  Byte form = 0;
  stream->ReadBuffer(&form, 1);
  switch (form) {
    case 0: LoadFromStream(stream); break;
    case 1: LoadRowsFromStream(stream); break;
    default: rtl::TReader::PropValueError();
  }
}

// ---------------------------------------------------------------------------
// String

bool TZtStringParameter::AsBoolean() const { return ZtANToBool(FValue); }
// The numeric and date getters of a string are lenient: empty or unreadable text counts as zero,
// so "abc" read as an integer gives 0 and no exception. Callers can't tell this from a stored "0".
Currency TZtStringParameter::AsCurrency() const {
  return FValue.empty() ? Currency{} : ZRLString::StrToCurrDef(FValue, Currency{});
}
TDateTime TZtStringParameter::AsDateTime() const {
  return FValue.empty() ? 0 : CFxDateTime::StrToDateTimeDef(FValue, 0);
}
double TZtStringParameter::AsFloat() const {
  return FValue.empty() ? 0 : ZRLFloat::StrToFloatDef(FValue, 0);
}
TGUID TZtStringParameter::AsGuid() const { return ZRLGuid::Unpack(FValue); }
Integer TZtStringParameter::AsInteger() const {
  return FValue.empty() ? 0 : ZRLString::StrToIntDef(FValue, 0);
}
Int64 TZtStringParameter::AsInt64() const {
  return FValue.empty() ? 0 : ZRLString::StrToInt64Def(FValue, 0);
}
void TZtStringParameter::SetAsBoolean(bool value) { FValue = ZtBoolToAN(value); }
void TZtStringParameter::SetAsCurrency(Currency value) { FValue = ZRLString::CurrToStr(value); }
void TZtStringParameter::SetAsDateTime(TDateTime value) {
  // Zero stands for "no date" and becomes an empty text, which AsDateTime turns back into 0.
  FValue = value == 0 ? String() : CFxDateTime::DateTimeToStr(value);
}
void TZtStringParameter::SetAsFloat(double value) { FValue = ZRLFloat::FloatToStr(value); }
void TZtStringParameter::SetAsGuid(const TGUID& value) { FValue = ZRLGuid::Pack(value); }
void TZtStringParameter::SetAsInteger(Integer value) { FValue = ZRLString::IntToStr(value); }
void TZtStringParameter::SetAsVariant(const Variant& value) { FValue = VarToStr(value); }

void TZtStringParameter::GetData(void* buffer, Integer size) const {
  CopyOut(buffer, size, FValue.data(), DataSize());
}

void TZtStringParameter::SetData(const void* buffer, Integer size) {
  // Sizes are in bytes and a unit has two, so an odd last byte is dropped: 5 bytes give 2 units.
  const size_t units = size > 0 ? size_t(size) / 2 : 0;
  String value(units, u'\0');
  if (units) std::memcpy(value.data(), buffer, units * 2);
  FValue = std::move(value);
}

bool TZtStringParameter::SameValue(const TZtParameter* param, TZtCompareKind kind) const {
  // Under ckAnsi the texts are compared without regard to case; the other kinds use the byte
  // comparison, where "a" and "A" differ.
  if (kind == ckAnsi && param) return AnsiSameText(FValue, param->AsString());
  return TZtParameters::SameValue(param, kind);
}

void TZtStringParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, FValue.data(), FValue.size() * sizeof(Char));
}

void TZtStringParameter::ReadDataOnly(TZtReader* reader) { FValue = reader->ReadString(); }
void TZtStringParameter::WriteDataOnly(TZtWriter* writer) { writer->WriteString(FValue); }

// Treats the whole stream, from its start and not from the current position, as raw UTF-16 without
// a length or a byte order mark being interpreted.
void TZtCustomMemoParameter::LoadDataFromStream(TStream* stream) {
  stream->SetPosition(0);
  const Int64 size = stream->Size();
  // Keeps the byte count within Integer: at the limit of 1073741823 units it is 2147483646.
  if (size / 2 > Int64(MaxInt / 2)) throw EReadError(SReadError);
  String value(size_t(size / 2), u'\0');
  if (!value.empty()) stream->ReadBuffer(value.data(), Integer(value.size() * 2));
  // The old text is replaced after the read has succeeded, so a failing stream leaves the value
  // unchanged.
  FValue = std::move(value);
}

void TZtCustomMemoParameter::SaveDataToStream(TStream* stream) {
  stream->SetPosition(0);
  const Integer bytes = Integer(FValue.size() * 2);
  if (bytes > 0) stream->WriteBuffer(FValue.data(), bytes);
  // Cuts off what is left of a longer earlier content; without it the old tail would be loaded as
  // part of the text.
  stream->SetSize(bytes);
}

void TZtCustomMemoParameter::LoadDataFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadDataFromStream(&file);
}

void TZtCustomMemoParameter::SaveDataToFile(StringView fileName) {
  rtl::TReplacingFileStream file(fileName);
  SaveDataToStream(&file);
  // Reached just when the whole text has been written. An exception before this point skips the
  // commit.
  file.Commit();
}

// ---------------------------------------------------------------------------
// Integer

void TZtIntegerParameter::ClearData() {
  // The flag has to be reset along with the number, otherwise the parameter would still count as
  // holding a full Int64.
  FInt = 0;
  FIsFullInt64 = false;
}

Currency TZtIntegerParameter::AsCurrency() const { return Currency::FromInt(AsInteger()); }
String TZtIntegerParameter::AsString() const {
  return SafeText([this] { return ZRLString::IntToStr(AsInteger()); });
}

void TZtIntegerParameter::SetAsInteger(Integer value) {
  FInt = value;
  FIsFullInt64 = false;
}

// A value that doesn't fit raises error 12200 instead of being cut. Code that wants to keep a
// 64-bit number in this class has to call SetAsFullInt64.
void TZtIntegerParameter::SetAsInt64(Int64 value) {
  if (value < -2147483648LL || value > 2147483647LL)
    throw ZtError::CreateFmt(12200, SZtParamInt64Write, esFatal,
                             {u"TZtIntegerParameter.SetAsInt64", FName, value});
  SetAsInteger(Integer(value));
}

void TZtIntegerParameter::SetAsFloat(double value) { SetAsInteger(TruncToInteger(value)); }
void TZtIntegerParameter::SetAsCurrency(Currency value) {
  // A currency is held as an integer scaled by 10000, and the division cuts toward zero: 2.9999 is
  // 29999 and gives 2, -2.5 is -25000 and gives -2.
  SetAsInteger(CheckedInteger(value.Value / 10000));
}
void TZtIntegerParameter::SetAsString(StringView value) {
  SetAsInteger(value.empty() ? 0 : ZRLString::StrToInt(value));
}
void TZtIntegerParameter::SetAsVariant(const Variant& value) { SetAsInteger(value.AsInteger()); }

// Sets the flag even for small numbers. AssignValue looks at it to pass the number on whole, and
// WriteDataOnly to decide whether a range check is due.
void TZtIntegerParameter::SetAsFullInt64(Int64 value) {
  FInt = value;
  FIsFullInt64 = true;
}

void TZtIntegerParameter::GetData(void* buffer, Integer size) const {
  const Integer v = AsInteger();
  CopyOut(buffer, size, &v, 4);
}

void TZtIntegerParameter::SetData(const void* buffer, Integer size) {
  // Drops a former 64-bit state, so a value that arrives as bytes is an ordinary integer. Starting
  // from v = 0 means that a short buffer leaves the missing bytes at zero.
  ClearData();
  Integer v = 0;
  CopyOut(&v, size, buffer, 4);
  FInt = v;
}

void TZtIntegerParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  const Integer v = AsInteger();
  Hash(hash, &v, 4);
}

void TZtIntegerParameter::ReadDataOnly(TZtReader* reader) { SetAsInteger(reader->ReadInteger()); }

void TZtIntegerParameter::WriteDataOnly(TZtWriter* writer) {
  // The stream form has room for a 32-bit value, so a larger one raises instead of being cut. A
  // flagged value that fits is written like any other, and the flag does not survive the round
  // trip, because ReadDataOnly goes through SetAsInteger.
  if (FIsFullInt64 && (FInt < -2147483648LL || FInt > 2147483647LL))
    throw ZtError::CreateFmt(12200, SZtParamInt64Write, esFatal,
                             {u"TZtIntegerParameter.WriteDataOnly", FName, FInt});
  writer->WriteInteger(AsInteger());
}

// ---------------------------------------------------------------------------
// Int64

Integer TZtInt64Parameter::AsInteger() const {
  // Raises instead of cutting off the upper half. Getters that can carry 64 bits, such as
  // AsString, read FValue directly and don't pass through this test.
  if (FValue < -2147483648LL || FValue > 2147483647LL)
    throw ZtError::CreateFmt(12200, SZtParamInt64Read, esFatal,
                             {u"TZtInt64Parameter.GetAsInteger", FName, FValue});
  return Integer(FValue);
}

String TZtInt64Parameter::AsString() const {
  return SafeText([this] { return ZRLString::IntToStr(FValue); });
}
void TZtInt64Parameter::SetAsFloat(double value) { FValue = TruncParamToInt64(value); }
void TZtInt64Parameter::SetAsString(StringView value) {
  FValue = value.empty() ? 0 : ZRLString::StrToInt64(value);
}

void TZtInt64Parameter::GetData(void* buffer, Integer size) const { CopyOut(buffer, size, &FValue, 8); }
void TZtInt64Parameter::SetData(const void* buffer, Integer size) {
  // Clearing first gives a buffer shorter than eight bytes defined upper bytes.
  ClearData();
  CopyOut(&FValue, size, buffer, 8);
}
void TZtInt64Parameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, &FValue, 8);
}
void TZtInt64Parameter::ReadDataOnly(TZtReader* reader) { FValue = reader->ReadInt64(); }
void TZtInt64Parameter::WriteDataOnly(TZtWriter* writer) { writer->WriteInteger(FValue); }

// ---------------------------------------------------------------------------
// Float

Currency TZtFloatParameter::AsCurrency() const { return FloatToCurrency(FValue); }
Integer TZtFloatParameter::AsInteger() const { return TruncToInteger(FValue); }
String TZtFloatParameter::AsString() const {
  return SafeText([this] { return ZRLFloat::FloatToStr(FValue); });
}
// Pairs with ZtDotTextToFloat in SetAsNormalizedString, while AsString and SetAsString use the
// ordinary float conversions. The two forms must not be mixed.
String TZtFloatParameter::AsNormalizedString() const { return ZtFloatToDotText(FValue); }
void TZtFloatParameter::SetAsString(StringView value) {
  FValue = value.empty() ? 0.0 : ZRLFloat::StrToFloat(value);
}
void TZtFloatParameter::SetAsNormalizedString(StringView value) { FValue = ZtDotTextToFloat(value); }

void TZtFloatParameter::GetData(void* buffer, Integer size) const { CopyOut(buffer, size, &FValue, 8); }
void TZtFloatParameter::SetData(const void* buffer, Integer size) {
  ClearData();
  CopyOut(&FValue, size, buffer, 8);
}

bool TZtFloatParameter::SameValue(const TZtParameter* param, TZtCompareKind kind) const {
  // Compares by text, so a float 1.5 equals a currency 1.5: both build the text with
  // ZtFloatToDotText from the same double. A partner class without a normalized form raises
  // through NotSupported.
  if (kind == ckNormalized && param) return AsNormalizedString() == param->AsNormalizedString();
  return TZtParameters::SameValue(param, kind);
}

void TZtFloatParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, &FValue, 8);
}
void TZtFloatParameter::ReadDataOnly(TZtReader* reader) { FValue = reader->ReadFloat(); }
void TZtFloatParameter::WriteDataOnly(TZtWriter* writer) { writer->WriteFloat(FValue); }

// ---------------------------------------------------------------------------
// Date and time

Integer TZtDateTimeParameter::AsInteger() const { return TruncToInteger(FValue); }
String TZtDateTimeParameter::AsString() const {
  // Zero is shown as an empty text, in line with the string parameter's treatment of dates.
  if (FValue == 0) return String();
  return SafeText([this] { return CFxDateTime::DateTimeToStr(FValue); });
}
String TZtDateTimeParameter::AsNormalizedString() const { return ZtFloatToDotText(FValue); }
void TZtDateTimeParameter::SetAsString(StringView value) { FValue = CFxDateTime::StrToDateTime(value); }
void TZtTimeParameter::SetAsString(StringView value) {
  TDateTime t;
  // A plain time is tried first; other text is read as a full date and time, and a date part found
  // there stays in the value. Parsing into `t` leaves FValue untouched when the first try fails.
  if (rtl::TryStrToTime(value, t, ZRLFormatSettings::Current())) FValue = t;
  else TZtDateTimeParameter::SetAsString(value);
}
void TZtDateTimeParameter::SetAsNormalizedString(StringView value) {
  FValue = ZtDotTextToFloat(value);
}

void TZtDateTimeParameter::GetData(void* buffer, Integer size) const {
  CopyOut(buffer, size, &FValue, 8);
}
void TZtDateTimeParameter::SetData(const void* buffer, Integer size) {
  ClearData();
  CopyOut(&FValue, size, buffer, 8);
}
void TZtDateTimeParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, &FValue, 8);
}
// Eight raw bytes, unlike the float parameter, which uses ReadFloat and WriteFloat. Both sides
// have to keep this layout, as the class ID in the stream is what tells a reader which one to
// expect.
void TZtDateTimeParameter::ReadDataOnly(TZtReader* reader) { reader->Read(&FValue, 8); }
void TZtDateTimeParameter::WriteDataOnly(TZtWriter* writer) { writer->Write(&FValue, 8); }

// ---------------------------------------------------------------------------
// Currency

Integer TZtCurrencyParameter::AsInteger() const { return CheckedInteger(FValue.Value / 10000); }
String TZtCurrencyParameter::AsString() const {
  return SafeText([this] { return ZRLString::CurrToStr(FValue); });
}
// Goes through the same double and text routine as the float parameter, which is what makes the
// two comparable under ckNormalized.
String TZtCurrencyParameter::AsNormalizedString() const { return ZtFloatToDotText(AsFloat()); }
void TZtCurrencyParameter::SetAsString(StringView value) {
  FValue = value.empty() ? Currency{} : ZRLString::StrToCurr(value);
}
void TZtCurrencyParameter::SetAsFloat(double value) { FValue = FloatToCurrency(value); }
void TZtCurrencyParameter::SetAsNormalizedString(StringView value) {
  // Going through SetAsFloat rounds to four decimals and applies the range check: "1.23456" is
  // scaled to 12345.6 and stored as 12346, which is 1.2346.
  SetAsFloat(ZtDotTextToFloat(value));
}

void TZtCurrencyParameter::GetData(void* buffer, Integer size) const {
  // Hands out the scaled integer, so 1.5 travels as 15000 and no rounding takes place. The hash
  // and the stream use the same form.
  CopyOut(buffer, size, &FValue.Value, 8);
}
void TZtCurrencyParameter::SetData(const void* buffer, Integer size) {
  ClearData();
  CopyOut(&FValue.Value, size, buffer, 8);
}
void TZtCurrencyParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, &FValue.Value, 8);
}
void TZtCurrencyParameter::ReadDataOnly(TZtReader* reader) { reader->Read(&FValue.Value, 8); }
void TZtCurrencyParameter::WriteDataOnly(TZtWriter* writer) { writer->Write(&FValue.Value, 8); }

// ---------------------------------------------------------------------------
// Boolean

String TZtBooleanParameter::AsString() const { return ZtBoolToAN(FValue); }
void TZtBooleanParameter::SetAsString(StringView value) { FValue = ZtANToBool(value); }

void TZtBooleanParameter::GetData(void* buffer, Integer size) const {
  // Turns the flag into a byte of exactly 0 or 1, so equal values give equal bytes in comparisons
  // and hashes. In the other direction, SetData takes a nonzero byte as true.
  const Byte b = FValue ? 1 : 0;
  CopyOut(buffer, size, &b, 1);
}
void TZtBooleanParameter::SetData(const void* buffer, Integer size) {
  ClearData();
  Byte b = 0;
  CopyOut(&b, size, buffer, 1);
  FValue = b != 0;
}
void TZtBooleanParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  const Byte b = FValue ? 1 : 0;
  Hash(hash, &b, 1);
}
void TZtBooleanParameter::ReadDataOnly(TZtReader* reader) { FValue = reader->ReadBoolean(); }
void TZtBooleanParameter::WriteDataOnly(TZtWriter* writer) { writer->WriteBoolean(FValue); }

// ---------------------------------------------------------------------------
// GUID

String TZtGuidParameter::AsString() const { return ZRLGuid::Pack(FValue); }
void TZtGuidParameter::SetAsString(StringView value) { FValue = ZRLGuid::Unpack(value); }
void TZtGuidParameter::SetAsVariant(const Variant& value) { SetAsString(VarToStr(value)); }

void TZtGuidParameter::GetData(void* buffer, Integer size) const {
  // ToBytes and FromBytes fix one byte order for the buffer, the hash and the stream; copying the
  // structure itself would tie the result to its memory layout.
  const auto bytes = FValue.ToBytes();
  CopyOut(buffer, size, bytes.data(), 16);
}
void TZtGuidParameter::SetData(const void* buffer, Integer size) {
  ClearData();
  // Zeroed so that a buffer of fewer than 16 bytes yields a defined GUID.
  Byte bytes[16] = {};
  CopyOut(bytes, size, buffer, 16);
  FValue = TGUID::FromBytes(bytes);
}
void TZtGuidParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  const auto bytes = FValue.ToBytes();
  Hash(hash, bytes.data(), 16);
}
void TZtGuidParameter::ReadDataOnly(TZtReader* reader) {
  Byte bytes[16];
  reader->Read(bytes, 16);
  FValue = TGUID::FromBytes(bytes);
}
void TZtGuidParameter::WriteDataOnly(TZtWriter* writer) {
  const auto bytes = FValue.ToBytes();
  writer->Write(bytes.data(), 16);
}

// ---------------------------------------------------------------------------
// Byte arrays

void TZtRawParameter::SetDataSize(Integer size) { FValue.resize(size_t(size > 0 ? size : 0)); }

// The text form is a decoding through ZtAnsiEncoding and not a display of the bytes; AsHex shows
// the bytes themselves.
String TZtRawParameter::AsString() const { return ZtAnsiEncoding->GetString(FValue); }
void TZtRawParameter::SetAsString(StringView value) { FValue = ZtAnsiEncoding->GetBytes(value); }
String TZtRawParameter::AsHex() const { return ZRLBuffer::BinToHex(FValue); }
void TZtRawParameter::SetAsHex(StringView value) {
  // Decodes into a local array, so the old value is still there if the text makes the decoder
  // raise.
  TBytes bytes;
  ZRLBuffer::HexToBin(value, bytes);
  FValue = std::move(bytes);
}

void TZtRawParameter::SetAsVariant(const Variant& value) {
  // A variant that is not an array, Null included, empties the value; it is not converted to
  // bytes.
  if (value.IsArray()) {
    const auto bytes = value.BytesView();
    FValue.assign(bytes.begin(), bytes.end());
  } else {
    FValue.clear();
  }
}

void TZtRawParameter::GetData(void* buffer, Integer size) const {
  CopyOut(buffer, size, FValue.data(), DataSize());
}

void TZtRawParameter::SetData(const void* buffer, Integer size) {
  const auto* p = static_cast<const Byte*>(buffer);
  if (size > 0)
    FValue.assign(p, p + size);
  else
    FValue.clear();
}

void TZtRawParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Hash(hash, FValue.data(), FValue.size());
}

void TZtRawParameter::ReadDataOnly(TZtReader* reader) {
  const Integer count = reader->ReadCount();
  // The count comes from the stream. Checking it against the bytes left before allocating keeps a
  // false length from claiming memory that the stream could never fill.
  reader->CheckBytesLeft(count);
  TBytes bytes(static_cast<size_t>(count));
  reader->Read(bytes.data(), count);
  FValue = std::move(bytes);
}

void TZtRawParameter::WriteDataOnly(TZtWriter* writer) {
  // The length goes ahead of the bytes, since ReadDataOnly has no other way to know where the
  // value ends.
  writer->WriteInteger(DataSize());
  writer->Write(FValue.data(), DataSize());
}

void TZtRawParameter::LoadDataFromStream(TStream* stream) {
  stream->SetPosition(0);
  const Int64 size = stream->Size();
  // Stream positions are 64-bit but the read call takes an Integer, so larger content is refused
  // rather than cut.
  if (size > Int64(MaxInt)) throw EReadError(SReadError);
  TBytes bytes(size_t(size > 0 ? size : 0));
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), Integer(bytes.size()));
  FValue = std::move(bytes);
}

void TZtRawParameter::SaveDataToStream(TStream* stream) {
  stream->SetPosition(0);
  if (!FValue.empty()) stream->WriteBuffer(FValue.data(), DataSize());
  stream->SetSize(DataSize());
}

void TZtRawParameter::LoadDataFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadDataFromStream(&file);
}

void TZtRawParameter::SaveDataToFile(StringView fileName) {
  rtl::TReplacingFileStream file(fileName);
  SaveDataToStream(&file);
  file.Commit();
}

// ---------------------------------------------------------------------------
// Object and interface references

void TZtObjectParameter::ClearData() {
  // Storing a null object replaces the held reference; with ZtARCSwitch on, the variant is emptied
  // as well.
  SetAsObject(nullptr);
  if (ZtARCSwitch()) FValue.Clear();
}

TObject* TZtObjectParameter::AsObject() const {
  // The reference is kept in a variant as an integer and turned back into a pointer here.
  // NativeInt narrows it to pointer width first.
  return reinterpret_cast<TObject*>(NativeInt(FValue.AsInt64()));
}

void TZtObjectParameter::SetAsObject(TObject* value) { FValue = ZtARCVariant(value); }

String TZtObjectParameter::AsString() const {
  const TObject* object = AsObject();
  return object ? object->ClassName() : String();
}

// A reference has no byte or stream form. The base AssignValue would therefore raise, which is why
// this class has its own Assign, and saving a list that contains such a parameter raises too.
void TZtObjectParameter::GetData(void*, Integer) const { NotSupported(); }
void TZtObjectParameter::SetData(const void*, Integer) { NotSupported(); }
void TZtObjectParameter::ReadDataOnly(TZtReader*) { NotSupported(); }
void TZtObjectParameter::WriteDataOnly(TZtWriter*) { NotSupported(); }

bool TZtObjectParameter::SameValue(const TZtParameter* param, TZtCompareKind) const {
  return param && VarSameValue(FValue, param->AsVariant());
}

void TZtObjectParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  Int64 address = 0;
  // Hashes the identity of the object, not its content: the address from the ARC info if there is
  // one, else the integer in the variant. An empty or unconvertible variant counts as 0. Since
  // addresses differ between runs, the hash is of no use outside the running process.
  if (const PARCInfo info = ZtARCInfo(FValue))
    address = info->fInstance;
  else if (!FValue.IsEmpty())
    try {
      address = FValue.AsInt64();
    } catch (const Exception&) {
      address = 0;
    }
  Hash(hash, &address, 8);
}

void TZtObjectParameter::Assign(TZtPersistent* source) {
  if (!source) {
    ClearData();
    return;
  }
  // Takes the same class or a descendant of it. Reference, kind and name are copied; members are
  // neither copied nor cleared, unlike in the base version.
  auto* src = dynamic_cast<TZtObjectParameter*>(source);
  if (!src) RaiseAssignError();
  FValue = src->FValue;
  FKind = src->FKind;
  FName = src->FName;
}

void TZtInterfaceParameter::GetData(void*, Integer) const { NotSupported(); }
void TZtInterfaceParameter::SetData(const void*, Integer) { NotSupported(); }
void TZtInterfaceParameter::ReadDataOnly(TZtReader*) { NotSupported(); }
void TZtInterfaceParameter::WriteDataOnly(TZtWriter*) { NotSupported(); }

bool TZtInterfaceParameter::SameValue(const TZtParameter* param, TZtCompareKind) const {
  // Two interface parameters are equal when they hold the same pointer, and two empty ones are
  // equal as well. The content behind the pointer plays no part.
  return param && FValue.get() == param->AsInterface().get();
}

void TZtInterfaceParameter::UpdateHash(Integer& hash) const {
  UpdateHashBase(hash);
  // Widened to 64 bits so that the same number of bytes is hashed whatever the pointer size.
  const auto address = UInt64(reinterpret_cast<NativeUInt>(FValue.get()));
  Hash(hash, &address, 8);
}

void TZtInterfaceParameter::Assign(TZtPersistent* source) {
  if (!source) {
    ClearData();
    return;
  }
  auto* src = dynamic_cast<TZtInterfaceParameter*>(source);
  if (!src) RaiseAssignError();
  FValue = src->FValue;
  FKind = src->FKind;
  FName = src->FName;
}

// ---------------------------------------------------------------------------
// Plain routines

bool ZtParametersEqual(const TZtParameter* a, const TZtParameter* b) {
  // A null on either side gives false, so two null pointers are not equal.
  return a && a->IsSame(b, ckBasic);
}

// Looks at one level: the member count, names without regard to case, and data types, but neither
// values nor deeper members. (id, name) against (name, id) matches with byName and fails without
// it, where position decides.
bool ZtSameParamStructure(const TZtParameter* a, const TZtParameter* b, bool byName) {
  if (!a || !b) return false;
  const Integer n = a->Count();
  if (n != b->Count()) return false;
  // Built just for the by-name case, and declared outside the loop so that a single index serves
  // all look-ups.
  std::optional<TNameIndex> index;
  if (byName) index.emplace(b);
  for (Integer i = 0; i < n; ++i) {
    const TZtParameter* ma = a->GetParam(i);
    const TZtParameter* mb;
    if (byName) {
      mb = index->Find(ma->Name());
    } else {
      mb = b->GetParam(i);
      if (!SameText(ma->Name(), mb->Name())) return false;
    }
    if (!mb || ma->DataType() != mb->DataType()) return false;
  }
  return true;
}

void ZtParamValuesToList(TZtParameter* params, rtl::TStrings* list) {
  ZT_ASSERT(params);
  ZT_ASSERT(list);
  list->Clear();
  const Integer n = params->Count();
  for (Integer i = 0; i < n; ++i) list->Add(params->GetParam(i)->AsString());
}

void ZtListToParamValues(rtl::TStrings* list, TZtParameter* params) {
  ZT_ASSERT(list);
  ZT_ASSERT(params);
  const Integer n = list->Count();
  for (Integer i = 0; i < n; ++i) {
    const String line = list->Strings(i);
    const size_t p = line.find(u'=');
    // Lines without '=' or with nothing before it carry no name and are passed over.
    if (p == String::npos || p == 0) continue;
    const String name = line.substr(0, p);
    // Adds new string members and leaves existing ones alone, so repeated calls accumulate. The
    // value comes from a look-up by name, not from the line at hand: lines that repeat a name add
    // a member each, holding what Values finds for that name.
    params->NewFromDataType(dtString, name)->SetAsString(list->Values(name));
  }
}

void ZtDumpParameterValues(const TZtParameter* param, String& text, StringView indent) {
  if (!param) {
    text += u"[nil]   - value: nothing\r\n";
    return;
  }
  text += String(indent) + u"Name: " + param->Name() + u" ";
  // Dates and times are printed as their raw number too, which shows the exact stored value
  // regardless of date formats.
  auto floatText = [param] { return ZRLFloat::FloatToStr(param->AsFloat()); };
  switch (param->DataType()) {
    case dtUnknown: text += u"[dtUnknown]"; break;
    case dtString: text += u"[dtString]   - value: " + param->AsString(); break;
    case dtSmallint: text += u"[dtSmallint] - value: " + ZRLString::IntToStr(param->AsInteger()); break;
    case dtInteger: text += u"[dtInteger]  - value: " + ZRLString::IntToStr(param->AsInteger()); break;
    case dtWord: text += u"[dtWord]     - value: " + param->AsString(); break;
    case dtBoolean:
      text += String(u"[dtBoolean]  - value: ") + (param->AsBoolean() ? u"True" : u"False");
      break;
    case dtFloat: text += u"[dtFloat]    - value: " + floatText(); break;
    case dtCurrency: text += u"[dtCurrency] - value: " + floatText(); break;
    case dtDate: text += u"[dtDate]     - value: " + floatText(); break;
    case dtTime: text += u"[dtTime]     - value: " + floatText(); break;
    case dtDateTime: text += u"[dtDateTime] - value: " + floatText(); break;
    case dtBytes: text += u"[dtBytes]"; break;
    case dtVarBytes: text += u"[dtVarBytes]"; break;
    case dtBlob:
    case dtMemo:
    case dtFmtMemo: text += u"[blob/memo]  - value: " + param->AsString(); break;
    case dtGraphic: text += u"[dtGraphics]"; break;
    case dtGuid: text += u"[dtGuid]     - value: " + param->AsString(); break;
    case dtList: text += u"[dtLIST] "; break;
    default: text += u"[other type]"; break;
  }
  const Integer n = param->Count();
  if (n > 0) {
    text += u" count = " + ZRLString::IntToStr(n) + u"\r\n";
    // The indent grows by the member's position at each level, so it shows the path: member 0 of
    // member 1 starts with "  1:   0: Name: ".
    for (Integer i = 0; i < n; ++i)
      ZtDumpParameterValues(param->GetParam(i), text,
                            String(indent) + u"  " + ZRLString::IntToStr(i) + u": ");
  } else {
    text += u"\r\n";
  }
}

// ---------------------------------------------------------------------------
// CFxVariant

bool CFxVariant::StrToVar(StringView text, Variant& value, TZtDataType dataType) {
  try {
    bool textKind = false;
    Word target = varEmpty;
    switch (dataType) {
      case dtString:
      case dtMemo:
        target = varUString;
        textKind = true;
        break;
      case dtSmallint: target = varSmallint; break;
      case dtInteger: target = varInteger; break;
      case dtWord: target = varWord; break;
      case dtBoolean: target = varBoolean; break;
      case dtFloat: target = varDouble; break;
      case dtCurrency: target = varCurrency; break;
      case dtDate:
      case dtTime:
      case dtDateTime: target = varDate; break;
      default: break;
    }
    // The variant handed in is converted first, to settle the type that the switch below goes by.
    // Its old content must therefore be convertible, or the call returns false. Types not listed
    // above leave it alone, and its present type decides. The conversion is already stored when
    // parsing the text fails, so `value` may have changed even on false.
    if (target != varEmpty) value = VarAsType(value, target);
    // The 8-bit string kind the text types convert to takes the text; the
    // UTF-16 kind of a variant handed in as it is does not.
    if (textKind) {
      value = Variant(String(text));
      return true;
    }
    switch (value.VarType()) {
      case varShortInt:
      case varByte:
      case varSmallint:
      case varWord:
      case varInteger:
      // The narrower integer types all end up as an int variant, so the result's type need not be
      // the one asked for.
      case varLongWord: value = Variant(int(ZRLString::StrToInt(text))); return true;
      case varSingle:
      case varDouble: value = Variant(ZRLFloat::StrToFloat(text)); return true;
      case varCurrency: value = Variant(ZRLString::StrToCurr(text)); return true;
      case varDate: value = Variant::FromDate(CFxDateTime::StrToDateTime(text)); return true;
      case varBoolean: value = Variant(ZRLString::StrToBool(text)); return true;
      case varInt64: value = Variant(static_cast<long long>(ZRLString::StrToInt64(text))); return true;
      default: return false;
    }
  } catch (const Exception&) {
    return false;
  }
}

String CFxVariant::VariantToString(const Variant& value) {
  // Arrays of variants are shown as "[1,2,3]" and an empty one as "[]"; other values, typed arrays
  // included, go to VarToStr. Items are not quoted, so a comma inside a text looks like a
  // separator.
  if (value.VarType() != (varArray | varVariant)) return ZRLString::VarToStr(value);
  String out = u"[";
  bool first = true;
  for (const Variant& item : value.ArrayView()) {
    if (!first) out += u',';
    first = false;
    out += ZRLString::VarToStr(item);
  }
  return out + u"]";
}

Variant CFxVariant::InsertIntoArray(const Variant& params, const Variant& value) {
  // The new value goes to the front: x put into [a, b] gives [x, a, b]. If `params` is not an
  // array it is ignored and the result is [x].
  std::vector<Variant> items{value};
  if (VarIsArray(params)) {
    const Integer high = VarArrayHighBound(params, 1);
    // The counter is wider than the bounds, so the step past an upper bound of 2147483647 can't
    // overflow.
    for (Int64 i = VarArrayLowBound(params, 1); i <= high; ++i) items.push_back(VarArrayGet(params, Integer(i)));
  }
  return Variant::FromArray(std::move(items));
}

Variant CFxVariant::DeleteFirstFromArray(const Variant& params) {
  // Null marks "was not an array", whereas an array of one element gives an empty array, so
  // callers can tell the two apart.
  if (!VarIsArray(params)) return Variant::Null();
  std::vector<Variant> items;
  const Integer high = VarArrayHighBound(params, 1);
  for (Int64 i = Int64(VarArrayLowBound(params, 1)) + 1; i <= high; ++i)
    items.push_back(VarArrayGet(params, Integer(i)));
  return Variant::FromArray(std::move(items));
}

// ---------------------------------------------------------------------------

void InitializeParams() {
  // These IDs are written into streams, so an ID in use must keep its class, and a new class needs
  // an unused number. This has to run before parameters are read or written. The object and
  // interface classes are not listed, in line with their refusal to be streamed.
  ZtDeclarePersistentClass(1, TZtParameters::StaticClass());
  ZtDeclarePersistentClass(2, TZtStringParameter::StaticClass());
  ZtDeclarePersistentClass(3, TZtBooleanParameter::StaticClass());
  ZtDeclarePersistentClass(4, TZtIntegerParameter::StaticClass());
  ZtDeclarePersistentClass(5, TZtFloatParameter::StaticClass());
  ZtDeclarePersistentClass(6, TZtCurrencyParameter::StaticClass());
  ZtDeclarePersistentClass(7, TZtDateTimeParameter::StaticClass());
  ZtDeclarePersistentClass(26, TZtGuidParameter::StaticClass());
  ZtDeclarePersistentClass(27, TZtRawParameter::StaticClass());
  ZtDeclarePersistentClass(28, TZtBytesParameter::StaticClass());
  ZtDeclarePersistentClass(29, TZtVarBytesParameter::StaticClass());
  ZtDeclarePersistentClass(30, TZtMemoParameter::StaticClass());
  ZtDeclarePersistentClass(31, TZtFmtMemoParameter::StaticClass());
  ZtDeclarePersistentClass(32, TZtGraphicParameter::StaticClass());
  ZtDeclarePersistentClass(33, TZtTypedBinaryParameter::StaticClass());
  ZtDeclarePersistentClass(34, TZtCursorParameter::StaticClass());
  ZtDeclarePersistentClass(66, TZtWordParameter::StaticClass());
  ZtDeclarePersistentClass(67, TZtSmallIntParameter::StaticClass());
  ZtDeclarePersistentClass(68, TZtDateParameter::StaticClass());
  ZtDeclarePersistentClass(69, TZtTimeParameter::StaticClass());
  ZtDeclarePersistentClass(61469, TZtParameter::StaticClass());
  ZtDeclarePersistentClass(61470, TZtInt64Parameter::StaticClass());
}

}  // namespace zt
