// The conversion of a double into the platform's fixed-point `Currency`.
#include "platform/rtl/RtlCurrency.h"

#include <cmath>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"

namespace rtl {

Currency Currency::FromDouble(double value) {
  // The platform scales in extended precision and stores with the FPU's
  // round-to-nearest-even; long double is that same 80-bit format here.
  const long double scaled = static_cast<long double>(value) * 10000.0L;
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L))
    throw EInvalidOp(SInvalidOp);
  const long double rounded = std::nearbyintl(scaled);
  if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
    throw EInvalidOp(SInvalidOp);
  return Currency{static_cast<Int64>(rounded)};
}

}  // namespace rtl
