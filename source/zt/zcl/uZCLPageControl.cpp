/*
 * Implements a tabbed page control, its sheets and the style hook that draws them, with a strip
 * colour that can run on into the surrounding containers. The hook paints background, tabs and
 * captions from the control's scaled settings, then sends the strip's bands up the parent chain
 * through a TZCLOverlapper. Control and sheets are containers too: each creates an executor on
 * first use and answers its questions about origin, client area and colour. After a repaint they
 * have the executor post ZtWinMsgShowOverlap to the children that had bands, and a page control
 * answers by painting its band again. Start-up registers handlers, hook and classes.
 */
#include "zt/zcl/uZCLPageControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLFxFunc.h"

namespace zt {

using namespace vcl;

namespace {

// The mouse-wheel band along the tab side, whatever the tab height.
constexpr Integer kPageWheelBand = 45;
constexpr Integer kPageSheetMargin = 10;
constexpr Integer kPageSideInset = 4;
constexpr Integer kPageSeparatorDepth = 6;

Integer PageScaled(Integer n) { return CFxDPIScaling::ScaleByFont(n); }

bool PageStyleActive() { return TStyleManager::IsCustomStyleActive(); }

// Reads the flag of the component passed in; the sheet's methods below pass themselves, so it is
// the sheet's own destruction that counts.
bool PageControlDestroying(TComponent* c) { return c->ComponentState().Contains(csDestroying); }

}  // namespace

// [SECTION] the page control --------------------------------------------------------------------------

TZCLPageControl::TZCLPageControl(TComponent* owner) : TZCLCustPageControl(owner) {}

// Releases the executor while the control still exists, because the executor holds a plain pointer
// back to it.
TZCLPageControl::~TZCLPageControl() { fExecutor = nullptr; }

void TZCLPageControl::SetExpandTabsToTop(bool value) {
  if (fExpandTabsToTop == value) return;
  fExpandTabsToTop = value;
  Invalidate();
}

// Selecting the current index again does nothing, so no notification goes out for it. The
// notification follows the switch, so listeners see the new page.
void TZCLPageControl::SetActivePageIndexNotified(Integer value) {
  if (value == ActivePageIndex()) return;
  SetActivePageIndex(value);
  NotifyTabChanged();
}

bool TZCLPageControl::IsNested() {
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (dynamic_cast<TZVclPageControl*>(p)) return true;
  return false;
}

// Looks downwards, where IsNested looks upwards: the result is true when the active page holds no
// further page control at any depth, and also when there is no active page. Where this control
// itself sits plays no part.
bool TZCLPageControl::Uppermost() {
  TTabSheet* page = ActivePage();
  if (!page) return true;
  // A std::function is needed because the lambda calls itself for nested window controls; controls
  // without a window are skipped.
  std::function<bool(TWinControl*)> holds = [&](TWinControl* c) {
    for (Integer i = 0; i < c->ControlCount(); ++i) {
      auto* child = dynamic_cast<TWinControl*>(c->Controls(i));
      if (!child) continue;
      if (dynamic_cast<TZVclPageControl*>(child) || holds(child)) return true;
    }
    return false;
  };
  return !holds(page);
}

bool TZCLPageControl::IsActiveTabHidden() { return ActivePage() && !ActivePage()->TabVisible(); }

bool TZCLPageControl::IsInModalDialogLook() {
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (rtl::Supports(static_cast<TObject*>(p), IZtModalDialogLook::IID)) return true;
  return false;
}

TRect TZCLPageControl::TabsRect() {
  TRect r(0, 0, Width(), Height());
  // At least one row is counted, so the strip keeps its depth when RowCount gives 0. Rows are
  // multiplied before scaling: a height of 30 with two rows scales 60 once, which avoids adding up
  // rounding errors.
  const Integer depth = PageScaled(fStyledTabHeight * std::max<Integer>(1, RowCount()));
  switch (TabPosition()) {
    case tpTop: r.Bottom = depth; break;
    case tpBottom: r.Top = Height() - depth; break;
    case tpLeft: r.Right = depth; break;
    case tpRight: r.Left = Width() - depth; break;
  }
  return r;
}

TRect TZCLPageControl::ScreenTabsRect() {
  TRect r = TabsRect();
  const TPoint origin = ClientToScreen(TPoint(0, 0));
  r.Offset(origin.X, origin.Y);
  return r;
}

bool TZCLPageControl::CursorInTabBand(const TPoint& p) {
  const Integer b = PageScaled(kPageWheelBand);
  const Integer w = Width(), h = Height();
  switch (TabPosition()) {
    case tpTop: return p.X >= 0 && p.X <= w && p.Y >= 0 && p.Y <= b;
    case tpBottom: return p.X >= 0 && p.X <= w && p.Y >= h - b && p.Y <= h;
    case tpLeft: return p.X >= 0 && p.X <= b && p.Y >= 0 && p.Y <= h;
    case tpRight: return p.X >= w - b && p.X <= w && p.Y >= 0 && p.Y <= h;
  }
  return false;
}

// Adds up tab widths until they exceed the control: three tabs of 80 in a width of 200 reach 240
// at the third and give true. A sum equal to the width still fits. Multi-line controls wrap their
// tabs and so never overflow.
bool TZCLPageControl::TabsOverflow() {
  if (MultiLine()) return false;
  Integer sum = 0;
  for (Integer i = 0; i < Tabs()->Count(); ++i) {
    sum += TabRect(i).Width();
    if (sum > Width()) return true;
  }
  return false;
}

TColor TZCLPageControl::StripColor() {
  // A special colour of 0 means none is set, so pure black falls back to the named colour. The
  // same rule holds in GetBackgroundColor and in the hook's PaintBackground.
  return fTabSpecialColor != 0 ? fTabSpecialColor : ZtNamedColor(u"qcl_UnfocusedControlHighlightLight", clBtnFace);
}

// Switches pages with the events a user's click would raise. OnChanging can veto through allow,
// and the result tells the caller whether the page is now accepted; asking for the current page
// succeeds without raising either event.
bool TZCLPageControl::ZtSetActivePage(TZCLTabSheet* page) {
  if (page == ActivePage()) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (allow) {
    // The cast selects the TTabSheet overload instead of the one that takes an IZCLTabSheet.
    SetActivePage(static_cast<TTabSheet*>(page));
    if (OnChange) OnChange(this);
  }
  return allow;
}

SmallInt TZCLPageControl::DetermineTabHeight() {
  if (PageStyleActive()) return SmallInt(PageScaled(fStyledTabHeight));
  return TZCLCustPageControl::DetermineTabHeight();
}

Integer TZCLPageControl::DetermineTabPadding() {
  if (PageStyleActive()) return PageScaled(fStyledTabPadding);
  return TZCLCustPageControl::DetermineTabPadding();
}

TPersistentClass TZCLPageControl::GetTabSheetClass() { return TZCLTabSheet::StaticClass(); }

// Bands are stored in the containers under this window's handle, so they must be removed while the
// handle still exists; afterwards no later call could name them.
void TZCLPageControl::DestroyWnd() {
  if (HandleAllocated()) {
    try {
      IPtr<IZCLOverlapper> overlapper(rtl::NewObject<TZCLOverlapper>(Handle(), ScreenTabsRect()));
      // Tabs along the top or bottom extend to the left and right, tabs along a side extend up and
      // down. Paint makes the same choice, and the two must agree or painted bands would stay
      // behind.
      const bool across = TabPosition() == tpTop || TabPosition() == tpBottom;
      overlapper->RemoveOverlap(this, across ? odLeft : odTop);
      overlapper->RemoveOverlap(this, across ? odRight : odBottom);
    } catch (...) {
      // The window is destroyed even if removing the bands fails, and the exception then goes on
      // to the caller.
      TZCLCustPageControl::DestroyWnd();
      throw;
    }
  }
  TZCLCustPageControl::DestroyWnd();
}

// Gives the outer corner of the control, border included, by asking the parent to convert Left and
// Top. Without a parent these already are screen coordinates.
TPoint TZCLPageControl::GetScreenOrigin() {
  TWinControl* parent = Parent();
  return parent ? parent->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
}

// Keeps a nested control's band off this control's own tabs. With tabs on top and a tab height of
// 30, a band from 20 to 50 is cut to 30 to 50.
TRect TZCLPageControl::GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) {
  TRect r = ZCLOverlapBand(rect, direction, Width(), Height());
  const Integer tabHeight = TabHeight();
  switch (TabPosition()) {
    case tpTop: r.Top = std::max(r.Top, tabHeight); break;
    case tpBottom: r.Bottom = std::min(r.Bottom, Height() - tabHeight); break;
    case tpLeft: r.Left = std::max(r.Left, tabHeight); break;
    case tpRight: r.Right = std::min(r.Right, Width() - tabHeight); break;
  }
  return r;
}

