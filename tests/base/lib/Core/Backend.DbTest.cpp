// Transaction and database commands through the runner and the host
// stand-in (across the wire): client transactions, object ids, versions,
// client identifiers, databases, the running-tests mode, connection tests.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/Backend.Db.h"
#include "base/lib/Core/Backend.Repos.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/uTCPMemory.h"

namespace zt {
namespace {

// Every command and answer of these tests is serialized and read back on its way, so a field lost
// on the wire shows up as a failing test here.
host::THostOptions DbOverTheWire() {
  host::THostOptions options;
  options.WireRoundTrip = true;
  return options;
}

class BackendDb : public ::testing::Test {
 protected:
  // The runner keeps its service pool for the calling thread. Clearing it on both sides of a test
  // stops one fixture's pool from reaching the next test, which has a host of its own.
  void SetUp() override { Run::ClearThreadState(); }
  void TearDown() override { Run::ClearThreadState(); }
  template <class T>
  T Do(const TOp<T>& op) {
    return Run::Op<T>(f.Context().get(), fConnection, op);
  }
  void Do(const TOp<TVoid>& op) { Run::Op(f.Context().get(), fConnection, op); }
  Variant Read(const String& name) {
    return IntfCast<IValueMsg>(Run::Cmd(f.Context().get(), fConnection,
                                        CmdPtr(TReadReposValueCmd::New(ROOT, {u"T"}, name)).get()))
        ->Value();
  }
  void Write(const String& name, const Variant& value) {
    Run::Cmd(f.Context().get(), fConnection, CmdPtr(TWriteReposValueCmd::New(ROOT, {u"T"}, name, value)).get());
  }
  host::THostSession& Session() { return *f.Host().Session(fConnection); }

  host::testing::THostFixtureBase f{DbOverTheWire()};
  // Create makes a new session id on each call, so this single item is what keeps the commands of
  // a test in one session. With an item per command, a transaction opened by one would not be
  // found by the next.
  const TMaybe<TSessionConnectionItem> fConnection =
      Maybe::Just(TSessionConnectionItem::Create(TGUID(), false, u"", u"", false));
};

TEST_F(BackendDb, AClientTransactionSpansCommands) {
  Do(Op::StartTransaction(taReadCommited));
  Write(u"A", Variant(1));
  EXPECT_TRUE(Session().DBConnection().InTransaction());
  // A was written inside the open transaction, so the rollback takes the value away and the read
  // answers Empty instead of 1.
  Do(Op::RollbackTransaction());
  EXPECT_TRUE(Read(u"A").IsEmpty()) << "undone by the rollback";

  Write(u"B", Variant(2));
  EXPECT_FALSE(Session().DBConnection().InTransaction()) << "committed on its own";
  Do(Op::StartTransaction(taSerializable));
  Write(u"C", Variant(3));
  Do(Op::CommitTransaction());
  EXPECT_EQ(Read(u"B").AsInteger(), 2);
  EXPECT_EQ(Read(u"C").AsInteger(), 3);
  // The commit above closed the transaction, so a second one has nothing to close and must raise.
  EXPECT_ANY_THROW(Do(Op::CommitTransaction())) << "none open";
}

TEST_F(BackendDb, SessionCalls) {
  const String a = Do(Op::CreateOID(TGUID()));
  EXPECT_EQ(a.size(), 10u);
  EXPECT_NE(Do(Op::CreateOID(TGUID())), a);
  EXPECT_EQ(Do(Op::GetDBVersion()), u"1");
  Do(Op::SetClientIdentifier(u"terminal 4"));
  EXPECT_EQ(Session().DBConnection().ClientIdentifier(), u"terminal 4");
  // Only an answer other than OK is required for a path that cannot be opened; the wording of the
  // failure is not fixed.
  EXPECT_EQ(Do(Op::TestConnection(u"/no/such/file.sqlite")) == u"OK", false);

  Do(Op::SetRunningTests(false));
  EXPECT_FALSE(Session().RunningTests());
  EXPECT_EQ(Session().RunningTestsStartedCount(), 0) << "False sets the flag only";
  // Switching the mode on also tells the session that tests have started, so the count goes from 0
  // to 1.
  Do(Op::SetRunningTests(true));
  EXPECT_TRUE(Session().RunningTests());
  EXPECT_EQ(Session().RunningTestsStartedCount(), 1);

  const TGUID id = TGUID::Parse("{12345678-0000-0000-0000-0000000000AB}");
  Do(Op::CreateDatabase(id));
  EXPECT_TRUE(f.Host().HasDatabase(id));
  Do(Op::DropDatabase(id));
  EXPECT_FALSE(f.Host().HasDatabase(id));
}

TEST(BackendDbWire, TransactionKindsTravelAsTheirOrdinal) {
  const struct {
    TZtTransactionType Kind;
    Integer Ordinal;
  } cases[] = {{taReadCommited, 0}, {taSerializable, 4}, {taBackup, 5}};
  for (const auto& c : cases) {
    IPtr<TZtMemoryTCPWriter> writer(NewObject<TZtMemoryTCPWriter>());
    TCmd::SerializeTo(writer.get(), CmdPtr(TStartTransactionCmd::New(c.Kind)).get());
    IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(writer->Bytes()));
    EXPECT_EQ(reader->ReadString(), u"TStartTransactionCmd");
    EXPECT_EQ(reader->ReadInteger(), c.Ordinal);
    // The two reads above moved past the name and the ordinal. DeserializeFrom reads the class
    // name itself, so it has to start at the first byte again.
    reader->Rewind();
    const IPtr<IStartTransactionCmd> back = IntfCast<IStartTransactionCmd>(TCmd::DeserializeFrom(reader.get()));
    EXPECT_EQ(back->TransactionType(), c.Kind);
  }
  // An ordinal outside the kinds is damaged data.
  IPtr<TZtMemoryTCPWriter> writer(NewObject<TZtMemoryTCPWriter>());
  writer->WriteString(u"TStartTransactionCmd");
  // 6 is one past taBackup, whose ordinal is 5.
  writer->WriteInteger(6);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(writer->Bytes()));
  EXPECT_THROW(TCmd::DeserializeFrom(reader.get()), ETCPError);
}

}  // namespace
}  // namespace zt
