// Entity queries from dotted paths, nested loads of an entity with its
// linked entities in one round trip (against the host stand-in, across the
// wire), the client's cache of received entities, and the user's
// identifier from the company cache.
#include "base/lib/Core/uBusObjX.h"

#include <map>

#include "BusinessObjectStubs.h"
#include "EntityTestSupport.h"
#include "base/lib/Core/iStructureManagerACe.h"
#include "base/lib/Core/uObjects.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt::entitytest {
namespace {

// The ids of the business classes. They differ from the persist ids, such as kOrderPersist, under
// which the entities are stored, and the queries carry both.
constexpr TGUID kOrderClass = TGUID::Parse("{B0000000-0000-0000-0000-00000000000A}");
constexpr TGUID kFirmClass = TGUID::Parse("{B0000000-0000-0000-0000-00000000000B}");
constexpr TGUID kAddressClass = TGUID::Parse("{B0000000-0000-0000-0000-00000000000C}");

// The dummy object of one entity class.
class TXEntityClass : public botest::TStubBusinessObject, public virtual IZtBusinessObjectPersistence {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtBusinessObjectPersistence)
  explicit TXEntityClass(const TGUID& persist) : Persist(persist) {}
  // Records each id it is asked with, even when no further loads are set, so the tests can see
  // under which id a nested class was asked.
  TVec<TOp<TEntityProc>> GetLoadOps(const String& objId) override {
    LoadIds.push_back(objId);
    return LoadOps ? LoadOps(objId) : TVec<TOp<TEntityProc>>();
  }
  // When false, the query builder must leave links to this class out of the tree.
  bool CanLoadNested() override { return Nested; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  TGUID GetPersistClassId() override { return Persist; }

  TGUID Persist;
  bool Nested = true;
  // Optional further loads of the class. Left empty, the class adds nothing to the load of its
  // entity.
  std::function<TVec<TOp<TEntityProc>>(const String&)> LoadOps;
  std::vector<String> LoadIds;
};

struct TXGuidLess {
  // Orders by the text form, which gives the map a consistent order without relying on a
  // comparison of TGUID itself.
  bool operator()(const TGUID& a, const TGUID& b) const { return a.ToString() < b.ToString(); }
};

class TXEntitySpace : public botest::TStubObjectSpace {
 public:
  using botest::TStubObjectSpace::GetDummyObject;
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    const auto it = Classes.find(clsid);
    // An unknown class is a mistake in the test setup, so it is reported at once instead of giving
    // null.
    if (it == Classes.end()) botest::Unexpected(u"GetDummyObject of an unknown class");
    return IPtr<IZtBusinessObject>(it->second);
  }
  // The map keeps the object alive, so the reference stays valid until the same class id is added
  // again or the space goes away.
  TXEntityClass& Add(const TGUID& clsid, const TGUID& persist) {
    IPtr<TXEntityClass> c(NewObject<TXEntityClass>(persist));
    Classes[clsid] = c;
    return *c;
  }
  std::map<TGUID, IPtr<TXEntityClass>, TXGuidLess> Classes;
};

// By default the field is a persistent link, the combination that a query can follow. Other kinds
// make fields that must be left out.
TZtBusinessFieldDescRecord LinkField(Integer code, const char16_t* name, const TGUID& target,
                                     TZtBusinessFieldKinds kinds = {fkPersistent, fkObjectLink}) {
  TZtBusinessFieldDescRecord f;
  f.Code = code;
  f.Name = name;
  f.DataType = dtString;
  f.Kind = kinds;
  f.CLSID = target;
  return f;
}

class EntityLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test may have left on this thread; TearDown does the same for the
    // next one.
    Run::ClearThreadState();
    fSpace = IPtr<TXEntitySpace>(NewObject<TXEntitySpace>());
    fSpace->Add(kOrderClass, kOrderPersist);
    fSpace->Add(kFirmClass, kFirmPersist);
    fSpace->Add(kAddressClass, kAddressPersist);
    // The structures live in a shared manager and not in the fixture, so they are registered
    // before each test and removed in TearDown.
    StructureManager::Write([](IZtStructureManager* m) {
      const IPtr<IZtStructureDefinition> order = m->GetStructureAs<IZtStructureDefinition>(kOrderClass);
      // Together with the firm's Address below, this gives the two-level chain from order to firm
      // to address that the tests follow.
      order->RegisterField(LinkField(1, u"Firm", kFirmClass));
      order->RegisterField(LinkField(2, u"Number", TGUID(), {fkPersistent}));
      // A link that is not persistent.
      order->RegisterField(LinkField(3, u"Memo", kFirmClass, {fkObjectLink}));
      const IPtr<IZtStructureDefinition> firm = m->GetStructureAs<IZtStructureDefinition>(kFirmClass);
      firm->RegisterField(LinkField(1, u"Address", kAddressClass));
      firm->RegisterField(LinkField(2, u"Name", TGUID(), {fkPersistent}));
    });
  }
  void TearDown() override {
    // Without this the next SetUp would register the same fields into structures that already hold
    // them.
    StructureManager::Write([](IZtStructureManager* m) {
      for (const TGUID& c : {kOrderClass, kFirmClass, kAddressClass})
        IntfCast<IZtStructureManagerService>(m)->RemoveStructure(c);
    });
    Run::ClearThreadState();
  }
  template <class T>
  T Do(const TOp<T>& op) {
    return Run::Op<T>(h.f.Context().get(), fConnection, op);
  }
  static String Column(const IPtr<IEntityValues>& v, const char16_t* column) {
    // The entity must be non-null, so the tests assert a link before they read a column from it.
    TZtRowBuffer* row = v->GetBuffer()->Get();
    return row->GetDataAsString(row->Structure()->FindField(column));
  }
  // The one linked entity of a field, or nil when it is Nothing.
  static IPtr<IEntityValues> Link(const IPtr<IEntityValues>& v, const String& name) {
    for (const TEntityValuesField& f : v->GetFields())
      if (f.fName == name) return f.fValues.GetIsJust() ? f.fValues.fValue : nullptr;
    ADD_FAILURE() << "no field " << U8(name);
    return nullptr;
  }
  // Keeps the order of the query's fields, so the tests also check how the paths were sorted.
  static std::vector<String> Names(IEntityQuery* q) {
    std::vector<String> out;
    for (const TEntityQueryField& f : q->GetFields()) out.push_back(f.fName);
    return out;
  }

  TEntityHost h;
  const TMaybe<TSessionConnectionItem> fConnection = Connection();
  IPtr<TXEntitySpace> fSpace;
};

