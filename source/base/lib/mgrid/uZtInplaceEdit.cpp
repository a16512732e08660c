#include "base/lib/mgrid/uZtInplaceEdit.h"

#include <algorithm>
#include <cmath>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "base/lib/cmpl/uZtGridCommon.h"
#include "base/lib/cmpl/uZtRollComboEditPopup.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iFormatSettings.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iZantorClientACe.h"

namespace zt::mg {

namespace {

rtl::Cardinal ZtIeTicks() { return vcl::GetTickCount(); }

bool ZtIeBlank(StringView s) { return s.find_first_not_of(u" \t") == StringView::npos; }

}  // namespace

// --- TZtPopupListbox ---------------------------------------------------------------------------

rtl::Cardinal (*TZtPopupListbox::TickCount)() = &ZtIeTicks;

TZtPopupListbox::TZtPopupListbox(vcl::TComponent* owner) : vcl::TCustomListBox(owner) {}

void TZtPopupListbox::CreateParams(vcl::TCreateParams& params) {
  vcl::TCustomListBox::CreateParams(params);
  // A tool window of its own over the desktop, not a child clipped by the
  // form: the list drops down past the form's edge.
  params.Style = (params.Style & ~vcl::WS_CHILD) | vcl::WS_POPUP | vcl::WS_BORDER;
  params.ExStyle = vcl::WS_EX_TOOLWINDOW | vcl::WS_EX_TOPMOST | vcl::WS_EX_NOACTIVATE;
  params.WindowClassStyle = vcl::CS_SAVEBITS;
  auto* editor = dynamic_cast<vcl::TWinControl*>(Owner());
  params.WndParent = editor && editor->HandleAllocated() ? vcl::GetAncestor(editor->Handle(), vcl::GA_ROOT) : 0;
}

void TZtPopupListbox::WndProc(vcl::TMessage& message) {
  // A click chooses without activating the list's window.
  if (message.Msg == vcl::WM_MOUSEACTIVATE) {
    vcl::TCustomListBox::WndProc(message);
    message.Result = vcl::MA_NOACTIVATE;
    return;
  }
  vcl::TCustomListBox::WndProc(message);
}

void TZtPopupListbox::ShowAt(const vcl::TRect& screenBounds) {
  SetBounds(screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height());
  vcl::SetWindowPos(Handle(), vcl::HWND_TOPMOST, screenBounds.Left, screenBounds.Top, screenBounds.Width(),
                    screenBounds.Height(), vcl::SWP_SHOWWINDOW | vcl::SWP_NOACTIVATE);
  SetVisible(true);
}

void TZtPopupListbox::HideList() {
  if (HandleAllocated())
    vcl::SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                      vcl::SWP_HIDEWINDOW | vcl::SWP_NOACTIVATE | vcl::SWP_NOZORDER | vcl::SWP_NOMOVE | vcl::SWP_NOSIZE);
  SetVisible(false);
}

void TZtPopupListbox::KeyPress(rtl::Char& key) {
  if (key == 8 || key == 27) {
    fSearchText.clear();
  } else if (key >= 32) {
    const rtl::Cardinal t = TickCount();
    if (t - fSearchTickCount > 2000) fSearchText.clear();
    fSearchTickCount = t;
    if (fSearchText.size() < 32) fSearchText += key;
    for (Integer i = 0; i < Count(); ++i) {
      const String& s = Items()->Strings(i);
      if (s.size() >= fSearchText.size() &&
          rtl::AnsiCompareText(StringView(s).substr(0, fSearchText.size()), fSearchText) == 0) {
        SetItemIndex(i);
        break;
      }
    }
    key = 0;
  }
  vcl::TCustomListBox::KeyPress(key);
}

void TZtPopupListbox::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) {
  vcl::TCustomListBox::MouseUp(button, shift, x, y);
  if (auto* edit = dynamic_cast<TZtInplaceEdit*>(Owner()))
    edit->CloseList(x >= 0 && x < Width() && y >= 0 && y < Height());
}

// --- TZtInplaceEdit ------------------------------------------------------------------------------

TZtInplaceEdit::TZtInplaceEdit(vcl::TComponent* owner) : TZCLEdit(owner), fFS(ZRLFormatSettings::New()) {
  SetTabStop(false);
  SetBorderStyle(vcl::bsNone);
  SetShowFrameOnFocus(false);
  fLastText = String(1, char16_t(1));
  // The glyphs are taken now, so that the indexes a column sets later stay.
  GetImages();
}

TZtInplaceEdit::~TZtInplaceEdit() = default;

bool TZtInplaceEdit::EditCanModify() { return fGrid && fGrid->CanEditModify(); }

bool TZtInplaceEdit::IsVisible() { return HandleAllocated() && vcl::IsWindowVisible(Handle()); }

