#include "platform/styles/StyleServices.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/styles/StyleHooks.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

namespace {

// A canvas over a device context for the length of one drawing.
class TDCCanvas {
 public:
  explicit TDCCanvas(HDC dc) { fCanvas.SetHandle(dc); }
  ~TDCCanvas() { fCanvas.SetHandle(nullptr); }
  TCanvas* operator->() { return &fCanvas; }
  TCanvas& operator*() { return fCanvas; }

 private:
  TCanvas fCanvas;
};

bool StateIs(const TDetailName& n, const char16_t* state) { return rtl::SameText(n.State, state); }
bool ClassIs(const TDetailName& n, const char16_t* cls) { return rtl::SameText(n.Class, cls); }
bool ClassStarts(const TDetailName& n, const char16_t* prefix) {
  return rtl::LowerCase(n.Class).starts_with(rtl::LowerCase(prefix));
}

bool IsDisabled(const TDetailName& n) { return StateIs(n, u"Disabled"); }

// Draws a detail's mark centred in `r` in `color`.
void DrawGlyph(TCanvas& c, TDetailGlyph glyph, const TRect& r, TColor color) {
  if (glyph == dgNone || r.IsEmpty()) return;
  c.Pen()->SetColor(color);
  c.Pen()->SetWidth(1);
  c.Pen()->SetStyle(psSolid);
  c.Brush()->SetColor(color);
  c.Brush()->SetStyle(bsSolid);
  const Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const Integer s = std::max<Integer>(2, std::min(r.Width(), r.Height()) / 4);
  switch (glyph) {
    case dgCheck: {
      // Three strokes a pixel apart make the mark 3 pixels thick.
      for (Integer d = -1; d <= 1; ++d) {
        c.MoveTo(cx - s - 1, cy + d - 1);
        c.LineTo(cx - 1, cy + s - 1 + d);
        c.LineTo(cx + s + 2, cy - s - 2 + d);
      }
      break;
    }
    case dgMixed: c.FillRect(TRect(cx - s, cy - s, cx + s, cy + s)); break;
    case dgRadioDot: c.Ellipse(cx - s, cy - s, cx + s + 1, cy + s + 1); break;
    case dgArrowUp: c.Polygon({{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2 - 1}}); break;
    case dgArrowDown: c.Polygon({{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 1}}); break;
    case dgArrowLeft: c.Polygon({{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2 - 1, cy}}); break;
    case dgArrowRight: c.Polygon({{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 1, cy}}); break;
    case dgPlus:
      c.MoveTo(cx - s, cy);
      c.LineTo(cx + s + 1, cy);
      c.MoveTo(cx, cy - s);
      c.LineTo(cx, cy + s + 1);
      break;
    case dgMinus:
      c.MoveTo(cx - s, cy);
      c.LineTo(cx + s + 1, cy);
      break;
    case dgClose:
      for (Integer d = 0; d <= 1; ++d) {
        c.MoveTo(cx - s + d, cy - s);
        c.LineTo(cx + s + 1 + d, cy + s + 1);
        c.MoveTo(cx + s + d, cy - s);
        c.LineTo(cx - s - 1 + d, cy + s + 1);
      }
      break;
    case dgMaximize:
      c.Brush()->SetStyle(bsClear);
      c.Rectangle(cx - s, cy - s, cx + s + 1, cy + s + 1);
      c.MoveTo(cx - s, cy - s + 1);
      c.LineTo(cx + s + 1, cy - s + 1);
      break;
    case dgMinimize: c.FillRect(TRect(cx - s, cy + s - 1, cx + s + 1, cy + s + 1)); break;
    case dgRestore:
      c.Brush()->SetStyle(bsClear);
      c.Rectangle(cx - s, cy - s + 2, cx + s - 1, cy + s + 1);
      c.Rectangle(cx - s + 2, cy - s, cx + s + 1, cy + s - 1);
      break;
    case dgHelp:
      c.Brush()->SetStyle(bsClear);
      c.Font()->SetColor(color);
      {
        TRect t = r;
        String q = u"?";
        c.TextRect(t, q, {tfCenter, tfVerticalCenter, tfSingleLine});
      }
      break;
    case dgSortUp: c.Polygon({{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}); break;
    case dgSortDown: c.Polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}}); break;
    case dgGrip:
      for (Integer i = 0; i < 3; ++i) {
        c.MoveTo(r.Right - 3 - 4 * i, r.Bottom - 1);
        c.LineTo(r.Right, r.Bottom - 4 - 4 * i);
      }
      break;
    default: break;
  }
}

// The font colour that goes with an element of a style.
TStyleFont FontOf(const TThemedElementDetails& d) {
  const TDetailName n = DetailName(d);
  const bool disabled = IsDisabled(n);
  const bool hot = StateIs(n, u"Hot");
  const bool pressed = StateIs(n, u"Pressed");
  switch (d.Element) {
    case teButton:
      if (d.Part == 2) return disabled ? sfRadioButtonTextDisabled : hot ? sfRadioButtonTextHot : sfRadioButtonTextNormal;
      if (d.Part == 3) return disabled ? sfCheckBoxTextDisabled : hot ? sfCheckBoxTextHot : sfCheckBoxTextNormal;
      if (d.Part == 4) return disabled ? sfGroupBoxTextDisabled : sfGroupBoxTextNormal;
      return disabled ? sfButtonTextDisabled : pressed ? sfButtonTextPressed : hot ? sfButtonTextHot : sfButtonTextNormal;
    case teEdit:
    case teComboBox: return disabled ? sfEditBoxTextDisabled : sfEditBoxTextNormal;
    case teHeader: return disabled ? sfHeaderSectionTextDisabled : hot ? sfHeaderSectionTextHot : sfHeaderSectionTextNormal;
    case teGrid:
      if (ClassIs(n, u"Grid.FixedCell")) return hot ? sfGridItemFixedHot : sfGridItemFixedNormal;
      return StateIs(n, u"Selected") ? sfGridItemSelected : sfGridItemNormal;
    case teMenu:
      if (d.State >= tmPopupBackground)
        return disabled ? sfPopupMenuItemTextDisabled : hot ? sfPopupMenuItemTextHot : sfPopupMenuItemTextNormal;
      return disabled ? sfMenuItemTextDisabled : hot ? sfMenuItemTextHot : sfMenuItemTextNormal;
    case teTab:
      if (StateIs(n, u"Selected") || StateIs(n, u"Focused")) return sfTabTextActiveNormal;
      return disabled ? sfTabTextInactiveDisabled : hot ? sfTabTextInactiveHot : sfTabTextInactiveNormal;
    case teToolBar: return disabled ? sfToolItemTextDisabled : hot ? sfToolItemTextHot : sfToolItemTextNormal;
    case teTreeview:
      return disabled ? sfTreeItemTextDisabled : StateIs(n, u"Selected") ? sfTreeItemTextSelected : sfTreeItemTextNormal;
    case teListView:
    case teCheckListBox:
      return disabled ? sfListItemTextDisabled : StateIs(n, u"Selected") ? sfListItemTextSelected : sfListItemTextNormal;
    case teWindow: return StateIs(n, u"Inactive") ? sfCaptionTextInactive : sfCaptionTextNormal;
    case tePanel: return disabled ? sfPanelTextDisabled : sfPanelTextNormal;
    case teTextLabel: return disabled ? sfTextLabelDisabled : sfTextLabelNormal;
    default: return disabled ? sfWindowTextDisabled : sfWindowTextNormal;
  }
}

