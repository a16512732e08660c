// Dynamic-SQL definitions in the repository: descriptors, parts, iterators
// and the program-point cache.
#include "base/lib/Core/uDynamicSQLDescriptor.h"

#include <algorithm>

#include "base/lib/Core/uCoreFunc.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

// Length of the random text that new fields get as Expression, new data sets as Name, and new
// conditions and keys as ID.
constexpr Integer kDynRandomIdLength = 8;

// --- stream helpers ---------------------------------------------------------------------

TGUID DynReadGuid16(TZtReader* reader) {
  // The id is sixteen raw bytes with no length written beside them, so this count and the one in
  // DynWriteGuid16 must stay equal or everything after the id is read out of step.
  Byte bytes[16];
  reader->Read(bytes, 16);
  return TGUID::FromBytes(bytes);
}

void DynWriteGuid16(TZtWriter* writer, const TGUID& value) {
  const auto bytes = value.ToBytes();
  writer->Write(bytes.data(), 16);
}

// An enumeration's ordinal, refused outside 0 .. count - 1.
template <class E>
E DynReadOrdinal(TZtReader* reader, Integer count) {
  const Integer value = reader->ReadInteger();
  // The check comes before the cast, so a number that names no enumerator never becomes an E. With
  // a count of 5, the values 0 to 4 pass, while -1 and 5 go to PropValueError.
  if (value < 0 || value >= count) TReader::PropValueError();
  return E(value);
}

