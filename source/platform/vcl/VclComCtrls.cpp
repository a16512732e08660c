// The tab control, the page control and its sheets, the progress bar, the
// month calendar, the up-down and the date-time picker.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Tab strings
//   TCustomTabControl
//   TTabSheet
//   TPageControl
//   TProgressBar
//   TMonthCalendar
//   TCustomUpDown
//   TDateTimePicker
#include "platform/vcl/VclComCtrls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

namespace {

// The first text takes the bad index in TPageControl::Pages, the second takes the class name in
// the two SetRange methods, and the third is thrown as it stands for a negative tab height or
// width.
constexpr char16_t SComCtrlsListIndexError[] = u"List index out of bounds (%d)";
constexpr char16_t SComCtrlsPropertyOutOfRange[] = u"%s property out of range";
constexpr char16_t SComCtrlsValueOutOfRange[] = u"Property value out of range";

// DrawTab insets a tab's image by this. The padding counted into a tab's measured width comes from
// LayoutTabPadding instead, so changing this value alone moves images without widening tabs.
constexpr Integer kTabPad = 6;      // text to tab edge
constexpr Integer kButtonGap = 3;   // between button-style tabs
constexpr Integer kBodyInset = 4;   // body edge to display area

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a held key
// reads as a negative number.
bool KeyHeld(Integer vk) { return GetKeyState(vk) < 0; }

// A canvas that measures text in a font without any window.
class TComCtrlsMeasure {
 public:
  // Font metrics are read through a private measuring context, so layouts can be computed before
  // the control has a window handle.
  explicit TComCtrlsMeasure(TFont* font) {
    fCanvas.SetHandle(&fContext);
    fCanvas.SetFont(font);
  }
  // The canvas lets go of the context first, because the context is a member of this same object
  // and dies with it.
  ~TComCtrlsMeasure() { fCanvas.SetHandle(nullptr); }
  TComCtrlsMeasure(const TComCtrlsMeasure&) = delete;
  TComCtrlsMeasure& operator=(const TComCtrlsMeasure&) = delete;
  TCanvas* Canvas() { return &fCanvas; }

 private:
  // The order of these members matters: the context is built on the address of the device, so the
  // device must be constructed before it and destroyed after it.
  TMeasureDevice fDevice;
  TDeviceContext fContext{&fDevice};
  TCanvas fCanvas;
};

// One line of a classic 3-D frame.
void Line(TCanvas* c, TColor color, Integer x0, Integer y0, Integer x1, Integer y1) {
  c->Pen()->SetColor(color);
  c->MoveTo(x0, y0);
  c->LineTo(x1, y1);
}

// The outline of a tab in the platform's look; the side toward the body
// stays open.
void DrawTabFrame(TCanvas* c, const TRect& r, TTabPosition pos) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  // R and B are the last pixels inside the rectangle, since Right and Bottom are exclusive: a tab
  // from 0 to 50 has R = 49.
  const Integer L = r.Left, T = r.Top, R = r.Right - 1, B = r.Bottom - 1;
  switch (pos) {
    case tpTop:
      // Both side lines reach B + 1, one pixel past the tab, so that the outline meets the body
      // below. The other positions do the same toward their own open side.
      Line(c, clBtnHighlight, L, B + 1, L, T + 2);
      Line(c, clBtnHighlight, L, T + 2, L + 2, T);
      Line(c, clBtnHighlight, L + 2, T, R - 1, T);
      Line(c, clBtnShadow, R - 1, T + 1, R - 1, B + 1);
      Line(c, cl3DDkShadow, R - 1, T, R, T + 1);
      Line(c, cl3DDkShadow, R, T + 1, R, B + 1);
      break;
    case tpBottom:
      Line(c, clBtnHighlight, L, T, L, B - 1);
      Line(c, cl3DDkShadow, L, B - 1, L + 2, B + 1);
      Line(c, cl3DDkShadow, L + 2, B, R - 1, B);
      Line(c, clBtnShadow, L + 2, B - 1, R - 1, B - 1);
      Line(c, cl3DDkShadow, R - 1, B, R + 1, B - 2);
      Line(c, cl3DDkShadow, R, B - 2, R, T - 1);
      Line(c, clBtnShadow, R - 1, B - 2, R - 1, T - 1);
      break;
    case tpLeft:
      Line(c, clBtnHighlight, R + 1, T, L + 2, T);
      Line(c, clBtnHighlight, L + 2, T, L, T + 2);
      Line(c, clBtnHighlight, L, T + 2, L, B - 1);
      Line(c, clBtnShadow, L + 1, B - 1, R + 1, B - 1);
      Line(c, cl3DDkShadow, L, B - 1, L + 1, B);
      Line(c, cl3DDkShadow, L + 1, B, R + 1, B);
      break;
    case tpRight:
      Line(c, clBtnHighlight, L - 1, T, R - 1, T);
      Line(c, cl3DDkShadow, R - 1, T, R + 1, T + 2);
      Line(c, cl3DDkShadow, R, T + 2, R, B - 1);
      Line(c, clBtnShadow, R - 1, T + 2, R - 1, B - 1);
      Line(c, cl3DDkShadow, R + 1, B - 2, R - 1, B);
      Line(c, cl3DDkShadow, R - 1, B, L - 1, B);
      Line(c, clBtnShadow, R - 2, B - 1, L - 1, B - 1);
      break;
  }
}

// Gives the caption as it will appear, for measuring. "&File" becomes "File" and "A && B" becomes
// "A & B", because the character after an ampersand is copied unconditionally. A lone ampersand at
// the very end has nothing after it and is kept.
String StripAccel(const String& s) {
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

}  // namespace

// =============================================================================
// [SECTION] Tab strings

// The tab control's strings: they tell the control which tab came or went,
// and keep its measured caption widths beside the tabs they belong to. Any
// other change (a caption put, an exchange, a sort, a move) forgets them all.
class TTabStrings : public rtl::TStringList {
 public:
  explicit TTabStrings(TCustomTabControl* control) : fControl(control) {}
  // The width is erased before the string goes, while Count() still includes it, and only if
  // widths and strings are in step: {40, -1, 55} without index 1 becomes {40, 55}. If they are out
  // of step, Layout starts all widths anew.
  void Delete(Integer index) override {
    std::vector<Integer>& widths = fControl->fTextWidths;
    if (index >= 0 && index < Count() && widths.size() == size_t(Count()))
      widths.erase(widths.begin() + index);
    Accounted([&] { rtl::TStringList::Delete(index); });
    fControl->TabDeleted(index);
  }
  void Clear() override {
    fControl->fTextWidths.clear();
    Accounted([&] { rtl::TStringList::Clear(); });
    fControl->TabsCleared();
  }
  // A new caption makes only its own width unknown; the neighbours keep theirs, because the change
  // runs as accounted for and Changed then forgets nothing.
  void Put(Integer index, const String& s) override {
    std::vector<Integer>& widths = fControl->fTextWidths;
    if (index >= 0 && size_t(index) < widths.size()) widths[size_t(index)] = -1;
    Accounted([&] { rtl::TStringList::Put(index, s); });
  }

 protected:
  // The new tab enters with width -1, to be measured by the next layout. The width goes in before
  // the string, so the size is compared with the old count. TabInserted runs last because it
  // relies on the count after the insertion.
  void InsertItem(Integer index, const String& s, TObject* object) override {
    std::vector<Integer>& widths = fControl->fTextWidths;
    if (widths.size() == size_t(Count())) widths.insert(widths.begin() + index, -1);
    Accounted([&] { rtl::TStringList::InsertItem(index, s, object); });
    fControl->TabInserted(index);
  }
  // A change that did not come through one of the overrides above may have reordered the strings,
  // so no stored width can be matched to its tab any more and all are dropped. Either way the
  // control is told to lay its tabs out again.
  void Changed() override {
    if (!fAccounted) fControl->ForgetTextWidths();
    rtl::TStringList::Changed();
    fControl->RelayTabs();
  }

 private:
  // Runs a change whose effect on the widths is already accounted for.
  template <class F>
  void Accounted(F&& change) {
    // The destructor puts the flag back even if the change throws, and it restores the outer value
    // rather than false, so an accounted change made inside another one does not end the outer
    // one's protection.
    struct TRestore {
      bool& Flag;
      const bool Outer;
      ~TRestore() { Flag = Outer; }
    } restore{fAccounted, fAccounted};
    fAccounted = true;
    change();
  }

  TCustomTabControl* fControl;
  bool fAccounted = false;
};

// =============================================================================
// [SECTION] TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
  // The control owns this list and deletes it in the destructor. The list holds a plain pointer
  // back, so it must not outlive the control.
  fTabs = new TTabStrings(this);
  fControlStyle = {csAcceptsControls, csDoubleClicks, csOpaque, csClickEvents, csCaptureMouse};
  SetParentColor(false);
  SetColor(clBtnFace);
  fWidth = 289;
  fHeight = 193;
  SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() {
  delete fTabs;
  // RelayTabs reads a null list as a control on its way out and does nothing.
  fTabs = nullptr;
}

rtl::TStrings* TCustomTabControl::Tabs() const { return fTabs; }

// The contents are copied into the control's own list. The list object itself stays, so pointers
// got from Tabs() remain good and the change passes through the overrides of TTabStrings.
void TCustomTabControl::SetTabs(rtl::TStrings* value) { fTabs->Assign(value); }

// Called once the string is in the list. A selected tab at or after the new one moves along with
// it: with tab 2 selected, an insertion at 1 or at 2 makes it tab 3. Without a selection, -1 stays
// -1 unless this is the first tab. The layout is dropped because the selected row depends on the
// index.
void TCustomTabControl::TabInserted(Integer index) {
  // The first tab of an empty strip is selected at once.
  if (fTabs->Count() == 1) fTabIndex = 0;
  else if (fTabIndex >= index) ++fTabIndex;
  fLayout.Valid = false;
}

// Called once the string is gone. Deleting the selected tab leaves none selected rather than
// choosing a neighbour; deleting an earlier one keeps the same tab selected under its new index,
// so 3 becomes 2.
void TCustomTabControl::TabDeleted(Integer index) {
  if (fTabIndex == index) fTabIndex = -1;
  else if (fTabIndex > index) --fTabIndex;
  fLayout.Valid = false;
}

void TCustomTabControl::TabsCleared() {
  fTabIndex = -1;
  fFirstTab = 0;
  fLayout.Valid = false;
}

void TCustomTabControl::TabsChanged() {
  // Asked from outside, or a property changed: the captions are measured
  // anew too (the font they are measured in may have changed under them).
  ForgetTextWidths();
  RelayTabs();
}

void TCustomTabControl::RelayTabs() {
  // A control being freed lays nothing out for the tabs it drops.
  if (!fTabs || ComponentState().Contains(csDestroying)) return;
  // The list may have shrunk, so the selection and the first shown tab are brought back into range
  // before anything lays out. An empty list gives a first tab of 0, the max keeping the upper
  // bound of the clamp from going below it.
  if (fTabIndex >= fTabs->Count()) fTabIndex = -1;
  fFirstTab = std::clamp(fFirstTab, 0, std::max(0, fTabs->Count() - 1));
  fLayout.Valid = false;
  // The children are realigned only if the body moved since AlignControls last recorded it, or if
  // the control sizes itself. Filling a strip with many tabs would otherwise realign the pages at
  // every one.
  if (DisplayRect() != fAlignedBody || AutoSize()) Realign();
  Invalidate();
}

// The selection step shared by program and user. It raises no event: UserSelect puts OnChanging
// and OnChange around it. An index outside the list counts as -1, no selection.
void TCustomTabControl::SelectTab(Integer index) {
  if (index < -1 || index >= fTabs->Count()) index = -1;
  if (index == fTabIndex) return;
  fTabIndex = index;
  // Only the rows of several lines follow the selected tab.
  if (fMultiLine) fLayout.Valid = false;
  // This may build a fresh layout, so it must come after the new index is stored and the old
  // layout is dropped.
  if (index >= 0) MakeVisible(index);
  if (fMultiLine) Realign();
  Invalidate();
}

void TCustomTabControl::SetTabIndex(Integer value) { SelectTab(value); }

void TCustomTabControl::SetMultiLine(bool value) {
  if (fMultiLine == value) return;
  fMultiLine = value;
  TabsChanged();
}

