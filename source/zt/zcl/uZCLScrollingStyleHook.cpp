/*
 * Paints the borders and scroll bars of the two grid classes registered at the end, and decides
 * when thumb scrolling reaches the control. WndProc sees a message first: it drops thumb requests
 * while a thumb is held, posts one on the button's release, and otherwise passes messages on. The
 * paint methods wrap their inherited versions in a trace, while both bars share one guarded
 * routine that draws on a bitmap and copies it to the window. FNumberMessage ties the traces
 * together: WndProc advances it and the painting labels read it.
 */
#include "zt/zcl/uZCLScrollingStyleHook.h"

#include <functional>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uZRLSpecialLogs.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

using namespace vcl;

namespace {

constexpr Integer kZclScrollMaxExtent = 1048576;
constexpr char16_t kZclScrollPrefix[] = u"TZCLScrollingStyleHook.";

TZtCustomLog* ZclGridPaintLog() { return LogGridPaintMsg && LogGridPaintMsg->Active() ? LogGridPaintMsg : nullptr; }

zt::TMessage ZclLogMessage(const vcl::TMessage& m) {
  zt::TMessage copy;
  copy.Msg = m.Msg;
  copy.WParam = m.WParam;
  copy.LParam = m.LParam;
  copy.Result = m.Result;
  return copy;
}

String ZclSizeText(const TRect& r) {
  return u"_Width:" + rtl::IntToStr(r.Width()) + u"_Height:" + rtl::IntToStr(r.Height());
}

// One painting step traced: "<prefix><part>_Before:<name>_<n>", the step,
// then "_After :"; an exception is written with the short part and raised
// again.
void ZclTracedStep(const String& padded, const String& part, const String& label, const std::function<void()>& step) {
  // The log is looked up once, so both lines of a step go to the same log even if its activity
  // changes meanwhile. Callers pad or cut the name to 14 characters, which keeps the labels in one
  // column.
  TZtCustomLog* log = ZclGridPaintLog();
  if (!log) {
    step();
    return;
  }
  log->WriteEvent(logDebug, kZclScrollPrefix + padded + u"_Before:" + label);
  try {
    step();
  } catch (const Exception& e) {
    log->WriteException(kZclScrollPrefix + part + u".Exception:" + label, e, logError);
    throw;
  }
  log->WriteEvent(logDebug, kZclScrollPrefix + padded + u"_After :" + label);
}

}  // namespace

TZCLScrollingStyleHook::TZCLScrollingStyleHook(TWinControl* control) : TScrollingStyleHook(control) {}

// The subtraction is done in 64 bits because a 32-bit one can overflow: Right 2000000000 and Left
// -2000000000 give 4000000000, which is then rejected. Both limits are allowed, so 0 and 1048576
// pass and 1048577 does not.
bool TZCLScrollingStyleHook::IsRectOutOfRange(const TRect& rect) {
  const Int64 w = Int64(rect.Right) - rect.Left, h = Int64(rect.Bottom) - rect.Top;
  return w < 0 || h < 0 || w > kZclScrollMaxExtent || h > kZclScrollMaxExtent;
}

String TZCLScrollingStyleHook::TraceName() const {
  return (Control() ? Control()->Name() : String()) + u"_" + rtl::IntToStr(FNumberMessage);
}

// The four results are written only when the method returns true; with no handle, an unknown bar,
// a failed query or a range that does not scroll, the caller's values stay.
bool TZCLScrollingStyleHook::ScrollInfo(Integer bar, Integer& position, Integer& minimum, Integer& maximum,
                                        Integer& page) {
  if (!Handle() || (bar != StyleBarHorz && bar != StyleBarVert)) return false;
  TScrollInfo info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(Handle(), bar == StyleBarHorz ? SB_HORZ : SB_VERT, info) || !ScrollInfoScrolls(info)) return false;
  position = info.nPos;
  minimum = info.nMin;
  maximum = info.nMax;
  page = Integer(info.nPage);
  return true;
}

