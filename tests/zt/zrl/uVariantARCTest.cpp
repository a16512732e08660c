/*
 * Exercises variants that hold an object pointer through a counted record shared by their copies.
 * Destructors and observers append to one global event list, which SetUp empties, so the tests can
 * compare the order of events. A plain object is freed with the last copy, while owned components,
 * parented controls, collection items and objects still counted elsewhere are left to their
 * holders. The logged fixture also compares the log text of these steps, and the last tests check
 * the call stacks that the record keeps for its use after release message.
 */
#include "zt/zrl/uVariantARC.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <vector>

#include "LogTestSupport.h"
#include "platform/classes/ClassesCollection.h"
#include "platform/vcl/VclControls.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uHelperTObject.h"
#include "zt/zrl/uScriptingContext.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace {

using namespace zt;

std::vector<std::string> gVariantEvents;

class TVariantTracked : public TObject {
 public:
  explicit TVariantTracked(const char* name) : fName(name) {}
  ~TVariantTracked() override { gVariantEvents.push_back(std::string("freed ") + fName); }

 private:
  // Only the pointer is kept, so the text must outlive the object; the tests pass string literals.
  const char* fName;
};

class TVariantCounted : public TInterfacedObject {
 public:
  ~TVariantCounted() override { gVariantEvents.push_back("counted freed"); }
};

class VariantARC : public ::testing::Test {
 protected:
  void SetUp() override { gVariantEvents.clear(); }
};

TEST_F(VariantARC, LastCopyFreesTheInstanceAfterNotifyingObservers) {
  auto* obj = new TVariantTracked("a");
  Variant v1 = ZtARCVariant(obj);
  ASSERT_EQ(v1.VarType(), ZtARCVarType());
  TARCObserver* observer =
      ZtARCObserveFree(v1, [](TObject*) { gVariantEvents.push_back("observed"); });
  ASSERT_NE(observer, nullptr);
  Variant v2 = v1;
  EXPECT_EQ(ZtARCRefCount(v1), 2);
  // The integer value of such a variant is the address of the instance, and a copy gives the same
  // one.
  EXPECT_EQ(v2.AsInt64(), Int64(reinterpret_cast<NativeInt>(obj)));
  // Dropping one of two copies takes the count from 2 to 1 and runs neither the observer nor the
  // destructor.
  v1.Clear();
  EXPECT_TRUE(gVariantEvents.empty());
  EXPECT_EQ(ZtARCRefCount(v2), 1);
  v2.Clear();  // the observer goes with the record
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"observed", "freed a"}));
}

TEST_F(VariantARC, ExpropriatedAndStillCountedInstancesAreNotFreed) {
  // Lives on the stack, so it must not be deleted by the last copy; ZtARCExpropriate takes that
  // duty from the record before v leaves its scope.
  TVariantTracked owned("owned");
  {
    Variant v = TObjectHelper::ToARCScriptingInstance(&owned);
    ZtARCExpropriate(v);
  }
  EXPECT_TRUE(gVariantEvents.empty());

  IPtr<IInterface> keep(NewObject<TVariantCounted>());  // count 1 through this reference
  {
    Variant v = ZtARCVariant(dynamic_cast<TObject*>(keep.get()));
  }
  EXPECT_TRUE(gVariantEvents.empty());
  // The variant is gone by now, so this drops the last reference, and only here may the destructor
  // run.
  keep = nullptr;
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"counted freed"}));

  // a free procedure of one's own; its exception does not escape
  bool called = false;
  {
    // The procedure takes the place of delete, which is why the stack object can be used again. It
    // runs while v is being destroyed, where an escaping exception would normally end the program.
    Variant v = ZtARCVariant(&owned, [&called](TObject*) {
      called = true;
      throw Exception(u"boom");
    });
  }
  EXPECT_TRUE(called);
}

TEST_F(VariantARC, ConversionsOtherThanInt64AreRefused) {
  TVariantTracked obj("c");
  Variant v = ZtARCVariant(&obj, [](TObject*) {});
  EXPECT_EQ(v.AsInt64(), Int64(reinterpret_cast<NativeInt>(&obj)));
  try {
    (void)v.AsString();
    FAIL();
  } catch (const EVariantARCUnsupportedCastTo& e) {
    EXPECT_EQ(e.Message(),
              String(u"Konverzia z variantov ARC typu do variantov typu 258 nie je podporovaná"));
  }
}

