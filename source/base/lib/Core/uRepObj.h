// The descriptors the framework keeps in the repository: registered classes,
// persistence definitions of business classes (their SQL texts, actions,
// table and constraint), persistence modules, bitmaps, application modules
// and sites with their bitmaps and captions, extra fields per table, and the
// product's about record. Each is one key holding one value "Data": a stream
// of its fields behind the base part and the data version; readers branch on
// the version they find, so older streams read with the later fields empty.
// All live in root ROOT and use the local storage, except the extra fields
// (remote storage).
//
// The iterator over persistence definitions, and the look-ups of a class's
// table through it, are here too.
//
// Streams that do not match their class raise the persistent reader's errors
// and leave the descriptor partly read.
#pragma once

#include <array>
#include <memory>

#include "base/lib/Core/uDescriptorIterators.h"
#include "base/lib/Core/uDescriptors.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlTypInfo.h"
#include "zt/zrl/iZRLObjects.h"

namespace vcl {
class TIcon;
}

namespace zt {

RTL_ENUM_TYPEINFO(TZtComObjectRemote, u"corLocal", u"corRemoteSingle")

enum TZtServiceType : Byte { stStandard, stResident, stUnloadAfterExecute };
enum TZtBitmapKind : Byte { bkLarge, bkSmall };

inline constexpr char16_t SZtUnknownClassAction[] = u"Neexistujúca akcia triedy %s (%d)";
inline constexpr char16_t SZtUnknownObjectAction[] = u"Neexistujúca akcia objektu %s (%d)";

// Identified by a GUID, kept as its packed text in ID.
class TZtPersistCustomDescriptor : public TZtVersionStreamedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtPersistCustomDescriptor, TZtVersionStreamedDescriptor)

  explicit TZtPersistCustomDescriptor(IZtApplicationContext* appContext)
      : TZtVersionStreamedDescriptor(appContext) {}

  using TZtVersionStreamedDescriptor::Delete;
  using TZtVersionStreamedDescriptor::Open;
  bool Open(const TGUID& id, TZtTypeOpen typeOpen);
  bool Delete(const TGUID& id);
  // The identifier unpacked.
  TGUID GuidID() const;
  // Reads only for a non-null identifier (else keeps its data, open).
  void DoRefresh() override;
};

class TZtClassDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtClassDescriptor, TZtPersistCustomDescriptor)

  explicit TZtClassDescriptor(IZtApplicationContext* appContext) : TZtPersistCustomDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\CLASSES_ROOT"; }
  bool SupportsNonNativeClient() override { return true; }
  void ClearData() override;

  TZtComObjectRemote Remote() const { return fRemote; }
  void SetRemote(TZtComObjectRemote value) { fRemote = value; }
  const String& Description() const { return fDescription; }
  void SetDescription(String value) { fDescription = std::move(value); }
  const String& Name() const { return fName; }
  void SetName(String value) { fName = std::move(value); }
  const String& RelativePath() const { return fRelativePath; }
  void SetRelativePathText(String value) { fRelativePath = std::move(value); }
  // The path of `full` relative to the folder of the file `base` (`full`
  // unchanged when no relative path leads there).
  void SetRelativePath(const String& base, const String& full);

 private:
  TZtComObjectRemote fRemote = corLocal;
  String fDescription;
  String fName;
  String fRelativePath;
};

class TZtPersistSQLClassDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtPersistSQLClassDescriptor, TZtPersistCustomDescriptor)

  explicit TZtPersistSQLClassDescriptor(IZtApplicationContext* appContext);
  ~TZtPersistSQLClassDescriptor() override;
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  Integer GetVersion() override { return 3; }
  String GetDescriptorKey() override { return u"\\PERSISTENCE\\CLASSES"; }
  bool SupportsNonNativeClient() override { return true; }
  void ClearData() override;

  String CmdUpdate, CmdSelect, CmdInsert, CmdDelete, CmdAllIDs;
  String Name, TableName, TableConstraint;
  TZtParameters* ClassActions() const { return fClassActions.get(); }
  TZtParameters* ObjectActions() const { return fObjectActions.get(); }

  // The SQL text of an action; an unknown code raises ZtError 2801 (class
  // action) or 2802 (object action), esFatal.
  String GetCmdClassAction(Integer id);
  String GetCmdObjectAction(Integer id);
  // A non-empty text creates or updates the action; an empty one removes
  // it (with its name).
  void SetCmdClassAction(Integer id, const String& value);
  void SetCmdObjectAction(Integer id, const String& value);
  // The action's display name; empty when the action or its name is
  // missing.
  String GetCmdClassActionName(Integer id);
  String GetCmdObjectActionName(Integer id);
  // Creates the action when missing (empty SQL); an empty name removes it.
  void SetCmdClassActionName(Integer id, const String& name);
  void SetCmdObjectActionName(Integer id, const String& name);

 private:
  std::unique_ptr<TZtParameters> fClassActions;
  std::unique_ptr<TZtParameters> fObjectActions;
};

class TZtPersistModuleDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtPersistModuleDescriptor, TZtPersistCustomDescriptor)

  explicit TZtPersistModuleDescriptor(IZtApplicationContext* appContext)
      : TZtPersistCustomDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\PERSISTENCE\\MODULES"; }
  void ClearData() override;

  Integer Code = 0;
  String Name;
};

// A picture (the bytes as stored).
class TZtBitmapDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtBitmapDescriptor, TZtPersistCustomDescriptor)

  explicit TZtBitmapDescriptor(IZtApplicationContext* appContext);
  void ReadData(TZtReader* reader) override;
  // A picture beyond a signed 32-bit size raises ERangeError.
  void WriteData(TZtWriter* writer) override;
  Integer GetVersion() override { return 2; }
  String GetDescriptorKey() override { return u"\\BITMAPS"; }
  bool SupportsNonNativeClient() override { return true; }
  void ClearData() override;

  TMemoryStream* Data() const { return fData.get(); }
  // The picture into `icon` (which must be given): a stored bitmap, or any
  // picture but an icon stored in the first layout, is converted through
  // its mask (TZtBitmap::ConvertBitmapToIcon); anything else is read as an
  // icon file. A picture that does not read raises the graphic's error.
  void GetDataAsIcon(vcl::TIcon* icon);

 private:
  std::unique_ptr<TMemoryStream> fData;
};

// Two bitmap identifiers.
class TZtCustomBitmapsDescriptor : public TZtVersionStreamedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtCustomBitmapsDescriptor, TZtVersionStreamedDescriptor)

  explicit TZtCustomBitmapsDescriptor(IZtApplicationContext* appContext)
      : TZtVersionStreamedDescriptor(appContext) {}
  // A list of packed GUID texts; the first two fill the two kinds, further
  // ones are read and left.
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  void ClearData() override;

  TGUID GetBitmap(TZtBitmapKind kind) const { return fBitmaps[kind]; }
  void SetBitmap(TZtBitmapKind kind, const TGUID& value) { fBitmaps[kind] = value; }

 private:
  std::array<TGUID, 2> fBitmaps{};
};

class TZtCustomBitmapsDetailedDescriptor : public TZtCustomBitmapsDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtCustomBitmapsDetailedDescriptor, TZtCustomBitmapsDescriptor)

  explicit TZtCustomBitmapsDetailedDescriptor(IZtApplicationContext* appContext)
      : TZtCustomBitmapsDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  void ClearData() override;

  String Caption, Description, Hint;
};

class TZtAppModulDescriptor : public TZtCustomBitmapsDetailedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtAppModulDescriptor, TZtCustomBitmapsDetailedDescriptor)

  explicit TZtAppModulDescriptor(IZtApplicationContext* appContext)
      : TZtCustomBitmapsDetailedDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override;
  bool SupportsNonNativeClient() override { return true; }
  void ClearData() override;

  // The module of that name ("\APP_MODULES\<name>").
  bool Open(const String& name, TZtTypeOpen typeOpen);

  const String& Name() const { return fName; }
  TGUID ClassID;
  String Autor;
  TZtServiceType ServiceType = stStandard;
  bool VisibleModule = false;
  String PreRequisite;
  bool HasSetup = false;
  String DefaultPage;
  Integer DefaultPosition = 0;
  String DefaultPath;

 private:
  String fName;
};

