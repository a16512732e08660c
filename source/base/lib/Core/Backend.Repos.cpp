/*
 * Carries out repository commands on the storage of the context's session and wraps each outcome
 * in a message. A command is filled by its New or, from the wire, by Deserialize; Run then walks
 * to the key named by root and path and works on it. The key reached is state kept in the storage,
 * so ReachKey has to come before names are listed or values read, written or deleted. The password
 * commands go through two shared functions instead, which use one fixed key.
 * InitializeBackendRepos makes the command and message classes known to their registries.
 */
#include "base/lib/Core/Backend.Repos.h"

#include "base/lib/Core/Backend.Env.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iZALCrypt.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {

constexpr char16_t kSecurityKey[] = u"\\SECURITY";
constexpr char16_t kPasswordValue[] = u"DATA";

IPtr<IZtComStorage> StorageOf(IContext* context) { return context->GetSession()->GetStorage(); }

// Lists what lies under the key the storage stands on at the moment: subkeys for true, value names
// for false. The result is a copy, so a caller may open other keys while going through it.
std::vector<String> ListNames(IZtComStorage* storage, bool keys) {
  TStringList list;
  if (keys)
    storage->GetKeyNames(&list);
  else
    storage->GetValueNames(&list);
  std::vector<String> out;
  out.reserve(size_t(list.Count()));
  for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

// Paths, value names and key lists all travel in this one form; ReadStrings is its counterpart and
// the two have to change together.
void WriteStrings(IZtTCPWriter* writer, const std::vector<String>& items) {
  TArrayHelper::Serialize(writer, items, &WriteStringItem);
}

std::vector<String> ReadStrings(IZtTCPReader* reader) {
  return TArrayHelper::Deserialize<String>(reader, &ReadStringItem);
}

// The values of a repository values message, each by its name.
class TReposValuesEnv : public TInterfacedObject, public virtual IEnv {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IEnv)
  explicit TReposValuesEnv(std::vector<TReposValueItem> values) : fValues(std::move(values)) {}
  // Searches in list order, so the first of two items with the same name wins. An unknown name
  // gives the empty variant, which lets an extended environment go on to its other part.
  Variant Apply(StringView name) override {
    for (const TReposValueItem& item : fValues)
      if (item.Name == name) return item.Value;
    return Variant();
  }

 private:
  std::vector<TReposValueItem> fValues;
};

}  // namespace

// ---------------------------------------------------------------------------
// The password

void ZtStorePassword(IZtComStorage* storage, const String& password) {
  // The root is set each time because the session's storage is shared with commands that select
  // their own root. On return the key is closed, so a caller that wants to go on reading must open
  // it again.
  storage->Set_RootKey(ROOT);
  const bool opened = storage->OpenKey(kSecurityKey, true);
  ZT_ASSERT_MSG(opened, u"The repository key \\SECURITY cannot be made.");
  storage->WriteData(kPasswordValue, Variant::FromOleStr(ZALPassword::Scramble(password)));
  storage->CloseKey();
}

String ZtReadStoredPassword(IZtComStorage* storage) {
  storage->Set_RootKey(ROOT);
  // No key or no value counts as an empty password. That way a first password can be set by giving
  // an empty old one.
  if (!storage->OpenKey(kSecurityKey, false) || !storage->ValueExists(kPasswordValue)) return String();
  if (storage->GetDataType(kPasswordValue) == ztBinary) {
    // The older form: the password as a streamed string parameter.
    std::unique_ptr<TZtStringParameter> old(NewObject<TZtStringParameter>());
    // The old content has to be loaded before the value is deleted, since it is the only source
    // for the new form.
    old->LoadFromVariant(storage->ReadData(kPasswordValue));
    storage->DeleteValue(kPasswordValue);
    ZtStorePassword(storage, old->AsString());
    // ZtStorePassword has closed the key, and the read below needs it open.
    const bool reopened = storage->OpenKey(kSecurityKey, false);
    ZT_ASSERT_MSG(reopened, u"The repository key \\SECURITY cannot be opened again.");
  }
  // Both forms meet here: a binary value has been replaced by its scrambled string by now, so one
  // way of decoding is enough.
  return ZALPassword::Unscramble(storage->ReadData(kPasswordValue).AsString());
}

// ---------------------------------------------------------------------------
// Key-addressing commands

