// The platform's common controls: the tab control, the page control with
// its tab sheets, the progress bar, the month calendar, the up-down and the
// date-time picker. Each paints itself through the canvas in the
// platform's default look.
//
// Tab control: a strip of tabs (`Tabs`, one string each; the object of a
// string is the caller's) along one edge, the selected one (`TabIndex`,
// -1: none) drawn in front; the first tab of an empty strip is selected
// as it comes, and the page control then shows its page. A tab chosen by the user (a click, Left/Right
// or Up/Down while the control has the focus, Ctrl+Tab in a page control)
// is first offered to `CanChange` (OnChanging, which may refuse); when
// allowed it becomes TabIndex and `Change` follows (OnChange). Setting
// TabIndex in code fires neither. Tabs that do not fit on one line wrap
// into rows (`MultiLine`) or scroll: two arrow buttons at the end of the
// strip move the first shown tab (`ScrollTabs`); tabs scrolled out lie at
// negative positions in `TabRect`. `OwnerDraw` leaves the inside of each
// tab to OnDrawTab. Child controls live in the display area inside the
// body (AdjustClientRect).
//
// Page control: a tab control whose tabs are its pages (`TTabSheet`,
// `Pages`); a page's tab shows while its TabVisible is on, and only the
// active page (`ActivePage`) is visible. Ctrl+Tab and Ctrl+Shift+Tab,
// while the focus is in the control, move to the next or previous page
// whose tab is visible (`SelectNextPage`), wrapping around. Setting
// ActivePage or ActivePageIndex in code fires no events.
//
// Progress bar: Position within Min .. Max (a maximum below the minimum
// is refused), drawn as blocks or, Smooth, as one bar.
//
// Up-down: two arrow buttons that move Position by Increment within
// Min .. Max; a click on an arrow, or Up/Down while the up-down or its
// Associate has the focus, steps once. The associate
// (an edit, say) sits left of the up-down, which takes its height, and
// shows Position as its text; a number typed there is where the next step
// starts from.
//
// Date-time picker: a date (Kind dtkDate, in the short date format) or a
// time (dtkTime, in the long time format) shown as fields of the format;
// Left/Right (or a click) choose a field, Up/Down step it, wrapping within
// its range, and digits type it (a field is taken once it is full or no
// further digit fits; the year once four digits are typed); OnChange
// follows a change made so.
//
// ReadOnly of the up-down and the picker: neither takes input, and both
// show disabled, while Enabled keeps what the program asked
// (`RequestedEnabled`), so that lifting ReadOnly leaves a control the
// program disabled disabled.
//
// Month calendar: one month with the selected `Date`, weeks starting on
// Monday; the title's arrows move a month, a click on a day (also a
// greyed day of the month before or after) selects it, arrows and Page
// Up/Down move the date by a day, a week or a month.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclControls.h"

namespace vcl {

class TCustomImageList;
class TCustomTabControl;
class TPageControl;
class TTabSheet;

enum TTabPosition : Byte { tpTop, tpBottom, tpLeft, tpRight };
RTL_ENUM_TYPEINFO(TTabPosition, u"tpTop", u"tpBottom", u"tpLeft", u"tpRight")
enum TTabStyle : Byte { tsTabs, tsButtons, tsFlatButtons };
RTL_ENUM_TYPEINFO(TTabStyle, u"tsTabs", u"tsButtons", u"tsFlatButtons")

using TTabChangingEvent = rtl::TMethod<void(TObject*, bool&)>;
using TDrawTabEvent = rtl::TMethod<void(TCustomTabControl*, Integer, const TRect&, bool)>;
using TTabGetImageEvent = rtl::TMethod<void(TObject*, Integer, Integer&)>;

// What lies under a point of a tab control.
enum THitTest : Byte { htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel,
                       htOnRight, htOnStateIcon, htToLeft, htToRight };
using THitTests = rtl::TSet<THitTest>;

class TCustomTabControl : public TCustomControl {
  VCL_CLASS(TCustomTabControl, TCustomControl)
  explicit TCustomTabControl(TComponent* owner = nullptr);
  ~TCustomTabControl() override;

