// The marshaller, the storable-object base class, the class registry and
// the data-set and SQLite table dumps.
#include "base/lib/Core/uMarshal.h"

#include <sqlite3.h>

#include "base/lib/Core/uSQLite3.h"
#include "platform/db/DbDataSet.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlZLib.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLZLib.h"
#include "zt/zrl/iZRLZLibFunc.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {

// The marshaller shared by the whole program. It is null before InitializeMarshal and again after
// FinalizeMarshal, so it can be used only between the two.
TZtMarshal* ZtMarshal = nullptr;

// ---------------------------------------------------------------------------
// TZtSerializableObjectClassInfo

TZtSerializableObject* TZtSerializableObjectClassInfo::Create() const {
  // A class without a Construct function still has an identifier and a display name, but no object
  // of it can be made.
  ZT_ASSERT_MSG(Construct != nullptr, u"abstract class");
  return Construct();
}

// ---------------------------------------------------------------------------
// TZtSerializableObject

TZtSerializableObjectClass TZtSerializableObject::StaticClass() {
  // This record plays the part of a class reference: one static object whose address identifies
  // the class. Being local to the function, it is built on the first call, so code that runs
  // during static initialization can ask for it too.
  static const TZtSerializableObjectClassInfo info{typeid(TZtSerializableObject), nullptr, nullptr,
                                                   &TZtSerializableObject::DoGetClassID,
                                                   &TZtSerializableObject::DoGetClassDisplayName};
  return &info;
}

TZtSerializableObjectClass TZtSerializableObject::ClassType() const { return StaticClass(); }

// Clearing happens here and not in the constructor because a virtual call from a base constructor
// would not reach the derived class, whose fields do not exist yet at that point.
void TZtSerializableObject::AfterConstruction() {
  // Cleared while the construction count still holds the object, so that
  // a reference taken and dropped by the clearing cannot free it.
  Clear();
  TInterfacedObject::AfterConstruction();
}

String TZtSerializableObject::DoGetClassID(TZtSerializableObjectClass cls) {
  const String name = cls->ClassName();
  // Drops the first three characters of the class name, so "TZtOrder" becomes "Order"; a name of
  // three characters or fewer gives an empty identifier. The identifier is written to saved trees,
  // so renaming a class that keeps this default makes its older trees unloadable.
  return name.size() > 3 ? name.substr(3) : String();
}

String TZtSerializableObject::DoGetClassDisplayName(TZtSerializableObjectClass cls) {
  return cls->DoGetClassID();
}

String TZtSerializableObject::ClassID() { return ClassType()->DoGetClassID(); }
String TZtSerializableObject::ClassDisplayName() { return ClassType()->DoGetClassDisplayName(); }
String TZtSerializableObject::DisplayName() { return GetDisplayName(); }
String TZtSerializableObject::GetDisplayName() { return ClassDisplayName(); }
void TZtSerializableObject::Clear() { DoClear(); }

void TZtSerializableObject::Load(IZtDataTreeNode* data) {
  // The flag covers the clearing as well as the loading and is taken back on both ways out;
  // otherwise a failed load would leave the object marked as loading. Null data just clears the
  // object.
  fLoading = true;
  try {
    Clear();
    if (data) DoLoad(data);
  } catch (...) {
    fLoading = false;
    throw;
  }
  fLoading = false;
}

void TZtSerializableObject::Save(IZtDataTreeNode* data) {
  ZT_ASSERT(data != nullptr);
  DoSave(data);
}

bool TZtSerializableObject::SameAs(IZtSerializable* object) {
  if (!object) return false;
  // The identifiers are compared first, so a DoSameAs override is reached only with an object that
  // reports the same class identifier.
  return object->ClassID() == ClassID() && DoSameAs(object);
}

// Without an override no two objects count as the same, not even an object and itself.
bool TZtSerializableObject::DoSameAs(IZtSerializable*) { return false; }

// ---------------------------------------------------------------------------
// TZtSerializableObjectFactory

TZtSerializableObjectFactory::TZtSerializableObjectFactory()
    : fClasses(CFxCollectionsFactory<TZtSerializableObjectClass>::NewStrings()) {
  fClasses->SetSorted(true);
}

