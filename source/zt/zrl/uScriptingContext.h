// The scripting call stack of a thread: frames (source, position, function)
// and call entries whose text is computed when the stack is shown.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/RtlException.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EScriptingStackOverflow, Exception)

class TScriptingContext {
 public:
  struct TFrame {
    String Source, Pos, Func;
    static TFrame New(String source, String pos, String func) {
      return TFrame{std::move(source), std::move(pos), std::move(func)};
    }
  };
  struct TCallstack {
    std::function<String()> CallstackInfo;
    Integer FrameIndex = -1;
    static TCallstack New(std::function<String()> info, Integer frameIndex) {
      return TCallstack{std::move(info), frameIndex};
    }
    static TCallstack Empty() { return TCallstack{}; }
  };

  explicit TScriptingContext(Integer scriptingStackCount);

  // Raises EScriptingStackOverflow "Scripting callstack overflow(max %d)"
  // when the new top passes the maximum frame index (the top stays advanced).
  void PushFrame(String source, String pos, String func);
  void PopFrame();
  void PushCallstack(std::function<String()> info);
  void PopCallstack();
  // The newest call first; each entry CR LF, the frame caption, a blank and
  // its text ("Exception: <message>" when computing it raises).
  String Callstack() const;
  // "<Func> (<Source>): " of frame `index`; empty for a negative index.
  String FrameCaption(Integer index) const;

  const String& LastNewType() const { return fLastNewType; }
  void SetLastNewType(String value) { fLastNewType = std::move(value); }

  Integer CallstackCapacity() const { return Integer(fCallstack.size()); }
  Integer FrameCapacity() const { return Integer(fFrameStack.size()); }

 private:
  Integer fScriptingStackCount;
  Integer fCallstackTop = -1;
  std::vector<TCallstack> fCallstack;
  std::vector<TFrame> fFrameStack;
  Integer fFrameStackTop = -1;
  String fLastNewType;
};

// The calling thread's scripting context; on its first use in a thread the
// maximum depth is asked from the client-settings service of the top context
// (its absence raises the platform's interface-cast error).
TScriptingContext* ZtScriptStateForThread();

void InitializeScriptingContext();
void FinalizeScriptingContext();

}  // namespace zt