void TZtInplaceEdit::Move(const vcl::TRect& loc) {
  // The list closes; a date column's calendar stays until its column is
  // left (the grid re-places the editor after the button opened it).
  CloseList(false);
  StopChangeTimer();
  if (TZCLPopupWindow* popup = PopupIfMade(); popup && popup->Visible()) popup->Hide();
  fLastText = String(1, char16_t(1));
  if (loc.IsEmpty()) {
    Hide();
    return;
  }
  UpdateContents();
  SetBounds(loc.Left, loc.Top, loc.Width(), loc.Height());
  if (!Visible()) Show();
  if (fGrid && fGrid->HandleAllocated() && vcl::GetFocus() == fGrid->Handle() && CanFocus()) SetFocus();
}

void TZtInplaceEdit::Hide() {
  if (!HandleAllocated()) {
    SetVisible(false);
    return;
  }
  const bool hadFocus = vcl::GetFocus() == Handle();
  SetVisible(false);
  if (hadFocus && fGrid && fGrid->CanFocus()) fGrid->SetFocus();
}

void TZtInplaceEdit::InitValue(StringView text) {
  fBlock = true;
  try {
    SetText(text);
  } catch (...) {
    fBlock = false;
    throw;
  }
  fBlock = false;
}

void TZtInplaceEdit::ResetColors(bool useTransparent) {
  InitButtonColors();
  if (useTransparent) SetEditButtonColors(vcl::clFuchsia, vcl::clFuchsia, vcl::clFuchsia);
  Invalidate();
}

void TZtInplaceEdit::Deselect() {
  const Integer n = Integer(Text().size());
  SetSelStart(n);
  SetSelLength(0);
}

void TZtInplaceEdit::SetEditStyle(TZtEditStyle value) {
  if (value != fEditStyle) {
    fEditStyle = value;
    TZtPopupListbox* list = nullptr;
    if (value == esPickList && !fPickList) list = fPickList = new TZtPopupListbox(this);
    if (value == esDataList && !fDataList) list = fDataList = new TPopupDataList(this);
    if (list) {
      list->SetVisible(false);
      list->SetParent(this);
    }
  }
  Button()->SetVisible(value != esSimple);
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  SetReadOnly(col && col->ReadOnly());
}

TZtPopupListbox* TZtInplaceEdit::ActiveList() const {
  return fEditStyle == esPickList ? fPickList : fEditStyle == esDataList ? fDataList : nullptr;
}

vcl::TShiftState ZtKeyboardShiftState() {
  vcl::TShiftState shift;
  if (vcl::GetKeyState(vcl::VK_SHIFT) < 0) shift.Include(vcl::ssShift);
  if (vcl::GetKeyState(vcl::VK_MENU) < 0) shift.Include(vcl::ssAlt);
  if (vcl::GetKeyState(vcl::VK_CONTROL) < 0) shift.Include(vcl::ssCtrl);
  return shift;
}

void ZtDiscardPendingMessage(vcl::HWND window, vcl::UINT msg) {
  vcl::TMsg taken;
  if (vcl::PeekMessage(taken, window, msg, msg, vcl::PM_REMOVE) && taken.message == vcl::WM_QUIT)
    vcl::PostQuitMessage(Integer(taken.wParam));
}

void TPopupDataList::Fill(vcl::TField* field) {
  fKeys.clear();
  rtl::TStringList texts;
  vcl::TDataSet* lookup = field ? field->LookupDataSet() : nullptr;
  if (lookup && lookup->Active()) {
    TZtGridDisabledControls off(lookup);
    const vcl::TBookmark here = lookup->GetBookmark();
    for (lookup->First(); !lookup->Eof(); lookup->Next()) {
      texts.Add(lookup->FieldByName(field->LookupResultField())->DisplayText());
      fKeys.push_back(lookup->FieldValues(field->LookupKeyFields()));
    }
    if (!here.empty() && lookup->BookmarkValid(here)) lookup->GotoBookmark(here);
  }
  Items()->Assign(&texts);
  Integer chosen = -1;
  if (field && field->DataSet() && !field->KeyFields().empty()) {
    const rtl::Variant own = field->DataSet()->FieldValues(field->KeyFields());
    for (size_t i = 0; i < fKeys.size() && chosen < 0 && !own.IsNull(); ++i)
      if (fKeys[i] == own) chosen = Integer(i);
  }
  SetItemIndex(chosen);
}

rtl::Variant TPopupDataList::KeyOf(Integer index) const {
  return index >= 0 && size_t(index) < fKeys.size() ? fKeys[size_t(index)] : rtl::Variant::Null();
}

namespace {

// The key field of a lookup field, in the field's own data set.
TField* ZtIeLookupKeyField(TField* field) {
  return field && field->DataSet() ? field->DataSet()->FindField(field->KeyFields()) : nullptr;
}

}  // namespace

bool TZtInplaceEdit::UsesLookupList(TZtMultiGridCustomColumn* col) {
  TField* f = col->Field();
  if (!f || f->FieldKind() != vcl::fkLookup || !f->LookupDataSet()) return false;
  TField* key = ZtIeLookupKeyField(f);
  TZtGridLink* link = fGrid->DataLink();
  return key && key->CanModify() && !col->ReadOnly() && !fGrid->ReadOnly() && link->Active() && !link->ReadOnly();
}