template <class T>
T* DynPartAt(const std::vector<std::unique_ptr<T>>& items, Integer index) {
  // The negative test has to come first: cast to size_t, -1 would become a huge number, and only
  // the first test states the lower bound plainly. For three items the indexes 0 to 2 are accepted
  // and 3 raises the list error. The caller gets a borrowed pointer; the vector keeps ownership.
  if (index < 0 || size_t(index) >= items.size()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return items[size_t(index)].get();
}

// Removes and frees `item` when it is one of `items`.
template <class T>
void DynErasePart(std::vector<std::unique_ptr<T>>& items, const T* item) {
  // Compares addresses and not contents. A null pointer or a part of another owner matches
  // nothing, and the call then has no effect. After a match the caller's pointer is dangling,
  // because erasing the unique_ptr frees the part.
  auto it = std::find_if(items.begin(), items.end(), [item](const auto& p) { return p.get() == item; });
  if (it != items.end()) items.erase(it);
}

// A character of a parameter name in MasterFields.
bool IsMasterFieldNameChar(Char c) {
  return c == u'$' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

// ---------------------------------------------------------------------------
// Localisation codes

CFxLocalization::TKindSet ZtLegislativesOfText(const String& text) {
  // Turns comma-separated localisation codes into a set of kinds. Empty text means no restriction
  // and gives the full set, which is the counterpart of ZtTextOfLegislatives returning empty text
  // for a full set. An unknown code fails the assertion with the offending part in its message.
  CFxLocalization::TKindSet kinds;
  if (text.empty()) return kinds.set();
  Integer pos = 1;
  for (;;) {
    // The position is handed over as a variable starting at 1 and is moved on by each call. The
    // first empty part ends the loop.
    const String part = ZtReadNextPart(text, u",", pos);
    if (part.empty()) break;
    const Integer index = ZRLSystem::AnsiIndexText(
        part, {CFxLocalization::KindCodes[0], CFxLocalization::KindCodes[1], CFxLocalization::KindCodes[2]});
    // Must stay ahead of the set call, since an index of -1 cast to size_t would be far outside
    // the bitset.
    ZT_ASSERT_MSG(index >= 0, Format(SZtUnknownLocalization, {part}));
    kinds.set(size_t(index));
  }
  return kinds;
}

String ZtTextOfLegislatives(const CFxLocalization::TKindSet& kinds) {
  // The full set is stored as empty text, so records without a restriction carry no list of codes.
  // A partial set is written in kind order, whatever the order of the codes in the text it was
  // read from.
  if (kinds.all()) return String();
  String text;
  for (size_t k = 0; k < kinds.size(); ++k)
    if (kinds.test(k)) text = ZtAppendItem(text, CFxLocalization::KindCodes[k], u",", true);
  return text;
}

// ---------------------------------------------------------------------------
// Parts

TZtSQLJoinBindingResult TZtDynamicSQLAliasDesc::SQLJoinBinding() {
  // The binding is worked out on first demand and kept. The flag takes the result of
  // FindParentBinding, so a failed search is tried again on the next call, while a success or a
  // blank JoinSQL settles the matter. Once the flag is true, JoinSQL is not looked at again here.
  if (!fTryMakeMater) {
    if (ZRLString::IsBlank(JoinSQL)) {
      fTryMakeMater = true;
    } else {
      fTryMakeMater = TZtSQLJoin::New()->FindParentBinding(JoinSQL, fSQLJoinBinding);
    }
  }
  return fSQLJoinBinding;
}

TZtDynamicSQLDatasetDesc::TZtDynamicSQLDatasetDesc() = default;
TZtDynamicSQLDatasetDesc::~TZtDynamicSQLDatasetDesc() = default;

TZtDynamicSQLFieldDesc* TZtDynamicSQLDatasetDesc::NewField() {
  auto field = std::make_unique<TZtDynamicSQLFieldDesc>();
  // The random text gives a new field a non-empty Expression until the caller sets one. ReadData
  // also creates its fields here and overwrites the value at once.
  field->Expression = ZRLString::Random(kDynRandomIdLength);
  fFields.push_back(std::move(field));
  // The vector holds unique_ptr elements, so its growth moves only the pointers. The part itself
  // stays where it is, and the returned pointer remains usable until the part or its owner is
  // freed.
  return fFields.back().get();
}

void TZtDynamicSQLDatasetDesc::DeleteField(TZtDynamicSQLFieldDesc* field) { DynErasePart(fFields, field); }

TZtDynamicSQLAliasDesc* TZtDynamicSQLDatasetDesc::NewAlias() {
  fAliases.push_back(std::make_unique<TZtDynamicSQLAliasDesc>());
  return fAliases.back().get();
}

void TZtDynamicSQLDatasetDesc::DeleteAlias(TZtDynamicSQLAliasDesc* alias) { DynErasePart(fAliases, alias); }

TZtDynamicSQLFieldDesc* TZtDynamicSQLDatasetDesc::FieldByName(const String& name) const {
  // Returns the first match in list order, or null when there is none. Nothing in NewField keeps
  // names unique, so with duplicates the earlier field wins.
  for (const auto& f : fFields)
    if (CFxString::AnsiSame(f->FieldName, name)) return f.get();
  return nullptr;
}

TZtDynamicSQLFieldDesc* TZtDynamicSQLDatasetDesc::GetFields(Integer index) const { return DynPartAt(fFields, index); }

TZtDynamicSQLAliasDesc* TZtDynamicSQLDatasetDesc::GetAliases(Integer index) const { return DynPartAt(fAliases, index); }

String TZtDynamicSQLDatasetDesc::MasterFields() const {
  // A plain scan: quotes and comments are not looked at.
  String result;
  // Collects the names after colons, each once and in order of first appearance. For "a = :ID and
  // b = :X and c = :ID" the result is "ID,X". The names are kept in a vector as well as in the
  // result, because searching the joined text would take "ID" as present once "IDX" had been
  // added.
  std::vector<String> names;
  size_t pos = 0;
  const size_t n = SQL.size();
  for (;;) {
    const size_t colon = SQL.find(u':', pos);
    if (colon == String::npos) break;
    // The scan starts just after the colon. If no name character follows, end stays at colon + 1
    // and the name is empty, which is skipped further down.
    size_t end = colon + 1;
    while (end < n && IsMasterFieldNameChar(SQL[end])) ++end;
    const String name = SQL.substr(colon + 1, end - colon - 1);
    // The character that ended the name is passed over as well.
    pos = std::min(end + 1, n);
    // The position has already moved on, so continuing here cannot loop for ever. With "x::int"
    // the first colon gives an empty name and the second is the character passed over, so the cast
    // yields no parameter.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    if (!result.empty()) result += u',';
    result += name;
  }
  return result;
}

bool TZtDynamicSQLDatasetDesc::MatchingJoinWhereMarks() const { return ZtMatchingJoinWhereMarks(SQL); }

TZtDynamicSQLConditionKindParamDesc* TZtDynamicSQLConditionDesc::GetKindParams(TZtDynSQLConditionKind kind) const {
  // Relies on there being at most one entry for a kind, which NewKindParams keeps. Null tells the
  // caller that the condition has nothing for this kind.
  for (const auto& k : fKindParams)
    if (k->Kind() == kind) return k.get();
  return nullptr;
}

TZtDynamicSQLConditionKindParamDesc* TZtDynamicSQLConditionDesc::NewKindParams(TZtDynSQLConditionKind kind) {
  // Returning the entry already there is what keeps kinds unique. The caller therefore may receive
  // an entry that already has SQL text, not necessarily a fresh one.
  if (auto* existing = GetKindParams(kind)) return existing;
  fKindParams.push_back(std::make_unique<TZtDynamicSQLConditionKindParamDesc>(kind));
  return fKindParams.back().get();
}

TZtDynamicSQLConditionKindParamDesc* TZtDynamicSQLConditionDesc::GetKindParamsAt(Integer index) const {
  return DynPartAt(fKindParams, index);
}

// ---------------------------------------------------------------------------
// TZtCustomDynamicDescriptor

TZtCustomDynamicDescriptor::TZtCustomDynamicDescriptor(IZtApplicationContext* appContext)
    : TZtPersistCustomDescriptor(appContext) {}

void TZtCustomDynamicDescriptor::ReadData(TZtReader* reader) {
  // The base part comes first in the stream, so it has to be read before System, in the same order
  // as WriteData writes it. Derived classes follow the same pattern by calling this method before
  // reading their own values.
  TZtPersistCustomDescriptor::ReadData(reader);
  System = reader->ReadBoolean();
  // The localisation text entered the layout with version 2. Reading it from an older stream would
  // swallow the value that belongs to the derived class.
  if (ReadVersion() >= 2) SetNationalLocalization(reader->ReadString());
}

void TZtCustomDynamicDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteBoolean(System);
  // Written without a version test: writing produces the newest layout, and only reading has to
  // cope with older ones.
  writer->WriteString(NationalLocalization());
}

void TZtCustomDynamicDescriptor::ClearData() {
  TZtPersistCustomDescriptor::ClearData();
  System = false;
  // Empty text stands for all localisations, so a cleared descriptor is unrestricted.
  SetNationalLocalization(String());
}

// ---------------------------------------------------------------------------
// TZtDynamicSQLDescriptor

TZtDynamicSQLDescriptor::TZtDynamicSQLDescriptor(IZtApplicationContext* appContext)
    : TZtCustomDynamicDescriptor(appContext) {}

TZtDynamicSQLDescriptor::~TZtDynamicSQLDescriptor() { FreeParts(); }

void TZtDynamicSQLDescriptor::FreeParts() {
  // Frees all conditions, data sets and keys, so pointers obtained earlier from the New and Get
  // methods become invalid. Both ClearData and ReadData come through here.
  fConditions.clear();
  fDataSets.clear();
  fKeys.clear();
}

void TZtDynamicSQLDescriptor::ClearData() {
  TZtCustomDynamicDescriptor::ClearData();
  FreeParts();
}

TZtDynamicSQLDatasetDesc* TZtDynamicSQLDescriptor::NewDataSet() {
  auto dataSet = std::make_unique<TZtDynamicSQLDatasetDesc>();
  // Gives the data set a non-empty Name from the start. Conditions and keys do not refer to it by
  // this name but by its position in fDataSets, which is why DeleteDataSet has to renumber them.
  dataSet->Name = ZRLString::Random(kDynRandomIdLength);
  fDataSets.push_back(std::move(dataSet));
  return fDataSets.back().get();
}

TZtDynamicSQLConditionDesc* TZtDynamicSQLDescriptor::NewCondition() {
  auto condition = std::make_unique<TZtDynamicSQLConditionDesc>();
  condition->ID = ZRLString::Random(kDynRandomIdLength);
  fConditions.push_back(std::move(condition));
  return fConditions.back().get();
}

TZtDynamicSQLKeyDesc* TZtDynamicSQLDescriptor::NewKey() {
  auto key = std::make_unique<TZtDynamicSQLKeyDesc>();
  key->ID = ZRLString::Random(kDynRandomIdLength);
  fKeys.push_back(std::move(key));
  return fKeys.back().get();
}

void TZtDynamicSQLDescriptor::DeleteDataSet(TZtDynamicSQLDatasetDesc* dataSet) {
  auto it = std::find_if(fDataSets.begin(), fDataSets.end(), [dataSet](const auto& p) { return p.get() == dataSet; });
  // Unlike DeleteCondition and DeleteKey, which ignore a foreign pointer, this insists on a match:
  // the position found is needed to correct the references.
  ZT_ASSERT(it != fDataSets.end());
  // Taken before the erase, which invalidates the iterator.
  const Integer k = Integer(it - fDataSets.begin());
  fDataSets.erase(it);
  // Conditions and keys hold data set positions, and these shift when one is removed. Deleting
  // position 1 of three turns a reference to 2 into 1, sends a reference to 1 to the first data
  // set at 0, and leaves 0 alone. Any new part that stores a data set position must be passed
  // through here too.
  auto renumber = [k](Integer& index) {
    if (index == k)
      index = 0;
    else if (index > k)
      --index;
  };
  // Runs after the erase, so the numbers now match the shortened list.
  for (auto& c : fConditions) renumber(c->DataSet);
  for (auto& key : fKeys) renumber(key->DataSet);
}

void TZtDynamicSQLDescriptor::DeleteCondition(TZtDynamicSQLConditionDesc* condition) { DynErasePart(fConditions, condition); }

void TZtDynamicSQLDescriptor::DeleteKey(TZtDynamicSQLKeyDesc* key) { DynErasePart(fKeys, key); }

TZtDynamicSQLConditionDesc* TZtDynamicSQLDescriptor::GetCondition(const String& name) const {
  // The name is matched against the condition's ID, not its Caption, and through
  // CFxString::AnsiSame, whereas GetKey compares its ID with the plain operator.
  for (const auto& c : fConditions)
    if (CFxString::AnsiSame(c->ID, name)) return c.get();
  return nullptr;
}

TZtDynamicSQLDatasetDesc* TZtDynamicSQLDescriptor::DataSetByName(const String& name) const {
  for (const auto& d : fDataSets)
    if (CFxString::AnsiSame(d->Name, name)) return d.get();
  return nullptr;
}

TZtDynamicSQLKeyDesc* TZtDynamicSQLDescriptor::GetKey(const String& name, Integer dataSet) const {
  // A key is identified by its ID together with its data set position, so the same ID may occur
  // under two data sets.
  for (const auto& k : fKeys)
    if (k->ID == name && k->DataSet == dataSet) return k.get();
  return nullptr;
}

TZtDynamicSQLConditionDesc* TZtDynamicSQLDescriptor::GetConditions(Integer index) const {
  return DynPartAt(fConditions, index);
}

TZtDynamicSQLDatasetDesc* TZtDynamicSQLDescriptor::GetDataSets(Integer index) const { return DynPartAt(fDataSets, index); }

TZtDynamicSQLKeyDesc* TZtDynamicSQLDescriptor::GetKeys(Integer index) const { return DynPartAt(fKeys, index); }

void TZtDynamicSQLDescriptor::ReadData(TZtReader* reader) {
  TZtCustomDynamicDescriptor::ReadData(reader);
  // The loops below append, so reading into a descriptor that already has parts would otherwise
  // mix old and new ones.
  FreeParts();
  // One version number governs all the tests below. Each optional value is read exactly where
  // WriteData writes it, so a new value needs its own version test here and an unconditional write
  // at the same place there.
  const Integer version = ReadVersion();
  Name = reader->ReadString();
  ControllerCLSID = DynReadGuid16(reader);
  // Streams from before the flag carry the condition count right here.
  const TValueType next = reader->NextValue();
  // NextValue only looks at the type of the coming value. If a stream holds the condition count 3
  // at this point, the type is not a boolean, SingleKeys becomes false, and the 3 is still there
  // for the ReadCount of the first loop.
  SingleKeys = (next == vaTrue || next == vaFalse) ? reader->ReadBoolean() : false;

  // The parts are appended one by one, so a failure keeps those read so far.
  for (Integer i = 0, n = reader->ReadCount(); i < n; ++i) {
    // The part enters the list before its values are read, so it has an owner if a read throws.
    // The reference points at the heap object and not at the vector slot.
    fConditions.push_back(std::make_unique<TZtDynamicSQLConditionDesc>());
    TZtDynamicSQLConditionDesc& c = *fConditions.back();
    c.ID = reader->ReadString();
    c.DataSet = reader->ReadInteger();
    c.ParentID = reader->ReadString();
    c.DataType = DynReadOrdinal<TZtDynamicConditionDataType>(reader, ZtDynamicConditionDataTypeCount);
    // The value is read and dropped only to move past it. Streams after version 5 do not contain
    // it, and WriteData does not write it.
    if (version <= 5) reader->ReadString();  // a text no longer used
    c.SpecialSubtype = reader->ReadInteger();
    c.Caption = reader->ReadString();
    c.Params()->SetText(reader->ReadString());
    c.Template = reader->ReadString();
    c.Alias = reader->ReadString();
    if (version >= 2) c.SetNationalLocalization(reader->ReadString());
    // The SQL texts per kind come as a marked list without a count: pairs of kind and text up to
    // the end mark.
    reader->ReadListBegin();
    while (!reader->EndOfList()) {
      const auto kind = DynReadOrdinal<TZtDynSQLConditionKind>(reader, ZtDynSQLConditionKindCount);
      // Going through NewKindParams means that a kind occurring twice in the stream yields one
      // entry, with the later text in place of the earlier one.
      c.NewKindParams(kind)->SQL()->SetText(reader->ReadString());
    }
    reader->ReadListEnd();
  }

  for (Integer i = 0, n = reader->ReadCount(); i < n; ++i) {
    fDataSets.push_back(std::make_unique<TZtDynamicSQLDatasetDesc>());
    TZtDynamicSQLDatasetDesc& d = *fDataSets.back();
    d.Name = reader->ReadString();
    d.SQL = reader->ReadString();
    d.Master = reader->ReadString();
    d.DisplayLabel = reader->ReadString();
    if (version >= 2) d.SetNationalLocalization(reader->ReadString());
    // Aliases come before fields within each data set, each group with its own count, as in
    // WriteData.
    for (Integer j = 0, m = reader->ReadCount(); j < m; ++j) {
      TZtDynamicSQLAliasDesc& a = *d.NewAlias();
      a.Alias = reader->ReadString();
      a.CLSID = reader->ReadString();
      a.Prefix = reader->ReadString();
      a.Description = reader->ReadString();
      // Alias joins exist from version 5 on. In older streams JoinSQL keeps its initial value.
      if (version >= 5) a.JoinSQL = reader->ReadString();
    }
    for (Integer j = 0, m = reader->ReadCount(); j < m; ++j) {
      TZtDynamicSQLFieldDesc& f = *d.NewField();
      f.Expression = reader->ReadString();
      f.FieldName = reader->ReadString();
      f.DisplayLabel = reader->ReadString();
      f.PackedCLSID = reader->ReadString();
      f.FieldSize = reader->ReadInteger();
      f.DataType = DynReadOrdinal<TZtDataType>(reader, ZtDataTypeCount);
      if (version >= 2) f.SetNationalLocalization(reader->ReadString());
    }
  }

  // Keys come last because of the stream order. Their DataSet is taken as read and is not compared
  // with the number of data sets loaded above.
  for (Integer i = 0, n = reader->ReadCount(); i < n; ++i) {
    fKeys.push_back(std::make_unique<TZtDynamicSQLKeyDesc>());
    TZtDynamicSQLKeyDesc& k = *fKeys.back();
    k.ID = reader->ReadString();
    k.SQL = reader->ReadString();
    k.DataSet = reader->ReadInteger();
    k.DisplayLabel = reader->ReadString();
    if (version >= 2) k.SetNationalLocalization(reader->ReadString());
    if (version >= 3) k.Hidden = reader->ReadBoolean();
  }
}

// Writes what ReadData expects, value for value, in the newest layout and without version tests.
// Order and types matter, since the stream carries no names: two swapped strings would be read
// back without an error into the wrong members.
void TZtDynamicSQLDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomDynamicDescriptor::WriteData(writer);
  writer->WriteString(Name);
  DynWriteGuid16(writer, ControllerCLSID);
  writer->WriteBoolean(SingleKeys);

  // Each group is preceded by its size, which ReadData takes with ReadCount before looping.
  writer->WriteInteger(Integer(fConditions.size()));
  for (const auto& c : fConditions) {
    writer->WriteString(c->ID);
    writer->WriteInteger(c->DataSet);
    writer->WriteString(c->ParentID);
    writer->WriteInteger(Integer(c->DataType));
    writer->WriteInteger(c->SpecialSubtype);
    writer->WriteString(c->Caption);
    writer->WriteString(c->Params()->Text());
    writer->WriteString(c->Template);
    writer->WriteString(c->Alias);
    writer->WriteString(c->NationalLocalization());
    writer->WriteListBegin();
    // In kind order, whatever the order in memory.
    for (Integer k = 0; k < ZtDynSQLConditionKindCount; ++k) {
      // Kinds without an entry are left out entirely, so a condition with entries for kinds 4 and
      // 1 is written as the pairs for 1 and then 4. Walking the kinds gives equal conditions equal
      // output.
      if (auto* entry = c->GetKindParams(TZtDynSQLConditionKind(k))) {
        writer->WriteInteger(k);
        writer->WriteString(entry->SQL()->Text());
      }
    }
    writer->WriteListEnd();
  }

  writer->WriteInteger(Integer(fDataSets.size()));
  for (const auto& d : fDataSets) {
    writer->WriteString(d->Name);
    writer->WriteString(d->SQL);
    writer->WriteString(d->Master);
    writer->WriteString(d->DisplayLabel);
    writer->WriteString(d->NationalLocalization());
    writer->WriteInteger(d->AliasCount());
    for (Integer j = 0; j < d->AliasCount(); ++j) {
      const TZtDynamicSQLAliasDesc& a = *d->GetAliases(j);
      writer->WriteString(a.Alias);
      writer->WriteString(a.CLSID);
      writer->WriteString(a.Prefix);
      writer->WriteString(a.Description);
      writer->WriteString(a.JoinSQL);
    }
    writer->WriteInteger(d->FieldCount());
    for (Integer j = 0; j < d->FieldCount(); ++j) {
      const TZtDynamicSQLFieldDesc& f = *d->GetFields(j);
      writer->WriteString(f.Expression);
      writer->WriteString(f.FieldName);
      writer->WriteString(f.DisplayLabel);
      writer->WriteString(f.PackedCLSID);
      writer->WriteInteger(f.FieldSize);
      writer->WriteInteger(Integer(f.DataType));
      writer->WriteString(f.NationalLocalization());
    }
  }

  writer->WriteInteger(Integer(fKeys.size()));
  for (const auto& k : fKeys) {
    writer->WriteString(k->ID);
    writer->WriteString(k->SQL);
    writer->WriteInteger(k->DataSet);
    writer->WriteString(k->DisplayLabel);
    writer->WriteString(k->NationalLocalization());
    writer->WriteBoolean(k->Hidden);
  }
}