class TZtSiteDescriptor : public TZtCustomBitmapsDetailedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtSiteDescriptor, TZtCustomBitmapsDetailedDescriptor)

  explicit TZtSiteDescriptor(IZtApplicationContext* appContext) : TZtCustomBitmapsDetailedDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override;
  bool SupportsNonNativeClient() override { return true; }
  void ClearData() override;

  using TZtVersionStreamedDescriptor::Open;
  // The site of the class ("\SITES\<packed class id>").
  bool Open(const TGUID& classId, TZtTypeOpen typeOpen);

  const TGUID& ClassID() const { return fClassID; }
  String DefaultPage;
  bool Visible = false;
  String Privileges;
  Integer DefaultPosition = 0;
  String DefaultPath;

 private:
  TGUID fClassID;
};

// The extra fields of one table of one connection (remote storage).
class TZtBOExtraFieldsDescriptor : public TZtVersionStreamedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtBOExtraFieldsDescriptor, TZtVersionStreamedDescriptor)

  explicit TZtBOExtraFieldsDescriptor(IZtApplicationContext* appContext);
  ~TZtBOExtraFieldsDescriptor() override;
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  bool UseLocalStorage() override { return false; }
  // The pattern "\PERSISTENCE\CONNECTIONS\%s\EXTRAFIELDS", not filled.
  String GetDescriptorKey() override { return u"\\PERSISTENCE\\CONNECTIONS\\%s\\EXTRAFIELDS"; }
  // Reads only for a connection that is not null and a table that is not
  // blank.
  void DoRefresh() override;
  void ClearData() override;

  using TZtVersionStreamedDescriptor::Delete;
  using TZtVersionStreamedDescriptor::Open;
  bool Open(const TGUID& connectionId, const String& tableName, TZtTypeOpen typeOpen);
  bool Delete(const TGUID& connectionId, const String& tableName);

  const TGUID& ConnectionID() const { return fConnectionID; }
  const String& TableName() const { return fTableName; }
  TZtParameters* BOExtraFields() const { return fBOExtraFields.get(); }
  // The delimiter before each field name, all concatenated.
  String FieldsAssociatedBy(const String& delimiter) const;
  // "," + N + "=:" + N for each field N.
  String FieldsForUpdate() const;

 private:
  String FilledKey(const TGUID& connectionId, const String& tableName) const;

  TGUID fConnectionID;
  String fTableName;
  std::unique_ptr<TZtParameters> fBOExtraFields;
};

// The product's about record ("ABOUTKV", right under the root).
class TZtAboutKvDescriptor : public TZtVersionStreamedDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtAboutKvDescriptor, TZtVersionStreamedDescriptor)

  explicit TZtAboutKvDescriptor(IZtApplicationContext* appContext) : TZtVersionStreamedDescriptor(appContext) {}
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  Integer GetVersion() override { return 6; }
  String GetDescriptorKey() override { return u"ABOUTKV"; }
  void ClearData() override;

  bool Open(TZtTypeOpen typeOpen) { return TZtVersionStreamedDescriptor::Open(String(), typeOpen); }
  bool Delete() { return TZtVersionStreamedDescriptor::Delete(String()); }

  String Version, System, Localization, UserLang, DB;
  Integer SystemID = -1;
  Integer Line = 0;
  TDateTime DateOfRelease = 0;
};

// The persistence definitions under "\PERSISTENCE\CLASSES", each opened read
// only for the class id its key names.
class TZtPersistSQLClassIterator : public TZtCustomDescriptorIterator {
  ZT_PERSISTENT_CLASS(TZtPersistSQLClassIterator, TZtCustomDescriptorIterator)

  TZtPersistSQLClassIterator() = default;
  explicit TZtPersistSQLClassIterator(IZtApplicationContext* appContext);

  TZtCustomDescriptor* GetCachedItem(const String& name) override;
  TZtCustomDescriptor* GetUncachedItem(const String& name) override;
  void LoadNames() override;

  // The class's table (and constraint); False and both empty when the class
  // has no definition.
  static bool GetPersistTableAndConstraint(IZtApplicationContext* appContext, const TGUID& clsid, String& table,
                                           String& constraint);
  static bool GetPersistTableAndConstraint(IZtApplicationContext* appContext, const String& packedClsid,
                                           String& table, String& constraint);
  static bool GetPersistTable(IZtApplicationContext* appContext, const TGUID& clsid, String& table);
  static bool GetPersistTable(IZtApplicationContext* appContext, const String& packedClsid, String& table);
  static String GetTableNameForPersistCLSID(IZtApplicationContext* appContext, const TGUID& clsid);
};

// The unit's start-up: persistent class identifiers and published properties.
void InitializeRepObj();

}  // namespace zt