// What the system look uses for a style colour and a font colour.
TColor SystemStyleColor(TStyleColor c) {
  switch (c) {
    case scBorder: return clWindowFrame;
    case scButtonDisabled:
    case scButtonFocused:
    case scButtonHot:
    case scButtonNormal:
    case scButtonPressed:
    case scCategoryButtons:
    case scCategoryButtonsGradientBase:
    case scCategoryButtonsGradientEnd:
    case scCategoryPanelGroup:
    case scComboBoxDisabled:
    case scEditDisabled:
    case scGenericBackground:
    case scGenericGradientBase:
    case scGenericGradientEnd:
    case scListBoxDisabled:
    case scPanel:
    case scPanelDisabled:
    case scSplitter:
    case scToolBarGradientBase:
    case scToolBarGradientEnd:
    case scWindow: return clBtnFace;
    case scHintGradientBase:
    case scHintGradientEnd: return clInfoBk;
    case scGrid: return clWindow;
    default: return clWindow;
  }
}

TColor SystemFontColor(TStyleFont f) {
  const String name = StyleFontName(f);
  if (name.ends_with(u"Disabled") || name.ends_with(u"Inactive")) return clGrayText;
  if (name.ends_with(u"Selected") && (name.starts_with(u"List") || name.starts_with(u"Tree") ||
                                      name.starts_with(u"Grid") || name.starts_with(u"EditBox") ||
                                      name.starts_with(u"ComboBox") || name.starts_with(u"PopupMenu")))
    return clHighlightText;
  if (f == sfCaptionTextNormal || f == sfSmCaptionTextNormal) return clCaptionText;
  if (name.starts_with(u"Button") || name.starts_with(u"Tab") || name.starts_with(u"ToolItem") ||
      name.starts_with(u"HeaderSection") || name.starts_with(u"GridItemFixed") || name.starts_with(u"Panel"))
    return clBtnText;
  if (name.starts_with(u"MenuItem") || name.starts_with(u"PopupMenu")) return clMenuText;
  return clWindowText;
}

}  // namespace

// --- TCustomStyleServices ------------------------------------------------------

bool TCustomStyleServices::DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect,
                                       const TRect* clip, Integer dpi) {
  if (!dc || !Available()) return false;
  return DoDrawElement(dc, details, rect, clip, dpi);
}

bool TCustomStyleServices::DrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect,
                                    Cardinal flags, const TStyleTextOptions& options, Integer dpi) {
  if (!dc || !Available()) return false;
  return DoDrawText(dc, details, text, rect, flags, options, dpi);
}

bool TCustomStyleServices::DrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect,
                                    TTextFormat format, TColor color, Integer dpi) {
  TStyleTextOptions options;
  if (color != clNone) {
    options.Flags.Include(stfTextColor);
    options.TextColor = color;
  }
  return DrawText(dc, details, text, rect, TextFormatToFlags(format), options, dpi);
}

bool TCustomStyleServices::DrawEdge(HDC dc, const TThemedElementDetails& details, TRect& rect, Cardinal edges,
                                    Cardinal flags) {
  if (!dc || !Available()) return false;
  return DoDrawEdge(dc, details, rect, edges, flags);
}

bool TCustomStyleServices::DrawIcon(HDC dc, const TThemedElementDetails&, const TRect& rect,
                                    TCustomImageList* images, Integer index) {
  if (!dc || !images || index < 0 || index >= images->Count()) return false;
  TDCCanvas c(dc);
  images->Draw(&*c, rect.Left + (rect.Width() - images->Width()) / 2,
               rect.Top + (rect.Height() - images->Height()) / 2, index, true);
  return true;
}

bool TCustomStyleServices::GetElementContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds,
                                                 TRect& content, Integer dpi) {
  return DoGetElementContentRect(dc, details, bounds, content, dpi);
}

bool TCustomStyleServices::GetElementSize(HDC dc, const TThemedElementDetails& details, TElementSize kind,
                                          TSize& size, Integer dpi) {
  return DoGetElementSize(dc, details, nullptr, kind, size, dpi);
}

bool TCustomStyleServices::GetElementSize(HDC dc, const TThemedElementDetails& details, const TRect& rect,
                                          TElementSize kind, TSize& size, Integer dpi) {
  return DoGetElementSize(dc, details, &rect, kind, size, dpi);
}

bool TCustomStyleServices::GetElementMargins(HDC dc, const TThemedElementDetails& details, TElementMargin kind,
                                             TElementMargins& margins, Integer dpi) {
  return DoGetElementMargins(dc, details, kind, margins, dpi);
}

bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& details, TElementColor kind,
                                           TColor& color) {
  return DoGetElementColor(details, kind, color);
}

bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& details) {
  return details.Element == teButton && (details.Part == 2 || details.Part == 3 || details.Part == 4);
}

