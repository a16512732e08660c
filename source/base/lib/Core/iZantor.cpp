// The core interface unit's context helpers.
#include "base/lib/Core/iZantor.h"

namespace zt {

IPtr<IZtContext> ZtModalFormContext(IZtContext* context) {
  // Checked before anything is cloned.
  if (!context) AssertFailed({}, kZtZantorSource, kZtModalFormContextLine);
  IPtr<IZtContext> clone = context->Clone(clCompany);
  // Only the clone gets the mark, the caller's context stays as it was.
  IntfCast<IZtHostContextMark>(clone)->Mark(ZtModalFormContextMark);
  return clone;
}

IPtr<IZtContext> ZtContextFromCache(IInterface* cache) {
  IPtr<IZtCompanyCache> company;
  // The company cache is asked first, so an object that answers both interfaces gives the company
  // cache's context.
  if (Supports<IZtCompanyCache>(cache, company)) return company->CreateContext();
  IPtr<IZtCentralCache> central;
  if (Supports<IZtCentralCache>(cache, central)) return central->CreateContext();
  return nullptr;
}

}  // namespace zt
