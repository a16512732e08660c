#include "platform/graphics/GfxMeasureDevice.h"

namespace vcl {

void TMeasureDevice::FillRect(const TPaintState&, const TRect&, const TBrushData&) {}
void TMeasureDevice::Rectangle(const TPaintState&, const TRect&) {}
void TMeasureDevice::RoundRect(const TPaintState&, const TRect&, Integer, Integer) {}
void TMeasureDevice::Ellipse(const TPaintState&, const TRect&) {}
void TMeasureDevice::Polyline(const TPaintState&, const std::vector<TPoint>&) {}
void TMeasureDevice::PolyPolyline(const TPaintState&, const std::vector<TPoint>&, const std::vector<Cardinal>&) {}
void TMeasureDevice::Polygon(const TPaintState&, const std::vector<TPoint>&) {}
void TMeasureDevice::Text(const TPaintState&, const TTextRun&) {}
void TMeasureDevice::SetPixel(const TPaintState&, TPoint, TColorRef) {}
TColorRef TMeasureDevice::GetPixel(TPoint) { return CLR_INVALID; }
void TMeasureDevice::BitBlt(const TPaintState&, const TRect&, TGraphicsDevice*, TPoint, Cardinal) {}
void TMeasureDevice::StretchBlt(const TPaintState&, const TRect&, TGraphicsDevice*, const TRect&, Cardinal) {}
void TMeasureDevice::DrawImage(const TPaintState&, const TRect&, const TPixelBuffer&, const TRect&, raster::TImageMode,
                               TColorRef, Byte) {}
void TMeasureDevice::GradientFill(const TPaintState&, const TRect&, TColorRef, TColorRef, bool) {}
void TMeasureDevice::FocusRect(const TPaintState&, const TRect&) {}

}  // namespace vcl
