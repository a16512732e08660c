// Repository commands against the session storage of the host stand-in
// (across the wire): keys and values, missing keys answered, key errors, the
// timestamp and the repository password.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/Backend.Repos.h"
#include "base/lib/Core/Backend.Run.h"
#include "host/HostStorage.h"
#include "zt/zrl/iZALCrypt.h"

namespace zt {
namespace {

host::THostOptions ReposOverTheWire() {
  host::THostOptions options;
  options.WireRoundTrip = true;
  // The password test searches the recorded calls, so without this option it would have nothing to
  // look through.
  options.Record = true;
  return options;
}

class BackendRepos : public ::testing::Test {
 protected:
  void SetUp() override { Run::ClearThreadState(); }
  void TearDown() override { Run::ClearThreadState(); }
  // The runner gets a raw pointer; the CmdPtr parameter holds the command until the call has
  // returned.
  MsgPtr Do(const CmdPtr& cmd) { return Run::Cmd(f.Context().get(), fConnection, cmd.get()); }
  Variant Value(const CmdPtr& cmd) { return IntfCast<IValueMsg>(Do(cmd))->Value(); }
  // Opens a way behind the commands, to the storage of the session they run in. It also serves to
  // prepare data before the first command, as the test of the older password does.
  IPtr<IZtComStorage> Storage() { return f.Host().Session(fConnection)->GetStorage(); }