void TCustomTabControl::SetOwnerDraw(bool value) {
  fOwnerDraw = value;
  Invalidate();
}

void TCustomTabControl::SetRaggedRight(bool value) {
  fRaggedRight = value;
  TabsChanged();
}

void TCustomTabControl::SetTabPosition(TTabPosition value) {
  fTabPosition = value;
  TabsChanged();
}

void TCustomTabControl::SetStyle(TTabStyle value) {
  fStyle = value;
  TabsChanged();
}

// A negative value throws before anything is stored, so the control keeps its former height.
void TCustomTabControl::SetTabHeight(SmallInt value) {
  if (value < 0) throw rtl::EInvalidOperation(String(SComCtrlsValueOutOfRange));
  fTabHeight = value;
  TabsChanged();
}

// A positive width is used for every tab as it is, with neither caption nor image added; 0 lets
// each tab be as wide as its content.
void TCustomTabControl::SetTabWidth(SmallInt value) {
  if (value < 0) throw rtl::EInvalidOperation(String(SComCtrlsValueOutOfRange));
  fTabWidth = value;
  TabsChanged();
}

// The image list is not owned. The free notification is what lets Notification clear the pointer
// when the list dies first, so it has to follow the pointer: taken off the old list, put on the
// new one.
void TCustomTabControl::SetImages(TCustomImageList* value) {
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
  TabsChanged();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == fImages) {
    fImages = nullptr;
    // Image sizes are part of both tab width and row height, so a layout made with the vanished
    // list no longer holds.
    fLayout.Valid = false;
  }
}

// Text, padding and image, before any stretching. With a caption of 40, a padding of 6 and a 16
// pixel image this gives 40 + 12 + 16 + 3 = 71. fTextWidths must already have one entry for each
// tab, which Layout sees to before calling.
Integer TCustomTabControl::NaturalTabWidth(Integer index, TCanvas* canvas) {
  if (fTabWidth > 0) return fTabWidth;
  // A reference into the stored widths, so measuring here also fills the cache. Padding and image
  // are added afterwards and never stored, which is why an image change need not forget the text
  // widths.
  Integer& text = fTextWidths[size_t(index)];
  if (text < 0) text = canvas->TextWidth(StripAccel(fTabs->Strings(index)));
  Integer w = text + 2 * LayoutTabPadding().X;
  if (fImages && GetImageIndex(index) >= 0) w += fImages->Width() + 3;
  return w;
}

// -1 marks a value as not measured yet. The vector keeps its size, so it stays in step with the
// tabs.
void TCustomTabControl::ForgetTextWidths() {
  std::fill(fTextWidths.begin(), fTextWidths.end(), -1);
  fTextHeight = -1;
}

// A positive LayoutTabHeight is taken as it is; otherwise the height is that of the text plus
// padding above and below. Images can only raise it: a text of 13 with a padding of 3 gives 19,
// and a 16 pixel image then lifts the row to 20.
Integer TCustomTabControl::TabRowHeight() {
  const SmallInt layoutTabHeight = LayoutTabHeight();
  Integer tabH = layoutTabHeight;
  if (tabH <= 0) {
    if (fTextHeight < 0) {
      TComCtrlsMeasure measure(Font());
      fTextHeight = measure.Canvas()->TextHeight(u"Ag");
    }
    tabH = fTextHeight + 2 * LayoutTabPadding().Y;
  }
  if (fImages) tabH = std::max(tabH, fImages->Height() + 4);
  return tabH;
}

Integer TCustomTabControl::TabGap() const { return fStyle != tsTabs ? kButtonGap : 0; }

// Tabs start two pixels in because Paint lets the selected tab grow by two pixels to the outside.
// Buttons do not grow and need no lead.
Integer TCustomTabControl::TabLead() const { return fStyle != tsTabs ? 0 : 2; }

// The depth of the strip for a given number of rows: one row of 20 pixel tabs takes 22, one row of
// buttons as high takes 23. Layout and DisplayRect both rely on this formula, so that the quick
// way and the full layout agree on the body.
Integer TCustomTabControl::RowsDepth(Integer rows) { return rows * (TabRowHeight() + TabGap()) + TabLead(); }

// Only for tabs along the top or bottom. Tabs down a side get their strip and body in Layout
// itself.
TRect TCustomTabControl::BodyBesideStrip(Integer stripDepth) const {
  if (fTabPosition == tpBottom) return TRect(0, 0, fWidth, fHeight - stripDepth);
  return TRect(0, stripDepth, fWidth, fHeight);
}

// Returns the stored layout while it is valid for the present size, and otherwise computes it
// whole. The result refers to fLayout itself, so a later call can rewrite what an earlier caller
// still holds. Whatever alters tabs, font, images or, with several lines, the selection must clear
// Valid.
const TCustomTabControl::TTabLayout& TCustomTabControl::Layout() {
  TTabLayout& l = fLayout;
  const TRect client(0, 0, fWidth, fHeight);
  if (l.Valid && l.Width == fWidth && l.Height == fHeight) return l;
  TComCtrlsMeasure measure(Font());
  TCanvas* c = measure.Canvas();
  const Integer count = fTabs->Count();
  // If the stored widths do not match the tabs in number, nothing tells which belongs to which, so
  // all count as unmeasured. This must come before the calls of NaturalTabWidth, which index the
  // vector unchecked.
  if (fTextWidths.size() != size_t(count)) fTextWidths.assign(size_t(count), -1);
  l = TTabLayout();
  l.Width = fWidth;
  l.Height = fHeight;
  const Integer tabH = TabRowHeight();
  l.TabH = tabH;
  l.Rects.assign(size_t(count), TRect());
  l.Row.assign(size_t(count), 0);
  const bool buttons = fStyle != tsTabs;
  const Integer gap = TabGap();
  const Integer lead = TabLead();
  l.Lead = lead;
  if (Vertical()) {
    // One column of tabs, as deep as the widest caption.
    Integer depth = 0;
    for (Integer i = 0; i < count; ++i) depth = std::max(depth, NaturalTabWidth(i, c));
    Integer y = lead;
    for (Integer i = 0; i < count; ++i) {
      l.Rects[size_t(i)] = TRect(lead, y, lead + depth, y + tabH);
      y += tabH + gap;
    }
    // Lead on the outer side, gap toward the body. With tabs 50 wide the strip is 52 deep and they
    // touch the body; with buttons it is 53 deep and three pixels stay free.
    const Integer stripDepth = depth + lead + gap;
    if (fTabPosition == tpRight) {
      // Moves the column to the right edge with lead and gap swapped over. In a control 200 wide,
      // tabs 50 wide go from 2..52 to 148..198, touching the body and leaving two pixels outside;
      // buttons go from 0..50 to 150..200, with the gap on the body's side.
      for (TRect& r : l.Rects) r.Offset(client.Right - stripDepth - lead + (buttons ? gap : 0), 0);
      l.Strip = TRect(client.Right - stripDepth, 0, client.Right, client.Bottom);
      l.Body = TRect(0, 0, client.Right - stripDepth, client.Bottom);
    } else {
      l.Strip = TRect(0, 0, stripDepth, client.Bottom);
      l.Body = TRect(stripDepth, 0, client.Right, client.Bottom);
    }
    l.Valid = true;
    return l;
  }
  // At least one pixel, so a control narrower than its two leads still gives a usable limit.
  const Integer avail = std::max(1, client.Width() - 2 * lead);
  std::vector<Integer> widths(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) widths[size_t(i)] = NaturalTabWidth(i, c);
  // Rows: tabs in order, a new row where the next does not fit.
  std::vector<std::vector<Integer>> rows(1);
  Integer x = 0;
  for (Integer i = 0; i < count; ++i) {
    const Integer w = widths[size_t(i)];
    // A row is never left empty, so a tab wider than the whole line gets a row to itself. With 100
    // available and widths 60, 50 and 40, no gap between, the rows become {60} and {50, 40}.
    if (fMultiLine && !rows.back().empty() && x + w > avail) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += w + gap;
  }
  // At least 1 even without tabs, so an empty strip is as deep as one row and the body does not
  // jump when the first tab comes.
  l.Rows = Integer(rows.size());
  // Stays 0 when nothing is selected, which puts the first row next to the body.
  Integer selRow = 0;
  for (Integer r = 0; r < l.Rows; ++r)
    for (Integer i : rows[size_t(r)])
      if (i == fTabIndex) selRow = r;
  const Integer rowStep = tabH + gap;
  for (Integer r = 0; r < l.Rows; ++r) {
    const std::vector<Integer>& row = rows[size_t(r)];
    Integer used = 0;
    for (Integer i : row) used += widths[size_t(i)] + gap;
    Integer extra = 0;
    // Rows are stretched to the full width only when there are several and ragged ends are not
    // wanted. The max keeps a row holding one oversized tab from being shrunk.
    if (fMultiLine && l.Rows > 1 && !fRaggedRight && !row.empty()) extra = std::max(0, avail - used);
    // The selected tab's row lies next to the body; the others keep their order.
    const Integer d = (r + (l.Rows - 1 - selRow)) % l.Rows;
    // With three rows and the selection in row 0, rows 0, 1 and 2 get the depths 2, 0 and 1. The
    // greatest depth lies against the body; for a strip at the bottom the mirroring further down
    // keeps that true.
    const Integer top = lead + d * rowStep;
    Integer px = lead;
    for (size_t k = 0; k < row.size(); ++k) {
      const Integer i = row[k];
      // The pixels left after an even division go one each to the first tabs, so the row ends
      // exactly: 7 spare pixels over 3 tabs are shared as 3, 2 and 2.
      const Integer share = row.empty() ? 0 : extra / Integer(row.size()) + (Integer(k) < extra % Integer(row.size()) ? 1 : 0);
      const Integer w = widths[size_t(i)] + share;
      l.Rects[size_t(i)] = TRect(px, top, px + w, top + tabH);
      l.Row[size_t(i)] = r;
      px += w + gap;
    }
  }
  const Integer stripDepth = RowsDepth(l.Rows);
  // One line that does not fit scrolls by whole tabs behind two arrows.
  if (!fMultiLine && count > 0 && x - gap > avail) {
    // x carries a gap after the last tab, which the test takes off again, so a line that fits
    // exactly gets no arrows.
    l.Scrolls = true;
    // The arrows are squares of 12 to 16 pixels. With a side of 16 in a control 200 wide, the left
    // one covers 166 to 182 and the right one 182 to 198.
    const Integer a = std::max(12, std::min(tabH - 2, 16));
    const Integer ay = lead + (tabH - a) / 2;
    l.ArrowLeft = TRect(client.Right - 2 * a - 2, ay, client.Right - a - 2, ay + a);
    l.ArrowRight = TRect(client.Right - a - 2, ay, client.Right - 2, ay + a);
    // The rects stay where they lie unscrolled; ShownRect moves them by the
    // first shown tab, so scrolling lays nothing out again.
    fFirstTab = std::clamp(fFirstTab, 0, count - 1);
  } else {
    // Once everything fits, a scroll position left from a narrower size would hide the first tabs
    // for no reason.
    fFirstTab = 0;
  }
  if (fTabPosition == tpBottom) {
    // The rows were laid out as for the top and are now mirrored. In a control 100 high, a tab
    // from 2 to 22 lands at 78 to 98, so the row that was deepest is still the one at the body.
    for (TRect& r : l.Rects) r = TRect(r.Left, client.Bottom - r.Bottom, r.Right, client.Bottom - r.Top);
    if (l.Scrolls) {
      l.ArrowLeft = TRect(l.ArrowLeft.Left, client.Bottom - l.ArrowLeft.Bottom, l.ArrowLeft.Right,
                          client.Bottom - l.ArrowLeft.Top);
      l.ArrowRight = TRect(l.ArrowRight.Left, client.Bottom - l.ArrowRight.Bottom, l.ArrowRight.Right,
                           client.Bottom - l.ArrowRight.Top);
    }
    l.Strip = TRect(0, client.Bottom - stripDepth, client.Right, client.Bottom);
  } else {
    l.Strip = TRect(0, 0, client.Right, stripDepth);
  }
  l.Body = BodyBesideStrip(stripDepth);
  l.Valid = true;
  return l;
}

