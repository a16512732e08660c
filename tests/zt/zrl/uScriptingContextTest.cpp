/*
 * Checks how deep script frames may nest, how the callstack text is built, that two threads get
 * separate scripting contexts, and that choosing a printer for a thread leaves the current one
 * alone. Frames and call entries are pushed separately, and an entry prints with the caption of
 * the frame it was pushed under. The per-thread case registers a settings extension first and
 * unregisters it last, so that it does not stay behind.
 */
#include "zt/zrl/uScriptingContext.h"

#include <gtest/gtest.h>

#include <thread>

#include "zt/zrl/uZantorClientACe.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uThreadPrinter.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;

TEST(ScriptingContext, FramesStopAtTheMaximumIndex) {
  // The argument is the highest frame index, not a count: with 2, indexes 0 to 2 are filled and
  // the fourth push raises.
  TScriptingContext c(2);
  c.PushFrame(u"S", u"1", u"F0");
  c.PushFrame(u"S", u"2", u"F1");
  c.PushFrame(u"S", u"3", u"F2");
  try {
    c.PushFrame(u"S", u"4", u"F3");
    FAIL();
  } catch (const EScriptingStackOverflow& e) {
    EXPECT_EQ(e.Message(), u"Scripting callstack overflow(max 2)");
  }
  EXPECT_EQ(c.FrameCaption(-1), u"");
  EXPECT_EQ(c.FrameCaption(1), u"F1 (S): ");
}

TEST(ScriptingContext, CallArrayGrowsByNine) {
  TScriptingContext c(1000);
  for (int i = 0; i < 101; ++i) c.PushCallstack([] { return String(u"x"); });
  EXPECT_EQ(c.CallstackCapacity(), 109);
}

TEST(ScriptingContext, CallstackTextNewestFirst) {
  TScriptingContext c(10);
  c.PushFrame(u"S", u"7", u"F");
  c.PushCallstack([] { return String(u"a"); });
  // Popping the frame leaves its call entry in place; "b", pushed with no frame open, prints with
  // an empty caption.
  c.PopFrame();
  c.PushCallstack([] { return String(u"b"); });
  EXPECT_EQ(c.Callstack(), u"\r\n b\r\nF (S):  a");
  c.PushCallstack([]() -> String { throw EConvertError(u"bad"); });
  EXPECT_EQ(c.Callstack(), u"\r\nException: bad\r\n b\r\nF (S):  a");
  c.PopCallstack();
  c.PopCallstack();
  c.PopCallstack();
  c.PopCallstack();  // empty: nothing
  EXPECT_EQ(c.Callstack(), u"");
}

class TClientSettings : public TZtZantorClientACE {
 public:
  Integer ScriptingStackCount() override { return 5; }
};

TEST(ScriptingContext, PerThreadContextTakesItsDepthFromTheClientSettings) {
  auto internals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  IPtr<IInterface> service = static_cast<IZtZantorClientACe*>(NewObject<TClientSettings>());
  internals->RegisterExtension(IZtZantorClientACe::IID, service.get());
  TScriptingContext* mine = ZtScriptStateForThread();
  EXPECT_EQ(mine, ZtScriptStateForThread());
  TScriptingContext* other = nullptr;
  std::thread t([&] {
    other = ZtScriptStateForThread();
    // A depth of 5 allows indexes 0 to 5, so six pushes pass and the seventh raises.
    for (int i = 0; i < 6; ++i) other->PushFrame(u"S", u"", u"F");
    EXPECT_THROW(other->PushFrame(u"S", u"", u"F"), EScriptingStackOverflow);
    FinalizeThreadVars();
  });
  t.join();
  // Only the addresses are compared; the other thread has already finalized its variables.
  EXPECT_NE(other, mine);
  internals->UnregisterExtension(IZtZantorClientACe::IID, true);
}

TEST(ThreadPrinter, SettingTheIndexSwapsTheCurrentPrinterBack) {
  vcl::TPrinter::SetInstalledPrinters({u"A", u"B"});
  TThreadPrinter p;
  vcl::TPrinter* before = vcl::Printer();
  p.SetPrinterIndex(1);
  EXPECT_EQ(p.GetPrinterIndex(), 1);
  EXPECT_EQ(vcl::Printer(), before);
  EXPECT_THROW(p.SetPrinterIndex(5), vcl::EPrinter);
  EXPECT_EQ(vcl::Printer(), before);
  vcl::TPrinter::SetInstalledPrinters({});
}

}  // namespace
