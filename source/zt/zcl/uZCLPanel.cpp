/*
 * A panel whose background follows a colour kind rather than Color alone, with a layout helper
 * that turns it into the button row of a modal dialog. GetBackgroundColor resolves the kind at
 * each call from the style, the parent or Color, and Paint, the erase handler and child panels all
 * ask it. Only the colour found by style name is cached, so it has to be reloaded when the style
 * changes. WMSize starts the row layout, which builds a tree of the child controls, sizes it and
 * then places it. Overlap requests go to an executor created at first use and are refreshed after
 * the window's border is painted.
 */
#include "zt/zcl/uZCLPanel.h"

#include "zt/zcl/uZtPanel.h"

#include <algorithm>

#include "platform/styles/StyleServices.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLOverlapControl.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using namespace vcl;

namespace {

// The gap goes with each counted child that is not a framework panel. The extra width is added
// once, for the outermost row.
constexpr Integer kZclRowGap = 6;
constexpr Integer kZclRowExtra = 42;
constexpr Cardinal kZclPrfCheckVisible = 0x00000001;  // PRF_CHECKVISIBLE

// Also true under the system style. Code that needs a style with colours of its own asks
// ZclCustomStyleOn.
bool ZclStylesOn() { return TStyleManager::Enabled(); }
bool ZclCustomStyleOn() { return TStyleManager::Enabled() && !StyleServices()->IsSystemStyle(); }

// Counted in the row's width and placed: alNone, alLeft and alRight.
bool ZclRowAligned(TAlign align) { return align == alNone || align == alLeft || align == alRight; }

// Decides between controls that share the same Left: alLeft comes first, alRight last, the others
// between them.
Integer ZclRowAlignRank(TAlign align) { return align == alLeft ? 0 : align == alRight ? 2 : 1; }

bool ZclIsFrameworkPanel(TControl* control) { return dynamic_cast<TZCLCustPanel*>(control) != nullptr; }

}  // namespace

// --- TAdjustInModalDialog --------------------------------------------------------

TZCLCustPanel::TAdjustInModalDialog::TAdjustInModalDialog(TControl* control, bool hasParent)
    : FHasParent(hasParent),
      FAlign(control->Align()),
      FTop(control->Top()),
      FLeft(control->Left()),
      FWidth(control->Width()),
      FHeight(control->Height()),
      FControl(control) {
  // Fill constructs a node for each child and that constructor calls Fill again, so the whole tree
  // exists once the root is constructed.
  Fill();
}

TZCLCustPanel::TAdjustInModalDialog::~TAdjustInModalDialog() = default;

// The order comes from the bounds recorded at construction, not from the live controls, so the
// resizing done later by SizePass cannot reshuffle the row. Controls at Left 10, 90 and 90 sort by
// Left first, and the two at 90 then by alignment rank and width.
void TZCLCustPanel::TAdjustInModalDialog::Fill() {
  FControls.clear();
  if (auto* container = dynamic_cast<TWinControl*>(FControl)) {
    for (Integer i = 0; i < container->ControlCount(); ++i)
      FControls.push_back(std::make_unique<TAdjustInModalDialog>(container->Controls(i), true));
  }
  std::sort(FControls.begin(), FControls.end(), [](const auto& a, const auto& b) {
    if (a->FLeft != b->FLeft) return a->FLeft < b->FLeft;
    const Integer ra = ZclRowAlignRank(a->FAlign), rb = ZclRowAlignRank(b->FAlign);
    if (ra != rb) return ra < rb;
    return a->FWidth < b->FWidth;
  });
}

// Works from the deepest children upwards and only sets sizes, no positions. Nested panels lose
// bevels and border as the root does but keep their height. The root gets 33 and buttons 25 design
// pixels, so at 96 pixels per inch a centred button has 4 pixels above and below it.
void TZCLCustPanel::TAdjustInModalDialog::SizePass() {
  for (const auto& child : FControls) child->SizePass();
  if (auto* panel = dynamic_cast<TZCLPanel*>(FControl)) {
    panel->SetPanelColor(pcFormTitleBackground);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderWidth(0);
    if (!FHasParent) panel->SetHeight(CFxDPIScaling::Scale(33));
  } else if (auto* button = dynamic_cast<TZCLCustButton*>(FControl)) {
    // The optimal width is a lower limit as well as the 75 design pixels: a short caption still
    // gives a button of 75, a long one widens it.
    button->SetWidth(std::max(button->GetOptimalWidth(), CFxDPIScaling::Scale(75)));
    button->SetHeight(CFxDPIScaling::Scale(25));
  }
}

