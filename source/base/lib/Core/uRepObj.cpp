/*
 * Keeps configuration records such as class entries, SQL persistence definitions, bitmaps,
 * application modules and sites as versioned streams in a repository tree. Open turns a GUID or
 * name into a key and leaves the loading to the base descriptor. ReadData and WriteData carry the
 * fields in one fixed order, parent part first, so a change to one needs the same change in the
 * other. Fields added in later stream versions are read only when fReadVersion says they are
 * there. The iterator at the end walks the persistence definitions and looks up table names, and
 * InitializeRepObj declares the concrete classes.
 */
#include "base/lib/Core/uRepObj.h"

#include <cstring>
#include <limits>

#include "platform/graphics/GfxIcon.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zcl/iZCLGraphic.h"
#include "zt/zcl/uZCLBitmap.h"
#include "zt/zrl/iZRLFileUtils.h"

#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// The stored name of an action.
constexpr char16_t kActionName[] = u"Name";

// An action is a parameter whose name is the decimal text of its id, so id 12 is found under "12".
// The parameter's own value is the command, and a nested parameter holds the display name.
TZtParameter* FindAction(TZtParameters* actions, Integer id) { return actions->ParamByName(IntToStr(id)); }

// Both a missing action and an action without a name give an empty string, so a caller cannot tell
// them apart here.
String ActionName(TZtParameters* actions, Integer id) {
  TZtParameter* action = FindAction(actions, id);
  if (!action) return String();
  TZtParameter* name = action->ParamByName(kActionName);
  return name ? name->AsString() : String();
}

// An empty value removes the whole parameter, and the action's stored name goes with it. To change
// a command and keep its name, set the new text directly instead of clearing it first.
void SetAction(TZtParameters* actions, Integer id, const String& value) {
  TZtParameter* action = FindAction(actions, id);
  if (value.empty()) {
    if (action) actions->DeleteByName(IntToStr(id));
    return;
  }
  if (!action) action = actions->NewFromDataType(dtString, IntToStr(id));
  action->SetAsString(value);
}

// The name lives beneath the action's parameter, so the parameter is created when it is missing.
// From then on the command getters find this id and no longer raise for it, even if no command was
// ever set.
void SetActionName(TZtParameters* actions, Integer id, const String& name) {
  TZtParameter* action = FindAction(actions, id);
  if (!action) action = actions->NewFromDataType(dtString, IntToStr(id));
  if (name.empty()) {
    action->DeleteByName(kActionName);
    return;
  }
  TZtParameter* member = action->ParamByName(kActionName);
  if (!member) member = action->NewFromDataType(dtString, kActionName);
  member->SetAsString(name);
}

// The bitmaps part and the streams of the GUID fields.
void WriteGuidRaw(TZtWriter* writer, const TGUID& guid) {
  Byte bytes[16];
  std::memcpy(bytes, &guid, 16);
  writer->Write(bytes, 16);
}

TGUID ReadGuidRaw(TZtReader* reader) {
  Byte bytes[16];
  reader->Read(bytes, 16);
  TGUID guid;
  std::memcpy(&guid, bytes, 16);
  return guid;
}

}  // namespace

// ---------------------------------------------------------------------------
// Identified by a GUID

bool TZtPersistCustomDescriptor::Open(const TGUID& id, TZtTypeOpen typeOpen) {
  return TZtVersionStreamedDescriptor::Open(ZRLGuid::Pack(id), typeOpen);
}

bool TZtPersistCustomDescriptor::Delete(const TGUID& id) {
  return TZtVersionStreamedDescriptor::Delete(ZRLGuid::Pack(id));
}

TGUID TZtPersistCustomDescriptor::GuidID() const { return ZRLGuid::Unpack(fID); }

void TZtPersistCustomDescriptor::DoRefresh() {
  // A null ID names no stored entry, so there is nothing to reload and the current fields stay as
  // they are.
  if (GuidID().IsNull()) return;
  TZtVersionStreamedDescriptor::DoRefresh();
}

// --- classes ----------------------------------------------------------------------------

void TZtClassDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  const Integer remote = reader->ReadInteger();
  // The number is checked before the cast, so a damaged stream raises a property error instead of
  // leaving fRemote with a value outside the enumeration. A new enumerator after corRemoteSingle
  // needs this limit raised as well.
  if (remote < 0 || remote > Integer(corRemoteSingle)) TReader::PropValueError();
  fRemote = TZtComObjectRemote(remote);
  fDescription = reader->ReadString();
  fName = reader->ReadString();
  fRelativePath = reader->ReadString();
}

void TZtClassDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteInteger(Integer(fRemote));
  writer->WriteString(fDescription);
  writer->WriteString(fName);
  writer->WriteString(fRelativePath);
}

void TZtClassDescriptor::ClearData() {
  fRemote = corLocal;
  fDescription.clear();
  fName.clear();
  fRelativePath.clear();
}

void TZtClassDescriptor::SetRelativePath(const String& base, const String& full) {
  const size_t slash = base.find_last_of(u"/\\");
  const String folder = slash == String::npos ? String() : base.substr(0, slash + 1);
  String relative = ZRLFile::PathRelativePathTo(full, folder);
  // An empty result means that no relative form was found, so the full path is stored instead.
  // Readers of fRelativePath must therefore be ready for a full path too.
  if (relative.empty()) {
    fRelativePath = full;
    return;
  }
  // A leading "./" is dropped, so ./sub/a.dll is stored as sub/a.dll.
  if (relative.rfind(u"./", 0) == 0) relative.erase(0, 2);
  fRelativePath = relative;
}

// --- persistence definitions -----------------------------------------------------------------

TZtPersistSQLClassDescriptor::TZtPersistSQLClassDescriptor(IZtApplicationContext* appContext)
    : TZtPersistCustomDescriptor(appContext),
      fClassActions(std::make_unique<TZtParameters>()),
      fObjectActions(std::make_unique<TZtParameters>()) {}

TZtPersistSQLClassDescriptor::~TZtPersistSQLClassDescriptor() = default;

void TZtPersistSQLClassDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  CmdUpdate = reader->ReadString();
  CmdSelect = reader->ReadString();
  CmdInsert = reader->ReadString();
  CmdDelete = reader->ReadString();
  CmdAllIDs = reader->ReadString();
  // The two action lists are filled in place; the descriptor keeps the same list objects for its
  // whole life.
  reader->ReadObject(fClassActions.get());
  reader->ReadObject(fObjectActions.get());
  // These three came with later stream versions. Clearing them first keeps values from an earlier
  // load out when the same descriptor then reads an older stream: version 1 fills none of them,
  // version 2 only Name.
  Name.clear();
  TableName.clear();
  TableConstraint.clear();
  if (fReadVersion >= 2) Name = reader->ReadString();
  if (fReadVersion >= 3) {
    TableName = reader->ReadString();
    TableConstraint = reader->ReadString();
  }
}

void TZtPersistSQLClassDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteString(CmdUpdate);
  writer->WriteString(CmdSelect);
  writer->WriteString(CmdInsert);
  writer->WriteString(CmdDelete);
  writer->WriteString(CmdAllIDs);
  writer->WriteObject(fClassActions.get());
  writer->WriteObject(fObjectActions.get());
  // The last three strings are written without a version test, so the stream has to be marked as
  // version 3 or later for ReadData to pick them all up.
  writer->WriteString(Name);
  writer->WriteString(TableName);
  writer->WriteString(TableConstraint);
}

void TZtPersistSQLClassDescriptor::ClearData() {
  CmdUpdate.clear();
  CmdSelect.clear();
  CmdInsert.clear();
  CmdDelete.clear();
  CmdAllIDs.clear();
  fClassActions->Clear();
  fObjectActions->Clear();
  Name.clear();
  TableName.clear();
  TableConstraint.clear();
}

// Unlike the name getter, this raises for an unknown id, with the descriptor's ID and the action
// id in the message. An action that exists with an empty command gives an empty string.
String TZtPersistSQLClassDescriptor::GetCmdClassAction(Integer id) {
  TZtParameter* action = FindAction(fClassActions.get(), id);
  if (!action) throw ZtError::CreateFmt(2801, SZtUnknownClassAction, esFatal, {fID, id});
  return action->AsString();
}

