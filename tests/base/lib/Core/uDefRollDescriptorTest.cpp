// The default roll: its versioned stream and the linked dynamic SQL,
// program point and relation it keeps in step in the host's repository.
#include "base/lib/Core/uDefRollDescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "HostTesting.h"
#include "TestSupport.h"
#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;
using zt::host::testing::THostFixtureBase;

const TGUID kRollId = TGUID::Parse("{D0000000-0000-4000-8000-000000000001}");
const TGUID kRollSql = TGUID::Parse("{D0000000-0000-4000-8000-000000000002}");
const TGUID kRollPoint = TGUID::Parse("{D0000000-0000-4000-8000-000000000003}");
const TGUID kRollClass = TGUID::Parse("{D0000000-0000-4000-8000-000000000004}");

std::unique_ptr<TZtDefRollDescriptor> MakeRoll(IZtApplicationContext* context) {
  return std::unique_ptr<TZtDefRollDescriptor>(NewObject<TZtDefRollDescriptor>(context));
}

TEST(DefRollDescriptorTest, StreamRoundTripAndOlderVersions) {
  auto roll = MakeRoll(ZtTopContext().get());
  roll->RollName = u"Firms";
  roll->RollUserName = u"Firmy";
  roll->BOCLSID = kRollClass;
  roll->SiteDefaultPage = u"Page";
  roll->SiteDefaultPosition = 7;
  roll->DynSQLID = kRollSql;
  roll->System = true;
  roll->HideSystemFields = true;
  roll->SiteDefaultPath = u"A\\B";
  roll->BOWebAPICollectionName = u"firms";
  auto copy = MakeRoll(ZtTopContext().get());
  copy->LoadFromBytes(roll->SaveToBytes());
  EXPECT_EQ(copy->RollUserName, u"Firmy");
  EXPECT_EQ(copy->BOCLSID, kRollClass);
  EXPECT_EQ(copy->DynSQLID, kRollSql);
  EXPECT_TRUE(copy->ProgPointID.IsNull());
  EXPECT_EQ(copy->SiteDefaultPosition, 7);
  EXPECT_TRUE(copy->System);
  EXPECT_TRUE(copy->HideSystemFields);
  EXPECT_EQ(copy->SiteDefaultPath, u"A\\B");
  EXPECT_EQ(copy->BOWebAPICollectionName, u"firms");
  EXPECT_EQ(copy->BOCLSIDPacked(), ZRLGuid::Pack(kRollClass));
  // A GUID that was not set packs to 26 zeros, the same text that ends the hand-written stream
  // below.
  EXPECT_EQ(copy->BitmapIDPacked(), String(26, u'0'));

  // Version 1: the later fields are not read.
  TZRLMemoryStream s;
  {
    // The stream is written by hand in the order the loader reads it; the second integer is the
    // version, as ReadVersion confirms below. The inner block ends the writer's life before
    // ToBytes takes the bytes, so nothing it may still hold is missing.
    TZtWriter w(&s, 4096);
    w.WriteInteger(82);
    w.WriteInteger(1);
    for (int i = 0; i < 4; ++i) w.WriteString(u"n");
    w.WriteString(ZRLGuid::Pack(kRollClass));
    for (int i = 0; i < 4; ++i) w.WriteString(u"s");
    w.WriteInteger(3);
    w.WriteString(u"short");  // not 26 characters: the null GUID
    w.WriteString(u"sql");
    w.WriteString(ZRLGuid::Pack(kRollSql));
    w.WriteString(u"point");
    w.WriteString(ZRLGuid::Pack(kRollPoint));
    w.WriteBoolean(false);
    // The stream ends here. A loader that went on to the later fields would run out of data, so
    // these keep their defaults: false for HideSystemFields, empty for the path and the collection
    // name.
    w.WriteString(String(26, u'0'));
  }
  auto old = MakeRoll(ZtTopContext().get());
  old->LoadFromBytes(s.ToBytes());
  EXPECT_EQ(old->ReadVersion(), 1);
  EXPECT_EQ(old->BOCLSID, kRollClass);
  EXPECT_TRUE(old->SiteCLSID.IsNull());
  EXPECT_EQ(old->ProgPointID, kRollPoint);
  EXPECT_FALSE(old->HideSystemFields);
  EXPECT_TRUE(old->SiteDefaultPath.empty());
  EXPECT_TRUE(old->BOWebAPICollectionName.empty());
  auto rewritten = MakeRoll(ZtTopContext().get());
  rewritten->LoadFromBytes(old->SaveToBytes());
  // ReadVersion belongs to the stream last loaded. The roll read as version 1 is saved in the
  // current form, so its copy reports 4: loading and saving brings an old stream up to date.
  EXPECT_EQ(rewritten->ReadVersion(), 4);

  old->ClearData();
  EXPECT_TRUE(old->ProgPointID.IsNull());
  EXPECT_TRUE(old->RollName.empty());
  EXPECT_EQ(old->SiteDefaultPage, u"s") << "the default page and position stay";
  EXPECT_EQ(old->SiteDefaultPosition, 3);
}