// ---------------------------------------------------------------------------
// Templates, program points, reporting groups, relations

TZtTemplateDescriptor::TZtTemplateDescriptor(IZtApplicationContext* appContext)
    : TZtCustomDynamicDescriptor(appContext),
      fParams(std::make_unique<TStringList>()),
      fDescription(std::make_unique<TStringList>()),
      fConditionKinds(std::make_unique<TZtParameters>()) {}

TZtTemplateDescriptor::~TZtTemplateDescriptor() = default;

void TZtTemplateDescriptor::ReadData(TZtReader* reader) {
  TZtCustomDynamicDescriptor::ReadData(reader);
  Name = reader->ReadString();
  DataType = reader->ReadInteger();
  SpecialSubType = reader->ReadInteger();
  Caption = reader->ReadString();
  // Description and parameters are string lists stored as one text each. Both are plain strings in
  // the stream, with the description first, so their order here and in WriteData must agree.
  fDescription->SetText(reader->ReadString());
  fParams->SetText(reader->ReadString());
  DefaultAlias = reader->ReadString();
  // Reads into the existing object, which the constructor made; the descriptor goes on owning the
  // same instance.
  reader->ReadObject(fConditionKinds.get());
}

void TZtTemplateDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomDynamicDescriptor::WriteData(writer);
  writer->WriteString(Name);
  writer->WriteInteger(DataType);
  writer->WriteInteger(SpecialSubType);
  writer->WriteString(Caption);
  writer->WriteString(fDescription->Text());
  writer->WriteString(fParams->Text());
  writer->WriteString(DefaultAlias);
  writer->WriteObject(fConditionKinds.get());
}

