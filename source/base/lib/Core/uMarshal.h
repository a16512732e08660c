// The marshaller: storable objects in data trees (uDataTree.h).
//
// An object that can be stored implements `IZtSerializable`: it knows its
// class identifier, writes its content under a tree node and reads it back.
// The marshaller adds the string attribute "ClassID" on the object's node
// and, when reading, makes a new object of that identifier through the
// registered factories (`IZtSerializableFactory`), asked in registration
// order. `TZtSerializableObject` is the base of the framework's storable
// objects: its class identifier is its class name without the first three
// characters ("TZtStringList" is "StringList").
//
// The same marshaller copies data sets (`SaveDataSet`, `LoadDataSet`) and
// SQLite tables (`SaveSQLite3Table`, `LoadSQLite3Table`, through uSQLite3.h)
// into a data tree and back. Tree form of a data set under the node given:
//   <name>
//     FieldDefs
//       FieldDef: Name (string), DataType (field type ordinal), Size   one per definition
//     Rows
//       Row                                                          one per record
//         Field: the value                                           one per field
// with the values by field type: texts (1, 16, 24, 35, 39) as strings,
// small integers, integers and words (2, 3, 4) as integers, Booleans (5),
// floats, currencies, dates and times (6, 7, 9, 10, 11, 36) as floats
// (dates as their day-number value), bytes (12, 13, 15) as standard Base64
// text and large integers (25) as 64-bit integers; named children whose
// value is the default are left out. A null value is stored as the zero
// value of its kind carrying the Boolean attribute "Null" = True, and comes
// back as null. Tree form of a table under the node given:
//   <name>
//     FieldDefs
//       FieldDef: DataType (field kind, integer), Name (string)   one per column
//     Rows
//       R                                                          one per row
//         F: the value                                             one per column
// with the field kinds 3 integer, 25 64-bit integer, 6 float, 1 text, 15
// blob, 16 clob. A NULL is stored as the zero value of its column (0, 0.0,
// empty text, empty bytes) carrying the Boolean attribute "Null" = True, so
// that it comes back as NULL; a reader that ignores attributes reads the
// zero value. Blobs are stored as they are, except a blob that would be
// mistaken for zlib data when loaded, which is stored deflated so that the
// load gives back exactly its bytes.
//
// Failures: an unknown class identifier raises EZtMarshal "Nepodarilo sa
// vytvoriť objekt triedy "%s"."; objects nested deeper than
// ZtMarshalMaxLoadDepth raise EZtMarshal "Objekty sú vnorené hlbšie ako %d
// úrovní."; a missing node, object or class where one is
// required, a class identifier registered twice, and a field kind the table
// forms do not know are internal errors raised as assertion failures.
// Errors of an object's own load or save, and of SQLite, pass unchanged.
//
// The process-wide `ZtMarshal` exists between the unit's initialisation and
// its finalisation. Factories are registered during unit initialisation and
// read without a lock afterwards; a storable object is used by one thread at
// a time.
#pragma once

#include <typeinfo>
#include <vector>

#include "base/lib/Core/uDataTree.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iGenericsCollections.h"

namespace vcl {
class TDataSet;
}

namespace zt {

class TZtSQLite3Database;

RTL_DECLARE_EXCEPTION(EZtMarshal, Exception)

inline constexpr char16_t SZtMarshalCannotCreate[] = u"Nepodarilo sa vytvoriť objekt triedy \"%s\".";
inline constexpr char16_t SZtMarshalTooDeep[] = u"Objekty sú vnorené hlbšie ako %d úrovní.";
// The deepest nesting of objects that TZtMarshal::Load reads.
inline constexpr Integer ZtMarshalMaxLoadDepth = 128;

struct IZtSerializable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7660D463-02B1-45BE-8770-E1C5E3EC1232}");
  virtual String ClassID() = 0;
  virtual String ClassDisplayName() = 0;
  virtual String DisplayName() = 0;
  virtual void Load(IZtDataTreeNode* data) = 0;
  virtual void Save(IZtDataTreeNode* data) = 0;
  virtual void Clear() = 0;
  virtual bool SameAs(IZtSerializable* object) = 0;
};

struct IZtSerializableFactory : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CDD5D36F-5F87-4691-9ADB-A760B411DC5A}");
  // A new object of the class registered under the identifier (ignoring
  // case); null when there is none.
  virtual IPtr<IZtSerializable> CreateObject(StringView classID) = 0;
  // Empty when the identifier is not registered.
  virtual String GetClassDisplayName(StringView classID) = 0;
};

class TZtSerializableObject;