TEST_F(VariantARC, UseAfterReleaseElsewhereRaisesAndFreesNothing) {
  auto* obj = new TVariantTracked("d");
  Variant v = ZtARCVariant(obj);
  Variant copy = v;
  PARCInfo info = ZtARCInfo(v);
  // Its owner frees it, and the guard reports the release.
  TARCInfo::ReleasedByARCGuard(info, obj);
  // The record was marked as released before this delete, so copy, which shares it, raises instead
  // of handing out a dangling address.
  delete obj;
  EXPECT_THROW((void)copy.AsInt64(), EVariantARCUseAfterInstanceRelease);
  try {
    (void)copy.AsInt64();
  } catch (const EVariantARCUseAfterInstanceRelease& e) {
    // With position 0, rfind matches only at the very start, so this is a prefix test that leaves
    // the rest of the message open.
    EXPECT_EQ(e.Message().rfind(u"Objekt je použitý po svojom uvoľnení\r\n\r\nScripting type: ", 0), 0u);
    EXPECT_NE(e.Message().find(u", already released !!!"), String::npos);
  }
  // The explicit delete has already left "freed d" in the list. Emptying it makes a second delete
  // by the clears below visible.
  gVariantEvents.clear();
  v.Clear();
  copy.Clear();
  EXPECT_TRUE(gVariantEvents.empty());  // not freed a second time
}

TEST_F(VariantARC, ComparisonByInstance) {
  TVariantTracked a("a"), b("b");
  auto noFree = [](TObject*) {};
  const Variant va = ZtARCVariant(&a, noFree);
  const Variant va2 = va;
  // Made by its own call instead of by copying va, so equality with va has to come from the
  // instance address.
  const Variant va3 = ZtARCVariant(&a, noFree);
  const Variant vb = ZtARCVariant(&b, noFree);
  const Variant vnil = ZtARCVariant(nullptr, noFree);
  EXPECT_TRUE(VarSameValue(va, va2));
  EXPECT_TRUE(VarSameValue(va, va3));
  EXPECT_FALSE(VarSameValue(va, vb));
  // A nil instance equals the number 0 and a real one does not, whereas comparing with text raises
  // instead of giving false.
  const Variant zero = Variant(static_cast<unsigned char>(0));
  EXPECT_TRUE(VarSameValue(vnil, zero));
  EXPECT_FALSE(VarSameValue(va, zero));
  EXPECT_THROW(VarSameValue(va, Variant(u"x")), EVariantError);
}

// ---------------------------------------------------------------------------
// Components, collection items and the "ARCScripting" log

class TComp : public vcl::TComponent {
 public:
  explicit TComp(vcl::TComponent* owner = nullptr) : vcl::TComponent(owner) {}
  ~TComp() override { gVariantEvents.push_back("comp freed"); }
};

class TItem : public vcl::TCollectionItem {
 public:
  using vcl::TCollectionItem::TCollectionItem;
  ~TItem() override { gVariantEvents.push_back("item freed"); }
};

std::string Hex(const void* p) {
  char buf[32];
  // Upper case without prefix or padding, since whole log lines are compared: address 0x1a2b gives
  // "1A2B".
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

// The "ARCScripting" log switched to the memory target for one test, then
// back to off, level 0 and no targets.
class VariantARCLogged : public VariantARC {
 protected:
  // The base call empties the event list. The capture is cleared last, so a test starts with no
  // earlier lines.
  void SetUp() override {
    VariantARC::SetUp();
    ASSERT_NE(LogARCScripting, nullptr);
    logtest::ToMemory(LogARCScripting, logDebug);
    fCapture.Clear();
  }
  // The log object is shared with the other tests, and NothingIsWrittenWhileTheLogIsOff requires
  // it to be inactive.
  void TearDown() override {
    LogARCScripting->SetEnabled(false);
    LogARCScripting->SetLevel(logSystem);
    LogARCScripting->SetTargets(0);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    // Entries are filtered by log name, so lines that other logs write to the same capture cannot
    // upset the exact comparisons.
    for (const auto& e : fCapture.Entries())
      if (e.Name == "ARCScripting") out.push_back(e.Text);
    return out;
  }
  logtest::MemoryCapture fCapture;
};

TEST_F(VariantARCLogged, OwnedComponentWaitsForItsOwner) {
  auto* owner = new vcl::TComponent;
  auto* comp = new TComp(owner);
  const std::string inst = "instance " + Hex(comp) + " of type TComp";
  Variant v = ZtARCVariant(comp);
  TARCObserver* observer = ZtARCObserveFree(v, [](TObject*) { gVariantEvents.push_back("observed"); });
  ASSERT_NE(observer, nullptr);
  v.Clear();  // the last copy: the owner keeps the component
  EXPECT_TRUE(gVariantEvents.empty());
  rtl::FreeObject(owner);
  // The body of ~TComp runs before its base destructor, and the observer is told only after it.
  // The order is therefore the reverse of the plain object's, where "observed" comes before "freed
  // a".
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"comp freed", "observed"}));
  // The guard, owned by the component, hears only of what it asked about:
  // not of its own insertion or removal.
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "create guard for " + inst,
                       "guard notification for " + inst + ", operation opRemove",
                       "guard notified of freeing " + inst,
                       "guard destroyed " + inst,
                   }));
}