// How far the line is moved left so that the first shown tab begins at the lead: a first tab at
// 120 with a lead of 2 gives 118. Layout sets Scrolls only if there are tabs and clamps fFirstTab,
// which is what makes the index valid here.
Integer TCustomTabControl::ScrollShift(const TTabLayout& l) const {
  return l.Scrolls ? l.Rects[size_t(fFirstTab)].Left - l.Lead : 0;
}

TRect TCustomTabControl::ShownRect(const TTabLayout& l, Integer index) const {
  TRect r = l.Rects[size_t(index)];
  r.Offset(-ScrollShift(l), 0);
  return r;
}

// Gives the tabs to draw as a half-open range [first, last). The searches by halving need
// rectangles sorted along one axis, which holds for a single line and for a column but not for
// several rows, where all tabs are returned.
std::pair<Integer, Integer> TCustomTabControl::ShownTabs(const TTabLayout& l) const {
  const Integer count = Integer(l.Rects.size());
  auto at = [&](auto it) { return Integer(it - l.Rects.begin()); };
  if (l.Scrolls) {
    // One line lies in order: those wholly between the left edge and the
    // arrows are one run, found by halving.
    const Integer shift = ScrollShift(l), limit = l.ArrowLeft.Left + shift;
    const auto first = std::partition_point(l.Rects.begin(), l.Rects.end(),
                                            [&](const TRect& r) { return r.Left < shift; });
    const auto last = std::partition_point(first, l.Rects.end(), [&](const TRect& r) { return r.Right <= limit; });
    return {at(first), at(last)};
  }
  if (Vertical()) {
    // A column goes down in order; the tabs below the control show nothing.
    const auto last = std::partition_point(l.Rects.begin(), l.Rects.end(),
                                           [&](const TRect& r) { return r.Top < fHeight; });
    return {0, at(last)};
  }
  return {0, count};
}

// Unlike ShownTabs, this also counts the tabs of a scrolled line that are cut off or covered by
// the arrows, as long as they begin before the control's right edge.
std::pair<Integer, Integer> TCustomTabControl::TabsInView() {
  const TTabLayout& l = Layout();
  if (!l.Scrolls) return ShownTabs(l);
  const Integer first = ShownTabs(l).first, shift = ScrollShift(l);
  const auto last = std::partition_point(l.Rects.begin() + first, l.Rects.end(),
                                         [&](const TRect& r) { return r.Left - shift < fWidth; });
  return {first, Integer(last - l.Rects.begin())};
}

// Scrolls no further than needed. A tab before the first shown one becomes the first; otherwise
// the line moves until the tab's end clears the arrows. It does not repaint, which is left to the
// caller.
void TCustomTabControl::MakeVisible(Integer index) {
  if (fMultiLine || Vertical()) return;
  const TTabLayout& l = Layout();
  if (!l.Scrolls || index < 0 || index >= Integer(l.Rects.size())) return;
  if (index < fFirstTab) {
    fFirstTab = index;
    return;
  }
  // The first tab from which on the tab ends before the arrows: the lefts
  // grow along the line, so it is found by halving.
  const Integer reach = l.Rects[size_t(index)].Right + 2 * l.Lead - 2 - l.ArrowLeft.Left;
  // With a lead of 2, a tab ending at 300 and arrows at 166, reach is 136; starting from a tab
  // with that left edge, the wanted one ends right at the arrows. The search stops at the wanted
  // tab, so one too wide to fit becomes the first itself.
  const auto begin = l.Rects.begin() + fFirstTab, end = l.Rects.begin() + index;
  fFirstTab = Integer(std::partition_point(begin, end, [&](const TRect& r) { return r.Left < reach; }) -
                      l.Rects.begin());
}

void TCustomTabControl::ScrollTabs(Integer delta) {
  const TTabLayout& l = Layout();
  if (!l.Scrolls) return;
  const Integer count = fTabs->Count();
  // The first tab that makes the last one fit.
  const Integer reach = l.Rects.back().Right + l.Lead - l.ArrowLeft.Left;
  // The search starts at the present first tab, so when the last tab already fits the result is
  // that same first tab, and a step to the right then has nowhere to go.
  const Integer last =
      std::min(count - 1, Integer(std::partition_point(l.Rects.begin() + fFirstTab, l.Rects.end(),
                                                       [&](const TRect& r) { return r.Left < reach; }) -
                                  l.Rects.begin()));
  // The upper bound is the furthest useful position for a step right, and at least the target
  // itself for a step left, so going back is possible even when the line stands at its end. 0
  // stops it at the beginning.
  const Integer target = std::clamp(fFirstTab + delta, 0, std::max(last, fFirstTab + std::min(delta, 0)));
  if (target == fFirstTab) return;
  fFirstTab = std::clamp(target, 0, count - 1);
  Invalidate();
}

// An index outside the strip gives an empty rectangle instead of an error. Tabs scrolled off to
// the left have rectangles with negative positions.
TRect TCustomTabControl::TabRect(Integer index) {
  const TTabLayout& l = Layout();
  if (index < 0 || index >= Integer(l.Rects.size())) return TRect();
  return ShownRect(l, index);
}

Integer TCustomTabControl::IndexOfTabAt(Integer x, Integer y) {
  const TTabLayout& l = Layout();
  const TPoint p(x, y);
  // The arrows lie over the line of tabs, so they are asked first; a point on one belongs to no
  // tab.
  if (l.Scrolls && (l.ArrowLeft.Contains(p) || l.ArrowRight.Contains(p))) return -1;
  // A scrolled line offers only its shown tabs.
  const auto [first, last] = l.Scrolls ? ShownTabs(l) : std::pair<Integer, Integer>(0, Integer(l.Rects.size()));
  for (Integer i = first; i < last; ++i)
    if (ShownRect(l, i).Contains(p)) return i;
  return -1;
}

THitTests TCustomTabControl::GetHitTestInfoAt(Integer x, Integer y) {
  THitTests result;
  const TTabLayout& l = Layout();
  const TPoint p(x, y);
  // Outside the control up to two answers are combined: a point at (-1, -1) is both above and to
  // the left.
  if (!TRect(0, 0, fWidth, fHeight).Contains(p)) {
    if (y < 0) result.Include(htAbove);
    if (y >= fHeight) result.Include(htBelow);
    if (x < 0) result.Include(htToLeft);
    if (x >= fWidth) result.Include(htToRight);
    return result;
  }
  const Integer i = IndexOfTabAt(x, y);
  if (i < 0) {
    result.Include(htNowhere);
    return result;
  }
  result.Include(htOnItem);
  // A hit on a tab reports item and label together; no difference is made for a point on the
  // image.
  result.Include(htOnLabel);
  (void)l;
  return result;
}

Integer TCustomTabControl::RowCount() { return Layout().Rows; }

