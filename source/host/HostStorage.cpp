/*
 * Keeps the repository as a tree of keys with typed values in two SQLite tables, and converts a
 * subtree to and from a line-based text. A storage remembers its root and current path as names,
 * not as a row id, and looks the key up again on each call, so a key deleted elsewhere is noticed
 * instead of being used by a stale id. Methods that touch rows take the connection's lock first;
 * the row helpers further down rely on their caller holding it. Changes that span several rows run
 * inside Atomically. Key locks live in the host's memory, by key id and owning storage.
 */
#include "host/HostStorage.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "host/HostDatabase.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt::host {

namespace {

inline constexpr char16_t SHostKeyMissing[] = u"The key %s does not exist.";
inline constexpr char16_t SHostValueNotStored[] = u"A value of type %s cannot be stored.";
inline constexpr char16_t SHostValuesDoNotMatch[] = u"The values do not match the names \"%s\".";
inline constexpr char16_t SHostBadStorageText[] = u"%s, line %d: %s";

// Indexed by the storage data type, so the order must follow that enumeration. The names are also
// written into saved texts and matched on loading; renaming one makes existing texts unreadable.
const char* const kTypeNames[ZtStorageDataTypeCount] = {"unknown", "currency", "binary", "boolean", "datetime",
                                                        "float",   "integer",  "ansi",   "string"};

// Empty names are dropped: "A;;B;" gives A and B. WriteValues pairs names with items after this,
// so the second item belongs to B.
std::vector<String> SplitNames(StringView names) {
  std::vector<String> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(u';', start);
    if (end == StringView::npos) end = names.size();
    if (end > start) out.emplace_back(names.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The top is a single backslash; the parts A and B give \A\B.
String JoinPath(const std::vector<String>& path) {
  if (path.empty()) return u"\\";
  String out;
  for (const String& part : path) out += u"\\" + part;
  return out;
}

// Runs `body` as one write: all of it or nothing.
template <class F>
void Atomically(THostSQLiteConnection& connection, F&& body) {
  // A throw from the body skips Commit. That is how an error in the tenth line of a loaded text
  // also undoes the nine before it.
  THostSQLiteWrite write(connection);
  body();
  write.Commit();
}

// The size depends on the value as read, not as first written: an Int64 holding 5 comes back as an
// Integer and counts 4. Strings count without a terminator, so "abc" is 6 bytes as string and 3 as
// ansi.
Integer DataSizeOf(const THostStoredValue& v) {
  switch (v.Type) {
    case ztUnknown: return 0;
    case ztBoolean: return 1;
    case ztInteger: return v.Value.VarType() == varInt64 ? 8 : 4;
    case ztCurrency:
    case ztDateTime:
    case ztFloat: return 8;
    case ztBinary: return Integer(v.Value.BytesView().size());
    case ztAnsiString: return Integer(v.Value.AsString().size());
    case ztString: return Integer(v.Value.AsString().size() * 2);
  }
  return 0;
}

// to_chars without a precision writes the shortest text that reads back to the same double,
// independent of the locale: 0.1 gives "0.1".
std::string FormatDouble(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The whole text must be used up: "1.5x" fails at the x, and an empty text or a leading blank
// fails as well.
bool ParseDouble(std::string_view text, double& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Also fails when the number does not fit 64 bits, because from_chars then reports an error.
bool ParseInt64(std::string_view text, Int64& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The text form

std::string ZtHostEscape(StringView text, StringView special) {
  // Plain characters are gathered and converted in runs, so both halves of a surrogate pair reach
  // the UTF-8 conversion together.
  String kept;
  std::string out;
  auto flush = [&] {
    out += StringToUtf8(kept);
    kept.clear();
  };
  for (char16_t c : text) {
    // The percent sign is escaped so that unescaping can tell it from an escape, and control
    // characters because a line break would split the line. With "]" as special, "a]b" becomes
    // "a%5Db"; "50%" becomes "50%25".
    if (c < 0x20 || c == u'%' || special.find(c) != StringView::npos) {
      flush();
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      // Two hex digits hold one byte, and unescaping treats it as a UTF-8 byte, so special may
      // contain ASCII characters only.
      out += kHex[(c >> 4) & 15];
      out += kHex[c & 15];
    } else {
      kept += c;
    }
  }
  flush();
  return out;
}

String ZtHostUnescape(std::string_view text) {
  // Bytes are collected first and decoded as UTF-8 at the end, so neighbouring escapes can form
  // one character: "%C3%A4" is a single letter. A percent sign without two hex digits behind it
  // stays as it is.
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return Utf8ToString(bytes);
}

// Writes what ZtHostValueFromText reads for the same type. The type itself is not in the text; the
// caller has to keep it beside it.
std::string ZtHostValueToText(TZtStorageDataType type, const Variant& value) {
  switch (type) {
    case ztUnknown: return std::string();
    case ztCurrency: {
      const Int64 raw = value.AsCurrency().Value;
      const bool negative = raw < 0;
      // Negated as unsigned, since the lowest Int64 has no positive counterpart. A raw -12500 has
      // magnitude 12500, which splits into 1 and 2500 and gives "-1.25".
      const UInt64 magnitude = negative ? UInt64(0) - UInt64(raw) : UInt64(raw);
      std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
      const unsigned fraction = unsigned(magnitude % 10000);
      if (fraction) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", fraction);
        // Trailing zeros are cut, ".2500" to ".25". The fraction is not zero here, so the loop
        // stops at a digit before it reaches the point.
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        text += f;
      }
      return text;
    }
    case ztBinary: {
      static const char kHex[] = "0123456789ABCDEF";
      std::string text;
      for (Byte b : value.BytesView()) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
      }
      return text;
    }
    case ztBoolean: return value.AsBoolean() ? "True" : "False";
    // A date is written as its plain number, which keeps the time of day exact and needs no date
    // format.
    case ztDateTime: return FormatDouble(value.AsDate());
    case ztFloat: return FormatDouble(value.AsDouble());
    case ztInteger: return std::to_string(value.AsInt64());
    case ztAnsiString:
    case ztString: return ZtHostEscape(value.AsString(), u"");
  }
  return std::string();
}

Variant ZtHostValueFromText(TZtStorageDataType type, StringView text) {
  const std::string utf8 = StringToUtf8(text);
  // Builds the error without throwing it, so the throw stands visibly at each place. LoadText
  // catches it and adds the source and line.
  auto bad = [&]() -> EHost {
    return EHost(Format(u"\"%s\" is not a value of type %s", {String(text), Utf8ToString(kTypeNames[type])}));
  };
  switch (type) {
    case ztUnknown:
      if (!text.empty()) throw bad();
      return Variant();
    case ztCurrency: {
      std::string_view s = utf8;
      const bool negative = !s.empty() && s[0] == '-';
      if (negative) s.remove_prefix(1);
      const size_t dot = s.find('.');
      const std::string_view whole = s.substr(0, dot);
      std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
      Int64 units = 0;
      // After the first minus sign is gone, from_chars would still accept another one, hence the
      // test for negative units. More than four decimals are refused rather than rounded, and so
      // are "5." and ".5".
      if (!ParseInt64(whole, units) || units < 0 || fraction.size() > 4 ||
          (dot != std::string_view::npos && fraction.empty()))
        throw bad();
      Int64 f = 0;
      // Missing decimals count as zeros: for "-1.25" the digits 2, 5, 0, 0 give 2500, then 1 *
      // 10000 + 2500 = 12500, and the sign makes it -12500.
      for (size_t i = 0; i < 4; ++i) {
        const int d = i < fraction.size() ? fraction[i] - '0' : 0;
        if (d < 0 || d > 9) throw bad();
        f = f * 10 + d;
      }
      // Tests for overflow before multiplying, because the signed product itself must not
      // overflow.
      if (units > (std::numeric_limits<Int64>::max() - f) / 10000) throw bad();
      const Int64 raw = units * 10000 + f;
      return Variant(Currency::FromRaw(negative ? -raw : raw));
    }
    case ztBinary: {
      // The loop reads digits in pairs, so an odd length has to be refused first.
      if (utf8.size() % 2) throw bad();
      TBytes bytes;
      for (size_t i = 0; i < utf8.size(); i += 2) {
        const int hi = HexDigit(utf8[i]), lo = HexDigit(utf8[i + 1]);
        if (hi < 0 || lo < 0) throw bad();
        bytes.push_back(Byte(hi * 16 + lo));
      }
      return Variant::FromBytes(bytes);
    }
    case ztBoolean:
      if (SameText(text, u"True") || text == u"1") return Variant(true);
      if (SameText(text, u"False") || text == u"0") return Variant(false);
      throw bad();
    case ztDateTime:
    case ztFloat: {
      double d = 0;
      if (!ParseDouble(utf8, d)) throw bad();
      return type == ztDateTime ? Variant::FromDate(d) : Variant(d);
    }
    case ztInteger: {
      Int64 n = 0;
      if (!ParseInt64(utf8, n)) throw bad();
      // Narrows to Integer when the number fits, just as ValueRow does, so a value has the same
      // variant type whether it comes from text or from the database.
      if (n >= std::numeric_limits<Integer>::min() && n <= std::numeric_limits<Integer>::max())
        return Variant(Integer(n));
      return Variant(static_cast<long long>(n));
    }
    case ztAnsiString:
    case ztString: return Variant(ZtHostUnescape(utf8));
  }
  throw bad();
}

// ---------------------------------------------------------------------------
// Key locks

bool THostStorageLocks::Lock(Int64 keyId, const void* owner, bool& wasFree) {
  std::lock_guard lk(fLock);
  const auto it = fHolders.find(keyId);
  // The same owner may lock again and gets true with wasFree false; another owner gets false for
  // both. Locks are not counted, so one Unlock frees the key however often it was locked.
  wasFree = it == fHolders.end();
  if (wasFree) {
    fHolders.emplace(keyId, owner);
    return true;
  }
  return it->second == owner;
}

// Only the holder can free a key; a free key or one held by another owner gives false.
bool THostStorageLocks::Unlock(Int64 keyId, const void* owner) {
  std::lock_guard lk(fLock);
  const auto it = fHolders.find(keyId);
  if (it == fHolders.end() || it->second != owner) return false;
  fHolders.erase(it);
  return true;
}

// Erasing returns the next position, so the loop advances itself and has no step of its own.
void THostStorageLocks::UnlockAll(const void* owner) {
  std::lock_guard lk(fLock);
  for (auto it = fHolders.begin(); it != fHolders.end();)
    it = it->second == owner ? fHolders.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// The storage

THostStorage::THostStorage(THost* host, std::shared_ptr<THostSQLiteConnection> connection, String fileName,
                           bool remote)
    : fHost(host),
      fConnection(std::move(connection)),
      fFileName(std::move(fileName)),
      fRemote(remote),
      fId(ZRLGuid::ToString(ZRLGuid::CreateNew())) {}

// Locks are held under this object's address. Left behind, they would block the keys for others
// and could pass to a later storage at the same address.
THostStorage::~THostStorage() { fHost->StorageLocks().UnlockAll(this); }

void THostStorage::Record(StringView call) {
  if (fHost->Recording()) fHost->Record((fRemote ? u"RemoteStorage." : u"Storage.") + String(call));
}

// Gives the name of the root's top row. User and machine are part of it, so user U1 has a tree of
// its own under "CURRENT_USER\U1". That is one name, not two levels, and cannot clash with a key
// inside a path, since Resolve splits those at backslashes.
String THostStorage::ScopeName() const {
  switch (fRoot) {
    case ROOT: return u"ROOT";
    case CURRENT_USER: return u"CURRENT_USER\\" + fUser;
    case CURRENT_MACHINE: return u"CURRENT_MACHINE\\" + fMachine;
    case CLASSES_ROOT: return u"CLASSES_ROOT";
  }
  return u"ROOT";
}

// Starts at the top of ROOT without touching the database.
void THostStorage::Open(const String& machineName, const String& userName) {
  Record(u"Open");
  fMachine = machineName;
  fUser = userName;
  fRoot = ROOT;
  fPath.clear();
}

// Gives up the locks and the path; root, user and machine stay as they were.
void THostStorage::Close() {
  Record(u"Close");
  fHost->StorageLocks().UnlockAll(this);
  fPath.clear();
}

String THostStorage::Get_Id() { return fId; }
String THostStorage::Get_FileName() { return fFileName; }
String THostStorage::Get_CurrentUser() { return fUser; }
String THostStorage::Get_CurrentMachine() { return fMachine; }
String THostStorage::Get_CurrentPath() { return JoinPath(fPath); }
TZtRootKey THostStorage::Get_RootKey() { return fRoot; }
String THostStorage::Get_RootPath() { return u"\\"; }

// An invalid root is refused before anything changes. The path is cleared because it belonged to
// the former root.
void THostStorage::Set_RootKey(TZtRootKey value) {
  Record(Format(u"Set_RootKey %d", {Integer(value)}));
  if (Integer(value) >= ZtRootKeyCount)
    throw EHost(Format(u"Invalid root %d.", {Integer(value)}));
  fRoot = value;
  fPath.clear();
}

// A leading backslash starts at the top, otherwise the key goes below the current path; empty
// parts are skipped. At \A, "B\\C" gives A, B, C and "\B" gives B, while an empty key means the
// current key itself. Nothing is looked up here, so the path need not exist.
THostStorage::TPath THostStorage::Resolve(StringView key) const {
  TPath path;
  if (key.empty() || key[0] != u'\\') path = fPath;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find(u'\\', start);
    if (end == StringView::npos) end = key.size();
    if (end > start) path.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

Int64 THostStorage::RootId(bool create) {
  const String scope = ScopeName();
  // Top rows have no parent. IS NULL is needed because in SQL a comparison with = finds no NULL.
  auto find = fConnection->Prepare(u"SELECT ID FROM HOST_KEYS WHERE PARENT IS NULL AND NAME = ?1");
  find->BindText(1, scope);
  if (find->Step()) return find->ColumnInt64(0);
  if (!create) return -1;
  auto add = fConnection->Prepare(u"INSERT INTO HOST_KEYS (PARENT, NAME) VALUES (NULL, ?1)");
  add->BindText(1, scope);
  add->Step();
  return LastRowId();
}

Int64 THostStorage::FindKey(const TPath& path, bool create) {
  return FindKeyNames(path, create, nullptr);
}

// Gives -1 when the current key has been deleted or its root has no row yet.
Int64 THostStorage::CurrentId() { return FindKey(fPath, false); }

// Writing does not create the key: it must have been made before, for instance by CreateKey or by
// OpenKey with canCreate.
Int64 THostStorage::CurrentIdForWrite() {
  const Int64 id = CurrentId();
  if (id < 0) throw EHost(Format(SHostKeyMissing, {JoinPath(fPath)}));
  return id;
}

bool THostStorage::OpenKey(const String& key, bool canCreate) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"OpenKey " + key + (canCreate ? u" create" : u""));
  const TPath path = Resolve(key);
  TPath stored;
  Int64 id = -1;
  if (canCreate)
    Atomically(*fConnection, [&] { id = FindKeyNames(path, true, &stored); });
  else
    id = FindKeyNames(path, false, &stored);
  if (id < 0) return false;
  // The path moves only after the key was found or made, so a failed call leaves the storage where
  // it was. It takes the spelling found in the rows rather than the caller's.
  fPath = std::move(stored);
  return true;
}

// Goes back to the top of the root, however deep the path is; CloseStorage goes up a single level.
void THostStorage::CloseKey() {
  Record(u"CloseKey");
  fPath.clear();
}

bool THostStorage::CloseStorage() {
  Record(u"CloseStorage");
  if (fPath.empty()) return false;
  fPath.pop_back();
  return true;
}

// Makes missing parents too, in the same write, and does not move into the new key. False means
// the key was there already.
bool THostStorage::CreateKey(const String& key) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"CreateKey " + key);
  const TPath path = Resolve(key);
  if (FindKey(path, false) >= 0) return false;
  Atomically(*fConnection, [&] { FindKey(path, true); });
  return true;
}

bool THostStorage::KeyExists(const String& key) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"KeyExists " + key);
  return FindKey(Resolve(key), false) >= 0;
}