  // The tab strings; changing them lays the tabs out again, and TabIndex
  // follows the tab it selects (-1 when that tab goes).
  rtl::TStrings* Tabs() const;
  void SetTabs(rtl::TStrings* value);
  Integer TabIndex() const { return fTabIndex; }
  // -1 .. Tabs count - 1 (others: -1); no events.
  virtual void SetTabIndex(Integer value);
  bool MultiLine() const { return fMultiLine; }
  void SetMultiLine(bool value);
  bool OwnerDraw() const { return fOwnerDraw; }
  void SetOwnerDraw(bool value);
  bool RaggedRight() const { return fRaggedRight; }
  void SetRaggedRight(bool value);
  bool HotTrack() const { return fHotTrack; }
  void SetHotTrack(bool value) { fHotTrack = value; }
  bool ScrollOpposite() const { return fScrollOpposite; }
  void SetScrollOpposite(bool value) { fScrollOpposite = value; }
  TTabPosition TabPosition() const { return fTabPosition; }
  void SetTabPosition(TTabPosition value);
  TTabStyle Style() const { return fStyle; }
  void SetStyle(TTabStyle value);
  // 0: from the captions' font.
  SmallInt TabHeight() const { return fTabHeight; }
  // Negative: EInvalidOperation "Property value out of range".
  void SetTabHeight(SmallInt value);
  SmallInt TabWidth() const { return fTabWidth; }
  void SetTabWidth(SmallInt value);
  TCustomImageList* Images() const { return fImages; }
  void SetImages(TCustomImageList* value);

  // A tab's rectangle in client coordinates (empty for no such tab).
  TRect TabRect(Integer index);
  // The tab at a client point; -1 when none.
  Integer IndexOfTabAt(Integer x, Integer y);
  THitTests GetHitTestInfoAt(Integer x, Integer y);
  Integer RowCount();
  // Scrolls single-line tabs by `delta` tabs (kept within the tabs).
  void ScrollTabs(Integer delta);
  // The first tab shown on a single line that scrolls (the tabs laid out
  // first, where a change left them stale).
  Integer FirstVisibleTab() {
    Layout();
    return fFirstTab;
  }
  // The tabs that may be seen, first .. last - 1: on a line that scrolls
  // from the first shown one to the last starting inside the control, in
  // a column those starting above its bottom, else all. A painter in
  // another look draws these alone.
  std::pair<Integer, Integer> TabsInView();
  // The area inside the body where pages and children go.
  TRect DisplayRect();
  void TabsChanged();
  void UpdateTabSize() { TabsChanged(); }

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;

  void WndProc(TMessage& message) override;

 protected:
  // OnChanging; true when the change may happen.
  virtual bool CanChange();
  // Whether a tab can be chosen (a page control: its page is enabled).
  virtual bool CanShowTab(Integer index) { return true; }
  // Whether a tab is drawn highlighted (a page control: its page's
  // Highlighted).
  virtual bool TabHighlighted(Integer index) { return false; }
  // OnChange.
  virtual void Change();
  // Paints the inside of a tab: OnDrawTab when owner-drawn, else the
  // caption (and image).
  virtual void DrawTab(Integer index, const TRect& rect, bool active);
  virtual Integer GetImageIndex(Integer tabIndex);
  void AdjustClientRect(TRect& rect) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The user picks tab `index`: CanChange, then the tab and Change.
  // False when refused or not possible.
  bool UserSelect(Integer index);
  // Selects a tab without events (the tab control's own state).
  void SelectTab(Integer index);
  // The tab height the layout uses (0: from the captions' font); TabHeight
  // here.
  virtual SmallInt LayoutTabHeight() { return fTabHeight; }
  // The space between a tab's caption and its edges: X on the left and on
  // the right, Y above and below.
  virtual TPoint LayoutTabPadding() { return TPoint(6, 3); }
  // TabsChanged keeping the measured captions (the tab strings' own changes
  // account for them).
  void RelayTabs();

