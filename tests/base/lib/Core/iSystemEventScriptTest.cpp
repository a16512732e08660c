/*
 * Drives the system event script call through a fake host and script engine, then tests the
 * handles that stand for objects in scripts. The engine receives the context's handle and the
 * caller's values in one array. After a successful run the values are copied back into the
 * caller's variant, while an error leaves that variant as it was.
 */
#include "base/lib/Core/iSystemEventScript.h"

#include <gtest/gtest.h>

#include "SecurityFakes.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;
using namespace securitytest;

// Compares shape and contents in one step: an array of 1 and "a" becomes [1;a;], an empty array []
// and a null "null".
std::string Show(const Variant& v) {
  if (!VarIsArray(v)) return VarIsNull(v) ? "null" : "scalar";
  std::string s = "[";
  for (Integer i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i)
    s += U8(VarToStr(VarArrayGet(v, i))) + ";";
  return s + "]";
}

TEST(SystemEventScript, ScriptingOffLeavesTheValuesAlone) {
  TSecurityHost host;
  Variant params = VarArrayOf({Variant(1), Variant(u"a")});
  ZtCallSystemEventScript(host.context.get(), u"Hook", params);
  EXPECT_EQ(Show(params), "[1;a;]");
  EXPECT_EQ(host.engine->AvailabilityChecks, 0);
  EXPECT_EQ(host.engine->Runs, 0);
  // Scripting is still off here, so the context is checked before the switch is looked at.
  EXPECT_THROW(ZtCallSystemEventScript(nullptr, u"Hook", params), EAssertionFailed);
}

TEST(SystemEventScript, WithoutTheScriptValuesComeBackAsACopy) {
  TSecurityHost host;
  CFxScripting::SetOn();
  host.engine->Available = false;
  Variant params = VarArrayOf({Variant(1), Variant(true)});
  ZtCallSystemEventScript(host.context.get(), u"Hook", params);
  EXPECT_EQ(Show(params), "[1;True;]");
  EXPECT_EQ(host.engine->LastKind, skService);
  EXPECT_EQ(U8(host.engine->LastScriptId), U8(ZRLGuid::Pack(ZtSystemEventScriptId)));
  // A null comes back as an empty array, so the values are rebuilt even when no script runs.
  Variant null = Variant::Null();
  ZtCallSystemEventScript(host.context.get(), u"Hook", null);
  EXPECT_EQ(Show(null), "[]");
  EXPECT_EQ(host.engine->Runs, 0);
  // No engine counts as no script.
  host.caches->Engine = nullptr;
  ZtCallSystemEventScript(host.context.get(), u"Hook", params);
  EXPECT_EQ(Show(params), "[1;True;]");
}

TEST(SystemEventScript, TheScriptSeesAHandleOfTheContextAndMayChangeTheValues) {
  TSecurityHost host;
  CFxScripting::SetOn();
  Int64 handle = 0;
  TObject* resolved = nullptr;
  host.engine->Hook = [&](Variant& args) {
    // Slot 0 holds the handle and the caller's values start at slot 1, so writing slot 2 changes
    // the second value, "x".
    handle = VarArrayGet(args, 0).AsInt64();
    resolved = ZtScriptIntToObject(handle);
    VarArrayPut(args, Variant(u"changed"), 2);
  };
  Variant params = VarArrayOf({Variant(7), Variant(u"x")});
  ZtCallSystemEventScript(host.context.get(), u"CanvasForUserDefColumn_Hook", params);
  EXPECT_EQ(U8(host.engine->LastFunction), "CanvasForUserDefColumn_Hook");
  EXPECT_EQ(Show(params), "[7;changed;]");
  EXPECT_EQ(resolved, static_cast<TObject*>(host.contextObject));
  EXPECT_NE(handle, Int64(reinterpret_cast<std::intptr_t>(host.contextObject)));  // no address
  EXPECT_EQ(ZtScriptIntToObject(handle), nullptr);  // released after the call
}

TEST(SystemEventScript, ErrorsOfTheScriptPassOnAndLeaveTheValues) {
  TSecurityHost host;
  CFxScripting::SetOn();
  host.engine->Hook = [](Variant& args) {
    // Changes the engine's array before raising; the caller must still see 1 afterwards.
    VarArrayPut(args, Variant(99), 1);
    throw Exception(u"script failed");
  };
  Variant params = VarArrayOf({Variant(1)});
  EXPECT_THROW(ZtCallSystemEventScript(host.context.get(), u"Hook", params), Exception);
  EXPECT_EQ(Show(params), "[1;]");
}

TEST(ScriptHandles, RegisteredObjectsOnly) {
  TObject a, b;
  const Int64 ha = ZtObjectToScriptInt(&a);
  const Int64 hb = ZtObjectToScriptInt(&b);
  EXPECT_NE(ha, hb);
  // The same object keeps its handle but is counted twice, so the lookup gives null only after the
  // second release.
  EXPECT_EQ(ZtObjectToScriptInt(&a), ha);  // a second registration
  EXPECT_EQ(ZtScriptIntToObject(ha), &a);
  EXPECT_EQ(ZtScriptIntToObject(hb + 1000), nullptr);
  ZtReleaseScriptInt(ha);
  EXPECT_EQ(ZtScriptIntToObject(ha), &a);
  ZtReleaseScriptInt(ha);
  EXPECT_EQ(ZtScriptIntToObject(ha), nullptr);
  ZtReleaseScriptInt(hb);
  EXPECT_EQ(ZtObjectToScriptInt(nullptr), 0);
  EXPECT_EQ(ZtScriptIntToObject(0), nullptr);
}

}  // namespace