  host::testing::THostFixtureBase f{ReposOverTheWire()};
  const TMaybe<TSessionConnectionItem> fConnection =
      Maybe::Just(TSessionConnectionItem::Create(TGUID(), false, u"", u"", false));
};

TEST_F(BackendRepos, MissingKeysAreAnsweredNotRaised) {
  const std::vector<String> path{u"App", u"Missing"};
  EXPECT_TRUE(Value(CmdPtr(TReadReposValueCmd::New(ROOT, path, u"X"))).IsEmpty());
  EXPECT_FALSE(Value(CmdPtr(TReposValueExistsCmd::New(ROOT, path, u"X"))).AsBoolean());
  // The Boolean argument picks the kind of answer: false gives IReposKeysMsg with bare names, true
  // gives IReposKeysWithValuesMsg with the values of each key. The cast fails if the wrong kind
  // comes back.
  EXPECT_TRUE(IntfCast<IReposKeysMsg>(Do(CmdPtr(TGetReposKeysCmd::New(ROOT, path, false, {}))))->Keys().empty());
  EXPECT_TRUE(IntfCast<IReposKeysWithValuesMsg>(Do(CmdPtr(TGetReposKeysCmd::New(ROOT, path, true, {}))))->Keys().empty());
  EXPECT_TRUE(IntfCast<IReposKeysMsg>(Do(CmdPtr(TGetReposValueNamesCmd::New(ROOT, path))))->Keys().empty());
  EXPECT_TRUE(IntfCast<IReposValuesMsg>(Do(CmdPtr(TGetReposValuesCmd::New(ROOT, path))))->Values().empty());
  // Deleting what is not there answers an empty message like any other deletion, so a caller need
  // not ask first whether the value or key exists.
  EXPECT_TRUE(IntfCast<IEmptyMsg>(Do(CmdPtr(TDeleteReposValueCmd::New(ROOT, path, u"X")))));
  EXPECT_TRUE(IntfCast<IEmptyMsg>(Do(CmdPtr(TDeleteReposKeyCmd::New(ROOT, path, u"X")))));
  // Writing makes both missing keys.
  Do(CmdPtr(TWriteReposValueCmd::New(ROOT, path, u"X", Variant(String(u"v")))));
  EXPECT_EQ(Value(CmdPtr(TReadReposValueCmd::New(ROOT, path, u"X"))).AsString(), u"v");
  EXPECT_TRUE(Value(CmdPtr(TReposValueExistsCmd::New(ROOT, path, u"X"))).AsBoolean());
  // The parts of the path are joined with backslashes behind a leading one, so {App, Missing} is
  // stored under \App\Missing.
  EXPECT_TRUE(Storage()->KeyExists(u"\\App\\Missing"));
  EXPECT_EQ(Storage()->Get_CurrentPath(), u"\\App\\Missing") << "left on the last key opened";
}

TEST_F(BackendRepos, KeysValuesAndDeletion) {
  const std::vector<String> path{u"P"};
  for (const char16_t* key : {u"K1", u"K2"})
    Do(CmdPtr(TWriteReposValueCmd::New(CLASSES_ROOT, {u"P", key}, u"B", Variant(2))));
  // K1 gets A after B, and the checks below expect B in front of A: names and values come back in
  // the order of writing, not sorted.
  Do(CmdPtr(TWriteReposValueCmd::New(CLASSES_ROOT, {u"P", u"K1"}, u"A", Variant(1))));

  // Keys are listed one level below the path and by their own names, so P answers K1 and not P\K1.
  EXPECT_EQ(IntfCast<IReposKeysMsg>(Do(CmdPtr(TGetReposKeysCmd::New(CLASSES_ROOT, path, false, {}))))->Keys(),
            (std::vector<String>{u"K1", u"K2"}));
  // With values: every value of every key, or exactly the named ones.
  const std::vector<TReposKeyItem> all =
      IntfCast<IReposKeysWithValuesMsg>(Do(CmdPtr(TGetReposKeysCmd::New(CLASSES_ROOT, path, true, {}))))->Keys();
  // An ASSERT stops the test here, because the indexes below would run past the end of a shorter
  // list.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Key, u"K1");
  ASSERT_EQ(all[0].Values.size(), 2u);
  EXPECT_EQ(all[0].Values[0].Name, u"B");
  EXPECT_EQ(all[0].Values[1].Value.AsInteger(), 1);
  EXPECT_EQ(all[1].Values.size(), 1u);
  // A list of names yields exactly those names for each key, present or not. K2 was given only B,
  // yet its item still carries an A, with an Empty value.
  const std::vector<TReposKeyItem> named =
      IntfCast<IReposKeysWithValuesMsg>(Do(CmdPtr(TGetReposKeysCmd::New(CLASSES_ROOT, path, true, {u"A"}))))->Keys();
  ASSERT_EQ(named.size(), 2u);
  for (const TReposKeyItem& item : named) {
    ASSERT_EQ(item.Values.size(), 1u);
    EXPECT_EQ(item.Values[0].Name, u"A");
  }
  EXPECT_TRUE(named[1].Values[0].Value.IsEmpty()) << "K2 has no A";

  // Value names come as a key list; values as named values with an environment.
  const MsgPtr names = Do(CmdPtr(TGetReposValueNamesCmd::New(CLASSES_ROOT, {u"P", u"K1"})));
  EXPECT_EQ(IntfCast<IReposKeysMsg>(names)->Keys(), (std::vector<String>{u"B", u"A"}));
  // The environment offers the names as one array variable, Keys, with bounds starting at 0. Two
  // names give the bounds 0 and 1, and index 1 holds A, the second one written.
  const Variant keys = names->NewEnv()->Apply(u"Keys");
  EXPECT_EQ(VarArrayLowBound(keys, 1), 0);
  EXPECT_EQ(VarArrayHighBound(keys, 1), 1);
  EXPECT_EQ(VarArrayGet(keys, 1).AsString(), u"A");
  const MsgPtr values = Do(CmdPtr(TGetReposValuesCmd::New(CLASSES_ROOT, {u"P", u"K1"})));
  EXPECT_EQ(IntfCast<IReposValuesMsg>(values)->Values().size(), 2u);
  // Here each value is a variable under its own name, unlike the single Keys array above; a name
  // that is not among them answers Empty.
  EXPECT_EQ(values->NewEnv()->Apply(u"A").AsInteger(), 1);
  EXPECT_TRUE(values->NewEnv()->Apply(u"Z").IsEmpty());

  Do(CmdPtr(TDeleteReposValueCmd::New(CLASSES_ROOT, {u"P", u"K1"}, u"A")));
  EXPECT_FALSE(Value(CmdPtr(TReposValueExistsCmd::New(CLASSES_ROOT, {u"P", u"K1"}, u"A"))).AsBoolean());
  // The command takes the parent path and the key's name apart. K1 still holds B at this point, so
  // a key goes together with the values in it.
  Do(CmdPtr(TDeleteReposKeyCmd::New(CLASSES_ROOT, path, u"K1")));
  EXPECT_EQ(IntfCast<IReposKeysMsg>(Do(CmdPtr(TGetReposKeysCmd::New(CLASSES_ROOT, path, false, {}))))->Keys(),
            std::vector<String>{u"K2"});
}

TEST_F(BackendRepos, Timestamp) {
  Do(CmdPtr(TUpdateReposTimestampCmd::New()));
  const TGUID first = Storage()->GetTimestamp();
  EXPECT_FALSE(first.IsNull());
  Do(CmdPtr(TUpdateReposTimestampCmd::New()));
  // The timestamp is a GUID, so two updates can only be told apart by inequality; which one came
  // later cannot be read from it.
  EXPECT_NE(Storage()->GetTimestamp(), first);
}

TEST_F(BackendRepos, Password) {
  // Nothing stored: the old password is empty.
  EXPECT_TRUE(Value(CmdPtr(TVerifyPasswordCmd::New(u""))).AsBoolean());
  // A wrong old password is answered with False, not raised, and changes nothing: the next line
  // still gets through with the empty old password.
  EXPECT_FALSE(Value(CmdPtr(TSetPasswordCmd::New(u"wrong", u"Secret1"))).AsBoolean());
  EXPECT_TRUE(Value(CmdPtr(TSetPasswordCmd::New(u"", u"Secret1"))).AsBoolean());
  EXPECT_TRUE(Value(CmdPtr(TVerifyPasswordCmd::New(u"Secret1"))).AsBoolean());
  EXPECT_FALSE(Value(CmdPtr(TVerifyPasswordCmd::New(u"secret1"))).AsBoolean()) << "exact";
  EXPECT_FALSE(Value(CmdPtr(TSetPasswordCmd::New(u"Secret2", u"x"))).AsBoolean());
  // Secret2 was not the old password, so the refused change must have left Secret1 in place.
  EXPECT_TRUE(Value(CmdPtr(TVerifyPasswordCmd::New(u"Secret1"))).AsBoolean()) << "unchanged";
  // The stored form: scrambled text that the other programs read.
  const IPtr<IZtComStorage> s = Storage();
  // The commands move the root and the current key of this same storage, so both are set again
  // before reading. OpenKey with false fails if the password was not stored under this key.
  s->Set_RootKey(ROOT);
  ASSERT_TRUE(s->OpenKey(u"\\SECURITY", false));
  EXPECT_EQ(s->GetDataType(u"DATA"), ztString);
  EXPECT_EQ(ZALPassword::Unscramble(s->ReadData(u"DATA").AsString()), u"Secret1");
  // Never in what the host saw of the storage.
  for (const String& call : f.Host().Calls()) EXPECT_EQ(call.find(u"Secret1"), String::npos) << StringToUtf8(call);
}

TEST_F(BackendRepos, AnOlderBinaryPasswordIsConvertedOnFirstRead) {
  const IPtr<IZtComStorage> s = Storage();
  s->Set_RootKey(ROOT);
  // Nothing has been stored in this session yet, so the key has to be created here, unlike in the
  // reads further down.
  ASSERT_TRUE(s->OpenKey(u"\\SECURITY", true));
  std::unique_ptr<TZtStringParameter> old(NewObject<TZtStringParameter>());
  old->SetAsString(u"Legacy");
  s->WriteData(u"DATA", old->SaveToVariant());
  // Makes sure that the prepared value really is binary. Otherwise the check for ztString below
  // would pass without any conversion.
  ASSERT_EQ(s->GetDataType(u"DATA"), ztBinary);
  // The first check of the password does two things: it compares against the binary form and
  // stores the password again as a string. The second check below shows that the rewritten form
  // still matches.
  EXPECT_TRUE(Value(CmdPtr(TVerifyPasswordCmd::New(u"Legacy"))).AsBoolean());
  // The command in between may have left the storage on another key, so the key is opened again
  // before its type is read.
  ASSERT_TRUE(s->OpenKey(u"\\SECURITY", false));
  EXPECT_EQ(s->GetDataType(u"DATA"), ztString);
  EXPECT_TRUE(Value(CmdPtr(TVerifyPasswordCmd::New(u"Legacy"))).AsBoolean());
}

// --- a storage that refuses ---------------------------------------------------------------

// Refuses to open the top key (and with it every write) or to delete keys.
class TRefusingStorage : public host::THostStorage {
 public:
  // It works on the host's own database connection, so whatever is not refused behaves as in the
  // ordinary storage. With refuseTop false, writes succeed and only the deletion of keys is
  // refused.
  TRefusingStorage(host::THost* h, bool refuseTop)
      : THostStorage(h, h->Database().OwnConnection(), String(), false), fRefuseTop(refuseTop) {}
  bool OpenKey(const String& key, bool canCreate) override {
    // Only the bare backslash is refused; a longer path still goes to the base class.
    if (fRefuseTop && key == u"\\") return false;
    return THostStorage::OpenKey(key, canCreate);
  }
  // The refusal is a False result, not an exception, so it is the command that has to turn it into
  // an error naming the path.
  bool DeleteKey(const String&) override { return false; }