// A class reference: the C++ type, the base class's reference, the virtual
// constructor (null for an abstract class) and the class-level functions
// `DoGetClassID` and `DoGetClassDisplayName` of the class.
struct TZtSerializableObjectClassInfo {
  const std::type_info& Type;
  const TZtSerializableObjectClassInfo* Parent;
  TZtSerializableObject* (*Construct)();
  String (*ClassIDFunc)(const TZtSerializableObjectClassInfo* cls);
  String (*ClassDisplayNameFunc)(const TZtSerializableObjectClassInfo* cls);

  String ClassName() const { return ClassNameOf(Type); }
  String DoGetClassID() const { return ClassIDFunc(this); }
  String DoGetClassDisplayName() const { return ClassDisplayNameFunc(this); }
  // A new object (its count 0: the first reference owns it); an abstract
  // class is an assertion failure.
  TZtSerializableObject* Create() const;
};
using TZtSerializableObjectClass = const TZtSerializableObjectClassInfo*;

}  // namespace zt

// Gives a storable class its class reference (`StaticClass`, `ClassType`).
// Put it first in the class body; it leaves the access at public. A class
// changes its identifier by declaring its own
//   static String DoGetClassID(TZtSerializableObjectClass cls);
// (and likewise DoGetClassDisplayName) before or after the macro.
#define ZT_SERIALIZABLE_CLASS_INFO(Name, Base, ConstructExpr)                      \
 public:                                                                           \
  static ::zt::TZtSerializableObjectClass StaticClass() {                          \
    static const ::zt::TZtSerializableObjectClassInfo info{                        \
        typeid(Name), Base::StaticClass(), ConstructExpr,                          \
        [](::zt::TZtSerializableObjectClass c) { return Name::DoGetClassID(c); },  \
        [](::zt::TZtSerializableObjectClass c) { return Name::DoGetClassDisplayName(c); }}; \
    return &info;                                                                  \
  }                                                                                \
  ::zt::TZtSerializableObjectClass ClassType() const override { return StaticClass(); }

#define ZT_SERIALIZABLE_CLASS(Name, Base)                                          \
  ZT_SERIALIZABLE_CLASS_INFO(Name, Base,                                           \
                             []() -> ::zt::TZtSerializableObject* { return ::rtl::NewObject<Name>(); })

namespace zt {

class TZtSerializableObject : public TInterfacedObject, public virtual IZtSerializable {
 public:
  static TZtSerializableObjectClass StaticClass();
  virtual TZtSerializableObjectClass ClassType() const;

  TZtSerializableObject() = default;
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSerializable)

  // The inherited step, then Clear: a new object is in its cleared state.
  void AfterConstruction() override;

  String ClassID() override;
  String ClassDisplayName() override;
  String DisplayName() override;
  void Clear() override;
  // Clear, then DoLoad when `data` is given; `Loading` is True meanwhile
  // (reset also when the load fails).
  void Load(IZtDataTreeNode* data) override;
  // `data` must be given (assertion failure); DoSave.
  void Save(IZtDataTreeNode* data) override;
  // False for no object; otherwise equal class identifiers (exact) and
  // DoSameAs.
  bool SameAs(IZtSerializable* object) override;

  bool Loading() const { return fLoading; }

  // The class name without its first three characters.
  static String DoGetClassID(TZtSerializableObjectClass cls);
  // DoGetClassID of the class.
  static String DoGetClassDisplayName(TZtSerializableObjectClass cls);

 protected:
  // ClassDisplayName.
  virtual String GetDisplayName();
  virtual void DoLoad(IZtDataTreeNode* data) = 0;
  virtual void DoSave(IZtDataTreeNode* data) = 0;
  virtual void DoClear() = 0;
  // False unless overridden.
  virtual bool DoSameAs(IZtSerializable* object);

  bool fLoading = false;
};

// A registry from class identifiers to classes (one entry per identifier,
// looked up ignoring case).
class TZtSerializableObjectFactory : public TInterfacedObject, public virtual IZtSerializableFactory {
 public:
  TZtSerializableObjectFactory();
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSerializableFactory)

  // A missing class or an identifier already registered is an assertion
  // failure.
  void RegisterClass(TZtSerializableObjectClass cls);
  // Removes the entry of the class's identifier when there is one.
  void UnregisterClass(TZtSerializableObjectClass cls);

  IPtr<IZtSerializable> CreateObject(StringView classID) override;
  String GetClassDisplayName(StringView classID) override;

 private:
  IPtr<IZtStrings<TZtSerializableObjectClass>> fClasses;
};

class TZtMarshal : public TObject {
 public:
  TZtMarshal() = default;

