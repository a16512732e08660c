// The framework's push button and the style hook that paints it.
//
// `TZCLCustButton` is the platform's button with a caption alignment, a
// link look (`bpsLinkStyle`: no button face, an underlined caption in the
// style's secondary colour), an optional transparent one-pixel border
// under custom styles, caption margins (`CaptionLeft`, `CaptionRight`) and
// an optimal width (auto size, dialog button rows): the caption's width
// plus 20 without styles, the style's text extent under the system style,
// plus the left-justify offset under a custom style.
//
// `TZCLButtonStyleHook` paints framework buttons whenever the style engine
// is on, the system style included: the style's push-button element (or
// the link look), a rounded frame in "qcl_ControlSecondaryColorFull" on
// the default or focused button, and the caption between the caption
// margins. The first image of the button's image list (its normal image)
// stands left of the caption; a command link shows its caption in a
// larger font over its note, beside the image or the style's arrow. Whether a button looks default follows the button styles it is
// given (BM_SETSTYLE, sent as the focus moves); before the first one, its
// Default property. Named colours come from the style service of the top
// application context (the desktop's equivalents without one).
// `TVclButtonStyleHook` is the base: pressed, mouse-down and drop-down
// tracking without drawing anything itself.
//
// Main thread only.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclStdCtrls.h"

namespace zt {

enum TZCLPaintStyle : Byte { bpsButtonStyle, bpsLinkStyle };
RTL_ENUM_TYPEINFO(TZCLPaintStyle, u"bpsButtonStyle", u"bpsLinkStyle")

class TZCLCustButton : public vcl::TCustomButton {
  VCL_CLASS(TZCLCustButton, vcl::TCustomButton)
  explicit TZCLCustButton(vcl::TComponent* owner = nullptr);

  rtl::TAlignment CaptionAlignment() const { return fCaptionAlignment; }
  void SetCaptionAlignment(rtl::TAlignment value);
  Integer CaptionLeft() { return GetCaptionLeft(); }
  Integer CaptionRight() { return GetCaptionRight(); }
  bool DrawTransparentBorder() const { return fDrawTransparentBorder; }
  void SetDrawTransparentBorder(bool value);
  TZCLPaintStyle PaintStyle() const { return fPaintStyle; }
  // The link style sets the hand-point cursor (going back keeps it).
  void SetPaintStyle(TZCLPaintStyle value);

  virtual Integer GetThemedOptimalWidth();
  virtual Integer GetPlainOptimalWidth();
  virtual Integer GetStyledOptimalWidth();
  virtual Integer GetCaptionLeft();
  virtual Integer GetCaptionRight();
  virtual Integer LeftJustifyCaptionOffset() { return 10; }
  virtual Integer GetOptimalWidth();

  void AdjustSize() override;
  static void RegisterMessages();

 protected:
  // The hook is made with the window, so that it sees the button styles
  // under the system style too.
  void CreateWnd() override;
  // The platform's handling, then Enabled from the action.
  void ActionChange(TObject* sender, bool checkDefaults) override;
  // A default caption follows the new name.
  void ChangeName(StringView newName) override;
  void PaintWindow(vcl::HDC dc) override;
  // The button style into the window style (redrawn when LParam says so).
  // The default look follows the focus: BM_SETSTYLE with the default or
  // the plain variant of the button's style.
  void CMFocusChanged(vcl::TMessage& m);
  void CMTextChanged(vcl::TMessage& m);

 private:
  rtl::TAlignment fCaptionAlignment = rtl::taCenter;
  bool fDrawTransparentBorder = true;
  TZCLPaintStyle fPaintStyle = bpsButtonStyle;
};

class TZCLButton : public TZCLCustButton {
  VCL_CLASS(TZCLButton, TZCLCustButton)
  explicit TZCLButton(vcl::TComponent* owner = nullptr) : TZCLCustButton(owner) {}
};

// The platform button hook's tracking without its drawing.
class TVclButtonStyleHook : public vcl::TMouseTrackControlStyleHook {
 public:
  explicit TVclButtonStyleHook(vcl::TWinControl* control);

  bool Pressed() const { return FPressed; }
  bool MouseDown() const { return FMouseDown; }
  bool DropDown() const { return FDropDown; }

 protected:
  void WndProc(vcl::TMessage& message) override;
  // Draws the button; nothing here.
  virtual void DrawButton(vcl::TCanvas* canvas, bool mouseInControl) {}
  // The window's button style (BS_...).
  Cardinal ButtonStyle() const;

  bool FOldMouseInControl = false;
  bool FPressed = false;
  bool FMouseDown = false;
  bool FDropDown = false;
};

class TZCLButtonStyleHook : public TVclButtonStyleHook {
 public:
  explicit TZCLButtonStyleHook(vcl::TWinControl* control);

  bool PaintsSystemStyle() const override { return true; }
  // -1 unknown, 0 not default, 1 default (from BM_SETSTYLE).
  Integer DefaultByStyle() const { return fDefaultByStyle; }

 protected:
  void WndProc(vcl::TMessage& message) override;
  void PaintBackground(vcl::TCanvas* canvas) override;
  void Paint(vcl::TCanvas* canvas) override;

 private:
  Integer fDefaultByStyle = -1;
};

// Registers the hook for TZCLButton (the unit's start-up does; tests that
// reset the style manager call it again).
void RegisterZCLButtonStyleHook();

void InitializeZCLButton();
void FinalizeZCLButton();

}  // namespace zt