 private:
  bool fRefuseTop;
};

// A session that has a storage and nothing else. The other calls raise, so a repository command
// that reaches for a database connection or a profiler fails the test instead of getting a null.
class TStorageSession : public TInterfacedObject, public virtual ISession {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ISession)
  explicit TStorageSession(IPtr<IZtComStorage> storage) : fStorage(std::move(storage)) {}
  IPtr<IZtComStorage> GetStorage() override { return fStorage; }
  // Because it is marked as never returning, the overrides with a result can end in this call
  // without a return statement.
  [[noreturn]] static void No() { throw ENotImplemented(u"not in this test"); }
  IPtr<IInterface> GetApplicationContext() override { No(); }
  IPtr<IConnectionItem> GetConnectionItem() override { No(); }
  IPtr<IZtProfiler> GetProfiler() override { No(); }
  IPtr<IZtDBConnection> GetConnection() override { No(); }
  RcPtr<TZtPersistSQLClassDescriptor> GetPersistSQLClassDescriptor(const TGUID&) override { No(); }
  RcPtr<TZtBOExtraFieldsDescriptor> GetExtraFieldsDescriptor(const TGUID&) override { No(); }
  TZtCachedSQLCommand GetCommand(const String&, const TZtSQLBuilder&) override { No(); }
  String HoldCommand(const String&, const TGUID&, Integer, const TMaybe<String>&, const TZtCachedSQLCommand&) override {
    No();
  }
  THoldSQLCommand GetHoldCommand(const String&) override { No(); }
  void ReleaseHoldCommand(const String&) override { No(); }
  String CreateOID(const TGUID&) override { No(); }
  void CreateDatabase(const TGUID&) override { No(); }
  void DropDatabase(const TGUID&) override { No(); }
  void RunningTestsStarted() override { No(); }
  void SetRunningTests(bool) override { No(); }
  String TestConnection(const String&) override { No(); }