 private:
  friend class TTabStrings;
  struct TTabLayout {
    std::vector<TRect> Rects;  // per tab, the selected one not yet enlarged
    std::vector<Integer> Row;  // per tab
    Integer Rows = 1;
    Integer TabH = 0;
    TRect Strip;
    TRect Body;
    bool Scrolls = false;  // single line that does not fit; Rects lie unscrolled
    TRect ArrowLeft, ArrowRight;
    Integer Lead = 0;  // the edge before the first tab
    Integer Width = 0, Height = 0;  // the control's size it was made for
    bool Valid = false;
  };
  const TTabLayout& Layout();
  // How far a scrolled line is moved left by its first shown tab.
  Integer ScrollShift(const TTabLayout& l) const;
  // A tab's rect where it shows (a scrolled line moved by ScrollShift).
  TRect ShownRect(const TTabLayout& l, Integer index) const;
  // The tabs that show, first .. last - 1: a scrolled line's tabs between
  // its edge and its arrows, a column's above the bottom, else all.
  std::pair<Integer, Integer> ShownTabs(const TTabLayout& l) const;
  Integer NaturalTabWidth(Integer index, TCanvas* canvas);
  // The depth of one row of tabs.
  Integer TabRowHeight();
  // The space between two tabs, and before the first.
  Integer TabGap() const;
  Integer TabLead() const;
  // The depth of a strip of `rows` rows of tabs across the control.
  Integer RowsDepth(Integer rows);
  // The body beside a strip of tabs `stripDepth` deep along the top or the
  // bottom edge.
  TRect BodyBesideStrip(Integer stripDepth) const;
  void ForgetTextWidths();
  bool Vertical() const { return fTabPosition == tpLeft || fTabPosition == tpRight; }
  void MakeVisible(Integer index);
  void TabInserted(Integer index);
  void TabDeleted(Integer index);
  void TabsCleared();
  void StringsChanged(TObject*);

  rtl::TStringList* fTabs;
  Integer fTabIndex = -1;
  Integer fFirstTab = 0;
  bool fMultiLine = false;
  bool fOwnerDraw = false;
  bool fRaggedRight = false;
  bool fHotTrack = false;
  bool fScrollOpposite = false;
  TTabPosition fTabPosition = tpTop;
  TTabStyle fStyle = tsTabs;
  SmallInt fTabHeight = 0;
  SmallInt fTabWidth = 0;
  TCustomImageList* fImages = nullptr;
  TTabLayout fLayout;
  // Per tab, its caption's width in the font (-1: not measured yet), and the
  // font's line height (-1 likewise): the text is measured once, not at
  // every layout.
  std::vector<Integer> fTextWidths;
  Integer fTextHeight = -1;
  // The body the children were last aligned in: a change of the tabs that
  // leaves it as it is aligns nothing again.
  TRect fAlignedBody;
  // No shown child took an edge of the body then (all fill it or lie free).
  bool fBodyUndivided = false;
  Integer fPressedArrow = 0;  // -1 left, 1 right
};

class TTabControl : public TCustomTabControl {
  VCL_CLASS(TTabControl, TCustomTabControl)
  explicit TTabControl(TComponent* owner = nullptr) : TCustomTabControl(owner) {}
};

// ---------------------------------------------------------------------------
// Page control

class TTabSheet : public TWinControl {
  VCL_CLASS(TTabSheet, TWinControl)
  explicit TTabSheet(TComponent* owner = nullptr);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return fPageControl; }
  // Moves the sheet into `value`'s pages (last) or out of any.
  void SetPageControl(TPageControl* value);
  // The position among the page control's pages; -1 without one.
  Integer PageIndex() const;
  void SetPageIndex(Integer value);
  // The position of its tab among the shown tabs; -1 while hidden.
  Integer TabIndex() const;
  bool TabVisible() const { return fTabVisible; }
  void SetTabVisible(bool value);
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value);
  bool Highlighted() const { return fHighlighted; }
  void SetHighlighted(bool value);
  // A sheet dropped into a page control through SetParent joins its pages.
  void SetParent(TWinControl* parent) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  void WndProc(TMessage& message) override;

 protected:
  virtual void DoShow();
  virtual void DoHide();
  void PaintWindow(HDC dc) override;

 private:
  friend class TPageControl;
  TPageControl* fPageControl = nullptr;
  mutable Integer fPlace = -1;  // where PageIndex last found it
  bool fTabVisible = true;
  bool fHighlighted = false;
  Integer fImageIndex = -1;
};

