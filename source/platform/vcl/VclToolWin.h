// The tool bar and its buttons.
//
// A tool bar (`TToolBar`) lines its buttons (`TToolButton`, graphic
// controls) up from the left in the order of `Buttons`, `Indent` pixels
// in; with `Wrapable` a button that does not fit (or follows one marked
// `Wrap`) starts a new row. Buttons are `ButtonWidth` x `ButtonHeight`
// (wider when `ShowCaptions` and the caption needs it), separators and
// dividers as wide as they are set (8 by default). With `AutoSize` the
// bar's height follows its rows.
//
// A button shows its image (`ImageIndex` in the bar's `Images`) and, with
// ShowCaptions, its caption; a flat bar draws a frame only around the
// button under the mouse or pressed. A click (press and release over the
// button) runs OnClick or the linked action; a check button (tbsCheck)
// flips `Down` first, and check buttons marked `Grouped` next to each
// other keep at most one down (exactly one unless `AllowAllUp`). A
// drop-down button opens its `DropdownMenu` under itself when its arrow is
// clicked (the whole button when no OnClick or action is set). An action
// drives caption, hint, enabled state, visibility, image and, for a check
// button, `Down` (its Checked).
//
// For style hooks (StyleHooks.h): a bar has a hot button besides the one
// under the mouse (`HotButton`, -1 none: the one the keyboard made hot;
// the bar answers TB_GETHOTITEM and TB_SETHOTITEM). Before a button's menu
// drops down the bar sends itself CN_NOTIFY with a `TToolBarNotify` of
// code TBN_DROPDOWN; the bar's own handling opens the menu, so a hook
// sees the drop-down begin and end. A hook that paints the buttons with
// the bar's face calls `SetFacePaintsButtons` while painting: the
// buttons then draw nothing themselves in that paint.
#pragma once

#include <vector>

#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclMenus.h"

namespace vcl {

class TToolBar;
class TCustomImageList;
class TChangeLink;

enum TToolButtonStyle : Byte { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };
RTL_ENUM_TYPEINFO(TToolButtonStyle, u"tbsButton", u"tbsCheck", u"tbsDropDown", u"tbsSeparator", u"tbsDivider",
                  u"tbsTextButton")

// Edges a tool window draws around itself.
enum TEdgeBorder : Byte { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = rtl::TSet<TEdgeBorder>;

// How a bar paints under a style: the style's face, or a gradient with
// the bodies of only pressed, checked and hot buttons.
enum TToolBarDrawingStyle : Byte { tdsNormal, tdsGradient };

inline constexpr Integer TBN_DROPDOWN = -710;
// The notification a bar sends itself (CN_NOTIFY, LParam) about a button.
struct TToolBarNotify {
  HWND From = 0;
  Integer Code = 0;
  Integer Item = -1;  // the button's index
};

// A window control with optional edge lines (the base of tool bars).
class TToolWindow : public TCustomControl {
  VCL_CLASS(TToolWindow, TCustomControl)
  explicit TToolWindow(TComponent* owner = nullptr);
  TEdgeBorders EdgeBorders() const { return fEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders value);

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;

 private:
  TEdgeBorders fEdgeBorders;
};

class TToolButton : public TGraphicControl {
  VCL_CLASS(TToolButton, TGraphicControl)
  explicit TToolButton(TComponent* owner = nullptr);
  ~TToolButton() override;

  TToolButtonStyle Style() const { return fStyle; }
  void SetStyle(TToolButtonStyle value);
  bool Down() const { return fDown; }
  // Turning a grouped check button down turns its group's others up.
  void SetDown(bool value);
  bool Grouped() const { return fGrouped; }
  void SetGrouped(bool value);
  bool AllowAllUp() const { return fAllowAllUp; }
  void SetAllowAllUp(bool value) { fAllowAllUp = value; }
  bool Marked() const { return fMarked; }
  void SetMarked(bool value);
  bool Indeterminate() const { return fIndeterminate; }
  void SetIndeterminate(bool value);
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  // Starts a new row after this button (a wrapping bar).
  bool Wrap() const { return fWrap; }
  void SetWrap(bool value);
  TPopupMenu* DropdownMenu() const { return fDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* value);
  // The position in its bar's buttons (-1 outside a bar).
  Integer Index() const;
  TToolBar* ToolBar() const;
  // Pressed by the mouse right now.
  bool Pressed() const { return fPressed; }