String TZtPersistSQLClassDescriptor::GetCmdObjectAction(Integer id) {
  TZtParameter* action = FindAction(fObjectActions.get(), id);
  if (!action) throw ZtError::CreateFmt(2802, SZtUnknownObjectAction, esFatal, {fID, id});
  return action->AsString();
}

void TZtPersistSQLClassDescriptor::SetCmdClassAction(Integer id, const String& value) {
  SetAction(fClassActions.get(), id, value);
}

void TZtPersistSQLClassDescriptor::SetCmdObjectAction(Integer id, const String& value) {
  SetAction(fObjectActions.get(), id, value);
}

String TZtPersistSQLClassDescriptor::GetCmdClassActionName(Integer id) { return ActionName(fClassActions.get(), id); }

String TZtPersistSQLClassDescriptor::GetCmdObjectActionName(Integer id) {
  return ActionName(fObjectActions.get(), id);
}

void TZtPersistSQLClassDescriptor::SetCmdClassActionName(Integer id, const String& name) {
  SetActionName(fClassActions.get(), id, name);
}

void TZtPersistSQLClassDescriptor::SetCmdObjectActionName(Integer id, const String& name) {
  SetActionName(fObjectActions.get(), id, name);
}

// --- persistence modules -----------------------------------------------------------------------

void TZtPersistModuleDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  Code = reader->ReadInteger();
  Name = reader->ReadString();
}

void TZtPersistModuleDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteInteger(Code);
  writer->WriteString(Name);
}

void TZtPersistModuleDescriptor::ClearData() {
  Code = 0;
  Name.clear();
}

// --- bitmaps --------------------------------------------------------------------------------------

TZtBitmapDescriptor::TZtBitmapDescriptor(IZtApplicationContext* appContext)
    : TZtPersistCustomDescriptor(appContext), fData(std::make_unique<TMemoryStream>()) {}

void TZtBitmapDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  // The old content goes before anything new is read, so if a later step raises, the stream is
  // left empty and does not keep the previous picture.
  fData->SetSize(0);
  const Integer size = reader->ReadCount();
  // The count comes from the stream, so it is compared with the bytes that are left before a
  // buffer of that size is allocated.
  reader->CheckBytesLeft(size);
  std::vector<Byte> bytes(static_cast<size_t>(size));
  if (size > 0) reader->Read(bytes.data(), size);
  fData->Write(bytes.data(), size);
}

void TZtBitmapDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  const Int64 size = fData->Size();
  // The stream size is 64 bits wide but the stored count is an Integer; a larger size raises here,
  // before the cast could cut it short.
  if (size > std::numeric_limits<Integer>::max()) throw ERangeError(u"Range check error");
  writer->WriteInteger(Integer(size));
  std::vector<Byte> bytes(static_cast<size_t>(size));
  // Reading starts at the current position, which earlier use may have left anywhere, so it is set
  // back to the start first. The position is not restored afterwards.
  fData->SetPosition(0);
  if (size > 0) fData->ReadBuffer(bytes.data(), Integer(size));
  writer->Write(bytes.data(), Integer(size));
}

void TZtBitmapDescriptor::ClearData() { fData->SetSize(0); }

void TZtBitmapDescriptor::GetDataAsIcon(vcl::TIcon* icon) {
  ZT_ASSERT(icon != nullptr);
  fData->SetPosition(0);
  // Version 1 data counts as a bitmap unless it is recognised as an icon; in later versions it
  // must be recognised as a bitmap. Bitmaps are converted, and everything else is loaded as an
  // icon. Version 3 data of neither kind, for example, goes to the icon loader.
  if ((ReadVersion() == 1 && !ZCLGraphic::IsItIco(fData.get())) || ZCLGraphic::IsItBmp(fData.get())) {
    TZtBitmap bitmap;
    bitmap.LoadFromStream(fData.get());
    TZtBitmap::ConvertBitmapToIcon(&bitmap, icon);
  } else {
    icon->LoadFromStream(fData.get());
  }
}