void TReposKeyCmd::Serialize(IZtTCPWriter* writer) {
  // Root and path come first on the wire. Derived commands call this before writing their own
  // fields, and their Deserialize follows the same order.
  writer->WriteInteger(Integer(fRoot));
  WriteStrings(writer, fPath);
}

void TReposKeyCmd::Deserialize(IZtTCPReader* reader) {
  const Integer root = reader->ReadInteger();
  // Valid numbers run from 0 to ZtRootKeyCount - 1. The test comes before the cast, so fRoot
  // cannot take a value outside that range from the wire.
  if (root < 0 || root >= ZtRootKeyCount) throw ETCPError(Format(u"Invalid repository root %d on the wire.", {root}));
  fRoot = TZtRootKey(root);
  fPath = ReadStrings(reader);
}

// Opens the root key and then one path element after another, each relative to the key before it,
// and leaves the storage on the last one opened. pathText collects what was tried, including the
// element that failed: for A, B, C with B missing it ends as "A\B", and if the root itself fails
// it is a single backslash. An empty path succeeds with an empty text. After false the storage may
// stand partway down the path.
bool TReposKeyCmd::ReachKey(IZtComStorage* storage, bool canCreate, String& pathText) {
  storage->Set_RootKey(fRoot);
  pathText.assign(1, u'\\');
  if (!storage->OpenKey(u"\\", canCreate)) return false;
  pathText.clear();
  for (const String& element : fPath) {
    pathText += (pathText.empty() ? u"" : u"\\") + element;
    if (!storage->OpenKey(element, canCreate)) return false;
  }
  return true;
}

void TReposNamedCmd::Serialize(IZtTCPWriter* writer) {
  TReposKeyCmd::Serialize(writer);
  writer->WriteString(fName);
}

void TReposNamedCmd::Deserialize(IZtTCPReader* reader) {
  TReposKeyCmd::Deserialize(reader);
  fName = reader->ReadString();
}

IPtr<IGetReposKeysCmd> TGetReposKeysCmd::New(TZtRootKey root, std::vector<String> path, bool withValues,
                                             std::vector<String> names) {
  auto* cmd = NewObject<TGetReposKeysCmd>();
  // From here on the interface pointer holds the object; cmd serves only to reach the fields. The
  // other New functions with fields work the same way.
  IPtr<IGetReposKeysCmd> result(cmd);
  cmd->fRoot = root;
  cmd->fPath = std::move(path);
  cmd->fWithValues = withValues;
  cmd->fNames = std::move(names);
  return result;
}

MsgPtr TGetReposKeysCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  // A path that cannot be opened is answered as a key without subkeys, not as an error. The
  // message still has the type that fWithValues selects, so the receiver need not tell the cases
  // apart.
  if (!ReachKey(storage.get(), false, pathText))
    return fWithValues ? MsgPtr(TReposKeysWithValuesMsg::New({})) : MsgPtr(TReposKeysMsg::New({}));
  const std::vector<String> keys = ListNames(storage.get(), true);
  if (!fWithValues) return MsgPtr(TReposKeysMsg::New(keys));
  // The loop moves the storage into each subkey, so the way back is noted before the first move.
  const String remembered = storage->Get_CurrentPath();
  std::vector<TReposKeyItem> items;
  items.reserve(keys.size());
  for (const String& key : keys) {
    // Here a failure is an error, since the name was listed just before. Below path A, key B is
    // reported as "A\B".
    if (!storage->OpenKey(key, false))
      throw TError(Format(SZtReposCannotOpenKey, {pathText + u"\\" + key}));
    // An empty fNames asks for all values of each subkey. Otherwise the given names are read from
    // every subkey in the given order, without a test for existence, so each item has one entry
    // per requested name.
    const std::vector<String> names = fNames.empty() ? ListNames(storage.get(), false) : fNames;
    std::vector<TReposValueItem> values;
    values.reserve(names.size());
    for (const String& name : names) values.push_back(TReposValueItem::Create(name, storage->ReadData(name)));
    items.push_back(TReposKeyItem::Create(key, std::move(values)));
    // The next subkey name is relative to the parent. Without this step it would be looked up
    // inside the subkey just read.
    const bool back = storage->OpenKey(remembered, false);
    ZT_ASSERT_MSG(back, u"The repository key " + remembered + u" cannot be opened again.");
  }
  return MsgPtr(TReposKeysWithValuesMsg::New(std::move(items)));
}

