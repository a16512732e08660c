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
#include <vector>

#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclButtons.h"

namespace zt {

// The masked state images of the glyphs of one size, shared by their
// painters. Deleting an image frees its index for the next image added;
// the indexes of the others stay. Count is the number of images held.
class TVCLGlyphList : public vcl::TImageList {
  VCL_CLASS(TVCLGlyphList, vcl::TImageList)
  TVCLGlyphList(Integer width, Integer height);

  // The image with `maskColor` transparent, at the first free index.
  Integer AddMasked(vcl::TBitmap* image, vcl::TColor maskColor);
  // Frees the index; nothing for one not held.
  void Delete(Integer index);
  Integer Count() const { return fCount; }

 private:
  std::vector<bool> fUsed;
  Integer fCount = 0;
};

// The glyph lists by size, one list per size.
class TVCLGlyphCache {
 public:
  TVCLGlyphCache() = default;
  ~TVCLGlyphCache();
  TVCLGlyphCache(const TVCLGlyphCache&) = delete;
  TVCLGlyphCache& operator=(const TVCLGlyphCache&) = delete;

  // The list of that size, made when there is none.
  TVCLGlyphList* GetList(Integer width, Integer height);
  // The list is freed when it holds no image any more.
  void ReturnList(TVCLGlyphList* list);
  bool Empty() const { return fLists.empty(); }
  // The cache the painters share (nil while no painter exists).
  static TVCLGlyphCache* Shared() { return fShared; }

 private:
  friend class TVCLButtonGlyph;
  std::vector<TVCLGlyphList*> fLists;
  static TVCLGlyphCache* fShared;
  static Integer fPainters;
};

class TVCLButtonGlyph {
 public:
  // The first painter makes the shared glyph cache; the last one that goes
  // while the cache holds no list frees it.
  TVCLButtonGlyph();
  ~TVCLButtonGlyph();
  TVCLButtonGlyph(const TVCLButtonGlyph&) = delete;
  TVCLButtonGlyph& operator=(const TVCLButtonGlyph&) = delete;

  // The glyph whose cells are drawn (not owned).
  void SetGlyph(vcl::TBitmap* glyph, Integer numGlyphs);
  // The masked image of a state, cut from its cell (nil without glyph).
  std::unique_ptr<vcl::TBitmap> StateImage(vcl::TButtonState state) const;
  // The state's image in the shared list of the glyph's size, made on first
  // use and kept until the glyph changes (-1 without glyph).
  Integer StateImageIndex(vcl::TButtonState state);
  TVCLGlyphList* GlyphList() const { return fGlyphList; }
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

  // The state images go back to the list (and the list to the cache).
  void Invalidate();

  vcl::TBitmap* fGlyph = nullptr;
  Integer fNumGlyphs = 1;
  // What the images in the list were cut from.
  vcl::TPixelBuffer fCutFrom;
  Integer fCutNumGlyphs = 0;
  vcl::TColor fCutTransparentColor = vcl::clNone;
  TVCLGlyphList* fGlyphList = nullptr;
  Integer fIndexs[4] = {-1, -1, -1, -1};
};

// The link of the framework's speed buttons: besides caption, enabled
// state, hint and visibility, the button's Down follows the action's
// Checked and its GroupIndex the action's.
class TVCLSpeedButtonActionLink : public vcl::TControlActionLink {
 public:
  explicit TVCLSpeedButtonActionLink(vcl::TControl* client) : vcl::TControlActionLink(client) {}
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool value) override;
  void SetGroupIndex(Integer value) override;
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
  vcl::TControlActionLink* CreateActionLink() override { return new TVCLSpeedButtonActionLink(this); }
  // Also Down from the action's Checked and GroupIndex from its group.
  void ActionChange(TObject* sender, bool checkDefaults) override;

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