void TCustomStyleServices::PaintBorder(TWinControl* control, bool eraseLRCorner) {
  if (!control || !control->HandleAllocated()) return;
  const HWND wnd = control->Handle();
  TRect window;
  GetWindowRect(wnd, window);
  TPoint origin(0, 0);
  ClientToScreen(wnd, origin);
  // The client area and the bars beside it, in window coordinates.
  const Integer left = origin.X - window.Left, top = origin.Y - window.Top;
  const Cardinal style = Cardinal(GetWindowLong(wnd, GWL_STYLE));
  const Integer barWidth = (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const Integer barHeight = (style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  const TRect inner(left, top, left + control->ClientWidth() + barWidth, top + control->ClientHeight() + barHeight);
  window.Offset(-window.Left, -window.Top);
  if (inner == window) return;  // no border
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  const Integer saved = SaveDC(dc);
  ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  DrawElement(dc, GetElementDetails(control->Enabled() ? teEditBorderNoScrollNormal : teEditBorderNoScrollDisabled),
              window);
  RestoreDC(dc, saved);
  if (eraseLRCorner && barWidth > 0 && barHeight > 0) {
    TBrushData face;
    face.Color = TColor(ColorToRGB(GetSystemColor(clBtnFace)));
    FillRect(dc, TRect(inner.Right - barWidth, inner.Bottom - barHeight, inner.Right, inner.Bottom), face);
  }
  ReleaseDC(wnd, dc);
}

namespace {
constexpr Cardinal kStylePrintClientArea = 0x00000004;  // PRF_CLIENT
}  // namespace

bool TCustomStyleServices::DrawParentBackground(HWND wnd, HDC dc, const TThemedElementDetails* details,
                                                bool onlyIfTransparent, const TRect* bounds) {
  if (!dc || !IsWindow(wnd)) return false;
  if (onlyIfTransparent && details && !HasTransparentParts(*details)) return false;
  // Only a child window lies over its parent (a top-level window's
  // "parent" is its owner).
  if (!(Cardinal(GetWindowLong(wnd, GWL_STYLE)) & WS_CHILD)) return false;
  const HWND parent = GetParent(wnd);
  if (!parent) return false;
  // Where `wnd`'s client origin lies in the parent's client area.
  TPoint at(0, 0);
  ClientToScreen(wnd, at);
  ScreenToClient(parent, at);
  const Integer saved = SaveDC(dc);
  if (bounds) IntersectClipRect(dc, bounds->Left, bounds->Top, bounds->Right, bounds->Bottom);
  TPoint viewport;
  GetViewportOrgEx(dc, viewport);
  SetViewportOrgEx(dc, viewport.X - at.X, viewport.Y - at.Y);
  try {
    SendMessage(parent, WM_ERASEBKGND, WPARAM(dc), 0);
    SendMessage(parent, WM_PRINTCLIENT, WPARAM(dc), LPARAM(kStylePrintClientArea));
  } catch (...) {
    RestoreDC(dc, saved);
    throw;
  }
  RestoreDC(dc, saved);
  return true;
}

TColor TCustomStyleServices::ElementTextColor(const TThemedElementDetails& details) {
  return GetStyleFontColor(FontOf(details));
}

bool TCustomStyleServices::DoDrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect,
                                      Cardinal flags, const TStyleTextOptions& options, Integer) {
  TColor color = options.Flags.Contains(stfTextColor) ? options.TextColor : ElementTextColor(details);
  const TColorRef oldColor = SetTextColor(dc, ColorToRGB(GetSystemColor(color)));
  const Integer oldMode = SetBkMode(dc, TRANSPARENT);
  vcl::DrawText(dc, text, rect, flags);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  return true;
}

bool TCustomStyleServices::DoDrawEdge(HDC dc, const TThemedElementDetails&, TRect& rect, Cardinal edges,
                                      Cardinal flags) {
  return vcl::DrawEdge(dc, rect, edges, flags);
}

bool TCustomStyleServices::DoGetElementContentRect(HDC dc, const TThemedElementDetails& details,
                                                   const TRect& bounds, TRect& content, Integer dpi) {
  TElementMargins m;
  content = bounds;
  if (!DoGetElementMargins(dc, details, emContent, m, dpi)) return true;
  content.Left += m.cxLeftWidth;
  content.Top += m.cyTopHeight;
  content.Right -= m.cxRightWidth;
  content.Bottom -= m.cyBottomHeight;
  if (content.Right < content.Left) content.Right = content.Left;
  if (content.Bottom < content.Top) content.Bottom = content.Top;
  return true;
}

bool TCustomStyleServices::DoGetElementSize(HDC, const TThemedElementDetails& details, const TRect* rect,
                                            TElementSize kind, TSize& size, Integer) {
  const TDetailName n = DetailName(details);
  if (details.Element == teButton && (details.Part == 2 || details.Part == 3)) {
    size = {13, 13};
    return true;
  }
  if (ClassStarts(n, u"ScrollBar.Arrow") || ClassIs(n, u"ComboBox.DropDown")) {
    size = {17, 17};
    return true;
  }
  if (ClassIs(n, u"TreeView.Glyph")) {
    size = {9, 9};
    return true;
  }
  if (ClassStarts(n, u"Window.") && ClassStarts(n, u"Window.C") && !ClassIs(n, u"Window.Caption")) {
    size = {16, 14};
    return true;
  }
  if (kind == esStretch && rect) {
    size = {rect->Width(), rect->Height()};
    return true;
  }
  return false;
}

bool TCustomStyleServices::DoGetElementMargins(HDC, const TThemedElementDetails& details, TElementMargin kind,
                                               TElementMargins& margins, Integer) {
  if (kind != emContent) return false;
  const TDetailName n = DetailName(details);
  if (ClassIs(n, u"Button.Push") || ClassStarts(n, u"Button.CommandLink")) {
    margins = {3, 3, 3, 3};
    return true;
  }
  if (ClassStarts(n, u"Edit") || ClassStarts(n, u"ComboBox")) {
    margins = {2, 2, 2, 2};
    return true;
  }
  if (ClassIs(n, u"Tab.Item") || ClassIs(n, u"Header.Item")) {
    margins = {4, 2, 4, 2};
    return true;
  }
  if (ClassIs(n, u"Tab.Pane") || ClassIs(n, u"Button.GroupBox")) {
    margins = {2, 2, 2, 2};
    return true;
  }
  return false;
}

// --- TSystemStyle ------------------------------------------------------------------

TColor TSystemStyle::GetSystemColor(TColor color) { return color; }
TColor TSystemStyle::GetStyleColor(TStyleColor color) { return ColorToRGB(SystemStyleColor(color)); }
TColor TSystemStyle::GetStyleFontColor(TStyleFont font) { return ColorToRGB(SystemFontColor(font)); }

bool TSystemStyle::DoGetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) {
  switch (kind) {
    case ecTextColor: color = ColorToRGB(SystemFontColor(FontOf(details))); return true;
    case ecBorderColor: color = ColorToRGB(clWindowFrame); return true;
    case ecFillColor:
      color = ColorToRGB(details.Element == teEdit || details.Element == teComboBox || details.Element == teGrid
                             ? clWindow
                             : clBtnFace);
      return true;
    default: return false;
  }
}