TEST_F(VariantARCLogged, ControlInAParentIsLeftToTheParent) {
  auto* parent = new vcl::TWinControl;
  auto* control = new vcl::TControl;
  // The control is created without an owner, so having a parent must alone be enough to keep the
  // last copy from freeing it.
  control->SetParent(parent);
  bool observed = false;
  {
    Variant v = ZtARCVariant(control);
    ZtARCObserveFree(v, [&observed](TObject*) { observed = true; });
  }
  EXPECT_FALSE(observed);
  EXPECT_EQ(parent->ControlCount(), 1);
  rtl::FreeObject(parent);
  EXPECT_TRUE(observed);
}

TEST_F(VariantARCLogged, FreeComponentGoesWithItsLastCopy) {
  auto* comp = new TComp;
  const std::string inst = "instance " + Hex(comp) + " of type TComp";
  Variant v = ZtARCVariant(comp);
  Variant copy = v;
  v.Clear();
  EXPECT_TRUE(gVariantEvents.empty());
  // With no owner or parent, the drop from 1 to 0 frees the component. Unlike in the owned case,
  // the log has an "arc free" line and none about the guard being notified of freeing.
  copy.Clear();
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"comp freed"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "create guard for " + inst,
                         "arc free instance " + Hex(comp) + ": TComp",
                         // the guard has let go of the record: it only hears
                         "guard notification for " + inst + ", operation opRemove",
                         "guard destroyed " + inst,
                     }));
}

TEST_F(VariantARCLogged, ComponentDestroyedElsewhereMarksItsCopiesReleased) {
  auto* comp = new TComp;
  Variant v = ZtARCVariant(comp);
  bool observed = false;
  ZtARCObserveFree(v, [&observed](TObject*) { observed = true; });
  // Frees the component behind the variant's back. The record survives because v still refers to
  // it, which is the "rc: 1" in the message below.
  rtl::FreeObject(comp);
  EXPECT_TRUE(observed);
  try {
    (void)v.AsInt64();
    FAIL() << "no exception";
  } catch (const EVariantARCUseAfterInstanceRelease& e) {
    EXPECT_EQ(e.Message().rfind(u"Objekt je použitý po svojom uvoľnení", 0), 0u);
    EXPECT_NE(e.Message().find(u"ARC: class: TComp, rc: 1, owned: -1, already released !!!"), String::npos);
  }
  gVariantEvents.clear();
  // Events and lines up to here belong to the destruction, so both are dropped to measure
  // v.Clear() alone: it frees nothing and logs one line.
  fCapture.Clear();
  v.Clear();
  EXPECT_TRUE(gVariantEvents.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"instance of type TComp already released"}));
}

TEST_F(VariantARCLogged, CollectionItemsBelongToTheirCollection) {
  auto* collection = new vcl::TCollection;
  TItem* item = rtl::NewObject<TItem>(collection);
  {
    Variant v = ZtARCVariant(item);
    // Ownership is already given up when the variant is made, not when its last copy goes. The
    // single log line below also shows that no guard is created for an item.
    EXPECT_NE(ZtARCInfo(v)->DebugInfo().find(u", ownership expropriated"), String::npos);
  }
  EXPECT_TRUE(gVariantEvents.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"instance of type TItem is expropriated from freeing by ARC"}));
  rtl::FreeObject(collection);
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"item freed"}));
}