TRect TCustomTabControl::DisplayRect() {
  // One line of tabs across is one row deep whatever the tabs are: the body
  // is known without laying them out (a fill of many tabs realigns the pages
  // at every tab).
  const bool oneRow = !Vertical() && !fMultiLine;
  TRect r = oneRow ? BodyBesideStrip(RowsDepth(1)) : Layout().Body;
  // Only real tabs have a framed body; buttons leave the whole rest to the children.
  if (fStyle == tsTabs) r.Inflate(-kBodyInset, -kBodyInset);
  // In a control too small for strip and inset the rectangle collapses to empty instead of turning
  // inside out.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// The incoming rectangle is replaced, not narrowed: the children lie in the display area whatever
// was passed.
void TCustomTabControl::AdjustClientRect(TRect& rect) {
  rect = DisplayRect();
}

// The base alignment goes through every child, so two frequent cases are answered first. Both need
// the body to be where it was at the last full alignment, which the end of this method records
// together with whether any visible child held an edge.
void TCustomTabControl::AlignControls(TControl* control, TRect& rect) {
  auto takesEdge = [](const TControl* c) {
    const TAlign align = c->Align();
    return align == alTop || align == alBottom || align == alLeft || align == alRight;
  };
  if (control && DisplayRect() == fAlignedBody) {
    // A hidden child coming in (a page control's new page) or going takes
    // no part, and the others lie where they were aligned last while the
    // body stays, unless it may have held an edge of the body.
    if (!control->Visible() && (fBodyUndivided || !takesEdge(control))) return;
    // A child filling the body, while no child takes an edge of it, fills
    // the body whatever the others do (a page shown among many).
    if (control->Visible() && control->Align() == alClient && fBodyUndivided) {
      // A copy goes in, so fAlignedBody still describes the last alignment whatever is done to the
      // rectangle.
      TRect body = fAlignedBody;
      WhileAligning([&] { PlaceAligned(control, alClient, body); });
      return;
    }
  }
  TCustomControl::AlignControls(control, rect);
  fAlignedBody = DisplayRect();
  // Worked out anew after each full alignment. One visible child aligned to an edge is enough to
  // make it false and to send later calls the long way.
  fBodyUndivided = true;
  for (Integer i = 0; i < ControlCount() && fBodyUndivided; ++i)
    fBodyUndivided = !Controls(i)->Visible() || !takesEdge(Controls(i));
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// The way for mouse and keyboard: refuse a bad, unchanged or disabled tab, ask OnChanging, select,
// then report through Change. The result is false if nothing was selected. Setting the index from
// the program skips the question and the report.
bool TCustomTabControl::UserSelect(Integer index) {
  if (index < 0 || index >= fTabs->Count() || index == fTabIndex || !CanShowTab(index)) return false;
  if (!CanChange()) return false;
  SelectTab(index);
  Change();
  return true;
}

// Without a handler, tab n shows image n. The handler gets that number to alter, and a negative
// one means that the tab has no image and no room for it.
Integer TCustomTabControl::GetImageIndex(Integer tabIndex) {
  Integer result = tabIndex;
  if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, result);
  return result;
}

void TCustomTabControl::DrawTab(Integer index, const TRect& rect, bool active) {
  if (fOwnerDraw) {
    // With owner drawing and no handler the tab's inside simply stays empty.
    if (OnDrawTab) OnDrawTab(this, index, rect, active);
    return;
  }
  TCanvas* c = Canvas();
  TRect r = rect;
  if (fImages) {
    const Integer image = GetImageIndex(index);
    if (image >= 0 && image < fImages->Count()) {
      fImages->Draw(c, r.Left + kTabPad, r.Top + (r.Height() - fImages->Height()) / 2, image,
                    Enabled() && CanShowTab(index));
      // The two paddings cancel out, so the text area starts the image's width plus 3 further
      // right, the same amount that NaturalTabWidth added for the image.
      r.Left += kTabPad + fImages->Width() + 3 - kTabPad;
    }
  }
  const bool highlighted = TabHighlighted(index);
  if (highlighted) {
    TRect face = rect;
    face.Inflate(-2, -2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    c->FillRect(face);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(!(Enabled() && CanShowTab(index)) ? clGrayText : highlighted ? clHighlightText : clBtnText);
  // The caption keeps its ampersands here, so the text drawing can underline the accelerator; only
  // the measuring strips them.
  String caption = fTabs->Strings(index);
  c->TextRect(r, caption, {tfCenter, tfVerticalCenter, tfSingleLine});
}

void TCustomTabControl::Paint() {
  const TTabLayout& l = Layout();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(0, 0, fWidth, fHeight));
  const bool tabs = fStyle == tsTabs;
  if (tabs) {
    // A copy, since DrawEdge takes a rectangle it may write to and the layout must stay as it is.
    TRect body = l.Body;
    DrawEdge(c->Handle(), body, EDGE_RAISED, BF_RECT);
    // The edge was drawn on the raw handle, past the canvas. Refresh makes the canvas select its
    // own pen, brush and font again before it goes on, here and after each such call below.
    c->Refresh();
  }
  const bool focused = Focused();
  // Only the tabs in view are drawn.
  const auto [first, last] = ShownTabs(l);
  for (Integer i = first; i < last; ++i) {
    // The selected tab is larger than its rectangle and overlaps its neighbours, so it is drawn
    // after all the others.
    if (i == fTabIndex) continue;
    const TRect r = ShownRect(l, i);
    if (tabs) {
      DrawTabFrame(c, r, fTabPosition);
    } else if (fStyle == tsButtons) {
      TRect b = r;
      DrawFrameControl(c->Handle(), b, DFC_BUTTON, DFCS_BUTTONPUSH);
      c->Refresh();
    }
    DrawTab(i, r, false);
  }
  if (fTabIndex >= first && fTabIndex < last) {
    TRect r = ShownRect(l, fTabIndex);
    if (tabs) {
      // The selected tab stands out by two pixels and joins the body.
      switch (fTabPosition) {
        case tpTop: r = TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1); break;
        case tpBottom: r = TRect(r.Left - 2, r.Top - 1, r.Right + 2, r.Bottom + 2); break;
        case tpLeft: r = TRect(r.Left - 2, r.Top - 2, r.Right + 1, r.Bottom + 2); break;
        case tpRight: r = TRect(r.Left - 1, r.Top - 2, r.Right + 2, r.Bottom + 2); break;
      }
      DrawTabFrame(c, r, fTabPosition);
    } else {
      TRect b = r;
      if (fStyle == tsButtons) {
        DrawFrameControl(c->Handle(), b, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
      } else {
        DrawEdge(c->Handle(), b, BDR_SUNKENOUTER, BF_RECT);
      }
      c->Refresh();
    }
    DrawTab(fTabIndex, r, true);
    if (focused) {
      TRect f = r;
      f.Inflate(-3, -3);
      // DrawTab leaves a clear brush and perhaps highlight or grey text, so the colours are set
      // again for the focus rectangle.
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clBtnFace);
      c->Font()->SetColor(clBtnText);
      c->DrawFocusRect(f);
    }
  }
  // The arrows come last, over whatever was drawn beneath them. Each is greyed when there is
  // nothing more on its side: the left one at the first tab, the right one once the last tab ends
  // before the arrows.
  if (l.Scrolls) {
    const Integer count2 = fTabs->Count();
    const bool canLeft = fFirstTab > 0;
    const bool canRight = count2 > 0 && ShownRect(l, count2 - 1).Right > l.ArrowLeft.Left;
    DrawFrameControl(c->Handle(), l.ArrowLeft, DFC_SCROLL,
                     DFCS_SCROLLLEFT | (canLeft ? 0 : DFCS_INACTIVE) | (fPressedArrow < 0 ? DFCS_PUSHED : 0));
    DrawFrameControl(c->Handle(), l.ArrowRight, DFC_SCROLL,
                     DFCS_SCROLLRIGHT | (canRight ? 0 : DFCS_INACTIVE) | (fPressedArrow > 0 ? DFCS_PUSHED : 0));
    c->Refresh();
  }
}

void TCustomTabControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Keeps the arrow keys from being used by the dialog for moving between controls, so that
      // they arrive in WM_KEYDOWN below.
      m.Result = DLGC_WANTARROWS;
      return;
    case CM_FONTCHANGED:
      ForgetTextWidths();
      fLayout.Valid = false;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint p(XFromLParam(m.LParam), YFromLParam(m.LParam));
      const TTabLayout& l = Layout();
      // A press on an arrow ends here and does not reach the base class; a press on a tab goes on
      // to it after the selection.
      if (l.Scrolls && l.ArrowLeft.Contains(p)) {
        ScrollTabs(-1);
        return;
      }
      if (l.Scrolls && l.ArrowRight.Contains(p)) {
        ScrollTabs(1);
        return;
      }
      const Integer i = IndexOfTabAt(p.X, p.Y);
      if (i >= 0) {
        if (TabStop() && CanFocus() && !Focused()) {
          // The focus moves first, so the control being left can finish or object. If the focus
          // does not arrive, the selected tab stays as it was.
          SetFocus();
          if (!Focused()) return;
        }
        UserSelect(i);
      }
      break;
    }
    case WM_KEYDOWN: {
      const Word key = Word(m.WParam);
      Integer step = 0;
      if (key == VK_LEFT || key == VK_UP) step = -1;
      if (key == VK_RIGHT || key == VK_DOWN) step = 1;
      if (step != 0 && !KeyHeld(VK_CONTROL)) {
        // The loop steps over tabs that may not be shown. When it runs off either end, UserSelect
        // refuses the index and the selection stays; there is no wrapping. The key counts as
        // handled in any case, while Ctrl with an arrow goes to the base class.
        Integer i = fTabIndex + step;
        while (i >= 0 && i < fTabs->Count() && !CanShowTab(i)) i += step;
        UserSelect(i);
        m.Result = 0;
        return;
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

// =============================================================================
// [SECTION] TTabSheet

namespace {

// The place of `page` among `pages` (-1: not there), looked for from both
// ends at once: pages come at the end and go from it, and the active page is
// often the first.
Integer PlaceOf(const std::vector<TTabSheet*>& pages, const TTabSheet* page) {
  // Each round looks at one page from the front and one from the back, and the middle page of an
  // odd number is covered by the last round. An empty list gives -1 at once.
  for (size_t i = 0, j = pages.size(); i < j; ++i) {
    if (pages[i] == page) return Integer(i);
    if (pages[--j] == page) return Integer(j);
  }
  return -1;
}

}  // namespace

// A sheet fills the body and starts hidden; ChangeActivePage makes it visible when it becomes the
// active one.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  fControlStyle = {csAcceptsControls, csNoDesignVisible, csParentBackground};
  SetAlign(alClient);
  SetVisible(false);
  SetParentColor(false);
  SetColor(clBtnFace);
}

TTabSheet::~TTabSheet() {
  // A page control being destroyed has already cleared this pointer in its sheets, so a sheet only
  // reports back to one that lives on.
  if (fPageControl) fPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) {
  if (fPageControl == value) return;
  if (fPageControl) fPageControl->RemovePage(this);
  // The base class's method is called by name, since the sheet's own SetParent would lead straight
  // back here. The parent is set before InsertPage, because that may make the page active and show
  // it at once.
  TWinControl::SetParent(value);
  if (value) value->InsertPage(this);
}

// Setting a page control as parent is the same as joining it. Any other parent, null included,
// first takes the sheet out of its page control, so it cannot stay listed there without being its
// child.
void TTabSheet::SetParent(TWinControl* parent) {
  if (auto* pc = dynamic_cast<TPageControl*>(parent)) {
    SetPageControl(pc);
    return;
  }
  if (fPageControl) fPageControl->RemovePage(this);
  TWinControl::SetParent(parent);
}

Integer TTabSheet::PageIndex() const {
  if (!fPageControl) return -1;
  // Where the page was last found, or one off it after a page came or went
  // before it; else looked for and kept.
  const std::vector<TTabSheet*>& pages = fPageControl->fPages;
  // The remembered place is only a hint. It counts only if the list really holds this page there,
  // so a stale one costs a full search and never gives a wrong index.
  for (Integer at : {fPlace, fPlace - 1, fPlace + 1})
    if (at >= 0 && size_t(at) < pages.size() && pages[size_t(at)] == this) return fPlace = at;
  return fPlace = PlaceOf(pages, this);
}

void TTabSheet::SetPageIndex(Integer value) {
  if (fPageControl) fPageControl->MovePage(this, value);
}

Integer TTabSheet::TabIndex() const {
  if (!fPageControl || !fTabVisible) return -1;
  // Without hidden tabs a page's tab is where the page is.
  if (fPageControl->fHiddenTabs == 0) return PageIndex();
  // Counts the visible tabs before this page. With pages A, B and C and B's tab hidden, C is page
  // 2 but tab 1.
  Integer index = 0;
  for (TTabSheet* page : fPageControl->fPages) {
    if (page == this) return index;
    if (page->fTabVisible) ++index;
  }
  return -1;
}

// The hidden count changes before the tab does, because UpdateTab asks TabIndex for the place and
// TabIndex trusts that count. Hiding the active page's tab only takes away the tab; the page
// itself stays active and visible.
void TTabSheet::SetTabVisible(bool value) {
  if (fTabVisible == value) return;
  fTabVisible = value;
  if (fPageControl) {
    fPageControl->fHiddenTabs += value ? -1 : 1;
    fPageControl->UpdateTab(this, fPageControl->Tabs()->IndexOfObject(this));
  }
}

void TTabSheet::SetImageIndex(Integer value) {
  // RelayTabs is enough here: the caption's measured width still holds, and the image is added to
  // it at each layout.
  fImageIndex = value;
  // An image widens its tab.
  if (fPageControl) fPageControl->RelayTabs();
}

void TTabSheet::SetHighlighted(bool value) {
  fHighlighted = value;
  if (fPageControl) fPageControl->Invalidate();
}

void TTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TTabSheet::PaintWindow(HDC dc) {
  TBrushData face;
  // Turns a system colour such as clBtnFace into a real RGB value, which the fill on the raw
  // device context needs.
  face.Color = TColor(ColorToRGB(Color()));
  FillRect(dc, ClientRect(), face);
}

void TTabSheet::WndProc(TMessage& m) {
  // The base class handles the message first, so the caption and Showing() read below already have
  // their new values.
  TWinControl::WndProc(m);
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      if (fPageControl) fPageControl->UpdateTabCaption(this);
      break;
    case CM_SHOWINGCHANGED:
      if (Showing()) DoShow();
      else DoHide();
      break;
    case CM_ENABLEDCHANGED:
      if (fPageControl) fPageControl->Invalidate();
      break;
    default:
      break;
  }
}

// =============================================================================
// [SECTION] TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {
  fControlStyle.Exclude(csAcceptsControls);
}

TPageControl::~TPageControl() {
  // The sheets go with the children; they no longer tell this control.
  for (TTabSheet* page : fPages) page->fPageControl = nullptr;
  fPages.clear();
  fHiddenTabs = 0;
  fActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(Integer index) const {
  if (index < 0 || index >= PageCount()) throw rtl::EListError(rtl::Format(SComCtrlsListIndexError, {index}));
  return fPages[size_t(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
  // The end of the list is where the page is about to go, so the next PageIndex finds it at the
  // first try.
  page->fPlace = PageCount();
  fPages.push_back(page);
  page->fPageControl = this;
  // Counted before UpdateTab, since the place of the new tab is worked out from the number of
  // hidden ones.
  if (!page->fTabVisible) ++fHiddenTabs;
  UpdateTab(page, -1);  // a page new here has no tab yet
}

// Takes out the tab, then the page, and then activates a successor. The sheet's parent is not
// changed here; callers that move the sheet do that themselves.
void TPageControl::RemovePage(TTabSheet* page) {
  if (page->fPageControl != this || page->PageIndex() < 0) return;
  TTabSheet* next = nullptr;
  if (page == fActivePage) {
    // The successor is found while the page still has its place in the list. The search goes all
    // the way round and ends with the page itself, which is the answer when no other tab is
    // visible and here means no successor.
    next = FindNextPage(page, true, true);
    if (next == page) next = nullptr;
  }
  const Integer tab = page->TabIndex();
  if (tab >= 0) Tabs()->Delete(tab);
  if (const Integer at = page->PageIndex(); at >= 0) {
    fPages.erase(fPages.begin() + at);
    if (!page->fTabVisible) --fHiddenTabs;
  }
  page->fPageControl = nullptr;
  if (page == fActivePage) {
    // Cleared before the successor is set, so ChangeActivePage moves no focus out of the leaving
    // page and does not hide it.
    fActivePage = nullptr;
    SetActivePage(next);
  }
}

// The target index is clamped to the pages there are. The tab has to be taken out and put in
// again, and since deleting it drops the selection, whether it was selected is noted beforehand.
// Moving A to 2 in A, B, C gives B, C, A and takes its tab from 0 to 2.
void TPageControl::MovePage(TTabSheet* page, Integer index) {
  const Integer at = page->PageIndex();
  if (at < 0) return;
  index = std::clamp(index, 0, PageCount() - 1);
  const Integer oldTab = page->TabIndex();
  fPages.erase(fPages.begin() + at);
  fPages.insert(fPages.begin() + index, page);
  if (oldTab >= 0) {
    const bool wasSelected = TabIndex() == oldTab;
    Tabs()->Delete(oldTab);
    const Integer newTab = page->TabIndex();
    Tabs()->InsertObject(newTab, page->Caption(), page);
    if (wasSelected) SelectTab(newTab);
  }
}

// Brings the strip in line with the page's TabVisible. `present` is the index of the tab it has
// now, or -1 for none, so calling with nothing to change only repaints.
void TPageControl::UpdateTab(TTabSheet* page, Integer present) {
  if (page->fTabVisible && present < 0) {
    Tabs()->InsertObject(page->TabIndex(), page->Caption(), page);
    PageTabInserted(page);
    // If the page was active while its tab was hidden, no tab stood for it; its new one is
    // selected now.
    if (page == fActivePage) SelectTab(page->TabIndex());
    // The first tab in an empty strip is selected by TabInserted without any page being shown.
    // This call makes the page follow, which is how the first visible page becomes active.
    UpdateActivePage();
  } else if (!page->fTabVisible && present >= 0) {
    Tabs()->Delete(present);
  }
  Invalidate();
}

void TPageControl::UpdateTabCaption(TTabSheet* page) {
  const Integer tab = Tabs()->IndexOfObject(page);
  // A page with a hidden tab is not found and needs nothing, since its caption is read when the
  // tab is inserted.
  if (tab >= 0) Tabs()->Put(tab, page->Caption());
}

// The image is the page's own, not the one with the tab's number. The handler still gets the tab
// index, which differs from the page index once a tab before it is hidden.
Integer TPageControl::GetImageIndex(Integer tabIndex) {
  auto* page = dynamic_cast<TTabSheet*>(Tabs()->Objects(tabIndex));
  Integer result = page ? page->ImageIndex() : -1;
  if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, result);
  return result;
}

bool TPageControl::TabHighlighted(Integer index) {
  auto* page = dynamic_cast<TTabSheet*>(Tabs()->Objects(index));
  return page && page->Highlighted();
}

// A disabled page keeps its tab, drawn grey, but mouse and keyboard pass it by. Setting the active
// page from the program does not ask this.
bool TPageControl::CanShowTab(Integer index) {
  auto* page = dynamic_cast<TTabSheet*>(Tabs()->Objects(index));
  return page && page->Enabled();
}

Integer TPageControl::ActivePageIndex() const { return fActivePage ? fActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer value) {
  SetActivePage(value >= 0 && value < PageCount() ? fPages[size_t(value)] : nullptr);
}

// A valid index activates the page behind the tab. Any other only clears the selection in the
// strip and leaves the active page as it is, unlike SetActivePageIndex, which then leaves no page
// active.
void TPageControl::SetTabIndex(Integer value) {
  if (value >= 0 && value < Tabs()->Count()) {
    SetActivePage(dynamic_cast<TTabSheet*>(Tabs()->Objects(value)));
  } else {
    SelectTab(-1);
  }
}

void TPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // The pages go out in page order rather than in the order of the child list, which BringToFront
  // changes with each activation. The second loop then adds the remaining children and skips the
  // pages already given.
  for (TTabSheet* page : fPages)
    if (page->Owner() == root) proc(page);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    auto* page = dynamic_cast<TTabSheet*>(control);
    if ((!page || page->fPageControl != this) && control->Owner() == root) proc(control);
  }
}

