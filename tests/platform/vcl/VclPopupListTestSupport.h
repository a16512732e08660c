// A pick-list editor for the tests of lists dropped below a control, built
// only from what the grids' pick lists use: an edit with a button at its
// right edge and a list box child whose window floats on its own.
#pragma once

#include <algorithm>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcltest {

using namespace vcl;

// Drops a list below an edit and takes the chosen item back as the edit's text. The list is made
// on first use; the focus stays in the editor, whose window procedure passes keys on while
// fListVisible is set. A press on the button captures the mouse until the pointer enters the list,
// which then gets a press of its own. Each way of closing ends in CloseUp, which hides the list
// and, for an accepted item that differs from the text, sets the text and adds it to the stored
// values.
class TTestPickEdit;

// The floating list: a bordered tool window above the others, taken out of
// the editor's window when made, drawn as focused; typed characters search.
class TTestPickList : public TCustomListBox {
 public:
  explicit TTestPickList(TTestPickEdit* editor);
  const String& SearchText() const { return fSearchText; }
  bool DrawnFocused() const { return fFocusShown; }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomListBox::CreateParams(params);
    params.Style |= WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WindowClassStyle = CS_SAVEBITS;
  }
  // The base has to make the handle first. Without a parent window the list is not clipped to the
  // edit, and WM_SETFOCUS given straight to the default handler makes it draw as focused while the
  // keyboard focus stays where it is.
  void CreateWnd() override {
    TCustomListBox::CreateWnd();
    vcl::SetParent(fHandle, 0);
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
  }
  void KeyPress(rtl::Char& key) override {
    if (key == 8 || key == 27) {
      fSearchText.clear();
    } else if (key >= 32) {
      const Cardinal now = GetTickCount();
      // A pause of over two seconds starts a new search: b typed 1500 ms after a gives ab, 2100 ms
      // after it gives b. The unsigned difference stays right when the tick count wraps.
      if (now - fSearchTick > 2000) fSearchText.clear();
      fSearchTick = now;
      if (fSearchText.size() < 32) fSearchText += key;
      SendMessage(fHandle, LB_SELECTSTRING, 0xFFFF, LPARAM(fSearchText.c_str()));
      key = 0;
    }
    TCustomListBox::KeyPress(key);
  }
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;

 private:
  TTestPickEdit* fEditor;
  String fSearchText;
  Cardinal fSearchTick = 0;
};

// The editor: Alt+Down, Alt+Up, Enter and Esc drive the list; other keys go
// on to it while it shows; the button at the right drops it down, and a
// press dragged from the button into the list goes on there.
class TTestPickEdit : public TCustomEdit {
 public:
  explicit TTestPickEdit(TComponent* owner) : TCustomEdit(owner) {}

  TTestPickList* PickList() {
    if (!fList) {
      fList = new TTestPickList(this);
      fList->SetName(u"List");
      // Hidden before it gets a parent, so joining the editor does not show it.
      fList->SetVisible(false);
      fList->SetParent(this);
    }
    return fList;
  }
  bool ListVisible() const { return fListVisible; }
  // The values stored by picks, "|" between them.
  const String& StoredText() const { return fStored; }
  Integer ButtonWidth() const { return 17; }

