// The framework's own speed button: the platform's speed button (glyph
// cells, groups, flat and transparent looks, layout, margin, spacing)
// painted by the framework, with
// - a link look (`DrawAsLink`: no face under a custom style, an underlined
//   caption in `DrawAsLinkEnabledColor` / `DrawAsLinkDisabledColor`),
// - a one-pixel transparent border under custom styles
//   (`DrawTransparentBorder`),
// - the hot button drawn as pressed (`DrawHotAsExclusive`),
// - extra DT_ flags for the caption (`DrawTextFlags`),
// - `GetGlyphAndCaptionRect`, the area where glyph and caption are laid
//   out (descendants narrow it).
// While the style engine is on (the system style included) the face comes
// from the style's elements; without it, the platform's frame look.
//
// `TVCLButtonGlyph` paints glyph and caption: one image per state cut from
// the glyph's cells (a missing cell uses the up one; no grey image is made
// for the disabled state) and the caption in the link colours or the
// style's text colour. Main thread only.
#pragma once

#include <memory>

#include "platform/vcl/VclButtons.h"

namespace zt {

class TVCLButtonGlyph {
 public:
  TVCLButtonGlyph() = default;
  TVCLButtonGlyph(const TVCLButtonGlyph&) = delete;
  TVCLButtonGlyph& operator=(const TVCLButtonGlyph&) = delete;

  // The glyph whose cells are drawn (not owned).
  void SetGlyph(vcl::TBitmap* glyph, Integer numGlyphs);
  // The masked image of a state, cut from its cell (nil without glyph).
  std::unique_ptr<vcl::TBitmap> StateImage(vcl::TButtonState state) const;
  TSize GlyphSize() const;

  // Lays glyph and caption out in `client` and draws them; returns the
  // caption's rectangle. `themed`: the style's colours and element states.
  TRect Draw(vcl::TCanvas* canvas, const TRect& client, const TPoint& offset, StringView caption,
             vcl::TButtonLayout layout, Integer margin, Integer spacing, vcl::TButtonState state,
             bool transparent, Cardinal textFlags, bool themed);

  bool fDrawAsLink = false;
  vcl::TColor fDrawAsLinkEnabledColor = 0;
  vcl::TColor fDrawAsLinkDisabledColor = 0;

 private:
  void DrawCaption(vcl::TCanvas* canvas, StringView caption, TRect rect, vcl::TButtonState state,
                   Cardinal textFlags, bool themed);

  vcl::TBitmap* fGlyph = nullptr;
  Integer fNumGlyphs = 1;
};

class TVCLCustomSpeedButton : public vcl::TSpeedButton {
  VCL_CLASS(TVCLCustomSpeedButton, vcl::TSpeedButton)
  explicit TVCLCustomSpeedButton(vcl::TComponent* owner = nullptr);
  ~TVCLCustomSpeedButton() override;

  Integer FDrawTextFlags = 0;
  bool fDrawHotAsExclusive = false;
  Integer DrawTextFlags() const { return FDrawTextFlags; }
  void SetDrawTextFlags(Integer value) { FDrawTextFlags = value; }
  bool DrawHotAsExclusive() const { return fDrawHotAsExclusive; }
  void SetDrawHotAsExclusive(bool value) { fDrawHotAsExclusive = value; }
  bool DrawTransparentBorder() const { return fDrawTransparentBorder; }
  void SetDrawTransparentBorder(bool value);
  bool DrawAsLink() const { return fDrawAsLink; }
  // On: the hand-point cursor (off keeps it). No repaint.
  void SetDrawAsLink(bool value);
  vcl::TColor DrawAsLinkEnabledColor() const { return fDrawAsLinkEnabledColor; }
  void SetDrawAsLinkEnabledColor(vcl::TColor value);
  vcl::TColor DrawAsLinkDisabledColor() const { return fDrawAsLinkDisabledColor; }
  void SetDrawAsLinkDisabledColor(vcl::TColor value);

  // Where glyph and caption are laid out; `rect` itself here.
  virtual TRect GetGlyphAndCaptionRect(const TRect& rect);
  // The painter, with the button's current glyph.
  TVCLButtonGlyph* ButtonGlyph() {
    fGlyphPainter.SetGlyph(Glyph(), NumGlyphs());
    return &fGlyphPainter;
  }
  // The state the button paints in (disabled when it is).
  vcl::TButtonState PaintState() const;

 protected:
  void Paint() override;

 private:
  bool fDrawTransparentBorder = true;
  bool fDrawAsLink = false;
  vcl::TColor fDrawAsLinkEnabledColor = 0;
  vcl::TColor fDrawAsLinkDisabledColor = 0;
  TVCLButtonGlyph fGlyphPainter;
};

class TVCLSpeedButton : public TVCLCustomSpeedButton {
  VCL_CLASS(TVCLSpeedButton, TVCLCustomSpeedButton)
  explicit TVCLSpeedButton(vcl::TComponent* owner = nullptr) : TVCLCustomSpeedButton(owner) {}
};

}  // namespace zt
