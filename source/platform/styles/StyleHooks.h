// Style hooks: objects that paint a window control under a custom style in
// its place. The style engine (StyleServices.h) gives a control the hook
// registered for its class; the hook sees every message first
// (`WndProc`, setting `Handled` when the control must not see it), paints
// the control's face (`PaintBackground` and `Paint`, when `OverridePaint`)
// and its frame (`PaintNC` on WM_NCPAINT, when `OverridePaintNC`). A hook
// hands a message on to the control with `CallDefaultProc`.
//
// Under the system style a hook stays out of the way unless it says it
// paints that look too (`PaintsSystemStyle`).
//
// The bases here are what the framework's hooks derive from: the mouse-
// tracking hook (hot state), button, edit, memo, combo box, list box, check
// box and radio button, group box, tab control, scrolling (window scroll
// bars), scroll bar, tree view and form hooks. The standard controls are
// painted by them through the active style's elements; a style's system
// colours take the place of the desktop's while it is active, so what a
// control paints itself follows the style as well.
#pragma once

#include <memory>

#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclToolWin.h"

namespace vcl {

class TStyleHook : public rtl::TObject {
 public:
  explicit TStyleHook(TWinControl* control);
  ~TStyleHook() override;

  TWinControl* Control() const { return fControl; }
  HWND Handle() const;
  // The message was handled by the hook (set by WndProc and handlers).
  bool Handled = false;

  // The engine's entry: runs WndProc, except while the hook hands a
  // message to the control (CallDefaultProc), when messages pass it by;
  // true when handled.
  virtual bool HandleMessage(TMessage& message);
  // Paints the control's face on `dc`; false leaves it to the control.
  bool PaintControl(HDC dc);
  // Hands a message to the control as if there were no hook.
  void CallDefaultProc(TMessage& message);

  virtual bool PaintsSystemStyle() const { return false; }

  void Invalidate();
  void InvalidateNC();

  // The colours the hook paints the control with.
  TBrush* Brush() const { return fBrush.get(); }
  TColor FontColor() const { return fFontColor; }
  void SetFontColor(TColor value) { fFontColor = value; }

  bool OverridePaint = false;
  bool OverridePaintNC = false;
  bool OverrideEraseBkgnd = false;
  bool DoubleBuffered = false;

 protected:
  virtual void WndProc(TMessage& message);
  virtual void Paint(TCanvas* canvas) {}
  virtual void PaintBackground(TCanvas* canvas);
  virtual void PaintNC(TCanvas* canvas) {}
  // A custom style is active (hooks paint only then, by default).
  static bool StyleActive();
  bool Focused() const;

  bool fInDefaultProc = false;

 private:
  TWinControl* fControl;
  std::unique_ptr<TBrush> fBrush;
  TColor fFontColor = clWindowText;
};

// Tracks whether the mouse is over the control and repaints on the change.
class TMouseTrackControlStyleHook : public TStyleHook {
 public:
  explicit TMouseTrackControlStyleHook(TWinControl* control);
  bool MouseInControl() const { return fMouseInControl; }

 protected:
  void WndProc(TMessage& message) override;
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Is the mouse inside the control's window now?
  bool MouseInClient() const;

  bool fMouseInControl = false;
};

// Push buttons: the style's push-button element and the caption.
class TButtonStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TButtonStyleHook(TWinControl* control);

 protected:
  void Paint(TCanvas* canvas) override;
  // The push-button state to draw (pressed, hot, defaulted, normal,
  // disabled).
  virtual TThemedButton ButtonState();
  bool Pressed();
};

// Edits: the border element and the style's edit colours (those of a
// disabled edit while the control is disabled).
class TEditStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TEditStyleHook(TWinControl* control);

 protected:
  void WndProc(TMessage& message) override;
  void PaintNC(TCanvas* canvas) override;
  virtual void UpdateColors();
};

class TMemoStyleHook : public TEditStyleHook {
 public:
  explicit TMemoStyleHook(TWinControl* control) : TEditStyleHook(control) {}
};

