/*
 * Shows the suggestions a roll offers for typed text in a popup list, with the matching parts in
 * bold. UpdateWhisperer fetches the items into fData and puts only their identifications into the
 * list box; measuring, drawing and GetValue look the item up again by that string, so list and
 * fData must change together. Filter words and item texts are folded alike (no diacritics, upper
 * case) before they are compared, and matches are mapped back to the original characters. The list
 * never takes the activation on a click, and KeyDown passes keys on to it.
 */
#include "base/lib/cmpl/uZtRollComboEditPopup.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclWindowsAnimate.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTBitMap.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

using namespace vcl;

namespace {

constexpr char16_t kRollPopupNullOID[] = u"0000000000";
// How long the list takes to slide open.
constexpr Cardinal kRollPopupSlideMs = 200;

// An id of any length other than ten counts as unset, the empty one included.
bool RollPopupUnsetID(StringView id) { return id.size() != 10 || id == kRollPopupNullOID; }

String RollPopupFold(StringView text) { return UpperCase(ZRLEncoding::RemoveDiacritics(text)); }

// The component-area profiler of the top context, when there is one.
IPtr<IZtProfiler> RollPopupProfiler() {
  if (auto service = ContextQuery<IZtProfilerACe>(ZtTopContext().get())) return service->GetCPNTProfiler();
  return nullptr;
}

// Enter and exit of a measured method (exit also on an exception).
class TRollPopupMeasure {
 public:
  // A null profiler turns both ends into no-ops. The pointer is not owned, so the profiler has to
  // outlive the scope.
  TRollPopupMeasure(IZtProfiler* profiler, StringView cls, StringView method)
      : fProfiler(profiler), fClass(cls), fMethod(method) {
    if (fProfiler) fProfiler->EnterProc(fClass, fMethod, nullptr);
  }
  ~TRollPopupMeasure() {
    if (fProfiler) fProfiler->ExitProc(fClass, fMethod, nullptr);
  }
  TRollPopupMeasure(const TRollPopupMeasure&) = delete;
  TRollPopupMeasure& operator=(const TRollPopupMeasure&) = delete;

 private:
  IZtProfiler* fProfiler;
  String fClass;
  String fMethod;
};

}  // namespace

namespace {

// A text folded for the search, character by character, with the part of
// the original text each folded code unit comes from: folding may lengthen
// a character (a Hangul syllable becomes its letters) or drop one (a
// combining mark), so a place in the folded text is not the same place in
// the original.
struct TRollPopupFolded {
  // The three run in parallel: unit k of Text comes from the original range Start[k] up to, but
  // not including, End[k].
  String Text;
  std::vector<size_t> Start, End;  // of the original character, per folded unit
};

// For "a", a combining accent and "b", where the accent folds to nothing, Text is "AB", Start is
// 0, 2 and End is 2, 3: the accent is counted with the "a". A surrogate pair is folded as one
// character of two units.
TRollPopupFolded RollPopupFoldByCharacter(StringView text) {
  TRollPopupFolded out;
  for (size_t i = 0; i < text.size();) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    const size_t n = pair ? 2 : 1;
    const StringView character = text.substr(i, n);
    // A lone surrogate cannot be folded; it stands for itself.
    const bool lone = !pair && text[i] >= 0xD800 && text[i] <= 0xDFFF;
    const String folded = lone ? String(character) : RollPopupFold(character);
    // All units that came from the previous character get the longer end, since that character may
    // have folded into several. A mark at the very start has nothing to join and is left out.
    if (folded.empty() && !out.Start.empty()) {
      // A mark that folds away belongs to the character before it.
      for (size_t k = out.End.size(); k > 0 && out.Start[k - 1] == out.Start.back(); --k) out.End[k - 1] = i + n;
    }
    for (Char c : folded) {
      out.Text += c;
      out.Start.push_back(i);
      out.End.push_back(i + n);
    }
    i += n;
  }
  return out;
}

}  // namespace