void TGetReposKeysCmd::Serialize(IZtTCPWriter* writer) {
  TReposKeyCmd::Serialize(writer);
  writer->WriteBoolean(fWithValues);
  // The names are written even when fWithValues is false, because Deserialize reads them
  // unconditionally.
  WriteStrings(writer, fNames);
}

void TGetReposKeysCmd::Deserialize(IZtTCPReader* reader) {
  TReposKeyCmd::Deserialize(reader);
  fWithValues = reader->ReadBoolean();
  fNames = ReadStrings(reader);
}

// Defines New for commands whose only data are root, path and one name. Class needs the fields
// fRoot, fPath and fName; a command with more fields, such as TWriteReposValueCmd, has its own
// New.
#define ZT_REPOS_NAMED_NEW(Class, Intf)                                                \
  IPtr<Intf> Class::New(TZtRootKey root, std::vector<String> path, String name) {     \
    auto* cmd = NewObject<Class>();                                                    \
    IPtr<Intf> result(cmd);                                                            \
    cmd->fRoot = root;                                                                 \
    cmd->fPath = std::move(path);                                                      \
    cmd->fName = std::move(name);                                                      \
    return result;                                                                     \
  }

ZT_REPOS_NAMED_NEW(TDeleteReposKeyCmd, IDeleteReposKeyCmd)
ZT_REPOS_NAMED_NEW(TReposValueExistsCmd, IReposValueExistsCmd)
ZT_REPOS_NAMED_NEW(TReadReposValueCmd, IReadReposValueCmd)
ZT_REPOS_NAMED_NEW(TDeleteReposValueCmd, IDeleteReposValueCmd)
#undef ZT_REPOS_NAMED_NEW

MsgPtr TDeleteReposKeyCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  if (!ReachKey(storage.get(), false, pathText)) return MsgPtr(TEmptyMsg::New());
  // A missing path or key counts as already deleted and gives the normal empty answer, so
  // repeating the command does no harm. Only a key that exists and cannot be deleted raises an
  // error.
  if (storage->KeyExists(fName) && !storage->DeleteKey(fName))
    throw TError(Format(SZtReposCannotDeleteKey, {pathText, fName}));
  return MsgPtr(TEmptyMsg::New());
}

MsgPtr TReposValueExistsCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  // The path is opened without permission to create, so asking about a value does not leave new
  // keys behind.
  if (!ReachKey(storage.get(), false, pathText)) return MsgPtr(TValueMsg::New(Variant(false)));
  return MsgPtr(TValueMsg::New(Variant(storage->ValueExists(fName))));
}

IPtr<IGetReposValueNamesCmd> TGetReposValueNamesCmd::New(TZtRootKey root, std::vector<String> path) {
  auto* cmd = NewObject<TGetReposValueNamesCmd>();
  IPtr<IGetReposValueNamesCmd> result(cmd);
  cmd->fRoot = root;
  cmd->fPath = std::move(path);
  return result;
}

MsgPtr TGetReposValueNamesCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  if (!ReachKey(storage.get(), false, pathText)) return MsgPtr(TReposKeysMsg::New({}));
  // Value names travel in the same message as key names, so the next command finds them under the
  // variable "Keys" as well.
  return MsgPtr(TReposKeysMsg::New(ListNames(storage.get(), false)));
}

IPtr<IGetReposValuesCmd> TGetReposValuesCmd::New(TZtRootKey root, std::vector<String> path) {
  auto* cmd = NewObject<TGetReposValuesCmd>();
  IPtr<IGetReposValuesCmd> result(cmd);
  cmd->fRoot = root;
  cmd->fPath = std::move(path);
  return result;
}

MsgPtr TGetReposValuesCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  if (!ReachKey(storage.get(), false, pathText)) return MsgPtr(TReposValuesMsg::New({}));
  std::vector<TReposValueItem> values;
  // These are the values of the addressed key itself, whereas TGetReposKeysCmd reads those of its
  // subkeys. The temporary list lives until the loop ends.
  for (const String& name : ListNames(storage.get(), false))
    values.push_back(TReposValueItem::Create(name, storage->ReadData(name)));
  return MsgPtr(TReposValuesMsg::New(std::move(values)));
}

