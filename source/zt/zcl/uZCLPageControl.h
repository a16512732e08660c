// The framework's page control and tab sheet: the styled tab geometry used
// under a custom style (tab height and padding of their own, the marker
// and highlight values the style hook reads), margins for the sheets,
// scrolling of overflowing tabs by the mouse wheel, activation of pages
// through the framework's page-control interfaces, and overlap painting:
// the tab strip seems to reach the edges of the containers around it.
//
// All pixel values are design values at 96 pixels per inch, scaled by the
// font at each use. Named colours come from the style service at each use;
// without one the platform's button face stands in.
//
// The style hook paints the control only under a custom style: a flat tab
// band in the named colours, tabs from the style's tab elements with the
// caption low in the tab, a rounded focus highlight and marker lines under
// the selected tab, a band that separates tabs and page, optional border
// strips, and the overlaps onto the parents.
#pragma once

#include "platform/styles/StyleHooks.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/uZCLOverlapControl.h"
#include "zt/zcl/uZVclComCtrls.h"

namespace zt {

class TZCLTabSheet;

class TZCLCustPageControl : public TZVclPageControl {
  VCL_CLASS(TZCLCustPageControl, TZVclPageControl)
  explicit TZCLCustPageControl(vcl::TComponent* owner = nullptr) : TZVclPageControl(owner) {}
};

class TZCLPageControl : public TZCLCustPageControl,
                        public virtual IZCLOverlappedControlInfo,
                        public virtual IZCLOverlappedControl,
                        public virtual IZCLPageControl {
  VCL_CLASS(TZCLPageControl, TZCLCustPageControl)
 public:
  ZT_INTERFACE_TABLE(TZCLCustPageControl, IZCLOverlappedControlInfo, IZCLOverlappedControl, IZtWinControl,
                     IZCLPageControl)
  explicit TZCLPageControl(vcl::TComponent* owner = nullptr);
  ~TZCLPageControl() override;

  // 0: the style's colours.
  vcl::TColor TabSpecialColor() const { return fTabSpecialColor; }
  void SetTabSpecialColor(vcl::TColor value) { fTabSpecialColor = value; }
  bool ExpandTabsToTop() const { return fExpandTabsToTop; }
  void SetExpandTabsToTop(bool value);
  bool ForcedBorderLeft() const { return fForcedBorder[0]; }
  void SetForcedBorderLeft(bool value) { fForcedBorder[0] = value; }
  bool ForcedBorderRight() const { return fForcedBorder[1]; }
  void SetForcedBorderRight(bool value) { fForcedBorder[1] = value; }
  bool ForcedBorderTop() const { return fForcedBorder[2]; }
  void SetForcedBorderTop(bool value) { fForcedBorder[2] = value; }
  bool ForcedBorderBottom() const { return fForcedBorder[3]; }
  void SetForcedBorderBottom(bool value) { fForcedBorder[3] = value; }
  Integer StyledTabUnderlineThickness() const { return fUnderlineThickness; }
  void SetStyledTabUnderlineThickness(Integer value) { fUnderlineThickness = value; }
  Integer StyledTabUnderlineToClientOffset() const { return fUnderlineToClientOffset; }
  void SetStyledTabUnderlineToClientOffset(Integer value) { fUnderlineToClientOffset = value; }
  Integer StyledTabHighlightTopOffset() const { return fHighlightTopOffset; }
  void SetStyledTabHighlightTopOffset(Integer value) { fHighlightTopOffset = value; }
  Integer StyledTabTextTopOffset() const { return fTextTopOffset; }
  void SetStyledTabTextTopOffset(Integer value) { fTextTopOffset = value; }
  Integer StyledTabFontSize() const { return fFontSize; }
  void SetStyledTabFontSize(Integer value) { fFontSize = value; }
  Integer StyledTabUnderlineOverLapPct() const { return fUnderlineOverLapPct; }
  void SetStyledTabUnderlineOverLapPct(Integer value) { fUnderlineOverLapPct = value; }
  Integer StyledTabHeight() const { return fStyledTabHeight; }
  void SetStyledTabHeight(Integer value) { fStyledTabHeight = value; }
  Integer StyledTabPadding() const { return fStyledTabPadding; }
  void SetStyledTabPadding(Integer value) { fStyledTabPadding = value; }

  // Writing a different index makes its page active and tells the tab
  // change (TabChanged).
  void SetActivePageIndexNotified(Integer value);
  // Some parent at any level is a page control.
  bool IsNested();
  // No active page, or none of its children at any depth is a page control.
  bool Uppermost();
  // An active page exists and its tab is hidden.
  bool IsActiveTabHidden();
  // Some parent at any level is a form with the modal-dialog look.
  bool IsInModalDialogLook();
  // The tab band in control coordinates (depth: styled tab height x rows).
  TRect TabsRect();
  // TabsRect from the client rectangle, in screen coordinates.
  TRect ScreenTabsRect();
  // The mouse-wheel band along the tab side (client coordinates, bounds
  // included) and whether single-line tabs are wider than the control.
  bool CursorInTabBand(const TPoint& p);
  bool TabsOverflow();
  // TabSpecialColor, else "qcl_UnfocusedControlHighlightLight".
  vcl::TColor StripColor();

  // A page of this control becomes active through OnChanging and OnChange;
  // the active page answers true at once. Whether it became active.
  virtual bool ZtSetActivePage(TZCLTabSheet* page);

  // IZCLOverlappedControlInfo
  TPoint GetScreenOrigin() override;
  // The band, kept out of the control's own tab band.
  TRect GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) override;
  vcl::HWND GetHandle() override { return Handle(); }
  // The page area (the active page's when nested), less 4 on three sides
  // and the styled tab height on the tab side.
  TRect GetClientRectInWindow() override;
  vcl::TColor GetBackgroundColor() override;
  // IZCLOverlappedControl, through the control's executor
  bool Overlap(vcl::HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, vcl::TColor color) override;
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override;
  void RefreshOverlaps() override;
  // IZtWinControl
  vcl::TWinControl* GetParent() override { return Parent(); }
  void SetParent(vcl::TWinControl* value) override { TZCLCustPageControl::SetParent(value); }
  vcl::TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // IZCLPageControl
  bool ZtSetActivePage(IZCLTabSheet* page) override;
  IPtr<IZCLTabSheet> GetActivePage() override;
  void SetActivePage(IZCLTabSheet* value) override;
  using TZCLCustPageControl::SetActivePage;

