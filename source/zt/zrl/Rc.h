// A counted holder of one object: `IRc<T>` hands a plain (not counted)
// object around by interface, and the last reference disposes of it.
//
// `TRc<T>::New(object, dispose)` takes over `object`. When the last
// reference goes, `dispose(object)` runs when a disposer was given (the
// object is then not deleted: the disposer decides), otherwise the object is
// deleted. The disposer runs inside the holder's destruction and must not
// raise. `New` with a nil object gives a holder whose `Get` is nil.
//
// The holder itself has no lock: the count is atomic, the object is used by
// one thread at a time.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

// One IID for every element type (a generic interface).
template <class T>
struct IRc : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4C1E0F7A-58B2-4E2B-9C0D-2D3B6F1E8A51}");
  virtual T* Get() const = 0;
  // Calls `proc` with the object.
  void Use(const TProcRef<T*>& proc) const { proc.Invoke(Get()); }
};

template <class T>
class TRc final : public TInterfacedObject, public virtual IRc<T> {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IRc<T>)

  static IPtr<IRc<T>> New(T* object, TProcRef<T*> dispose = nullptr) {
    TRc* holder;
    try {
      holder = NewObject<TRc>(object, dispose);
    } catch (...) {
      // The object was handed over: it goes even when no holder came.
      if (dispose)
        dispose.Invoke(object);
      else
        delete object;
      throw;
    }
    return IPtr<IRc<T>>(holder);
  }

  TRc(T* object, TProcRef<T*> dispose) : fObject(object), fDispose(std::move(dispose)) {}
  ~TRc() override {
    T* object = fObject;
    fObject = nullptr;
    if (!object) return;
    if (fDispose)
      fDispose.Invoke(object);
    else
      delete object;
  }
  TRc(const TRc&) = delete;
  TRc& operator=(const TRc&) = delete;

  T* Get() const override { return fObject; }

 private:
  T* fObject;
  TProcRef<T*> fDispose;
};

template <class T>
using RcPtr = IPtr<IRc<T>>;

}  // namespace zt