// Returns the area that bands must not touch, since the executor refuses a band that intersects
// it. Shrinking it leaves a rim along the sides where bands may be painted. A nested control
// measures from its active page, others from themselves.
TRect TZCLPageControl::GetClientRectInWindow() {
  TWinControl* area = this;
  if (IsNested() && ActivePage()) area = ActivePage();
  TRect r = area->ClientRect();
  const TPoint client = area->ClientToScreen(TPoint(0, 0));
  const TPoint origin = GetScreenOrigin();
  r.Offset(client.X - origin.X, client.Y - origin.Y);
  const Integer inset = PageScaled(kPageSideInset), tab = PageScaled(fStyledTabHeight);
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  switch (TabPosition()) {
    // The inset was already taken off above, so only the difference is added: with an inset of 4
    // and a tab height of 30, the tab side moves by 4 + 26 = 30 and the other sides by 4.
    case tpTop: r.Top += tab - inset; break;
    case tpBottom: r.Bottom -= tab - inset; break;
    case tpLeft: r.Left += tab - inset; break;
    case tpRight: r.Right -= tab - inset; break;
  }
  return r;
}

// The executor erases bands with this colour. It must pick the same case as the fill colour in
// PaintBackground, or erased bands would show as patches.
TColor TZCLPageControl::GetBackgroundColor() {
  if (fTabSpecialColor != 0) return fTabSpecialColor;
  if (IsActiveTabHidden() || IsNested()) return ZtNamedColor(u"qcl_BlankColor", clBtnFace);
  return ZtNamedColor(u"qcl_UnfocusedControlHighlightLight", clBtnFace);
}