bool TSystemStyle::DoDrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                                 Integer) {
  const Integer saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
  const TDetailName n = DetailName(details);
  const bool disabled = IsDisabled(n);
  const bool pressed = StateIs(n, u"Pressed");
  const bool hot = StateIs(n, u"Hot");
  const Cardinal inactive = disabled ? DFCS_INACTIVE : 0;
  TRect r = rect;
  TDCCanvas c(dc);
  auto fill = [&](TColor color, const TRect& area) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(area);
  };
  bool drawn = true;
  if (details.Element == teButton) {
    switch (details.Part) {
      case 1:
        if (StateIs(n, u"Defaulted")) {
          c->Brush()->SetColor(clWindowFrame);
          c->FrameRect(r);
          r.Inflate(-1, -1);
        }
        DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | inactive | (hot ? DFCS_HOT : 0));
        break;
      case 2:
        DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONRADIO | (details.State >= 4 ? DFCS_CHECKED : 0) |
                                               (pressed ? DFCS_PUSHED : 0) | inactive);
        break;
      case 3:
        DrawFrameControl(dc, r, DFC_BUTTON,
                         (details.State >= 8 ? DFCS_BUTTON3STATE | DFCS_CHECKED
                                             : DFCS_BUTTONCHECK | (details.State >= 4 ? DFCS_CHECKED : 0)) |
                             (pressed ? DFCS_PUSHED : 0) | inactive);
        break;
      case 4: vcl::DrawEdge(dc, r, EDGE_ETCHED, BF_RECT); break;
      case 6:
        if (hot || pressed) vcl::DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
      case 7: DrawGlyph(*c, dgArrowRight, r, disabled ? clGrayText : clHotLight); break;
      default: drawn = false;
    }
  } else if (ClassIs(n, u"ComboBox.DropDown")) {
    DrawFrameControl(dc, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | inactive);
  } else if (ClassIs(n, u"ComboBox.Border") || ClassIs(n, u"Edit.Border")) {
    vcl::DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT);
  } else if (ClassIs(n, u"ComboBox.ReadOnly")) {
    DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | inactive);
  } else if (ClassIs(n, u"Edit.Text")) {
    fill(disabled || StateIs(n, u"ReadOnly") ? clBtnFace : clWindow, r);
  } else if (ClassStarts(n, u"ScrollBar.Arrow")) {
    const Cardinal kind = ClassIs(n, u"ScrollBar.ArrowUp")     ? DFCS_SCROLLUP
                          : ClassIs(n, u"ScrollBar.ArrowDown") ? DFCS_SCROLLDOWN
                          : ClassIs(n, u"ScrollBar.ArrowLeft") ? DFCS_SCROLLLEFT
                                                               : DFCS_SCROLLRIGHT;
    DrawFrameControl(dc, r, DFC_SCROLL, kind | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | inactive);
  } else if (ClassStarts(n, u"ScrollBar.Thumb")) {
    DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH);
  } else if (ClassIs(n, u"ScrollBar.Track")) {
    fill(pressed ? cl3DDkShadow : clScrollBar, r);
  } else if (ClassIs(n, u"ScrollBar.SizeBox")) {
    fill(clBtnFace, r);
    DrawFrameControl(dc, r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  } else if (ClassIs(n, u"Tab.Item")) {
    fill(clBtnFace, r);
    TRect e = r;
    vcl::DrawEdge(dc, e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
  } else if (ClassIs(n, u"Tab.Pane")) {
    fill(clBtnFace, r);
    vcl::DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_SOFT);
  } else if (ClassIs(n, u"Tab.Body") || ClassStarts(n, u"Panel") || ClassIs(n, u"Tab")) {
    fill(clBtnFace, r);
  } else if (ClassIs(n, u"Header.Item") || ClassIs(n, u"Grid.FixedCell")) {
    fill(clBtnFace, r);
    vcl::DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else if (ClassIs(n, u"Header.SortArrow")) {
    DrawGlyph(*c, DetailGlyph(details), r, clBtnShadow);
  } else if (ClassIs(n, u"Grid.Cell")) {
    fill(StateIs(n, u"Selected") ? clHighlight : clWindow, r);
  } else if (ClassIs(n, u"Grid.Indicator")) {
    DrawGlyph(*c, dgArrowRight, r, clBtnText);
  } else if (ClassIs(n, u"TreeView.Glyph")) {
    fill(clWindow, r);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
    DrawGlyph(*c, DetailGlyph(details), TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), clWindowText);
  } else if (ClassIs(n, u"TreeView.Item") || ClassIs(n, u"ListView.Item") || ClassIs(n, u"CheckListBox.Item")) {
    fill(StateIs(n, u"Selected") ? clHighlight : StateIs(n, u"SelectedNotFocus") ? clBtnFace : clWindow, r);
  } else if (ClassIs(n, u"Window.Caption")) {
    const bool active = StateIs(n, u"Active");
    GradientFillRect(dc, r, ColorToRGB(active ? clActiveCaption : clInactiveCaption),
                     ColorToRGB(active ? clGradientActiveCaption : clGradientInactiveCaption), GRADIENT_FILL_RECT_H);
  } else if (ClassIs(n, u"Window.Frame")) {
    fill(StateIs(n, u"Active") ? clActiveBorder : clInactiveBorder, r);
  } else if (ClassIs(n, u"Window.CloseButton") || ClassIs(n, u"Window.CaptionButton")) {
    const TDetailGlyph g = DetailGlyph(details);
    const Cardinal kind = g == dgClose       ? DFCS_CAPTIONCLOSE
                          : g == dgMaximize  ? DFCS_CAPTIONMAX
                          : g == dgMinimize  ? DFCS_CAPTIONMIN
                          : g == dgRestore   ? DFCS_CAPTIONRESTORE
                                             : DFCS_CAPTIONHELP;
    DrawFrameControl(dc, r, DFC_CAPTION, kind | (pressed ? DFCS_PUSHED : 0) | inactive);
  } else if (ClassStarts(n, u"ToolBar.")) {
    if (ClassIs(n, u"ToolBar.Separator") || ClassIs(n, u"ToolBar.SeparatorVert")) {
      TRect e(r.Left + r.Width() / 2 - 1, r.Top, r.Left + r.Width() / 2 + 1, r.Bottom);
      vcl::DrawEdge(dc, e, EDGE_ETCHED, BF_LEFT);
    } else {
      if (hot) vcl::DrawEdge(dc, r, BDR_RAISEDINNER, BF_RECT);
      else if (pressed || StateIs(n, u"Checked")) vcl::DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT);
      const TDetailGlyph g = DetailGlyph(details);
      if (g != dgNone)
        DrawGlyph(*c, g, TRect(r.Right - 12, r.Top, r.Right, r.Bottom), disabled ? clGrayText : clBtnText);
    }
  } else if (ClassStarts(n, u"Menu.")) {
    const bool selected = hot || StateIs(n, u"Selected");
    if (ClassIs(n, u"Menu.PopupSeparator") || ClassIs(n, u"Menu.Separator")) {
      fill(clMenu, r);
      TRect e(r.Left, r.Top + r.Height() / 2 - 1, r.Right, r.Top + r.Height() / 2 + 1);
      vcl::DrawEdge(dc, e, EDGE_ETCHED, BF_TOP);
    } else if (DetailGlyph(details) != dgNone) {
      DrawGlyph(*c, DetailGlyph(details), r, disabled ? clGrayText : clMenuText);
    } else {
      fill(selected ? clHighlight : ClassStarts(n, u"Menu.Bar") ? clMenuBar : clMenu, r);
    }
  } else if (ClassIs(n, u"TextLabel")) {
    drawn = false;
  } else {
    fill(clBtnFace, r);
  }
  RestoreDC(dc, saved);
  return drawn;
}

