// The framework's compression level.
#include "zt/zrl/iZRLZLib.h"

namespace zt {

TZRLZCompressionLevel ZRLZLib::ConvertZCompressionLevel(Integer level) {
  if (level < 0) return zcNone;
  if (level > 3) return zcFastest;
  return TZRLZCompressionLevel(level);
}

}  // namespace zt