// Gives the one-based place of the earliest match in the original text, or 0 with `length`
// untouched. The words must be folded already, as they are compared exactly with the folded text.
// Words "AB" and "ABC" in "xabc" both match at offset 1; the later word wins, so the result is 2
// with length 3.
Integer ZtFindFilterWord(const std::vector<String>& words, StringView text, Integer& length) {
  if (words.empty()) return 0;
  const TRollPopupFolded folded = RollPopupFoldByCharacter(text);
  size_t best = String::npos, bestLength = 0;
  for (const String& word : words) {
    if (word.empty()) continue;
    const size_t at = folded.Text.find(word);
    if (at == String::npos) continue;
    // On a tie the word later in the list wins; DrawHighlightedText uses the same rule.
    if (best == String::npos || at <= best) {
      best = at;
      bestLength = word.size();
    }
  }
  if (best == String::npos) return 0;
  // The whole original characters the folded match covers.
  const size_t start = folded.Start[best];
  // The end comes from the last folded unit matched, so a trailing accent that folded away is
  // included in the length.
  length = Integer(folded.End[best + bestLength - 1] - start);
  return Integer(start) + 1;
}

// --- the list ------------------------------------------------------------------------------------

TZtPopupRollListBox::TZtPopupRollListBox(TComponent* owner) : TZCLListBox(owner) {
  SetControlStyle(TControlStyle{csDoubleClicks, csReplicatable});
  // The Enabled property stays false while the window itself is kept enabled, so that it still
  // gets mouse input: CreateParams strips the disabled style and WndProc enables the window again.
  // The three belong together.
  SetEnabled(false);
  SetTabStop(false);
  SetHighLightRow(true);
  SetStyle(lbOwnerDrawVariable);
  OnDrawItem = rtl::MethodOf<&TZtPopupRollListBox::DrawLine>(this);
  OnMeasureItem = rtl::MethodOf<&TZtPopupRollListBox::MeasureLine>(this);
  Font()->SetName(u"MS Shell Dlg 2");
  Font()->SetSize(fNormalFontSize);
  fFindImg = rtl::NewObject<TBitmap>();
  try {
    TBitmapHelper::LoadFromImageList(fFindImg, u"DBNavigatorImages", 6);
    fFindImg->SetWidth(fFindImg->Height());
  } catch (const rtl::Exception&) {
    // Without the navigator's images the header shows no magnifier.
  }
}

TZtPopupRollListBox::~TZtPopupRollListBox() { rtl::FreeObject(fFindImg); }

void TZtPopupRollListBox::SetFilterText(const String& value) {
  if (fFilter == value) return;
  fFilter = value;
  Invalidate();
}

void TZtPopupRollListBox::SetIsLoading(bool value) {
  if (fIsLoading == value) return;
  fIsLoading = value;
  Invalidate();
}

void TZtPopupRollListBox::CreateParams(TCreateParams& params) {
  TZCLListBox::CreateParams(params);
  params.Style &= ~(WS_DISABLED | WS_TABSTOP);
}

