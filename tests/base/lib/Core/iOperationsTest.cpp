/*
 * Checks the table of named operations and the decision whether a user may perform one at a
 * security point. The table is process-wide: InitializeOperations fills it, ZtStoreOperationName
 * changes it and FinalizeOperations drops it, so tests that alter it rebuild it afterwards. A
 * decision goes from the point's definition to the index of the operation, then to the rights
 * checker with a bit mask, and last to an event script if scripting is on. The fakes of the
 * security host stand in for these services and record what they were asked.
 */
#include "base/lib/Core/iOperations.h"

#include <gtest/gtest.h>

#include <set>

#include "SecurityFakes.h"
#include "base/lib/Core/iTCPComm.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uError.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using namespace securitytest;


const TGUID kCopyList = TGUID::Parse("{C514B726-C989-444B-92BF-7F56C291AE8F}");
const TGUID kPoint = TGUID::Parse("{D0305A86-0353-4D63-ADC5-B7A639142C04}");

// Rows of the fixed-asset group by their position in the table.
constexpr size_t kDnmRow = 5 + 49 + 18 + 89 + 12;
// Positions counted from the conditional row, 173, which gives 176 and 177. Adding or removing a
// row in an earlier group shifts all three, so the sums must follow the table.
constexpr size_t kLastFixedAssetRows[] = {kDnmRow + 3, kDnmRow + 4};

// Refills the process-wide table for one test and restores the build's own
// content afterwards.
struct TFreshTable {
  // The table is already filled when a test starts, so it is dropped first; this discards names
  // that another test may have stored.
  TFreshTable() {
    FinalizeOperations();
    InitializeOperations();
  }
  ~TFreshTable() {
    FinalizeOperations();
    InitializeOperations();
  }
};

// Looks at count, uniqueness and a few names. An id without a name yields the text Nedefinované,
// which is also how the other tests detect a row that was not registered.
TEST(OperationsRegistry, NamesOfTheBuild) {
  TFreshTable table;
  const std::vector<TGUID> ids = ZtAllOperationIds();
  ASSERT_EQ(ids.size(), 275u);
  std::set<String> distinct;
  for (const TGUID& id : ids) distinct.insert(ZRLGuid::Pack(id));
  EXPECT_EQ(distinct.size(), 275u) << "GUIDs must be distinct";
  EXPECT_EQ(U8(ZtLookupOperationName(kCopyList)), "Kopírovať zoznam do schránky / exportovať zoznam");
  EXPECT_EQ(U8(ZtLookupOperationName(TGUID::Parse("{AB5BCECE-839D-492D-B3F8-F4FB32518A85}"))), "Zobraziť");
  EXPECT_EQ(U8(ZtLookupOperationName(TGUID::Parse("{34C9A485-3A17-48EC-9E8F-0C00959A422C}"))),
            "Prijať bank.výpis e-bankingom");
  EXPECT_EQ(U8(ZtLookupOperationName(TGUID())), "Nedefinované");
  EXPECT_EQ(U8(ZtLookupOperationName(ids.back())), "Synchronizovať pracovníkov");
  // Every row of this (Slovak, not K1) build is named, except the row of
  // the Czech and Swiss localisations.
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ZtLookupOperationName(ids[i]) == u"Nedefinované", i == kDnmRow) << i;

  // Storing an empty name makes the operation undefined again, and a later store brings it back.
  // The conditional test relies on this to blank the table.
  ZtStoreOperationName(kCopyList, u"");
  EXPECT_EQ(U8(ZtLookupOperationName(kCopyList)), "Nedefinované");
  ZtStoreOperationName(kCopyList, u"Iné");
  EXPECT_EQ(U8(ZtLookupOperationName(kCopyList)), "Iné");
}

// The row at kDnmRow is registered for the Czech and Swiss localisations, whatever k1 is. The last
// two rows depend on k1 alone and are left out when it is set.
TEST(OperationsRegistry, ConditionalRows) {
  TFreshTable table;
  const std::vector<TGUID> ids = ZtAllOperationIds();
  struct Case {
    CFxLocalization::TKind localization;
    bool k1;
    bool dnm, lastTwo;
  } cases[] = {
      {CFxLocalization::lkSlovak, false, false, true},
      {CFxLocalization::lkSlovak, true, false, false},
      {CFxLocalization::lkCzech, false, true, true},
      {CFxLocalization::lkSwitzer, true, true, false},
  };
  for (const auto& c : cases) {
    FinalizeOperations();
    InitializeOperations();
    // Initialising has already named the rows of this build. Blanking them all leaves just the
    // names that the next call registers.
    for (const TGUID& id : ids) ZtStoreOperationName(id, u"");
    ZtRegisterOperations(c.localization, c.k1);
    SCOPED_TRACE(int(c.localization) * 10 + c.k1);
    EXPECT_EQ(ZtLookupOperationName(ids[kDnmRow]) != u"Nedefinované", c.dnm);
    // The row before the conditional one is named in every case. This guards against kDnmRow
    // pointing at a wrong place.
    EXPECT_EQ(U8(ZtLookupOperationName(ids[kDnmRow - 1])), "Operácia zmien odpisových skupín");
    for (size_t row : kLastFixedAssetRows)
      EXPECT_EQ(ZtLookupOperationName(ids[row]) != u"Nedefinované", c.lastTwo);
  }
  EXPECT_THROW(ZtRegisterOperations(CFxLocalization::TKind(7), false), EAssertionFailed);
}