// The current path is left alone even if its key goes; later reads then find nothing and writes
// throw. An empty key deletes the current key with its subkeys.
bool THostStorage::DeleteKey(const String& key) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"DeleteKey " + key);
  const TPath path = Resolve(key);
  // The top key of a root stays (it is emptied instead).
  const Int64 id = FindKey(path, false);
  if (id < 0) return false;
  Atomically(*fConnection, [&] {
    if (path.empty()) {
      for (const Int64 child : ChildIds(id)) DeleteTree(child);
      auto values = fConnection->Prepare(u"DELETE FROM HOST_VALUES WHERE KEY = ?1");
      values->BindInt64(1, id);
      values->Step();
    } else {
      DeleteTree(id);
    }
  });
  return true;
}

bool THostStorage::MoveKey(const String& oldName, const String& newName, bool deleteOld) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"MoveKey " + oldName + u" " + newName + (deleteOld ? u" delete" : u""));
  const TPath from = Resolve(oldName);
  TPath to = Resolve(newName);
  const Int64 source = FindKey(from, false);
  // The top of a root can be neither moved nor replaced, and an existing target is not merged
  // into.
  if (source < 0 || from.empty() || to.empty() || FindKey(to, false) >= 0) return false;
  // A key cannot go below itself.
  if (to.size() > from.size()) {
    bool inside = true;
    // Compares part by part, so \A\B may go to \A\BC\D but not to \A\B\C. Without this test a move
    // would make a ring cut off from the root, and a copy would keep finding its own new key among
    // the children and not end.
    for (size_t i = 0; i < from.size() && inside; ++i) inside = SameText(from[i], to[i]);
    if (inside) return false;
  }
  const String name = to.back();
  to.pop_back();
  Atomically(*fConnection, [&] {
    // Missing parents of the target are made in the same write, so they vanish again if the move
    // fails.
    const Int64 parent = FindKey(to, true);
    if (deleteOld) {
      // A move changes one row. The subtree hangs on the unchanged id, and so does a key lock; a
      // copy gets new ids.
      auto move = fConnection->Prepare(u"UPDATE HOST_KEYS SET PARENT = ?1, NAME = ?2 WHERE ID = ?3");
      move->BindInt64(1, parent);
      move->BindText(2, name);
      move->BindInt64(3, source);
      move->Step();
    } else {
      CopyTree(source, parent, name);
    }
  });
  return true;
}

