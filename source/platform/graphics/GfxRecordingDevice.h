// The recording back-end: every drawing call becomes one record, in device
// coordinates, with the state that matters for it; composite calls
// (DrawText, DrawEdge, DrawFrameControl, FrameRect, ...) are one record
// whose parts follow one level deeper. With a target device the calls are
// carried out on it as well (pixels can then be checked too); without one
// the device has no pixels and reads back CLR_INVALID.
//
// The text form of a record, one line each, e.g.:
//   FillRect (0, 0, 10, 10) brush=$FFFFFF
//   Rectangle (2, 2, 8, 8) pen=$000000 brush=$00FF00 rop=R2_XORPEN
//   TextOut (4, 13) "Hello" font=Test/11 color=$000000
//   DrawText (0, 0, 100, 20) flags=$25 "Hello"
// Colours are $BBGGRR; a pen shows its style and width when they are not
// solid and 1, a brush "clear" or its hatch style, figures their raster
// operation when it is not R2_COPYPEN. TextOut gives the baseline origin.
#pragma once

#include "platform/graphics/GfxDevice.h"

namespace vcl {

struct TDrawRecord {
  String Op;         // "FillRect", "Rectangle", "TextOut", "DrawText", ...
  Integer Depth = 0;  // 0 for calls of the caller, 1 inside a composite ...
  TRect Rect;
  std::vector<TPoint> Points;
  String Text;
  TColorRef Color = 0;  // pen, brush, text or pixel colour, as the call uses
  String Line;       // the whole record as text
};

class TRecordingDevice : public TGraphicsDevice {
 public:
  // A device of `size` pixels; calls are also made on `target` when given
  // (it must outlive this device).
  explicit TRecordingDevice(TSize size, TGraphicsDevice* target = nullptr);

  const std::vector<TDrawRecord>& Records() const { return fRecords; }
  // One line per record, indented by two blanks per level.
  String Text() const;
  // The records of one operation, at every level.
  std::vector<TDrawRecord> RecordsOf(rtl::StringView op) const;
  void Clear() { fRecords.clear(); }

  TSize Size() const override;
  TPixelBuffer* Pixels() override;

  void FillRect(const TPaintState& state, const TRect& rect, const TBrushData& brush) override;
  void Rectangle(const TPaintState& state, const TRect& rect) override;
  void RoundRect(const TPaintState& state, const TRect& rect, Integer cornerWidth, Integer cornerHeight) override;
  void Ellipse(const TPaintState& state, const TRect& rect) override;
  void Polyline(const TPaintState& state, const std::vector<TPoint>& points) override;
  void PolyPolyline(const TPaintState& state, const std::vector<TPoint>& points,
                    const std::vector<Cardinal>& counts) override;
  void Polygon(const TPaintState& state, const std::vector<TPoint>& points) override;
  void Text(const TPaintState& state, const TTextRun& run) override;
  void SetPixel(const TPaintState& state, TPoint point, TColorRef color) override;
  TColorRef GetPixel(TPoint point) override;
  void BitBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, TPoint srcOrigin,
              Cardinal rop) override;
  void StretchBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, const TRect& srcRect,
                  Cardinal rop) override;
  void DrawImage(const TPaintState& state, const TRect& dst, const TPixelBuffer& image, const TRect& srcRect,
                 raster::TImageMode mode, TColorRef key, Byte opacity) override;
  void GradientFill(const TPaintState& state, const TRect& rect, TColorRef from, TColorRef to,
                    bool vertical) override;
  void FocusRect(const TPaintState& state, const TRect& rect) override;
  void BeginGroup(const String& description) override;
  void EndGroup() override;

 private:
  TDrawRecord& Add(rtl::StringView op, const String& args);

  TSize fSize;
  TGraphicsDevice* fTarget;
  std::vector<TDrawRecord> fRecords;
  Integer fDepth = 0;
};

// "$BBGGRR".
String ColorText(TColorRef color);

}  // namespace vcl
