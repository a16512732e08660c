// The handler and the handler list of iEventHandlers.h.
//
// A handler is created active or not, can be switched with SetActive and is
// switched off for good by Dispose (which its destructor runs). The list
// holds counted references in the order of adding; disposing the list drops
// them, after which Add and Remove do nothing.
#pragma once

#include <algorithm>
#include <vector>

#include "base/lib/Core/iEventHandlers.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

template <class T>
class TZtEventHandler : public TInterfacedObject, public virtual IZtDisposable, public virtual IZtEventHandler<T> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable, IZtEventHandler<T>)
  TZtEventHandler(const T& type, bool active) : fType(type), fActive(active) {}
  ~TZtEventHandler() override {}
  void BeforeDestruction() override {
    Dispose();
    TInterfacedObject::BeforeDestruction();
  }

  // Switches the handler off.
  void Dispose() override { fActive = false; }
  T EventType() override { return fType; }
  bool GetActive() override { return fActive; }
  void SetActive(bool value) override { fActive = value; }

 protected:
  T fType;
  bool fActive;
};

template <class T>
class TZtEventHandlers : public TInterfacedObject, public virtual IZtDisposable, public virtual IZtEventHandlers<T> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable, IZtEventHandlers<T>)
  TZtEventHandlers() : fDisposed(false) {}

  void Add(IZtEventHandler<T>* event) override {
    if (fDisposed || !event) return;
    for (const auto& h : fEventHandlers)
      if (h.get() == event) return;
    fEventHandlers.emplace_back(event);
  }
  void Remove(IZtEventHandler<T>* event) override {
    if (fDisposed) return;
    auto it = std::find_if(fEventHandlers.begin(), fEventHandlers.end(),
                           [event](const IPtr<IZtEventHandler<T>>& h) { return h.get() == event; });
    if (it != fEventHandlers.end()) fEventHandlers.erase(it);
  }
  // Drops the list; Add, Remove and the subclasses' Invoke do nothing after.
  void Dispose() override {
    fDisposed = true;
    std::vector<IPtr<IZtEventHandler<T>>> old;
    old.swap(fEventHandlers);
  }

 protected:
  // The handlers as they stand, for a walk that tolerates changes of the
  // list by the handlers it calls (a handler added meanwhile is not
  // visited; one removed meanwhile still is).
  std::vector<IPtr<IZtEventHandler<T>>> Snapshot() const { return fEventHandlers; }
  bool Disposed() const { return fDisposed; }

 private:
  std::vector<IPtr<IZtEventHandler<T>>> fEventHandlers;
  bool fDisposed;
};

}  // namespace zt
