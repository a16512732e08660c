// Per-thread scripting call stacks.
#include "zt/zrl/uScriptingContext.h"

#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {
// Each thread gets two stacks, one of frames and one of calls, and a call entry remembers which
// frame was on top when it was pushed. ZtScriptStateForThread makes the context on first use, and
// Callstack turns the entries into text on request. InitializeScriptingContext registers the
// function that frees it.
thread_local TScriptingContext* tContext = nullptr;

void FreeScriptingContext() {
  delete tContext;
  tContext = nullptr;
}
}  // namespace

TScriptingContext::TScriptingContext(Integer scriptingStackCount)
    : fScriptingStackCount(scriptingStackCount), fCallstack(100), fFrameStack(100) {}

void TScriptingContext::PushFrame(String source, String pos, String func) {
  // The top moves before the check, so a push that throws still needs its PopFrame. With a maximum
  // of 2, indexes 0 to 2 fit and the fourth push throws.
  ++fFrameStackTop;
  if (fFrameStackTop > fScriptingStackCount)
    throw EScriptingStackOverflow(
        Format(u"Scripting callstack overflow(max %0:d)", {fScriptingStackCount}));
  if (fFrameStackTop >= Integer(fFrameStack.size())) fFrameStack.resize(fFrameStack.size() + 9);
  fFrameStack[size_t(fFrameStackTop)] = TFrame::New(std::move(source), std::move(pos), std::move(func));
}

void TScriptingContext::PopFrame() {
  if (fFrameStackTop >= 0) --fFrameStackTop;
}

void TScriptingContext::PushCallstack(std::function<String()> info) {
  ++fCallstackTop;
  if (fCallstackTop >= Integer(fCallstack.size())) fCallstack.resize(fCallstack.size() + 9);
  fCallstack[size_t(fCallstackTop)] = TCallstack::New(std::move(info), fFrameStackTop);
}

void TScriptingContext::PopCallstack() {
  if (fCallstackTop >= 0) {
    // Overwriting the slot releases the function and what it captured; PopFrame leaves the old
    // strings until a later push replaces them.
    fCallstack[size_t(fCallstackTop)] = TCallstack::Empty();
    --fCallstackTop;
  }
}

String TScriptingContext::FrameCaption(Integer index) const {
  // After a push that threw, the recorded top can lie past the vector, hence the upper bound.
  if (index < 0 || index >= Integer(fFrameStack.size())) return String();
  const TFrame& f = fFrameStack[size_t(index)];
  return Format(u"%s (%s): ", {f.Func, f.Source});
}

String TScriptingContext::Callstack() const {
  String result;
  for (Integer i = 0; i <= fCallstackTop; ++i) {
    const TCallstack& entry = fCallstack[size_t(i)];
    String line;
    try {
      line = u"\r\n" + FrameCaption(entry.FrameIndex) + u" " +
             (entry.CallstackInfo ? entry.CallstackInfo() : String());
    } catch (const Exception& e) {
      line = u"\r\n" + Format(u"Exception: %s", {e.Message()});
    }
    result.insert(0, line);
  }
  return result;
}

TScriptingContext* ZtScriptStateForThread() {
  if (!tContext) {
    auto settings = IntfCast<IZtZantorClientACe>(ZtTopContext());
    // The depth is read once per thread, so a later change of the setting does not reach this
    // context.
    tContext = new TScriptingContext(settings->ScriptingStackCount());
  }
  return tContext;
}

void InitializeScriptingContext() { RegisterThreadVarFinalizer(FreeScriptingContext); }

void FinalizeScriptingContext() { UnregisterThreadVarFinalizer(FreeScriptingContext); }

}  // namespace zt