void TZtInplaceEdit::UpdateContents() {
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  TZtEditStyle style = esSimple;
  if (col) {
    switch (col->ButtonStyle()) {
      case cbsEllipsis: style = esEllipsis; break;
      case cbsNone: style = esSimple; break;
      default:
        style = col->Kind() == ckLookup || col->Kind() == ckCombo ? esPickList
                : col->Kind() == ckUser                           ? esEllipsis
                : UsesLookupList(col)                             ? esDataList
                                                                  : esSimple;
        break;
    }
  }
  SetEditStyle(style);
  if (!col) {
    SetEditMask(u"");
    InitValue(u"");
    SetMaxLength(0);
    SetTextCapacity(0);
    return;
  }
  // The text the editor held is laid into the cell's mask: no change of
  // the person's, as the text loaded after it is none.
  fBlock = true;
  try {
    SetEditMask(col->GetEditMask());
  } catch (...) {
    fBlock = false;
    throw;
  }
  fBlock = false;
  InitValue(fGrid->GetEditText());
  // The text as the editor holds it (a mask shows its blanks and literals
  // its own way): leaving the cell writes only what the person changed.
  fGrid->SetLoadedEditText(Text());
  TField* f = col->Field();
  const bool isFloat = f && (f->DataType() == vcl::ftFloat || f->DataType() == vcl::ftCurrency);
  fDecimalPlaces = isFloat && !dynamic_cast<TZtMultiGridNumericTimeColumn*>(col) ? ColumnDecimalPlaces(col) : 0;
  // A mask sets its own length (its places, literals among them), which
  // the field's size (UTF-16 units, no literals) must not cut; that size
  // bounds what typing stores, a character whole or not at all.
  const Integer limit = col->GetEditLimit();
  if (!IsMasked()) SetMaxLength(limit);
  SetTextCapacity(limit);
}

rtl::Byte TZtInplaceEdit::ColumnDecimalPlaces(TZtMultiGridCustomColumn* column) {
  rtl::Byte places = 15;
  if (auto* ff = dynamic_cast<vcl::TFloatField*>(column->Field())) places = rtl::Byte(ff->Precision() & 0xFF);
  if (fGrid->OnGetCellDecimalPlaces) fGrid->OnGetCellDecimalPlaces(this, column, places);
  return places;
}

bool TZtInplaceEdit::IsKeyValid(rtl::Char key) {
  if (fDecimalPlaces == 0 || key < 32) return true;
  String t = Text();
  const size_t start = std::min<size_t>(size_t(std::max<Integer>(SelStart(), 0)), t.size());
  const size_t len = std::min<size_t>(size_t(std::max<Integer>(SelLength(), 0)), t.size() - start);
  t.replace(start, len, 1, key);
  t = ZtNormalizeFloatText(t);
  const size_t p = t.find(fFS.DecimalSeparator);
  if (p != String::npos) {
    String upper = t;
    for (char16_t& c : upper)
      if (c == u'e') c = u'E';
    const size_t e = upper.find(u'E');
    const size_t decimals = e != String::npos && e > p ? e - p - 1 : t.size() - p - 1;
    if (decimals > fDecimalPlaces) return false;
  }
  double v = 0;
  // A number still being typed ("1," or "1,5E") reads as one with a 0 on.
  if (!rtl::TryStrToFloat(t, v, fFS) && !rtl::TryStrToFloat(t + u"0", v, fFS)) return false;
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  if (col && fGrid->OnGetBoundaryValues) {
    double low = 0, high = 0;
    fGrid->OnGetBoundaryValues(this, col, low, high);
    double scale = 1;
    for (Integer i = 0; i < fDecimalPlaces && i < 15; ++i) scale *= 10;
    const auto round = [&](double x) { return std::round(x * scale) / scale; };
    if (round(v) < round(low) || round(v) > round(high)) return false;
  }
  return true;
}

void TZtInplaceEdit::CorrectNumericKey(rtl::Char& key) {
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  TField* f = col ? col->Field() : nullptr;
  if (!f) return;
  const vcl::TFieldType t = f->DataType();
  const bool isFloat = t == vcl::ftFloat || t == vcl::ftCurrency;
  const bool isInt = t == vcl::ftInteger || t == vcl::ftSmallint || t == vcl::ftWord || t == vcl::ftLargeint;
  if (!isFloat && !isInt) return;
  if (isFloat && (key == u',' || key == u'.') && key != fFS.DecimalSeparator) key = fFS.DecimalSeparator;
  static constexpr char16_t kTopRow[] = u"+ěščřžýáíé";
  for (Integer i = 0; i < 10; ++i)
    if (key == kTopRow[i]) {
      key = rtl::Char(i == 9 ? u'0' : u'1' + i);
      break;
    }
}

TZtMultiGridDateColumn* TZtInplaceEdit::DateColumn() {
  return fGrid ? dynamic_cast<TZtMultiGridDateColumn*>(fGrid->SelectedColumn()) : nullptr;
}