// A sheet of another control is ignored. The tab is selected only if the change really took place;
// ChangeActivePage can give up and has then selected the old tab again. An active page with a
// hidden tab selects -1. No events are raised here.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->fPageControl != this) return;
  ChangeActivePage(page);
  if (!page) SelectTab(-1);
  else if (page == fActivePage) SelectTab(page->TabIndex());
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (fActivePage == page) return;
  TCustomForm* form = GetParentForm(this);
  if (form && fActivePage && fActivePage->ContainsControl(form->ActiveControl())) {
    // The focused control sits on the page that is about to go. Moving the focus to the page
    // itself makes that control give it up while it is still visible. If it holds on to it, the
    // change is called off and the old tab is selected again.
    form->SetActiveControl(fActivePage);
    if (form->ActiveControl() != fActivePage) {
      SelectTab(fActivePage->TabIndex());
      return;
    }
  }
  if (page) {
    // The new page is in front and visible before the old one is hidden, so the body is never
    // without a page and the focus has somewhere to go.
    page->BringToFront();
    page->SetVisible(true);
    if (form && fActivePage && form->ActiveControl() == fActivePage) {
      if (page->CanFocus()) form->SetActiveControl(page);
      else form->SetActiveControl(this);
    }
  }
  if (fActivePage) fActivePage->SetVisible(false);
  fActivePage = page;
  // Only when the focus was handed over to the page itself does it go on to the first control on
  // it. A focus elsewhere on the form is left alone.
  if (form && fActivePage && form->ActiveControl() == fActivePage) fActivePage->SelectFirst();
}

void TPageControl::UpdateActivePage() {
  if (TabIndex() >= 0) SetActivePage(dynamic_cast<TTabSheet*>(Tabs()->Objects(TabIndex())));
}

void TPageControl::Change() {
  // The page changes before OnChange runs, so the handler already finds the new ActivePage.
  UpdateActivePage();
  TCustomTabControl::Change();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) {
  const Integer count = PageCount();
  if (count == 0) return nullptr;
  // The current page goes on from its own place.
  const Integer at = current && current->fPageControl == this ? current->PageIndex() : -1;
  // Without a current page the start lies one step before the wanted end. With three pages, going
  // forward starts at 2 and looks at 0 first, and going back starts at 0 and looks at 2 first.
  // With a current page, that page is looked at last, so it can be its own successor.
  const Integer start = at < 0 ? (goForward ? count - 1 : 0) : at;
  Integer i = start;
  for (Integer n = 0; n < count; ++n) {
    // Adding count before taking off 1 keeps the remainder from going negative when stepping back
    // from page 0.
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TTabSheet* page = fPages[size_t(i)];
    if (!checkTabVisible || page->fTabVisible) return page;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* page = FindNextPage(fActivePage, goForward, checkTabVisible);
  // OnChanging is asked only if there is another page to go to.
  if (!page || page == fActivePage || !CanChange()) return;
  SetActivePage(page);
  Change();
}

void TPageControl::ShowControl(TControl* control) {
  if (auto* page = dynamic_cast<TTabSheet*>(control); page && page->fPageControl == this) SetActivePage(page);
}

void TPageControl::CMDialogKey(TMessage& m) {
  const HWND focus = GetFocus();
  // Ctrl+Tab turns the pages only while the focus is on this control or anywhere inside it, so
  // with nested page controls or several on a form the others are left alone. With Shift it goes
  // backward.
  if (Word(m.WParam) == VK_TAB && KeyHeld(VK_CONTROL) && HandleAllocated() &&
      (focus == Handle() || IsChild(Handle(), focus))) {
    SelectNextPage(!KeyHeld(VK_SHIFT));
    m.Result = 1;
    return;
  }
  TCustomTabControl::CMDialogKey(m);
}

void TPageControl::CMDialogChar(TMessage& m) {
  // Alt + a tab's accelerator chooses the tab.
  const rtl::Char ch = rtl::Char(m.WParam);
  // The first tab whose accelerator matches and which may be shown wins. The key is marked as
  // handled even if OnChanging then refuses the change.
  for (Integer i = 0; i < Tabs()->Count(); ++i) {
    if (IsAccel(ch, Tabs()->Strings(i)) && CanShowTab(i) && CanFocus()) {
      m.Result = 1;
      UserSelect(i);
      return;
    }
  }
  TCustomTabControl::CMDialogChar(m);
}

void TPageControl::RegisterMessages() {
  RegisterMessageHandlers<TPageControl, TCustomTabControl>()
      .Handler(CM_DIALOGKEY, &TPageControl::CMDialogKey)
      .Handler(CM_DIALOGCHAR, &TPageControl::CMDialogChar);
}

// =============================================================================
// [SECTION] TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csOpaque};
  fWidth = 150;
  fHeight = 16;
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TProgressBar::SetRange(Integer min, Integer max) {
  // An upper bound below the lower one throws before anything is stored. Equal bounds are allowed,
  // and Paint then draws no bar.
  if (max < min) throw rtl::EInvalidOperation(rtl::Format(SComCtrlsPropertyOutOfRange, {ClassName()}));
  // The same range again draws nothing anew (a wait window sets it with
  // every step).
  if (min == fMin && max == fMax) return;
  fMin = min;
  fMax = max;
  fPosition = std::clamp(fPosition, fMin, fMax);
  Invalidate();
}

void TProgressBar::SetPosition(Integer value) {
  value = std::clamp(value, fMin, fMax);
  if (value == fPosition) return;
  fPosition = value;
  Invalidate();
}

// Past the end the position starts over. In the range 0 to 100, a step of 10 from 95 gives 105 and
// lands on 0 + (105 - 100 - 1) % 101 = 4. Below the lower bound it stops there instead. The 64-bit
// sum keeps large values from overflowing.
void TProgressBar::StepBy(Integer delta) {
  Int64 next = Int64(fPosition) + delta;
  if (next > fMax) next = fMin + (next - fMax - 1) % (Int64(fMax) - fMin + 1);
  if (next < fMin) next = fMin;
  fPosition = Integer(next);
  Invalidate();
}

void TProgressBar::StepIt() { StepBy(fStep); }

void TProgressBar::SetOrientation(TProgressBarOrientation value) {
  fOrientation = value;
  Invalidate();
}

void TProgressBar::SetSmooth(bool value) {
  fSmooth = value;
  Invalidate();
}

void TProgressBar::SetState(TProgressBarState value) {
  fState = value;
  Invalidate();
}

void TProgressBar::SetBarColor(TColor value) {
  fBarColor = value;
  Invalidate();
}

void TProgressBar::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // BF_ADJUST shrinks the rectangle to the inside of the edge, so the bar is fitted within the
  // frame.
  DrawEdge(c->Handle(), r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  c->Refresh();
  r.Inflate(-1, -1);
  // Besides having nothing to draw, an empty range would make the division for the filled length
  // divide by zero.
  if (r.IsEmpty() || fMax <= fMin) return;
  TColor bar = fBarColor;
  // The state shows only while the bar colour is left at the default; a colour set by the program
  // wins over it.
  if (bar == clDefault) bar = fState == pbsError ? clRed : fState == pbsPaused ? clOlive : clHighlight;
  c->Brush()->SetColor(bar);
  const bool vertical = fOrientation == pbVertical;
  const Integer length = vertical ? r.Height() : r.Width();
  // The share of the length in 64 bits, so that length times position cannot overflow: a bar 200
  // long at 25 of 0 to 100 is filled for 50. A vertical bar grows from the bottom.
  const Integer filled = Integer(Int64(length) * (Int64(fPosition) - fMin) / (Int64(fMax) - fMin));
  if (fSmooth) {
    c->FillRect(vertical ? TRect(r.Left, r.Bottom - filled, r.Right, r.Bottom)
                         : TRect(r.Left, r.Top, r.Left + filled, r.Bottom));
    return;
  }
  // Blocks two thirds as long as the bar is thick, two pixels apart.
  const Integer block = std::max(2, ((vertical ? r.Width() : r.Height()) * 2) / 3);
  // A block is drawn in full as soon as the filled length reaches past its start. A bar 12 thick
  // has blocks of 8 starting every 10 pixels, so 25 filled pixels show three, the last from 20 to
  // 28. The min cuts a block at the end of the bar.
  for (Integer at = 0; at < filled; at += block + 2) {
    const Integer len = std::min(block, length - at);
    if (len <= 0) break;
    c->FillRect(vertical ? TRect(r.Left, r.Bottom - at - len, r.Right, r.Bottom - at)
                         : TRect(r.Left + at, r.Top, r.Left + at + len, r.Bottom));
  }
}

// =============================================================================
// [SECTION] TMonthCalendar

namespace {

// A TDateTime counts days, with the time of day as its fraction, so rounding down leaves the bare
// date.
rtl::TDateTime WholeDay(rtl::TDateTime d) { return std::floor(d); }

rtl::TDateTime FirstOfMonth(rtl::TDateTime d) {
  Word y, m, day;
  rtl::DecodeDate(d, y, m, day);
  return rtl::EncodeDate(y, m, 1);
}

// 0 = Monday .. 6 = Sunday.
Integer MondayIndex(rtl::TDateTime d) { return (rtl::DayOfWeek(d) + 5) % 7; }

// The ISO week of a day.
Integer IsoWeek(rtl::TDateTime d) {
  // A week belongs to the year that holds its Thursday, so the number comes from how far that
  // Thursday lies into its year. If a year opens on a Friday, its first days belong to the old
  // year's last Thursday: 364 days in, in a common year, gives 364 / 7 + 1 = 53.
  const rtl::TDateTime thursday = WholeDay(d) - MondayIndex(d) + 3;
  Word y, m, day;
  rtl::DecodeDate(thursday, y, m, day);
  return Integer((thursday - rtl::EncodeDate(y, 1, 1)) / 7) + 1;
}

}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner) {
  fControlStyle = {csOpaque, csClickEvents, csDoubleClicks, csCaptureMouse};
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  fDate = WholeDay(rtl::Date());
  // fMonth is kept at the first day of the shown month; the grid and the grey days are worked out
  // from that.
  fMonth = FirstOfMonth(fDate);
  fWidth = 191;
  fHeight = 154;
}

