// The descriptors a session of the host stand-in reads for a class: through
// its own connection, so that they read inside the session's transaction;
// kept and handed out again until the repository changes, a transaction
// they were read in ends, or another host changes the database file.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/uRepObj.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt::host {
namespace {

const TGUID kDescriptorsClass = TGUID::Parse("{5A5A5A5A-1111-2222-3333-444444444444}");
const TGUID kConnection = TGUID::Parse("{C0C0C0C0-0000-0000-0000-000000000001}");

THostOptions Quick() {
  THostOptions options;
  // A lock that never comes fails fast instead of waiting.
  options.BusyTimeout = 200;
  return options;
}

// The class's select statement and the table's extra fields, stored through
// the storages of `context`'s host.
void StoreOrderDescriptors(IZtApplicationContext* context, const String& select, const String& extraField) {
  std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(context));
  ASSERT_TRUE(d->Open(kDescriptorsClass, toWriteOnly));
  d->TableName = u"ORDERS";
  d->CmdSelect = select;
  d->Flush();
  std::unique_ptr<TZtBOExtraFieldsDescriptor> x(NewObject<TZtBOExtraFieldsDescriptor>(context));
  ASSERT_TRUE(x->Open(kConnection, u"ORDERS", toWriteOnly));
  x->BOExtraFields()->Clear();
  x->BOExtraFields()->NewFromDataType(dtString, extraField);
  x->Flush();
}

class HostSessionDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    THostFixture::LoadText(f.Host(), u"[sql]\nCREATE TABLE ORDERS (ID VARCHAR(10), NOTE TEXT, MEMO TEXT);\n");
    StoreOrderDescriptors(f.Context().get(), u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID", u"NOTE");
  }
  String Select(THostSession* session) {
    return session->GetPersistSQLClassDescriptor(kDescriptorsClass)->Get()->CmdSelect;
  }
  String Extra(THostSession* session) { return session->GetExtraFieldsDescriptor(kDescriptorsClass)->Get()->FieldsForUpdate(); }
  testing::THostFixtureBase f{Quick()};
  const TMaybe<TSessionConnectionItem> fConnection =
      Maybe::Just(TSessionConnectionItem::Create(kConnection, false, u"", u"", false));
};