void TZtCustomBitmapsDescriptor::ReadData(TZtReader* reader) {
  TZtVersionStreamedDescriptor::ReadData(reader);
  // Resetting the slots first means that a list with fewer than two entries leaves the remaining
  // ones at their default instead of at old values.
  fBitmaps = {};
  reader->ReadListBegin();
  Integer n = 0;
  while (!reader->EndOfList()) {
    const TGUID guid = ZRLGuid::Unpack(reader->ReadString());
    // Just the first two GUIDs are kept. Further ones are still read, because the loop has to
    // consume the list up to its end marker before ReadListEnd.
    if (n < 2) fBitmaps[size_t(n)] = guid;
    ++n;
  }
  reader->ReadListEnd();
}

void TZtCustomBitmapsDescriptor::WriteData(TZtWriter* writer) {
  TZtVersionStreamedDescriptor::WriteData(writer);
  writer->WriteListBegin();
  for (const TGUID& guid : fBitmaps) writer->WriteString(ZRLGuid::Pack(guid));
  writer->WriteListEnd();
}

void TZtCustomBitmapsDescriptor::ClearData() { fBitmaps = {}; }

void TZtCustomBitmapsDetailedDescriptor::ReadData(TZtReader* reader) {
  TZtCustomBitmapsDescriptor::ReadData(reader);
  Caption = reader->ReadString();
  Description = reader->ReadString();
  Hint = reader->ReadString();
}

void TZtCustomBitmapsDetailedDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomBitmapsDescriptor::WriteData(writer);
  writer->WriteString(Caption);
  writer->WriteString(Description);
  writer->WriteString(Hint);
}

void TZtCustomBitmapsDetailedDescriptor::ClearData() {
  TZtCustomBitmapsDescriptor::ClearData();
  Caption.clear();
  Description.clear();
  Hint.clear();
}

// --- application modules and sites -----------------------------------------------------------------

String TZtAppModulDescriptor::GetDescriptorKey() { return Format(u"\\APP_MODULES\\%s", {fName}); }

bool TZtAppModulDescriptor::Open(const String& name, TZtTypeOpen typeOpen) {
  // The name is stored before the entry is opened, so it stays set even when opening fails, and
  // GetDescriptorKey then refers to the requested module.
  fName = name;
  return OpenParams(typeOpen, ROOT, Format(u"\\APP_MODULES\\%s", {name}));
}

void TZtAppModulDescriptor::ReadData(TZtReader* reader) {
  TZtCustomBitmapsDetailedDescriptor::ReadData(reader);
  // The class ID is stored as 16 raw bytes here, while the bitmap GUIDs read just before by the
  // parent are packed strings.
  ClassID = ReadGuidRaw(reader);
  Autor = reader->ReadString();
  VisibleModule = reader->ReadBoolean();
  // The service type takes a single byte in the stream, not a written integer, so it is read as a
  // raw byte and checked against the last enumerator before the cast.
  Byte serviceType = 0;
  reader->Read(&serviceType, 1);
  if (serviceType > Byte(stUnloadAfterExecute)) TReader::PropValueError();
  ServiceType = TZtServiceType(serviceType);
  PreRequisite = reader->ReadString();
  HasSetup = reader->ReadBoolean();
  DefaultPage = reader->ReadString();
  DefaultPosition = reader->ReadInteger();
  DefaultPath = reader->ReadString();
}

void TZtAppModulDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomBitmapsDetailedDescriptor::WriteData(writer);
  WriteGuidRaw(writer, ClassID);
  writer->WriteString(Autor);
  writer->WriteBoolean(VisibleModule);
  const Byte serviceType = Byte(ServiceType);
  writer->Write(&serviceType, 1);
  writer->WriteString(PreRequisite);
  writer->WriteBoolean(HasSetup);
  writer->WriteString(DefaultPage);
  writer->WriteInteger(DefaultPosition);
  writer->WriteString(DefaultPath);
}

void TZtAppModulDescriptor::ClearData() {
  TZtCustomBitmapsDetailedDescriptor::ClearData();
  ClassID = TGUID();
  Autor.clear();
  ServiceType = stStandard;
  VisibleModule = false;
  PreRequisite.clear();
  HasSetup = false;
  DefaultPage.clear();
  DefaultPosition = 0;
  DefaultPath.clear();
}

String TZtSiteDescriptor::GetDescriptorKey() { return Format(u"\\SITES\\%s", {ZRLGuid::Pack(fClassID)}); }

