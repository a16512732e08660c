/*
 * Shows a top-level window for an edit and, built on it, a month calendar for picking a date.
 * Mouse input ends in CloseUp, either from a left release on the popup or from a day click that
 * the calendar reports. Keys come from the edit through KeyDown, which changes the date itself or
 * sends the key to the calendar window; a key set to 0 is used up. The date lives in the calendar,
 * and GetValue and SetValue carry it across as an interface.
 */
#include "zt/zcl/uZCLPopupWindow.h"

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/vcl/VclWindows.h"

namespace zt {

using namespace vcl;

// --- TZCLPopupWindow ----------------------------------------------------------------------------

TZCLPopupWindow::TZCLPopupWindow(TComponent* owner) : TCustomControl(owner) {
  // The cast gives null for an owner that is not a windowed control; the popup then gets no parent
  // and Editor() returns null.
  fEditor = dynamic_cast<TWinControl*>(owner);
  fControlStyle.Include(csAcceptsControls);
  SetVisible(false);
  if (fEditor) SetParent(fEditor);
  OnMouseUp = rtl::MethodOf<&TZCLPopupWindow::PopupMouseUp>(this);
}

void TZCLPopupWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Assigned, not or-ed: this drops the WS_CHILD style that the base sets for a control with a
  // parent, which would clip the popup to the edit.
  params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  params.WindowClassStyle |= CS_SAVEBITS;
}

void TZCLPopupWindow::CloseUp(bool accept) {
  if (OnCloseUp) OnCloseUp(accept);
}

void TZCLPopupWindow::Show(TPoint origin) {
  SetWindowPos(Handle(), HWND_TOP, origin.X, origin.Y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  SetVisible(true);
}

void TZCLPopupWindow::Hide() {
  // Reading Handle() creates a missing window, so a popup that was never shown skips this call.
  if (HandleAllocated())
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  SetVisible(false);
}

// The edit hands its keys here while the popup is shown; a key still not 0
// afterwards goes on to the edit's own handling.
void TZCLPopupWindow::KeyDown(Word& key, vcl::TShiftState shift) { TCustomControl::KeyDown(key, shift); }

void TZCLPopupWindow::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
      // The focus stays in the edit.
      return;
    case WM_MOUSEACTIVATE:
      // The base sets its own result, so MA_NOACTIVATE has to be written after it.
      TCustomControl::WndProc(message);
      message.Result = MA_NOACTIVATE;
      return;
    default:
      TCustomControl::WndProc(message);
  }
}

void TZCLPopupWindow::PopupMouseUp(rtl::TObject*, TMouseButton button, vcl::TShiftState, Integer x, Integer y) {
  if (button != mbLeft) return;
  // x and y are client coordinates: in a client area 200 wide, a release at x = 250 is outside and
  // cancels.
  CloseUp(ClientRect().Contains(TPoint(x, y)));
}

// --- TZCLMonthCalendar --------------------------------------------------------------------------

TZCLMonthCalendar::TZCLMonthCalendar(TComponent* owner) : TMonthCalendar(owner) {
  TStyleElements elements = StyleElements();
  elements.Exclude(seFont);
  elements.Exclude(seClient);
  elements.Exclude(seBorder);
  SetStyleElements(elements);
}

void TZCLMonthCalendar::MouseUp(TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) {
  TMonthCalendar::MouseUp(button, shift, x, y);
  if (button != mbLeft || shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssCtrl) || shift.Contains(vcl::ssAlt)) return;
  // Days of the neighbouring months count as well; titles, arrows and week numbers leave the popup
  // open.
  switch (HitTest(TPoint(x, y)).Part) {
    case mchCalendarDate:
    case mchCalendarDatePrev:
    case mchCalendarDateNext:
      if (OnSelectDay) OnSelectDay(this);
      break;
    default:
      break;
  }
}

// --- TZCLPopupCalendar --------------------------------------------------------------------------