// 0 means that no day was set, and the system's date is asked for at each call.
rtl::TDateTime TMonthCalendar::Today() const { return fToday != 0 ? fToday : WholeDay(rtl::Date()); }

void TMonthCalendar::SetToday(rtl::TDateTime value) {
  fToday = WholeDay(value);
  Invalidate();
}

// Drops the time of day and keeps the date within the limits; a limit of 0 means none. The upper
// limit is applied last and so wins if the two contradict each other.
rtl::TDateTime TMonthCalendar::Clamp(rtl::TDateTime value) const {
  value = WholeDay(value);
  if (fMinDate != 0 && value < fMinDate) value = fMinDate;
  if (fMaxDate != 0 && value > fMaxDate) value = fMaxDate;
  return value;
}

// Sets the date for the program: the view goes to its month and no event is raised. The user's
// choices go through UserSetDate.
void TMonthCalendar::SetDate(rtl::TDateTime value) {
  fDate = Clamp(value);
  fMonth = FirstOfMonth(fDate);
  Invalidate();
}

void TMonthCalendar::SetMinDate(rtl::TDateTime value) {
  fMinDate = WholeDay(value);
  // Sets the present date again so that the new limit takes hold of it. The view returns to that
  // date's month as well.
  SetDate(fDate);
}

void TMonthCalendar::SetMaxDate(rtl::TDateTime value) {
  fMaxDate = WholeDay(value);
  SetDate(fDate);
}

// Turns the view only. The selected date stays, even if that leaves it out of sight, and the
// limits are not applied.
void TMonthCalendar::ShowMonth(rtl::TDateTime anyDay) {
  fMonth = FirstOfMonth(anyDay);
  Invalidate();
}

void TMonthCalendar::SetWeekNumbers(bool value) {
  fWeekNumbers = value;
  if (AutoSize()) AdjustSize();
  Invalidate();
}

void TMonthCalendar::SetShowToday(bool value) {
  fShowToday = value;
  if (AutoSize()) AdjustSize();
  Invalidate();
}

void TMonthCalendar::SetShowTodayCircle(bool value) {
  fShowTodayCircle = value;
  Invalidate();
}

void TMonthCalendar::UserSetDate(rtl::TDateTime value) {
  value = Clamp(value);
  // The same date is ignored only if its month is in view. After browsing away, choosing it again
  // brings the view back and raises the events once more.
  if (value == fDate && FirstOfMonth(value) == fMonth) return;
  fDate = value;
  fMonth = FirstOfMonth(value);
  Invalidate();
  if (OnChange) OnChange(this);
  Click();
}

rtl::TDateTime TMonthCalendar::FirstShownDay() const {
  // The week of the first day; a month starting on Monday shows the week before.
  Integer lead = MondayIndex(fMonth);
  if (lead == 0) lead = 7;
  // The lead is 1 to 7 days, so the grid begins on a Monday at least one day before the month.
  // With at most 7 + 31 = 38 days needed, the 42 cells hold every month.
  return fMonth - lead;
}

// Measured afresh at each call and used by painting, hit testing and sizing alike, so a change of
// font or options cannot leave them disagreeing.
TMonthCalendar::TGeometry TMonthCalendar::Geometry() {
  TGeometry g;
  TComCtrlsMeasure measure(Font());
  TCanvas* c = measure.Canvas();
  const Integer th = c->TextHeight(u"0");
  g.CellW = c->TextWidth(u"00") + 8;
  g.CellH = th + 2;
  g.TitleH = th + 10;
  g.WeekW = fWeekNumbers ? g.CellW : 0;
  const Integer gridW = g.WeekW + 7 * g.CellW;
  // Centres the grid in a wide control. In one that is too narrow it begins at the left edge and
  // is cut off on the right.
  g.Left = std::max(0, (fWidth - gridW) / 2);
  g.Top = 0;
  g.Title = TRect(0, 0, fWidth, g.TitleH);
  const Integer a = g.TitleH - 6;
  g.Prev = TRect(g.Left + 2, 3, g.Left + 2 + a, 3 + a);
  g.Next = TRect(g.Left + gridW - 2 - a, 3, g.Left + gridW - 2, 3 + a);
  g.DayNames = TRect(g.Left + g.WeekW, g.TitleH + 2, g.Left + gridW, g.TitleH + 2 + g.CellH);
  g.Days = TRect(g.Left + g.WeekW, g.DayNames.Bottom + 2, g.Left + gridW, g.DayNames.Bottom + 2 + 6 * g.CellH);
  // Without the today line the rectangle has no height but still has its place, because
  // MinimumSize takes the total height from its bottom.
  g.TodayRow = fShowToday ? TRect(g.Left, g.Days.Bottom + 3, g.Left + gridW, g.Days.Bottom + 3 + g.CellH)
                          : TRect(g.Left, g.Days.Bottom, g.Left + gridW, g.Days.Bottom);
  return g;
}

TSize TMonthCalendar::MinimumSize() {
  const TGeometry g = Geometry();
  return TSize{g.WeekW + 7 * g.CellW + 4, g.TodayRow.Bottom + 4};
}

// The proposed size is ignored: with automatic sizing the control is exactly as large as one month
// needs.
bool TMonthCalendar::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  const TSize s = MinimumSize();
  newWidth = s.cx;
  newHeight = s.cy;
  return true;
}

void TMonthCalendar::AdjustSize() {
  const TSize s = MinimumSize();
  SetBounds(Left(), Top(), s.cx, s.cy);
}

TMonthCalendarHitInfo TMonthCalendar::HitTest(TPoint p) {
  TMonthCalendarHitInfo info;
  const TGeometry g = Geometry();
  // The arrows lie inside the title, so they have to be tested before it.
  if (g.Prev.Contains(p)) info.Part = mchTitleButtonPrev;
  else if (g.Next.Contains(p)) info.Part = mchTitleButtonNext;
  else if (g.Title.Contains(p)) info.Part = mchTitle;
  else if (g.DayNames.Contains(p)) info.Part = mchDayOfWeek;
  else if (fWeekNumbers && TRect(g.Left, g.Days.Top, g.Days.Left, g.Days.Bottom).Contains(p)) info.Part = mchWeekNumber;
  else if (g.Days.Contains(p)) {
    // Whole cells from the corner of the grid: the third cell of the second row is day 1 * 7 + 2 =
    // 9 after the first shown one. The date may lie outside the limits, which UserSetDate takes
    // care of.
    const Integer col = (p.X - g.Days.Left) / g.CellW, row = (p.Y - g.Days.Top) / g.CellH;
    info.Date = FirstShownDay() + row * 7 + col;
    if (info.Date < fMonth) info.Part = mchCalendarDatePrev;
    else if (info.Date >= rtl::IncMonth(fMonth, 1)) info.Part = mchCalendarDateNext;
    else info.Part = mchCalendarDate;
  } else if (fShowToday && g.TodayRow.Contains(p)) {
    info.Part = mchToday;
    info.Date = Today();
  }
  return info;
}