void TZtTemplateDescriptor::ClearData() {
  TZtCustomDynamicDescriptor::ClearData();
  Name.clear();
  Caption.clear();
  DefaultAlias.clear();
  DataType = 0;
  SpecialSubType = 0;
  // The lists and parameters are emptied in place and not replaced, because the read and write
  // methods use them without a null test.
  fDescription->Clear();
  fParams->Clear();
  fConditionKinds->Clear();
}

void TZtCustomProgPointDescriptor::ReadData(TZtReader* reader) {
  TZtCustomDynamicDescriptor::ReadData(reader);
  Name = reader->ReadString();
}

void TZtCustomProgPointDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomDynamicDescriptor::WriteData(writer);
  writer->WriteString(Name);
}

void TZtCustomProgPointDescriptor::ClearData() {
  TZtCustomDynamicDescriptor::ClearData();
  Name.clear();
}

void TZtRepGroupDescriptor::ReadData(TZtReader* reader) {
  TZtCustomProgPointDescriptor::ReadData(reader);
  // The site id follows the name only from version 4 on; an older stream ends its data for this
  // class before it.
  if (ReadVersion() >= 4) SiteID = DynReadGuid16(reader);
}

void TZtRepGroupDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomProgPointDescriptor::WriteData(writer);
  DynWriteGuid16(writer, SiteID);
}

