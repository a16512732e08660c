// The drawing tools of a canvas: font, pen and brush objects. Each holds
// its values, tells `OnChange` after every change of a value, and hands a
// device context the value form it draws with (`Data()`).
//
// TFont: Name, Height (< 0: character height, > 0: cell height in pixels),
// Size in points (Height = -MulDiv(Size, PixelsPerInch, 72)), Style, Color,
// Pitch, Orientation (tenths of a degree), Charset, Quality; a new font
// starts from the default font data ("Tahoma", height -11 unless changed
// with SetDefaultFontData). TPen: Color, Width, Style, Mode. TBrush:
// Color, Style, Bitmap (a pattern that replaces style and colour while
// assigned; the brush does not own it). `Assign` copies between objects of
// the same kind; the colour of a font or brush is copied too.
#pragma once

#include <memory>

#include "platform/classes/ClassesPersistent.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlEvents.h"

namespace vcl {

class TBitmap;

class TGraphicsObject : public TPersistent {
  VCL_CLASS(TGraphicsObject, TPersistent)
  TGraphicsObject() = default;

  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }

 protected:
  virtual void Changed();

 private:
  rtl::TNotifyEvent fOnChange;
};

// The data new fonts start from.
TFontData DefaultFontData();
void SetDefaultFontData(const TFontData& data);

class TFont : public TGraphicsObject {
  VCL_CLASS(TFont, TGraphicsObject)
  TFont();

  void Assign(TPersistent* source) override;

  const String& Name() const { return fData.Name; }
  void SetName(const String& value);
  Integer Height() const { return fData.Height; }
  void SetHeight(Integer value);
  Integer Size() const;
  void SetSize(Integer points);
  TFontStyles Style() const { return fData.Style; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  TFontPitch Pitch() const { return fData.Pitch; }
  void SetPitch(TFontPitch value);
  Integer Orientation() const { return fData.Orientation; }
  void SetOrientation(Integer value);
  TFontCharset Charset() const { return fData.Charset; }
  void SetCharset(TFontCharset value);
  TFontQuality Quality() const { return fData.Quality; }
  void SetQuality(TFontQuality value);
  // The density Size converts with (96 unless set).
  Integer PixelsPerInch() const { return fPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { fPixelsPerInch = value > 0 ? value : 96; }

  const TFontData& Data() const { return fData; }

 private:
  TFontData fData;
  TColor fColor = clWindowText;
  Integer fPixelsPerInch = 96;
};

class TPen : public TGraphicsObject {
  VCL_CLASS(TPen, TGraphicsObject)
  TPen() = default;

  void Assign(TPersistent* source) override;

  TColor Color() const { return fData.Color; }
  void SetColor(TColor value);
  Integer Width() const { return fData.Width; }
  void SetWidth(Integer value);
  TPenStyle Style() const { return fData.Style; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return fMode; }
  void SetMode(TPenMode value);

  const TPenData& Data() const { return fData; }

 private:
  TPenData fData;
  TPenMode fMode = pmCopy;
};

class TBrush : public TGraphicsObject {
  VCL_CLASS(TBrush, TGraphicsObject)
  TBrush() = default;

  void Assign(TPersistent* source) override;

  TColor Color() const { return fColor; }
  // A colour also makes a clear brush solid, as on the platform.
  void SetColor(TColor value);
  TBrushStyle Style() const { return fStyle; }
  void SetStyle(TBrushStyle value);
  TBitmap* Bitmap() const { return fBitmap; }
  // The pattern's pixels are taken when the brush is set; the bitmap is not
  // owned and may be freed afterwards.
  void SetBitmap(TBitmap* value);

  TBrushData Data() const;

 private:
  TColor fColor = clWhite;
  TBrushStyle fStyle = bsSolid;
  TBitmap* fBitmap = nullptr;
  std::shared_ptr<const TPixelBuffer> fPattern;
};

}  // namespace vcl