bool TZtInplaceEdit::DateKeyPress(rtl::Char& key) {
  TZtMultiGridDateColumn* col = DateColumn();
  if (!col) return false;
  const bool calendar = col->PopupVisible();
  if (key == u',' || key == u'.' || key == u'/') {
    if (calendar) {
      key = 0;
      return true;
    }
    if (SelStart() == 0 && SelLength() == Integer(Text().size())) {
      SetSelStart(0);
      SetSelLength(0);
    }
    key = fFS.DateSeparator;
    return false;
  }
  if (key == u'+' || key == u'-') {
    key = 0;
    return true;
  }
  if (key == u't' || key == u'T') {
    col->ApplyDate(std::floor(rtl::Now()));
    key = 0;
    return true;
  }
  return false;
}

bool TZtInplaceEdit::DoIsPopupShown() {
  if (fEditStyle == esPickList || fEditStyle == esDataList) return fListVisible;
  return SuggestionsShown() || fDatePopupVisible;
}

void TZtInplaceEdit::DropDown(bool disableEdit) {
  if (ActiveList())
    DropDownList();
  else if (SuggestionPopup())
    TZCLEdit::DropDown(disableEdit);
  else if (fGrid)
    fGrid->EditButtonClick();
}

void TZtInplaceEdit::CloseUp(bool accept) {
  if (ActiveList()) {
    CloseList(accept);
    return;
  }
  TZtRollComboEditPopup* popup = SuggestionPopup();
  if (!popup) return;
  if (SuggestionsShown() && !IsChangePending()) {
    TZCLEdit::CloseUp(accept);
    return;
  }
  // Typed on while the suggestions were on their way: the first one for
  // the text as it stands now is taken.
  if (popup->Visible()) popup->Hide();
  if (fGrid && fGrid->EditTextModified() && accept && EditCanModify())
    if (IPtr<IZtRoll> roll = SuggestingRoll()) {
      IPtr<IZtWhispererItems> items = roll->GetWhispererItems(Text(), true, CurrentDataObject().get());
      if (items) {
        items->First();
        if (!items->Eof()) ApplyRollItem(items->GetItem().get());
      }
    }
}

void TZtInplaceEdit::DoButtonClick() {
  if (ActiveList()) {
    if (fListVisible)
      CloseList(true);
    else
      DropDownList();
    return;
  }
  if (RollColumn()) CloseUp(true);
  if (fGrid) fGrid->EditButtonClick();
}

// --- suggestions of roll columns -------------------------------------------------------------------

TZtMultiGridCustomRollColumn* TZtInplaceEdit::RollColumn() {
  return fGrid ? dynamic_cast<TZtMultiGridCustomRollColumn*>(fGrid->SelectedColumn()) : nullptr;
}

IPtr<IZtRoll> TZtInplaceEdit::SuggestingRoll() {
  TZtMultiGridCustomRollColumn* column = RollColumn();
  IPtr<IZtRoll> roll = column ? column->Roll() : nullptr;
  return roll && roll->HasWhisperer() ? roll : nullptr;
}

IPtr<IZtRoll> TZtInplaceEdit::RollForPopup() {
  TZtMultiGridCustomRollColumn* column = RollColumn();
  return column ? column->Roll() : nullptr;
}

TZCLPopupWindow* TZtInplaceEdit::CreatePopup() {
  if (!SuggestingRoll()) return nullptr;
  auto* popup = rtl::NewObject<TZtRollComboEditPopup>(this);
  popup->SetOnGetRollEvent(rtl::MethodOf<&TZtInplaceEdit::RollForPopup>(this));
  popup->SetOnSetTextToEditEvent(rtl::MethodOf<&TZtInplaceEdit::SetTextFromPopup>(this));
  return popup;
}

TZtRollComboEditPopup* TZtInplaceEdit::SuggestionPopup() {
  if (fEditStyle != esEllipsis || !SuggestingRoll()) return nullptr;
  return dynamic_cast<TZtRollComboEditPopup*>(GetPopup());
}

bool TZtInplaceEdit::SuggestionsShown() {
  if (fEditStyle != esEllipsis || !RollColumn()) return false;
  TZCLPopupWindow* popup = PopupIfMade();
  return popup && popup->Visible();
}

Integer TZtInplaceEdit::SuggestionCount() {
  auto* popup = dynamic_cast<TZtRollComboEditPopup*>(PopupIfMade());
  return popup && popup->Visible() ? popup->ItemCount() : 0;
}

void TZtInplaceEdit::SetTextFromPopup(rtl::TObject*, const String& text) {
  SetText(text);
  SetSelStart(Integer(Text().size()));
  SetSelLength(0);
}

IPtr<IZtBusinessObject> TZtInplaceEdit::CurrentDataObject() {
  vcl::TDataSource* source = fGrid ? fGrid->DataSource() : nullptr;
  return ZtCurrentObjectOf(source ? source->DataSet() : nullptr);
}

void TZtInplaceEdit::StartSuggestions() {
  if (fDisableWhispererWindowUpdate || !Enabled() || !Visible() || ReadOnly()) return;
  if (!SuggestionPopup()) return;
  if (!SuggestionsShown()) PrepareSuggestions();
  if (!SuggestionPopup()) return;
  StartChangeTimer();
}