class TPageControl : public TCustomTabControl {
  VCL_CLASS(TPageControl, TCustomTabControl)
  explicit TPageControl(TComponent* owner = nullptr);
  ~TPageControl() override;

  Integer PageCount() const { return Integer(fPages.size()); }
  // 0 .. PageCount - 1, else EListError "List index out of bounds (%d)".
  TTabSheet* Pages(Integer index) const;
  TTabSheet* ActivePage() const { return fActivePage; }
  // A page of another control is ignored; no events.
  void SetActivePage(TTabSheet* page);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer value);
  // The tab's page becomes the active page; no events.
  void SetTabIndex(Integer value) override;
  // The page after (before) `current`, wrapping, whose tab is visible when
  // `checkTabVisible`; nil when there is none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible);
  // Moves to that page as the user does (CanChange, then Change).
  void SelectNextPage(bool goForward, bool checkTabVisible = true);

  static void RegisterMessages();

  // Streams the pages in page order, then any other child.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  bool CanShowTab(Integer index) override;
  bool TabHighlighted(Integer index) override;
  // The page's ImageIndex (then OnGetImageIndex).
  Integer GetImageIndex(Integer tabIndex) override;
  // Makes the page of TabIndex active, then OnChange.
  void Change() override;
  // The page of the selected tab becomes active (nothing without one).
  virtual void UpdateActivePage();
  // Shows `page` and hides the active one, moving the focus out of it.
  virtual void ChangeActivePage(TTabSheet* page);
  void ShowControl(TControl* control);
  void CMDialogKey(TMessage& m);
  void CMDialogChar(TMessage& m);
  // The tab of `page` was just inserted among the tabs (before the active
  // page follows the tab index).
  virtual void PageTabInserted(TTabSheet*) {}

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, Integer index);
  // Adds or removes the tab of a page to match its TabVisible; `present`:
  // where its tab is now (-1: it has none).
  void UpdateTab(TTabSheet* page, Integer present);
  void UpdateTabCaption(TTabSheet* page);

  std::vector<TTabSheet*> fPages;
  Integer fHiddenTabs = 0;  // pages whose TabVisible is false
  TTabSheet* fActivePage = nullptr;
};

// ---------------------------------------------------------------------------
// Progress bar

enum TProgressBarOrientation : Byte { pbHorizontal, pbVertical };
RTL_ENUM_TYPEINFO(TProgressBarOrientation, u"pbHorizontal", u"pbVertical")
enum TProgressBarState : Byte { pbsNormal, pbsError, pbsPaused };
RTL_ENUM_TYPEINFO(TProgressBarState, u"pbsNormal", u"pbsError", u"pbsPaused")

class TProgressBar : public TCustomControl {
  VCL_CLASS(TProgressBar, TCustomControl)
  explicit TProgressBar(TComponent* owner = nullptr);

  Integer Min() const { return fMin; }
  Integer Max() const { return fMax; }
  // A maximum below the minimum raises EInvalidOperation "%s property out
  // of range" and changes nothing; the position is kept within them.
  void SetMin(Integer value) { SetRange(value, fMax); }
  void SetMax(Integer value) { SetRange(fMin, value); }
  void SetRange(Integer min, Integer max);
  Integer Position() const { return fPosition; }
  void SetPosition(Integer value);
  Integer Step() const { return fStep; }
  void SetStep(Integer value) { fStep = value; }
  // Position + Step, wrapping to Min past Max, as the platform's does.
  void StepIt();
  void StepBy(Integer delta);
  TProgressBarOrientation Orientation() const { return fOrientation; }
  void SetOrientation(TProgressBarOrientation value);
  bool Smooth() const { return fSmooth; }
  void SetSmooth(bool value);
  TProgressBarState State() const { return fState; }
  void SetState(TProgressBarState value);
  // clDefault: the highlight colour (red in pbsError, yellow in pbsPaused).
  TColor BarColor() const { return fBarColor; }
  void SetBarColor(TColor value);