void TZtRepGroupDescriptor::ClearData() {
  TZtCustomProgPointDescriptor::ClearData();
  SiteID = TGUID{};
}

String TZtCustomProgPointRelationDescriptor::GetDescriptorKey() {
  // Relations are stored under a folder of their master, so the key is complete only once Master
  // is set. Open and Delete below take care of that first.
  return ZtKeyWithBackslash(GetMasterFolder()) + ZRLGuid::Pack(Master);
}

bool TZtCustomProgPointRelationDescriptor::Open(const TGUID& master, const TGUID& id, TZtTypeOpen typeOpen) {
  // Has to precede the inherited call, because GetDescriptorKey builds the key from Master.
  // Otherwise the relation would be sought under the previous master.
  Master = master;
  return TZtCustomDynamicDescriptor::Open(id, typeOpen);
}

bool TZtCustomProgPointRelationDescriptor::Delete(const TGUID& master, const TGUID& id) {
  // Same order as in Open, for the same reason. The descriptor keeps this master after the
  // deletion.
  Master = master;
  return TZtCustomDynamicDescriptor::Delete(id);
}

// ---------------------------------------------------------------------------
// TZtBOFieldInfoDescriptor

TZtBOFieldInfoDescriptor::TZtBOFieldInfoDescriptor(IZtApplicationContext* appContext)
    : TZtPersistCustomDescriptor(appContext),
      fFieldInfo(CFxObjectCollectionsFactory<TZtBOFieldInfoDesc*>::NewObjectList(true)) {}

