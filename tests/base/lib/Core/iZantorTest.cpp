// The context helpers of the core interface unit over stand-in host
// contexts and caches, and the JWT access records.
#include <gtest/gtest.h>

#include <vector>

#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uBusObjX.h"
#include "base/lib/Core/iScriptEngine.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iSecureX.h"

namespace {

using namespace zt;

// A host context that remembers its level and the marks it was given.
class THostContext : public TInterfacedObject,
                     public virtual IZtContext,
                     public virtual IZtHostContextMark {
 public:
  explicit THostContext(TZtContextLevel level) : Level(level) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtContext, IZtHostContextMark)
  IPtr<IZtContext> Clone(TZtContextLevel level) override {
    ++Clones;
    LastClone = NewObject<THostContext>(level);
    return IPtr<IZtContext>(LastClone);
  }
  void Mark(const TGUID& mark) override { Marks.push_back(mark); }
  // The tests look only at cloning, marking and the level, so the rest of the interface answers
  // null.
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return nullptr; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }

  TZtContextLevel Level;
  Integer Clones = 0;
  // Not owned: it stays valid only while the caller keeps the reference that Clone returned.
  THostContext* LastClone = nullptr;
  std::vector<TGUID> Marks;
};

// A context whose clones cannot be marked.
class TPlainContext : public TInterfacedObject, public virtual IZtContext {
 public:
  // The table leaves out IZtHostContextMark, so asking a clone for that interface fails.
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtContext)
  IPtr<IZtContext> Clone(TZtContextLevel) override {
    return IPtr<IZtContext>(NewObject<TPlainContext>());
  }
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return nullptr; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }
};

TEST(ZtModalFormContext, ClonesAtTheCompanyLevelAndMarksTheClone) {
  // The raw pointer serves to read the counters; the reference on the next line owns the object.
  THostContext* host = NewObject<THostContext>(clCentral);
  IPtr<IZtContext> context(host);
  IPtr<IZtContext> modal = ZtModalFormContext(context.get());
  EXPECT_EQ(host->Clones, 1);
  // Both sides are compared as IZtContext pointers, since the class has several bases and the
  // address of the whole object may differ from that of one base.
  ASSERT_EQ(static_cast<IZtContext*>(host->LastClone), modal.get());
  // The host itself is at clCentral, so clCompany shows that the helper picks the level and does
  // not inherit it.
  EXPECT_EQ(host->LastClone->Level, clCompany);
  ASSERT_EQ(host->LastClone->Marks.size(), 1u);
  EXPECT_EQ(host->LastClone->Marks[0], TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}"));
  EXPECT_TRUE(host->Marks.empty());  // the original is left alone
}

TEST(ZtModalFormContext, NeedsAContextAndAMarkableClone) {
  EXPECT_THROW(ZtModalFormContext(nullptr), EAssertionFailed);
  IPtr<IZtContext> plain(NewObject<TPlainContext>());
  // Cloning works for this context, but the clone cannot take the mark; the helper raises and does
  // not hand out an unmarked context.
  EXPECT_THROW(ZtModalFormContext(plain.get()), EIntfCastError);
}

// The cache operations these tests do not use.
template <class ICache>
struct TCacheRest;
// The template is specialised per cache interface because their operations differ. CreateContext
// stays pure here, so the classes below have to supply it.
template <>
struct TCacheRest<IZtCompanyCache> : public virtual IZtCompanyCache {
  String GetLoginID() override { return String(); }
  // The ID that the user test at the end expects back from a company cache.
  String GetUserID() override { return u"USER000001"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadProperties(const String&, TZtParameters*) override {}
  void SaveProperties(const String&, TZtParameters*) override {}
  void LoadPropertiesForCompany(const String&, TZtParameters*) override {}
  void SavePropertiesForCompany(const String&, TZtParameters*) override {}
};
template <>
struct TCacheRest<IZtCentralCache> : public virtual IZtCentralCache {
  IPtr<IZtSecurityDefinitionManager> GetSecurityDefinitionManager() override { return nullptr; }
  IPtr<IZtSecurityManager> GetSecurityManager() override { return nullptr; }
  IPtr<IZtScriptingEngine> GetScriptEngine() override { return nullptr; }
};

// Caches that make a context of their own level.
template <class ICache, TZtContextLevel Level>
class TCache : public TInterfacedObject, public TCacheRest<ICache> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, ICache)
  IPtr<IZtContext> CreateContext() override {
    return IPtr<IZtContext>(NewObject<THostContext>(Level));
  }
};

