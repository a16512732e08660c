// `TIcon`: a picture with per-pixel transparency, read from and written to
// icon files, and the system icons of message boxes drawn by us at 32 x 32
// pixels (`LoadSystemIcon`): IDI_HAND (a red disc with a white cross),
// IDI_EXCLAMATION (a yellow triangle with "!"), IDI_QUESTION (a blue disc
// with "?"), IDI_ASTERISK (a blue disc with "i") and IDI_APPLICATION (a
// window with a blue title bar: the icon of a program that has none).
//
// Icon files: the entry with the most pixels (then the most bits) is read,
// a PNG entry or a bitmap with its AND mask; written is one 32-bit entry.
// An icon's size is set only while it is empty (EInvalidGraphicOperation
// "Cannot change the size of an icon" otherwise).
#pragma once

#include "platform/graphics/GfxGraphic.h"
#include "platform/graphics/GfxPixels.h"

namespace vcl {

inline constexpr Integer IDI_APPLICATION = 32512;
inline constexpr Integer IDI_HAND = 32513;
inline constexpr Integer IDI_QUESTION = 32514;
inline constexpr Integer IDI_EXCLAMATION = 32515;
inline constexpr Integer IDI_ASTERISK = 32516;
inline constexpr Integer IDI_ERROR = IDI_HAND;
inline constexpr Integer IDI_WARNING = IDI_EXCLAMATION;
inline constexpr Integer IDI_INFORMATION = IDI_ASTERISK;

class TIcon : public TGraphic {
  VCL_CLASS(TIcon, TGraphic)
  TIcon();

  void Assign(TPersistent* source) override;

  bool Empty() const override { return fPixels.Empty(); }
  Integer Width() const override { return fPixels.Empty() ? fWidth : fPixels.Width(); }
  Integer Height() const override { return fPixels.Empty() ? fHeight : fPixels.Height(); }
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;
  bool Transparent() const override { return true; }

  // One of the IDI_ system icons (EInvalidGraphicOperation "Unknown system
  // icon %d" for other numbers).
  void LoadSystemIcon(Integer id);

  const TPixelBuffer& PixelData() const { return fPixels; }
  void SetPixelData(TPixelBuffer pixels);

  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  bool CanLoadFromData(const Byte* data, size_t size) const override;

 protected:
  // A bitmap receives the icon as 32 bits with alpha.
  void AssignTo(TPersistent* dest) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas* canvas, const TRect& rect, Byte opacity) override;

 private:
  TPixelBuffer fPixels;
  Integer fWidth = 32;
  Integer fHeight = 32;
};

// Decodes an icon file; raises EInvalidGraphic "The icon image is damaged".
void DecodeIconFile(const Byte* data, size_t size, rtl::Int64 maxPixels, TPixelBuffer& out);

}  // namespace vcl