TZtBOFieldInfoDescriptor::~TZtBOFieldInfoDescriptor() = default;

void TZtBOFieldInfoDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  // Reading replaces the list. Without the clear, a second read would add every entry again.
  fFieldInfo->Clear();
  for (Integer i = 0, n = reader->ReadCount(); i < n; ++i) {
    const Integer code = reader->ReadInteger();
    const Integer mask = reader->ReadInteger();
    const bool withNull = reader->ReadBoolean();
    // The list is created as an owning one, so the entry is handed over and freed with it.
    fFieldInfo->Add(new TZtBOFieldInfoDesc(code, mask, withNull));
  }
}

void TZtBOFieldInfoDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  const Integer count = fFieldInfo->GetCount();
  writer->WriteInteger(count);
  for (Integer i = 0; i < count; ++i) {
    const TZtBOFieldInfoDesc* info = fFieldInfo->GetItem(i);
    writer->WriteInteger(info->FieldCode());
    writer->WriteInteger(info->SecurityMask());
    writer->WriteBoolean(info->WithNull());
  }
}

TZtBOFieldInfoDesc* TZtBOFieldInfoDescriptor::NewFieldInfo(Integer fieldCode, Integer securityMask, bool withNull) {
  auto info = std::make_unique<TZtBOFieldInfoDesc>(fieldCode, securityMask, withNull);
  // Keeps at most one entry per field code, which is why the search can stop at the first hit. The
  // old entry is deleted and the new one added, so pointers to the old one become invalid and the
  // order of the entries can change.
  for (Integer i = 0; i < fFieldInfo->GetCount(); ++i) {
    if (fFieldInfo->GetItem(i)->FieldCode() == fieldCode) {
      fFieldInfo->Delete(i);
      break;
    }
  }
  // The unique_ptr still owns the entry during Add and frees it if that throws; release follows
  // only once the list has taken it over.
  fFieldInfo->Add(info.get());
  return info.release();
}

void TZtBOFieldInfoDescriptor::DeleteFieldInfo(TZtBOFieldInfoDesc* fieldInfo) { fFieldInfo->Remove(fieldInfo); }

// ---------------------------------------------------------------------------
// Iterators

namespace {

// Lists the sub-keys of the iterator's folder when it exists.
void LoadDynFolderNames(TZtRepository* repository, const String& key, TStrings* names) {
  // When the key cannot be opened, names is left as it was, so a folder not yet created simply
  // lists nothing.
  if (repository->OpenKey(key, false)) repository->GetKeyNames(names);
}

// Opens a looked-up descriptor read-only on the id its name packs; one made
// for the caller is freed when that fails.
template <class D>
TZtCustomDescriptor* OpenDynLoaded(TZtCustomDescriptor* item, const String& name, bool owned) {
  // The cast is unchecked: D must be the class that the calling iterator creates. A null item is
  // passed on as null and not opened.
  auto* descriptor = static_cast<D*>(item);
  if (!descriptor) return nullptr;
  // An item from the cache belongs to the iterator, so it must not be deleted here even if Open
  // throws. An uncached one has no other owner yet, hence the guard below.
  if (!owned) {
    descriptor->Open(ZRLGuid::Unpack(name), toReadOnly);
    return descriptor;
  }
  std::unique_ptr<D> guard(descriptor);
  descriptor->Open(ZRLGuid::Unpack(name), toReadOnly);
  return guard.release();
}

}  // namespace

TZtDynamicSQLIterator::TZtDynamicSQLIterator(IZtApplicationContext* appContext) {
  // The names under this folder are packed ids, which LoadNames lists and OpenDynLoaded unpacks to
  // open the descriptors.
  CreateFrom(appContext, TZtDynamicSQLDescriptor::DescriptorClass(), nullptr, u"\\DYNSQL\\DYNSQLS");
}

void TZtDynamicSQLIterator::LoadNames() { LoadDynFolderNames(Repository(), fKey, fNames.get()); }

TZtCustomDescriptor* TZtDynamicSQLIterator::GetCachedItem(const String& name) {
  return OpenDynLoaded<TZtDynamicSQLDescriptor>(TZtCustomDescriptorIterator::GetCachedItem(name), name, false);
}

TZtCustomDescriptor* TZtDynamicSQLIterator::GetUncachedItem(const String& name) {
  return OpenDynLoaded<TZtDynamicSQLDescriptor>(TZtCustomDescriptorIterator::GetUncachedItem(name), name, true);
}

TZtDynamicSQLDescriptor* TZtDynamicSQLIterator::NewSQL(const TGUID& id) {
  // The item is registered under the packed id, the same form of name that the loading methods
  // unpack. It is opened write-only since there is no stored content to read yet, and NewItem may
  // give null.
  auto* descriptor = static_cast<TZtDynamicSQLDescriptor*>(NewItem(ZRLGuid::Pack(id)));
  if (descriptor) descriptor->Open(id, toWriteOnly);
  return descriptor;
}

bool TZtDynamicSQLIterator::DeleteSQL(const TGUID& id) {
  // Goes through the loaded descriptors and compares their own ids, so each one up to the match is
  // fetched through GetItems. False means that no descriptor has this id and nothing was deleted.
  for (Integer i = 0; i < Count(); ++i) {
    auto* descriptor = static_cast<TZtDynamicSQLDescriptor*>(GetItems(i));
    if (descriptor && ZRLGuid::Compare(descriptor->GuidID(), id)) return DeleteItem(ZRLGuid::Pack(id));
  }
  return false;
}

