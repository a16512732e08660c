// `TGraphic`, the base of the pictures (bitmaps, icons, PNG and JPEG
// images): size, transparency, change notice, stream and file I/O, and
// drawing on a canvas.
//
// Loading reads the rest of the stream from its position; damaged or
// foreign data raises EInvalidGraphic and leaves the picture as it was.
// Files are read and written whole (the stream classes' errors for
// missing or unwritable files). Saving an empty picture raises
// EInvalidGraphicOperation.
#pragma once

#include "platform/classes/ClassesPersistent.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEvents.h"

namespace vcl {

class TCanvas;
class TPixelBuffer;

class TGraphic : public TPersistent {
  VCL_CLASS(TGraphic, TPersistent)
  TGraphic() = default;

  virtual bool Empty() const = 0;
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer value) = 0;
  virtual void SetHeight(Integer value) = 0;
  virtual void SetSize(Integer width, Integer height);
  virtual bool Transparent() const { return fTransparent; }
  virtual void SetTransparent(bool value);
  bool Modified() const { return fModified; }
  // True tells OnChange.
  void SetModified(bool value);

  virtual void LoadFromStream(rtl::TStream* stream) = 0;
  virtual void SaveToStream(rtl::TStream* stream) = 0;
  void LoadFromFile(StringView fileName);
  void SaveToFile(StringView fileName);
  // True when `data` (the start of a file) looks like this class's format.
  virtual bool CanLoadFromData(const Byte* data, size_t size) const { return false; }

  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }

 protected:
  friend class TCanvas;
  // Draws the picture scaled into `rect`.
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
  // The same at a constant opacity; by default as Draw.
  virtual void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) { Draw(canvas, rect); }
  // Modified := true, then OnChange.
  virtual void Changed(TObject* sender);

  // The bytes from the stream's position to its end (EInvalidGraphic when
  // there are more than 1 GiB).
  static rtl::TBytes ReadRest(rtl::TStream* stream);

 private:
  bool fTransparent = false;
  bool fModified = false;
  rtl::TNotifyEvent fOnChange;
};

using TGraphicClass = TClassOf<TGraphic>;

}  // namespace vcl