void TZtSerializableObjectFactory::RegisterClass(TZtSerializableObjectClass cls) {
  ZT_ASSERT(cls != nullptr);
  const String id = cls->DoGetClassID();
  // The identifier is all that a saved tree holds to name the class, so two classes sharing one
  // could not be told apart on load.
  ZT_ASSERT_MSG(fClasses->IndexOf(id) < 0, u"class identifier registered twice");
  fClasses->AddData(id, cls);
}

void TZtSerializableObjectFactory::UnregisterClass(TZtSerializableObjectClass cls) {
  ZT_ASSERT(cls != nullptr);
  const Integer index = fClasses->IndexOf(cls->DoGetClassID());
  if (index >= 0) fClasses->Delete(index);
}

IPtr<IZtSerializable> TZtSerializableObjectFactory::CreateObject(StringView classID) {
  const Integer index = fClasses->IndexOf(String(classID));
  // Null instead of an exception lets TZtMarshal::CreateObject go on to the next factory.
  if (index < 0) return nullptr;
  return IPtr<IZtSerializable>(fClasses->GetDataValue(index)->Create());
}

String TZtSerializableObjectFactory::GetClassDisplayName(StringView classID) {
  const Integer index = fClasses->IndexOf(String(classID));
  if (index < 0) return String();
  return fClasses->GetDataValue(index)->DoGetClassDisplayName();
}

// ---------------------------------------------------------------------------
// TZtMarshal: objects

void TZtMarshal::RegisterFactory(IZtSerializableFactory* factory) { fFactories.emplace_back(factory); }

void TZtMarshal::UnregisterFactory(IZtSerializableFactory* factory) {
  for (auto it = fFactories.begin(); it != fFactories.end(); ++it) {
    if (it->get() == factory) {
      // Moving the reference out first delays its release until after the erase, so a factory
      // destroyed by that release finds the list already consistent. One call removes one entry; a
      // factory registered twice needs two calls.
      IPtr<IZtSerializableFactory> removed = std::move(*it);
      fFactories.erase(it);
      return;
    }
  }
}

IPtr<IZtSerializable> TZtMarshal::CreateObject(StringView classID) {
  // Factories are asked in the order they were registered and the first one that makes an object
  // wins, so an earlier factory hides a later one with the same identifier.
  for (const auto& factory : fFactories) {
    if (IPtr<IZtSerializable> object = factory->CreateObject(classID)) return object;
  }
  throw EZtMarshal(Format(SZtMarshalCannotCreate, {String(classID)}));
}

String TZtMarshal::GetClassDisplayName(StringView classID) {
  for (const auto& factory : fFactories) {
    // An empty name counts as not known, and the search moves on to the next factory.
    String name = factory->GetClassDisplayName(classID);
    if (!name.empty()) return name;
  }
  return String();
}

void TZtMarshal::Save(IZtDataTreeNode* data, StringView name, IZtSerializable* object) {
  ZT_ASSERT(data != nullptr);
  // A null object adds no child at all. The Load by name turns a missing child back into null, so
  // null survives a save and a load.
  if (!object) return;
  const IPtr<IZtDataTreeNode> child = data->AddChild(name);
  Save(child.get(), object);
}

void TZtMarshal::Save(IZtDataTreeNode* data, IZtSerializable* object) {
  ZT_ASSERT(data != nullptr);
  ZT_ASSERT(object != nullptr);
  // The identifier shares the node with the object's own data, so a DoSave override must not write
  // another value to this attribute. Load reads it to choose the class before the object sees the
  // node.
  data->WriteStringAttribute(u"ClassID", object->ClassID(), u"");
  object->Save(data);
}

IPtr<IZtSerializable> TZtMarshal::Load(IZtDataTreeNode* data, StringView name) {
  ZT_ASSERT(data != nullptr);
  const IPtr<IZtDataTreeNode> child = data->GetChild(name);
  if (!child) return nullptr;
  return Load(child.get());
}