void TZtInplaceEdit::PrepareSuggestions() {
  TZtMultiGridCustomRollColumn* column = RollColumn();
  IPtr<IZtRoll> roll = SuggestingRoll();
  if (!column || !roll) {
    FreePopup();
    return;
  }
  if (auto* popup = dynamic_cast<TZtRollComboEditPopup*>(PopupIfMade()))
    popup->SetOnGetRollEvent(rtl::MethodOf<&TZtInplaceEdit::RollForPopup>(this));
  TZtParameters params;
  column->InitRollParams(&params, vkFindPart);
  column->DoBeforeValidate(false, &params, vkFindPart);
  roll->ConfigWhisperer(params.ParamAsString(u"_TextField", u""), &params);
}

Integer TZtInplaceEdit::WhispererDelay() {
  IPtr<IZtContext> context = fGrid ? fGrid->Context() : nullptr;
  IPtr<IZtAppContext> app;
  IPtr<IZtApplicationContext> appContext;
  if (context && rtl::Supports(context, app)) appContext = app->GetAppContext();
  if (!appContext) appContext = ZtTopContext();
  if (auto client = ContextQuery<IZtZantorClientACe>(appContext.get())) return client->GetDelayToShowWhisperer();
  return 600;
}

bool TZtInplaceEdit::IsChangePending() { return fChangeTimer && fChangeTimer->Enabled(); }

void TZtInplaceEdit::StartChangeTimer() {
  if (ZtIeBlank(Text())) {
    StopChangeTimer();
    CloseUp(false);
    return;
  }
  if (auto* popup = dynamic_cast<TZtRollComboEditPopup*>(PopupIfMade())) popup->StartUpdateWhisperer();
  if (!fChangeTimer) {
    fChangeTimer = rtl::NewObject<vcl::TTimer>(this);
    fChangeTimer->SetEnabled(false);
    fChangeTimer->SetOnTimer(rtl::MethodOf<&TZtInplaceEdit::ProcessChangeTimer>(this));
  }
  fChangeTimer->SetEnabled(false);
  fChangeTimer->SetInterval(rtl::Cardinal(std::max<Integer>(WhispererDelay(), 1)));
  fChangeTimer->SetEnabled(true);
}

void TZtInplaceEdit::StopChangeTimer() {
  // Only stopped, not freed: its own event may be the caller; the editor
  // owns it.
  if (fChangeTimer) fChangeTimer->SetEnabled(false);
  if (auto* popup = dynamic_cast<TZtRollComboEditPopup*>(PopupIfMade())) popup->StopUpdateWhisperer();
}

void TZtInplaceEdit::ProcessChangeTimer(rtl::TObject* sender) {
  if (!fProfiler)
    if (auto service = ContextQuery<IZtProfilerACe>(ZtTopContext().get())) fProfiler = service->GetCPNTProfiler();
  IPtr<IZtProfiler> profiler = fProfiler;
  if (profiler) profiler->EnterProc(ClassName(), u"ProcessChangeTimer", nullptr);
  try {
    StopChangeTimer();
    RefreshSuggestions(sender == nullptr);
  } catch (...) {
    if (profiler) profiler->ExitProc(ClassName(), u"ProcessChangeTimer", nullptr);
    throw;
  }
  if (profiler) profiler->ExitProc(ClassName(), u"ProcessChangeTimer", nullptr);
}

void TZtInplaceEdit::RefreshSuggestions(bool acceptSingle) {
  TZtRollComboEditPopup* popup = SuggestionPopup();
  if (!popup) return;
  if (popup->UpdateWhisperer(Text(), CurrentDataObject().get())) {
    if (acceptSingle && popup->ItemCount() == 1)
      CloseUp(true);
    else
      DropDown(false);
  } else {
    StopChangeTimer();
    CloseUp(false);
  }
}

void TZtInplaceEdit::DoApplyTypedText() {
  TZtRollComboEditPopup* popup = SuggestionPopup();
  if (!popup) return;
  IPtr<IZtWhispererItem> item;
  rtl::Supports(popup->GetValue(), item);
  ApplyRollItem(item.get());
}

void TZtInplaceEdit::ApplyRollItem(IZtWhispererItem* item) {
  if (!item || !fGrid || ZtOIDIsUnset(item->GetID())) return;
  TZtMultiGridCustomRollColumn* column = RollColumn();
  TField* field = column ? column->Field() : nullptr;
  if (!field) return;
  field->DataSet()->Edit();
  field->SetText(item->GetID());
  fGrid->SetSuspendedEditMode(false);
  const String text = fGrid->GetEditText();
  if (ZtIeBlank(text)) {
    fGrid->SetEditTextModified(false);
    return;
  }
  fGrid->SetLoadedEditText(text);
  fGrid->UpdateData();
  InitValue(text);
  SelectAll();
  Invalidate();
}