bool TZCLScrollingStyleHook::ThumbPressed(Integer bar) const {
  if (!Handle()) return false;
  TScrollBarInfo info;
  if (!GetScrollBarInfo(Handle(), bar == StyleBarHorz ? OBJID_HSCROLL : OBJID_VSCROLL, info)) return false;
  // Entry 3 of the Win32 rgstate array is the thumb; entries 1 and 5, used when drawing, are the
  // two arrows.
  return (info.rgstate[3] & STATE_SYSTEM_PRESSED) != 0;
}

// --- messages ---------------------------------------------------------------------------

void TZCLScrollingStyleHook::PostDeferredThumbPosition() {
  if (!Handle()) return;
  for (const Integer bar : {StyleBarVert, StyleBarHorz}) {
    if (!ThumbPressed(bar)) continue;
    const Integer position = GetScrollPos(Handle(), bar == StyleBarHorz ? SB_HORZ : SB_VERT);
    // Posted and not sent, so it comes back through WndProc after the release is handled, when a
    // thumb no longer pressed lets it pass. The code fills the low word and the position the high
    // word: position 300 gives 300 * 65536 + 4 = 19660804.
    PostMessage(Handle(), bar == StyleBarHorz ? WM_HSCROLL : WM_VSCROLL,
                WPARAM(Word(SB_THUMBPOSITION)) | (WPARAM(Word(SmallInt(position))) << 16), 0);
  }
}

void TZCLScrollingStyleHook::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const Word code = LoWord(message.WParam);
      const bool horizontal = message.Msg == WM_HSCROLL;
      if ((code == SB_THUMBPOSITION || code == SB_THUMBTRACK) && ThumbPressed(horizontal ? StyleBarHorz : StyleBarVert)) {
        // The control scrolls when the thumb is let go, not while it moves.
        message.Msg = WM_NULL;
        return;
      }
      break;
    }
    case WM_LBUTTONUP:
    // Must run before the inherited handling of the release, while the thumb can still be reported
    // as pressed; once that state is gone, nothing is posted.
    case WM_NCLBUTTONUP: PostDeferredThumbPosition(); break;
    case CM_CHILDKEY:
      // A key can move the grid's position, so the control handles it first and the bars are
      // repainted from the new state. Handled marks that the control has already had the message.
      CallDefaultProc(message);
      PaintScroll();
      Handled = true;
      return;
    default: break;
  }
  TZtCustomLog* log = ZclGridPaintLog();
  if (!log) {
    TScrollingStyleHook::WndProc(message);
    return;
  }
  // Taken before the counter moves on, so the lines before and after a message share its number.
  // Painting inside the message reads the advanced counter: message Grid1_7 has its painting steps
  // labelled Grid1_8, or higher when traced messages are nested.
  const String label = TraceName();
  ++FNumberMessage;
  log->WriteWndMessage(String(kZclScrollPrefix) + u"WndProc_Before:" + label, ZclLogMessage(message), logDebug);
  try {
    TScrollingStyleHook::WndProc(message);
  } catch (const Exception& e) {
    log->WriteWndMessage(String(kZclScrollPrefix) + u"WndProc.ExceptMessage:", ZclLogMessage(message), logDebug);
    log->WriteException(String(kZclScrollPrefix) + u"WndProc.Exception:", e, logError);
    throw;
  }
  log->WriteWndMessage(String(kZclScrollPrefix) + u"WndProc_After :" + label, ZclLogMessage(message), logDebug);
}

// --- painting ---------------------------------------------------------------------------

void TZCLScrollingStyleHook::DrawBorder(TCanvas* canvas) {
  ZclTracedStep(u"DrawBorder    ", u"DrawBorder", TraceName(), [&] { TScrollingStyleHook::DrawBorder(canvas); });
}

void TZCLScrollingStyleHook::Paint(TCanvas* canvas) {
  ZclTracedStep(u"Paint         ", u"Paint", TraceName(), [&] { TScrollingStyleHook::Paint(canvas); });
}

void TZCLScrollingStyleHook::PaintBackground(TCanvas* canvas) {
  ZclTracedStep(u"PaintBackgroun", u"PaintBackgroun", TraceName(),
                [&] { TScrollingStyleHook::PaintBackground(canvas); });
}

void TZCLScrollingStyleHook::PaintScroll() {
  ZclTracedStep(u"PaintScroll   ", u"PaintScroll", TraceName(), [&] { TScrollingStyleHook::PaintScroll(); });
}