// Reads the current widths and does not descend, so a nested panel counts with the width it has
// now; ArrangePass therefore settles the children first. Hidden controls and those aligned
// otherwise than none, left or right add nothing. A root with two buttons of 75 gives 75 + 6 + 75
// + 6 + 42 = 204.
Integer TZCLCustPanel::TAdjustInModalDialog::OptimalWidth() const {
  Integer width = 0;
  for (const auto& child : FControls) {
    TControl* c = child->FControl;
    if (!c->Visible() || !ZclRowAligned(c->Align())) continue;
    width += c->Width();
    if (!ZclIsFrameworkPanel(c)) width += kZclRowGap;
  }
  if (!FHasParent) width += kZclRowExtra;
  return width;
}

void TZCLCustPanel::TAdjustInModalDialog::ArrangePass() {
  if (!ZclIsFrameworkPanel(FControl)) return;
  for (const auto& child : FControls) child->ArrangePass();
  // The width must be set before placing, because PlaceFromRight counts back from the panel's
  // right edge. A panel aligned to top, bottom or client keeps the width its parent gives it.
  if (ZclRowAligned(FControl->Align())) FControl->SetWidth(OptimalWidth());
  // Only a nested panel can be filled from the left. The root is filled from the right even when
  // it is aligned left itself.
  if (FHasParent && FControl->Align() == alLeft) {
    PlaceFromLeft();
  } else {
    PlaceFromRight();
  }
}

// Children aligned left are left to the alignment, and their total width is where the free ones
// start. After one of 20 wide, free buttons of 75 and 80 go to 20 + 6 = 26 and 26 + 75 + 6 = 107.
void TZCLCustPanel::TAdjustInModalDialog::PlaceFromLeft() {
  Integer x = 0;
  for (const auto& child : FControls) {
    if (child->FControl->Visible() && child->FControl->Align() == alLeft) x += child->FControl->Width();
  }
  const Integer rowHeight = FControl->Height();
  for (const auto& child : FControls) {
    TControl* c = child->FControl;
    if (!c->Visible() || c->Align() != alNone) continue;
    if (!ZclIsFrameworkPanel(c)) x += kZclRowGap;
    c->SetBounds(x, (rowHeight - c->Height()) / 2, c->Width(), c->Height());
    x += c->Width();
  }
}

// Walks the sorted children backwards, so the rightmost stays rightmost. In a row 300 wide without
// right-aligned children, a last button of 80 goes to 300 - 80 - 6 = 214 and the one of 75 before
// it to 214 - 75 - 6 = 133. The gap thus lies to the right of each button.
void TZCLCustPanel::TAdjustInModalDialog::PlaceFromRight() {
  Integer x = FControl->Width();
  for (const auto& child : FControls) {
    if (child->FControl->Visible() && child->FControl->Align() == alRight) x -= child->FControl->Width();
  }
  const Integer rowHeight = FControl->Height();
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = (*it)->FControl;
    if (!c->Visible() || c->Align() != alNone) continue;
    x -= c->Width();
    if (!ZclIsFrameworkPanel(c)) x -= kZclRowGap;
    c->SetBounds(x, (rowHeight - c->Height()) / 2, c->Width(), c->Height());
  }
}

// The control passed in counts as the root even if it has a parent. Sizes must come before places,
// since both the row width and the positions are sums of the final widths.
void TZCLCustPanel::TAdjustInModalDialog::Adjust(TControl* control) {
  TAdjustInModalDialog root(control, false);
  root.SizePass();
  root.ArrangePass();
}