bool TZtInplaceEdit::SuggestionChildKey(Word key) {
  if (key != vcl::VK_RETURN && key != vcl::VK_UP && key != vcl::VK_DOWN) return false;
  if (fEditStyle != esEllipsis || !RollColumn()) return false;
  if (!ZtKeyboardShiftState().Empty()) return false;
  IPtr<IZtRoll> roll = RollColumn()->Roll();
  if (key != vcl::VK_RETURN && roll && roll->HasWhisperer() && !roll->HasOnlyAutoCompleteDataSource()) {
    // Up or Down before the pause ends shows the suggestions at once (a
    // single one is taken); while they show the keys move through them.
    if (SuggestionsShown() || !IsChangePending()) return false;
    ProcessChangeTimer(nullptr);
    return SuggestionCount() > 1;
  }
  const bool shown = SuggestionsShown();
  if (IsChangePending() || shown) CloseUp(true);
  return shown && key == vcl::VK_RETURN;
}

void TZtInplaceEdit::DropDownList() {
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  TZtPopupListbox* list = ActiveList();
  if (fListVisible || !list || !col) return;
  fGrid->UpdateText();
  list->SetColor(Color());
  list->Font()->Assign(Font());
  if (list == fDataList) {
    fDataList->Fill(col->Field());
  } else {
    list->Items()->Assign(col->PickList());
    TField* f = col->Field();
    list->SetItemIndex(f && f->IsNull() ? -1 : list->Items()->IndexOf(Text()));
  }
  list->SetItemHeight(std::max<Integer>(list->ItemHeight(), 11));
  const Integer rows = std::min<Integer>(list->Count(), std::max<Integer>(col->DropDownRows(), 1));
  Integer w = Width();
  vcl::TBitmap measure(1, 1);
  measure.Canvas()->Font()->Assign(Font());
  for (Integer i = 0; i < list->Count(); ++i)
    w = std::max(w, measure.Canvas()->TextWidth(list->Items()->Strings(i)) + 8);
  // Under the cell, or above it where the screen ends below.
  list->HandleNeeded();
  const Integer h = rows * list->ItemHeight() + list->Height() - list->ClientHeight();
  const vcl::TPoint p = ClientToScreen(vcl::TPoint(0, 0));
  Integer top = p.Y + Height();
  if (top + h > vcl::Screen->Height()) top = p.Y - h;
  list->ShowAt(rtl::Bounds(p.X, top, w, h));
  fListVisible = true;
  Invalidate();
  if (CanFocus() && !Focused()) SetFocus();
}

void TZtInplaceEdit::CloseList(bool accept) {
  TZtPopupListbox* list = ActiveList();
  if (!fListVisible || !list) return;
  if (vcl::HWND capture = vcl::GetCapture()) vcl::SendMessage(capture, vcl::WM_CANCELMODE, 0, 0);
  const Integer index = list->ItemIndex();
  if (fPickList) fPickList->HideList();
  if (fDataList) fDataList->HideList();
  fListVisible = false;
  TZtMultiGridCustomColumn* col = fGrid ? fGrid->SelectedColumn() : nullptr;
  if (accept && index >= 0 && col) {
    if (list == fDataList && index < fDataList->Count()) {
      // The chosen record's key goes into the record's key field; the
      // lookup field shows its text.
      TField* key = ZtIeLookupKeyField(col->Field());
      if (key && key->CanModify()) {
        key->DataSet()->Edit();
        key->SetAsVariant(fDataList->KeyOf(index));
        fGrid->SetEditTextModified(false);
        UpdateContents();
        SelectAll();
      }
    } else if (list == fPickList) {
      // An item longer than the column's field holds is refused: taken,
      // the field would keep it cut.
      const String item = list->Items()->Strings(index);
      if (MaxLength() > 0 && item.size() > size_t(MaxLength()))
        throw rtl::Exception(rtl::Format(SZtMultiGridPickItemTooLong, {item}));
    }
    if (list == fPickList && EditCanModify()) {
      // A taken value goes to the record at once (the record is put into
      // editing by EditCanModify).
      InitValue(list->Items()->Strings(index));
      SelectAll();
      fGrid->UpdateText();
      fGrid->UpdateData();
    }
  }
  if (fDataList) fDataList->ClearKeys();
  Invalidate();
}