// Left and right come from the vertical bar, top and bottom from the horizontal one. Bars at
// (283,0,300,183) and (0,183,283,200) give the corner (283,183,300,200), 17 by 17. An all-zero
// rectangle for either bar makes the result empty.
TRect TZCLScrollingStyleHook::CornerRect() {
  const TRect vert = VertScrollRect(), horz = HorzScrollRect();
  const TRect corner(vert.Left, horz.Top, vert.Right, horz.Bottom);
  return corner.Width() > 0 && corner.Height() > 0 ? corner : TRect();
}

void TZCLScrollingStyleHook::PaintNC(TCanvas* canvas) {
  ZclTracedStep(u"PaintNC       ", u"PaintNC", TraceName(), [&] { TScrollingStyleHook::PaintNC(canvas); });
  const TRect corner = CornerRect();
  if (corner.IsEmpty()) return;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(ZtNamedColor(u"qcl_ScrollBarBetweenColor", clBtnFace));
  canvas->FillRect(corner);
}

void TZCLScrollingStyleHook::DrawHorzScroll(HDC dc) { DrawScrollGuarded(dc, true); }

void TZCLScrollingStyleHook::DrawVertScroll(HDC dc) { DrawScrollGuarded(dc, false); }

// Builds the bar on a bitmap and shows it with a single copy, so no half-drawn bar appears. The
// rectangle is read again before the drawing and before the copy, and each reading is checked,
// since it can change in between. A failed check ends the method before anything is copied.
void TZCLScrollingStyleHook::DrawScrollGuarded(HDC dc, bool horizontal) {
  const String p = String(kZclScrollPrefix) + (horizontal ? u"DrawHorzScroll" : u"DrawVertScroll");
  const String label = TraceName();
  // Two of the traces name the control alone, without the message's number.
  const String name = Control() ? Control()->Name() : String();
  TZtCustomLog* log = ZclGridPaintLog();
  auto trace = [&](const String& text) {
    if (log) log->WriteEvent(logDebug, text);
  };
  const Integer bar = horizontal ? StyleBarHorz : StyleBarVert;
  auto barRect = [&] { return horizontal ? HorzScrollRect() : VertScrollRect(); };
  TRect r = barRect();
  trace(p + u"_Before:" + label);
  try {
    // Tests the thickness alone, height for a horizontal bar and width for a vertical one; a bar
    // without any ends here quietly.
    if (!Handle() || !dc || (horizontal ? r.Height() <= 0 : r.Width() <= 0)) return;
    TBitmap b;
    if (IsRectOutOfRange(r)) {
      trace(p + u"_ExceptionA :" + label + ZclSizeText(r));
      return;
    }
    b.SetSize(r.Width(), r.Height());
    HDC bdc = b.Canvas()->Handle();
    if (!bdc) {
      trace(p + u"_ExceptionH:" + name + u"_B.Canvas.Handle = 0");
      return;
    }
    // The bitmap stands for the bar's rectangle of the window.
    SetWindowOrgEx(bdc, r.Left, r.Top);
    TCustomStyleServices* style = StyleServices();
    if (style && style->Available()) {
      r = barRect();
      if (IsRectOutOfRange(r)) {
        trace(p + u"_ExceptionB :" + label + ZclSizeText(r));
        return;
      }
      TScrollInfo info;
      info.fMask = SIF_ALL;
      GetScrollInfo(Handle(), horizontal ? SB_HORZ : SB_VERT, info);
      TScrollBarInfo state;
      GetScrollBarInfo(Handle(), horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, state);
      TScrollBarLayout layout = LayoutScrollBar(r, !horizontal, info);
      // An empty thumb does double duty: no thumb is drawn, and both arrows take their disabled
      // look, even a pressed one.
      if (!ScrollInfoScrolls(info)) layout.Thumb = TRect();
      const bool pressedLow = state.rgstate[1] & STATE_SYSTEM_PRESSED;
      const bool pressedHigh = state.rgstate[5] & STATE_SYSTEM_PRESSED;
      const bool thumbPressed = ThumbPressed(bar);
      style->DrawElement(bdc, style->GetElementDetails(horizontal ? tsUpperTrackHorzNormal : tsUpperTrackVertNormal), r);
      const bool thumb = horizontal ? layout.Thumb.Width() > 0 : layout.Thumb.Height() > 0;
      if (thumb)
        style->DrawElement(bdc,
                           style->GetElementDetails(horizontal ? (thumbPressed ? vcl::tsThumbBtnHorzPressed : vcl::tsThumbBtnHorzNormal)
                                                               : (thumbPressed ? vcl::tsThumbBtnVertPressed : vcl::tsThumbBtnVertNormal)),
                           layout.Thumb);
      auto arrow = [&](bool low, bool pressed) {
        TThemedScrollBar detail;
        if (horizontal)
          detail = !thumb ? (low ? tsArrowBtnLeftDisabled : tsArrowBtnRightDisabled)
                   : pressed ? (low ? tsArrowBtnLeftPressed : tsArrowBtnRightPressed)
                             : (low ? tsArrowBtnLeftNormal : tsArrowBtnRightNormal);
        else
          detail = !thumb ? (low ? tsArrowBtnUpDisabled : tsArrowBtnDownDisabled)
                   : pressed ? (low ? tsArrowBtnUpPressed : tsArrowBtnDownPressed)
                             : (low ? tsArrowBtnUpNormal : tsArrowBtnDownNormal);
        style->DrawElement(bdc, style->GetElementDetails(detail), low ? layout.ArrowLow : layout.ArrowHigh);
      };
      arrow(true, pressedLow);
      arrow(false, pressedHigh);
    }
    if (!b.Canvas()->Handle() || !dc) {
      trace(p + u"_ExceptionD:" + name + u"_B.Canvas.Handle=" +
            rtl::IntToStr(Int64(reinterpret_cast<NativeInt>(b.Canvas()->Handle()))) + u"_DC");
      return;
    }
    r = barRect();
    if (IsRectOutOfRange(r)) {
      trace(p + u"_ExceptionV :" + label + ZclSizeText(r));
      return;
    }
    // While drawing, the origin made window point (r.Left, r.Top) land on bitmap pixel (0, 0). The
    // copy names its source from (0, 0), which under the old origin would lie off the bitmap for a
    // bar away from the window's corner.
    SetWindowOrgEx(bdc, 0, 0);
    r = barRect();
    if (IsRectOutOfRange(r)) {
      trace(String(kZclScrollPrefix) + (horizontal ? u"DrawhorzScroll" : u"DrawVertScroll") + u"_ExceptionC :" +
            label + ZclSizeText(r));
      return;
    }
    // The size comes from the bitmap and the place from the latest rectangle, so a bar that moved
    // meanwhile is copied to its new position.
    BitBlt(dc, r.Left, r.Top, b.Width(), b.Height(), bdc, 0, 0, SRCCOPY);
    trace(p + u"_After :" + label);
  } catch (const Exception& e) {
    if (log) {
      log->WriteException(p + u".Exception:" + label, e, logError);
      log->WriteEvent(logDebug, p + u"_ExceptionX :" + label + ZclSizeText(r));
    }
    throw;
  }
}

// --- registration -----------------------------------------------------------------------

namespace {

// Built on first use and then shared, so registering and unregistering name the same hook object
// for both grids.
const TStyleHookClass& ZclScrollingHookClass() {
  static const TStyleHookClass hook = StyleHookClass<TZCLScrollingStyleHook>(u"TZCLScrollingStyleHook");
  return hook;
}

}  // namespace

void InitializeZCLScrollingStyleHook() {
  TStyleManager::RegisterStyleHook(TZVclDBGrid::StaticClass(), ZclScrollingHookClass());
  TStyleManager::RegisterStyleHook(TZVclStringGrid::StaticClass(), ZclScrollingHookClass());
}

void FinalizeZCLScrollingStyleHook() {
  TStyleManager::UnRegisterStyleHook(TZVclStringGrid::StaticClass(), ZclScrollingHookClass());
  TStyleManager::UnRegisterStyleHook(TZVclDBGrid::StaticClass(), ZclScrollingHookClass());
}

}  // namespace zt
