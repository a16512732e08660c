/*
 * Finds the image-list registry by querying the top application context for that extension.
 */
#include "zt/zcl/iImageListACe.h"

#include "zt/zrl/uAppContext.h"

namespace zt {

IPtr<IZtImageListACe> ZtImageListACe() {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  return top ? ContextQuery<IZtImageListACe>(top.get()) : nullptr;
}

}  // namespace zt