IZCLOverlappedControl* TZCLPageControl::Executor() {
  // Created on first use and kept for the life of the control, because it remembers the painted
  // bands between calls.
  if (!fExecutor)
    fExecutor = IPtr<IZCLOverlappedControl>(
        rtl::NewObject<TZCLOverlappedExecutor>(static_cast<IZCLOverlappedControlInfo*>(this)));
  return fExecutor.get();
}

bool TZCLPageControl::Overlap(HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, TColor color) {
  return Executor()->Overlap(handle, screenRect, direction, color);
}

void TZCLPageControl::RemoveOverlap(HWND handle, TZCLOverlappingDirection direction) {
  Executor()->RemoveOverlap(handle, direction);
}

void TZCLPageControl::RefreshOverlaps() { Executor()->RefreshOverlaps(); }

String TZCLPageControl::TabbedParentPath() { return zt::TabbedParentPath(this); }

bool TZCLPageControl::IsOnVisiblePage() { return zt::IsOnVisiblePage(this); }

bool TZCLPageControl::ZtSetActivePage(IZCLTabSheet* page) {
  // An interface whose control is not a TZCLTabSheet is treated like null.
  return ZtSetActivePage(page ? dynamic_cast<TZCLTabSheet*>(page->GetControl()) : nullptr);
}

IPtr<IZCLTabSheet> TZCLPageControl::GetActivePage() {
  IPtr<IZCLTabSheet> out;
  if (ActivePage()) Supports<IZCLTabSheet>(static_cast<TObject*>(ActivePage()), out);
  return out;
}

void TZCLPageControl::SetActivePage(IZCLTabSheet* value) {
  // The typed null gives the whole expression the type TTabSheet*, so the call goes to that
  // overload and not back into this method.
  SetActivePage(value ? dynamic_cast<TZCLTabSheet*>(value->GetControl()) : static_cast<TTabSheet*>(nullptr));
}

// Scrolls the tabs when the wheel turns over the strip. If the cursor is elsewhere or all tabs
// fit, the message is left with its result untouched.
void TZCLPageControl::CMMouseWheel(vcl::TMessage& m) {
  const TPoint p = ScreenToClient(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
  if (!CursorInTabBand(p) || !TabsOverflow()) return;
  // The high word is signed and must pass through SmallInt: 0xFF88 becomes -120 and scrolls one
  // step forward, while a positive delta scrolls back.
  const Integer delta = SmallInt((m.WParam >> 16) & 0xFFFF);
  ScrollTabs(delta < 0 ? 1 : -1);
  Invalidate();
  m.Result = 1;
}

// Answers the message that a container's RefreshOverlaps posts, with the direction in LParam. As
// it is posted, it can arrive after the window has gone, hence the check for a handle. The walk
// restarts at the direct parent; containers that still remember an equal band paint nothing.
void TZCLPageControl::CMRepaintOverlap(vcl::TMessage& m) {
  if (!HandleAllocated()) return;
  IPtr<IZCLOverlapper> overlapper(rtl::NewObject<TZCLOverlapper>(Handle(), ScreenTabsRect()));
  overlapper->Overlap(this, TZCLOverlappingDirection(m.LParam), StripColor());
}

void TZCLPageControl::CMStyleChanged(vcl::TMessage& m) {
  // Tab height and padding depend on whether a custom style is active, so the sizes are renewed
  // before the inherited handling runs.
  UpdateTabSize();
  InheritedMessage<TZCLPageControl>(this, m);
}

void TZCLPageControl::RegisterMessages() {
  RegisterMessageHandlers<TZCLPageControl, TPageControl>()
      .Handler(CM_MOUSEWHEEL, &TZCLPageControl::CMMouseWheel)
      .Handler(ZtWinMsgShowOverlap, &TZCLPageControl::CMRepaintOverlap)
      .Handler(ZtWinMsgStyleChanged, &TZCLPageControl::CMStyleChanged)
      .Handler(CM_STYLECHANGED, &TZCLPageControl::CMStyleChanged);
}

// [SECTION] the tab sheet -----------------------------------------------------------------------------

TZCLTabSheet::~TZCLTabSheet() { fExecutor = nullptr; }

// Sets the gap between a sheet and its page control. Nested controls, hidden tabs and dialogs with
// the modal look get none. PaintBackground reads these margins to place its separator, so the two
// belong together.
void TZCLTabSheet::AdjustSheetMargins() {
  auto* control = dynamic_cast<TZCLPageControl*>(PageControl());
  if (!control) return;
  if (control->IsNested() || control->IsActiveTabHidden() || control->IsInModalDialogLook()) {
    SetAlignWithMargins(false);
    return;
  }
  SetAlignWithMargins(true);
  // The rim is already part of the wanted distance and is taken off: 10 - 4 leaves 6 when
  // unscaled. The side that faces the tabs gets 0.
  const Integer m = PageScaled(kPageSheetMargin) - PageScaled(kPageSideInset);
  switch (control->TabPosition()) {
    case tpTop: Margins()->SetBounds(m, 0, m, m); break;
    case tpBottom: Margins()->SetBounds(m, m, m, 0); break;
    case tpLeft: Margins()->SetBounds(0, m, m, m); break;
    case tpRight: Margins()->SetBounds(m, m, 0, m); break;
  }
}

void TZCLTabSheet::DoShow() {
  // Nesting and dialog look depend on the parents, so the margins are worked out at each showing.
  // At design time they stay as they are.
  if (!ComponentState().Contains(csDesigning)) AdjustSheetMargins();
  TZvclTabSheet::DoShow();
}

TPoint TZCLTabSheet::GetScreenOrigin() {
  TWinControl* parent = Parent();
  return parent ? parent->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
}

TRect TZCLTabSheet::GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) {
  return ZCLOverlapBand(rect, direction, Width(), Height());
}