bool TZtInplaceEdit::ListKeyDown(Word key, vcl::TShiftState shift) {
  const vcl::TShiftState s = ZtGridKeyShift(shift);
  if (fEditStyle == esEllipsis && RollColumn()) {
    if ((key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_END) && s == vcl::TShiftState{vcl::ssAlt}) {
      if (SuggestionsShown()) CloseUp(true);
      if (fGrid) fGrid->EditButtonClick();
      return true;
    }
    if (SuggestionsShown()) {
      if (key == vcl::VK_RETURN || key == vcl::VK_ESCAPE) {
        StopChangeTimer();
        CloseUp(key == vcl::VK_RETURN);
        return true;
      }
      if ((key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_END || key == vcl::VK_PRIOR ||
           key == vcl::VK_NEXT) &&
          s.Empty()) {
        Word k = key;
        vcl::TShiftState keep = shift;
        PopupIfMade()->KeyDown(k, keep);
        return true;
      }
    } else if (key == vcl::VK_ESCAPE) {
      StopChangeTimer();
    }
    return false;
  }
  if (!fListVisible) {
    if ((key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_END) && s == vcl::TShiftState{vcl::ssAlt} &&
        ActiveList()) {
      DropDownList();
      return true;
    }
    return false;
  }
  if ((key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_END) && s == vcl::TShiftState{vcl::ssAlt}) {
    CloseList(true);
    return true;
  }
  if (key == vcl::VK_RETURN) {
    CloseList(true);
    return true;
  }
  if (key == vcl::VK_ESCAPE) {
    CloseList(false);
    return true;
  }
  if (key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_PRIOR || key == vcl::VK_NEXT) {
    TZtPopupListbox* list = ActiveList();
    const Integer n = list->Count();
    if (n == 0) return true;
    Integer i = list->ItemIndex();
    const Integer page = std::max<Integer>(1, fGrid && fGrid->SelectedColumn() ? fGrid->SelectedColumn()->DropDownRows() : 7);
    if (key == vcl::VK_UP) i = std::max<Integer>(i - 1, 0);
    if (key == vcl::VK_DOWN) i = std::min<Integer>(i + 1, n - 1);
    if (key == vcl::VK_PRIOR) i = std::max<Integer>(i - page, 0);
    if (key == vcl::VK_NEXT) i = std::min<Integer>(i + page, n - 1);
    list->SetItemIndex(i);
    return true;
  }
  return false;
}

void TZtInplaceEdit::WndProc(vcl::TMessage& m) {
  switch (m.Msg) {
    case vcl::CM_CANCELMODE:
      // A press in the editor's own list is no reason to close it.
      if (auto* pressed = reinterpret_cast<vcl::TControl*>(m.LParam);
          pressed && ((fPickList && pressed == fPickList) || (fDataList && pressed == fDataList)))
        return;
      break;
    case vcl::WM_GETDLGCODE:
      TZCLEdit::WndProc(m);
      m.Result = (m.Result & ~vcl::LRESULT(vcl::DLGC_WANTALLKEYS)) | vcl::DLGC_WANTARROWS | vcl::DLGC_WANTCHARS;
      return;
    case vcl::CM_CHILDKEY:
      if (reinterpret_cast<vcl::TWinControl*>(m.LParam) == this && SuggestionChildKey(Word(m.WParam))) {
        m.Result = 1;
        return;
      }
      break;
    case vcl::WM_KILLFOCUS: {
      StopChangeTimer();
      const vcl::HWND to = vcl::HWND(m.WParam);
      const bool toList = (fPickList && fPickList->HandleAllocated() && to == fPickList->Handle()) ||
                          (fDataList && fDataList->HandleAllocated() && to == fDataList->Handle());
      if (!toList && fGrid) {
        if (TZtMultiGridCustomColumn* c = fGrid->SelectedColumn()) c->CloseEditorPopup();
        if (fGrid->EditMode() && (!fGrid->HandleAllocated() || to != fGrid->Handle())) {
          fGrid->SetSuspendedEditMode(fGrid->EditMode());
          fGrid->UpdateText();
          if (!fGrid->Options().Contains(goAlwaysShowEditor)) fGrid->HideEditor();
        }
        CloseList(false);
      }
      TZCLEdit::WndProc(m);
      if (fGrid) {
        fGrid->RepaintCurrentRow();
        fGrid->RepaintSelectedRows();
      }
      return;
    }
    default: break;
  }
  TZCLEdit::WndProc(m);
}

void TZtInplaceEdit::Change() {
  TZCLEdit::Change();
  if (!fGrid) return;
  TZtMultiGridCustomColumn* col = fGrid->SelectedColumn();
  if (col) col->EditorTextChanged(this);
  if (!fBlock && col && (col->Complete() || col->Kind() == ckLookup) && Text() != fLastText) {
    if (SuggestionPopup()) {
      // A roll with suggestions lists them instead of completing the text.
      if (!fGrid->InPlaceEditUpdating()) StartSuggestions();
    } else if (fKey == vcl::VK_BACK || fKey == vcl::VK_DELETE) {
      fLastText = Text();
    } else {
      String s = Text();
      if (!s.empty() && col->CompleteText(s)) {
        const Integer l = Integer(Text().size());
        fBlock = true;
        SetText(s);
        SetSelStart(l);
        SetSelLength(Integer(s.size()) - l);
        fBlock = false;
        fLastText = s.substr(0, size_t(l));
      }
    }
  }
  if (!fBlock) fGrid->SetEditText(col, Text());
}