 private:
  IPtr<IZtComStorage> fStorage;
};

// Lets a command run directly on the given storage, without the runner or a service between them,
// so that the refusals above are met by the command itself.
class TStorageContext : public TInterfacedObject, public virtual IContext {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IContext)
  explicit TStorageContext(IPtr<IZtComStorage> storage)
      : fSession(IPtr<ISession>(NewObject<TStorageSession>(std::move(storage)))) {}
  IPtr<IEnv> GetEnv() override { return nullptr; }
  // Drops the environment and answers itself, which is enough as no command is nested in these
  // tests.
  IPtr<IContext> WithEnv(IEnv*) override { return IPtr<IContext>(this); }
  IPtr<IZtLoadedKeys> GetLoadedKeys() override { return nullptr; }
  IPtr<ISession> GetSession() override { return fSession; }
  void ReleaseSession() override {}

 private:
  IPtr<ISession> fSession;
};

// Turns both outcomes into text, so a raised message and a quiet success can be compared in the
// same way. Exceptions that are not a TError pass through to the test.
String ErrorOf(const CmdPtr& cmd, IContext* context) {
  try {
    cmd->Run(context);
  } catch (const TError& e) {
    return e.Message();
  }
  return u"(no error)";
}

TEST(BackendReposErrors, KeyErrorsNameThePath) {
  host::testing::THostFixtureBase f;
  // The storage keeps working with the fixture's host, so the fixture is declared first and
  // destroyed last.
  const IPtr<IContext> noTop(NewObject<TStorageContext>(IPtr<IZtComStorage>(NewObject<TRefusingStorage>(&f.Host(), true))));
  EXPECT_EQ(ErrorOf(CmdPtr(TWriteReposValueCmd::New(ROOT, {u"A"}, u"X", Variant(1))), noTop.get()),
            u"Nepodarilo sa otvoriť kľúč v repozitore: \\");

  const IPtr<IContext> noDelete(
      NewObject<TStorageContext>(IPtr<IZtComStorage>(NewObject<TRefusingStorage>(&f.Host(), false))));
  // The deletions below need keys that exist, so this write makes A with B inside it.
  TWriteReposValueCmd::New(ROOT, {u"A", u"B"}, u"X", Variant(1))->Run(noDelete.get());
  // Deletion errors join the path with slashes: {A} and B give A/B, and an empty path with A gives
  // /A. The error for a key that cannot be opened shows the storage path with its backslash
  // instead.
  EXPECT_EQ(ErrorOf(CmdPtr(TDeleteReposKeyCmd::New(ROOT, {u"A"}, u"B")), noDelete.get()),
            u"Nepodarilo sa zmazať kľúč v repozitore: A/B");
  EXPECT_EQ(ErrorOf(CmdPtr(TDeleteReposKeyCmd::New(ROOT, {}, u"A")), noDelete.get()),
            u"Nepodarilo sa zmazať kľúč v repozitore: /A");
  EXPECT_EQ(ErrorOf(CmdPtr(TDeleteReposKeyCmd::New(ROOT, {}, u"Missing")), noDelete.get()), u"(no error)")
      << "a missing key is no error";
}

}  // namespace
}  // namespace zt