bool THostStorage::RenameStorage(const String& oldName, const String& newName) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"RenameStorage " + oldName + u" " + newName);
  // Only a direct subkey of the current key can be renamed, so a path in either name is refused.
  if (oldName.empty() || newName.empty() || oldName.find(u'\\') != String::npos ||
      newName.find(u'\\') != String::npos)
    return false;
  const Int64 parent = CurrentId();
  if (parent < 0) return false;
  TPath path = fPath;
  path.push_back(oldName);
  const Int64 id = FindKey(path, false);
  path.back() = newName;
  const Int64 taken = FindKey(path, false);
  // The new name may lead to the very row being renamed, when just its spelling changes; another
  // row in the way is refused.
  if (id < 0 || (taken >= 0 && taken != id)) return false;
  auto rename = fConnection->Prepare(u"UPDATE HOST_KEYS SET NAME = ?1 WHERE ID = ?2");
  rename->BindText(1, newName);
  rename->BindInt64(2, id);
  rename->Step();
  return true;
}

bool THostStorage::HasSubKeys() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"HasSubKeys");
  const Int64 id = CurrentId();
  return id >= 0 && !ChildIds(id).empty();
}

// False means the file could not be read. A malformed text throws instead, with the file name and
// line. The keys are put below the current path.
bool THostStorage::LoadKey(const String& fileName) {
  Record(u"LoadKey " + fileName);
  std::ifstream in(StringToUtf8(fileName), std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  LoadText(Utf8ToString(text), fileName);
  return true;
}

bool THostStorage::SaveKey(const String& fileName) {
  Record(u"SaveKey " + fileName);
  // The text is complete before the file is touched. A missing current key throws here and is not
  // reported as false.
  const std::string text = SaveText();
  // Written whole or not at all: a failure leaves the old file as it was.
  try {
    rtl::WriteFileReplacing(fileName, text.data(), text.size());
  } catch (const rtl::Exception&) {
    return false;
  }
  return true;
}

// wasUnLocked tells a fresh lock from one this storage held already. The lock is advisory: the
// methods that read and write values do not ask for it.
bool THostStorage::LockKey(bool& wasUnLocked) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"LockKey");
  wasUnLocked = false;
  const Int64 id = CurrentId();
  if (id < 0) return false;
  return fHost->StorageLocks().Lock(id, this, wasUnLocked);
}