TZtProgPointIterator::TZtProgPointIterator(IZtApplicationContext* appContext) {
  CreateFrom(appContext, TZtProgPointDescriptor::DescriptorClass(), nullptr, u"\\DYNSQL\\PROGPOINTS");
}

void TZtProgPointIterator::LoadNames() { LoadDynFolderNames(Repository(), fKey, fNames.get()); }

TZtCustomDescriptor* TZtProgPointIterator::GetCachedItem(const String& name) {
  return OpenDynLoaded<TZtProgPointDescriptor>(TZtCustomDescriptorIterator::GetCachedItem(name), name, false);
}

TZtCustomDescriptor* TZtProgPointIterator::GetUncachedItem(const String& name) {
  return OpenDynLoaded<TZtProgPointDescriptor>(TZtCustomDescriptorIterator::GetUncachedItem(name), name, true);
}

TZtProgPointDescriptor* TZtProgPointIterator::NewProgPoint(const TGUID& id) {
  auto* descriptor = static_cast<TZtProgPointDescriptor*>(NewItem(ZRLGuid::Pack(id)));
  if (descriptor) descriptor->Open(id, toWriteOnly);
  return descriptor;
}

bool TZtProgPointIterator::DeleteProgPoint(const TGUID& id) {
  // Works as DeleteSQL does, on program points: only an id that is found among the items is
  // deleted.
  for (Integer i = 0; i < Count(); ++i) {
    auto* descriptor = static_cast<TZtProgPointDescriptor*>(GetItems(i));
    if (descriptor && ZRLGuid::Compare(descriptor->GuidID(), id)) return DeleteItem(ZRLGuid::Pack(id));
  }
  return false;
}

void TZtCustomProgPointRelationsIterator::CreateOn(IZtApplicationContext* appContext, const TGUID& master) {
  // Kept because every relation is opened with its master as well as its own id. The folder built
  // next has the same shape as GetDescriptorKey of the relation: master folder, backslash, packed
  // master.
  fMaster = master;
  // No class is given here, so the concrete iterator supplies its items through CreateDefaultItem.
  CreateFrom(appContext, nullptr, nullptr, ZtKeyWithBackslash(GetMasterFolder()) + ZRLGuid::Pack(master));
}

void TZtCustomProgPointRelationsIterator::LoadNames() { LoadDynFolderNames(Repository(), fKey, fNames.get()); }

TZtCustomDescriptor* TZtCustomProgPointRelationsIterator::GetCachedItem(const String& name) {
  auto* relation =
      static_cast<TZtCustomProgPointRelationDescriptor*>(TZtCustomDescriptorIterator::GetCachedItem(name));
  // Opened with the master too, which the shared helper OpenDynLoaded cannot do. The iterator's
  // cache owns the relation, so it is not guarded.
  if (relation) relation->Open(fMaster, ZRLGuid::Unpack(name), toReadOnly);
  return relation;
}

TZtCustomDescriptor* TZtCustomProgPointRelationsIterator::GetUncachedItem(const String& name) {
  // The caller will own this relation, so it is held here until Open has succeeded and is freed if
  // Open throws.
  std::unique_ptr<TZtCustomProgPointRelationDescriptor> relation(
      static_cast<TZtCustomProgPointRelationDescriptor*>(TZtCustomDescriptorIterator::GetUncachedItem(name)));
  if (relation) relation->Open(fMaster, ZRLGuid::Unpack(name), toReadOnly);
  return relation.release();
}

TZtCustomProgPointRelationDescriptor* TZtCustomProgPointRelationsIterator::NewRelation(const TGUID& id) {
  auto* relation = static_cast<TZtCustomProgPointRelationDescriptor*>(NewItem(ZRLGuid::Pack(id)));
  if (relation) relation->Open(fMaster, id, toWriteOnly);
  return relation;
}

bool TZtCustomProgPointRelationsIterator::DeleteRelation(const TGUID& id) {
  for (Integer i = 0; i < Count(); ++i) {
    const String name = fNames->Strings(i);
    // Compares the ids unpacked from the names, so no relation has to be opened. The name is
    // passed on exactly as listed and not packed anew.
    if (ZRLGuid::Compare(ZRLGuid::Unpack(name), id)) return DeleteItem(name);
  }
  return false;
}

TZtProgPointRelationsIterator::TZtProgPointRelationsIterator(IZtApplicationContext* appContext,
                                                             const TGUID& master) {
  CreateOn(appContext, master);
}

TZtCustomDescriptor* TZtProgPointRelationsIterator::CreateDefaultItem() {
  return NewObject<TZtProgPointRelationDescriptor>(fAppContext.get());
}

// ---------------------------------------------------------------------------
// CFxDynSql

namespace {

// The cache: program-point names by packed id, and program points by the
// packed id of the dynamic SQL related to them.
IPtr<IZtStrings<String>> gProgPointNames;
// Both lists are set together and released together; EnsureDynProgPoints tests only the first one
// and asserts that the second agrees.
IPtr<IZtStrings<String>> gProgPointsOfDynSources;

void EnsureDynProgPoints(IZtApplicationContext* appContext) {
  // Loads on first use only. Later changes to program points or relations are not seen until
  // FreeProgPoints drops the cache.
  if (gProgPointNames) return;
  ZT_ASSERT(!gProgPointsOfDynSources);
  // Built aside and kept only when complete: a failed read leaves no cache.
  auto names = CFxCollectionsFactory<String>::NewStrings();
  auto dynSources = CFxCollectionsFactory<String>::NewStrings();
  CFxDynSql::LoadProgPoints(appContext, names.get(), dynSources.get());
  gProgPointNames = std::move(names);
  gProgPointsOfDynSources = std::move(dynSources);
}

}  // namespace

