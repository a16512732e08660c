// The framework's speed button with a drop-down menu: a press opens the
// menu under the button (when the menu pops up by itself, AutoPopup) and
// releases the button once it closes; `MarkDropDown` draws a small
// downward triangle at the right (11 pixels taken from the glyph and
// caption area). `CheckBtnMenuDropDown` opens the menu even when it does
// not pop up by itself.
//
// The glyph can come from a named image list of the image-list service
// (`ImageListName`, `ImageIndex`): setting both loads it, with the list's
// glyph count as NumGlyphs (at most 4). While the button is read from a
// component stream the glyph waits for `Loaded`, which loads it when the
// image-list service knows the list (else the glyph stays as it is and the
// name and index are kept). The glyph is stored only when it is not taken
// from a list. Main thread only.
#pragma once

#include "platform/vcl/VclMenus.h"
#include "zt/zcl/uVCLSpeedButton.h"

namespace zt {

class TZCLCustSpeedButton : public TVCLCustomSpeedButton {
  VCL_CLASS(TZCLCustSpeedButton, TVCLCustomSpeedButton)
  explicit TZCLCustSpeedButton(vcl::TComponent* owner = nullptr);
  ~TZCLCustSpeedButton() override;

  vcl::TPopupMenu* DropDownMenu() const { return fDropDownMenu; }
  // Forgotten when the menu is freed.
  void SetDropDownMenu(vcl::TPopupMenu* value);
  bool MarkDropDown() const { return fMarkDropDown; }
  void SetMarkDropDown(bool value);
  const String& ImageListName() const { return fImageListName; }
  void SetImageListName(StringView value);
  Integer ImageIndex() const { return fImageIndex; }
  // Negative or unchanged values do nothing.
  void SetImageIndex(Integer value);

  // Opens the menu even without AutoPopup; whether it was shown.
  bool CheckBtnMenuDropDown();
  // False in the designer, without a menu, or without `force` when the
  // menu does not pop up by itself; else pops it up at `point` (client
  // coordinates) and is true.
  bool ShowDropDownMenu(TPoint point, bool force);
  // Where the menu opens, by its alignment.
  TPoint PopupPoint() const;

  TRect GetGlyphAndCaptionRect(const TRect& rect) override;
  void Loaded() override;
  // The glyph is the button's own (no list named, or no index).
  bool IsGlyphStored() const { return fImageListName.empty() || fImageIndex < 0; }

 protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Paint() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;
  // Loads the glyph and its cell count from the named list.
  virtual void LoadGlyphFromImageList();

 private:
  vcl::TPopupMenu* fDropDownMenu = nullptr;
  bool fMarkDropDown = true;
  String fImageListName;
  Integer fImageIndex = -1;
};

class TZCLSpeedButton : public TZCLCustSpeedButton {
  VCL_CLASS(TZCLSpeedButton, TZCLCustSpeedButton)
  explicit TZCLSpeedButton(vcl::TComponent* owner = nullptr) : TZCLCustSpeedButton(owner) {}
};

// The width of the drop-down mark.
inline constexpr Integer ZCLDropDownMarkWidth = 11;

// Unit start-up: the published properties and the class of the stream.
void InitializeZCLSpeedButton();
void FinalizeZCLSpeedButton();

}  // namespace zt