// Builds the tree for measuring only: no control is resized or moved, so the result rests on the
// present button widths.
Integer TZCLCustPanel::TAdjustInModalDialog::GetOptimalWidth(TControl* control) {
  TAdjustInModalDialog root(control, false);
  return root.OptimalWidth();
}

// --- TZCLCustPanel ---------------------------------------------------------------

TZCLCustPanel::TZCLCustPanel(TComponent* owner) : TCustomPanel(owner) {
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  fDesignFrame = true;
  SetParentBackground(false);
  fBottomInModalDialog = false;
}

TZCLCustPanel::~TZCLCustPanel() = default;

void TZCLCustPanel::SetPanelColor(TZCLPanelColor value) {
  // Form files of old keep a transparent panel as "custom" with the
  // default colour.
  if (ComponentState().Contains(csReading) && !ComponentState().Contains(csDesigning) && value == pcCustom &&
      Color() == clBtnFace)
    value = pcTransparent;
  // Compared after the conversion above, so a panel that is already transparent is not changed
  // again. PanelColorChanged runs with the new value already in the field.
  if (value == fPanelColor) return;
  fPanelColor = value;
  PanelColorChanged(value);
  Invalidate();
}

void TZCLCustPanel::SetColorStyleDefName(StringView value) {
  if (fColorStyleDefName == value) return;
  fColorStyleDefName = String(value);
  LoadStyleDefColor();
  Invalidate();
}

// An empty name leaves the cached colour as it was. Without a style service the panel's Color at
// this moment is cached, and later changes to Color are not followed until the next load.
void TZCLCustPanel::LoadStyleDefColor() {
  if (fColorStyleDefName.empty()) return;
  // A name the style has no colour of is refused.
  const IPtr<IZtVeltoStyleManagerACe> styles = ZtStyleService();
  fStyleDefColor = styles ? styles->GetVELTOColor(fColorStyleDefName) : Color();
}

void TZCLCustPanel::SetPaintBorder(bool value) {
  if (fPaintBorder == value) return;
  fPaintBorder = value;
  // The client edge is a window style that CreateParams sets, so it takes effect only with a new
  // window.
  RecreateWnd();
}

void TZCLCustPanel::StyleChanged() {
  if (fPanelColor != pcStyleDefined) return;
  LoadStyleDefColor();
  Invalidate();
}

void TZCLCustPanel::BottomInModalDialogAdjust() {
  if (fBottomInModalDialog) TAdjustInModalDialog::Adjust(this);
}

Integer TZCLCustPanel::GetOptimalWidth() {
  return fBottomInModalDialog ? TAdjustInModalDialog::GetOptimalWidth(this) : Width();
}

// Asks up the chain: a parent that offers the background interface resolves its own colour, which
// may lead to its parent in turn, and any other parent gives its Color. Without a parent the start
// value stays 0. The result matters only for a transparent panel.
TColor TZCLCustPanel::GetBackgroundColor() {
  TColor start = 0;
  if (TWinControl* parent = Parent()) {
    IPtr<IZCLCustPanelBackgroundColor> parentPanel;
    if (Supports<IZCLCustPanelBackgroundColor>(static_cast<IInterface*>(parent), parentPanel)) {
      start = parentPanel->GetBackgroundColor();
    } else {
      start = parent->Color();
    }
  }
  if (ZclStylesOn()) {
    // Asking for the colour paints nothing: the border is painted with the
    // panel, so bands children painted into it stay.
    const bool customStyle = !StyleServices()->IsSystemStyle();
    // BottomInModalDialog outranks the colour kind: with styles on, even a wizard-white panel gets
    // the dialog's bottom colour, or the tab sheet or button face colour under the system style.
    if (fPanelColor == pcDefault || fPanelColor == pcFormTitleBackground || fBottomInModalDialog) {
      if (!customStyle) return CFxTheme::CheckTabSheetParent(this) ? CFxTheme::GetTabSheetColor() : clBtnFace;
      return ZtNamedColor(fBottomInModalDialog || fPanelColor == pcFormTitleBackground
                                    ? u"qcl_PanelBottomInModalDialog"
                                    : u"qcl_PanelColorDefault",
                                clBtnFace);
    }
    switch (fPanelColor) {
      case pcCustom:
      case pcCustomStrict: return Color();
      case pcWizardWhite: return ZtNamedColor(u"qcl_PanelColorWizardWhite", clWhite);
      case pcTabSheetGray: return ZtNamedColor(u"qcl_PanelTabSheetGrayColor", clAppWorkSpace);
      case pcStyleDefined: return fStyleDefColor;
      default: return start;  // pcTransparent
    }
  }
  switch (fPanelColor) {
    case pcWizardWhite: return clWhite;
    case pcTabSheetGray: return clAppWorkSpace;
    case pcStyleDefined: return fStyleDefColor;
    case pcTransparent: return start;
    // With styles off, the default and form-title kinds also end here and use Color, as the two
    // custom kinds do.
    default: return Color();
  }
}