// --- TCustomStyle --------------------------------------------------------------

TCustomStyle::TCustomStyle() = default;
TCustomStyle::TCustomStyle(TStyleData data) : fSource(std::make_unique<TStyleData>(std::move(data))) {}
TCustomStyle::~TCustomStyle() = default;

String TCustomStyle::Name() const { return fSource ? fSource->Name : String(); }

void TCustomStyle::LoadFromFile(const String& fileName) {
  rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  LoadFromStream(&stream);
}

void TCustomStyle::LoadFromStream(rtl::TStream* stream) {
  fSource = std::make_unique<TStyleData>(TStyleData::LoadFromStream(stream));
}

void TCustomStyle::InitStyleAPI() { TStyleManager::InitStyleAPI(); }
void TCustomStyle::FinalizeStyleAPI() { TStyleManager::FinalizeStyleAPI(); }

TColor TCustomStyle::GetSystemColor(TColor color) {
  if (fSource && (color & clSystemColor) == clSystemColor) {
    auto it = fSource->SystemColors.find(color & 0xFF);
    if (it != fSource->SystemColors.end()) return it->second;
  }
  return color;
}

TColor TCustomStyle::GetStyleColor(TStyleColor color) {
  if (fSource && Integer(color) < StyleColorCount && fSource->Colors[color]) return *fSource->Colors[color];
  return ColorToRGB(GetSystemColor(SystemStyleColor(color)));
}

TColor TCustomStyle::GetStyleFontColor(TStyleFont font) {
  if (fSource && Integer(font) < StyleFontCount && fSource->Fonts[font]) return *fSource->Fonts[font];
  return ColorToRGB(GetSystemColor(SystemFontColor(font)));
}

bool TCustomStyle::DoGetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) {
  const TDetailName n = DetailName(details);
  const TElementStateStyle* st = fSource ? fSource->FindState(n.Class, n.State) : nullptr;
  TColor c = clNone;
  if (st) {
    switch (kind) {
      case ecBorderColor: c = st->Border; break;
      case ecFillColor:
      case ecGradientColor1: c = st->Fill; break;
      case ecGradientColor2: c = st->Fill2; break;
      case ecTextColor: c = st->Text; break;
      case ecGlyphColor: c = st->Glyph; break;
    }
  }
  if (c == clNone && kind == ecTextColor) c = GetStyleFontColor(FontOf(details));
  if (c == clNone) return false;
  color = c;
  return true;
}

bool TCustomStyle::DoDrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                                 Integer dpi) {
  if (!fSource) return false;
  const TDetailName n = DetailName(details);
  const TElementStateStyle* st = fSource->FindState(n.Class, n.State);
  if (!st) {
    // An element the style does not describe is drawn in the system look.
    TSystemStyle system;
    return system.DrawElement(dc, details, rect, clip, dpi);
  }
  const Integer saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
  {
    TDCCanvas c(dc);
    TRect r = rect;
    const Integer radius = st->Radius * 2;
    if (st->Fill != clNone) {
      if (st->Fill2 != clNone && st->Fill2 != st->Fill && radius == 0) {
        GradientFillRect(dc, r, ColorToRGB(st->Fill), ColorToRGB(st->Fill2), GRADIENT_FILL_RECT_V);
      } else {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(st->Fill);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(st->Border != clNone ? st->Border : st->Fill);
        if (radius > 0) c->RoundRect(r, radius, radius);
        else c->FillRect(r);
      }
    }
    if (st->Border != clNone) {
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetColor(st->Border);
      c->Brush()->SetStyle(bsClear);
      if (radius > 0) c->RoundRect(r, radius, radius);
      else c->Rectangle(r);
    }
    if (st->Inner != clNone) {
      TRect in = r;
      in.Inflate(-1, -1);
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetColor(st->Inner);
      c->Brush()->SetStyle(bsClear);
      if (radius > 2) c->RoundRect(in, radius - 2, radius - 2);
      else c->Rectangle(in);
    }
    const TDetailGlyph glyph = DetailGlyph(details);
    if (glyph != dgNone) {
      const TColor gc = st->Glyph != clNone ? st->Glyph : GetStyleFontColor(FontOf(details));
      TRect g = r;
      if (details.Element == teButton && (details.Part == 2 || details.Part == 3)) g.Inflate(-2, -2);
      if (details.Element == teToolBar) g.Left = std::max(g.Left, g.Right - 12);
      DrawGlyph(*c, glyph, g, gc);
    }
  }
  RestoreDC(dc, saved);
  return true;
}

bool TCustomStyle::DoGetElementContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds,
                                           TRect& content, Integer dpi) {
  return TCustomStyleServices::DoGetElementContentRect(dc, details, bounds, content, dpi);
}

bool TCustomStyle::DoGetElementSize(HDC dc, const TThemedElementDetails& details, const TRect* rect,
                                    TElementSize kind, TSize& size, Integer dpi) {
  if (fSource) {
    const TDetailName n = DetailName(details);
    if (const TElementClassStyle* cls = fSource->FindClass(n.Class); cls && cls->Size) {
      size = *cls->Size;
      return true;
    }
  }
  return TCustomStyleServices::DoGetElementSize(dc, details, rect, kind, size, dpi);
}

