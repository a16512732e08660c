// Arbitrary text as what the host stand-in reads from its user: a fixture
// (schema, rows and repository keys) loaded into a fresh host in memory,
// then SQL statements run as the host tool's "host query" runs them (a
// session's command, executed and fetched row by row into a rows buffer,
// every field turned into text). The first byte chooses which of the four
// repository roots the storage checks walk; the text up to the first U+0000
// is the fixture, each piece after it one statement (at most four).
// Statements that reach beyond the database (ATTACH, VACUUM INTO, PRAGMA)
// are not tried.
//
// A fixture loads completely or not at all. What the repository holds then
// is walked through the repository as client code reads it (keys, value
// names, data types and sizes, every value read as every type, the text
// export), and its storage file form loads into another host and comes out
// there the same. Bad input may only raise the host's errors (EHost,
// EHostSQLite), the row buffer's ZtError 12200 for a text longer than its
// column, and a variant conversion's error where a value is read as a type
// it is not; any other exception, a crash, a leak or a hang is a finding.
//
// Seeds: fuzz/corpus/host_texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzDriverSupport.h"
#include "base/lib/Core/Backend.Db.Types.h"
#include "base/lib/repos/uRepos.h"
#include "host/HostDatabase.h"
#include "host/HostFixture.h"
#include "host/HostSession.h"
#include "host/HostStandIn.h"
#include "host/HostStorage.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZRLSystem.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using namespace zt::host;
using fuzzdriver::Finding;

std::string gFolder;

bool Expected(const std::exception& e) {
  if (const auto* z = dynamic_cast<const ZtError*>(&e)) return z->ErrorCode() == 12200;
  return dynamic_cast<const EHost*>(&e) || dynamic_cast<const EHostSQLite*>(&e);
}

template <class F>
bool Try(F&& work, bool conversions = false) {
  try {
    work();
    return true;
  } catch (const EVariantError&) {
    if (!conversions) Finding("a variant error");
  } catch (const std::exception& e) {
    if (!Expected(e)) Finding("an error the host does not raise", &e);
  }
  return false;
}

// The plain-ASCII text lower-cased holds `word`.
bool Holds(const std::string& text, const char* word) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower.find(word) != std::string::npos;
}

// A host in memory in a context of its own, gone with the scope.
class TScopedHost {
 public:
  TScopedHost() : fContext(ZtNewApplicationContext(ZtTopContext().get())) {
    fHost = std::make_unique<THost>(THostOptions{}, fContext.get());
  }
  ~TScopedHost() {
    fHost.reset();
    IPtr<IZtDisposable> disposable;
    if (Supports<IZtDisposable>(fContext, disposable)) disposable->Dispose();
  }
  THost& Host() { return *fHost; }
  IZtApplicationContext* Context() { return fContext.get(); }

 private:
  IPtr<IZtApplicationContext> fContext;
  std::unique_ptr<THost> fHost;
};

// One statement as "host query" runs it, the fields as it prints them.
void Query(THost& host, const String& sql) {
  const IPtr<THostSession> session = host.Session(Maybe::Nothing<TSessionConnectionItem>());
  const IPtr<IZtSQLCommand> command =
      session->GetCommand(sql, [sql]() { return TPair<String, bool>(sql, true); }).fSecond;
  TZtMultiRowsBuffer rows;
  command->Execute(nullptr, &rows);
  const Integer columns = rows.Structure()->FieldCount();
  for (Integer c = 0; c < columns; ++c) (void)rows.Structure()->Field(c).fFieldName;
  for (int n = 0; !command->GetEOF() && n < 1000; ++n) {
    rows.ClearRowsData();
    rows.NewRow();
    command->Fetch(&rows);
    for (Integer c = 0; c < columns; ++c) {
      if (rows.IsNull(c)) continue;
      if (rows.Structure()->Field(c).fDataType == dtVarBytes)
        (void)rows.GetBlobData(c);
      else
        (void)rows.GetDataAsString(c);
    }
    command->Next();
  }
  command->Close();
  if (!columns) (void)command->RowsAffected();
}