// The outer corner of the window, borders included, which is why it goes through the parent's
// client coordinates and not the panel's own.
TPoint TZCLCustPanel::GetScreenOrigin() {
  TWinControl* parent = Parent();
  return parent ? parent->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
}

TRect TZCLCustPanel::GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) {
  return ZCLOverlapBand(rect, direction, Width(), Height());
}

// Shifts the client area by the width of the window's border. With a border of 2 pixels, a client
// area of 96 x 46 becomes the rectangle from 2, 2 to 98, 48.
TRect TZCLCustPanel::GetClientRectInWindow() {
  TRect r = ClientRect();
  const TPoint client = ClientToScreen(TPoint(0, 0));
  const TPoint origin = GetScreenOrigin();
  r.Offset(client.X - origin.X, client.Y - origin.Y);
  return r;
}

IZCLOverlappedControl* TZCLCustPanel::Executor() {
  if (!fOverlappedExecutor)
    fOverlappedExecutor = IPtr<IZCLOverlappedControl>(
        rtl::NewObject<TZCLOverlappedExecutor>(static_cast<IZCLOverlappedControlInfo*>(this)));
  return fOverlappedExecutor.get();
}

bool TZCLCustPanel::Overlap(HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, TColor color) {
  return Executor()->Overlap(handle, screenRect, direction, color);
}

void TZCLCustPanel::RemoveOverlap(HWND handle, TZCLOverlappingDirection direction) {
  Executor()->RemoveOverlap(handle, direction);
}

void TZCLCustPanel::RefreshOverlaps() { Executor()->RefreshOverlaps(); }

void TZCLCustPanel::WMNCPaint(vcl::TMessage& m) {
  // The inherited painting comes first; in the other order the border would be drawn over the
  // refreshed overlaps.
  vcl::InheritedMessage<TZCLCustPanel>(this, m);
  RefreshOverlaps();
}

void TZCLCustPanel::ActionChange(TObject* sender, bool checkDefaults) {
  TCustomPanel::ActionChange(sender, checkDefaults);
  TControlHelper::SyncEnabledFromAction(this, sender, checkDefaults);
}

// The zt:: prefix is needed here and in IsOnVisiblePage: inside the class the bare name finds the
// member, which takes no argument.
String TZCLCustPanel::TabbedParentPath() { return zt::TabbedParentPath(this); }

bool TZCLCustPanel::IsOnVisiblePage() { return zt::IsOnVisiblePage(this); }

// On false the caller's colour is left untouched.
bool TZCLCustPanel::GetLabelFontColor(TColor& color) {
  if (fPanelColor != pcTabSheetGray) return false;
  color = ZclCustomStyleOn() ? StyleServices()->GetSystemColor(clWindowText) : clWindowText;
  return true;
}

void TZCLCustPanel::Loaded() {
  TCustomPanel::Loaded();
  if (fPanelColor != pcDefault || ComponentState().Contains(csDesigning)) return;
  if (Color() == clWhite || Color() == clWindow) {
    // Set directly in the field, so neither PanelColorChanged nor a repaint is triggered while
    // loading ends.
    fPanelColor = pcWizardWhite;
  } else if (Color() == clAppWorkSpace) {
    fPanelColor = pcTabSheetGray;
  }
  if (ZclStylesOn() && StyleServices()->IsSystemStyle() && CFxTheme::CheckTabSheetParent(this))
    SetColor(CFxTheme::GetTabSheetColor());
}