bool TCustomStyle::DoGetElementMargins(HDC dc, const TThemedElementDetails& details, TElementMargin kind,
                                       TElementMargins& margins, Integer dpi) {
  if (fSource && kind == emContent) {
    const TDetailName n = DetailName(details);
    if (const TElementClassStyle* cls = fSource->FindClass(n.Class); cls && cls->Content) {
      margins = *cls->Content;
      return true;
    }
  }
  return TCustomStyleServices::DoGetElementMargins(dc, details, kind, margins, dpi);
}

bool TCustomStyle::DoDrawEdge(HDC dc, const TThemedElementDetails& details, TRect& rect, Cardinal edges,
                              Cardinal flags) {
  // Flat edges in the style's colours: raised edges light above, dark below.
  const TColor light = GetSystemColor(clBtnHighlight), dark = GetSystemColor(clBtnShadow);
  (void)details;
  TDCCanvas c(dc);
  c->Pen()->SetStyle(psSolid);
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  const bool raised = (edges & (BDR_RAISEDOUTER | BDR_RAISEDINNER)) != 0;
  const TColor tl = raised ? light : dark, br = raised ? dark : light;
  TRect r = rect;
  if (flags & BF_LEFT) line(r.Left, r.Top, r.Left, r.Bottom, tl);
  if (flags & BF_TOP) line(r.Left, r.Top, r.Right, r.Top, tl);
  if (flags & BF_RIGHT) line(r.Right - 1, r.Top, r.Right - 1, r.Bottom, br);
  if (flags & BF_BOTTOM) line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1, br);
  if (flags & BF_MIDDLE) {
    TRect m(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(GetSystemColor(clBtnFace));
    c->FillRect(m);
  }
  if (flags & BF_ADJUST) {
    if (flags & BF_LEFT) ++rect.Left;
    if (flags & BF_TOP) ++rect.Top;
    if (flags & BF_RIGHT) --rect.Right;
    if (flags & BF_BOTTOM) --rect.Bottom;
  }
  return true;
}

// --- The engine and the manager ------------------------------------------------