class DefRollRepositoryTest : public ::testing::Test {
 protected:
  DefRollRepositoryTest() : fHost({}, true) {}
  // The call takes no context, so what it frees is kept outside the fixture's host. It runs before
  // and after each test so that program points of one repository are not found in the next.
  void SetUp() override { CFxDynSql::FreeProgPoints(); }
  void TearDown() override { CFxDynSql::FreeProgPoints(); }
  IZtApplicationContext* Context() { return fHost.Context().get(); }

  // Returns a roll opened for writing and filled but not yet stored; the caller has to Flush it. A
  // null id leaves that linked object out, so the two arguments choose what the flush creates
  // beside the roll.
  std::unique_ptr<TZtDefRollDescriptor> NewRoll(const TGUID& sql, const TGUID& point) {
    auto roll = MakeRoll(Context());
    EXPECT_TRUE(roll->Open(kRollId, toWriteOnly));
    roll->RollUserName = u"Firmy";
    roll->BOCLSID = kRollClass;
    roll->DynSQLName = u"Firmy SQL";
    roll->DynSQLID = sql;
    roll->ProgPointName = u"Firmy bod";
    roll->ProgPointID = point;
    return roll;
  }
  std::unique_ptr<TZtDynamicSQLDescriptor> StoredSQL() {
    auto d = std::unique_ptr<TZtDynamicSQLDescriptor>(NewObject<TZtDynamicSQLDescriptor>(Context()));
    if (!d->Open(kRollSql, toReadOnly)) return nullptr;
    return d;
  }
  // Takes over the iterator, so a caller may pass NewObject directly and must not use the pointer
  // again. Names does the same.
  Integer Count(TZtCustomDescriptorIterator* it) {
    std::unique_ptr<TZtCustomDescriptorIterator> own(it);
    return own->Count();
  }
  // The names the iterator lists, joined.
  std::string Names(TZtCustomDescriptorIterator* it) {
    std::unique_ptr<TZtCustomDescriptorIterator> own(it);
    std::string out;
    for (Integer i = 0; i < own->Count(); ++i) out += U8(own->Names()->Strings(i)) + " ";
    return out;
  }
  // A new descriptor is opened each time, so the answer comes from the repository and not from the
  // roll object under test.
  bool RollStored() { return MakeRoll(Context())->Open(kRollId, toReadOnly); }

  THostFixtureBase fHost;
};

TEST_F(DefRollRepositoryTest, WithoutLinkedIdsOnlyTheRollIsStoredAndDeleted) {
  auto roll = NewRoll(TGUID{}, TGUID{});
  roll->Flush();
  EXPECT_TRUE(RollStored());
  EXPECT_EQ(StoredSQL(), nullptr);
  EXPECT_EQ(Names(NewObject<TZtProgPointIterator>(Context())).find(U8(ZRLGuid::NullPacked())), std::string::npos);
  EXPECT_TRUE(roll->Delete());
  EXPECT_FALSE(RollStored());
  // The first call removed the key, so a second one finds nothing and says so with false.
  EXPECT_FALSE(roll->Delete());
}