// Unlike the page control, a sheet protects its real client area, so bands fit only into its
// non-client rim.
TRect TZCLTabSheet::GetClientRectInWindow() { return ZCLClientRectInWindow(this); }

TColor TZCLTabSheet::GetBackgroundColor() { return ZtNamedColor(u"qcl_BlankColor", clBtnFace); }

IZCLOverlappedControl* TZCLTabSheet::Executor() {
  if (!fExecutor)
    fExecutor = IPtr<IZCLOverlappedControl>(
        rtl::NewObject<TZCLOverlappedExecutor>(static_cast<IZCLOverlappedControlInfo*>(this)));
  return fExecutor.get();
}

bool TZCLTabSheet::Overlap(HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, TColor color) {
  return Executor()->Overlap(handle, screenRect, direction, color);
}

void TZCLTabSheet::RemoveOverlap(HWND handle, TZCLOverlappingDirection direction) {
  Executor()->RemoveOverlap(handle, direction);
}

void TZCLTabSheet::RefreshOverlaps() { Executor()->RefreshOverlaps(); }

String TZCLTabSheet::TabbedParentPath() { return zt::TabbedParentPath(this); }

bool TZCLTabSheet::IsOnVisiblePage() { return zt::IsOnVisiblePage(this); }

IPtr<IZCLPageControl> TZCLTabSheet::GetPageControl() {
  IPtr<IZCLPageControl> out;
  if (PageControl()) Supports<IZCLPageControl>(static_cast<TObject*>(PageControl()), out);
  return out;
}

// A sheet in destruction skips the hooks for leaving and entering a page, and CanChange then
// agrees at once, so that tearing down cannot be held up by a refusal.
void TZCLTabSheet::DeactivatePage() {
  if (!PageControlDestroying(this)) DoDeactivatePage();
}

void TZCLTabSheet::ActivatePage() {
  if (!PageControlDestroying(this)) DoActivatePage();
}

bool TZCLTabSheet::CanChange() { return PageControlDestroying(this) || DoCanChange(); }

void TZCLTabSheet::WMNCPaint(vcl::TMessage& m) {
  InheritedMessage<TZCLTabSheet>(this, m);
  // Bands lie in the area that the inherited non-client painting has just redrawn, so the children
  // are asked to paint them again afterwards.
  RefreshOverlaps();
}

void TZCLTabSheet::RegisterMessages() {
  RegisterMessageHandlers<TZCLTabSheet, TTabSheet>().Handler(WM_NCPAINT, &TZCLTabSheet::WMNCPaint);
}

// [SECTION] the style hook ----------------------------------------------------------------------------

TZCLPageControlStyleHook::TZCLPageControlStyleHook(TWinControl* control) : TTabControlStyleHook(control) {}

TCustomImageList* TZCLPageControlStyleHook::Images() {
  auto* control = dynamic_cast<TZCLCustPageControl*>(Control());
  return control ? control->Images() : nullptr;
}

