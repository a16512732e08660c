/*
 * Holds a text behind a hidden child window and draws it on request into a device context that
 * arrives with the message. Asking for the handle creates the window; WM_SETTEXT then stores the
 * text in the field that WM_GETTEXT and WM_PAINT read. Painting uses a clear brush, so a caller
 * that wants a fresh background sends WM_ERASEBKGND first.
 */
#include "platform/vcl/VclPaintControl.h"

#include <algorithm>

#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

TPaintControl::TPaintControl(TWinControl* owner, StringView className)
    : fOwner(owner), fClassName(className) {}

TPaintControl::~TPaintControl() { DestroyHandle(); }

HWND TPaintControl::Handle() {
  if (fHandle && IsWindow(fHandle)) return fHandle;
  fHandle = 0;
  if (!fOwner) return 0;
  const HWND parent = fOwner->Handle();
  if (!parent) return 0;
  TWindowCreateInfo info;
  info.ClassName = fClassName;
  info.Style = WS_CHILD | WS_CLIPSIBLINGS | fStyle;  // never visible
  info.X = 0;
  info.Y = 0;
  info.Width = fOwner->ClientWidth();
  info.Height = fOwner->ClientHeight();
  info.Parent = parent;
  // The window procedure captures this object, so the window must not outlive it; the destructor
  // sees to that.
  info.WndProc = [this](HWND wnd, UINT msg, WPARAM w, LPARAM l) { return WndProc(wnd, msg, w, l); };
  fHandle = CreateWindowEx(info);
  return fHandle;
}

void TPaintControl::DestroyHandle() {
  const HWND wnd = fHandle;
  // Cleared before the window goes, so messages sent during destruction already find no handle
  // here.
  fHandle = 0;
  if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
}

LRESULT TPaintControl::WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      fText = lParam ? String(reinterpret_cast<const char16_t*>(lParam)) : String();
      return 1;
    case WM_GETTEXTLENGTH: return LRESULT(fText.size());
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      const size_t room = size_t(wParam);
      if (!buffer || room == 0) return 0;
      // The room includes the terminator: with room for 5 and a text of 6, 4 characters are copied
      // and 4 is returned.
      const size_t n = std::min(room - 1, fText.size());
      std::copy_n(fText.begin(), n, buffer);
      buffer[n] = u'\0';
      return LRESULT(n);
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (!dc) return 0;
      TRect r;
      GetClientRect(wnd, r);
      TBrushData brush;
      brush.Color = TColor(ColorToRGB(fClassName == u"BUTTON" || !fOwner ? clBtnFace : fOwner->Color()));
      FillRect(dc, r, brush);
      return 1;
    }
    case WM_PAINT:
      if (HDC dc = reinterpret_cast<HDC>(wParam)) {
        PaintInto(dc);
        return 0;
      }
      ValidateRect(wnd, nullptr);  // hidden: nothing to show
      return 0;
    case WM_NCDESTROY:
      // The comparison keeps a late message from an old window from clearing the handle of a newer
      // one.
      if (wnd == fHandle) fHandle = 0;
      break;
    default: break;
  }
  return DefWindowProc(wnd, msg, wParam, lParam);
}

void TPaintControl::PaintInto(HDC dc) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  try {
    if (fOwner) canvas.SetFont(fOwner->Font());
    canvas.Brush()->SetStyle(bsClear);
    const bool enabled = !fOwner || fOwner->Enabled();
    canvas.Font()->SetColor(enabled ? clWindowText : clGrayText);
    TRect r;
    GetClientRect(fHandle, r);
    // A window made while the owner had no size has an empty client area; the owner's present one
    // stands in.
    if (fOwner && r.IsEmpty()) r = fOwner->ClientRect();
    r.Inflate(-2, -1);
    String text = fText;
    const bool multiLine = fClassName == u"EDIT" && (fStyle & ES_MULTILINE);
    canvas.TextRect(r, text,
                    multiLine ? TTextFormat{tfLeft, tfWordBreak, tfNoPrefix, tfEditControl}
                              : TTextFormat{tfLeft, tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis});
  } catch (...) {
    canvas.SetHandle(nullptr);
    throw;
  }
  // The context belongs to the sender, so the canvas lets go of it here and on the exception path.
  canvas.SetHandle(nullptr);
}

}  // namespace vcl