  void Click() override;
  // Joins (or leaves) a tool bar's buttons.
  void SetParent(TWinControl* parent) override;
  // Opens the drop-down menu under the button (through the bar's
  // TBN_DROPDOWN); true when one opened.
  bool CheckMenuDropdown();
  // The mouse is over the button.
  bool MouseOver() const { return fHot; }

  static void RegisterMessages();

 protected:
  friend class TToolBar;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  TControlActionLink* CreateActionLink() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMTextChanged(TMessage& m);
  // The width of the drop-down arrow part (0 for other styles).
  Integer DropDownWidth() const;

 private:
  void UpdateBar();
  bool IsCheckGroupMember() const;
  TToolButtonStyle fStyle = tbsButton;
  bool fDown = false;
  bool fGrouped = false;
  bool fAllowAllUp = false;
  bool fMarked = false;
  bool fIndeterminate = false;
  bool fWrap = false;
  bool fPressed = false;
  bool fHot = false;
  bool fInArrow = false;
  Integer fImageIndex = -1;
  TPopupMenu* fDropdownMenu = nullptr;
};

class TToolBar : public TToolWindow {
  VCL_CLASS(TToolBar, TToolWindow)
  explicit TToolBar(TComponent* owner = nullptr);
  ~TToolBar() override;

  Integer ButtonCount() const { return Integer(fButtons.size()); }
  TToolButton* Buttons(Integer index) const { return fButtons.at(size_t(index)); }
  Integer ButtonWidth() const { return fButtonWidth; }
  void SetButtonWidth(Integer value);
  Integer ButtonHeight() const { return fButtonHeight; }
  void SetButtonHeight(Integer value);
  bool ShowCaptions() const { return fShowCaptions; }
  void SetShowCaptions(bool value);
  // Captions to the right of the images instead of below.
  bool List() const { return fList; }
  void SetList(bool value);
  bool Flat() const { return fFlat; }
  void SetFlat(bool value);
  bool Wrapable() const { return fWrapable; }
  void SetWrapable(bool value);
  Integer Indent() const { return fIndent; }
  void SetIndent(Integer value);
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);
  // Shown for disabled buttons (the images dimmed when nil).
  TCustomImageList* DisabledImages() const { return fDisabledImages; }
  void SetDisabledImages(TCustomImageList* value);
  // The number of button rows after the last layout.
  Integer RowCount() const { return fRowCount; }

  // Moves a button to another position among the buttons.
  void MoveButton(TToolButton* button, Integer index);
  TToolBarDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TToolBarDrawingStyle value);
  // The button made hot without the mouse (-1: none); see the top.
  Integer HotButton() const { return fHotButton; }
  void SetHotButton(Integer index);
  // See the top: the buttons are painted with the bar's face.
  bool FacePaintsButtons() const { return fFacePaintsButtons; }
  void SetFacePaintsButtons() { fFacePaintsButtons = true; }

  static void RegisterMessages();

 protected:
  friend class TToolButton;
  void AlignControls(TControl* control, TRect& rect) override;
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;
  void Notification(TComponent* component, TOperation operation) override;
  void AddButton(TToolButton* button);
  void RemoveButton(TToolButton* button);
  // The size a button takes.
  TSize ButtonSize(TToolButton* button);
  void LayoutButtons();
  void PaintWindow(HDC dc) override;
  void TBGetHotItem(TMessage& m);
  void TBSetHotItem(TMessage& m);
  void CNNotify(TMessage& m);

 private:
  std::vector<TToolButton*> fButtons;
  Integer fButtonWidth = 23;
  Integer fButtonHeight = 22;
  bool fShowCaptions = false;
  bool fList = false;
  bool fFlat = true;
  bool fWrapable = true;
  Integer fIndent = 0;
  Integer fRowCount = 0;
  TCustomImageList* fImages = nullptr;
  TCustomImageList* fDisabledImages = nullptr;
  bool fLayingOut = false;
  Integer fHotButton = -1;
  bool fFacePaintsButtons = false;
  TToolBarDrawingStyle fDrawingStyle = tdsNormal;
};

// The link of a tool button: a check button's Down follows the action's
// Checked, its image the action's ImageIndex.
class TToolButtonActionLink : public TControlActionLink {
 public:
  explicit TToolButtonActionLink(TToolButton* client) : TControlActionLink(client), fButton(client) {}
  bool IsCheckedLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool value) override;
  void SetImageIndex(Integer value) override;

 private:
  TToolButton* fButton;
};

// Unit start-up: the message tables of the tool button.
void InitializeVclToolWin();
void FinalizeVclToolWin();

}  // namespace vcl