// Takes one scaled tab height off the tab side, whatever the row count. Paint keeps its background
// out of this area, and PaintBackground derives the border strips from it.
TRect TZCLPageControlStyleHook::DisplayRect() {
  auto* control = dynamic_cast<TZCLPageControl*>(Control());
  if (!control) return TTabControlStyleHook::DisplayRect();
  TRect r(0, 0, control->Width(), control->Height());
  const Integer h = PageScaled(control->StyledTabHeight());
  switch (control->TabPosition()) {
    case tpTop: r.Top = h; break;
    case tpBottom: r.Bottom = control->Height() - h; break;
    case tpLeft: r.Left = h; break;
    case tpRight: r.Right = control->Width() - h; break;
  }
  return r;
}

void TZCLPageControlStyleHook::WndProc(vcl::TMessage& message) {
  if (message.Msg == WM_ERASEBKGND && StyleActive()) {
    if (HDC dc = reinterpret_cast<HDC>(message.WParam)) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      PaintBackground(&canvas);
      // The context belongs to the message, so it is detached before the canvas goes out of scope.
      canvas.SetHandle(nullptr);
    }
    // A result of 1 tells Windows that the background is erased, and Handled keeps the default
    // erasing from painting over it.
    message.Result = 1;
    Handled = true;
    return;
  }
  TTabControlStyleHook::WndProc(message);
}

// Paints in a fixed order: background around the page, the tabs, then the bands on the containers.
void TZCLPageControlStyleHook::Paint(TCanvas* canvas) {
  auto* control = dynamic_cast<TZCLPageControl*>(Control());
  if (!control) {
    TTabControlStyleHook::Paint(canvas);
    return;
  }
  HDC dc = canvas->Handle();
  const Integer saved = SaveDC(dc);
  const TRect display = DisplayRect();
  // The page area is left out so that repainting the strip does not flicker over the sheet. The
  // separator and border strips lie inside it and appear when PaintBackground runs for the erase
  // message instead. Restoring the context afterwards lifts the exclusion for the tabs.
  ExcludeClipRect(dc, display.Left, display.Top, display.Right, display.Bottom);
  PaintBackground(canvas);
  RestoreDC(dc, saved);

  // The range is half open: last is the first tab no longer in view. The selected tab is drawn
  // after the others because tab rectangles are enlarged in DrawTab and a neighbour would
  // otherwise cover its edge.
  const auto [first, last] = control->TabsInView();
  for (Integer i = first; i < last; ++i)
    if (i != TabIndex()) DrawTab(canvas, i);
  if (TabIndex() >= first && TabIndex() < last) DrawTab(canvas, TabIndex());

  if (!control->IsActiveTabHidden() && !control->IsInModalDialogLook() && control->HandleAllocated()) {
    IPtr<IZCLOverlapper> overlapper(rtl::NewObject<TZCLOverlapper>(control->Handle(), control->ScreenTabsRect()));
    const bool across = control->TabPosition() == tpTop || control->TabPosition() == tpBottom;
    overlapper->Overlap(control, across ? odLeft : odTop, control->StripColor());
    overlapper->Overlap(control, across ? odRight : odBottom, control->StripColor());
  }
  // The background just painted may have covered bands of page controls nested in this one, so
  // they are asked to repaint them.
  control->RefreshOverlaps();
}