void TZtInplaceEdit::KeyDown(Word& key, vcl::TShiftState shift) {
  fWasCtrlSpace = key == vcl::VK_SPACE && ZtGridKeyShift(shift) == vcl::TShiftState{vcl::ssCtrl};
  fSwallowChar = false;
  if (ListKeyDown(key, shift)) {
    key = 0;
    return;
  }
  // While a date column's calendar is open, its keys walk the calendar;
  // Enter takes the date and Escape leaves it.
  if (TZtMultiGridDateColumn* date = DateColumn(); date && date->PopupVisible()) {
    if (key == vcl::VK_PRIOR || key == vcl::VK_NEXT || key == vcl::VK_LEFT || key == vcl::VK_UP ||
        key == vcl::VK_RIGHT || key == vcl::VK_DOWN || key == vcl::VK_ADD || key == vcl::VK_SUBTRACT) {
      date->PopupWindow()->KeyDown(key, shift);
      key = 0;
      fSwallowChar = true;
      return;
    }
    if (key == vcl::VK_RETURN || key == vcl::VK_ESCAPE) {
      date->ClosePopup(key == vcl::VK_RETURN);
      key = 0;
      fSwallowChar = true;
      return;
    }
  }
  fKey = key;
  if (!fGrid) {
    TZCLEdit::KeyDown(key, shift);
    return;
  }
  if (TZtMultiGridCustomColumn* col = fGrid->SelectedColumn(); col && col->EditorKeyDown(key, shift)) {
    // The key did its work (Space flipped a flag, plus moved a date): its
    // character is no typing.
    fSwallowChar = true;
    return;
  }
  const vcl::TShiftState s = ZtGridKeyShift(shift);
  const Integer len = Integer(Text().size()), start = SelStart(), end = SelStart() + SelLength();
  const bool whole = start == 0 && end == len;
  auto toGrid = [&] {
    fGrid->KeyDown(key, shift);
    key = 0;
  };
  switch (key) {
    case vcl::VK_TAB:
      if (!s.Contains(vcl::ssAlt)) return toGrid();
      break;
    case vcl::VK_ESCAPE:
      if (Modified()) return;
      return toGrid();
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
    case vcl::VK_UP:
    case vcl::VK_DOWN:
      if (key == vcl::VK_DOWN && s == vcl::TShiftState{vcl::ssAlt}) break;
      return toGrid();
    case vcl::VK_HOME:
      if (fGrid->Options().Contains(goAlwaysShowEditor) && (s.Contains(vcl::ssCtrl) || (start == 0 && (end == 0 || end == len))))
        return toGrid();
      break;
    case vcl::VK_END:
      if (fGrid->Options().Contains(goAlwaysShowEditor) && (s.Contains(vcl::ssCtrl) || ((start == 0 || end == start) && end == len)))
        return toGrid();
      break;
    case vcl::VK_LEFT:
      if (whole && len > 0) {
        SetSelStart(0);
        SetSelLength(0);
        key = 0;
        return;
      }
      break;
    case vcl::VK_RIGHT:
      if (whole && len > 0) {
        SetSelStart(len);
        SetSelLength(0);
        key = 0;
        return;
      }
      break;
    case vcl::VK_INSERT:
      if (s == vcl::TShiftState{vcl::ssAlt} && !fGrid->CanEditModify()) {
        key = 0;
        return;
      }
      if (!s.Empty()) return toGrid();
      break;
    case vcl::VK_DELETE:
      if (s.Empty()) {
        if (!fGrid->CanEditModify()) key = 0;
        break;
      }
      return toGrid();
    case u'C':
      if (s == vcl::TShiftState{vcl::ssCtrl} && fGrid->SelectedRows()->Count() > 0) return toGrid();
      break;
    default: break;
  }
  if (key == 0) return;
  TZCLEdit::KeyDown(key, shift);
}

void TZtInplaceEdit::KeyPress(rtl::Char& key) {
  if ((fWasCtrlSpace && key == u' ') || fSwallowChar) {
    fWasCtrlSpace = false;
    fSwallowChar = false;
    key = 0;
    return;
  }
  if (fListVisible && ActiveList() && key >= 32) {
    ActiveList()->KeyPress(key);
    key = 0;
    return;
  }
  if (!fGrid) {
    TZCLEdit::KeyPress(key);
    return;
  }
  CorrectNumericKey(key);
  if (DateKeyPress(key) || key == 0) return;
  if (key >= 32 && (!fGrid->CanEditAcceptKey(key) || (fDecimalPlaces > 0 && !IsKeyValid(key)))) {
    key = 0;
    vcl::MessageBeep(0);
    return;
  }
  switch (key) {
    case 1:
    case 9: key = 0; return;
    case 13:
      if (SelStart() == 0 && SelLength() == Integer(Text().size()))
        Deselect();
      else
        SelectAll();
      key = 0;
      return;
    case 27:
      UpdateContents();
      SelectAll();
      key = 0;
      return;
    default:
      if ((key == 8 || key == 22 || key == 24 || key >= 32) && !fGrid->CanEditModify()) {
        key = 0;
        return;
      }
      break;
  }
  TZCLEdit::KeyPress(key);
}

void TZtInplaceEdit::KeyUp(Word& key, vcl::TShiftState shift) {
  TZCLEdit::KeyUp(key, shift);
}

void TZtInplaceEdit::DblClick() {
  if (fGrid) fGrid->DblClick();
}

}  // namespace zt::mg