// Without a table a store is dropped without an error and a lookup gives the undefined name. The x
// must not turn up once the table exists again.
TEST(OperationsRegistry, WithoutATableNothingIsStored) {
  FinalizeOperations();
  ZtStoreOperationName(kCopyList, u"x");
  EXPECT_EQ(U8(ZtLookupOperationName(kCopyList)), "Nedefinované");
  // Also leaves a filled table behind for the tests that follow.
  InitializeOperations();
  EXPECT_EQ(U8(ZtLookupOperationName(kCopyList)), "Kopírovať zoznam do schránky / exportovať zoznam");
}

// ---------------------------------------------------------------------------
// Rights

struct TRights : TSecurityHost {
  TRights() {
    point = definitions->AddPoint(kPoint, u"Zoznam", u"Gridy");
    point->Operations[ZRLGuid::Pack(kCopyList)] = 0;
  }
  bool Allowed() { return ZtIsOperationAllowed(context.get(), kPoint, kCopyList); }
  TFakePoint* point;
};

// The index becomes the mask 1 << index, so index 1 asks for 2 and index 31 for the sign bit.
// Index 32 has no bit and is refused without asking. A missing point or operation means the right
// is not restricted, and error 3105 is treated the same way. Other failures, and missing services,
// refuse.
TEST(Rights, DecisionTable) {
  struct Case {
    const char* name;
    std::function<void(TRights&)> setup;
    bool expected;
    Integer maskAsked;  // 0: the rights checker is not asked
  } cases[] = {
      {"index 0 held", [](TRights& r) { r.manager->Granted = 1; }, true, 1},
      {"index 0 not held", [](TRights& r) { r.manager->Granted = 2; }, false, 1},
      {"index 1", [](TRights& r) { r.point->Operations[ZRLGuid::Pack(kCopyList)] = 1; r.manager->Granted = 2; },
       true, 2},
      {"index 31", [](TRights& r) { r.point->Operations[ZRLGuid::Pack(kCopyList)] = 31; r.manager->Granted = -1; },
       true, Integer(0x80000000u)},
      {"index 32 is beyond the mask",
       [](TRights& r) { r.point->Operations[ZRLGuid::Pack(kCopyList)] = 32; r.manager->Granted = -1; }, false, 0},
      {"operation not listed", [](TRights& r) { r.point->Operations.clear(); }, true, 0},
      {"point not defined", [](TRights& r) { r.definitions->Points.clear(); }, true, 0},
      {"host answers 3105", [](TRights& r) {
         r.point->RaiseOnIndex = [] { throw ZtError(3105, u"SecurityPointNotFound", esFatal); };
       }, true, 0},
      {"definitions fail", [](TRights& r) { r.definitions->RaiseOnGet = [] { throw Exception(u"down"); }; },
       false, 0},
      {"another framework error", [](TRights& r) {
         r.point->RaiseOnIndex = [] { throw ZtError(3106, u"other", esSerious); };
       }, false, 0},
      {"no definitions", [](TRights& r) { r.caches->Definitions = nullptr; }, false, 0},
      {"checker fails", [](TRights& r) {
         // All bits are granted, so the refusal can come only from the exception.
         r.manager->Granted = -1;
         r.manager->Raise = [] { throw Exception(u"no"); };
       }, false, 1},
      {"no checker", [](TRights& r) { r.caches->Manager = nullptr; r.manager->Granted = -1; }, false, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, because the setups change it and its counters must start afresh.
    TRights r;
    c.setup(r);
    EXPECT_EQ(r.Allowed(), c.expected);
    // Shows that cases decided earlier never reach the checker, and that the others ask it once.
    EXPECT_EQ(r.manager->Checks, c.maskAsked ? 1 : 0);
    if (c.maskAsked) {
      EXPECT_EQ(r.manager->LastMask, c.maskAsked);
      EXPECT_EQ(U8(r.manager->LastLogin), "jano");
      EXPECT_EQ(U8(r.manager->LastPoint), U8(ZRLGuid::Pack(kPoint)));
    }
  }
}

// The text overload accepts both spellings of the id and hands the braced one to the checker as it
// was given, without packing it.
TEST(Rights, PointIdsPackedOrBraced) {
  TRights r;
  r.manager->Granted = 1;
  EXPECT_TRUE(ZtIsOperationAllowed(r.context.get(), u"{D0305A86-0353-4D63-ADC5-B7A639142C04}", kCopyList));
  EXPECT_EQ(U8(r.manager->LastPoint), "{D0305A86-0353-4D63-ADC5-B7A639142C04}");
  r.manager->Granted = 0;
  EXPECT_FALSE(ZtIsOperationAllowed(r.context.get(), ZRLGuid::Pack(kPoint), kCopyList));
  // A point id that is no GUID refuses.
  r.manager->Granted = 1;
  // The checker would grant this right, so the refusal comes from the unreadable id.
  EXPECT_FALSE(ZtIsOperationAllowed(r.context.get(), u"{not a guid}", kCopyList));
  EXPECT_THROW(ZtIsOperationAllowed(nullptr, kPoint, kCopyList), EAssertionFailed);
}

// Other exceptions turn into a refusal, but a lost connection must get through, whether it happens
// while reading the definitions (step 0) or in the checker (step 1).
TEST(Rights, ALostConnectionReachesTheCallerAndNoHookRuns) {
  for (int step = 0; step < 2; ++step) {
    TRights r;
    // Scripting is on so that the hook could run at all; otherwise the zero below would prove
    // nothing.
    CFxScripting::SetOn();
    r.manager->Granted = 1;
    if (step == 0)
      r.definitions->RaiseOnGet = [] { throw ETCPDisconnected(u"gone"); };
    else
      r.manager->Raise = [] { throw ETCPDisconnected(u"gone"); };
    EXPECT_THROW(r.Allowed(), ETCPDisconnected) << step;
    EXPECT_EQ(r.engine->Runs, 0);
  }
}

// The text joins group, point and operation name. An unknown point or a failing definition service
// gives an empty text and no exception, since a description must not disturb the decision.
TEST(Rights, Description) {
  TRights r;
  EXPECT_EQ(U8(ZtDescribeSecuredOperation(r.context.get(), ZRLGuid::Pack(kPoint), kCopyList)),
            "Gridy->Zoznam->Kopírovať zoznam do schránky / exportovať zoznam");
  EXPECT_EQ(U8(ZtDescribeSecuredOperation(r.context.get(), ZRLGuid::Pack(TGUID()), kCopyList)), "");
  r.definitions->RaiseOnGet = [] { throw Exception(u"down"); };
  EXPECT_EQ(U8(ZtDescribeSecuredOperation(r.context.get(), ZRLGuid::Pack(kPoint), kCopyList)), "");
}

// The script gets an array with the operation id at 1, the decision so far at 2 and the
// description at 3. What it leaves at 2 is the final answer.
TEST(Rights, TheSystemEventScriptHasTheLastWord) {
  TRights r;
  CFxScripting::SetOn();
  r.manager->Granted = 1;
  Variant seen;
  r.engine->Hook = [&](Variant& args) {
    // Copied before the decision is overwritten, so the check below still sees the true that the
    // checker produced.
    seen = args;
    VarArrayPut(args, Variant(false), 2);
  };
  EXPECT_FALSE(r.Allowed());
  EXPECT_EQ(U8(r.engine->LastFunction), "_CanBasePerformOperation_Hook");
  ASSERT_EQ(VarArrayHighBound(seen, 1), 3);
  EXPECT_EQ(U8(VarToStr(VarArrayGet(seen, 1))), U8(ZRLGuid::Pack(kCopyList)));
  EXPECT_TRUE(VarArrayGet(seen, 2).AsBoolean());
  EXPECT_EQ(U8(VarToStr(VarArrayGet(seen, 3))),
            "Gridy->Zoznam->Kopírovať zoznam do schránky / exportovať zoznam");

  // An undefined point passes an empty description; the script may allow
  // what the checker refused; an answer it makes unreadable refuses.
  r.definitions->Points.clear();
  // This hook changes nothing, so the permission given to an undefined point passes through
  // unaltered.
  r.engine->Hook = [&](Variant& args) { seen = args; };
  EXPECT_TRUE(r.Allowed());
  EXPECT_EQ(U8(VarToStr(VarArrayGet(seen, 3))), "");
  // The whole array is replaced by a text, so no decision can be read from it and the operation is
  // refused.
  r.engine->Hook = [](Variant& args) { args = Variant(u"nonsense"); };
  EXPECT_FALSE(r.Allowed());
}

}  // namespace