// A cache answering both: the company side wins.
class TBothCache : public TInterfacedObject,
                   public TCacheRest<IZtCompanyCache>,
                   public TCacheRest<IZtCentralCache> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtCompanyCache, IZtCentralCache)
  IPtr<IZtContext> CreateContext() override {
    // One override serves both interfaces, as both declare CreateContext with the same signature.
    return IPtr<IZtContext>(NewObject<THostContext>(clCompany));
  }
};

// The context must be a THostContext, as the caches above create; the result of the cast is used
// directly.
TZtContextLevel LevelOf(const IPtr<IZtContext>& context) {
  return dynamic_cast<THostContext*>(context.get())->Level;
}

TEST(ZtContextFromCache, AsksTheCompanyCacheThenTheCentralOne) {
  // Each object is handed over as a plain IInterface, so the function has to find out by asking
  // which kind of cache it was given.
  IPtr<IInterface> company(
      static_cast<IZtCompanyCache*>(NewObject<TCache<IZtCompanyCache, clCompany>>()));
  IPtr<IInterface> central(
      static_cast<IZtCentralCache*>(NewObject<TCache<IZtCentralCache, clCentral>>()));
  IPtr<IInterface> both(static_cast<IZtCompanyCache*>(NewObject<TBothCache>()));
  IPtr<IInterface> neither(static_cast<IZtContext*>(NewObject<TPlainContext>()));
  EXPECT_EQ(LevelOf(ZtContextFromCache(company.get())), clCompany);
  EXPECT_EQ(LevelOf(ZtContextFromCache(central.get())), clCentral);
  EXPECT_EQ(LevelOf(ZtContextFromCache(both.get())), clCompany);
  // An object that is no cache gives an empty context and not an exception, the same answer as for
  // null.
  EXPECT_FALSE(ZtContextFromCache(neither.get()));
  EXPECT_FALSE(ZtContextFromCache(nullptr));
}

TEST(JWTAccessData, RefreshPartIsOptional) {
  const TJWTAccessData both(u"access", 300, u"refresh", 3600);
  EXPECT_EQ(both.fAccess, TJWTExpirationData(u"access", 300));
  ASSERT_TRUE(both.fRefresh.GetIsJust());
  EXPECT_EQ(both.fRefresh.GetValue(), TJWTExpirationData(u"refresh", 3600));

  // Without the second pair fRefresh is Nothing, yet GetValue does not raise: it gives a default
  // record with an empty token and an expiration of 0.
  const TJWTAccessData accessOnly(u"access", 300);
  EXPECT_EQ(accessOnly.fAccess.fToken, u"access");
  EXPECT_TRUE(accessOnly.fRefresh.GetIsNothing());
  EXPECT_EQ(accessOnly.fRefresh.GetValue().fToken, u"");
  EXPECT_EQ(accessOnly.fRefresh.GetValue().fExpiration, 0);
}

TEST(ZtUserIDFromCompanyCache, TheCompanyCachesUserOrTheSuperUser) {
  IPtr<IInterface> company(static_cast<IZtCompanyCache*>(NewObject<TCache<IZtCompanyCache, clCompany>>()));
  EXPECT_EQ(ZtUserIDFromCompanyCache(company.get()), u"USER000001");
  // The central cache interface offers no user ID, so this case falls back to the same fixed ID as
  // null does.
  IPtr<IInterface> central(static_cast<IZtCentralCache*>(NewObject<TCache<IZtCentralCache, clCentral>>()));
  EXPECT_EQ(ZtUserIDFromCompanyCache(central.get()), u"SUPER00000");
  EXPECT_EQ(ZtUserIDFromCompanyCache(nullptr), u"SUPER00000");
}

}  // namespace