TEST_F(EntityLoads, PathsBecomeAQueryTree) {
  // The last part of a path names a column and creates no node. Number therefore adds nothing, and
  // the two paths through Firm share one node.
  const IPtr<IEntityQuery> q =
      EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Firm.Name", u"Firm.Address.City", u"Number"});
  EXPECT_EQ(q->GetClassId(), kOrderClass);
  EXPECT_EQ(q->GetPersistClassId(), kOrderPersist);
  ASSERT_EQ(Names(q.get()), std::vector<String>{u"Firm"});
  const IPtr<IEntityQuery> firm = q->GetFields()[0].fQuery;
  EXPECT_EQ(firm->GetPersistClassId(), kFirmPersist);
  ASSERT_EQ(Names(firm.get()), std::vector<String>{u"Address"});
  // City ends its path, so the address node is a leaf.
  EXPECT_EQ(firm->GetFields()[0].fQuery->GetFields().GetCount(), 0);

  // Sorted by code unit, capital letters first: "Number" parts the two.
  EXPECT_EQ(Names(EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Firm.City", u"Number", u"firm.Name"}).get()),
            (std::vector<String>{u"Firm", u"firm"}));
  // Here the two spellings are neighbours. The comparison ignores case, so they join, and the
  // first spelling gives the name.
  EXPECT_EQ(Names(EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Firm.City", u"firm.Name"}).get()),
            std::vector<String>{u"Firm"});
  // Not a persistent link, not a link, not a field: left out.
  EXPECT_TRUE(Names(EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Memo.Name", u"Number.X", u"None.Y"}).get())
                  .empty());
  // The address class now refuses nested loading. Its node disappears, but the firm above it must
  // stay.
  fSpace->Classes[kAddressClass]->Nested = false;
  const IPtr<IEntityQuery> withoutAddress =
      EntityQuery::Prepare(fSpace.get(), kOrderClass, TVec<String>::FromArray({String(u"Firm.Address.City")}));
  EXPECT_TRUE(Names(withoutAddress->GetFields()[0].fQuery.get()).empty());
}

TEST_F(EntityLoads, AnEntityWithItsLinksLoadsInOneRoundTrip) {
  std::vector<Integer> counted;
  // The order's own further load counts the addresses. Its result is a procedure, so the count is
  // stored when that procedure runs and not when the data arrive.
  fSpace->Classes[kOrderClass]->LoadOps = [&](const String&) {
    return TVec<TOp<TEntityProc>>::FromArray({Op::Map(Op::EntityCount(kAddressPersist), [&counted](Integer n) {
      return TEntityProc([&counted, n](IEntity*) { counted.push_back(n); });
    })});
  };
  const IPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Firm.Address.City"});
  // Recording covers the load alone, so the counts below are not mixed with other calls.
  h.f.Host().SetRecording(true);
  const IPtr<IEntityValues> order = Do(Op::LoadEntity(fSpace.get(), q.get(), u"O000000001"));
  // The single call is the nested command: order, firm, address and the further count travel
  // together.
  EXPECT_EQ(h.f.Host().CountCalls(u"Service.Execute"), 1);
  EXPECT_EQ(h.f.Host().CountCalls(u"Service.Execute TNestedCmd"), 1);
  h.f.Host().SetRecording(false);

  EXPECT_EQ(order->GetObjId(), u"O000000001");
  const IPtr<IEntityValues> firm = Link(order, u"Firm");
  ASSERT_TRUE(firm);
  EXPECT_EQ(Column(firm, u"NAME"), u"Alfa");
  const IPtr<IEntityValues> address = Link(firm, u"Address");
  ASSERT_TRUE(address);
  EXPECT_EQ(Column(address, u"CITY"), u"Nitra");
  // The firm's id is not known while the command is being built, so its class is asked with a
  // placeholder made of the parent's id and the field name.
  EXPECT_EQ(fSpace->Classes[kFirmClass]->LoadIds, std::vector<String>{u"O000000001.Firm"});
  // One level down, the parent's part of the placeholder is the field name Firm and not the whole
  // path from the order.
  EXPECT_EQ(fSpace->Classes[kAddressClass]->LoadIds, std::vector<String>{u"Firm.Address"});
  // Running the procedures is left to the caller. Null is acceptable here because this procedure
  // ignores its entity.
  order->GetAfterLoad()(nullptr);
  EXPECT_EQ(counted, std::vector<Integer>{1}) << "the class's own further load came along";

  // Empty links and missing rows give Nothing; a missing top entity 1107.
  fSpace->Classes[kOrderClass]->LoadOps = nullptr;
  // This order has a firm, whose address is Nothing. The inner Link must give a firm, or the outer
  // one would have nothing to read.
  EXPECT_FALSE(Link(Link(Do(Op::LoadEntity(fSpace.get(), q.get(), u"O000000003")), u"Firm"), u"Address"));
  EXPECT_FALSE(Link(Do(Op::LoadEntity(fSpace.get(), q.get(), u"O000000004")), u"Firm"));
  String message;
  // Links may be missing, but the entity that was asked for may not: its absence raises an error
  // instead of giving null.
  EXPECT_EQ(ZtErrorCodeOf([&] { Do(Op::LoadEntity(fSpace.get(), q.get(), u"O000000099")); }, &message), 1107);
  EXPECT_EQ(message, u"Objekt sa nenašiel. PersistCLSID: " + ZRLGuid::Pack(kOrderPersist) + u", OID: O000000099");

  // Without fields or further loads: a plain load.
  h.f.Host().SetRecording(true);
  // With nothing to nest, the load must use the simple command and not a nested one with a single
  // part.
  const IPtr<IEntityQuery> plain = EntityQuery::New(kOrderClass, kOrderPersist, {});
  EXPECT_EQ(Column(Do(Op::LoadEntity(fSpace.get(), plain.get(), u"O000000002")), u"NUMBER"), u"2");
  EXPECT_EQ(h.f.Host().CountCalls(u"Service.Execute TLoadEntityCmd"), 1);
  h.f.Host().SetRecording(false);
}

TEST_F(EntityLoads, ACacheTakesRepeatedEntitiesOnceFromTheServer) {
  const IPtr<IEntityQuery> q = EntityQuery::Prepare(fSpace.get(), kOrderClass, {u"Firm.Address.City"});
  // The cache is an ordinary dictionary from a text key to the received entity, and both loads
  // below must be given the same one.
  const IPtr<IZtEntityCache> cache = CFxDictionaryFactory<String, IPtr<IEntityValues>>::New();
  h.f.Host().SetRecording(true);
  // Both orders go out in one batch, so the cache is still empty when the second is requested. The
  // repeated firm has to be recognised while the batch is being processed.
  const TVec<IPtr<IEntityValues>> orders = Run::Ops<IPtr<IEntityValues>>(
      h.f.Context().get(), fConnection,
      TVec<TOp<IPtr<IEntityValues>>>::FromArray({Op::LoadEntity(fSpace.get(), q.get(), u"O000000001", cache.get()),
                                                 Op::LoadEntity(fSpace.get(), q.get(), u"O000000002", cache.get())}));
  EXPECT_EQ(h.f.Host().CountCalls(u"Service.Execute TBatchCmd"), 1);
  // Without sharing there would be 6 loads, three for each order. The firm and address of the
  // second order are saved.
  EXPECT_EQ(h.f.Host().CountCalls(u"SQL.Load"), 4) << "two orders, the firm and its address once";
  h.f.Host().SetRecording(false);
  ASSERT_EQ(orders.GetCount(), 2);
  const IPtr<IEntityValues> firm1 = Link(orders[0], u"Firm"), firm2 = Link(orders[1], u"Firm");
  ASSERT_TRUE(firm1);
  // The pointers are compared, not the contents: both orders must hold the same object.
  EXPECT_EQ(firm1.get(), firm2.get()) << "the second occurrence came as a reference";
  // Two orders, one firm and one address.
  EXPECT_EQ(cache->GetCount(), 4);
  // The key is the packed persist id followed directly by the object id, so equal object ids of
  // different classes do not collide.
  EXPECT_TRUE(cache->ContainsKey(ZRLGuid::Pack(kFirmPersist) + u"F000000001"));
}

TEST(EntityLoadProcs, JoinedProceduresRunInOrder) {
  std::vector<int> order;
  const TEntityProc joined = JoinEntityProcs(TVec<TEntityProc>::FromArray(
      {TEntityProc([&](IEntity*) { order.push_back(1); }), TEntityProc([&](IEntity*) { order.push_back(2); })}));
  joined(nullptr);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Joining nothing must still give a procedure that can be called; an empty function would throw
  // here.
  JoinEntityProcs(TVec<TEntityProc>())(nullptr);
}

TEST(UserIDFromCompanyCache, TheFallbackIsASettingAndItsUseIsLogged) {
  // The setting is global to the process, so it is saved here and put back below.
  const String saved = ZtFrameworkConfig.FallbackUserID;
  EXPECT_EQ(saved, u"SUPER00000");
  ZtFrameworkConfig.FallbackUserID = u"ADMIN00001";
  // The log's switch, level and targets are shared too and are restored together with the setting.
  const bool enabled = LogSysLog->GetEnabled();
  const TZtLogLevel level = LogSysLog->GetLevel();
  const TZtLogTargets targets = LogSysLog->Targets();
  LogSysLog->SetEnabled(true);
  LogSysLog->SetLevel(logDebug);
  // Sends the messages to memory, where the monitor can read them back.
  LogSysLog->SetTargets(ZtLogTarget(ltMemory));
  TZtMonitor* monitor = ZtMonitorList()->Get();
  // Drops older messages, so that the text found below must come from this call.
  monitor->Clear();
  // With no object space there is no company cache to ask, which forces the fallback.
  const String id = ZtUserIDFromCompanyCache(nullptr);
  // Taken for the current thread, and before the former log targets return.
  const String logged = ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId());
  LogSysLog->SetEnabled(enabled);
  LogSysLog->SetLevel(level);
  LogSysLog->SetTargets(targets);
  ZtFrameworkConfig.FallbackUserID = saved;
  // The changed setting must be used, not the default SUPER00000 that was checked at the start.
  EXPECT_EQ(id, u"ADMIN00001");
  EXPECT_NE(logged.find(u"fallback identifier ADMIN00001"), String::npos) << U8(logged);
}

}  // namespace
}  // namespace zt::entitytest
