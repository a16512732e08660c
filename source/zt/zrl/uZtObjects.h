// The framework's base objects: self-holding counted objects, non-counted
// objects that still answer interface queries, and the class operations for
// classes that keep their own count.
#pragma once

#include <memory>

#include "zt/zrl/iZtObjects.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

// Keeps one counted reference to an interface.
class TZtInterfaceHolder : public TObject {
 public:
  explicit TZtInterfaceHolder(IInterface* intf) : fInterface(intf) {}
  IPtr<IInterface> GetInterface() const { return fInterface; }

 private:
  IPtr<IInterface> fInterface;
};

class TZtInterfacedObject : public TZRLInterfacedObject,
                            public virtual IZtHeldObject,
                            public virtual IZtInstance {
 public:
  using inherited = TZRLInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtHeldObject, IZtInstance)
  ~TZtInterfacedObject() override;

  // Takes a self-reference through a new holder (freeing an earlier one), so
  // the object survives the release of every other reference.
  void Hold() override;
  // Drops the self-reference (which may destroy the object); nothing when
  // not held.
  void Unhold() override;
  TObject* GetInstance() override { return this; }

 private:
  std::unique_ptr<TZtInterfaceHolder> fHolder;
};

// Every TZtCOMObject is listed from its construction to its destruction,
// so that a reference that arrives as data (an object parameter, a number)
// can be checked before it is followed: the address is looked up, never
// read. Any thread.
bool ZtIsLiveCOMObject(const TObject* object);

class TZtCOMObject : public TZRLCOMObject,
                     public virtual IZtHeldObject,
                     public virtual IZtCOMObject,
                     public virtual IZtInstance {
 public:
  using inherited = TZRLCOMObject;
  using inherited::inherited;
  ZT_INTERFACE_TABLE(inherited, IZtHeldObject, IZtCOMObject, IZtInstance)
  ~TZtCOMObject() override;

  void Hold() override;
  void Unhold() override;
  TObject* GetInstance() override { return this; }
  // The class identifier of the object's class factory (null without one).
  TGUID GetCOMCLSID() override;

 private:
  // Lists the object while it lives (see ZtIsLiveCOMObject).
  class TLiveEntry {
   public:
    explicit TLiveEntry(const TObject* object);
    ~TLiveEntry();
    TLiveEntry(const TLiveEntry&) = delete;
    TLiveEntry& operator=(const TLiveEntry&) = delete;

   private:
    const TObject* fObject;
  };

  std::unique_ptr<TZtInterfaceHolder> fHolder;
  TLiveEntry fLive{this};
};

// Answers interface queries without counting: AddRef and Release return -1
// and the object lives until its owner frees it.
class TZtNoRefCountObject : public TObject, public virtual IInterface {
 public:
  HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }
};

// Class operations for classes that keep their own 32-bit count.
struct TZtRefCountImplementation {
  static Integer AddRef(std::atomic<Integer>& refCount) { return refCount.fetch_add(1) + 1; }
  // At 0 the object is destroyed and freed.
  static Integer Release(TObject* object, std::atomic<Integer>& refCount) {
    const Integer n = refCount.fetch_sub(1) - 1;
    if (n == 0) FreeObject(object);
    return n;
  }
  static void MyNewInstance(std::atomic<Integer>& refCount) { refCount.store(1); }
  static void MyAfterConstruction(std::atomic<Integer>& refCount) { refCount.fetch_sub(1); }
};

// Class operations for non-counted classes that cannot derive from
// TZtNoRefCountObject.
struct TZtNoRefCountImplementation {
  static Integer AddRef() { return -1; }
  static Integer Release() { return -1; }
};

}  // namespace zt