void TZtPopupRollListBox::WndProc(vcl::TMessage& message) {
  if (message.Msg == CM_ENABLEDCHANGED) {
    if (HandleAllocated() && !ComponentState().Contains(csDesigning)) EnableWindow(Handle(), true);
  }
  TZCLListBox::WndProc(message);
  // The inherited handler brings the window in line with the false Enabled property, so it has to
  // be enabled again afterwards.
  if (message.Msg == CM_ENABLEDCHANGED && HandleAllocated()) EnableWindow(Handle(), true);
  // Both answers keep the popup from being activated. MA_NOACTIVATE lets the click through, which
  // the scroll bar needs; MA_NOACTIVATEANDEAT discards the button press, as over an item.
  if (message.Msg == WM_MOUSEACTIVATE) {
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    const bool scrollBar = (GetWindowLong(Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
    message.Result = scrollBar && ItemAtPos(p, true) < 0 ? MA_NOACTIVATE : MA_NOACTIVATEANDEAT;
  }
}

// Measured on the first call and kept; a negative value means not measured yet.
Integer TZtPopupRollListBox::NormalTextHeight() {
  if (fNormalHeightFont < 0) {
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetSize(fNormalFontSize);
    fNormalHeightFont = Canvas()->TextHeight(u"W");
  }
  return fNormalHeightFont;
}

Integer TZtPopupRollListBox::SmallTextHeight() {
  if (fSmallHeightFont < 0) {
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetSize(fSmallFontSize);
    fSmallHeightFont = Canvas()->TextHeight(u"W");
    Canvas()->Font()->SetSize(fNormalFontSize);
  }
  return fSmallHeightFont;
}

// The sum covers only the first maxCalculateItem rows, which sets the popup's height; further rows
// are reached by scrolling. Without a window handle or a measure handler the result is 0.
Integer TZtPopupRollListBox::MeasureItems(Integer maxCalculateItem) {
  TRollPopupMeasure measure(fProfiler.get(), ClassName(), u"MeasureItems");
  Integer total = 0;
  if (!HandleAllocated() || !OnMeasureItem) return total;
  for (Integer i = 0; i < Count(); ++i) {
    Integer height = ItemHeight();
    OnMeasureItem(this, i, height);
    if (i < maxCalculateItem) total += height;
  }
  Invalidate();
  return total;
}

void TZtPopupRollListBox::MeasureLine(TWinControl*, Integer index, Integer& height) {
  // Leaving `height` alone keeps the default the caller passed in.
  if (!OnGetDataItemEvent || index < 0 || index >= Count()) return;
  IPtr<IZtWhispererItem> item = OnGetDataItemEvent(Items()->Strings(index));
  if (!item) return;
  // With text heights of 16 and 13 a plain row takes 26, one with a second row 39, and one with a
  // header as well 55. DrawLine has to fit into this height, so a change to its spacing belongs
  // here too.
  height = NormalTextHeight() + 10;
  if (item->GetHasSecondaryRow()) height += SmallTextHeight();
  if (!Trim(item->GetHaderCaption()).empty() && !fIsOnlyAutoCompleteDataSource) height += SmallTextHeight() + 3;
}

// Splits the line into runs, normal up to a match and bold for the match, each starting where the
// last one ended. Word "B" in "abcab" gives "a", bold "b", "ca", bold "b". The original text is
// drawn, never the folded one.
void TZtPopupRollListBox::DrawHighlightedText(const std::vector<String>& words, TRect rect, Integer top,
                                              const String& text) {
  TCanvas* canvas = Canvas();
  const TFontStyles base = fIsLoading ? TFontStyles{fsItalic} : TFontStyles{};
  TFontStyles bold = base;
  bold.Include(fsBold);
  Integer x = rect.Left + 10;
  const Integer bottom = top + canvas->TextHeight(u"W");
  // Draws a run where the last one ended; false once the row's right edge
  // is reached, after which nothing more shows. A run is measured and
  // drawn only as far as the row can show it: no character is narrower
  // than half a pixel, and a run cut short ends the line.
  const auto run = [&](StringView part, TFontStyles style) {
    if (part.empty()) return x < rect.Right;
    if (x >= rect.Right) return false;
    // With 100 pixels left at most 208 code units are measured, which bounds the cost of a very
    // long text.
    const size_t fits = size_t(rect.Right - x) * 2 + 8;
    bool cut = false;
    if (part.size() > fits) {
      size_t end = fits;
      if (end > 0 && part[end - 1] >= 0xD800 && part[end - 1] <= 0xDBFF) --end;  // keep a pair whole
      part = part.substr(0, end);
      cut = true;
    }
    canvas->Font()->SetStyle(style);
    const Integer width = canvas->TextWidth(part);
    canvas->TextRect(TRect(x, top, std::min(x + width, rect.Right), bottom), x, top, part);
    x += width;
    return !cut && x < rect.Right;
  };
  const StringView whole = text;
  size_t done = 0;  // the original text drawn so far
  if (!words.empty()) {
    // The text is folded once; each word's next place is searched from
    // where the last match ended, so the whole line costs one pass per word.
    const TRollPopupFolded folded = RollPopupFoldByCharacter(whole);
    // The next match of each word in folded units; npos once the word has no more.
    std::vector<size_t> next(words.size(), 0);
    size_t from = 0;  // folded units before this place are drawn
    for (size_t i = 0; i < words.size(); ++i)
      next[i] = words[i].empty() ? String::npos : folded.Text.find(words[i]);
    bool more = true;
    while (more) {
      size_t best = String::npos, bestLength = 0;
      for (size_t i = 0; i < words.size(); ++i) {
        // Searched again only when the remembered match starts before the part still to be drawn;
        // otherwise it still holds.
        if (next[i] != String::npos && next[i] < from) next[i] = folded.Text.find(words[i], from);
        if (next[i] == String::npos) continue;
        if (best == String::npos || next[i] <= best) {
          best = next[i];
          bestLength = words[i].size();
        }
      }
      if (best == String::npos) break;
      // The whole original characters the match covers (a match that
      // starts inside a character already drawn starts after it).
      const size_t start = std::max(done, folded.Start[best]);
      const size_t end = std::max(start, folded.End[best + bestLength - 1]);
      // When the normal run reaches the right edge, the bold one is skipped and the loop ends.
      more = run(whole.substr(done, start - done), base) && run(whole.substr(start, end - start), bold);
      done = end;
      // A match may end inside a character that folded into several units. That character is
      // already drawn whole, so its remaining units are passed over: if one syllable gives three
      // units and only the first matched, `from` goes from 1 to 3.
      from = best + bestLength;
      while (from < folded.Start.size() && folded.Start[from] < done) ++from;
    }
    if (!more) {
      // The canvas is shared by all rows, so bold or italic must not be left on it.
      canvas->Font()->SetStyle(TFontStyles{});
      return;
    }
  }
  run(whole.substr(done), base);
  canvas->Font()->SetStyle(TFontStyles{});
}

void TZtPopupRollListBox::DrawLine(TWinControl*, Integer index, TRect rect, TOwnerDrawState state) {
  if (!OnGetDataItemEvent || index < 0 || index >= Count()) return;
  IPtr<IZtWhispererItem> item = OnGetDataItemEvent(Items()->Strings(index));
  if (!item) return;
  TCanvas* canvas = Canvas();
  std::vector<String> words;
  // Error rows get no words, so nothing in them is shown in bold.
  if (!item->GetIsError()) {
    // Folded in the same way as the item texts, or no word would be found. Repeated blanks give
    // empty parts, which are left out.
    IPtr<IZtListString> parts = ZRLString::Split(RollPopupFold(fFilter), u" ");
    for (Integer i = 0; i < parts->GetCount(); ++i)
      if (!parts->GetItem(i).empty()) words.push_back(parts->GetItem(i));
  }
  const String header = item->GetHaderCaption();
  if (!Trim(header).empty() && !fIsOnlyAutoCompleteDataSource) {
    const TColor oldBrush = canvas->Brush()->Color();
    const TColor oldFont = canvas->Font()->Color();
    // Without a style manager the system colours serve instead.
    auto styles = ContextQuery<IZtVeltoStyleManagerACe>(ZtTopContext().get());
    canvas->Brush()->SetColor(styles ? styles->GetVELTOColor(u"qcl_ActiveRecordWithoutFocusBack") : cl3DLight);
    canvas->Font()->SetColor(styles ? styles->GetVELTOColor(u"qcl_ActiveRecordWithoutFocusFont") : clWindowText);
    canvas->Font()->SetSize(fSmallFontSize);
    TRect band = rect;
    band.Bottom = rect.Top + SmallTextHeight() + 5;
    canvas->FillRect(band);
    canvas->TextOut(rect.Left + 20, rect.Top + 3, header);
    // The magnifier appears only while a fetch is running.
    if (fIsLoading && fFindImg && !fFindImg->Empty()) canvas->Draw(rect.Left + 1, rect.Top + 1, fFindImg);
    // The rest of the row starts below the band, so that filling it in the row's colour leaves the
    // header alone.
    rect.Top = band.Bottom;
    canvas->Brush()->SetColor(oldBrush);
    canvas->Font()->SetColor(oldFont);
    canvas->Font()->SetSize(fNormalFontSize);
  }
  SetItemColors(index, state, true);
  // After SetItemColors, which sets the colours for the row's state and would otherwise replace
  // the red.
  if (item->GetIsError()) canvas->Font()->SetColor(clRed);
  canvas->FillRect(rect);
  Integer top = rect.Top + 5;
  canvas->Font()->SetSize(fNormalFontSize);
  DrawHighlightedText(words, rect, top, item->GetCaption());
  top += NormalTextHeight();
  const String second = item->GetSecondaryRow();
  if (!Trim(second).empty()) {
    canvas->Font()->SetSize(fSmallFontSize);
    DrawHighlightedText(words, rect, top, second);
  }
  canvas->Font()->SetSize(fNormalFontSize);
}

// --- the popup -----------------------------------------------------------------------------------

TZtRollComboEditPopup::TZtRollComboEditPopup(TComponent* owner) : TZCLPopupWindow(owner) {
  // An empty collection from the start, so a lookup before the first fetch has something to
  // search.
  fData = TZtWhispererItems::New();
  // Created without an owner, so the destructor has to free it.
  fControl = rtl::NewObject<TZtPopupRollListBox>(nullptr);
  fControl->SetProfiler(Profiler().get());
  fControl->SetAlign(alClient);
  fControl->SetTabStop(true);
  fControl->SetBorderStyle(bsNone);
  fControl->SetTabOrder(0);
  fControl->SetColor(clWindow);
  fControl->SetParent(this);
  fControl->OnMouseDown = rtl::MethodOf<&TZtRollComboEditPopup::ListMouseClick>(this);
  // A press over an item can be discarded by the list's answer to WM_MOUSEACTIVATE; the release
  // then makes the choice, so both events lead to the same handler.
  fControl->OnMouseUp = rtl::MethodOf<&TZtRollComboEditPopup::ListMouseClick>(this);
  fControl->OnGetDataItemEvent = rtl::MethodOf<&TZtRollComboEditPopup::GetDataItem>(this);
  SetTabStop(false);
}

TZtRollComboEditPopup::~TZtRollComboEditPopup() {
  // The list goes before the data, because its drawing and measuring ask for items through
  // GetDataItem.
  rtl::FreeObject(fControl);
  fControl = nullptr;
  fData.Reset();
}

IPtr<IZtProfiler> TZtRollComboEditPopup::Profiler() {
  // A missing profiler is not remembered: each call asks the top context again until there is one.
  if (!fProfiler) fProfiler = RollPopupProfiler();
  return fProfiler;
}

Integer TZtRollComboEditPopup::ItemCount() const { return fControl ? fControl->Count() : 0; }

IPtr<IZtWhispererItem> TZtRollComboEditPopup::GetDataItem(const String& itemID) {
  return fData ? fData->FindItem(itemID) : nullptr;
}

void TZtRollComboEditPopup::StartUpdateWhisperer() {
  if (fControl) fControl->SetIsLoading(true);
}

void TZtRollComboEditPopup::StopUpdateWhisperer() {
  if (fControl) fControl->SetIsLoading(false);
}

// Returns whether the list got any rows. A call that arrives while another is still fetching is
// refused with false, so the list is not refilled halfway through.
bool TZtRollComboEditPopup::UpdateWhisperer(const String& text, IZtBusinessObject* dataObject) {
  fControl->SetIsLoading(false);
  if (fUpdatingWhisperer) return false;
  // Clears the flag on an exception too; otherwise every later update would be refused.
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{fUpdatingWhisperer};
  fUpdatingWhisperer = true;
  const bool ok = InternalUpdateWhisperer(text, dataObject);
  // The roll may have searched for something other than the typed text; the highlighting then
  // follows what was searched. Without rows the former filter stays.
  if (ok) fControl->SetFilterText(fUseActuallySearched ? fActuallySearched : text);
  return ok;
}

bool TZtRollComboEditPopup::InternalUpdateWhisperer(const String& text, IZtBusinessObject* dataObject) {
  TRollPopupMeasure measure(Profiler().get(), ClassName(), u"InternalUpdateWhisperer");
  // A position, not an item: after the refill the same row number is selected, whatever it now
  // holds.
  const Integer remembered = fControl->ItemIndex();
  bool filled = false;
  fControl->Items()->BeginUpdate();
  try {
    fControl->Items()->Clear();
    fUseActuallySearched = false;
    fActuallySearched.clear();
    IPtr<IZtRoll> roll = fOnGetRoll ? fOnGetRoll() : nullptr;
    if (roll) {
      IPtr<IZtWhispererItems> data = roll->GetWhispererItems(text, false, dataObject);
      // fData is never left null, as the loop below uses it unchecked.
      fData = data ? data : TZtWhispererItems::New();
      IPtr<IZtWhispererActuallySearched> searched;
      if (Supports(fData, searched)) {
        fUseActuallySearched = searched->GetUseActuallySearched();
        if (fUseActuallySearched) fActuallySearched = searched->GetActuallySearched();
      }
      fControl->SetIsOnlyAutoCompleteDataSource(roll->HasOnlyAutoCompleteDataSource());
      for (fData->First(); !fData->Eof(); fData->Next()) {
        IPtr<IZtWhispererItem> item = fData->GetItem();
        if (!item) break;
        fControl->Items()->Add(item->GetIdentification());
        filled = true;
      }
    }
  } catch (...) {
    // Every BeginUpdate needs its EndUpdate, or the list would stay frozen after a failed fetch.
    fControl->Items()->EndUpdate();
    throw;
  }
  fControl->Items()->EndUpdate();
  if (filled) {
    // A former row 4 in a list that now has three rows falls back to row 0, as does no selection
    // at all.
    fControl->SetItemIndex(remembered >= 0 && remembered < fControl->Count() ? remembered : 0);
    const Integer height = fControl->MeasureItems(fDisplayCount) + 4;
    if (Height() != height) SetHeight(height);
  }
  return filled;
}

void TZtRollComboEditPopup::Show(TPoint origin) {
  fControl->SetItemIndex(-1);
  if (fControl->Count() > 0) fControl->SetItemIndex(0);
  // With the system's combo-box animation on, the list slides open
  // downwards under the edit (a failing query counts as off).
  bool animate = false;
  if (!SystemParametersInfo(SPI_GETCOMBOBOXANIMATION, 0, &animate, 0)) animate = false;
  // AnimateWindow works only on a hidden window, so a popup already showing takes the ordinary
  // way.
  if (animate && !IsWindowVisible(Handle())) {
    // The animation opens the window where it stands, so it is moved first, without activating it
    // or changing its size.
    SetWindowPos(Handle(), HWND_TOP, origin.X, origin.Y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
    AnimateWindow(Handle(), kRollPopupSlideMs, AW_SLIDE | AW_VER_POSITIVE);
    // The window is on screen by now; this brings the Visible property into line.
    SetVisible(true);
  } else {
    TZCLPopupWindow::Show(origin);
  }
  AdjustWidth();
}

void TZtRollComboEditPopup::AdjustWidth() {
  IPtr<IZtRoll> roll = fOnGetRoll ? fOnGetRoll() : nullptr;
  // Without a roll the width stays as it was.
  if (!roll) return;
  SetWidth(roll->GetWhispererMinWidth());
  if (fControl->Count() > fDisplayCount) fControl->Invalidate();
}

// With no row selected the result is an auto-complete item with the null id and empty texts, not
// null, so callers can ask it for its id.
IPtr<IInterface> TZtRollComboEditPopup::GetValue() {
  const Integer index = fControl->ItemIndex();
  if (index < 0 || index >= fControl->Count()) {
    return IPtr<IInterface>(static_cast<IZtWhispererItem*>(
        NewObject<TZtWhispererItemAutoComplete>(String(kRollPopupNullOID), String(), String())));
  }
  return IPtr<IInterface>(fData->FindItem(fControl->Items()->Strings(index)));
}

void TZtRollComboEditPopup::ListMouseClick(rtl::TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
  const Integer index = fControl->ItemAtPos(TPoint(x, y), true);
  fControl->SetItemIndex(index);
  // A click beside the items clears the selection and leaves the popup open.
  if (index >= 0) CloseUp(true);
}

void TZtRollComboEditPopup::KeyDown(Word& key, TShiftState shift) {
  // The inherited handler goes first and may use the key up by setting it to 0.
  TZCLPopupWindow::KeyDown(key, shift);
  if (!fControl || key == 0) return;
  const bool ctrlAlone = shift == TShiftState{ssCtrl};
  Word send = key;
  switch (key) {
    case VK_END:
      // Ctrl+End goes to the list as a plain End, which moves to the last row; `key` becomes 0 so
      // that the edit does not act on it too. Ctrl+Home below works likewise.
      if (ctrlAlone) {
        shift = TShiftState{};
        key = 0;
        send = VK_END;
        break;
      }
      // Plain End offers the selected caption to the edit, provided the item has a real id. The
      // key itself is kept, so the edit still handles it.
      if (Visible() && fOnSetTextToEditEvent && fControl->Count() > 0 && fControl->ItemIndex() >= 0) {
        IPtr<IZtWhispererItem> item = IntfCast<IZtWhispererItem>(GetValue());
        if (item && !RollPopupUnsetID(item->GetID())) fOnSetTextToEditEvent(this, item->GetCaption());
      }
      return;
    case VK_LEFT:
    // These move the caret in the edit and never reach the list.
    case VK_RIGHT: return;
    case VK_HOME:
      if (!ctrlAlone) return;
      shift = TShiftState{};
      key = 0;
      send = VK_HOME;
      break;
    default: break;
  }
  LPARAM flags = 0;
  if (shift.Contains(ssShift)) flags |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) flags |= MK_CONTROL;
  // Uses `send`, as `key` may already be 0 here.
  SendMessage(fControl->Handle(), WM_KEYDOWN, WPARAM(send), flags);
  // The keys the list moves its highlight with stay here; any other key
  // goes on to the edit.
  if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) key = 0;
}

}  // namespace zt