// Check boxes and radio buttons: the mark element and the caption.
class TCheckBoxStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TCheckBoxStyleHook(TWinControl* control);

 protected:
  void Paint(TCanvas* canvas) override;
  // 0 unchecked, 1 checked, 2 mixed.
  virtual Integer CheckState();
  virtual bool IsRadio() const { return false; }
  TThemedButton MarkDetail();
  Integer fPressedState = -1;
};

class TRadioButtonStyleHook : public TCheckBoxStyleHook {
 public:
  explicit TRadioButtonStyleHook(TWinControl* control) : TCheckBoxStyleHook(control) {}

 protected:
  bool IsRadio() const override { return true; }
};

// Combo boxes: border, drop-down button and the text in edit colours.
class TComboBoxStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TComboBoxStyleHook(TWinControl* control);

 protected:
  void Paint(TCanvas* canvas) override;
  virtual TRect ButtonRect();
  virtual String DisplayText();
  virtual void DrawItem(TCanvas* canvas, const TRect& rect, const String& text);
};

// List boxes: the border and the style's list colours.
class TListBoxStyleHook : public TStyleHook {
 public:
  explicit TListBoxStyleHook(TWinControl* control);

 protected:
  void PaintNC(TCanvas* canvas) override;
};

// Group boxes: the frame element and the caption.
class TGroupBoxStyleHook : public TStyleHook {
 public:
  explicit TGroupBoxStyleHook(TWinControl* control);

 protected:
  void Paint(TCanvas* canvas) override;
  // Where the caption goes.
  virtual TRect GetCaptionRect(TCanvas* canvas);
  virtual void DrawFrame(TCanvas* canvas, const TRect& captionRect);
};

// Tab and page controls: tab items and the pane.
class TTabControlStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TTabControlStyleHook(TWinControl* control);
  Integer HotTabIndex() const { return fHotTabIndex; }

 protected:
  void WndProc(TMessage& message) override;
  void Paint(TCanvas* canvas) override;
  void PaintBackground(TCanvas* canvas) override;
  virtual void DrawTab(TCanvas* canvas, Integer index);
  // What the hook knows of the control's tabs (from the control, through
  // the descendant): their count, captions, rectangles and the selection.
  virtual Integer TabCount();
  virtual String TabText(Integer index);
  virtual TRect TabRect(Integer index);
  virtual Integer TabIndex();
  virtual TRect DisplayRect();

  Integer fHotTabIndex = -1;
};

// Tool bars (VclToolWin.h): the bar's face and its buttons in the style's
// tool-bar elements, captions through the style. The hook reads the
// buttons through the queries below; it tracks the button under the mouse
// (`HotButtonIndex`), takes the bar's own hot button (the keyboard's) as
// hot too, and knows the button whose drop-down arrow is pressed from the
// bar's TBN_DROPDOWN. The buttons are painted with the face (they draw
// nothing themselves then); other child controls paint after it.
class TToolBarStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TToolBarStyleHook(TWinControl* control);

  // What the hook knows of one button.
  struct TItemInfo {
    TToolButtonStyle Style = tbsButton;
    bool Enabled = true;
    bool Pressed = false;
    bool Checked = false;
    bool Hidden = false;
    bool Indeterminate = false;
    Integer ImageIndex = -1;
    String Text;
  };
  Integer HotButtonIndex() const { return fHotButtonIndex; }
  Integer ArrowDownButtonIndex() const { return fArrowDownButtonIndex; }

 protected:
  void WndProc(TMessage& message) override;
  void Paint(TCanvas* canvas) override;
  void MouseLeave() override;
  TToolBar* ToolBar() const;
  Integer ButtonCount() const;
  // The empty rectangle for an index out of range.
  TRect ItemRect(Integer index) const;
  TItemInfo ItemInfo(Integer index) const;
  // The width of a button's drop-down part (15 when it has none).
  Integer DropDownWidth(Integer index) const;
  // The bar's own hot button (-1: none).
  Integer ToolBarHotItem() const;
  TCustomImageList* ImageList() const;
  // The first enabled button holding a client point (-1: none).
  Integer ButtonAt(TPoint p) const;

  Integer fHotButtonIndex = -1;
  Integer fArrowDownButtonIndex = -1;
};

