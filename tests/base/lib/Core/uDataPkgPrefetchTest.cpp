// A page of package items loads the values of all its objects in one
// backend run (against the host stand-in, across the wire).
#include <gtest/gtest.h>

#include "BusinessObjectStubs.h"
#include "EntityTestSupport.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/uBusObjX.h"
#include "base/lib/Core/uDataPkg.h"
#include "platform/db/DbDataSet.h"

namespace zt::entitytest {
namespace {

// The monikers report this class and the object space expects to be asked for it; if the two
// differ, GetDummyObject records a test failure.
constexpr TGUID kPfFirmClass = TGUID::Parse("{B0000000-0000-0000-0000-0000000000F1}");

// The dummy object of the firms: loads through the FIRMS definition.
class TPfFirmClass : public botest::TStubBusinessObject, public virtual IZtBusinessObjectPersistence {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtBusinessObjectPersistence)
  TVec<TOp<TEntityProc>> GetLoadOps(const String&) override { return TVec<TOp<TEntityProc>>(); }
  bool CanLoadNested() override { return true; }
  // The dummy has no object space of its own; the one in use here reaches the collection through
  // its data set.
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  TGUID GetPersistClassId() override { return kFirmPersist; }
};

class TPfConnection : public TInterfacedObject, public virtual IConnectionItem {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IConnectionItem)
  IPtr<IZtClientInfo> GetClientInfo() override { return nullptr; }
  String GetLoginUserName() override { return u"tester"; }
  // Passes on the host's current session connection, so the batch runs over the same connection as
  // the host.
  TSessionConnectionItem GetSessionConnectionItem() override { return Connection().fValue; }
};

// The object space of the host's context.
class TPfSpace : public botest::TStubObjectSpace {
 public:
  using botest::TStubObjectSpace::GetDummyObject;
  // Empty until SetUp copies the host's context into it, so the space is not ready for a load
  // before that.
  IPtr<IZtApplicationContext> Context;
  IPtr<TPfFirmClass> Firm{NewObject<TPfFirmClass>()};
  IPtr<IZtApplicationContext> GetAppContext() override { return Context; }
  IPtr<IConnectionItem> GetConnection() override { return IPtr<IConnectionItem>(NewObject<TPfConnection>()); }
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    // Checks the class but returns the same dummy in either case, so a wrong class shows as a
    // failure and not as a crash.
    EXPECT_EQ(clsid, kPfFirmClass);
    return IPtr<IZtBusinessObject>(Firm.get());
  }
};

class TPfMoniker : public botest::TStubMoniker {
 public:
  explicit TPfMoniker(String oid) : Oid(std::move(oid)) {}
  String Oid;
  IPtr<IEntityValues> Values;
  // Counts the calls apart from the stored value, so a test can show that nothing was assigned,
  // not even null.
  Integer Sets = 0;
  TGUID GetCLSID() override { return kPfFirmClass; }
  String GetOID() override { return Oid; }
  // Reports itself unbound, so its values have to come from the prefetch and not from an object it
  // already has.
  bool GetBinded() override { return false; }
  IPtr<IEntityValues> GetEntityValues() override { return Values; }
  void SetEntityValues(IEntityValues* values) override {
    Values = values;
    ++Sets;
  }
};

class TPfItem : public TZtMonikerData {
 public:
  explicit TPfItem(const char16_t* oid) : Moniker(NewObject<TPfMoniker>(oid)) {}
  // The item shares ownership of its moniker, so a test can read Values after the prefetch through
  // the same pointer.
  IPtr<TPfMoniker> Moniker;
  String GetKey() override { return Moniker->Oid; }
  IPtr<IZtBusinessMoniker> GetMoniker() override { return IPtr<IZtBusinessMoniker>(Moniker.get()); }
  String GetMonikerOID() override { return Moniker->Oid; }
  bool HasMoniker() override { return true; }
};

// The collection is built with this data set and gets nothing else from the test, so this is its
// way to the object space.
class TPfDataSet : public vcl::TDataSet, public virtual IZtObjectSpaceKeeper {
 public:
  ZT_INTERFACE_TABLE(vcl::TDataSet, IZtObjectSpaceKeeper)
  IPtr<IZtObjectSpace> Space;
  IPtr<IZtObjectSpace> GetObjectSpace() override { return Space; }
};

// Makes DoPrefetch callable from the tests, which hand it a page directly instead of going through
// Prefetch and its position logic.
class TPfCollection : public TZtCustPackageDataCollection {
 public:
  using TZtCustPackageDataCollection::TZtCustPackageDataCollection;
  using TZtCustPackageDataCollection::DoPrefetch;
};

class PackagePrefetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run state belongs to the thread, so it is cleared before and after each test to keep one
    // test from affecting the next.
    Run::ClearThreadState();
    fSpace->Context = h.f.Context();
    fDataSet.Space = IPtr<IZtObjectSpace>(fSpace.get());
    auto* name = new vcl::TStringField(&fDataSet);
    // The same name that Name() looks up later in the loaded row.
    name->SetFieldName(u"NAME");
    name->SetDataSet(&fDataSet);
  }
  void TearDown() override { Run::ClearThreadState(); }
  static String Name(const IPtr<IEntityValues>& v) {
    TZtRowBuffer* row = v->GetBuffer()->Get();
    return row->GetDataAsString(row->Structure()->FindField(u"NAME"));
  }

  TEntityHost h;
  IPtr<TPfSpace> fSpace{NewObject<TPfSpace>()};
  TPfDataSet fDataSet;
};

TEST_F(PackagePrefetch, APageLoadsInOneRunAndEveryMonikerGetsItsValues) {
  IPtr<TPfCollection> collection(NewObject<TPfCollection>(&fDataSet));
  // a and c name the same object through separate monikers, so the page has three items but two
  // distinct objects.
  TPfItem a(u"F000000002"), b(u"F000000001"), c(u"F000000002");
  // Recording is on around this one prefetch, so the count of batch commands covers nothing else.
  h.f.Host().SetRecording(true);
  collection->DoPrefetch({&a, &b, &c});
  EXPECT_EQ(h.f.Host().CountCalls(u"Service.Execute TBatchCmd"), 1);
  h.f.Host().SetRecording(false);
  ASSERT_TRUE(a.Moniker->Values);
  ASSERT_TRUE(b.Moniker->Values);
  EXPECT_EQ(Name(a.Moniker->Values), u"Beta");
  EXPECT_EQ(Name(b.Moniker->Values), u"Alfa");
  // The repeated object must not be dropped for its second moniker: c gets "Beta" just as a does.
  ASSERT_TRUE(c.Moniker->Values);
  EXPECT_EQ(Name(c.Moniker->Values), u"Beta");

  // A missing object fails the whole batch: nobody gets values.
  TPfItem d(u"F000000001"), missing(u"F000000099");
  // d names an object that loaded above, yet it gets no values here: they are handed out after the
  // whole batch has succeeded.
  EXPECT_EQ(ZtErrorCodeOf([&] { collection->DoPrefetch({&d, &missing}); }), 1107);
  EXPECT_EQ(d.Moniker->Sets, 0);
  // An empty page is a mistake of the caller and ends in an assertion, so check for items before
  // calling.
  EXPECT_NE(U8(::AssertionText([&] { collection->DoPrefetch({}); })), "(no assertion)");
}

}  // namespace
}  // namespace zt::entitytest