// Sites are found by the class ID alone. As with modules, it is kept even when opening fails, and
// the key must match GetDescriptorKey.
bool TZtSiteDescriptor::Open(const TGUID& classId, TZtTypeOpen typeOpen) {
  fClassID = classId;
  return OpenParams(typeOpen, ROOT, Format(u"\\SITES\\%s", {ZRLGuid::Pack(classId)}));
}

void TZtSiteDescriptor::ReadData(TZtReader* reader) {
  TZtCustomBitmapsDetailedDescriptor::ReadData(reader);
  Visible = reader->ReadBoolean();
  DefaultPage = reader->ReadString();
  Privileges = reader->ReadString();
  DefaultPosition = reader->ReadInteger();
  DefaultPath = reader->ReadString();
}

void TZtSiteDescriptor::WriteData(TZtWriter* writer) {
  TZtCustomBitmapsDetailedDescriptor::WriteData(writer);
  writer->WriteBoolean(Visible);
  writer->WriteString(DefaultPage);
  writer->WriteString(Privileges);
  writer->WriteInteger(DefaultPosition);
  writer->WriteString(DefaultPath);
}

// The parent's ClearData resets the bitmaps, caption, description and hint; without that call a
// reused descriptor would show those of the previous site.
void TZtSiteDescriptor::ClearData() {
  TZtCustomBitmapsDetailedDescriptor::ClearData();
  DefaultPage.clear();
  Visible = false;
  Privileges.clear();
  DefaultPosition = 0;
  DefaultPath.clear();
}

// --- extra fields ------------------------------------------------------------------------------------

TZtBOExtraFieldsDescriptor::TZtBOExtraFieldsDescriptor(IZtApplicationContext* appContext)
    : TZtVersionStreamedDescriptor(appContext), fBOExtraFields(std::make_unique<TZtParameters>()) {}

TZtBOExtraFieldsDescriptor::~TZtBOExtraFieldsDescriptor() = default;

String TZtBOExtraFieldsDescriptor::FilledKey(const TGUID& connectionId, const String& tableName) const {
  // The table name is put in upper case here, so Open and Delete reach the same entry however the
  // caller spells it: orders and Orders both end in \EXTRAFIELDS\ORDERS.
  return Format(u"\\PERSISTENCE\\CONNECTIONS\\%s\\EXTRAFIELDS\\%s", {ZRLGuid::Pack(connectionId), UpperCase(tableName)});
}

bool TZtBOExtraFieldsDescriptor::Open(const TGUID& connectionId, const String& tableName, TZtTypeOpen typeOpen) {
  fConnectionID = connectionId;
  fTableName = UpperCase(tableName);
  return OpenParams(typeOpen, ROOT, FilledKey(connectionId, tableName));
}

bool TZtBOExtraFieldsDescriptor::Delete(const TGUID& connectionId, const String& tableName) {
  // The bracket lives until the method returns, so it covers both the choice of the root key and
  // the deletion. The key comes from the arguments; the connection and table of an open descriptor
  // play no part and are not changed.
  TZtRepositoryBracket bracket(this);
  TZtRepository* repository = GetRepository();
  repository->SetRootKey(ROOT);
  return repository->DeleteKey(FilledKey(connectionId, tableName));
}

void TZtBOExtraFieldsDescriptor::DoRefresh() {
  // The key needs both parts, so a descriptor without a connection or with a blank table name is
  // not reloaded.
  if (fConnectionID.IsNull() || Trim(fTableName).empty()) return;
  TZtVersionStreamedDescriptor::DoRefresh();
}

void TZtBOExtraFieldsDescriptor::ReadData(TZtReader* reader) {
  TZtVersionStreamedDescriptor::ReadData(reader);
  reader->ReadObject(fBOExtraFields.get());
}

void TZtBOExtraFieldsDescriptor::WriteData(TZtWriter* writer) {
  TZtVersionStreamedDescriptor::WriteData(writer);
  writer->WriteObject(fBOExtraFields.get());
}

void TZtBOExtraFieldsDescriptor::ClearData() { fBOExtraFields->Clear(); }