namespace {

// The nesting of TZtMarshal::Load on this thread (a plain counter: nothing
// to free when the thread ends).
thread_local Integer tLoadDepth = 0;

// Holds one level of nesting for as long as a Load runs and raises at the limit, so a tree nested
// too deeply ends in an EZtMarshal and not in a stack overflow. When the constructor throws, the
// counter has not been raised and the destructor does not run, so the count stays balanced.
class TLoadDepthGuard {
 public:
  TLoadDepthGuard() {
    if (tLoadDepth >= ZtMarshalMaxLoadDepth)
      throw EZtMarshal(Format(SZtMarshalTooDeep, {ZtMarshalMaxLoadDepth}));
    ++tLoadDepth;
  }
  ~TLoadDepthGuard() { --tLoadDepth; }
  TLoadDepthGuard(const TLoadDepthGuard&) = delete;
  TLoadDepthGuard& operator=(const TLoadDepthGuard&) = delete;
};

}  // namespace

IPtr<IZtSerializable> TZtMarshal::Load(IZtDataTreeNode* data) {
  if (!data) return nullptr;
  const TLoadDepthGuard depth;
  // A node without the attribute asks for the empty identifier, which raises EZtMarshal unless
  // some factory answers to it.
  IPtr<IZtSerializable> object = CreateObject(data->ReadStringAttribute(u"ClassID", u""));
  object->Load(data);
  return object;
}

// The copy is made by saving to a temporary tree and loading from it. It therefore carries only
// what the object's save writes and its load reads, and the class must be known to a registered
// factory, or EZtMarshal is raised.
IPtr<IZtSerializable> TZtMarshal::CloneObject(IZtSerializable* object) {
  if (!object) return nullptr;
  const IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  Save(tree.get(), object);
  return Load(tree.get());
}

// ---------------------------------------------------------------------------
// TZtMarshal: data sets

namespace {

// How a field's value is held in a value node, by field type.
enum class TValueKind { Text, Int32, Boolean, Float, Bytes, Int64 };

// StoreFieldValue and LoadFieldValue both choose the representation through this mapping. Moving a
// field type to another kind changes how its values are read from trees that are already saved.
TValueKind ValueKindOf(vcl::TFieldType type) {
  switch (type) {
    case vcl::ftString:
    case vcl::ftMemo:
    case vcl::ftWideString:
    case vcl::ftGuid:
    case vcl::ftWideMemo:
      return TValueKind::Text;
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
      return TValueKind::Int32;
    case vcl::ftBoolean:
      return TValueKind::Boolean;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
    case vcl::ftTimeStamp:
      return TValueKind::Float;
    case vcl::ftBytes:
    case vcl::ftVarBytes:
    case vcl::ftBlob:
      return TValueKind::Bytes;
    case vcl::ftLargeint:
      return TValueKind::Int64;
    default:
      ZT_ASSERT_MSG(false, u"unsupported field kind");
  }
  return TValueKind::Text;
}

void StoreFieldValue(vcl::TField* field, IZtDataTreeNode* node) {
  const TValueKind kind = ValueKindOf(field->DataType());
  const bool null = field->IsNull();
  switch (kind) {
    case TValueKind::Text: node->SetAsString(null ? String() : field->AsString()); break;
    case TValueKind::Int32: node->SetAsInteger(null ? 0 : field->AsInteger()); break;
    case TValueKind::Boolean: node->SetAsBoolean(!null && field->AsBoolean()); break;
    case TValueKind::Float: node->SetAsFloat(null ? 0.0 : field->AsFloat()); break;
    case TValueKind::Bytes:
      node->SetAsString(null ? String() : ZRLBase64::EncodeBase64(field->AsBytes()));
      break;
    case TValueKind::Int64: node->SetAsInt64(null ? 0 : field->AsLargeInt()); break;
  }
  // The node already holds a neutral value of the right kind, such as 0 or an empty string; only
  // this attribute tells a null from a real 0.
  if (null) node->WriteBooleanAttribute(u"Null", true, false);
}

void LoadFieldValue(vcl::TField* field, IZtDataTreeNode* node) {
  const TValueKind kind = ValueKindOf(field->DataType());
  // Nothing is assigned, so this relies on the caller having just appended a fresh record.
  if (node->ReadBooleanAttribute(u"Null", false)) return;  // stays null
  switch (kind) {
    case TValueKind::Text: field->SetAsString(node->AsString()); break;
    case TValueKind::Int32: field->SetAsInteger(node->AsInteger()); break;
    case TValueKind::Boolean: field->SetAsBoolean(node->AsBoolean()); break;
    case TValueKind::Float: field->SetAsFloat(node->AsFloat()); break;
    case TValueKind::Bytes: field->SetAsBytes(ZRLBase64::DecodeBase64(node->AsString())); break;
    case TValueKind::Int64: field->SetAsLargeInt(node->AsInt64()); break;
  }
}

}  // namespace

