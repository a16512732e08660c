#include "platform/graphics/GfxGraphics.h"

#include <mutex>

#include "platform/graphics/GfxBitmap.h"

namespace vcl {

namespace {

std::mutex gDefaultLock;
TFontData& DefaultData() {
  static TFontData data;  // "Tahoma", -11
  return data;
}

}  // namespace

void TGraphicsObject::Changed() {
  if (fOnChange) fOnChange(this);
}

TFontData DefaultFontData() {
  std::lock_guard guard(gDefaultLock);
  return DefaultData();
}

void SetDefaultFontData(const TFontData& data) {
  std::lock_guard guard(gDefaultLock);
  DefaultData() = data;
}

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() : fData(DefaultFontData()) {}

void TFont::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TFont*>(source)) {
    if (font == this) return;
    fData = font->fData;
    fColor = font->fColor;
    fPixelsPerInch = font->fPixelsPerInch;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TFont::SetName(const String& value) {
  if (value.empty() || value == fData.Name) return;
  fData.Name = value;
  Changed();
}

void TFont::SetHeight(Integer value) {
  if (value == fData.Height) return;
  fData.Height = value;
  Changed();
}

Integer TFont::Size() const { return -MulDiv(fData.Height, 72, fPixelsPerInch); }

void TFont::SetSize(Integer points) { SetHeight(-MulDiv(points, fPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles value) {
  if (value == fData.Style) return;
  fData.Style = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == fColor) return;
  fColor = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == fData.Pitch) return;
  fData.Pitch = value;
  Changed();
}

void TFont::SetOrientation(Integer value) {
  if (value == fData.Orientation) return;
  fData.Orientation = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == fData.Charset) return;
  fData.Charset = value;
  Changed();
}

void TFont::SetQuality(TFontQuality value) {
  if (value == fData.Quality) return;
  fData.Quality = value;
  Changed();
}

// ---------------------------------------------------------------------------
// TPen

void TPen::Assign(TPersistent* source) {
  if (auto* pen = dynamic_cast<TPen*>(source)) {
    if (pen == this) return;
    fData = pen->fData;
    fMode = pen->fMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value) {
  if (value == fData.Color) return;
  fData.Color = value;
  Changed();
}

void TPen::SetWidth(Integer value) {
  if (value < 0 || value == fData.Width) return;
  fData.Width = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == fData.Style) return;
  fData.Style = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == fMode) return;
  fMode = value;
  Changed();
}

// ---------------------------------------------------------------------------
// TBrush

void TBrush::Assign(TPersistent* source) {
  if (auto* brush = dynamic_cast<TBrush*>(source)) {
    if (brush == this) return;
    fColor = brush->fColor;
    fStyle = brush->fStyle;
    fBitmap = brush->fBitmap;
    fPattern = brush->fPattern;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor value) {
  if (value == fColor && fStyle != bsClear) return;
  fColor = value;
  if (fStyle == bsClear) fStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
  fBitmap = value;
  fPattern.reset();
  if (value && !value->Empty()) fPattern = std::make_shared<const TPixelBuffer>(value->PixelData());
  Changed();
}

TBrushData TBrush::Data() const {
  TBrushData data;
  data.Color = fColor;
  data.Style = fStyle;
  data.Pattern = fPattern;
  return data;
}

}  // namespace vcl