void TZCLCustPanel::CreateParams(TCreateParams& params) {
  TCustomPanel::CreateParams(params);
  if (fPaintBorder) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// With styles off, each Frame3D call draws a frame and shrinks r, so the order outer bevel,
// border, inner bevel gives the nesting, and fill and caption use what is left inside. With styles
// on, r stays the full client area.
void TZCLCustPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  const TColor background = GetBackgroundColor();
  if (ZclStylesOn()) {
    // The style's border and no bevels; a transparent panel shows what its
    // parent paints under it.
    StyleServices()->PaintBorder(this, false);
    if (fPanelColor == pcTransparent) {
      StyleServices()->DrawParentBackground(Handle(), c->Handle(), nullptr, false);
    } else {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(background);
      c->FillRect(r);
    }
  } else {
    auto colours = [](TBevelCut cut, TColor& tl, TColor& br) {
      tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
      br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor tl, br;
    if (BevelOuter() != bvNone) {
      colours(BevelOuter(), tl, br);
      Frame3D(c, r, tl, br, BevelWidth());
    }
    Frame3D(c, r, Color(), Color(), BorderWidth());
    if (BevelInner() != bvNone) {
      colours(BevelInner(), tl, br);
      Frame3D(c, r, tl, br, BevelWidth());
    }
    if (fPanelColor != pcTransparent) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(background);
      c->FillRect(r);
    }
  }
  // The caption: one line of "W" height, centred vertically.
  const String caption = Caption();
  if (!caption.empty()) {
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    // Must follow SetFont, which would otherwise bring back the panel's own font colour. Under a
    // custom style only pcCustom keeps that colour.
    if (ZclCustomStyleOn() && fPanelColor != pcCustom) c->Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    const Integer h = c->TextHeight(u"W");
    TRect textRect = r;
    // In an area from 0 to 40 with a text height of 13, the line runs from 13 to 26.
    textRect.Top = (r.Top + r.Bottom - h) / 2;
    textRect.Bottom = textRect.Top + h;
    Cardinal flags = DT_EXPANDTABS | DT_VCENTER;
    flags |= Alignment() == rtl::taLeftJustify ? DT_LEFT : Alignment() == rtl::taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawText(c->Handle(), caption, textRect, flags);
  }
  if (ComponentState().Contains(csDesigning) && fDesignFrame) {
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(TColor(0xC8C8C8));
    // Rectangle fills its inside with the brush, so a solid one would wipe out the panel's
    // content. The frame uses the whole client area, not the shrunk r.
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(ClientRect());
  }
}

void TZCLCustPanel::WndProc(vcl::TMessage& message) {
  TCustomPanel::WndProc(message);
  // Called after the panel has handled the message, so the handler sees the result but cannot
  // prevent the processing.
  if (fOnWndProc) fOnWndProc(message);
}

void TZCLCustPanel::WMEraseBkgnd(vcl::TMessage& m) {
  // The brush has to be set before the inherited handler, which erases with it. On a tab sheet the
  // sheet's colour takes precedence over the panel's own.
  Brush()->SetColor(CFxTheme::CheckTabSheetParent(this) ? CFxTheme::GetTabSheetColor() : GetBackgroundColor());
  vcl::InheritedMessage<TZCLCustPanel>(this, m);
}

void TZCLCustPanel::WMPrintClient(vcl::TMessage& m) {
  if (m.Result == 1 || ((Cardinal(m.LParam) & kZclPrfCheckVisible) && !Visible())) {
    vcl::InheritedMessage<TZCLCustPanel>(this, m);
    return;
  }
  // The panel paints itself through its own window.
  m.WParam = 0;
  // Invalidate only marks the area; Update makes the painting happen before this handler returns.
  Invalidate();
  Update();
}