// Walks all program points and, for each, the relations stored under it. Point P named "Orders"
// with relations to S1 and S2 gives P with "Orders" in names, and S1 and S2 each with P in
// dynSources. Both lists are emptied first, and both must be given.
void CFxDynSql::LoadProgPoints(IZtApplicationContext* appContext, IZtStrings<String>* names,
                               IZtStrings<String>* dynSources) {
  ZT_ASSERT(names && dynSources);
  names->Clear();
  dynSources->Clear();
  {
    std::unique_ptr<TZtProgPointIterator> progPoints(NewObject<TZtProgPointIterator>(appContext));
    for (Integer i = 0; i < progPoints->Count(); ++i) {
      auto* progPoint = static_cast<TZtProgPointDescriptor*>(progPoints->GetItems(i));
      if (!progPoint) continue;
      const TGUID id = progPoint->GuidID();
      const String packed = ZRLGuid::Pack(id);
      names->AddData(packed, progPoint->Name);
      std::unique_ptr<TZtProgPointRelationsIterator> relations(
          NewObject<TZtProgPointRelationsIterator>(appContext, id));
      // Relation names are unpacked and packed again, so the entries have the form that
      // ZRLGuid::Pack gives, which is what the lookups by TGUID search for.
      for (Integer j = 0; j < relations->Count(); ++j)
        dynSources->AddData(ZRLGuid::Pack(ZRLGuid::Unpack(relations->Names()->Strings(j))), packed);
    }
  }
  // Sorting is switched on after filling, so it is done once for the complete list and not while
  // entries are being added.
  names->SetSorted(true);
  dynSources->SetSorted(true);
}

String CFxDynSql::GetProgPointName(IZtApplicationContext* appContext, const TGUID& progPoint) {
  return GetProgPointName(appContext, ZRLGuid::Pack(progPoint));
}

String CFxDynSql::GetProgPointName(IZtApplicationContext* appContext, const String& packedProgPoint) {
  EnsureDynProgPoints(appContext);
  const Integer index = gProgPointNames->IndexOf(packedProgPoint);
  // An id that is not in the cache gives an empty name and no error.
  return index < 0 ? String() : gProgPointNames->GetDataValue(index);
}

String CFxDynSql::GetProgPointForDynSource(IZtApplicationContext* appContext, const TGUID& dynSource) {
  return GetProgPointForDynSource(appContext, ZRLGuid::Pack(dynSource));
}

String CFxDynSql::GetProgPointForDynSource(IZtApplicationContext* appContext, const String& packedDynSource) {
  EnsureDynProgPoints(appContext);
  const Integer index = gProgPointsOfDynSources->IndexOf(packedDynSource);
  // Here the missing case is the packed null id and not empty text, so callers must compare with
  // ZRLGuid::NullPacked.
  return index < 0 ? ZRLGuid::NullPacked() : gProgPointsOfDynSources->GetDataValue(index);
}

void CFxDynSql::FillProgPointGuids(IZtApplicationContext* appContext, IZtStrings<String>* guids) {
  // Cleared before the cache is loaded, so a load that throws leaves the caller with an empty list
  // and not with outdated entries.
  guids->Clear();
  EnsureDynProgPoints(appContext);
  // Copies the entries of the cache into the caller's list, so the caller does not hold the cached
  // list itself.
  guids->Assign(gProgPointNames.get());
}

void CFxDynSql::FreeProgPoints() {
  // Both must go together: with only the names released, the next lookup would fail the assertion
  // in EnsureDynProgPoints. That lookup loads everything afresh.
  gProgPointNames = nullptr;
  gProgPointsOfDynSources = nullptr;
}

String CFxDynSql::GetDynSourceName(IZtApplicationContext* appContext, const TGUID& dynSource) {
  // Opens the whole descriptor to get one name, and does so on each call; the program-point cache
  // has no names of dynamic SQL.
  std::unique_ptr<TZtDynamicSQLDescriptor> descriptor(NewObject<TZtDynamicSQLDescriptor>(appContext));
  descriptor->Open(dynSource, toReadOnly);
  return descriptor->Name;
}

bool CFxDynSql::ExistConditionByName(const String& conditionName, const TGUID& dynSource) {
  // Takes the current top context, as the caller passes none. The condition is sought by its ID
  // through GetCondition.
  std::unique_ptr<TZtDynamicSQLDescriptor> descriptor(NewObject<TZtDynamicSQLDescriptor>(ZtTopContext().get()));
  descriptor->Open(dynSource, toReadOnly);
  return descriptor->GetCondition(conditionName) != nullptr;
}

// ---------------------------------------------------------------------------

void InitializeDynamicSQLDescriptor() {
  // Each persistent class is declared under a number of its own, and a newly added class needs one
  // that is not yet in use.
  ZtDeclarePersistentClass(72, TZtDynamicSQLDescriptor::StaticClass());
  ZtDeclarePersistentClass(78, TZtTemplateDescriptor::StaticClass());
  ZtDeclarePersistentClass(60, TZtProgPointDescriptor::StaticClass());
  ZtDeclarePersistentClass(74, TZtRepGroupDescriptor::StaticClass());
  ZtDeclarePersistentClass(70, TZtProgPointRelationDescriptor::StaticClass());
  ZtDeclarePersistentClass(71, TZtRepGroupRelationDescriptor::StaticClass());
  ZtDeclarePersistentClass(89, TZtBOFieldInfoDescriptor::StaticClass());
}

// Releases the cached lists at an explicit point, not as late as the destruction of the global
// variables.
void FinalizeDynamicSQLDescriptor() { CFxDynSql::FreeProgPoints(); }

}  // namespace zt