// Works on the current key, so the storage must be back at the key it locked. Otherwise the lock
// stays until Close or the destructor.
bool THostStorage::UnLockKey() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"UnLockKey");
  const Int64 id = CurrentId();
  return id >= 0 && fHost->StorageLocks().Unlock(id, this);
}

void THostStorage::GetKeyNames(TStrings* strings) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetKeyNames");
  // Cleared before the lookup, so a missing key gives an empty list and not the caller's old
  // entries.
  strings->Clear();
  const Int64 id = CurrentId();
  if (id < 0) return;
  for (const String& name : ChildNames(id)) strings->Add(name);
}

void THostStorage::GetValueNames(TStrings* strings) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetValueNames");
  strings->Clear();
  const Int64 id = CurrentId();
  if (id < 0) return;
  for (const String& name : ValueNames(id)) strings->Add(name);
}

bool THostStorage::GetKeyInfo(Variant& value) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetKeyInfo");
  const Int64 id = CurrentId();
  if (id < 0) return false;
  Integer maxSubKey = 0, maxValueName = 0, maxData = 0;
  const std::vector<String> children = ChildNames(id);
  for (const String& name : children) maxSubKey = std::max(maxSubKey, Integer(name.size()));
  const std::vector<String> values = ValueNames(id);
  for (const String& name : values) {
    maxValueName = std::max(maxValueName, Integer(name.size()));
    THostStoredValue v;
    if (ValueRow(id, name, v)) maxData = std::max(maxData, DataSizeOf(v));
  }
  // The order is number of subkeys, longest subkey name, number of values, longest value name,
  // largest data size. Subkeys AB and C and one Integer value named Total give 2, 2, 1, 5, 4.
  value = VarArrayOf({Variant(Integer(children.size())), Variant(maxSubKey), Variant(Integer(values.size())),
                      Variant(maxValueName), Variant(maxData)});
  return true;
}