 protected:
  void Paint() override;

 private:
  Integer fMin = 0, fMax = 100, fPosition = 0, fStep = 10;
  TProgressBarOrientation fOrientation = pbHorizontal;
  bool fSmooth = false;
  TProgressBarState fState = pbsNormal;
  TColor fBarColor = clDefault;
};

// ---------------------------------------------------------------------------
// Month calendar

// The part of a month calendar under a point (`HitTest`).
enum TMonthCalendarHit : Byte {
  mchNowhere, mchTitle, mchTitleButtonPrev, mchTitleButtonNext, mchDayOfWeek, mchWeekNumber,
  mchCalendarDate, mchCalendarDatePrev, mchCalendarDateNext, mchToday
};

struct TMonthCalendarHitInfo {
  TMonthCalendarHit Part = mchNowhere;
  rtl::TDateTime Date = 0;  // the day under the point (dates and today)
};

class TMonthCalendar : public TCustomControl {
  VCL_CLASS(TMonthCalendar, TCustomControl)
  explicit TMonthCalendar(TComponent* owner = nullptr);

  // Whole days; the time of day is dropped. Kept within MinDate .. MaxDate
  // when they are set (0: no bound).
  rtl::TDateTime Date() const { return fDate; }
  void SetDate(rtl::TDateTime value);
  rtl::TDateTime MinDate() const { return fMinDate; }
  void SetMinDate(rtl::TDateTime value);
  rtl::TDateTime MaxDate() const { return fMaxDate; }
  void SetMaxDate(rtl::TDateTime value);
  // The month shown (its first day).
  rtl::TDateTime VisibleMonth() const { return fMonth; }
  void ShowMonth(rtl::TDateTime anyDay);
  bool WeekNumbers() const { return fWeekNumbers; }
  void SetWeekNumbers(bool value);
  bool ShowToday() const { return fShowToday; }
  void SetShowToday(bool value);
  bool ShowTodayCircle() const { return fShowTodayCircle; }
  void SetShowTodayCircle(bool value);
  // The day the calendar marks as today (by default the system's date).
  rtl::TDateTime Today() const;
  void SetToday(rtl::TDateTime value);
  TMonthCalendarHitInfo HitTest(TPoint p);
  // The size that shows the whole month.
  TSize MinimumSize();
  void AdjustSize() override;

  TNotifyEvent OnChange;
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;

 private:
  struct TGeometry {
    Integer CellW = 0, CellH = 0, TitleH = 0, Left = 0, Top = 0, WeekW = 0;
    TRect Title, Prev, Next, DayNames, Days, TodayRow;
  };
  TGeometry Geometry();
  rtl::TDateTime FirstShownDay() const;
  rtl::TDateTime Clamp(rtl::TDateTime value) const;
  void UserSetDate(rtl::TDateTime value);

  rtl::TDateTime fDate;
  rtl::TDateTime fMonth;
  rtl::TDateTime fMinDate = 0, fMaxDate = 0;
  rtl::TDateTime fToday = 0;
  bool fWeekNumbers = false;
  bool fShowToday = true;
  bool fShowTodayCircle = true;
};

// ---------------------------------------------------------------------------
// Controls that read-only disables

// The up-down and the date-time picker: `Enabled` stays what the program
// asked (`RequestedEnabled`, the stored value) and the window takes input
// only when enabled and not read-only.
class TCustomReadOnlyControl : public TCustomControl {
  VCL_CLASS(TCustomReadOnlyControl, TCustomControl)
  using TCustomControl::TCustomControl;

  bool ReadOnly() const { return fReadOnly; }
  virtual void SetReadOnly(bool value);
  bool RequestedEnabled() const { return fRequestedEnabled; }
  void SetEnabled(bool value) override;

 private:
  bool fReadOnly = false, fRequestedEnabled = true;
};

// ---------------------------------------------------------------------------
// Up-down