void TMonthCalendar::Paint() {
  TCanvas* c = Canvas();
  const TGeometry g = Geometry();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  // Title: the month and year between the two arrows.
  c->Brush()->SetColor(clActiveCaption);
  c->FillRect(g.Title);
  DrawFrameControl(c->Handle(), g.Prev, DFC_SCROLL, DFCS_SCROLLLEFT);
  DrawFrameControl(c->Handle(), g.Next, DFC_SCROLL, DFCS_SCROLLRIGHT);
  c->Refresh();
  Word year, month, day;
  rtl::DecodeDate(fMonth, year, month, day);
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  String title = fs.LongMonthNames[size_t(month - 1)] + u" " + rtl::IntToStr(year);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clCaptionText);
  c->Font()->SetStyle({fsBold});
  TRect tr = g.Title;
  c->TextRect(tr, title, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
  c->Font()->SetStyle({});
  // Day names, Monday first, over a line.
  c->Font()->SetColor(clActiveCaption);
  for (Integer i = 0; i < 7; ++i) {
    TRect cell(g.DayNames.Left + i * g.CellW, g.DayNames.Top, g.DayNames.Left + (i + 1) * g.CellW, g.DayNames.Bottom);
    // The names start with Sunday at index 0 while the columns start with Monday: column 0 takes
    // name 1 and column 6 takes name 0.
    String name = fs.ShortDayNames[size_t((i + 1) % 7)];
    c->TextRect(cell, name, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
  }
  Line(c, clBtnShadow, g.Left + g.WeekW, g.DayNames.Bottom, g.Days.Right, g.DayNames.Bottom);
  // Six weeks of days; days of the months around are grey.
  const rtl::TDateTime first = FirstShownDay(), next = rtl::IncMonth(fMonth, 1), today = Today();
  for (Integer row = 0; row < 6; ++row) {
    if (fWeekNumbers) {
      TRect wk(g.Left, g.Days.Top + row * g.CellH, g.Left + g.WeekW, g.Days.Top + (row + 1) * g.CellH);
      // Each row begins on a Monday, so one number holds for the whole row.
      String n = rtl::IntToStr(IsoWeek(first + row * 7));
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(clGrayText);
      c->TextRect(wk, n, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
    }
    for (Integer col = 0; col < 7; ++col) {
      const rtl::TDateTime d = first + row * 7 + col;
      TRect cell(g.Days.Left + col * g.CellW, g.Days.Top + row * g.CellH, g.Days.Left + (col + 1) * g.CellW,
                 g.Days.Top + (row + 1) * g.CellH);
      const bool inMonth = d >= fMonth && d < next;
      const bool selected = d == fDate;
      if (selected) {
        c->Brush()->SetStyle(bsSolid);
        // Without the focus the selected day keeps a pale background and its normal text colour,
        // so the date can still be seen.
        c->Brush()->SetColor(Focused() ? clHighlight : clBtnFace);
        c->FillRect(cell);
      }
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(selected && Focused() ? clHighlightText : inMonth ? clWindowText : clGrayText);
      Word dy, dm, dd;
      rtl::DecodeDate(d, dy, dm, dd);
      String text = rtl::IntToStr(dd);
      c->TextRect(cell, text, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
      if (fShowTodayCircle && d == today) {
        c->Pen()->SetColor(clRed);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(cell);
      }
    }
  }
  if (fWeekNumbers) Line(c, clBtnShadow, g.Days.Left - 1, g.Days.Top, g.Days.Left - 1, g.Days.Bottom);
  if (fShowToday) {
    Line(c, clBtnShadow, g.Left, g.Days.Bottom + 1, g.Days.Right, g.Days.Bottom + 1);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clWindowText);
    c->Font()->SetStyle({fsBold});
    String text = u"Dnes: " + rtl::FormatDateTime(fs.ShortDateFormat, today);
    TRect tr2 = g.TodayRow;
    c->TextRect(tr2, text, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
    // The canvas keeps its font from one drawing to the next, so bold is taken back here as it is
    // after the title.
    c->Font()->SetStyle({});
  }
}

void TMonthCalendar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS;
      return;
    case WM_LBUTTONDOWN: {
      if (TabStop() && CanFocus() && !Focused()) SetFocus();
      const TMonthCalendarHitInfo hit = HitTest(TPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)));
      switch (hit.Part) {
        // The arrows only turn the view, while a click on a day, the grey ones included, chooses
        // it and so also goes to its month.
        case mchTitleButtonPrev: ShowMonth(rtl::IncMonth(fMonth, -1)); break;
        case mchTitleButtonNext: ShowMonth(rtl::IncMonth(fMonth, 1)); break;
        case mchCalendarDate:
        case mchCalendarDatePrev:
        case mchCalendarDateNext:
        case mchToday: UserSetDate(hit.Date); break;
        default: break;
      }
      break;
    }
    case WM_KEYDOWN: {
      Integer days = 0, months = 0;
      switch (Word(m.WParam)) {
        case VK_LEFT: days = -1; break;
        case VK_RIGHT: days = 1; break;
        case VK_UP: days = -7; break;
        case VK_DOWN: days = 7; break;
        case VK_PRIOR: months = -1; break;
        case VK_NEXT: months = 1; break;
        default: break;
      }
      if (days) UserSetDate(fDate + days);
      // IncMonth keeps the day where it can and otherwise takes the last day of the month, so a
      // month on from a 31st may be a 30th.
      if (months) UserSetDate(rtl::IncMonth(fDate, months));
      // A key used for moving stops here and is not passed to the base class, even if a limit kept
      // the date where it was.
      if (days || months) return;
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

// =============================================================================
// [SECTION] TCustomUpDown

void TCustomReadOnlyControl::SetReadOnly(bool value) {
  // Read-only is put into effect by disabling the control. What the program asked for stays apart
  // in fRequestedEnabled, so a control disabled by the program is still disabled when read-only
  // ends, and an enabled one comes back.
  fReadOnly = value;
  TCustomControl::SetEnabled(fRequestedEnabled && !value);
}

void TCustomReadOnlyControl::SetEnabled(bool value) {
  fRequestedEnabled = value;
  TCustomControl::SetEnabled(value && !fReadOnly);
}

TCustomUpDown::TCustomUpDown(TComponent* owner) : TCustomReadOnlyControl(owner) {
  fControlStyle = {csOpaque, csCaptureMouse};
  fWidth = 17;
  fHeight = 23;
  SetParentColor(false);
  SetColor(clBtnFace);
}

// Puts the associate's window procedure back; otherwise it would go on calling into a destroyed
// object.
TCustomUpDown::~TCustomUpDown() { Unhook(); }

void TCustomUpDown::SetRange(Integer min, Integer max) {
  if (max < min) throw rtl::EInvalidOperation(rtl::Format(SComCtrlsPropertyOutOfRange, {ClassName()}));
  fMin = min;
  fMax = max;
  // Brings the position into the new range and writes it to the associate, even if it did not
  // change.
  SetPosition(fPosition);
}

void TCustomUpDown::SetPosition(Integer value) {
  fPosition = std::clamp(value, fMin, fMax);
  ShowInAssociate();
}

// Lets go of the former associate, then puts AssociateWndProc in front of the new one's window
// procedure and keeps the old one to pass messages on to. Null only lets go. The free notification
// covers the case that the associate is destroyed first.
void TCustomUpDown::SetAssociate(TWinControl* value) {
  if (value == fAssociate) return;
  Unhook();
  fAssociate = value;
  if (!value) return;
  value->FreeNotification(this);
  fAssociateProc = value->WindowProc();
  value->SetWindowProc(rtl::MethodOf<&TCustomUpDown::AssociateWndProc>(this));
  PlaceBesideAssociate();
  ShowInAssociate();
}

void TCustomUpDown::Unhook() {
  if (!fAssociate) return;
  fAssociate->SetWindowProc(fAssociateProc);
  fAssociate->RemoveFreeNotification(this);
  fAssociate = nullptr;
  fAssociateProc = {};
}

void TCustomUpDown::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // The associate is gone (its own destructors ran, the messages of its
  // end through this hook): nothing of it is left to restore.
  if (operation == opRemove && component == fAssociate) {
    fAssociate = nullptr;
    fAssociateProc = {};
  }
}

void TCustomUpDown::PlaceBesideAssociate() {
  if (!fAssociate) return;
  // Both must have the same parent, since the position is taken from the associate's own
  // coordinates. The width stays that of the up-down, while the height follows the associate.
  if (fAssociate->Parent() != Parent()) SetParent(fAssociate->Parent());
  SetBounds(fAssociate->Left() + fAssociate->Width(), fAssociate->Top(), fWidth, fAssociate->Height());
}

void TCustomUpDown::ShowInAssociate() {
  Invalidate();
  if (fAssociate) fAssociate->SetText(rtl::IntToStr(fPosition));
}

void TCustomUpDown::Resize() {
  TCustomControl::Resize();
  Invalidate();
}

void TCustomUpDown::Step(bool up) {
  // A read-only control is disabled too, so this also stops steps coming from the associate's
  // arrow keys.
  if (!Enabled()) return;
  // A number typed into the associate is where the step starts from.
  Integer typed = 0;
  if (fAssociate && rtl::TryStrToInt(fAssociate->Text(), typed)) fPosition = std::clamp(typed, fMin, fMax);
  // The sum is made in 64 bits and then held within the range, without wrapping: 95 and a step of
  // 10 in 0 to 100 give 100. Text that is no number was left out above, so the step then starts
  // from the last position.
  SetPosition(Integer(std::clamp<Int64>(Int64(fPosition) + (up ? fIncrement : -Int64(fIncrement)), fMin, fMax)));
}

TRect TCustomUpDown::ButtonRect(bool up) const {
  // With an odd height the lower half gets the extra pixel: 23 is split into 0 to 11 and 11 to 23,
  // with no pixel left between them.
  const Integer half = fHeight / 2;
  return up ? TRect(0, 0, fWidth, half) : TRect(0, half, fWidth, fHeight);
}

void TCustomUpDown::Paint() {
  TCanvas* c = Canvas();
  for (const bool up : {true, false}) {
    Cardinal state = up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
    if (!Enabled()) state |= DFCS_INACTIVE;
    if (fPressed == (up ? 1 : -1)) state |= DFCS_PUSHED;
    DrawFrameControl(c->Handle(), ButtonRect(up), DFC_SCROLL, state);
  }
  c->Refresh();
}

void TCustomUpDown::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  const bool up = ButtonRect(true).Contains(TPoint(x, y));
  // 1 stands for the upper button, -1 for the lower and 0 for none; Paint reads it to draw the
  // button pressed. Each press makes one step.
  fPressed = up ? 1 : -1;
  Step(up);
}

void TCustomUpDown::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (fPressed == 0) return;
  fPressed = 0;
  Invalidate();
}

void TCustomUpDown::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN:
      if (Word(m.WParam) == VK_UP || Word(m.WParam) == VK_DOWN) {
        Step(Word(m.WParam) == VK_UP);
        return;
      }
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

void TCustomUpDown::AssociateWndProc(TMessage& m) {
  // A copy, because the message may lead to Notification or Unhook, which clear the field while
  // the call is still running.
  const TWndMethod own = fAssociateProc;
  switch (m.Msg) {
    case WM_GETDLGCODE:
      own(m);
      // Added to the associate's own answer, so whatever keys it asked for it still gets.
      m.Result |= DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN:
      if (Word(m.WParam) == VK_UP || Word(m.WParam) == VK_DOWN) {
        Step(Word(m.WParam) == VK_UP);
        // The associate does not see the up and down keys, which now change the number instead of
        // moving its caret.
        return;
      }
      break;
    case WM_SIZE:
    case WM_MOVE:
      // The associate takes its new bounds first; the up-down is then placed by them.
      own(m);
      PlaceBesideAssociate();
      return;
    default:
      break;
  }
  own(m);
}

// =============================================================================
// [SECTION] TDateTimePicker

namespace {

constexpr Integer kPickerPad = 2;  // frame to text

rtl::Char UpperLetter(rtl::Char c) { return c >= u'a' && c <= u'z' ? rtl::Char(c - u'a' + u'A') : c; }

// The letters of a format that stand for a field.
bool IsFieldLetter(rtl::Char c) {
  switch (UpperLetter(c)) {
    case u'D': case u'M': case u'Y': case u'H': case u'N': case u'S': return true;
    default: return false;
  }
}

}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomReadOnlyControl(owner) {
  fControlStyle = {csOpaque, csClickEvents, csCaptureMouse};
  fWidth = 186;
  fHeight = 23;
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  // The frame of an edit, in the look's colours.
  SetBorderStyle(bsSingle);
  fDateTime = rtl::Now();
}

rtl::TDateTime TDateTimePicker::Date() const { return std::floor(fDateTime); }
// The part of a day, so 0.25 is six in the morning.
rtl::TDateTime TDateTimePicker::Time() const { return fDateTime - std::floor(fDateTime); }

// Drops digits typed but not yet taken, since they belonged to the old value. OnChange is not
// raised; that happens only in UserSetField.
void TDateTimePicker::SetDateTime(rtl::TDateTime value) {
  fDateTime = value;
  fTyped.clear();
  Invalidate();
}

// Takes only the date and keeps the time: 200.9 set over 100.25 gives 200.25. SetTime does the
// reverse.
void TDateTimePicker::SetDate(rtl::TDateTime value) { SetDateTime(std::floor(value) + Time()); }
void TDateTimePicker::SetTime(rtl::TDateTime value) { SetDateTime(Date() + (value - std::floor(value))); }

void TDateTimePicker::SetKind(TDateTimeKind value) {
  fKind = value;
  // Date and time have different fields, so the old choice would point at something unrelated.
  fField = 0;
  fTyped.clear();
  Invalidate();
}

void TDateTimePicker::SetReadOnly(bool value) {
  fTyped.clear();
  TCustomReadOnlyControl::SetReadOnly(value);
}

// Cuts the format into runs: repeated letters of one kind make a field, and everything up to the
// next field letter makes one literal. "dd.MM.yyyy" gives day, ".", month, "." and year. It is
// read anew at each call, so a change of the format settings shows at once.
std::vector<TDateTimePicker::TField> TDateTimePicker::Fields() const {
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  const String& format = fKind == dtkDate ? fs.ShortDateFormat : fs.LongTimeFormat;
  std::vector<TField> fields;
  for (size_t i = 0; i < format.size();) {
    const rtl::Char c = format[i];
    size_t j = i + 1;
    if (!IsFieldLetter(c)) {
      while (j < format.size() && !IsFieldLetter(format[j])) ++j;
      fields.push_back({dpLiteral, 0, format.substr(i, j - i)});
    } else {
      while (j < format.size() && UpperLetter(format[j]) == UpperLetter(c)) ++j;
      TPart part = dpLiteral;
      switch (UpperLetter(c)) {
        case u'D': part = dpDay; break;
        // The same letter means the month in a date and the minute in a time.
        case u'M': part = fKind == dtkDate ? dpMonth : dpMinute; break;
        case u'Y': part = dpYear; break;
        case u'H': part = dpHour; break;
        case u'N': part = dpMinute; break;
        default: part = dpSecond; break;
      }
      // A year has four digits however short the format writes it. The others have one or two, so
      // "h" shows 7 and "hh" shows 07.
      const Integer width = part == dpYear ? 4 : Integer(std::min<size_t>(j - i, 2));
      fields.push_back({part, width, {}});
    }
    i = j;
  }
  return fields;
}

// Gives the positions in Fields() of those that can be edited. fField counts in this shorter list,
// so in "dd.MM.yyyy" field 1 is the month at position 2.
std::vector<Integer> TDateTimePicker::EditableFields() const {
  std::vector<Integer> out;
  const std::vector<TField> fields = Fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].Part != dpLiteral) out.push_back(Integer(i));
  return out;
}

TDateTimePicker::TPart TDateTimePicker::ChosenPart() const {
  const std::vector<Integer> editable = EditableFields();
  // A literal as the chosen part tells the callers that there is nothing to edit. The clamp below
  // it covers a format that has since lost some fields.
  if (editable.empty()) return dpLiteral;
  return Fields()[size_t(editable[size_t(std::clamp<Integer>(fField, 0, Integer(editable.size()) - 1))])].Part;
}

TDateTimePicker::TRange TDateTimePicker::PartRange(TPart part) const {
  switch (part) {
    // The last day depends on the month and year now set, leap years included.
    case dpDay: {
      Word y, mo, d;
      rtl::DecodeDate(fDateTime, y, mo, d);
      return {1, rtl::DaysInAMonth(y, mo)};
    }
    case dpMonth: return {1, 12};
    case dpYear: return {1, 9999};
    case dpHour: return {0, 23};
    default: return {0, 59};
  }
}

Integer TDateTimePicker::FieldValue(TPart part) const {
  Word y, mo, d, h, mi, sec, ms;
  rtl::DecodeDate(fDateTime, y, mo, d);
  rtl::DecodeTime(fDateTime, h, mi, sec, ms);
  switch (part) {
    case dpDay: return d;
    case dpMonth: return mo;
    case dpYear: return y;
    case dpHour: return h;
    case dpMinute: return mi;
    case dpSecond: return sec;
    default: return 0;
  }
}