void TZtMarshal::SaveDataSet(IZtDataTreeNode* data, StringView name, vcl::TDataSet* dataSet) {
  ZT_ASSERT(data != nullptr);
  if (!dataSet) return;
  // A data set opened here is left open for the caller.
  if (!dataSet->Active()) dataSet->Open();
  const vcl::TBookmark current = dataSet->GetBookmark();
  dataSet->DisableControls();
  // Goes back to the caller's row and balances DisableControls. It has to run on the failing path
  // as well, or the attached controls would stay disabled.
  auto restore = [&] {
    if (!current.empty() && dataSet->BookmarkValid(current)) dataSet->GotoBookmark(current);
    dataSet->EnableControls();
  };
  try {
    dataSet->First();
    const IPtr<IZtDataTreeNode> node = data->AddChild(name);
    const IPtr<IZtDataTreeNode> defs = node->AddChild(u"FieldDefs");
    vcl::TFieldDefs* fieldDefs = dataSet->FieldDefs();
    for (Integer i = 0; i < fieldDefs->Count(); ++i) {
      const vcl::TFieldDef* def = fieldDefs->Items(i);
      const IPtr<IZtDataTreeNode> d = defs->AddChild(u"FieldDef");
      d->WriteString(u"Name", def->Name(), u"");
      d->WriteInteger(u"DataType", Integer(def->DataType()), 0);
      d->WriteInteger(u"Size", def->Size(), 0);
    }
    const IPtr<IZtDataTreeNode> rows = node->AddChild(u"Rows");
    vcl::TFields* fields = dataSet->Fields();
    for (; !dataSet->Eof(); dataSet->Next()) {
      const IPtr<IZtDataTreeNode> row = rows->AddChild(u"Row");
      // Values are written without field names, so LoadDataSet can match them to fields only by
      // position.
      for (vcl::TField* field : *fields) StoreFieldValue(field, row->AddChild(u"Field").get());
    }
  } catch (...) {
    // An exception from the restoring is swallowed so that the caller gets the one that stopped
    // the save.
    try {
      restore();
    } catch (...) {
    }
    throw;
  }
  restore();
}