TEST_F(DefRollRepositoryTest, StoringCompletesTheDynamicSqlOnceAndKeepsUserEdits) {
  auto roll = NewRoll(kRollSql, TGUID{});
  roll->Flush();
  // No program point; the relation lies under the null program point.
  EXPECT_EQ(Names(NewObject<TZtProgPointIterator>(Context())), U8(ZRLGuid::NullPacked()) + " ");
  EXPECT_EQ(Count(NewObject<TZtProgPointRelationsIterator>(Context(), TGUID{})), 1);
  auto d = StoredSQL();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, u"Firmy SQL");
  ASSERT_EQ(d->DataSetCount(), 1);
  const TZtDynamicSQLDatasetDesc* main = d->GetDataSets(0);
  EXPECT_EQ(main->Name, u"MAIN");
  EXPECT_EQ(main->SQL, u"SELECT {LIMIT} {FIELDS} FROM DefRollData A\r\n{JOIN}\r\n{WHERE}\r\n{ORDERBY}");
  EXPECT_EQ(main->DisplayLabel, u"Firmy");
  ASSERT_EQ(main->AliasCount(), 1);
  EXPECT_EQ(main->GetAliases(0)->CLSID, ZRLGuid::Pack(kRollClass));
  ASSERT_EQ(d->ConditionCount(), 5);
  std::vector<String> ids;
  for (Integer i = 0; i < 5; ++i) ids.push_back(d->GetConditions(i)->ID);
  EXPECT_EQ(ids, (std::vector<String>{u"ID", u"Code", u"Name", u"Hidden", u"CLSID"}));
  EXPECT_EQ(d->GetCondition(u"ID")->Params()->Text(), u"CLASSID=" + ZRLGuid::Pack(kRollClass) + u"\r\n");
  const TZtDynamicSQLConditionDesc* clsid = d->GetCondition(u"CLSID");
  EXPECT_EQ(clsid->DataType, ctSpecial);
  EXPECT_EQ(clsid->SpecialSubtype, 1);
  EXPECT_EQ(clsid->Caption, u"Třída objektu");
  ASSERT_NE(clsid->GetKindParams(ckSingle), nullptr);
  EXPECT_EQ(clsid->GetKindParams(ckSingle)->SQL()->Text(), u"{ALIAS}.CLSID = {:VALUE}\r\n");
  ASSERT_EQ(d->KeyCount(), 2);
  EXPECT_EQ(d->GetKey(u"Name", 0)->DisplayLabel, u"Názov");

  // The user edits the dynamic SQL: a changed condition, a key "Code" moved
  // to dataset 1.
  {
    // The edit goes through a descriptor of its own, so the roll has to find it in the repository
    // at its next flush. The pointer comes from the iterator and is used only while that lives,
    // which is why Flush stands inside the block.
    std::unique_ptr<TZtDynamicSQLIterator> it(NewObject<TZtDynamicSQLIterator>(Context()));
    TZtDynamicSQLDescriptor* edit = it->NewSQL(kRollSql);
    edit->GetCondition(u"Code")->Caption = u"Moje";
    edit->GetKey(u"Code", 0)->DataSet = 1;
    edit->Flush();
  }
  roll->DynSQLName = u"Nové meno";
  roll->Flush();
  // The assignment frees the descriptor read before, so `main` and `clsid`, which point into it,
  // must not be used from here on.
  d = StoredSQL();
  EXPECT_EQ(d->Name, u"Nové meno");
  EXPECT_EQ(d->DataSetCount(), 1);
  EXPECT_EQ(d->ConditionCount(), 5);
  EXPECT_EQ(d->GetCondition(u"Code")->Caption, u"Moje");
  // Keys are matched by name and dataset. With Code moved to dataset 1, the flush finds no Code
  // for dataset 0 and adds one, so 2 + 1 = 3. The five conditions are all still there, so none is
  // added and the edited caption stays.
  EXPECT_EQ(d->KeyCount(), 3) << "a second Code key for dataset 0";
  EXPECT_NE(d->GetKey(u"Code", 0), nullptr);
  // Deleting takes the relation and the dynamic SQL along.
  EXPECT_TRUE(roll->Delete());
  EXPECT_EQ(StoredSQL(), nullptr);
  EXPECT_EQ(Count(NewObject<TZtProgPointRelationsIterator>(Context(), TGUID{})), 0);
}

TEST_F(DefRollRepositoryTest, DeleteRemovesTheLinkedObjectsThenItself) {
  auto roll = NewRoll(kRollSql, kRollPoint);
  roll->Flush();
  EXPECT_EQ(CFxDynSql::GetProgPointName(Context(), kRollPoint), u"Firmy bod");
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(Context(), kRollSql), ZRLGuid::Pack(kRollPoint));
  // With a program point given, the relation lies under that point, so the null point has none,
  // unlike in the test above.
  EXPECT_EQ(Count(NewObject<TZtProgPointRelationsIterator>(Context(), TGUID{})), 0);
  EXPECT_TRUE(roll->Delete());
  EXPECT_FALSE(RollStored());
  EXPECT_EQ(StoredSQL(), nullptr);
  EXPECT_EQ(Names(NewObject<TZtProgPointIterator>(Context())).find(U8(ZRLGuid::Pack(kRollPoint))), std::string::npos);
  EXPECT_EQ(Count(NewObject<TZtProgPointRelationsIterator>(Context(), kRollPoint)), 0);
}

}  // namespace