TZCLPopupCalendar::TZCLPopupCalendar(TComponent* owner) : TZCLPopupWindow(owner) {
  fCalendar = rtl::NewObject<TZCLMonthCalendar>(this);
  fCalendar->SetWeekNumbers(true);
  // Clicks on the calendar leave the focus in the edit.
  fCalendar->SetTabStop(false);
  fCalendar->SetParent(this);
  fCalendar->SetVisible(true);
  fCalendar->SetAutoSize(true);
  fCalendar->OnSelectDay = rtl::MethodOf<&TZCLPopupCalendar::SelectDay>(this);
  AdjustPanelSize();
}

void TZCLPopupCalendar::SelectDay(rtl::TObject*) { CloseUp(true); }

void TZCLPopupCalendar::AdjustPanelSize() {
  if (!fCalendar) return;
  // WS_BORDER takes one pixel on each side, so a calendar 220 wide needs a popup of 222.
  SetWidth(fCalendar->Width() + 2);
  SetHeight(fCalendar->Height() + 2);
}

IPtr<IInterface> TZCLPopupCalendar::GetValue() {
  const TDate date = ComponentState().Contains(csDesigning) || !fCalendar ? 0 : fCalendar->Date();
  return IPtr<IInterface>(static_cast<IZtPopupValue<TDate>*>(rtl::NewObject<TZtPopupValue<TDate>>(date)));
}

void TZCLPopupCalendar::SetValue(IInterface* value) {
  if (ComponentState().Contains(csDesigning) || !fCalendar) return;
  fCalendar->SetDate(IntfCast<IZtPopupValue<TDate>>(value)->GetValue());
}

void TZCLPopupCalendar::Show(TPoint origin) {
  TZCLPopupWindow::Show(origin);
  AdjustPanelSize();
}

void TZCLPopupCalendar::KeyDown(Word& key, vcl::TShiftState shift) {
  // An OnKeyDown handler run by the base may clear the key; the switch then matches nothing and
  // the test for 0 below ends the method.
  TZCLPopupWindow::KeyDown(key, shift);
  if (!fCalendar) return;
  const bool shifted = shift.Contains(vcl::ssShift), ctrl = shift.Contains(vcl::ssCtrl), alt = shift.Contains(vcl::ssAlt);
  const bool none = !shifted && !ctrl && !alt, onlyShift = shifted && !ctrl && !alt, shiftCtrl = shifted && ctrl && !alt;
  const TDate base = CFxMonthCalendar::NvlDate(fCalendar->Date(), rtl::Now());
  auto set = [&](TDate date) {
    fCalendar->SetDate(date);
    key = 0;
  };
  switch (key) {
    case u'T':
    case VK_F5:
      set(rtl::Now());
      break;
    case VK_ADD:
      // From 31 January, plus gives 1 February, while Shift+plus gives the last day of February,
      // as IncMonth cuts the day to the month's length. Other combinations, such as Ctrl alone,
      // change nothing here and leave the key set, so it is sent on below.
      if (none) set(base + 1);
      else if (onlyShift) set(CFxMonthCalendar::IncMonth(base));
      else if (shiftCtrl) set(CFxMonthCalendar::IncYear(base));
      break;
    case VK_SUBTRACT:
      if (none) set(base - 1);
      else if (onlyShift) set(CFxMonthCalendar::DecMonth(base));
      else if (shiftCtrl) set(CFxMonthCalendar::DecYear(base));
      break;
    default:
      break;
  }
  if (key == 0) return;
  // The calendar never gets the focus through the popup, so it sees keys only when they are sent
  // to it. Home, for example, reaches both the calendar and the edit.
  SendMessage(fCalendar->Handle(), WM_KEYDOWN, key, (shifted ? 4 : 0) + (ctrl ? 8 : 0));
  // The arrows and the page keys walk the calendar and stay here; any other
  // key goes on to the edit (Home, End, Delete ... as in any edit).
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: key = 0; break;
    default: break;
  }
}

TZCLPopupWindow* ZCLPopupCalendarFactory(TComponent* owner) { return rtl::NewObject<TZCLPopupCalendar>(owner); }

void InitializeZCLPopupWindow() { RegisterClass(TZCLMonthCalendar::StaticClass()); }

void FinalizeZCLPopupWindow() { UnRegisterClass(TZCLMonthCalendar::StaticClass()); }

}  // namespace zt