void TZCLCustPanel::WMSize(vcl::TMessage& m) {
  vcl::InheritedMessage<TZCLCustPanel>(this, m);
  const TComponentState state = ComponentState();
  // While the panel is loaded or saved its children's bounds are being read or written, and in the
  // designer they belong to the user, so the row must not be rearranged then.
  if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csWriting) ||
      state.Contains(csDestroying) || state.Contains(csDesigning) || state.Contains(csDesignInstance))
    return;
  // The layout can resize this very panel and so bring another WM_SIZE in the middle of it. It
  // ends because the new size is derived from the children and a fixed height, not from the
  // panel's previous size.
  BottomInModalDialogAdjust();
}

void TZCLCustPanel::ZtStyleChanged(vcl::TMessage& m) {
  DefaultHandler(m);
  StyleChanged();
}

void TZCLCustPanel::ZtFormActiveChanged(vcl::TMessage& m) {
  if (fPanelColor == pcFormTitleBackground && ZclCustomStyleOn()) Invalidate();
  DefaultHandler(m);
}

void TZCLCustPanel::RegisterMessages() {
  RegisterMessageHandlers<TZCLCustPanel, TCustomControl>()  // the panel has no table of its own
      .Handler(WM_ERASEBKGND, &TZCLCustPanel::WMEraseBkgnd)
      .Handler(WM_NCPAINT, &TZCLCustPanel::WMNCPaint)
      .Handler(WM_PRINTCLIENT, &TZCLCustPanel::WMPrintClient)
      .Handler(WM_SIZE, &TZCLCustPanel::WMSize)
      .Handler(ZtWinMsgStyleChanged, &TZCLCustPanel::ZtStyleChanged)
      .Handler(ZtWinMsgFormActiveChanged, &TZCLCustPanel::ZtFormActiveChanged);
}

namespace {

// PanelColor is passed as the number of the enum value, so the names must stay in the order of the
// enum. The static keeps the returned pointer valid after the call.
rtl::PTypeInfo PanelColorType() {
  static const rtl::TTypeInfo info = rtl::MakeEnumTypeInfo(
      u"TZCLPanelColor", {u"pcDefault", u"pcCustom", u"pcWizardWhite", u"pcTabSheetGray", u"pcStyleDefined",
                          u"pcTransparent", u"pcFormTitleBackground", u"pcCustomStrict"});
  return &info;
}

}  // namespace

void InitializeZCLPanel() {
  TZCLCustPanel::RegisterMessages();
  // The caption is stored only when it is the panel's own; PanelColor
  // after Color, so that a panel read with the button-face colour turns an
  // old "custom" into transparent.
  rtl::RegisterPublishedClass<TZCLPanel, vcl::TCustomPanel>()
      .Property(u"Caption", &TZCLPanel::Caption, &TZCLPanel::SetCaption)
      .Stored([](TZCLPanel* p) {
        return TComponentHelper::HasOwnCaption(p, nullptr, p->Caption()) && TControlHelper::CaptionNotLinked(p);
      })
      .Property(
          u"PanelColor", [](TZCLPanel* p) { return Int64(p->PanelColor()); },
          [](TZCLPanel* p, Int64 v) { p->SetPanelColor(TZCLCustPanel::TZCLPanelColor(v)); }, PanelColorType())
      .Default(Int64(TZCLCustPanel::pcDefault))
      .Property(u"ColorStyleDefName", &TZCLPanel::ColorStyleDefName, &TZCLPanel::SetColorStyleDefName)
      .Property(u"PaintBorder", &TZCLPanel::PaintBorder, &TZCLPanel::SetPaintBorder)
      .Default(false)
      .Property(u"BottomInModalDialog", &TZCLPanel::BottomInModalDialog, &TZCLPanel::SetBottomInModalDialog)
      .Default(false)
      .Property(u"OnWndProc", &TZCLPanel::OnWndProc, &TZCLPanel::SetOnWndProc);
  // The product panel streams the framework panel's properties.
  RegisterClasses({TZCLPanel::StaticClass(), TZtPanel::StaticClass()});
}

// Undoes InitializeZCLPanel from the end: first the classes known to streaming, then the published
// properties, last the message handlers.
void FinalizeZCLPanel() {
  UnRegisterClass(TZtPanel::StaticClass());
  UnRegisterClass(TZCLPanel::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLPanel));
  UnregisterMessageHandlers(typeid(TZCLCustPanel));
}

}  // namespace zt