class TCustomUpDown : public TCustomReadOnlyControl {
  VCL_CLASS(TCustomUpDown, TCustomReadOnlyControl)
  explicit TCustomUpDown(TComponent* owner = nullptr);
  ~TCustomUpDown() override;

  Integer Min() const { return fMin; }
  Integer Max() const { return fMax; }
  // A maximum below the minimum raises EInvalidOperation "%s property out
  // of range" and changes nothing; the position is kept within them.
  void SetMin(Integer value) { SetRange(value, fMax); }
  void SetMax(Integer value) { SetRange(fMin, value); }
  void SetRange(Integer min, Integer max);
  Integer Position() const { return fPosition; }
  void SetPosition(Integer value);
  Integer Increment() const { return fIncrement; }
  void SetIncrement(Integer value) { fIncrement = value; }
  TWinControl* Associate() const { return fAssociate; }
  void SetAssociate(TWinControl* value);

  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Resize() override;

 private:
  // One step up or down as a person makes it.
  void Step(bool up);
  TRect ButtonRect(bool up) const;
  void PlaceBesideAssociate();
  void ShowInAssociate();
  void AssociateWndProc(TMessage& message);
  void Unhook();

  Integer fMin = 0, fMax = 100, fPosition = 0, fIncrement = 1;
  TWinControl* fAssociate = nullptr;
  TWndMethod fAssociateProc;  // the associate's own procedure while hooked
  Integer fPressed = 0;  // the button held down: 1 up, -1 down, 0 none
};

class TUpDown : public TCustomUpDown {
  VCL_CLASS(TUpDown, TCustomUpDown)
  using TCustomUpDown::TCustomUpDown;
};

// ---------------------------------------------------------------------------
// Date-time picker

enum TDateTimeKind : Byte { dtkDate, dtkTime };
RTL_ENUM_TYPEINFO(TDateTimeKind, u"dtkDate", u"dtkTime")

class TDateTimePicker : public TCustomReadOnlyControl {
  VCL_CLASS(TDateTimePicker, TCustomReadOnlyControl)
  explicit TDateTimePicker(TComponent* owner = nullptr);

  rtl::TDateTime DateTime() const { return fDateTime; }
  void SetDateTime(rtl::TDateTime value);
  // The day (the time of day kept) and the time of day (the day kept).
  rtl::TDateTime Date() const;
  void SetDate(rtl::TDateTime value);
  rtl::TDateTime Time() const;
  void SetTime(rtl::TDateTime value);
  TDateTimeKind Kind() const { return fKind; }
  void SetKind(TDateTimeKind value);
  // Also drops the digits typed into the chosen field.
  void SetReadOnly(bool value) override;
  // The text shown, and the field chosen (its index among the fields).
  String Text() const;
  Integer FieldIndex() const { return fField; }

  TNotifyEvent OnChange;
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;

 private:
  enum TPart : Byte { dpLiteral, dpDay, dpMonth, dpYear, dpHour, dpMinute, dpSecond };
  struct TField {
    TPart Part;
    Integer Width;   // digits shown at least
    String Literal;  // dpLiteral
  };
  std::vector<TField> Fields() const;
  std::vector<Integer> EditableFields() const;
  // The part of the chosen field (dpLiteral: none).
  TPart ChosenPart() const;
  struct TRange {
    Integer Lo, Hi;
  };
  // The values a part takes (a day: those of the month shown).
  TRange PartRange(TPart part) const;
  Integer FieldValue(TPart part) const;
  // The value with one field set (kept within its range; a day past the
  // month's end becomes its last day).
  void UserSetField(TPart part, Integer value);
  String FieldText(const TField& field) const;
  // Where each field is drawn, in client coordinates.
  std::vector<TRect> FieldRects();
  void MoveField(Integer delta);

  rtl::TDateTime fDateTime;
  TDateTimeKind fKind = dtkDate;
  Integer fField = 0;  // among the editable fields
  String fTyped;       // digits typed into the chosen field so far
};

void InitializeVclComCtrls();
void FinalizeVclComCtrls();

}  // namespace vcl
