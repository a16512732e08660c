// The "CH" area helper.
#include "base/lib/profilerw/rProfilerCacheWrapper.h"

namespace zt {

TZtProfilerAreaCache::TZtProfilerAreaCache() : TZtProfilerAreaFrame(u"CH", u"Cache") {}

TZtProfilerAreaFormClass TZtProfilerAreaCache::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerCacheWrapperForm>();
}

}  // namespace zt