bool THostStorage::GetDataInfo(const String& valueName, Variant& value) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetDataInfo " + valueName);
  THostStoredValue v;
  const Int64 id = CurrentId();
  if (id < 0 || !ValueRow(id, valueName, v)) return false;
  value = VarArrayOf({Variant(Integer(v.Type)), Variant(DataSizeOf(v))});
  return true;
}

Integer THostStorage::GetDataSize(const String& valueName) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetDataSize " + valueName);
  THostStoredValue v;
  const Int64 id = CurrentId();
  // -1 marks a missing value, since 0 is the size of an empty one.
  if (id < 0 || !ValueRow(id, valueName, v)) return -1;
  return DataSizeOf(v);
}

TZtStorageDataType THostStorage::GetDataType(const String& valueName) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetDataType " + valueName);
  THostStoredValue v;
  const Int64 id = CurrentId();
  // A missing value and a stored empty variant look the same here; ValueExists tells them apart.
  if (id < 0 || !ValueRow(id, valueName, v)) return ztUnknown;
  return v.Type;
}

String THostStorage::GetStringOfType(TZtStorageDataType dataType) { return ZtStorageDataTypeName(dataType); }

bool THostStorage::ValueExists(const String& name) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"ValueExists " + name);
  THostStoredValue v;
  const Int64 id = CurrentId();
  return id >= 0 && ValueRow(id, name, v);
}

bool THostStorage::DeleteValue(const String& name) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"DeleteValue " + name);
  const Int64 id = CurrentId();
  if (id < 0) return false;
  auto del = fConnection->Prepare(u"DELETE FROM HOST_VALUES WHERE KEY = ?1 AND NAME = ?2");
  del->BindInt64(1, id);
  del->BindText(2, name);
  del->Step();
  // The count belongs to the last statement on the connection, which the lock held here keeps to
  // be this delete.
  return fConnection->Changes() > 0;
}

bool THostStorage::RenameValue(const String& oldName, const String& newName) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"RenameValue " + oldName + u" " + newName);
  const Int64 id = CurrentId();
  THostStoredValue v;
  String stored;
  if (id < 0 || !ValueRow(id, oldName, v, &stored)) return false;
  THostStoredValue other;
  String otherStored;
  // Finding the same row under the new name is fine, as then only the spelling changes; a
  // different row would be a duplicate.
  if (ValueRow(id, newName, other, &otherStored) && otherStored != stored) return false;
  auto rename = fConnection->Prepare(u"UPDATE HOST_VALUES SET NAME = ?1 WHERE KEY = ?2 AND NAME = ?3");
  rename->BindText(1, newName);
  rename->BindInt64(2, id);
  // Uses the spelling read from the row, not the one the caller passed.
  rename->BindText(3, stored);
  rename->Step();
  return true;
}

Variant THostStorage::ReadData(const String& name) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"ReadData " + name);
  THostStoredValue v;
  const Int64 id = CurrentId();
  // A missing key or value reads as an empty variant, the same as a stored empty one.
  if (id < 0 || !ValueRow(id, name, v)) return Variant();
  return v.Value;
}

void THostStorage::WriteData(const String& name, const Variant& value) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"WriteData " + name);
  StoreValue(CurrentIdForWrite(), name, value);
}

void THostStorage::ReadValues(const String& names, Variant& values) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"ReadValues " + names);
  const std::vector<String> list = SplitNames(names);
  const Int64 id = CurrentId();
  std::vector<Variant> items;
  for (const String& name : list) {
    THostStoredValue v;
    // Each listed name gets an item, in order, and a missing one gets an empty variant, so
    // positions keep matching the names.
    items.push_back(id >= 0 && ValueRow(id, name, v) ? v.Value : Variant());
  }
  values = Variant::FromArray(std::move(items));
}