  // Appends the factory (no check for one already there).
  void RegisterFactory(IZtSerializableFactory* factory);
  // Removes its first occurrence; nothing when absent.
  void UnregisterFactory(IZtSerializableFactory* factory);

  // The first object a factory makes, in registration order; EZtMarshal
  // "Nepodarilo sa vytvoriť objekt triedy "%s"." when none does.
  IPtr<IZtSerializable> CreateObject(StringView classID);
  // The first non-empty answer of the factories; empty when none.
  String GetClassDisplayName(StringView classID);

  // A new child `name` of `data` holding the object ("ClassID" and the
  // object's content); nothing for no object. `data` is required.
  void Save(IZtDataTreeNode* data, StringView name, IZtSerializable* object);
  // "ClassID" on `data`, then the object's Save(data). Both are required.
  void Save(IZtDataTreeNode* data, IZtSerializable* object);
  // The object stored in the first child `name` of `data`; null when there
  // is no such child. `data` is required.
  IPtr<IZtSerializable> Load(IZtDataTreeNode* data, StringView name);
  // The object stored in `data` (null for no node): a new object of its
  // "ClassID" that loads itself from `data`. Objects loading objects nest
  // at most ZtMarshalMaxLoadDepth levels on one thread; a deeper tree
  // raises EZtMarshal (SZtMarshalTooDeep) rather than exhausting the stack.
  IPtr<IZtSerializable> Load(IZtDataTreeNode* data);
  // A new object of the same class with the content its load reads back
  // from what the object saves; null for no object.
  IPtr<IZtSerializable> CloneObject(IZtSerializable* object);

  // Writes the data set's field definitions and records under a new child
  // `name` of `data` (`data` is required; nothing for no data set). A closed
  // data set is opened (and stays open); the current record is current
  // again afterwards, also when saving fails. A field of a type outside the
  // table above is an internal error.
  void SaveDataSet(IZtDataTreeNode* data, StringView name, vcl::TDataSet* dataSet);
  // Replaces the data set's structure and records by those stored in the
  // first child `name` of `data` (both required): an open data set loses
  // its records (deleted one by one) and is closed, its field definitions
  // are replaced by the stored ones (none when the child or its
  // "FieldDefs" is missing: the data set then stays closed), it is opened
  // and every stored row is appended and posted, values going to the
  // fields in field order (values beyond the last field are ignored,
  // missing ones stay null); then the first record is current. Errors of
  // the data set pass on (the record being added is cancelled first); a
  // stored field type outside 0 .. 51 or a field of a type outside the
  // table above is an internal error.
  void LoadDataSet(IZtDataTreeNode* data, StringView name, vcl::TDataSet* dataSet);

  // Writes the rows of the table (selected in ROWID order) under a new child
  // `name` of `data`; an empty table writes nothing. The table name is
  // quoted as an identifier. A declared column type other than INTEGER,
  // INT, INT64, BIGINT, DOUBLE, DOUBLE PRECISION, FLOAT, TEXT, *CHAR*, BLOB,
  // CLOB, NULL or none raises ESQLite3. Both `data` and `database` are
  // required.
  void SaveSQLite3Table(IZtDataTreeNode* data, StringView name, TZtSQLite3Database* database,
                        StringView tableName);
  // Creates the table from the first child `name` of `data` (nothing when
  // it, its "FieldDefs" or a first field definition is missing) and inserts
  // its rows with one prepared statement, values bound as parameters, no
  // transaction of its own (the caller may wrap it in one). A value of
  // another kind than its column's is bound as its own kind (SQLite keeps
  // any value in any column). Values beyond the last column are ignored,
  // missing ones are NULL. SQLite's errors pass unchanged; what was created
  // before an error stays.
  void LoadSQLite3Table(IZtDataTreeNode* data, StringView name, TZtSQLite3Database* database,
                        StringView tableName);

  // A stored blob as a new memory stream at position 0: empty bytes give an
  // empty stream; bytes that inflate as zlib data give the inflated bytes,
  // others the bytes themselves. Inflating stops with ESQLite3 "string or
  // blob too big" beyond `limit` bytes (a negative limit: no limit).
  static std::unique_ptr<TStream> UnpackBlob(const TBytes& bytes, Int64 limit = -1);
  // The bytes to store for a blob so that UnpackBlob gives `blob` back.
  static TBytes PackBlob(const TBytes& blob);

 private:
  std::vector<IPtr<IZtSerializableFactory>> fFactories;
};

// The process-wide marshaller (null outside the unit's lifetime).
extern TZtMarshal* ZtMarshal;

// The unit's initialisation and finalisation.
void InitializeMarshal();
void FinalizeMarshal();

}  // namespace zt