// Fills the whole control first and then lays strip, separator and borders over it, so the order
// of the fills matters. Without an active custom style the inherited painting takes over.
void TZCLPageControlStyleHook::PaintBackground(TCanvas* canvas) {
  auto* control = dynamic_cast<TZCLPageControl*>(Control());
  if (!control || !StyleServices()->Available() || !TStyleManager::IsCustomStyleActive()) {
    TTabControlStyleHook::PaintBackground(canvas);
    return;
  }
  TColor fill, strip;
  if (control->TabSpecialColor() != 0) {
    fill = strip = control->TabSpecialColor();
  } else if (control->IsActiveTabHidden() || control->IsNested()) {
    fill = ZtNamedColor(u"qcl_BlankColor", clBtnFace);
    strip = ZtNamedColor(u"qcl_UnfocusedControlHighlightLight", clBtnFace);
  } else {
    fill = strip = ZtNamedColor(u"qcl_UnfocusedControlHighlightLight", clBtnFace);
  }
  const Integer w = control->Width(), h = control->Height();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(fill);
  canvas->FillRect(TRect(0, 0, w, h));

  const TRect tabs = control->TabsRect();
  // When nested, the fill is the page colour and the tab strip needs its own. Otherwise the strip
  // already has the fill colour, and a separator between tabs and page is drawn instead.
  if (control->IsNested() && !control->IsActiveTabHidden()) {
    canvas->Brush()->SetColor(strip);
    canvas->FillRect(tabs);
  } else {
    // The sides of the band stop where the page's margins begin.
    TTabSheet* page = control->ActivePage();
    const bool margins = page && page->AlignWithMargins();
    const Integer inset = PageScaled(kPageSideInset);
    // The callers test margins too, because page can be null and its margins must then not be
    // read. Example: width 400, inset 4 and margins of 6 give a separator from 10 to 390.
    const auto side = [&](Integer margin) { return inset + (margins ? margin : 0); };
    const Integer d = PageScaled(kPageSeparatorDepth);
    TRect band;
    switch (control->TabPosition()) {
      case tpTop:
        band = TRect(side(margins ? page->Margins()->Left() : 0), tabs.Bottom,
                     w - side(margins ? page->Margins()->Right() : 0), tabs.Bottom + d);
        break;
      case tpBottom:
        band = TRect(side(margins ? page->Margins()->Left() : 0), tabs.Top - d,
                     w - side(margins ? page->Margins()->Right() : 0), tabs.Top);
        break;
      case tpLeft:
        band = TRect(tabs.Right, side(margins ? page->Margins()->Top() : 0), tabs.Right + d,
                     h - side(margins ? page->Margins()->Bottom() : 0));
        break;
      case tpRight:
        band = TRect(tabs.Left - d, side(margins ? page->Margins()->Top() : 0), tabs.Left,
                     h - side(margins ? page->Margins()->Bottom() : 0));
        break;
    }
    canvas->Brush()->SetColor(ZtNamedColor(u"qcl_BlankColor", clBtnFace));
    canvas->FillRect(band);
  }

  // Border strips: the page area moved a further tab height into the page.
  TRect area = DisplayRect();
  const Integer tabH = PageScaled(control->StyledTabHeight());
  switch (control->TabPosition()) {
    case tpTop: area.Top += tabH; break;
    case tpBottom: area.Bottom -= tabH; break;
    case tpLeft: area.Left += tabH; break;
    case tpRight: area.Right -= tabH; break;
  }
  const Integer edge = PageScaled(kPageSideInset);
  canvas->Brush()->SetColor(strip);
  if (control->ForcedBorderLeft() || control->ForcedBorderTop())
    canvas->FillRect(TRect(area.Left, area.Top, area.Left + edge, area.Bottom));
  if (control->ForcedBorderRight() || control->ForcedBorderBottom())
    canvas->FillRect(TRect(area.Right - edge, area.Top, area.Right, area.Bottom));
}