// Changes one part, keeps all the others down to the milliseconds, and reports it. The value has
// to be within the part's limits already; both callers see to that, apart from a day too high for
// its month.
void TDateTimePicker::UserSetField(TPart part, Integer value) {
  Word y, mo, d, h, mi, sec, ms;
  rtl::DecodeDate(fDateTime, y, mo, d);
  rtl::DecodeTime(fDateTime, h, mi, sec, ms);
  switch (part) {
    case dpDay: d = Word(value); break;
    case dpMonth: mo = Word(value); break;
    case dpYear: y = Word(value); break;
    case dpHour: h = Word(value); break;
    case dpMinute: mi = Word(value); break;
    case dpSecond: sec = Word(value); break;
    default: return;
  }
  // After a change of month or year the day may no longer exist, so it is cut to the last one: the
  // 31st moved to a month of 30 days becomes the 30th.
  d = std::min(d, rtl::DaysInAMonth(y, mo));
  const rtl::TDateTime next = rtl::EncodeDateTime(y, mo, d, h, mi, sec, ms);
  Invalidate();
  // Repainting comes before this test because typed digits may need showing even when they give
  // the value already set. OnChange is kept for real changes.
  if (next == fDateTime) return;
  fDateTime = next;
  if (OnChange) OnChange(this);
}

String TDateTimePicker::FieldText(const TField& field) const {
  if (field.Part == dpLiteral) return field.Literal;
  // Digits typed so far show until the field is taken.
  if (!fTyped.empty() && field.Part == ChosenPart()) return fTyped;
  String text = rtl::IntToStr(FieldValue(field.Part));
  if (field.Part == dpYear && field.Width == 2 && text.size() > 2) text = text.substr(text.size() - 2);
  while (Integer(text.size()) < field.Width) text.insert(text.begin(), u'0');
  return text;
}

String TDateTimePicker::Text() const {
  String text;
  for (const TField& field : Fields()) text += FieldText(field);
  return text;
}

// One rectangle for each entry of Fields(), literals included and in the same order, so both can
// be read with one index. The widths come from the text shown at the moment, typed digits too.
std::vector<TRect> TDateTimePicker::FieldRects() {
  TComCtrlsMeasure measure(Font());
  TCanvas* c = measure.Canvas();
  std::vector<TRect> rects;
  Integer x = kPickerPad;
  const Integer height = ClientHeight();
  for (const TField& field : Fields()) {
    const Integer w = c->TextWidth(FieldText(field));
    rects.emplace_back(x, 0, x + w, height);
    x += w;
  }
  return rects;
}

void TDateTimePicker::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  const std::vector<TField> fields = Fields();
  const std::vector<TRect> rects = FieldRects();
  const TPart chosen = ChosenPart();
  for (size_t i = 0; i < fields.size(); ++i) {
    // Fields are compared by part, not by position, so a part that the format names twice is lit
    // in both places.
    const bool lit = Focused() && chosen != dpLiteral && fields[i].Part == chosen;
    TRect cell = rects[i];
    if (lit) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clHighlight);
      c->FillRect(TRect(cell.Left, 1, cell.Right, cell.Bottom - 1));
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(!Enabled() ? clGrayText : lit ? clHighlightText : clWindowText);
    String text = FieldText(fields[i]);
    c->TextRect(cell, text, {tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix});
  }
}

void TDateTimePicker::MoveField(Integer delta) {
  const Integer count = Integer(EditableFields().size());
  fTyped.clear();
  if (count == 0) return;
  // Stops at the first and last field instead of going round. Home and End use this by passing the
  // whole count as the distance.
  fField = std::clamp(fField + delta, 0, count - 1);
  Invalidate();
}

void TDateTimePicker::KeyDown(Word& key, TShiftState shift) {
  // The base class runs first and gets the key by reference, so what it leaves there is what is
  // handled here. A key used below is set to 0 and the others stay as they are.
  TCustomControl::KeyDown(key, shift);
  const Integer count = Integer(EditableFields().size());
  if (count == 0 || !Enabled()) return;
  switch (key) {
    case VK_LEFT: MoveField(-1); break;
    case VK_RIGHT: MoveField(1); break;
    case VK_HOME: MoveField(-count); break;
    case VK_END: MoveField(count); break;
    case VK_UP:
    case VK_DOWN: {
      fTyped.clear();
      const TPart part = ChosenPart();
      const TRange range = PartRange(part);
      // A field goes round within its own limits and carries nothing over: month 12 goes up to 1
      // in the same year, and 1 goes down to 12.
      Integer value = FieldValue(part) + (key == VK_UP ? 1 : -1);
      if (value > range.Hi) value = range.Lo;
      if (value < range.Lo) value = range.Hi;
      UserSetField(part, value);
      break;
    }
    default: return;
  }
  key = 0;
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (TabStop() && CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  // The field under the click, else the nearest one before it.
  const std::vector<TRect> rects = FieldRects();
  const std::vector<Integer> editable = EditableFields();
  // The fields lie from left to right, so the last one beginning at or before the click wins. A
  // click before all of them takes the first.
  for (size_t i = 0; i < editable.size(); ++i)
    if (i == 0 || x >= rects[size_t(editable[i])].Left) fField = Integer(i);
  fTyped.clear();
  Invalidate();
}

void TDateTimePicker::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Digits are asked for as well as arrows, since the fields are filled by typing.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_KILLFOCUS:
      // An unfinished entry is given up with the focus. Only a year can be lost that way, because
      // the other parts take effect with each digit that makes a valid value.
      fTyped.clear();
      Invalidate();
      break;
    case WM_SETFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
}

void TDateTimePicker::KeyPress(rtl::Char& key) {
  TCustomControl::KeyPress(key);
  const TPart part = ChosenPart();
  if (key < u'0' || key > u'9' || part == dpLiteral || !Enabled()) return;
  // A day is typed before its month may be: any day of a month goes.
  const Integer lo = PartRange(part).Lo, hi = part == dpDay ? 31 : PartRange(part).Hi;
  fTyped += key;
  key = 0;
  Integer value = rtl::StrToIntDef(fTyped, 0);
  // In a month, 1 followed by 5 makes 15, which does not exist, so the 5 starts over as May.
  if (value > hi) {
    // No such value: the digit starts the field afresh.
    fTyped = fTyped.substr(fTyped.size() - 1);
    value = rtl::StrToIntDef(fTyped, 0);
  }
  // A field is full when no further digit could fit: a first 3 in an hour is, since 30 is past 23,
  // while a 2 waits for another. A year is full only with its fourth digit.
  const bool full = part == dpYear ? fTyped.size() >= 4 : fTyped.size() >= 2 || value * 10 > hi;
  // A year is held back until it is complete, so typing it does not pass through the years 2, 20
  // and 202. A value below the lower limit is not set, so the leading 0 of "07" in a month just
  // waits for the 7.
  if (part != dpYear || full) {
    if (value >= lo) UserSetField(part, value);
  }
  // Goes on to the next field and clears the typed digits. At the last field the choice stays, and
  // the next digit starts it anew.
  if (full) MoveField(1);
  Invalidate();
}

// ===========================================================================

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 7> ComCtrlsStreamedClasses() {
  // Start-up and shutdown both use this list, so a class added here is registered and taken out
  // alike.
  return {TPageControl::StaticClass(),   TTabSheet::StaticClass(),      TTabControl::StaticClass(),
          TProgressBar::StaticClass(),   TMonthCalendar::StaticClass(), TUpDown::StaticClass(),
          TDateTimePicker::StaticClass()};
}

// Base classes are registered before those derived from them, for messages as for published
// properties. FinalizeVclComCtrls undoes it in reverse, so a change of order here needs one there.
void InitializeVclComCtrls() {
  // The page control's handlers sit on the tab control's place in the chain.
  RegisterMessageHandlers<TCustomTabControl, TCustomControl>();
  TPageControl::RegisterMessages();
  rtl::RegisterPublishedClass<TCustomTabControl, TCustomControl>();
  // The pages stream in page order (GetChildren); the active page is a
  // reference fixed up once they are all read. A sheet shows while it is
  // the active page, so its Visible is not stored.
  rtl::RegisterPublishedClass<TPageControl, TCustomTabControl>().Property(u"ActivePage", &TPageControl::ActivePage,
                                                                           &TPageControl::SetActivePage);
  rtl::RegisterPublishedClass<TTabSheet, TWinControl>()
      .Property(u"Visible", &TControl::Visible, &TControl::SetVisible)
      .Stored(false)
      .Property(u"Caption", &TControl::Caption, &TControl::SetCaption)
      .Property(u"TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
      .Default(true)
      .Property(u"ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex)
      .Default(-1)
      .Property(u"Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted)
      .Default(false);
  // The tab control's tabs before the selected one, so that it selects a
  // tab that is there.
  using TC = TTabControl;
  rtl::RegisterPublishedClass<TTabControl, TCustomTabControl>()
      .Property(u"Tabs", &TC::Tabs, &TC::SetTabs)
      .Property(u"TabIndex", &TC::TabIndex, &TC::SetTabIndex)
      .Default(-1)
      .Property(u"MultiLine", &TC::MultiLine, &TC::SetMultiLine)
      .Default(false)
      .Property(u"OwnerDraw", &TC::OwnerDraw, &TC::SetOwnerDraw)
      .Default(false)
      .Property(u"RaggedRight", &TC::RaggedRight, &TC::SetRaggedRight)
      .Default(false)
      .Property(u"HotTrack", &TC::HotTrack, &TC::SetHotTrack)
      .Default(false)
      .Property(u"ScrollOpposite", &TC::ScrollOpposite, &TC::SetScrollOpposite)
      .Default(false)
      .Property(u"TabPosition", &TC::TabPosition, &TC::SetTabPosition)
      .Default(tpTop)
      .Property(u"Style", &TC::Style, &TC::SetStyle)
      .Default(tsTabs)
      .Property(u"TabHeight", &TC::TabHeight, &TC::SetTabHeight)
      .Default(SmallInt(0))
      .Property(u"TabWidth", &TC::TabWidth, &TC::SetTabWidth)
      .Default(SmallInt(0));
  rtl::RegisterPublishedClass<TProgressBar, TCustomControl>();
  rtl::RegisterPublishedClass<TMonthCalendar, TCustomControl>();
  // Enabled is what the program asked, whatever ReadOnly shows.
  rtl::RegisterPublishedClass<TCustomReadOnlyControl, TCustomControl>()
      .Property(u"Enabled", &TCustomReadOnlyControl::RequestedEnabled, &TCustomReadOnlyControl::SetEnabled)
      .Default(true)
      .Property(u"ReadOnly", &TCustomReadOnlyControl::ReadOnly, &TCustomReadOnlyControl::SetReadOnly)
      .Default(false);
  // Min and Max stand before Position because SetPosition clamps to the range in force at that
  // moment.
  rtl::RegisterPublishedClass<TCustomUpDown, TCustomReadOnlyControl>()
      .Property(u"Min", &TCustomUpDown::Min, &TCustomUpDown::SetMin)
      .Default(0)
      .Property(u"Max", &TCustomUpDown::Max, &TCustomUpDown::SetMax)
      .Default(100)
      .Property(u"Position", &TCustomUpDown::Position, &TCustomUpDown::SetPosition)
      .Default(0)
      .Property(u"Increment", &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement)
      .Default(1);
  rtl::RegisterPublishedClass<TUpDown, TCustomUpDown>();
  rtl::RegisterPublishedClass<TDateTimePicker, TCustomReadOnlyControl>()
      .Property(u"Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind)
      .Default(dtkDate);
  RegisterClasses(ComCtrlsStreamedClasses());
}

void FinalizeVclComCtrls() {
  UnRegisterClasses(ComCtrlsStreamedClasses());
  // The exact reverse of the order of registration, so no class loses its base entry while it is
  // still registered itself.
  for (const std::type_info* c :
       {&typeid(TDateTimePicker), &typeid(TUpDown), &typeid(TCustomUpDown), &typeid(TCustomReadOnlyControl),
        &typeid(TMonthCalendar), &typeid(TProgressBar), &typeid(TTabControl), &typeid(TTabSheet),
        &typeid(TPageControl), &typeid(TCustomTabControl)})
    rtl::UnregisterPublishedClass(*c);
  UnregisterMessageHandlers(typeid(TPageControl));
  UnregisterMessageHandlers(typeid(TCustomTabControl));
}

}  // namespace vcl