MsgPtr TReadReposValueCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  // An unreachable path gives the empty variant. TReposValueExistsCmd is the way to ask whether
  // the value is there at all.
  if (!ReachKey(storage.get(), false, pathText)) return MsgPtr(TValueMsg::New(Variant()));
  return MsgPtr(TValueMsg::New(storage->ReadData(fName)));
}

IPtr<IWriteReposValueCmd> TWriteReposValueCmd::New(TZtRootKey root, std::vector<String> path, String name,
                                                   Variant value) {
  auto* cmd = NewObject<TWriteReposValueCmd>();
  IPtr<IWriteReposValueCmd> result(cmd);
  cmd->fRoot = root;
  cmd->fPath = std::move(path);
  cmd->fName = std::move(name);
  cmd->fValue = std::move(value);
  return result;
}

MsgPtr TWriteReposValueCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  // Of the key commands only this one creates missing keys on its way. Failure has to be raised
  // here, because an empty answer would look like a successful write; pathText names the element
  // that could not be opened.
  if (!ReachKey(storage.get(), true, pathText)) throw TError(Format(SZtReposCannotOpenKey, {pathText}));
  storage->WriteData(fName, fValue);
  return MsgPtr(TEmptyMsg::New());
}

void TWriteReposValueCmd::Serialize(IZtTCPWriter* writer) {
  TReposNamedCmd::Serialize(writer);
  writer->WriteOleVariant(fValue);
}

void TWriteReposValueCmd::Deserialize(IZtTCPReader* reader) {
  TReposNamedCmd::Deserialize(reader);
  fValue = reader->ReadOleVariant();
}

MsgPtr TDeleteReposValueCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  String pathText;
  // An unreachable path has no value to delete, so the answer is the same empty message in both
  // cases.
  if (ReachKey(storage.get(), false, pathText)) storage->DeleteValue(fName);
  return MsgPtr(TEmptyMsg::New());
}

// ---------------------------------------------------------------------------
// Timestamp and password

IPtr<IUpdateReposTimestampCmd> TUpdateReposTimestampCmd::New() {
  return IPtr<IUpdateReposTimestampCmd>(NewObject<TUpdateReposTimestampCmd>());
}

MsgPtr TUpdateReposTimestampCmd::Run(IContext* context) {
  // The stamp is a fresh GUID and not a clock time: two updates in the same instant still differ,
  // but stamps can only be compared for equality, not put in order.
  StorageOf(context)->UpdateTimestamp(ZRLGuid::CreateNew());
  return MsgPtr(TEmptyMsg::New());
}

IPtr<IVerifyPasswordCmd> TVerifyPasswordCmd::New(String password) {
  auto* cmd = NewObject<TVerifyPasswordCmd>();
  IPtr<IVerifyPasswordCmd> result(cmd);
  cmd->fPassword = std::move(password);
  return result;
}

MsgPtr TVerifyPasswordCmd::Run(IContext* context) {
  // The comparison is made here and only its result goes back in the answer. Reading converts a
  // password kept in the older form, so even this check can write to the storage.
  return MsgPtr(TValueMsg::New(Variant(ZtReadStoredPassword(StorageOf(context).get()) == fPassword)));
}

void TVerifyPasswordCmd::Serialize(IZtTCPWriter* writer) { writer->WriteString(fPassword); }
void TVerifyPasswordCmd::Deserialize(IZtTCPReader* reader) { fPassword = reader->ReadString(); }

IPtr<ISetPasswordCmd> TSetPasswordCmd::New(String oldPassword, String newPassword) {
  auto* cmd = NewObject<TSetPasswordCmd>();
  IPtr<ISetPasswordCmd> result(cmd);
  cmd->fOldPassword = std::move(oldPassword);
  cmd->fNewPassword = std::move(newPassword);
  return result;
}

MsgPtr TSetPasswordCmd::Run(IContext* context) {
  const IPtr<IZtComStorage> storage = StorageOf(context);
  // The old password must be compared before anything is stored. A mismatch is reported as false,
  // not as an error, and the new password is then dropped.
  const bool matches = ZtReadStoredPassword(storage.get()) == fOldPassword;
  if (matches) ZtStorePassword(storage.get(), fNewPassword);
  return MsgPtr(TValueMsg::New(Variant(matches)));
}