// The delimiter stands before each name, the first included: with "," and the fields A and B the
// result is ",A,B". It can thus be appended to a column list that is not empty, and with no extra
// fields it adds nothing.
String TZtBOExtraFieldsDescriptor::FieldsAssociatedBy(const String& delimiter) const {
  String out;
  for (Integer i = 0; i < fBOExtraFields->Count(); ++i) out += delimiter + fBOExtraFields->GetParam(i)->Name();
  return out;
}

// Builds the SET part in the same appendable form, each column taking a parameter of its own name:
// A and B give ",A=:A,B=:B".
String TZtBOExtraFieldsDescriptor::FieldsForUpdate() const {
  String out;
  for (Integer i = 0; i < fBOExtraFields->Count(); ++i) {
    const String name = fBOExtraFields->GetParam(i)->Name();
    out += u"," + name + u"=:" + name;
  }
  return out;
}

// --- about -----------------------------------------------------------------------------------------

void TZtAboutKvDescriptor::ReadData(TZtReader* reader) {
  TZtVersionStreamedDescriptor::ReadData(reader);
  // Defaults for the fields that older streams lack. They match ClearData, so an absent SystemID
  // reads as -1 and not as 0.
  SystemID = -1;
  Line = 0;
  DB.clear();
  DateOfRelease = 0;
  Version = reader->ReadString();
  System = reader->ReadString();
  Localization = reader->ReadString();
  UserLang = reader->ReadString();
  const Integer v = fReadVersion;
  // The layout did not simply grow: version 3 has SystemID but no DB. A version 3 stream therefore
  // holds four strings and then the integer, and replacing this test with v >= 2 would read that
  // integer as a string.
  if (v == 2 || v >= 4) DB = reader->ReadString();
  if (v >= 3) SystemID = reader->ReadInteger();
  if (v >= 5) Line = reader->ReadInteger();
  if (v >= 6) DateOfRelease = reader->ReadFloat();
}

void TZtAboutKvDescriptor::WriteData(TZtWriter* writer) {
  TZtVersionStreamedDescriptor::WriteData(writer);
  writer->WriteString(Version);
  writer->WriteString(System);
  writer->WriteString(Localization);
  writer->WriteString(UserLang);
  // All fields are written, DB included, which is the layout ReadData expects from version 6 on.
  writer->WriteString(DB);
  writer->WriteInteger(SystemID);
  writer->WriteInteger(Line);
  writer->WriteFloat(DateOfRelease);
}

void TZtAboutKvDescriptor::ClearData() {
  Version.clear();
  System.clear();
  Localization.clear();
  UserLang.clear();
  DB.clear();
  SystemID = -1;
  Line = 0;
  DateOfRelease = 0;
}

// --- the iterator over persistence definitions ---------------------------------------------------------

TZtPersistSQLClassIterator::TZtPersistSQLClassIterator(IZtApplicationContext* appContext) {
  CreateFrom(appContext, TZtPersistSQLClassDescriptor::DescriptorClass(), nullptr, u"\\PERSISTENCE\\CLASSES");
}

void TZtPersistSQLClassIterator::LoadNames() {
  TZtRepository* repository = Repository();
  // If the key cannot be opened, no names are added, and the iteration has no definitions to offer
  // from here. The key names are packed class IDs, which the item getters below unpack.
  if (repository->OpenKey(ZtKeyDropBackslash(u"\\PERSISTENCE\\CLASSES\\"), false)) repository->GetKeyNames(fNames.get());
}

TZtCustomDescriptor* TZtPersistSQLClassIterator::GetCachedItem(const String& name) {
  auto* descriptor = static_cast<TZtPersistSQLClassDescriptor*>(TZtCustomDescriptorIterator::GetCachedItem(name));
  // The cached descriptor is loaded at its first use; later requests for the same name find it
  // open and do not read the repository again.
  if (descriptor && !descriptor->IsOpen()) descriptor->Open(ZRLGuid::Unpack(name), toReadOnly);
  return descriptor;
}

