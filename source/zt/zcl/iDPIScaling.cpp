// Design pixels to the screen's pixel density.
#include "zt/zcl/iDPIScaling.h"

#include <cmath>

#include "platform/vcl/VclWindows.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Integer kDesignPPI = 96;
constexpr Integer kDesignFontHeight = -11;

Integer ScreenPPI() { return vcl::ScreenPixelsPerInch(); }

Integer RoundArithmetic(double value) { return Integer(ZRLFloat::Round(value, ctArithmetic, 0)); }

}  // namespace

Integer ZtMulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  const Int64 product = Int64(a) * Int64(b);
  const bool negative = (product < 0) != (c < 0);
  // Rounds on magnitudes and puts the sign back at the end, so halves go away from zero both ways:
  // 7 x 3 / 2 gives (21 + 1) / 2 = 11, and -7 gives -11. The 64-bit product cannot overflow, but
  // the result must fit Integer.
  const Int64 num = product < 0 ? -product : product;
  const Int64 den = c < 0 ? -Int64(c) : Int64(c);
  const Int64 q = (num + den / 2) / den;
  return Integer(negative ? -q : q);
}

bool CFxDPIScaling::IsDefaultDPI() { return ScreenPPI() == kDesignPPI; }

Integer CFxDPIScaling::FontHeightForPPI(Integer pixelsPerInch) {
  if (pixelsPerInch <= kDesignPPI) return kDesignFontHeight;
  // The height is negative, so Floor picks the larger font: 120 gives -13.75, hence -14.
  return Integer(std::floor(double(pixelsPerInch) * kDesignFontHeight / kDesignPPI));
}

Integer CFxDPIScaling::ScreenFontHeight() { return FontHeightForPPI(ScreenPPI()); }

Integer CFxDPIScaling::ScaleByFont(Integer n) {
  if (IsDefaultDPI()) return n;
  // Both heights are negative and the signs cancel: at 120, 100 becomes 100 x -14 / -11 = 127,
  // where Scale gives 125.
  return ZtMulDiv(n, ScreenFontHeight(), kDesignFontHeight);
}

Integer CFxDPIScaling::UnscaleByFont(Integer n) {
  if (IsDefaultDPI()) return n;
  return ZtMulDiv(n, kDesignFontHeight, ScreenFontHeight());
}

Integer CFxDPIScaling::Scale(Integer n) {
  const Integer ppi = ScreenPPI();
  if (ppi == kDesignPPI) return n;
  const double ratio = double(ppi) / kDesignPPI;
  // At 144 the ratio is 1.5, so 5 becomes 7.5 and then 8.
  return RoundArithmetic(n * ratio);
}

Integer CFxDPIScaling::Unscale(Integer n) {
  const Integer ppi = ScreenPPI();
  if (ppi == kDesignPPI) return n;
  const double ratio = double(ppi) / kDesignPPI;
  return RoundArithmetic(n / ratio);
}

bool CFxDPIScaling::ScaleUI(IZtApplicationContext* appContext) {
  // Checked before the density, so a nil context is caught at 96 too.
  ZT_ASSERT_MSG(appContext != nullptr, u"CFxDPIScaling.ScaleUI(): param AAppContext = nil");
  if (IsDefaultDPI()) return false;
  if (const IPtr<IZtZantorClientACe> client = ContextQuery<IZtZantorClientACe>(appContext))
    return client->GetScaleUI();
  return true;
}

}  // namespace zt