  static void RegisterMessages();

 protected:
  // The parents forget the overlaps of the tab strip before the window
  // goes.
  void DestroyWnd() override;
  SmallInt DetermineTabHeight() override;
  Integer DetermineTabPadding() override;
  vcl::TPersistentClass GetTabSheetClass() override;

  void CMMouseWheel(vcl::TMessage& m);
  void CMRepaintOverlap(vcl::TMessage& m);
  void CMStyleChanged(vcl::TMessage& m);

 private:
  IZCLOverlappedControl* Executor();

  vcl::TColor fTabSpecialColor = 0;
  bool fExpandTabsToTop = false;
  bool fForcedBorder[4] = {false, false, false, false};
  Integer fUnderlineThickness = 3;
  Integer fUnderlineToClientOffset = 10;
  Integer fHighlightTopOffset = 5;
  Integer fTextTopOffset = 12;
  Integer fFontSize = 10;
  Integer fUnderlineOverLapPct = 20;
  Integer fStyledTabHeight = 45;
  Integer fStyledTabPadding = 30;
  IPtr<IZCLOverlappedControl> fExecutor;
};

class TZCLTabSheet : public TZvclTabSheet,
                     public virtual IZCLOverlappedControlInfo,
                     public virtual IZCLOverlappedControl,
                     public virtual IZCLTabSheet,
                     public virtual IZtFrameControllerTabSheet {
  VCL_CLASS(TZCLTabSheet, TZvclTabSheet)
 public:
  ZT_INTERFACE_TABLE(TZvclTabSheet, IZCLOverlappedControlInfo, IZCLOverlappedControl, IZtWinControl, IZCLTabSheet,
                     IZtFrameControllerTabSheet)
  explicit TZCLTabSheet(vcl::TComponent* owner = nullptr) : TZvclTabSheet(owner) {}
  ~TZCLTabSheet() override;

  // Margins around the sheet from its page control's tab side (none when
  // the control is nested, its active tab hidden or it lies in a form with
  // the modal-dialog look).
  void AdjustSheetMargins();

  // IZCLOverlappedControlInfo
  TPoint GetScreenOrigin() override;
  TRect GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) override;
  vcl::HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override;
  // "qcl_BlankColor".
  vcl::TColor GetBackgroundColor() override;
  // IZCLOverlappedControl
  bool Overlap(vcl::HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, vcl::TColor color) override;
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override;
  void RefreshOverlaps() override;
  // IZtWinControl
  vcl::TWinControl* GetParent() override { return Parent(); }
  void SetParent(vcl::TWinControl* value) override { TZvclTabSheet::SetParent(value); }
  vcl::TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // IZCLTabSheet
  IPtr<IZCLPageControl> GetPageControl() override;
  // IZtFrameControllerTabSheet: nothing (CanChange: true) while the sheet
  // is being destroyed.
  void DeactivatePage() override;
  void ActivatePage() override;
  bool CanChange() override;

  static void RegisterMessages();

 protected:
  virtual void DoDeactivatePage() {}
  virtual void DoActivatePage() {}
  virtual bool DoCanChange() { return true; }
  void DoShow() override;
  void WMNCPaint(vcl::TMessage& m);

 private:
  IZCLOverlappedControl* Executor();
  IPtr<IZCLOverlappedControl> fExecutor;
};

class TZCLPageControlStyleHook : public vcl::TTabControlStyleHook {
 public:
  explicit TZCLPageControlStyleHook(vcl::TWinControl* control);
  // The control's image list when it is a framework page control.
  vcl::TCustomImageList* Images();

  // Public for tests.
  void PaintBackgroundTo(vcl::TCanvas* canvas) { PaintBackground(canvas); }

 protected:
  void WndProc(vcl::TMessage& message) override;
  void Paint(vcl::TCanvas* canvas) override;
  void PaintBackground(vcl::TCanvas* canvas) override;
  void DrawTab(vcl::TCanvas* canvas, Integer index) override;
  TRect DisplayRect() override;
};

// Registers (and unregisters) the page-control hook for a control class;
// registrations are counted per class.
void RegisterZCLPageControlStyleHook(vcl::TPersistentClass controlClass);
void UnregisterZCLPageControlStyleHook(vcl::TPersistentClass controlClass);

void InitializeZCLPageControl();
void FinalizeZCLPageControl();

}  // namespace zt