namespace {

struct THookRegistration {
  TPersistentClass ControlClass;
  TStyleHookClass HookClass;
  Integer Count;
  Integer Sequence;
};

struct TManagerState {
  TSystemStyle System;
  std::vector<std::unique_ptr<TCustomStyleServices>> Styles;
  TCustomStyleServices* Active = nullptr;
  TStyleEngineClass EngineClass = nullptr;
  std::unique_ptr<TStyleEngine> Engine;
  std::vector<THookRegistration> Hooks;
  // The registrations the units made at their start-up (and did not take
  // back at their clean-up), in their order: Reset keeps them.
  std::vector<THookRegistration> UnitHooks;
  Integer Sequence = 0;
  TSystemHooks SystemHooks{shMenus, shDialogs, shToolTips};
  bool ApiActive = false;
  std::array<TColorRef, COLOR_ENDCOLORS + 1> SavedSysColors{};
  bool SysColorsSaved = false;
};

TManagerState& M() {
  static TManagerState state;
  return state;
}

bool EntryHandleMessage(TWinControl* control, TMessage& message) {
  TStyleEngine* engine = M().Engine.get();
  return engine && engine->HandleMessage(control, message);
}

bool EntryPaintControl(TWinControl* control, HDC dc) {
  TStyleEngine* engine = M().Engine.get();
  return engine && engine->PaintControl(control, dc);
}

void EntryControlDestroyed(TWinControl* control) {
  if (TStyleEngine* engine = M().Engine.get()) engine->ControlDestroyed(control);
}

// Repaints every window of the application (after a change of style).
void RepaintAll() {
  if (!Screen) return;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    if (form && form->HandleAllocated())
      RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// Tells a control and everything inside it that the style changed
// (CM_STYLECHANGED), parents before their children, so that what a control
// keeps of the old style (glyphs, tab sizes) is made again at once.
void NotifyStyleChanged(TControl* control) {
  control->Perform(CM_STYLECHANGED, 0, 0);
  auto* container = dynamic_cast<TWinControl*>(control);
  if (!container) return;
  std::vector<TControl*> children;
  for (Integer i = 0; i < container->ControlCount(); ++i) children.push_back(container->Controls(i));
  for (TControl* child : children) NotifyStyleChanged(child);
}

// Every window of the application: the forms, with or without a window
// yet, and the other top-level windows (popups, dropped lists).
void NotifyAllStyleChanged() {
  std::vector<TWinControl*> roots;
  const auto add = [&roots](TWinControl* root) {
    if (root && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  };
  if (Screen)
    for (Integer i = 0; i < Screen->CustomFormCount(); ++i) add(Screen->CustomForms(i));
  for (HWND wnd : GetTopLevelWindows()) add(FindControl(wnd));
  for (TWinControl* root : roots) NotifyStyleChanged(root);
}

void RegisterDefaultHooks();

// While a custom style is active its system colours replace the desktop's,
// so that what controls paint themselves follows the style; the desktop's
// come back with the system style.
void ApplySystemColors(TCustomStyleServices* style) {
  auto& saved = M().SavedSysColors;
  if (!M().SysColorsSaved) {
    for (Integer i = 0; i <= COLOR_ENDCOLORS; ++i) saved[size_t(i)] = GetSysColor(i);
    M().SysColorsSaved = true;
  }
  for (Integer i = 0; i <= COLOR_ENDCOLORS; ++i) SetSysColor(i, saved[size_t(i)]);
  if (!style || style->IsSystemStyle()) {
    M().SysColorsSaved = false;
    return;
  }
  if (auto* custom = dynamic_cast<TCustomStyle*>(style); custom && custom->Source())
    for (const auto& [index, color] : custom->Source()->SystemColors) SetSysColor(index, TColorRef(color));
}

}  // namespace

TStyleEngineClass TStyleEngine::StaticClass() {
  static const TStyleEngineClassInfo info{u"TStyleEngine", []() -> TStyleEngine* { return new TStyleEngine; }};
  return &info;
}

TStyleEngine::~TStyleEngine() { FreeHooks(nullptr); }

TStyleHook* TStyleEngine::HookOf(TWinControl* control, bool create) {
  if (auto it = fHooks.find(control); it != fHooks.end()) return it->second.Hook;
  // A hook is chosen once the control has its window: while its
  // constructors run, a control answers for an ancestor class.
  if (!create || !control || !control->HandleAllocated() || control->ComponentState().Contains(csDestroying))
    return nullptr;
  TStyleHookClass cls = TStyleManager::HookClassFor(control->ClassType());
  TStyleHook* hook = cls ? cls->Create(control) : nullptr;
  fHooks.emplace(control, THookEntry{cls, hook});
  if (hook) ++fHookCount;
  return hook;
}

bool TStyleEngine::HandleMessage(TWinControl* control, TMessage& message) {
  if (!TStyleManager::IsCustomStyleActive() && fHookCount == 0) return false;
  if (!TStyleManager::IsCustomStyleActive()) {
    // Under the system style only existing hooks that paint it see messages.
    TStyleHook* hook = HookOf(control, false);
    return hook && hook->PaintsSystemStyle() && hook->HandleMessage(message);
  }
  if (!control->StyleElements().Contains(seClient) && !control->StyleElements().Contains(seBorder)) return false;
  TStyleHook* hook = HookOf(control, true);
  return hook && hook->HandleMessage(message);
}

bool TStyleEngine::PaintControl(TWinControl* control, HDC dc) {
  TStyleHook* hook = HookOf(control, TStyleManager::IsCustomStyleActive());
  if (!hook) return false;
  if (!TStyleManager::IsCustomStyleActive() && !hook->PaintsSystemStyle()) return false;
  return hook->PaintControl(dc);
}

void TStyleEngine::ControlDestroyed(TWinControl* control) {
  auto it = fHooks.find(control);
  if (it == fHooks.end()) return;
  TStyleHook* hook = it->second.Hook;
  fHooks.erase(it);
  if (hook) {
    --fHookCount;
    delete hook;
  }
}

void TStyleEngine::FreeHooks(TStyleHookClass hookClass) {
  std::vector<TStyleHook*> gone;
  for (auto it = fHooks.begin(); it != fHooks.end();) {
    // Without a class every entry goes, the remembered absences too.
    if (!hookClass || it->second.Class == hookClass) {
      if (it->second.Hook) gone.push_back(it->second.Hook);
      it = fHooks.erase(it);
    } else {
      ++it;
    }
  }
  fHookCount -= Integer(gone.size());
  for (TStyleHook* h : gone) delete h;
}

TCustomStyleServices* TStyleManager::ActiveStyle() { return M().Active ? M().Active : &M().System; }
TCustomStyleServices* TStyleManager::SystemStyle() { return &M().System; }
bool TStyleManager::IsCustomStyleActive() { return M().Active && M().Active != &M().System && M().EngineClass; }
bool TStyleManager::Enabled() { return M().EngineClass != nullptr; }

void TStyleManager::SetStyle(TCustomStyleServices* style) {
  if (!style) style = &M().System;
  if (style != &M().System) {
    bool known = false;
    for (const auto& s : M().Styles) known = known || s.get() == style;
    if (!known) RegisterStyle(style);
  }
  if (M().Active == style) return;
  M().Active = style;
  ApplySystemColors(style);
  // Hooks are made again for the new style.
  if (M().Engine) M().Engine->FreeHooks(nullptr);
  NotifyAllStyleChanged();
  RepaintAll();
}

bool TStyleManager::TrySetStyle(StringView name) {
  if (rtl::SameText(name, M().System.Name())) {
    SetStyle(&M().System);
    return true;
  }
  for (const auto& s : M().Styles)
    if (rtl::SameText(s->Name(), name)) {
      SetStyle(s.get());
      return true;
    }
  return false;
}

void TStyleManager::SetStyle(StringView name) {
  if (!TrySetStyle(name)) throw EStyleEngineException(rtl::Format(u"Style '%s' not found", {String(name)}));
}

TCustomStyleServices* TStyleManager::LoadFromFile(const String& fileName) {
  auto style = std::make_unique<TCustomStyle>();
  style->LoadFromFile(fileName);
  for (const auto& s : M().Styles)
    if (rtl::SameText(s->Name(), style->Name()))
      throw EStyleEngineException(rtl::Format(u"Style '%s' already registered", {style->Name()}));
  TCustomStyleServices* result = style.get();
  M().Styles.push_back(std::move(style));
  return result;
}

bool TStyleManager::IsValidStyle(const String& fileName) {
  try {
    TCustomStyle style;
    style.LoadFromFile(fileName);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

void TStyleManager::RegisterStyle(TCustomStyleServices* style) {
  if (!style || style == &M().System) return;
  for (const auto& s : M().Styles)
    if (s.get() == style) return;
  M().Styles.emplace_back(style);
}

void TStyleManager::UnRegisterStyle(TCustomStyleServices* style) {
  if (!style || style == &M().System) return;
  if (M().Active == style) SetStyle(&M().System);
  auto& styles = M().Styles;
  for (auto it = styles.begin(); it != styles.end(); ++it)
    if (it->get() == style) {
      styles.erase(it);
      return;
    }
}

std::vector<String> TStyleManager::StyleNames() {
  std::vector<String> names{M().System.Name()};
  for (const auto& s : M().Styles) names.push_back(s->Name());
  return names;
}

TStyleEngineClass TStyleManager::EngineClass() { return M().EngineClass; }

void TStyleManager::SetEngineClass(TStyleEngineClass engineClass) {
  if (M().EngineClass == engineClass) return;
  M().Engine.reset();
  M().EngineClass = engineClass;
  if (engineClass) M().Engine.reset(engineClass->Create());
}

TStyleEngine* TStyleManager::Engine() { return M().Engine.get(); }

TSystemHooks TStyleManager::SystemHooks() { return M().SystemHooks; }
void TStyleManager::SetSystemHooks(TSystemHooks hooks) { M().SystemHooks = hooks; }

namespace {

// Counts `count` more registrations of the pair in `hooks`; true when the
// pair is new there.
bool AddRegistration(std::vector<THookRegistration>& hooks, TPersistentClass controlClass, TStyleHookClass hookClass,
                     Integer count) {
  for (auto& r : hooks)
    if (r.ControlClass == controlClass && r.HookClass == hookClass) {
      r.Count += count;
      return false;
    }
  hooks.push_back({controlClass, hookClass, count, ++M().Sequence});
  return true;
}

// Takes one registration of the pair back from `hooks`; true when it was
// the last.
bool RemoveRegistration(std::vector<THookRegistration>& hooks, TPersistentClass controlClass,
                        TStyleHookClass hookClass) {
  for (auto it = hooks.begin(); it != hooks.end(); ++it)
    if (it->ControlClass == controlClass && it->HookClass == hookClass) {
      if (--it->Count > 0) return false;
      hooks.erase(it);
      return true;
    }
  return false;
}

}  // namespace

void TStyleManager::RegisterStyleHook(TPersistentClass controlClass, TStyleHookClass hookClass) {
  if (!controlClass || !hookClass) throw EStyleEngineException(u"Style hook registration needs a class");
  if (rtl::RunningUnitEntries()) AddRegistration(M().UnitHooks, controlClass, hookClass, 1);
  if (!AddRegistration(M().Hooks, controlClass, hookClass, 1)) return;
  // Controls of the class get the new hook with their next message.
  if (M().Engine) M().Engine->FreeHooks(nullptr);
}

void TStyleManager::UnRegisterStyleHook(TPersistentClass controlClass, TStyleHookClass hookClass) {
  if (rtl::RunningUnitEntries()) RemoveRegistration(M().UnitHooks, controlClass, hookClass);
  if (RemoveRegistration(M().Hooks, controlClass, hookClass) && M().Engine) M().Engine->FreeHooks(hookClass);
}

Integer TStyleManager::StyleHookRegistrations(TPersistentClass controlClass, TStyleHookClass hookClass) {
  for (const auto& r : M().Hooks)
    if (r.ControlClass == controlClass && r.HookClass == hookClass) return r.Count;
  return 0;
}

TStyleHookClass TStyleManager::HookClassFor(TPersistentClass controlClass) {
  for (TPersistentClass cls = controlClass; cls; cls = cls->ClassParent()) {
    const THookRegistration* best = nullptr;
    for (const auto& r : M().Hooks)
      if (r.ControlClass == cls && (!best || r.Sequence > best->Sequence)) best = &r;
    if (best) return best->HookClass;
  }
  return nullptr;
}

void TStyleManager::InitStyleAPI() {
  if (M().ApiActive) return;
  M().ApiActive = true;
  TStyleEngineEntry entry;
  entry.HandleMessage = EntryHandleMessage;
  entry.PaintControl = EntryPaintControl;
  entry.ControlDestroyed = EntryControlDestroyed;
  SetStyleEngineEntry(entry);
}

void TStyleManager::FinalizeStyleAPI() {
  if (!M().ApiActive) return;
  M().ApiActive = false;
  if (M().Engine) M().Engine->FreeHooks(nullptr);
  SetStyleEngineEntry(TStyleEngineEntry{});
}

bool TStyleManager::StyleAPIActive() { return M().ApiActive; }

void TStyleManager::Reset() {
  M().Active = &M().System;
  ApplySystemColors(&M().System);
  if (M().Engine) M().Engine->FreeHooks(nullptr);
  M().Styles.clear();
  M().Hooks.clear();
  M().SystemHooks = {shMenus, shDialogs, shToolTips};
  SetEngineClass(TStyleEngine::StaticClass());
  // The defaults belong to the reset, even when a unit's start-up runs it.
  std::vector<THookRegistration> unitHooks = std::move(M().UnitHooks);
  RegisterDefaultHooks();
  M().UnitHooks = std::move(unitHooks);
  // The units' own registrations after the defaults, as at start-up.
  for (const THookRegistration& r : M().UnitHooks) AddRegistration(M().Hooks, r.ControlClass, r.HookClass, r.Count);
  InitStyleAPI();
}

TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }

namespace {

void RegisterDefaultHooks() {
  TStyleManager::RegisterStyleHook(TCustomForm::StaticClass(), StyleHookClass<TFormStyleHook>(u"TFormStyleHook"));
  TStyleManager::RegisterStyleHook(TForm::StaticClass(), StyleHookClass<TFormStyleHook>(u"TFormStyleHook"));
  TStyleManager::RegisterStyleHook(TButton::StaticClass(), StyleHookClass<TButtonStyleHook>(u"TButtonStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomEdit::StaticClass(), StyleHookClass<TEditStyleHook>(u"TEditStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomCheckBox::StaticClass(),
                                   StyleHookClass<TCheckBoxStyleHook>(u"TCheckBoxStyleHook"));
  TStyleManager::RegisterStyleHook(TCustomComboBox::StaticClass(),
                                   StyleHookClass<TComboBoxStyleHook>(u"TComboBoxStyleHook"));
  RegisterStandardControlHooks();
}

// Every scroll bar the window kernel and the controls draw, in the active
// style's elements; the platform's look while the style is the system one.
bool PaintStyledScrollBar(HDC dc, const TScrollBarLayout& l, bool enabled, Integer pressed) {
  if (!TStyleManager::Enabled()) return false;
  TCustomStyleServices* style = StyleServices();
  if (!style || style->IsSystemStyle()) return false;
  // Each part has its normal, hot, pressed and disabled elements in a row.
  auto part = [&](TThemedScrollBar normal, Integer code) {
    if (!enabled) return TThemedScrollBar(normal + 3);
    return pressed == code ? TThemedScrollBar(normal + 2) : normal;
  };
  auto draw = [&](TThemedScrollBar detail, const TRect& r) {
    if (!r.IsEmpty()) style->DrawElement(dc, style->GetElementDetails(detail), r);
  };
  const bool v = l.Vertical;
  draw(enabled ? (v ? tsUpperTrackVertNormal : tsUpperTrackHorzNormal)
               : (v ? tsUpperTrackVertDisabled : tsUpperTrackHorzDisabled),
       l.Track);
  if (enabled && !l.Thumb.IsEmpty() && (pressed == SB_PAGEUP || pressed == SB_PAGEDOWN)) {
    TRect held = l.Track;
    if (pressed == SB_PAGEUP) (v ? held.Bottom : held.Right) = v ? l.Thumb.Top : l.Thumb.Left;
    else (v ? held.Top : held.Left) = v ? l.Thumb.Bottom : l.Thumb.Right;
    draw(v ? tsUpperTrackVertPressed : tsUpperTrackHorzPressed, held);
  }
  draw(part(v ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal, SB_LINEUP), l.ArrowLow);
  draw(part(v ? tsArrowBtnDownNormal : tsArrowBtnRightNormal, SB_LINEDOWN), l.ArrowHigh);
  if (enabled) draw(part(v ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal, SB_THUMBTRACK), l.Thumb);
  return true;
}

}  // namespace

void InitializeStyleServices() {
  TStyleManager::Reset();
  SetScrollBarPainter(PaintStyledScrollBar);
}

void FinalizeStyleServices() {
  SetScrollBarPainter(nullptr);
  TStyleManager::FinalizeStyleAPI();
  M().Active = &M().System;
  ApplySystemColors(&M().System);
  M().Styles.clear();
  M().Hooks.clear();
  M().UnitHooks.clear();
  TStyleManager::SetEngineClass(nullptr);
}

}  // namespace vcl
