// The speed button: a graphic control that acts as a tool button.
//
// A press shows it down while the mouse stays on it; the release on it
// clicks. With GroupIndex 0 it springs back up. With a GroupIndex it stays
// down (Down) and every other speed button of the same parent and group
// goes up; a click on the button that is down raises it only when the
// group allows all up (AllowAllUp, shared by the group). Setting Down in
// code follows the same rules without clicking. Flat buttons show their
// frame only while the mouse is over them or they are down.
//
// The glyph is a bitmap of NumGlyphs cells side by side (up, disabled,
// pressed, down); a missing cell uses the up one. Its bottom-left pixel's
// colour is transparent. Glyph and caption are laid out by Layout, Margin
// (-1: the pair centred) and Spacing.
#pragma once

#include <memory>

#include "platform/graphics/GfxBitmap.h"
#include "platform/vcl/VclControls.h"

namespace vcl {

enum TButtonLayout : Byte { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
RTL_ENUM_TYPEINFO(TButtonLayout, u"blGlyphLeft", u"blGlyphRight", u"blGlyphTop", u"blGlyphBottom")
enum TButtonState : Byte { bsUp, bsDisabled, bsDown, bsExclusive };
RTL_ENUM_TYPEINFO(TButtonState, u"bsUp", u"bsDisabled", u"bsDown", u"bsExclusive")
using TNumGlyphs = Integer;

class TSpeedButton : public TGraphicControl {
  VCL_CLASS(TSpeedButton, TGraphicControl)
  explicit TSpeedButton(TComponent* owner = nullptr);
  ~TSpeedButton() override;

  bool AllowAllUp() const { return fAllowAllUp; }
  void SetAllowAllUp(bool value);
  Integer GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(Integer value);
  bool Down() const { return fDown; }
  // Without a group: stays up. A button that is down goes up only when the
  // group allows all up.
  void SetDown(bool value);
  bool Flat() const { return fFlat; }
  void SetFlat(bool value);
  TBitmap* Glyph() const { return fGlyph.get(); }
  void SetGlyph(TBitmap* value);
  TNumGlyphs NumGlyphs() const { return fNumGlyphs; }
  // 1 .. 4 (others: 1).
  void SetNumGlyphs(TNumGlyphs value);
  TButtonLayout Layout() const { return fLayout; }
  void SetLayout(TButtonLayout value);
  Integer Margin() const { return fMargin; }
  void SetMargin(Integer value);
  Integer Spacing() const { return fSpacing; }
  void SetSpacing(Integer value);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value);
  TButtonState State() const { return fState; }
  // The mouse is over the button.
  bool MouseInControl() const { return fMouseInControl; }

  void Click() override;
  void WndProc(TMessage& message) override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void Paint() override;

 private:
  // Tells the other buttons of the group that this one went down.
  void UpdateExclusive();
  void GlyphChanged(TObject*);

  bool fAllowAllUp = false;
  Integer fGroupIndex = 0;
  bool fDown = false;
  bool fFlat = false;
  bool fDragging = false;
  bool fMouseInControl = false;
  std::unique_ptr<TBitmap> fGlyph;
  TNumGlyphs fNumGlyphs = 1;
  TButtonLayout fLayout = blGlyphLeft;
  Integer fMargin = -1;
  Integer fSpacing = 4;
  bool fTransparent = true;
  TButtonState fState = bsUp;
};

void InitializeVclButtons();
void FinalizeVclButtons();

}  // namespace vcl
