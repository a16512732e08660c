// The platform's COM server object, in-process only: a class factory that
// carries the class identifier, and an object that keeps its own 32-bit
// reference count (ObjAddRef/ObjRelease, the targets of every interface's
// _AddRef/_Release).
#pragma once

#include <atomic>

#include "platform/rtl/RtlInterface.h"

namespace winapi {

using rtl::Integer;
using rtl::String;
using rtl::TGUID;

class TComObjectFactory {
 public:
  TComObjectFactory(TGUID classId, String className) : fClassID(classId), fClassName(std::move(className)) {}
  const TGUID& ClassID() const { return fClassID; }
  const String& ClassName() const { return fClassName; }

 private:
  TGUID fClassID;
  String fClassName;
};

class TComObject : public rtl::TObject, public virtual rtl::IInterface {
 public:
  explicit TComObject(TComObjectFactory* factory = nullptr) : fFactory(factory) {}

  rtl::HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return ObjAddRef(); }
  Integer _Release() override { return ObjRelease(); }
  void AfterConstruction() override { fRefCount.fetch_sub(1); }

  virtual Integer ObjAddRef() { return fRefCount.fetch_add(1) + 1; }
  // At 0 the object is destroyed.
  virtual Integer ObjRelease();

  TComObjectFactory* Factory() const { return fFactory; }
  Integer RefCount() const { return fRefCount.load(); }

 protected:
  // Held at 1 until AfterConstruction.
  std::atomic<Integer> fRefCount{1};

 private:
  TComObjectFactory* fFactory;
};

}  // namespace winapi