// Every key below the current one, every value read every way.
void Walk(TZtRepository& repository, const String& path, int depth) {
  if (depth > 16 || !repository.OpenKey(path, false)) return;
  TStringList values;
  repository.GetValueNames(&values);
  TZtKeyInfo info;
  repository.GetKeyInfo(info);
  for (Integer i = 0; i < values.Count(); ++i) {
    const String name = values.Strings(i);
    TZtDataInfo dataInfo;
    repository.GetDataInfo(name, dataInfo);
    (void)repository.GetDataSize(name);
    (void)repository.GetDataType(name);
    Try([&] { (void)repository.ReadString(name); }, true);
    Try([&] { (void)repository.ReadInteger(name); }, true);
    Try([&] { (void)repository.ReadFloat(name); }, true);
    Try([&] { (void)repository.ReadBool(name); }, true);
    Try([&] { (void)repository.ReadCurrency(name); }, true);
    Try([&] { (void)repository.ReadDateTime(name); }, true);
    void* buffer = nullptr;
    Try([&] { (void)repository.ReadBinaryData(name, buffer); }, true);
    delete[] static_cast<Byte*>(buffer);
  }
  TStringList keys;
  repository.GetKeyNames(&keys);
  for (Integer i = 0; i < keys.Count() && i < 64; ++i) Walk(repository, path + keys.Strings(i) + u"\\", depth + 1);
}

TBytes StorageBytes(THost& host, TZtRootKey root) {
  IPtr<IZtComStorage> storage = host.NewStorage(false);
  storage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
  storage->Set_RootKey(root);
  if (!storage->OpenKey(u"\\", true)) Finding("the root key does not open");
  TBytes bytes = storage->GetStorageBytes();
  storage->Close();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gFolder = fuzzdriver::ScratchFolder("plavex_fuzz_host");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  if (Holds(raw, "attach") || Holds(raw, "vacuum") || Holds(raw, "pragma")) return 0;
  const auto root = TZtRootKey(data[0] & 3);
  const String text = Utf8ToString(raw);
  std::vector<String> pieces;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\0', start);
    pieces.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
    if (end == String::npos || pieces.size() > 4) break;
    start = end + 1;
  }

  TScopedHost scoped;
  THost& host = scoped.Host();
  const TBytes empty = StorageBytes(host, root);
  if (!Try([&] { THostFixture::LoadText(host, pieces[0]); })) {
    // Nothing of a failed fixture stays.
    if (StorageBytes(host, root) != empty) Finding("a failed fixture left repository values");
  }

  // The repository as client code reads it, and its text export.
  {
    TZtRepository repository(scoped.Context(), true);
    repository.SetRootKey(root);
    Walk(repository, u"\\", 0);
    if (repository.OpenKey(u"\\", false)) repository.SaveKeyToText(Utf8ToString(gFolder + "/export.txt"));
  }

  // The storage file form into another host, and out again the same (an
  // empty root needs no second host).
  const TBytes bytes = StorageBytes(host, root);
  if (bytes != empty) {
    TScopedHost other;
    IPtr<IZtComStorage> storage = other.Host().NewStorage(false);
    storage->Open(ZRLSystem::GetMachineName(), ZRLSystem::GetUserName());
    storage->Set_RootKey(root);
    storage->OpenKey(u"\\", true);
    auto* hostStorage = dynamic_cast<THostStorage*>(storage.get());
    if (!Try([&] { hostStorage->LoadText(Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), u"saved"); }))
      Finding("the storage file form does not load");
    storage->Close();
    if (StorageBytes(other.Host(), root) != bytes) Finding("the storage file form loads otherwise");
  }

  for (size_t i = 1; i < pieces.size(); ++i) Try([&] { Query(host, pieces[i]); });
  return 0;
}