TZtCustomDescriptor* TZtPersistSQLClassIterator::GetUncachedItem(const String& name) {
  auto* descriptor = static_cast<TZtPersistSQLClassDescriptor*>(TZtCustomDescriptorIterator::GetUncachedItem(name));
  if (descriptor) {
    try {
      descriptor->Open(ZRLGuid::Unpack(name), toReadOnly);
    } catch (...) {
      // Until it is returned, the new descriptor belongs to this method. Unpack and Open can both
      // raise, and it would leak without this delete.
      delete descriptor;
      throw;
    }
  }
  return descriptor;
}

bool TZtPersistSQLClassIterator::GetPersistTableAndConstraint(IZtApplicationContext* appContext, const TGUID& clsid,
                                                              String& table, String& constraint) {
  // The outputs are emptied first, so a false result leaves both empty and never a caller's old
  // value.
  table.clear();
  constraint.clear();
  // The lookup uses a temporary descriptor that is opened read-only and freed on every way out.
  std::unique_ptr<TZtPersistSQLClassDescriptor> descriptor(NewObject<TZtPersistSQLClassDescriptor>(appContext));
  if (!descriptor->Open(clsid, toReadOnly)) return false;
  // True means that the definition was opened, not that it names a table: streams before version 3
  // hold neither table nor constraint, and both come back empty.
  table = descriptor->TableName;
  constraint = descriptor->TableConstraint;
  return true;
}

bool TZtPersistSQLClassIterator::GetPersistTableAndConstraint(IZtApplicationContext* appContext,
                                                              const String& packedClsid, String& table,
                                                              String& constraint) {
  return GetPersistTableAndConstraint(appContext, ZRLGuid::Unpack(packedClsid), table, constraint);
}

bool TZtPersistSQLClassIterator::GetPersistTable(IZtApplicationContext* appContext, const TGUID& clsid,
                                                 String& table) {
  String constraint;
  return GetPersistTableAndConstraint(appContext, clsid, table, constraint);
}

bool TZtPersistSQLClassIterator::GetPersistTable(IZtApplicationContext* appContext, const String& packedClsid,
                                                 String& table) {
  return GetPersistTable(appContext, ZRLGuid::Unpack(packedClsid), table);
}

String TZtPersistSQLClassIterator::GetTableNameForPersistCLSID(IZtApplicationContext* appContext,
                                                               const TGUID& clsid) {
  String table;
  // The result is ignored on purpose of the signature: an empty string stands both for a
  // definition that could not be opened and for one without a table name. Callers that need to
  // tell them apart use GetPersistTable.
  GetPersistTable(appContext, clsid, table);
  return table;
}

// ---------------------------------------------------------------------------

void InitializeRepObj() {
  // Only concrete descriptors are declared; the shared bases, such as TZtPersistCustomDescriptor
  // and the two custom bitmap classes, are left out. Each number belongs to one class and must not
  // be given to a second one.
  ZtDeclarePersistentClass(24, TZtAppModulDescriptor::StaticClass());
  ZtDeclarePersistentClass(61, TZtSiteDescriptor::StaticClass());
  ZtDeclarePersistentClass(77, TZtPersistSQLClassDescriptor::StaticClass());
  ZtDeclarePersistentClass(80, TZtClassDescriptor::StaticClass());
  ZtDeclarePersistentClass(81, TZtBOExtraFieldsDescriptor::StaticClass());
  ZtDeclarePersistentClass(83, TZtBitmapDescriptor::StaticClass());
  ZtDeclarePersistentClass(84, TZtPersistModuleDescriptor::StaticClass());
  ZtDeclarePersistentClass(86, TZtAboutKvDescriptor::StaticClass());
  // The properties are reached by these names. RelativePath is bound to the plain text setter, so
  // a value set this way does not pass through the path calculation in SetRelativePath.
  RegisterPublishedClass<TZtClassDescriptor, TZtVersionStreamedDescriptor>()
      .Property(u"Remote", &TZtClassDescriptor::Remote, &TZtClassDescriptor::SetRemote)
      .Property(u"RelativePath", &TZtClassDescriptor::RelativePath, &TZtClassDescriptor::SetRelativePathText)
      .Property(u"Description", &TZtClassDescriptor::Description, &TZtClassDescriptor::SetDescription)
      .Property(u"Name", &TZtClassDescriptor::Name, &TZtClassDescriptor::SetName);
}

}  // namespace zt