TEST_F(VariantARC, NothingIsWrittenWhileTheLogIsOff) {
  // This test uses the plain fixture, which leaves the log off; the component must still be freed
  // with its only copy.
  ASSERT_FALSE(LogARCScripting->Active());
  logtest::MemoryCapture capture;
  {
    Variant v = ZtARCVariant(new TComp);
  }
  EXPECT_TRUE(capture.Texts().empty());
  EXPECT_EQ(gVariantEvents, (std::vector<std::string>{"comp freed"}));
}

// ---------------------------------------------------------------------------
// Call stacks remembered at creation

class TVariantClientSettings : public TZtZantorClientACE {
 public:
  explicit TVariantClientSettings(bool nativeStack) : fNativeStack(nativeStack) {}
  bool GetUseCzechCollate() override { return false; }
  // Decides whether a new record also takes the native call stack.
  bool GetScriptingARCELogCallstackWhenCreated() override { return fNativeStack; }

 private:
  bool fNativeStack;
};

// The client settings registered in the top context, and a native
// call-stack provider, for one test.
class ScopedClientSettings {
 public:
  explicit ScopedClientSettings(bool nativeStack) {
    fInternals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
    IPtr<IInterface> service = static_cast<IZtZantorClientACe*>(NewObject<TVariantClientSettings>(nativeStack));
    fInternals->RegisterExtension(IZtZantorClientACe::IID, service.get());
    // The handle is compared with the calling thread, so "native frames" appears only if the
    // record asks for the stack of the thread that creates it.
    ZRLSystem::SetRetrieveCallstack([](NativeUInt handle) -> String {
      return handle == NativeUInt(::pthread_self()) ? u"native frames" : u"another thread";
    });
  }
  // Undoes both registrations, because the provider and the top context would otherwise carry them
  // into later code, such as the check made without the service.
  ~ScopedClientSettings() {
    ZRLSystem::SetRetrieveCallstack(nullptr);
    fInternals->UnregisterExtension(IZtZantorClientACe::IID, true);
  }

 private:
  IPtr<IZtApplicationContextInternals> fInternals;
};

// Marks the record as released while the instance is still alive, then reads the variant to obtain
// the message. Nothing is freed, so the caller can pass the same object repeatedly.
String UseAfterReleaseMessage(TObject* instance) {
  Variant v = ZtARCVariant(instance, [](TObject*) {});
  TARCInfo::ReleasedByARCGuard(ZtARCInfo(v), instance);
  try {
    (void)v.AsInt64();
  } catch (const EVariantARCUseAfterInstanceRelease& e) {
    return e.Message();
  }
  return u"no exception";
}

TEST_F(VariantARC, RecordRemembersTheScriptingAndNativeCallStacks) {
  TVariantTracked obj("s");
  {
    ScopedClientSettings settings(true);
    TScriptingContext* context = ZtScriptStateForThread();
    const String savedType = context->LastNewType();
    // "Unit1" and "Main" return in the message as "Main (Unit1):", followed by the "a" that the
    // callback below supplies.
    context->PushFrame(u"Unit1", u"12", u"Main");
    context->PushCallstack([] { return String(u"a"); });
    context->SetLastNewType(u"TMyScriptClass");
    const String message = UseAfterReleaseMessage(&obj);
    // The scripting state belongs to the thread, so the pushes are undone in reverse order and the
    // earlier type name is put back.
    context->PopCallstack();
    context->PopFrame();
    context->SetLastNewType(savedType);
    EXPECT_EQ(message, String(u"Objekt je použitý po svojom uvoľnení\r\n\r\n"
                              u"Scripting type: TMyScriptClass\r\n"
                              u"Scripting callstack when created:\r\n"
                              u"\r\nMain (Unit1):  a\r\n\r\n"
                              u"ARC: class: TVariantTracked, rc: 1, owned: -1, already released !!!\r\n"
                              u"callstack when created:\r\nnative frames"));
  }
  {
    // Without the setting no native call stack is taken.
    ScopedClientSettings settings(false);
    // The search text includes "native" because the scripting heading also ends in "callstack when
    // created:" and a line break, and would match without it.
    EXPECT_EQ(UseAfterReleaseMessage(&obj).find(u"callstack when created:\r\nnative"), String::npos);
  }
  // Without the service the record is made with empty texts.
  EXPECT_NE(UseAfterReleaseMessage(&obj).find(u"Scripting type: \r\nScripting callstack when created:\r\n\r\n\r\nARC:"),
            String::npos);
}

}  // namespace
