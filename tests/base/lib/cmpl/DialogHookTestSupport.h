// What the tests of the find and order-by dialog hooks share: an object
// factory in the top application context that hands out, per class ID, an
// object the test chose (nil for any other ID) and notes every request, and
// a context that is only an identity to pass along.
#pragma once

#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uAppContext.h"

namespace dialoghooktest {

using namespace zt;

class TDhFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  // Each request for `ClassId` gets a new object from `Make`(`MakeData`).
  TGUID ClassId{};
  IPtr<IInterface> (*Make)(void*) = nullptr;
  void* MakeData = nullptr;
  std::vector<TGUID> Asked;
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    Asked.push_back(classId);
    return classId == ClassId && Make ? Make(MakeData) : nullptr;
  }
};

// The factory in the top context while the object lives.
struct TDhFactoryScope {
  TDhFactory* Factory = rtl::NewObject<TDhFactory>();
  IPtr<IZtObjectFactoryACe> Ref{static_cast<IZtObjectFactoryACe*>(Factory)};
  IPtr<IZtApplicationContextInternals> Internals = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  TDhFactoryScope() { Internals->RegisterExtension(IZtObjectFactoryACe::IID, Ref.get()); }
  ~TDhFactoryScope() { Internals->UnregisterExtension(IZtObjectFactoryACe::IID, false); }
  TDhFactoryScope(const TDhFactoryScope&) = delete;
  TDhFactoryScope& operator=(const TDhFactoryScope&) = delete;
};

class TDhContext : public rtl::TInterfacedObject, public virtual IZtContext {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtContext)
  IPtr<IZtContext> Clone(TZtContextLevel) override { return nullptr; }
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return nullptr; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }
};

// An object that is no dialog at all.
inline IPtr<IInterface> DhPlainObject(void*) { return IPtr<IInterface>(rtl::NewObject<rtl::TInterfacedObject>()); }

}  // namespace dialoghooktest
