// The wait-window objects that data code reports long work through
// (`IZtWaitWinObject`). Data code never shows a window itself: it asks the
// factory for an object, and what that object does is decided by whoever
// installed the factory's maker (a GUI shows a window; tests record the
// calls). Without a maker the object keeps quiet.
//
// `TZtWaitWinObject` forwards each operation to a wait-window manager
// (zt/zcl/uWaitWin.h); made without one it is a silent progress object
// whose StepIt answers False.
#pragma once

#include <functional>

#include "base/lib/Core/iBusinessObjects.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

class TZtWaitWinManager;

using TZtWaitWinObjectMaker = std::function<IPtr<IZtWaitWinObject>()>;

struct CFxWaitWinObjectFactory {
  CFxWaitWinObjectFactory() = delete;
  // A new object from the installed maker, else a quiet one.
  static IPtr<IZtWaitWinObject> New();
  // An object forwarding to the manager (not owned; nil: a silent one).
  static IPtr<IZtWaitWinObject> New(TZtWaitWinManager* waitWinManager);
  // Installs the maker (an empty one restores the quiet objects) and
  // answers the previous one. Set from the main thread at start-up or by
  // tests.
  static TZtWaitWinObjectMaker SetMaker(TZtWaitWinObjectMaker maker);
};

// The object that shows nothing: every call is accepted and ignored,
// StepIt answers True (go on).
class TZtQuietWaitWinObject : public TInterfacedObject, public virtual IZtWaitWinObject {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtWaitWinObject)
  void Start(StringView, StringView, Integer, Integer) override {}
  void Stop(Integer) override {}
  void StopAll() override {}
  void Break() override {}
  void UnBreak() override {}
  void SetText(StringView) override {}
  void SetMax(Integer) override {}
  void Reset() override {}
  bool StepIt() override { return true; }
};

class TZtWaitWinObject : public TZRLInterfacedObject, public virtual IZtWaitWinObject {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtWaitWinObject)
  explicit TZtWaitWinObject(TZtWaitWinManager* waitWinManager) : fWaitWinManager(waitWinManager) {}

  void Start(StringView caption, StringView text, Integer max, Integer timeOut) override;
  void Stop(Integer timeOut) override;
  void StopAll() override;
  void Break() override;
  void UnBreak() override;
  void SetText(StringView text) override;
  void SetMax(Integer max) override;
  void Reset() override;
  bool StepIt() override;

 private:
  TZtWaitWinManager* fWaitWinManager;
};

}  // namespace zt
