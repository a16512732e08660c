// The drop-down windows that framework edits open under themselves.
//
// A popup window is an owned top-level window (WS_POPUP) whose control
// parent is the edit that owns it, shown at a screen point without taking
// the activation or the focus: the edit keeps the keyboard and forwards its
// keys to the popup. Every way of closing goes through the close-up event
// (the edit binds it to its own CloseUp): releasing the left button inside
// the popup accepts, outside it cancels.
//
// `TZCLPopupCalendar` is the month-calendar popup of date editors; it
// exchanges its date as an `IZtPopupValue<TDate>`. `CFxMonthCalendar` holds
// the date and time steps of the calendar keys and of date editors.
#pragma once

#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclControls.h"
#include "zt/zrl/uZRLObjects.h"

namespace zt {

using TDate = rtl::TDateTime;
using TCloseUpEvent = rtl::TMethod<void(bool)>;

// A value handed between an edit and its popup.
template <class T>
struct IZtPopupValue : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{DAC792AD-3B72-4BB2-9C9C-326C7CBA4D8B}");
  virtual void SetValue(T value) = 0;
  virtual T GetValue() = 0;
};

template <class T>
class TZtPopupValue : public TZRLInterfacedObject, public virtual IZtPopupValue<T> {
 public:
  ZT_INTERFACE_TABLE(TZRLInterfacedObject, IZtPopupValue<T>)
  TZtPopupValue() = default;
  explicit TZtPopupValue(T value) : fValue(value) {}
  void SetValue(T value) override { fValue = value; }
  T GetValue() override { return fValue; }

 private:
  T fValue{};
};

class TZCLPopupWindow : public vcl::TCustomControl {
  VCL_CLASS(TZCLPopupWindow, vcl::TCustomControl)
  // `owner` is the edit; it also becomes the popup's parent.
  explicit TZCLPopupWindow(vcl::TComponent* owner);

  vcl::TWinControl* Editor() const { return fEditor; }
  TCloseUpEvent OnCloseUp;

  // Fires OnCloseUp.
  virtual void CloseUp(bool accept);
  virtual IPtr<IInterface> GetValue() = 0;
  virtual void SetValue(IInterface* value) = 0;
  virtual String GetPopupText() { return String(); }
  // Shows the window with its top-left corner at the screen point, on top,
  // without activating it.
  virtual void Show(vcl::TPoint origin);
  void Hide();
  // The edit forwards its keys here while the popup is shown.
  void KeyDown(Word& key, vcl::TShiftState shift) override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void WndProc(vcl::TMessage& message) override;

 private:
  void PopupMouseUp(rtl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y);
  vcl::TWinControl* fEditor = nullptr;
};

// The month calendar of the popup: a click on a day fires OnSelectDay.
class TZCLMonthCalendar : public vcl::TMonthCalendar {
  VCL_CLASS(TZCLMonthCalendar, vcl::TMonthCalendar)
  explicit TZCLMonthCalendar(vcl::TComponent* owner = nullptr);
  rtl::TNotifyEvent OnSelectDay;

 protected:
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) override;
};

class TZCLPopupCalendar : public TZCLPopupWindow {
  VCL_CLASS(TZCLPopupCalendar, TZCLPopupWindow)
  explicit TZCLPopupCalendar(vcl::TComponent* owner);

  TZCLMonthCalendar* Calendar() const { return fCalendar; }
  // An IZtPopupValue<TDate> with the calendar's date (0 at design time).
  IPtr<IInterface> GetValue() override;
  // Outside design time the calendar takes the value's date.
  void SetValue(IInterface* value) override;
  void Show(vcl::TPoint origin) override;
  // T or F5: today; keypad plus and minus: a day, with Shift a month, with
  // Shift+Ctrl a year, counted from the calendar's date (from now when it
  // is empty). Other keys go on to the calendar window.
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  // The popup is 2 pixels wider and higher than the calendar.
  void AdjustPanelSize();

 private:
  void SelectDay(rtl::TObject* sender);
  TZCLMonthCalendar* fCalendar = nullptr;
};

// A calendar popup owned by `owner`.
TZCLPopupWindow* ZCLPopupCalendarFactory(vcl::TComponent* owner);

struct CFxMonthCalendar {
  CFxMonthCalendar() = delete;
  static TDate IncMonth(TDate date) { return rtl::IncMonth(date, 1); }
  static TDate DecMonth(TDate date) { return rtl::IncMonth(date, -1); }
  static TDate IncYear(TDate date) { return rtl::IncMonth(date, 12); }
  static TDate DecYear(TDate date) { return rtl::IncMonth(date, -12); }
  // Hours, minutes and seconds as fractions of a day; the Dec steps add a
  // day where the result would drop below 0, so a time-only value wraps
  // into the previous day's end instead of going negative.
  static rtl::TDateTime IncHour(rtl::TDateTime time) { return time + 1.0 / 24; }
  static rtl::TDateTime DecHour(rtl::TDateTime time) { return Dec(time, 1.0 / 24); }
  static rtl::TDateTime IncMin(rtl::TDateTime time) { return time + 1.0 / 1440; }
  static rtl::TDateTime DecMin(rtl::TDateTime time) { return Dec(time, 1.0 / 1440); }
  static rtl::TDateTime IncSec(rtl::TDateTime time) { return time + 1.0 / 86400; }
  static rtl::TDateTime DecSec(rtl::TDateTime time) { return Dec(time, 1.0 / 86400); }
  static TDate NvlDate(TDate dateValue, TDate defaultValue) { return dateValue == 0 ? defaultValue : dateValue; }

 private:
  static rtl::TDateTime Dec(rtl::TDateTime time, double step) {
    const double result = time - step;
    return result < 0 ? result + 1 : result;
  }
};

// Registers the popup's month calendar by name, so that a stream naming it
// reads (its published properties are the platform calendar's).
void InitializeZCLPopupWindow();
void FinalizeZCLPopupWindow();

}  // namespace zt