TEST_F(HostSessionDescriptors, ReadInsideTheSessionsTransaction) {
  const IPtr<THostSession> session = f.Host().Session(fConnection);
  // The session holds the database's write lock.
  session->GetConnection()->StartTransaction(taReadCommited);
  TZtInputRowBuffer params;
  params.NewStrData(u"ID", u"1");
  session->GetCommand(u"I", [] { return TPair<String, bool>(u"INSERT INTO ORDERS (ID) VALUES (:ID)", false); })
      .fSecond->Insert(&params);
  const RcPtr<TZtPersistSQLClassDescriptor> d = session->GetPersistSQLClassDescriptor(kDescriptorsClass);
  EXPECT_EQ(d->Get()->TableName, u"ORDERS");
  EXPECT_EQ(d->Get()->CmdSelect, u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID");
  const RcPtr<TZtBOExtraFieldsDescriptor> x = session->GetExtraFieldsDescriptor(kDescriptorsClass);
  EXPECT_EQ(x->Get()->FieldsForUpdate(), u",NOTE=:NOTE");
  session->GetConnection()->Rollback();
}

TEST_F(HostSessionDescriptors, MissingDefinitions) {
  const IPtr<THostSession> session = f.Host().Session(fConnection);
  EXPECT_THROW(session->GetPersistSQLClassDescriptor(TGUID::Parse("{00000000-0000-0000-0000-0000000000FF}")), EHost);
  // Another connection has no extra fields for the table.
  const IPtr<THostSession> other =
      f.Host().Session(Maybe::Just(TSessionConnectionItem::Create(TGUID(), false, u"", u"", false)));
  EXPECT_EQ(other->GetExtraFieldsDescriptor(kDescriptorsClass)->Get()->FieldsForUpdate(), u"");
}

TEST_F(HostSessionDescriptors, KeptUntilTheRepositoryChanges) {
  const IPtr<THostSession> session = f.Host().Session(fConnection);
  const RcPtr<TZtPersistSQLClassDescriptor> first = session->GetPersistSQLClassDescriptor(kDescriptorsClass);
  EXPECT_EQ(session->GetPersistSQLClassDescriptor(kDescriptorsClass).get(), first.get()) << "read once";
  const RcPtr<TZtBOExtraFieldsDescriptor> extra = session->GetExtraFieldsDescriptor(kDescriptorsClass);
  EXPECT_EQ(session->GetExtraFieldsDescriptor(kDescriptorsClass).get(), extra.get());

  // Changed through the host's own storages (not the session's).
  StoreOrderDescriptors(f.Context().get(), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID", u"MEMO");
  EXPECT_EQ(Select(session.get()), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(Extra(session.get()), u",MEMO=:MEMO");
  EXPECT_EQ(first->Get()->CmdSelect, u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID") << "one handed out stays";
}

// A transaction reads the repository as it was when the transaction first
// read; once it ends, what others committed meanwhile shows.
TEST_F(HostSessionDescriptors, ATransactionKeepsWhatItSawUntilItEnds) {
  const IPtr<THostSession> session = f.Host().Session(fConnection);
  session->GetConnection()->StartTransaction(taReadCommitedReadonly);
  EXPECT_EQ(Select(session.get()), u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID");
  StoreOrderDescriptors(f.Context().get(), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID", u"MEMO");
  EXPECT_EQ(Select(session.get()), u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(Extra(session.get()), u",NOTE=:NOTE");
  session->GetConnection()->Commit();
  EXPECT_EQ(Select(session.get()), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(Extra(session.get()), u",MEMO=:MEMO");
}

// A session's own change shows at once and is forgotten with its rollback.
TEST_F(HostSessionDescriptors, AChangeRolledBackIsForgotten) {
  const IPtr<THostSession> session = f.Host().Session(fConnection);
  EXPECT_EQ(Extra(session.get()), u",NOTE=:NOTE");
  session->GetConnection()->StartTransaction(taReadCommited);
  {
    // The storages made while the session's command runs use its connection.
    THostSession::TCurrentGuard current(session.get());
    StoreOrderDescriptors(f.Context().get(), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID", u"MEMO");
  }
  EXPECT_EQ(Select(session.get()), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(Extra(session.get()), u",MEMO=:MEMO");
  session->GetConnection()->Rollback();
  EXPECT_EQ(Select(session.get()), u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(Extra(session.get()), u",NOTE=:NOTE");
}

// Two hosts on one database file: a change by one reaches the sessions of
// the other.
TEST(HostSessionDescriptorsOnAFile, AnotherHostsChangeShows) {
  testing::TTempFolder folder;
  THostOptions options = Quick();
  options.DatabaseFile = folder.File("shared.db");
  testing::THostFixtureBase first(options), second(options);
  THostFixture::LoadText(first.Host(), u"[sql]\nCREATE TABLE ORDERS (ID VARCHAR(10), NOTE TEXT, MEMO TEXT);\n");
  StoreOrderDescriptors(first.Context().get(), u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID", u"NOTE");
  const auto connection = Maybe::Just(TSessionConnectionItem::Create(kConnection, false, u"", u"", false));
  const IPtr<THostSession> session = first.Host().Session(connection);
  EXPECT_EQ(session->GetPersistSQLClassDescriptor(kDescriptorsClass)->Get()->CmdSelect,
            u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID");
  StoreOrderDescriptors(second.Context().get(), u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID", u"MEMO");
  EXPECT_EQ(session->GetPersistSQLClassDescriptor(kDescriptorsClass)->Get()->CmdSelect,
            u"SELECT ID, MEMO FROM ORDERS WHERE ID = :ID");
  EXPECT_EQ(session->GetExtraFieldsDescriptor(kDescriptorsClass)->Get()->FieldsForUpdate(), u",MEMO=:MEMO");
}

}  // namespace
}  // namespace zt::host