  void DropDown() {
    if (fListVisible) return;
    TTestPickList* list = PickList();
    list->SetWidth(Width());
    list->SetColor(Color());
    list->SetFont(Font());
    list->SetHeight(list->Count() * list->ItemHeight() + 4);
    // Empty text, or text not in the list, leaves nothing selected, and an accepted close then
    // changes nothing.
    list->SetItemIndex(Text().empty() ? -1 : list->Items()->IndexOf(Text()));
    TPoint p = Parent()->ClientToScreen(TPoint(Left(), Top()));
    Integer y = p.Y + Height();
    // Goes above the edit when it would pass the bottom of the screen: with the edit's top at 700,
    // its height 20, a list of 84 and a screen of 768, the end would be 804, so y becomes 616.
    if (y + list->Height() > GetSystemMetrics(SM_CYSCREEN)) y = p.Y - list->Height();
    SetWindowPos(list->Handle(), HWND_TOP, p.X, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    fListVisible = true;
    Invalidate();
    vcl::SetFocus(Handle());
  }

  void CloseUp(bool accept) {
    if (!fListVisible) return;
    // A drag that still holds the mouse is called off first; if the editor holds it, the message
    // comes back to WndProc and ends the tracking.
    if (const HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    const bool has = fList->ItemIndex() >= 0;
    const String value = has ? fList->Items()->Strings(fList->ItemIndex()) : String();
    SetWindowPos(fList->Handle(), 0, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    fListVisible = false;
    Invalidate();
    // Picking the present text again stores nothing: the picks A, B, B give A|B.
    if (accept && has && value != Text()) {
      Perform(WM_SETTEXT, 0, LPARAM(value.c_str()));
      SetModified(true);
      if (!fStored.empty()) fStored += u"|";
      fStored += value;
    }
  }

  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_CHAR: {
        Word key = Word(m.WParam);
        DropDownKeys(key, KeyDataToShiftState(m.LParam));
        // DropDownKeys zeroes a key it has used; what is left goes to the open list and not to the
        // edit, so typing searches instead of changing the text.
        if (key != 0 && fListVisible) {
          m.Result = SendMessage(fList->Handle(), m.Msg, key, m.LParam);
          return;
        }
        if (key == 0) return;
        break;
      }
      case WM_GETDLGCODE:
        TCustomEdit::WndProc(m);
        // While the list is open, Enter and Esc must come here and not go to a dialog's default or
        // cancel button.
        if (fListVisible) m.Result |= DLGC_WANTALLKEYS;
        return;
      case WM_KILLFOCUS:
        TCustomEdit::WndProc(m);
        CloseUp(false);
        return;
      case CM_CANCELMODE:
        if (m.LParam != LPARAM(static_cast<TControl*>(this)) && m.LParam != LPARAM(static_cast<TControl*>(fList)))
          CloseUp(false);
        break;
      case WM_CANCELMODE:
        StopTracking();
        break;
      default:
        break;
    }
    TCustomEdit::WndProc(m);
  }

 protected:
  void DropDownKeys(Word& key, TShiftState shift) {
    if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
      if (fListVisible) CloseUp(true);
      else DropDown();
      key = 0;
    } else if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssAlt) && fListVisible) {
      CloseUp(key == VK_RETURN);
      key = 0;
    }
  }
  bool OverButton(Integer x, Integer y) {
    return x >= ClientWidth() - ButtonWidth() && x < ClientWidth() && y >= 0 && y < ClientHeight();
  }
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    if (button == mbLeft && OverButton(x, y)) {
      if (fListVisible) {
        CloseUp(false);
      } else {
        SetMouseCapture(true);
        fTracking = true;
        DropDown();
      }
    }
    TCustomEdit::MouseDown(button, shift, x, y);
  }
  void MouseMove(TShiftState shift, Integer x, Integer y) override {
    if (fTracking && fListVisible) {
      TPoint p = fList->ScreenToClient(ClientToScreen(TPoint(x, y)));
      if (fList->ClientRect().Contains(p)) {
        // The capture is let go before the list gets its press, so the list can take the mouse
        // itself.
        StopTracking();
        SendMessage(fList->Handle(), WM_LBUTTONDOWN, 0, MakeLParam(p.X, p.Y));
        return;
      }
    }
    TCustomEdit::MouseMove(shift, x, y);
  }
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    StopTracking();
    TCustomEdit::MouseUp(button, shift, x, y);
  }
  void StopTracking() {
    if (!fTracking) return;
    fTracking = false;
    SetMouseCapture(false);
  }

 private:
  TTestPickList* fList = nullptr;
  bool fListVisible = false;
  bool fTracking = false;
  String fStored;
};

inline TTestPickList::TTestPickList(TTestPickEdit* editor) : TCustomListBox(editor), fEditor(editor) {
  SetTabStop(false);
}

inline void TTestPickList::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomListBox::MouseUp(button, shift, x, y);
  // A release inside the list accepts the selected item; one outside closes the list without a
  // pick.
  if (button == mbLeft) fEditor->CloseUp(x >= 0 && x < Width() && y >= 0 && y < Height());
}

}  // namespace vcltest