void TZtMarshal::LoadDataSet(IZtDataTreeNode* data, StringView name, vcl::TDataSet* dataSet) {
  ZT_ASSERT(data != nullptr);
  ZT_ASSERT(dataSet != nullptr);
  // The data set's rows and structure are both replaced. An open one is emptied row by row and
  // closed before its field definitions are rebuilt; when the tree has no such node or no
  // definitions, it is left closed and without definitions.
  if (dataSet->Active()) {
    if (!dataSet->IsEmpty()) {
      dataSet->First();
      try {
        while (!dataSet->IsEmpty()) dataSet->Delete();
      } catch (...) {
        dataSet->Cancel();
        throw;
      }
    }
    dataSet->Close();
  }
  vcl::TFieldDefs* fieldDefs = dataSet->FieldDefs();
  fieldDefs->Clear();
  const IPtr<IZtDataTreeNode> node = data->GetChild(name);
  if (!node) return;
  const IPtr<IZtDataTreeNode> defs = node->GetChild(u"FieldDefs");
  if (!defs) return;
  for (IPtr<IZtDataTreeNode> d = defs->FirstChild(); d; d = d->Next()) {
    const Integer type = d->ReadInteger(u"DataType", 0);
    // The number comes from the tree and is about to be cast to an enumeration, so its range is
    // checked first.
    ZT_ASSERT_MSG(type >= 0 && type < vcl::FieldTypeCount, u"field kind out of range");
    fieldDefs->Add(d->ReadString(u"Name", u""), vcl::TFieldType(type), d->ReadInteger(u"Size", 0),
                   false);
  }
  dataSet->Open();
  const IPtr<IZtDataTreeNode> rows = node->GetChild(u"Rows");
  // Without a Rows node the data set stays open and empty.
  if (!rows) return;
  vcl::TFields* fields = dataSet->Fields();
  dataSet->DisableControls();
  try {
    for (IPtr<IZtDataTreeNode> row = rows->FirstChild(); row; row = row->Next()) {
      dataSet->Append();
      try {
        Integer k = 0;
        // Stops at the shorter of the two lists: surplus values are ignored, and fields without a
        // value are left as Append made them.
        for (IPtr<IZtDataTreeNode> f = row->FirstChild(); f && k < fields->Count(); f = f->Next(), ++k)
          LoadFieldValue(fields->Fields(k), f.get());
        dataSet->Post();
      } catch (...) {
        // Gives up the half-filled record so that the data set does not stay in insert state while
        // the exception travels on.
        dataSet->Cancel();
        throw;
      }
    }
    dataSet->First();
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

// ---------------------------------------------------------------------------
// TZtMarshal: SQLite tables

namespace {

// The field kinds of the table form.
enum : Integer {
  // These numbers are stored in the tree as DataType and read back by LoadSQLite3Table, so they
  // belong to the saved format and must keep their values.
  fkString = 1,
  fkSmallint = 2,
  fkInteger = 3,
  fkWord = 4,
  fkBoolean = 5,
  fkFloat = 6,
  fkCurrency = 7,
  fkDate = 9,
  fkTime = 10,
  fkDateTime = 11,
  fkBytes = 12,
  fkVarBytes = 13,
  fkBlob = 15,
  fkMemo = 16,
  fkLargeint = 25,
};

// Saving a table writes only six of the kinds; the others, such as fkDate or fkWord, are handled
// when loading.
Integer KindOfTypeClass(TZtSQLite3TypeClass c) {
  switch (c) {
    case stcInteger: return fkInteger;
    case stcInt64: return fkLargeint;
    case stcFloat: return fkFloat;
    case stcText: return fkString;
    case stcBlob: return fkBlob;
    case stcClob: return fkMemo;
    case stcNone: return fkString;
  }
  return fkString;
}

String ColumnTypeOfKind(Integer kind) {
  switch (kind) {
    // ANSI is not one of SQLite's built-in collations, so a connection that sorts or compares this
    // column must have it registered.
    case fkString: return u"TEXT COLLATE ANSI";
    case fkSmallint:
    case fkInteger:
    case fkWord:
    case fkBoolean: return u"INTEGER";
    // Several kinds share a column type, so the new table no longer tells an fkDate column from an
    // fkFloat one.
    case fkFloat:
    case fkCurrency:
    case fkDate:
    case fkTime:
    case fkDateTime: return u"DOUBLE";
    case fkBytes:
    case fkVarBytes:
    case fkBlob: return u"BLOB";
    case fkMemo: return u"CLOB";
    case fkLargeint: return u"BIGINT";
    default: ZT_ASSERT_MSG(false, u"unsupported field kind");
  }
  return String();
}

// The stored kind of a node of this unit's trees; `fallback` for a node of
// another implementation.
TZtBinaryDataType StoredKind(IZtDataTreeNode* node, TZtBinaryDataType fallback) {
  if (auto* own = dynamic_cast<TZtBinaryDataTreeNode*>(node)) return own->Rec()->Value.DataType();
  return fallback;
}

void BindPackedBlob(TZtSQLite3Statement& st, Integer param, IZtDataTreeNode* f, Int64 limit) {
  // The stream is destroyed when this function returns, which is before the caller steps the
  // statement, so BindBlob must be finished with it by then.
  const std::unique_ptr<TStream> blob = TZtMarshal::UnpackBlob(f->AsData(), limit);
  st.BindBlob(param, blob.get());
}

// Binds one stored value by its column's kind; a value stored with another
// kind than its column's is bound as its own kind, which SQLite keeps in any
// column.
void BindValue(TZtSQLite3Statement& st, Integer param, Integer kind, IZtDataTreeNode* f,
               Int64 limit) {
  // Tested before the kind, because a null's node also holds a neutral value that must not be
  // bound.
  if (f->ReadBooleanAttribute(u"Null", false)) {
    st.BindNull(param);
    return;
  }
  switch (kind) {
    case fkString:
      // Data in a text column was a blob when the row was saved, so it is unpacked and bound as a
      // blob again.
      if (StoredKind(f, bdtString) == bdtData)
        BindPackedBlob(st, param, f, limit);
      else
        st.BindText(param, f->AsString());
      return;
    case fkMemo: st.BindClob(param, f->AsString()); return;
    case fkSmallint:
    case fkInteger:
    case fkWord:
    case fkBoolean:
    case fkLargeint:
      // The value's own kind goes before the column's: the text "n/a" held in an fkInteger column
      // is bound as text and not forced into a number.
      switch (StoredKind(f, bdtInteger)) {
        case bdtInt64: st.BindInt64(param, f->AsInt64()); return;
        case bdtFloat: st.BindDouble(param, f->AsFloat()); return;
        case bdtString: st.BindText(param, f->AsString()); return;
        case bdtData: BindPackedBlob(st, param, f, limit); return;
        default:
          // Comes here for a plain integer or a node whose stored kind is not known; then the
          // column alone decides the width.
          if (kind == fkLargeint)
            st.BindInt64(param, f->AsInt64());
          else
            st.BindInt(param, f->AsInteger());
          return;
      }
    case fkFloat:
    case fkCurrency:
    case fkDate:
    case fkTime:
    case fkDateTime:
      switch (StoredKind(f, bdtFloat)) {
        case bdtInt64: st.BindInt64(param, f->AsInt64()); return;
        case bdtString: st.BindText(param, f->AsString()); return;
        case bdtData: BindPackedBlob(st, param, f, limit); return;
        default: st.BindDouble(param, f->AsFloat()); return;
      }
    case fkBytes:
    case fkVarBytes:
    case fkBlob:
      switch (StoredKind(f, bdtData)) {
        case bdtInteger: st.BindInt(param, f->AsInteger()); return;
        case bdtInt64: st.BindInt64(param, f->AsInt64()); return;
        case bdtFloat: st.BindDouble(param, f->AsFloat()); return;
        case bdtString: st.BindText(param, f->AsString()); return;
        default: BindPackedBlob(st, param, f, limit); return;
      }
    default: ZT_ASSERT_MSG(false, u"unsupported field kind");
  }
}

// Sets a value node from the current row's column.
void StoreValue(TZtSQLite3Statement& st, Integer column, TZtSQLite3TypeClass typeClass,
                IZtDataTreeNode* f) {
  // The class is asked for each value, since SQLite lets rows of one column hold different types.
  // The column's own class matters only for nulls.
  switch (st.ColumnValueClass(column)) {
    case svcInteger: f->SetAsInteger(st.ColumnInt(column)); return;
    case svcInt64: f->SetAsInt64(st.ColumnInt64(column)); return;
    case svcFloat: f->SetAsFloat(st.ColumnDouble(column)); return;
    case svcText: f->SetAsString(st.ColumnText(column)); return;
    case svcBlob: f->SetAsData(TZtMarshal::PackBlob(st.ColumnBlob(column))); return;
    case svcClob: f->SetAsString(st.ColumnClob(column)); return;
    case svcNull:
      // A null has no type of its own, so the column's class picks the neutral value to store.
      // BindValue sees the Null attribute first and never reads that value.
      switch (typeClass) {
        case stcInteger: f->SetAsInteger(0); break;
        case stcInt64: f->SetAsInt64(0); break;
        case stcFloat: f->SetAsFloat(0.0); break;
        case stcBlob: f->SetAsData(TBytes()); break;
        case stcText:
        case stcClob:
        case stcNone: f->SetAsString(u""); break;
      }
      f->WriteBooleanAttribute(u"Null", true, false);
      return;
  }
}

}  // namespace

void TZtMarshal::SaveSQLite3Table(IZtDataTreeNode* data, StringView name,
                                  TZtSQLite3Database* database, StringView tableName) {
  ZT_ASSERT(data != nullptr);
  ZT_ASSERT(database != nullptr);
  // The rowid order lets a load insert the rows in the same sequence, though the rowids themselves
  // are not saved. A table made WITHOUT ROWID has no such column, and the query fails on it.
  const std::unique_ptr<TZtSQLite3Statement> st =
      database->Prepare(u"SELECT * FROM " + ZtSQLite3QuoteIdentifier(tableName) + u" ORDER BY ROWID");
  // An empty table writes nothing, not even its columns, so a later load finds no node and creates
  // no table.
  if (!st->Step()) return;
  const Integer columns = st->ColumnCount();
  std::vector<TZtSQLite3TypeClass> classes;
  // Taken once, with the first row current, and then used for every row.
  for (Integer k = 0; k < columns; ++k) classes.push_back(st->ColumnTypeClass(k));

  const IPtr<IZtDataTreeNode> table = data->AddChild(name);
  const IPtr<IZtDataTreeNode> defs = table->AddChild(u"FieldDefs");
  for (Integer k = 0; k < columns; ++k) {
    const IPtr<IZtDataTreeNode> def = defs->AddChild(u"FieldDef");
    def->WriteInteger(u"DataType", KindOfTypeClass(classes[size_t(k)]), 0);
    def->WriteString(u"Name", st->ColumnName(k), u"");
  }
  const IPtr<IZtDataTreeNode> rows = table->AddChild(u"Rows");
  // The Step above has already fetched the first row, so the body must run before the next Step or
  // that row would be lost.
  do {
    const IPtr<IZtDataTreeNode> row = rows->AddChild(u"R");
    for (Integer k = 0; k < columns; ++k) {
      const IPtr<IZtDataTreeNode> f = row->AddChild(u"F");
      StoreValue(*st, k, classes[size_t(k)], f.get());
    }
  } while (st->Step());
}

void TZtMarshal::LoadSQLite3Table(IZtDataTreeNode* data, StringView name,
                                  TZtSQLite3Database* database, StringView tableName) {
  ZT_ASSERT(data != nullptr);
  ZT_ASSERT(database != nullptr);
  const IPtr<IZtDataTreeNode> table = data->GetChild(name);
  if (!table) return;
  const IPtr<IZtDataTreeNode> defs = table->GetChild(u"FieldDefs");
  if (!defs) return;
  IPtr<IZtDataTreeNode> def = defs->FirstChild();
  if (!def) return;

  // The three texts and the kinds grow together, so column k, placeholder k and kinds[k] belong to
  // each other. Columns A (fkInteger) and B (fkMemo) give the definitions A INTEGER and B CLOB and
  // the parameters ?, ?.
  std::vector<Integer> kinds;
  String definitions, names, params;
  for (; def; def = def->Next()) {
    const Integer kind = def->ReadInteger(u"DataType", 0);
    const String column = ZtSQLite3QuoteIdentifier(def->ReadString(u"Name", u""));
    const String type = ColumnTypeOfKind(kind);
    if (!kinds.empty()) {
      definitions += u",\r\n";
      names += u", ";
      params += u", ";
    }
    kinds.push_back(kind);
    definitions += column + u" " + type;
    names += column;
    params += u"?";
  }
  const String quotedTable = ZtSQLite3QuoteIdentifier(tableName);
  // The table must not exist yet, or SQLite refuses the statement. It is created before the rows
  // are looked at, so definitions without rows still give an empty table. Keys, indexes and
  // constraints are not part of the tree and do not come back.
  database->Exec(u"CREATE TABLE " + quotedTable + u" (\r\n" + definitions + u"\r\n)");

  const IPtr<IZtDataTreeNode> rows = table->GetChild(u"Rows");
  if (!rows) return;
  IPtr<IZtDataTreeNode> row = rows->FirstChild();
  if (!row) return;
  const std::unique_ptr<TZtSQLite3Statement> st =
      database->Prepare(u"INSERT INTO " + quotedTable + u" (" + names + u") VALUES (" + params + u")");
  const Int64 limit = database->MaxLength();
  const size_t columns = kinds.size();
  for (; row; row = row->Next()) {
    // In SQLite a reset keeps the bound values, so without this a row with fewer values than
    // columns would repeat those of the row before. Cleared parameters are inserted as null.
    st->ClearBindings();
    size_t k = 0;
    // SQLite counts parameters from 1 while kinds starts at 0, hence k + 1 for the parameter.
    // Values beyond the last column are ignored.
    for (IPtr<IZtDataTreeNode> f = row->FirstChild(); f && k < columns; f = f->Next(), ++k)
      BindValue(*st, Integer(k + 1), kinds[k], f.get(), limit);
    st->Step();
    // A statement that has been stepped must be reset before it takes new bindings.
    st->Reset();
  }
}

std::unique_ptr<TStream> TZtMarshal::UnpackBlob(const TBytes& bytes, Int64 limit) {
  auto out = std::make_unique<TZRLMemoryStream>();
  if (bytes.empty()) return out;
  TZRLMemoryStream source(bytes);
  try {
    // One byte above the limit is enough to show that the data is too big: with a limit of 100, a
    // result of 101 bytes raises SQLITE_TOOBIG without inflating the rest. A negative limit skips
    // the size check.
    ZRLZLibFunc::Decompress(&source, out.get(), limit >= 0 ? limit + 1 : 0);
    if (limit >= 0 && out->Size() > limit) throw ESQLite3(SSQLite3TooBig, SQLITE_TOOBIG);
  } catch (const EZDecompressionError&) {
    // Not zlib data: the bytes as they are.
    out->Clear();
    out->WriteBuffer(bytes);
  }
  // Writing has left the position at the end, and the reader must start at the first byte.
  out->SetPosition(0);
  return out;
}

// The counterpart of UnpackBlob, which inflates whatever it can: a blob that would inflate by
// itself is deflated once more, so that the load gives back the original bytes. The bytes 0x78
// 0x9C pass the header test, with method 8, window value 7 and 0x789C = 30876 = 31 * 996, and go
// on to the trial below.
TBytes TZtMarshal::PackBlob(const TBytes& blob) {
  // A zlib stream starts with a header whose method is 8, whose window is at
  // most 32 KiB and whose two bytes are a multiple of 31; anything else can
  // never inflate and is stored as it is.
  if (blob.size() < 2 || (blob[0] & 0x0F) != 8 || (blob[0] >> 4) > 7 ||
      ((unsigned(blob[0]) << 8) | blob[1]) % 31 != 0)
    return blob;
  // Would the load inflate it? At most one byte more than the blob decides.
  TZRLMemoryStream source(blob);
  TZRLMemoryStream inflated;
  try {
    // The result is only compared with the blob, and one that is longer already differs, so a
    // small blob that would inflate to a huge size costs little here.
    ZRLZLibFunc::Decompress(&source, &inflated, Int64(blob.size()) + 1);
  } catch (const EZDecompressionError&) {
    return blob;
  }
  // A blob that inflates to itself comes back unchanged from the load and needs no wrapping.
  if (inflated.ToBytes() == blob) return blob;
  // It would: store it deflated, which the load inflates to these bytes.
  TZRLMemoryStream plain(blob);
  TZRLMemoryStream packed;
  ZRLZLibFunc::Compress(&plain, &packed, 0, ZRLZLib::zcDefault);
  return packed.ToBytes();
}

// ---------------------------------------------------------------------------

void InitializeMarshal() { ZtMarshal = new TZtMarshal; }

void FinalizeMarshal() {
  delete ZtMarshal;
  // With the pointer cleared, a second call deletes nothing and a late user finds null instead of
  // a dangling pointer.
  ZtMarshal = nullptr;
}

}  // namespace zt