void TSetPasswordCmd::Serialize(IZtTCPWriter* writer) {
  // Old before new, as in Deserialize. Both are plain strings, so a swapped order would not be
  // noticed on reading.
  writer->WriteString(fOldPassword);
  writer->WriteString(fNewPassword);
}

void TSetPasswordCmd::Deserialize(IZtTCPReader* reader) {
  fOldPassword = reader->ReadString();
  fNewPassword = reader->ReadString();
}

// ---------------------------------------------------------------------------
// Messages

IPtr<IReposKeysMsg> TReposKeysMsg::New(std::vector<String> keys) {
  auto* msg = NewObject<TReposKeysMsg>();
  IPtr<IReposKeysMsg> result(msg);
  msg->fKeys = std::move(keys);
  return result;
}

// Offers the whole list as one array variable, so a single key cannot be asked for by its own
// name. With no keys the variable holds an array without elements.
IPtr<IEnv> TReposKeysMsg::NewEnv() {
  std::vector<Variant> items(fKeys.begin(), fKeys.end());
  return New::Value(u"Keys", Variant::FromArray(std::move(items)));
}

void TReposKeysMsg::Serialize(IZtTCPWriter* writer) { WriteStrings(writer, fKeys); }
void TReposKeysMsg::Deserialize(IZtTCPReader* reader) { fKeys = ReadStrings(reader); }

IPtr<IReposKeysWithValuesMsg> TReposKeysWithValuesMsg::New(std::vector<TReposKeyItem> keys) {
  auto* msg = NewObject<TReposKeysWithValuesMsg>();
  IPtr<IReposKeysWithValuesMsg> result(msg);
  msg->fKeys = std::move(keys);
  return result;
}

void TReposKeysWithValuesMsg::Serialize(IZtTCPWriter* writer) {
  // The item function given here and the one in Deserialize form a pair that has to agree on the
  // fields and their order.
  TArrayHelper::Serialize(writer, fKeys, &TReposKeyItem::SerializeTo);
}

void TReposKeysWithValuesMsg::Deserialize(IZtTCPReader* reader) {
  fKeys = TArrayHelper::Deserialize<TReposKeyItem>(reader, &TReposKeyItem::DeserializeFrom);
}

IPtr<IReposValuesMsg> TReposValuesMsg::New(std::vector<TReposValueItem> values) {
  auto* msg = NewObject<TReposValuesMsg>();
  IPtr<IReposValuesMsg> result(msg);
  msg->fValues = std::move(values);
  return result;
}

// The environment receives its own copy of the values and so does not depend on the message
// staying alive or unchanged.
IPtr<IEnv> TReposValuesMsg::NewEnv() { return IPtr<IEnv>(NewObject<TReposValuesEnv>(fValues)); }

void TReposValuesMsg::Serialize(IZtTCPWriter* writer) {
  TArrayHelper::Serialize(writer, fValues, &TReposValueItem::SerializeTo);
}

void TReposValuesMsg::Deserialize(IZtTCPReader* reader) {
  fValues = TArrayHelper::Deserialize<TReposValueItem>(reader, &TReposValueItem::DeserializeFrom);
}

// ---------------------------------------------------------------------------

void InitializeBackendRepos() {
  // Lists every command class implemented above, and the messages follow below; a class added here
  // later needs its entry too. TEmptyMsg and TValueMsg also serve as answers but are not
  // registered by this function.
  TCmd::Register({CmdClassOf<TGetReposKeysCmd>(), CmdClassOf<TDeleteReposKeyCmd>(),
                  CmdClassOf<TReposValueExistsCmd>(), CmdClassOf<TGetReposValueNamesCmd>(),
                  CmdClassOf<TGetReposValuesCmd>(), CmdClassOf<TReadReposValueCmd>(),
                  CmdClassOf<TWriteReposValueCmd>(), CmdClassOf<TDeleteReposValueCmd>(),
                  CmdClassOf<TUpdateReposTimestampCmd>(), CmdClassOf<TVerifyPasswordCmd>(),
                  CmdClassOf<TSetPasswordCmd>()});
  TMsg::Register({MsgClassOf<TReposKeysMsg>(), MsgClassOf<TReposKeysWithValuesMsg>(), MsgClassOf<TReposValuesMsg>()});
}

}  // namespace zt