void THostStorage::WriteValues(const String& names, const Variant& values) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"WriteValues " + names);
  const std::vector<String> list = SplitNames(names);
  const Int64 id = CurrentIdForWrite();
  // A single value may be passed without an array when there is one name. A byte array also comes
  // this way and is stored as one binary value.
  if (!values.IsArray() || values.VarType() != (varArray | varVariant)) {
    if (list.size() != 1) throw EHost(Format(SHostValuesDoNotMatch, {names}));
    StoreValue(id, list[0], values);
    return;
  }
  const std::span<const Variant> items = values.ArrayView();
  // Checked before the first write. Items beyond the names are ignored.
  if (items.size() < list.size()) throw EHost(Format(SHostValuesDoNotMatch, {names}));
  Atomically(*fConnection, [&] {
    for (size_t i = 0; i < list.size(); ++i) StoreValue(id, list[i], items[i]);
  });
}

// OpenKey and ReadValues take the connection's lock again, so it must be one that the same thread
// can take repeatedly. The former path is restored after an error too, unless stayIn is set.
bool THostStorage::ReadValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                                Variant& values) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"ReadValuesEx " + key + u" " + names);
  const TPath saved = fPath;
  if (!OpenKey(key, canCreate)) return false;
  try {
    ReadValues(names, values);
  } catch (...) {
    if (!stayIn) fPath = saved;
    throw;
  }
  if (!stayIn) fPath = saved;
  return true;
}

// Opening and writing are two separate writes: a key made by OpenKey is committed before
// WriteValues begins and is not undone if that throws.
bool THostStorage::WriteValuesEx(const String& key, bool canCreate, bool stayIn, const String& names,
                                 const Variant& values) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"WriteValuesEx " + key + u" " + names);
  const TPath saved = fPath;
  if (!OpenKey(key, canCreate)) return false;
  try {
    WriteValues(names, values);
  } catch (...) {
    if (!stayIn) fPath = saved;
    throw;
  }
  if (!stayIn) fPath = saved;
  return true;
}

void THostStorage::UpdateTimestamp(const TGUID& stamp) {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"UpdateTimestamp");
  // The stamp is kept with the database's facts, one for the whole database and not one for a key
  // or root.
  THostDatabase::SetMeta(*fConnection, u"Timestamp", stamp.ToString());
}

TGUID THostStorage::GetTimestamp() {
  THostSQLiteGuard guard(fConnection->Lock());
  Record(u"GetTimestamp");
  const String text = THostDatabase::Meta(*fConnection, u"Timestamp", u"");
  // Text that is no valid GUID gives the null GUID instead of an error.
  return ZRLGuid::IsValidGUID(text) ? ZRLGuid::ToGuid(text) : TGUID();
}

// Covers the current key and what is below it, as UTF-8 text, not the whole database.
TBytes THostStorage::GetStorageBytes() {
  const std::string text = SaveText();
  return TBytes(text.begin(), text.end());
}

// ---------------------------------------------------------------------------
// Rows

Int64 THostStorage::FindKeyNames(const TPath& path, bool create, TPath* stored) {
  // Walks down from the root one name at a time. With create the caller should be inside
  // Atomically, so an error halfway leaves no partial path. On -1, stored may hold the first few
  // names, so it is of use only when the key was found.
  Int64 id = RootId(create);
  if (id < 0) return -1;
  if (stored) stored->clear();
  for (const String& part : path) {
    auto find = fConnection->Prepare(u"SELECT ID, NAME FROM HOST_KEYS WHERE PARENT = ?1 AND NAME = ?2");
    find->BindInt64(1, id);
    find->BindText(2, part);
    if (find->Step()) {
      id = find->ColumnInt64(0);
      if (stored) stored->push_back(find->ColumnText(1));
      continue;
    }
    if (!create) return -1;
    auto add = fConnection->Prepare(u"INSERT INTO HOST_KEYS (PARENT, NAME) VALUES (?1, ?2)");
    add->BindInt64(1, id);
    add->BindText(2, part);
    add->Step();
    id = LastRowId();
    if (stored) stored->push_back(part);
  }
  return id;
}

// SQLite keeps this number for the connection, so it must be read right after the insert and under
// the same lock. It relies on ID being the table's row id.
Int64 THostStorage::LastRowId() {
  auto last = fConnection->Prepare(u"SELECT last_insert_rowid()");
  last->Step();
  return last->ColumnInt64(0);
}

// Reads the whole list before returning, so DeleteTree can delete the rows without a query still
// open on them.
std::vector<Int64> THostStorage::ChildIds(Int64 keyId) {
  auto list = fConnection->Prepare(u"SELECT ID FROM HOST_KEYS WHERE PARENT = ?1 ORDER BY ID");
  list->BindInt64(1, keyId);
  std::vector<Int64> out;
  while (list->Step()) out.push_back(list->ColumnInt64(0));
  return out;
}

std::vector<String> THostStorage::ChildNames(Int64 keyId) {
  auto list = fConnection->Prepare(u"SELECT NAME FROM HOST_KEYS WHERE PARENT = ?1 ORDER BY ID");
  list->BindInt64(1, keyId);
  std::vector<String> out;
  while (list->Step()) out.push_back(list->ColumnText(0));
  return out;
}

std::vector<String> THostStorage::ValueNames(Int64 keyId) {
  // Row order is the order of first writing. Overwriting a value updates its row in place, so it
  // keeps its position.
  auto list = fConnection->Prepare(u"SELECT NAME FROM HOST_VALUES WHERE KEY = ?1 ORDER BY rowid");
  list->BindInt64(1, keyId);
  std::vector<String> out;
  while (list->Step()) out.push_back(list->ColumnText(0));
  return out;
}