// The scroll bars a scrolling hook asks about (the platform's SB_HORZ,
// SB_VERT and SB_CTL).
inline constexpr Integer StyleBarHorz = 0, StyleBarVert = 1, StyleBarControl = 2;

// The pages of page controls: the style's tab body behind them.
class TTabSheetStyleHook : public TStyleHook {
 public:
  explicit TTabSheetStyleHook(TWinControl* control);

 protected:
  void PaintBackground(TCanvas* canvas) override;
};

// Window controls with scroll bars (grids, editors): the border and the
// two scroll bars in the style's elements.
class TScrollingStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TScrollingStyleHook(TWinControl* control);

  enum TScrollState : Byte { tsNone, tsThumbBtnHorzPressed, tsThumbBtnVertPressed };
  TScrollState ScrollState() const { return fScrollState; }

 protected:
  void PaintNC(TCanvas* canvas) override;
  virtual void DrawBorder(TCanvas* canvas);
  virtual void DrawHorzScroll(HDC dc);
  virtual void DrawVertScroll(HDC dc);
  virtual void PaintScroll();
  // The bars' rectangles in window coordinates (empty without the bar).
  virtual TRect HorzScrollRect();
  virtual TRect VertScrollRect();
  // Position, range and page of a bar (StyleBar*); false without.
  virtual bool ScrollInfo(Integer bar, Integer& position, Integer& minimum, Integer& maximum, Integer& page);
  TRect ThumbRect(Integer bar, const TRect& barRect, bool horizontal);

  TScrollState fScrollState = tsNone;
};

// Stand-alone scroll bars.
class TScrollBarStyleHook : public TScrollingStyleHook {
 public:
  explicit TScrollBarStyleHook(TWinControl* control);

 protected:
  void Paint(TCanvas* canvas) override;
  bool ScrollInfo(Integer bar, Integer& position, Integer& minimum, Integer& maximum, Integer& page) override;
  virtual bool Horizontal();
};

class TTreeViewStyleHook : public TScrollingStyleHook {
 public:
  explicit TTreeViewStyleHook(TWinControl* control) : TScrollingStyleHook(control) {}
};

struct TMenuBarPaint;
class TFormStyleHook;

// A form's menu bar in the style's menu-bar elements: the band's
// background, each item in its state (normal, hot while its sub-menu is
// open, disabled) with the caption in the element's text colour.
class TMainMenuBarStyleHook : public rtl::TObject {
 public:
  explicit TMainMenuBarStyleHook(TFormStyleHook* formHook) : fFormHook(formHook) {}
  TFormStyleHook* FormHook() const { return fFormHook; }
  virtual void Paint(const TMenuBarPaint& paint);

 private:
  TFormStyleHook* fFormHook;
};

// Forms: the client background and, for forms that have one, the frame
// and caption; the menu bar through the main-menu bar hook the form hook
// makes for itself and owns (while it keeps it: a descendant may free it,
// and the form then paints its bar in the system's colours).
class TFormStyleHook : public TMouseTrackControlStyleHook {
 public:
  explicit TFormStyleHook(TWinControl* control);
  ~TFormStyleHook() override;
  TMainMenuBarStyleHook* MainMenuBarHook() const { return fMainMenuBarHook.get(); }

 protected:
  void WndProc(TMessage& message) override;
  void PaintBackground(TCanvas* canvas) override;
  void PaintNC(TCanvas* canvas) override;
  // In window coordinates: the caption bar PaintNC paints (empty for a
  // window without one), the part of it that takes the title, and the part
  // a system-menu icon takes (the hook draws none: empty, at the bar's
  // left).
  TRect CaptionBarRect() const;
  TRect CaptionRect() const;
  TRect SysMenuButtonRect() const;

  std::unique_ptr<TMainMenuBarStyleHook> fMainMenuBarHook;
};

// Registers the hooks of standard controls that exist (called by the style
// manager's Reset).
void RegisterStandardControlHooks();

}  // namespace vcl