// Draws one tab in layers: style element, highlight and marker of the selected tab, icon, caption.
// Each layer covers the one before. The rectangle r stays the tab's outline, while layout loses
// the room taken by the icon.
void TZCLPageControlStyleHook::DrawTab(TCanvas* canvas, Integer index) {
  auto* control = dynamic_cast<TZCLPageControl*>(Control());
  if (!control) {
    TTabControlStyleHook::DrawTab(canvas, index);
    return;
  }
  TCustomStyleServices* style = StyleServices();
  const bool styled = style->Available() && TStyleManager::IsCustomStyleActive();
  const Integer thickness = PageScaled(control->StyledTabUnderlineThickness());
  const Integer underline = PageScaled(control->StyledTabUnderlineToClientOffset());
  const Integer highlight = PageScaled(control->StyledTabHighlightTopOffset());
  const Integer textOffset = PageScaled(control->StyledTabTextTopOffset());
  const Integer tabH = PageScaled(control->StyledTabHeight());
  const Integer fontSize = control->StyledTabFontSize();
  const Integer pct = control->StyledTabUnderlineOverLapPct();

  // The image of the page that owns the tab.
  Integer imageIndex = -1, imageW = 0, imageH = 0, step = 0;
  // Tab and page numbers differ once a page hides its tab, so the index is translated before the
  // page is asked for its image. An image index outside the list becomes -1, and no icon is drawn.
  const Integer pageIndex = control->TabIndexToPageIndex(index);
  if (pageIndex >= 0 && pageIndex < control->PageCount()) imageIndex = control->Pages(pageIndex)->ImageIndex();
  TCustomImageList* images = Images();
  if (images && imageIndex >= 0 && imageIndex < images->Count()) {
    imageW = images->Width();
    imageH = images->Height();
    step = 3;
  } else {
    imageIndex = -1;
  }

  TRect r = TabRect(index);
  const TTabPosition position = control->TabPosition();
  // Tabs of the first row alone start above one tab height, so lower rows are not pulled up into
  // the row before them.
  if (styled && position == tpTop && control->ExpandTabsToTop() && r.Top < control->TabHeight()) r.Top -= 2;
  // A tab that begins left of the control has been scrolled out and is skipped.
  if (r.Left < 0) return;
  switch (position) {
    case tpTop: r.Right += 2; break;
    case tpBottom:
      r.Bottom += 3;
      r.Top += 1;
      break;
    case tpLeft:
      // Widens the tab by 2 without passing the control's edge: a left of 5 becomes 3, while 2 or
      // less becomes 0.
      r.Left = r.Left - 2 < 1 ? 0 : r.Left - 2;
      r.Top += 2;
      r.Bottom += 2;
      break;
    case tpRight:
      r.Right += 2;
      r.Left -= 2;
      r.Top += 2;
      r.Bottom += 2;
      break;
  }
  TRect layout = r;
  const bool selected = index == TabIndex();
  const bool hot = index == HotTabIndex() && MouseInControl();
  const bool emphasised = selected || hot;
  if (styled) canvas->Font()->SetSize(fontSize);

  // This style has one set of tab elements for every side.
  const bool focused = control->Focused();
  // The element names do not match the states: a selected tab with focus uses the hot element, and
  // a plain tab uses the focused one. The choice also decides the text colour below and how the
  // icon is drawn.
  const TThemedTab element = selected ? (focused ? ttTabItemHot : ttTabItemSelected)
                             : hot    ? ttTabItemHot
                                      : ttTabItemFocused;
  const TThemedElementDetails details = style->GetElementDetails(element);
  style->DrawElement(canvas->Handle(), details, r);
  if (!emphasised) {
    canvas->Font()->SetColor(ZtNamedColor(u"qcl_TabControlFontColorNormal", clBtnText));
  } else {
    TColor color;
    if (style->GetElementColor(details, ecTextColor, color) && color != clNone) canvas->Font()->SetColor(color);
  }
  const String text = TabText(index);
  const bool vertical = position == tpLeft || position == tpRight;

  if (styled && selected) {
    const Integer w = canvas->TextWidth(text);
    const Integer length = vertical ? r.Height() : r.Width();
    // The marker is wider than the text by pct percent but never longer than the tab. Example:
    // text width 50 and pct 20 give 60; on a tab 100 long it starts 20 from the tab's edge, which
    // centres it.
    const Integer m = std::min<Integer>(Integer(std::floor(double(w) * (pct + 100) / 100.0)), length);
    const Integer s = (vertical ? r.Top : r.Left) + Integer(std::floor(length / 2.0 - m / 2.0));
    if (focused) {
      // The light focus colour is meant for strips whose special colour equals the page colour;
      // all others get the dark one.
      const TColor c = control->TabSpecialColor() == ZtNamedColor(u"qcl_BlankColor", clBtnFace)
                           ? ZtNamedColor(u"qcl_PageControlFocusLight", clHighlight)
                           : ZtNamedColor(u"qcl_PageControlFocusDark", clHighlight);
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(c);
      canvas->Pen()->SetColor(c);
      switch (position) {
        // Example for the top: with tabH 30, highlight 6 and underline 3 the box runs from 24 to 3
        // above the tab's bottom edge, so it ends where the marker begins.
        case tpTop: canvas->RoundRect(s, r.Bottom - (tabH - highlight), s + m, r.Bottom - underline, 2, 2); break;
        case tpBottom: canvas->RoundRect(s, r.Bottom - (tabH - highlight), s + m, r.Bottom - highlight, 2, 2); break;
        case tpLeft: canvas->RoundRect(r.Right - (tabH - highlight), s, r.Right - underline, s + m, 2, 2); break;
        case tpRight: canvas->RoundRect(r.Right - (tabH - highlight), s, r.Right - highlight, s + m, 2, 2); break;
      }
      // The caption lies on the highlight: a dark caption on the dark
      // highlight (or a light one on the light) could not be read, so it
      // turns to the colour that stands out there.
      const TColor readable = CFxColor::GetVisibleContrastColor(c);
      if (CFxColor::GetVisibleContrastColor(canvas->Font()->Color()) == readable) canvas->Font()->SetColor(readable);
    }
    const Integer penWidth = canvas->Pen()->Width();
    canvas->Pen()->SetColor(ZtNamedColor(u"qcl_PageControlMarker", clHighlight));
    canvas->Pen()->SetWidth(1);
    // Builds the marker from single lines: an offset of 3 and a thickness of 2 draw at 3 and 4
    // from the edge. The pen width is set to 1 for this and put back afterwards, as the canvas
    // serves the following tabs too.
    for (Integer i = underline; i < underline + thickness; ++i) {
      switch (position) {
        case tpTop:
          canvas->MoveTo(s, r.Bottom - i);
          canvas->LineTo(s + m, r.Bottom - i);
          break;
        case tpBottom:
          canvas->MoveTo(s, r.Top + i);
          canvas->LineTo(s + m, r.Top + i);
          break;
        case tpLeft:
          canvas->MoveTo(r.Right - i, s);
          canvas->LineTo(r.Right - i, s + m);
          break;
        case tpRight:
          canvas->MoveTo(r.Left + i, s);
          canvas->LineTo(r.Left + i, s + m);
          break;
      }
    }
    canvas->Pen()->SetWidth(penWidth);
  }

  if (imageIndex >= 0) {
    TRect g = layout;
    switch (position) {
      case tpTop:
      case tpBottom:
        // Example: a layout starting at 10 with a step of 3 and an image 16 wide puts the icon at
        // 13 to 29.
        g.Left = layout.Left + step;
        g.Right = g.Left + imageW;
        layout.Left = g.Right;
        g.Top = g.Top + (g.Bottom - g.Top) / 2 - imageH / 2;
        if (selected) g.Top += position == tpTop ? -1 : 1;
        break;
      case tpLeft:
        // The caption of a left tab reads upwards, so its icon stands at the bottom, before the
        // first letter. On a right tab the text runs down and the icon is at the top.
        g.Bottom = layout.Bottom - step;
        g.Top = g.Bottom - imageH;
        layout.Bottom = g.Top;
        g.Left = layout.Left + (layout.Right - layout.Left) / 2 - imageW / 2;
        break;
      case tpRight:
        g.Top = layout.Top + step;
        g.Bottom = g.Top + imageH;
        layout.Top = g.Bottom;
        g.Left = layout.Left + (layout.Right - layout.Left) / 2 - imageW / 2;
        break;
    }
    g.Right = g.Left + imageW;
    g.Bottom = g.Top + imageH;
    if (style->Available()) style->DrawIcon(canvas->Handle(), details, g, images, imageIndex);
  }

  if (!style->Available()) return;
  const TSize extent = canvas->TextExtent(text);
  if (position == tpLeft || position == tpRight) {
    const bool left = position == tpLeft;
    // The text turns around its own top left corner, so the start point is moved from the centre
    // by half its height and half its width. Example for the left: a layout of 30 by 100 and a
    // text of 40 by 12 start at x 15 - 6 = 9 and y 50 + 20 = 70, and the text runs up to 30.
    const Integer x = layout.Left + (layout.Right - layout.Left) / 2 + (left ? -extent.cy / 2 : extent.cy / 2);
    const Integer y = layout.Top + (layout.Bottom - layout.Top) / 2 + (left ? extent.cx / 2 : -extent.cx / 2);
    // Angles are in tenths of a degree: 900 turns the text to read upwards, -900 downwards.
    const Integer angle = left ? 900 : -900;
    if (emphasised)
      CFxCanvas::AngleTextOutCondens(canvas, angle, x, y, text);
    else
      TCanvasHelper::OrientedTextOut(canvas, angle, x, y, text);
    return;
  }
  // A clear brush lets the tab element and the highlight show through behind the letters.
  canvas->Brush()->SetStyle(bsClear);
  // The box is measured from the bottom edge, so enlarging the tab at the top does not move the
  // text: with tabH 30 and an offset of 4 it is 26 high.
  const TRect caption(r.Left, r.Bottom - (tabH - textOffset), r.Right, r.Bottom);
  const TTextFormat once{tfCenter, tfVerticalCenter, tfSingleLine, tfHidePrefix};
  if (emphasised) {
    CFxCanvas::TextRectCondens(canvas, caption, text, once);
  } else {
    TRect rr = caption;
    String s = text;
    canvas->TextRect(rr, s, once);
  }
  // The first pass hides the accelerator's underline, and this second one draws nothing but that
  // underline. Both must use the same box and alignment, or the line would miss its letter.
  TRect rr = caption;
  String s = text;
  canvas->TextRect(rr, s, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine, tfPrefixOnly});
}