bool THostStorage::ValueRow(Int64 keyId, StringView name, THostStoredValue& value, String* storedName) {
  auto row = fConnection->Prepare(u"SELECT TYPE, DATA, NAME FROM HOST_VALUES WHERE KEY = ?1 AND NAME = ?2");
  row->BindInt64(1, keyId);
  row->BindText(2, name);
  if (!row->Step()) return false;
  const Int64 type = row->ColumnInt64(0);
  if (storedName) *storedName = row->ColumnText(2);
  // Asked before the data is read as a type, because SQLite leaves a column's type undefined once
  // a read has converted it.
  const bool isNull = row->ColumnClass(1) == THostValueClass::Null;
  // A type number outside the known range reads as unknown with an empty value, so it cannot index
  // past kTypeNames later.
  value.Type = type >= 0 && type < ZtStorageDataTypeCount ? TZtStorageDataType(type) : ztUnknown;
  switch (value.Type) {
    case ztUnknown: value.Value = Variant(); break;
    case ztCurrency: value.Value = Variant(Currency::FromRaw(row->ColumnInt64(1))); break;
    case ztBinary: value.Value = Variant::FromBytes(row->ColumnBlob(1)); break;
    case ztBoolean: value.Value = Variant(row->ColumnInt64(1) != 0); break;
    case ztDateTime: value.Value = Variant::FromDate(row->ColumnDouble(1)); break;
    case ztFloat: value.Value = Variant(row->ColumnDouble(1)); break;
    case ztInteger: {
      const Int64 n = row->ColumnInt64(1);
      if (n >= std::numeric_limits<Integer>::min() && n <= std::numeric_limits<Integer>::max())
        value.Value = Variant(Integer(n));
      else
        value.Value = Variant(static_cast<long long>(n));
      break;
    }
    case ztAnsiString:
    case ztString: value.Value = Variant(row->ColumnText(1)); break;
  }
  // Without this, a NULL number, date or boolean would come back as 0 or False. Strings and
  // binaries keep what the column read gave.
  if (isNull && value.Type != ztUnknown && value.Type != ztString && value.Type != ztAnsiString &&
      value.Type != ztBinary)
    value.Value = Variant();
  return true;
}

void THostStorage::StoreValue(Int64 keyId, StringView name, const Variant& value) {
  // An existing value gets the new type and data together, so its type may change. Its row and the
  // spelling of its name stay.
  auto put = fConnection->Prepare(
      u"INSERT INTO HOST_VALUES (KEY, NAME, TYPE, DATA) VALUES (?1, ?2, ?3, ?4) "
      u"ON CONFLICT (KEY, NAME) DO UPDATE SET TYPE = excluded.TYPE, DATA = excluded.DATA");
  put->BindInt64(1, keyId);
  put->BindText(2, name);
  TZtStorageDataType type;
  switch (value.VarType()) {
    case varEmpty:
      type = ztUnknown;
      put->BindNull(4);
      break;
    case varBoolean:
      type = ztBoolean;
      put->BindInt64(4, value.AsBoolean() ? 1 : 0);
      break;
    case varCurrency:
      type = ztCurrency;
      put->BindInt64(4, value.AsCurrency().Value);
      break;
    case varDate:
      type = ztDateTime;
      put->BindDouble(4, value.AsDate());
      break;
    case varSingle:
    case varDouble:
      type = ztFloat;
      put->BindDouble(4, value.AsDouble());
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      type = ztInteger;
      put->BindInt64(4, value.AsInt64());
      break;
    // Both kinds of string are stored as string; the ansi type comes about only in LoadText.
    case varOleStr:
    case varUString: {
      type = ztString;
      put->BindText(4, value.AsString());
      break;
    }
    case varArray | varByte: {
      type = ztBinary;
      const std::span<const Byte> bytes = value.BytesView();
      put->BindBlob(4, bytes.data(), Integer(bytes.size()));
      break;
    }
    // Thrown before the statement runs, so the old value survives. Null is not among the cases
    // above and ends here, unlike the empty variant.
    default: throw EHost(Format(SHostValueNotStored, {VarTypeAsText(value.VarType())}));
  }
  // Bound last because the type is known only after the switch.
  put->BindInt64(3, Integer(type));
  put->Step();
}

// Works from the leaves upwards and removes values before their key, so no step leaves a row that
// refers to a deleted key.
void THostStorage::DeleteTree(Int64 keyId) {
  for (const Int64 child : ChildIds(keyId)) DeleteTree(child);
  auto values = fConnection->Prepare(u"DELETE FROM HOST_VALUES WHERE KEY = ?1");
  values->BindInt64(1, keyId);
  values->Step();
  auto key = fConnection->Prepare(u"DELETE FROM HOST_KEYS WHERE ID = ?1");
  key->BindInt64(1, keyId);
  key->Step();
}

void THostStorage::CopyTree(Int64 from, Int64 toParent, StringView name) {
  auto add = fConnection->Prepare(u"INSERT INTO HOST_KEYS (PARENT, NAME) VALUES (?1, ?2)");
  add->BindInt64(1, toParent);
  add->BindText(2, name);
  add->Step();
  // Must be read before the inserts below, which change the connection's last row id.
  const Int64 copy = LastRowId();
  // Copied inside the database without passing through variants, so ansi values keep their type.
  // The ordering keeps the values in their sequence.
  auto values = fConnection->Prepare(
      u"INSERT INTO HOST_VALUES (KEY, NAME, TYPE, DATA) SELECT ?1, NAME, TYPE, DATA FROM HOST_VALUES "
      u"WHERE KEY = ?2 ORDER BY rowid");
  values->BindInt64(1, copy);
  values->BindInt64(2, from);
  values->Step();
  auto children = fConnection->Prepare(u"SELECT ID, NAME FROM HOST_KEYS WHERE PARENT = ?1 ORDER BY ID");
  children->BindInt64(1, from);
  std::vector<std::pair<Int64, String>> list;
  while (children->Step()) list.emplace_back(children->ColumnInt64(0), children->ColumnText(1));
  // The query is closed and its rows are in the list before the recursion inserts into the same
  // table.
  children.reset();
  for (const auto& [child, childName] : list) CopyTree(child, copy, childName);
}

