// A hidden window of a standard control class that paints a copy of a
// control's content into a device context it is handed: a control that is
// drawn as a copy (csPaintCopy, e.g. one row of a control grid) gives it
// the text to show and lets it paint.
//
// The window is made on the first use of `Handle`, as a hidden child of the
// owner's window (the owner's window is made then when it has none), and is
// destroyed with the object, by `DestroyHandle`, or with the owner's window.
// It answers WM_SETTEXT and WM_GETTEXT, WM_ERASEBKGND with a device context
// (filled with the owner's colour, or the button face for "BUTTON") and
// WM_PAINT with a device context in WParam: the text in the owner's font
// over the window's size, broken into lines for an "EDIT" window with
// ES_MULTILINE, on one line centred vertically otherwise.
//
// Main thread only.
#pragma once

#include "platform/vcl/VclControls.h"

namespace vcl {

class TPaintControl : public rtl::TObject {
 public:
  TPaintControl(TWinControl* owner, StringView className);
  ~TPaintControl() override;

  const String& WindowClassName() const { return fClassName; }
  // The window's style bits (ES_MULTILINE ...); they count from the next
  // window made.
  Cardinal Style() const { return fStyle; }
  void SetStyle(Cardinal value) { fStyle = value; }
  // The hidden window, made on demand; 0 when the owner can have none.
  HWND Handle();
  bool HandleAllocated() const { return fHandle != 0; }
  void DestroyHandle();
  // The text the window holds.
  const String& Text() const { return fText; }

 private:
  LRESULT WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void PaintInto(HDC dc);

  TWinControl* fOwner;
  String fClassName;
  Cardinal fStyle = 0;
  HWND fHandle = 0;
  String fText;
};

}  // namespace vcl