// [SECTION] unit start-up -----------------------------------------------------------------------------

void RegisterZCLPageControlStyleHook(TPersistentClass controlClass) {
  TStyleManager::RegisterStyleHook(controlClass, StyleHookClass<TZCLPageControlStyleHook>(u"TZCLPageControlStyleHook"));
}

// Takes the same pair of control class and hook class that was registered.
void UnregisterZCLPageControlStyleHook(TPersistentClass controlClass) {
  TStyleManager::UnRegisterStyleHook(controlClass,
                                     StyleHookClass<TZCLPageControlStyleHook>(u"TZCLPageControlStyleHook"));
}

// Has to run before the controls are used, since messages and painting reach this code through
// these registrations. RegisterClasses lets form streaming find both classes by name.
void InitializeZCLPageControl() {
  TZCLPageControl::RegisterMessages();
  TZCLTabSheet::RegisterMessages();
  RegisterZCLPageControlStyleHook(TZCLPageControl::StaticClass());
  RegisterClasses({TZCLPageControl::StaticClass(), TZCLTabSheet::StaticClass()});
}

// Undoes the start-up in reverse order.
void FinalizeZCLPageControl() {
  UnRegisterClass(TZCLTabSheet::StaticClass());
  UnRegisterClass(TZCLPageControl::StaticClass());
  UnregisterZCLPageControlStyleHook(TZCLPageControl::StaticClass());
  UnregisterMessageHandlers(typeid(TZCLTabSheet));
  UnregisterMessageHandlers(typeid(TZCLPageControl));
}

}  // namespace zt
