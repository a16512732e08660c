// The descriptors a session of the host stand-in reads for a class: through
// its own connection, so that they read inside the session's transaction.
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

class HostSessionDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    THostFixture::LoadText(f.Host(), u"[sql]\nCREATE TABLE ORDERS (ID VARCHAR(10), NOTE TEXT);\n");
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(f.Context().get()));
    ASSERT_TRUE(d->Open(kDescriptorsClass, toWriteOnly));
    d->TableName = u"ORDERS";
    d->CmdSelect = u"SELECT ID, NOTE FROM ORDERS WHERE ID = :ID";
    d->Flush();
    std::unique_ptr<TZtBOExtraFieldsDescriptor> x(NewObject<TZtBOExtraFieldsDescriptor>(f.Context().get()));
    ASSERT_TRUE(x->Open(kConnection, u"ORDERS", toWriteOnly));
    x->BOExtraFields()->NewFromDataType(dtString, u"NOTE");
    x->Flush();
  }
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

}  // namespace
}  // namespace zt::host