// ---------------------------------------------------------------------------
// Text form

std::string THostStorage::SaveText() {
  // Held for the whole walk, so other users of this connection cannot change the tree halfway.
  THostSQLiteGuard guard(fConnection->Lock());
  const Int64 id = CurrentIdForWrite();
  std::string out;
  SaveTree(id, String(), out);
  return out;
}

void THostStorage::SaveTree(Int64 keyId, const String& relative, std::string& out) {
  // Paths are relative to the saved key, whose own name is left out, so the text can be loaded
  // below a different key. Saving \A with an Integer N of 5 and a subkey B gives the lines "[key
  // \]", "N=integer:5" and "[key \B]".
  out += "[key " + ZtHostEscape(relative.empty() ? String(u"\\") : relative, u"]") + "]\n";
  for (const String& name : ValueNames(keyId)) {
    THostStoredValue v;
    if (!ValueRow(keyId, name, v)) continue;
    // In a name, = would end it early and a leading [ would look like a section. The data needs no
    // such care, as nothing is split after the type's colon.
    out += ZtHostEscape(name, u"=[") + "=" + kTypeNames[v.Type] + ":" + ZtHostValueToText(v.Type, v.Value) + "\n";
  }
  auto children = fConnection->Prepare(u"SELECT ID, NAME FROM HOST_KEYS WHERE PARENT = ?1 ORDER BY ID");
  children->BindInt64(1, keyId);
  std::vector<std::pair<Int64, String>> list;
  while (children->Step()) list.emplace_back(children->ColumnInt64(0), children->ColumnText(1));
  children.reset();
  for (const auto& [child, name] : list) SaveTree(child, relative + u"\\" + name, out);
}

// Merges into the current key: values in the text replace those of the same name, others stay. The
// whole text is one write, so a bad line undoes the load. firstLine lets a text embedded in a
// larger file report that file's line numbers.
void THostStorage::LoadText(StringView text, StringView source, Integer firstLine) {
  THostSQLiteGuard guard(fConnection->Lock());
  const std::string utf8 = StringToUtf8(text);
  // Starts one lower because the loop counts up before it looks at a line.
  Integer lineNo = firstLine - 1;
  auto fail = [&](StringView what) {
    throw EHost(Format(SHostBadStorageText, {String(source), lineNo, String(what)}));
  };
  Atomically(*fConnection, [&] {
    Int64 key = -1;
    std::istringstream lines(utf8);
    std::string line;
    while (std::getline(lines, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        // Six characters are the least, "[key ]", which means the current key.
        if (line.size() < 6 || line.compare(0, 5, "[key ") != 0 || line.back() != ']')
          fail(u"a section must read [key \\Path]");
        // Takes what lies between the five leading characters and the bracket: "[key \B]" has 8,
        // so 2 are taken from position 5, giving "\B".
        const String relative = ZtHostUnescape(std::string_view(line).substr(5, line.size() - 6));
        TPath path = fPath;
        // The added backslash makes Resolve leave out the current path, which was put in front
        // already. At \A, the section \B becomes \A\B.
        for (const String& part : Resolve(u"\\" + relative)) path.push_back(part);
        key = FindKey(path, true);
        continue;
      }
      if (key < 0) fail(u"a value before the first [key] section");
      const size_t eq = line.find('=');
      // The colon is looked for after the equals sign, so a name may contain one: "A:1=integer:5"
      // splits at 3 and 11. Without an equals sign colon is npos too, and one test covers both.
      const size_t colon = eq == std::string::npos ? eq : line.find(':', eq + 1);
      if (colon == std::string::npos) fail(u"a value must read Name=type:text");
      const std::string typeName = line.substr(eq + 1, colon - eq - 1);
      Integer type = -1;
      for (Integer t = 0; t < ZtStorageDataTypeCount; ++t)
        if (typeName == kTypeNames[t]) type = t;
      if (type < 0) fail(u"unknown type " + Utf8ToString(typeName));
      const String name = ZtHostUnescape(std::string_view(line).substr(0, eq));
      try {
        StoreValue(key, name, ZtHostValueFromText(TZtStorageDataType(type), Utf8ToString(line.substr(colon + 1))));
      } catch (const EHost& e) {
        // Adds the source and line, which the conversion does not know.
        fail(e.Message());
      }
      // StoreValue has just stored the text as string, since the variant carries no ansi mark.
      // Without the correction the type would be lost on the way through a text and the data size
      // would double.
      if (type == ztAnsiString) {
        auto mark = fConnection->Prepare(u"UPDATE HOST_VALUES SET TYPE = ?1 WHERE KEY = ?2 AND NAME = ?3");
        mark->BindInt64(1, ztAnsiString);
        mark->BindInt64(2, key);
        mark->BindText(3, name);
        mark->Step();
      }
    }
  });
}

}  // namespace zt::host
