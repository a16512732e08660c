#include "zt/zcl/uZCLComboBox.h"

#include <algorithm>

#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

// [SECTION] construction, values ----------------------------------------------------------------

TZCLCustComboBox::TZCLCustComboBox(TComponent* owner) : TCustomComboBox(owner) {
  fControlStyle.Include(csReplicatable);
  fValues = new rtl::TStringList;
  fValues->SetOnChange(rtl::MethodOf<&TZCLCustComboBox::ValuesChanged>(this));
  SetStyle(csDropDown);
  fOrigComboBoxStyle = csDropDown;
}

TZCLCustComboBox::~TZCLCustComboBox() {
  rtl::FreeObject(fValues);
  fValues = nullptr;
  delete fDataLink;
  fDataLink = nullptr;
}

void TZCLCustComboBox::SetValues(rtl::TStrings* value) { fValues->Assign(value); }

void TZCLCustComboBox::ValuesChanged(rtl::TObject*) {
  if (EnableValues() && Bound()) DataChange();
}

void TZCLCustComboBox::SetItems(rtl::TStrings* value) {
  TCustomComboBox::SetItems(value);
  DataChange();
}

void TZCLCustComboBox::SortItems() {
  rtl::TStringList sorted;
  sorted.Assign(Items());
  sorted.Sort();
  Items()->BeginUpdate();
  Items()->Clear();
  for (Integer i = 0; i < sorted.Count(); ++i) Items()->AddObject(sorted.Strings(i), sorted.Objects(i));
  Items()->EndUpdate();
}

// [SECTION] data link ---------------------------------------------------------------------------

void TZCLCustComboBox::EnsureDataLink() {
  if (fDataLink) return;
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLCustComboBox::LinkDataChange>(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLCustComboBox::LinkUpdateData>(this);
  fDataLink->OnEditingChange = rtl::MethodOf<&TZCLCustComboBox::LinkEditingChange>(this);
}

bool TZCLCustComboBox::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }

String TZCLCustComboBox::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

void TZCLCustComboBox::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
}

TDataSource* TZCLCustComboBox::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustComboBox::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

TField* TZCLCustComboBox::Field() const { return Bound() ? fDataLink->Field() : nullptr; }

bool TZCLCustComboBox::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustComboBox::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

void TZCLCustComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLCustComboBox::ChangeName(StringView newName) {
  const bool followName = TComponentHelper::IsDefaultCaption(this, fDataLink, Text());
  TCustomComboBox::ChangeName(newName);
  if (followName) SetText(newName);
}

void TZCLCustComboBox::Loaded() {
  TCustomComboBox::Loaded();
  TComponentHelper::SetDataLinkReadOnly(fDataLink, fReadOnly);
}

String TZCLCustComboBox::GetComboText() {
  const TComboBoxStyle style = Style();
  if ((style == csDropDown || style == csSimple) && !EnableValues()) return Text();
  const Integer i = ItemIndex();
  if (i < 0 || (EnableValues() && i >= fValues->Count())) return String();
  return EnableValues() ? fValues->Strings(i) : Items()->Strings(i);
}

void TZCLCustComboBox::SetComboText(StringView value, bool force) {
  if (!force && value == GetComboText()) return;
  const TComboBoxStyle style = Style();
  if (style != csDropDown) {
    const bool redraw = style != csSimple && HandleAllocated();
    if (redraw) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
    Integer i = -1;
    try {
      if (!force && !value.empty()) i = EnableValues() ? fValues->IndexOf(String(value)) : Items()->IndexOf(String(value));
      if (i >= Items()->Count()) i = -1;
      SetItemIndex(i);
    } catch (...) {
      if (redraw) {
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
        Invalidate();
      }
      throw;
    }
    if (redraw) {
      SendMessage(Handle(), WM_SETREDRAW, 1, 0);
      Invalidate();
    }
    if (i >= 0) return;
  }
  if (style == csDropDown || style == csSimple) {
    SetText(value);
    SetItemIndex(value.empty() ? -1 : Items()->IndexOf(String(value)));
  }
}

void TZCLCustComboBox::DataChange() {
  if (Style() != csSimple && DroppedDown()) return;
  if (Bound() && fDataLink->Field()) {
    if (TComponentHelper::DataLinkAccessible(fDataLink)) {
      if (Style() != fOrigComboBoxStyle) SetStyle(fOrigComboBoxStyle);
      SetComboText(fDataLink->Field()->Text(), false);
    } else {
      if (Style() == csDropDownList) {
        fDataProtectionChangingStyle = true;
        try {
          SetStyle(csDropDown);
        } catch (...) {
          fDataProtectionChangingStyle = false;
          throw;
        }
        fDataProtectionChangingStyle = false;
      }
      SetComboText(SZCLComboBoxProtectedText, true);
    }
    return;
  }
  if (Style() != fOrigComboBoxStyle) SetStyle(fOrigComboBoxStyle);
  if (!ComponentState().Contains(csDesigning)) {
    SetComboText(u"", false);
  } else if (ItemIndex() < 0) {
    SetText(Name());
  } else {
    SetComboText(EnableValues() && ItemIndex() < fValues->Count() ? fValues->Strings(ItemIndex())
                                                                   : Items()->Strings(ItemIndex()),
                 false);
  }
}

void TZCLCustComboBox::UpdateData() {
  if (Bound() && fDataLink->Field()) fDataLink->Field()->SetText(GetComboText());
}

void TZCLCustComboBox::EditingChange() { SetEditReadOnly(); }

void TZCLCustComboBox::SetEditReadOnly() {
  if (!Bound()) return;
  if ((Style() == csDropDown || Style() == csSimple) && Edit() && Edit()->HandleAllocated())
    Edit()->Perform(EM_SETREADONLY, fDataLink->Editing() ? 0 : 1);
}

void TZCLCustComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  SetEditReadOnly();
  if (fReadOnly && Edit()) Edit()->Perform(EM_SETREADONLY, 1);
}

// [SECTION] read-only state ---------------------------------------------------------------------

bool TZCLCustComboBox::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(fDataLink, fReadOnly); }

void TZCLCustComboBox::SetReadOnly(bool value) {
  fBaseReadOnly = value;
  fReadOnly = value || !TComponentHelper::DataLinkAccessible(fDataLink);
  if (Edit() && Edit()->HandleAllocated()) Edit()->Perform(EM_SETREADONLY, fReadOnly ? 1 : 0);
  SetColor(fReadOnly ? cl3DLight : clWindow);
  SetEnabled(!fReadOnly);
  SetTabStop(!fReadOnly);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, fReadOnly);
}

void TZCLCustComboBox::SetEnabled(bool value) { TCustomComboBox::SetEnabled(value); }

void TZCLCustComboBox::SetStyle(TComboBoxStyle value) {
  if (value == csSimple && Bound() && fDataLink->DataSourceFixed())
    throw rtl::Exception(String(SZCLComboBoxInCtrlGrid));
  TCustomComboBox::SetStyle(value);
  if (!fDataProtectionChangingStyle) fOrigComboBoxStyle = value;
}

// [SECTION] user changes ------------------------------------------------------------------------

void TZCLCustComboBox::DoValueChanged() {
  if (OnValueChanged) OnValueChanged(this);
}

void TZCLCustComboBox::SetItemIndex(Integer value) {
  TCustomComboBox::SetItemIndex(value);
  DoValueChanged();
}

void TZCLCustComboBox::Change() {
  const bool bound = Bound();
  if (bound) fDataLink->Edit();
  TCustomComboBox::Change();
  if (bound) fDataLink->Modified();
  DoValueChanged();
}

void TZCLCustComboBox::Click() {
  const bool bound = Bound();
  if (bound) fDataLink->Edit();
  TCustomComboBox::Click();
  if (bound && fDataLink->Editing()) {
    fDataLink->Modified();
    fDataLink->UpdateRecord();
  }
}

void TZCLCustComboBox::KeyDown(Word& key, vcl::TShiftState shift) {
  TCustomComboBox::KeyDown(key, shift);
  if (Bound() && (key == VK_BACK || (key >= 32 && key <= 255)) && !fDataLink->Edit() &&
      (key == VK_UP || key == VK_DOWN))
    key = 0;
}

bool TZCLCustComboBox::SelectItem(const String& text) {
  if (text.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  const Integer idx = Items()->Count() ? Integer(SendMessage(Handle(), CB_FINDSTRING, WPARAM(-1), LPARAM(text.c_str())))
                                       : -1;
  if (idx < 0) return false;
  const String item = Items()->Strings(idx);
  if (AutoCloseUp() && rtl::SameText(item, text) && item.size() == text.size()) SetDroppedDown(false);
  const Integer former = ItemIndex();
  if (Style() == csDropDown || Style() == csSimple) {
    SetItemIndex(idx);
    // The typed part in the item's own letter case, the rest selected.
    SetText(item);
    SetSelStart(Integer(text.size()));
    SetSelLength(Integer(item.size() - std::min(item.size(), text.size())));
  } else {
    SetItemIndex(idx);
    fFilter = text;
  }
  if (idx != former) {
    Click();
    Select();
  }
  return true;
}

void TZCLCustComboBox::CorrectCaseKeyPress(rtl::Char& key) {
  if (!AutoComplete()) return;
  const bool hasEdit = Style() == csDropDown || Style() == csSimple;
  if (hasEdit) {
    fFilter = Text();
  } else {
    const Cardinal now = GetTickCount();
    if (now - fLastTime >= AutoCompleteDelay()) fFilter.clear();
    fLastTime = now;
  }
  switch (key) {
    case u'\x1B':
      return;
    case u'\t':
      if (AutoDropDown() && DroppedDown()) SetDroppedDown(false);
      return;
    case u'\b': {
      if (hasEdit && SelLength() > 0) {
        String t = Text();
        t.erase(size_t(SelStart()), size_t(SelLength()));
        const Integer at = SelStart();
        SetText(t);
        SetSelStart(at);
        fFilter = t;
      } else if (hasEdit && !Text().empty() && SelStart() > 0) {
        String t = Text();
        const Integer at = SelStart() - 1;
        t.erase(size_t(at), 1);
        SetText(t);
        SetSelStart(at);
        fFilter = t;
      } else if (!fFilter.empty()) {
        fFilter.pop_back();
      }
      key = 0;
      Change();
      return;
    }
    default:
      break;
  }
  if (AutoDropDown() && !DroppedDown()) SetDroppedDown(true);
  String search;
  const Integer s = hasEdit ? SelStart() : 0;
  const Integer e = hasEdit ? SelStart() + SelLength() : 0;
  if (hasEdit && s < Integer(fFilter.size()))
    search = fFilter.substr(0, size_t(s)) + key + (size_t(e) < fFilter.size() ? fFilter.substr(size_t(e)) : String());
  else
    search = fFilter + key;
  if (SelectItem(search)) key = 0;
}

void TZCLCustComboBox::KeyPress(rtl::Char& key) {
  if (fCorrectCaseByList) {
    CorrectCaseKeyPress(key);
    if (key != 0 && OnKeyPress) OnKeyPress(this, key);
  } else {
    TCustomComboBox::KeyPress(key);
  }
  if (!Bound()) return;
  if (key >= 32 && fDataLink->Field() && !fDataLink->Field()->IsValidChar(key)) {
    MessageBeep(0);
    key = 0;
  }
  switch (key) {
    case u'\b':
    case 22:
    case 24:
      if (!fDataLink->Edit()) key = 0;
      break;
    case u'\x1B':
      fDataLink->Reset();
      SelectAll();
      break;
    default:
      if (key >= 32 && !fDataLink->Edit()) key = 0;
      break;
  }
  if (fDataLink->Editing()) {
    fDataLink->Modified();
    fDataLink->UpdateRecord();
  }
}

void TZCLCustComboBox::DropDown() {
  TCustomComboBox::DropDown();
  Integer width = fDroppedWidth;
  if (width == -1) {
    width = 0;
    for (Integer i = 0; i < Items()->Count(); ++i) width = std::max(width, Canvas()->TextWidth(Items()->Strings(i)));
    width += GetSystemMetrics(SM_CYVTHUMB);
    if (Items()->Count() > DropDownCount()) width += GetSystemMetrics(SM_CXVSCROLL);
  }
  if (HandleAllocated()) SendMessage(Handle(), CB_SETDROPPEDWIDTH, WPARAM(std::max(width, Width())), 0);
}

// [SECTION] clipboard and messages --------------------------------------------------------------

void TZCLCustComboBox::BeforeCut() {
  if (ReadOnly() || (Style() != csDropDown && Style() != csSimple)) rtl::Abort();
}
void TZCLCustComboBox::BeforePaste() { BeforeCut(); }
void TZCLCustComboBox::BeforeUndo() { BeforeCut(); }
void TZCLCustComboBox::BeforeClear() { BeforeCut(); }

void TZCLCustComboBox::Clipboard(TClip kind) {
  try {
    switch (kind) {
      case TClip::Cut: BeforeCut(); break;
      case TClip::Paste: BeforePaste(); break;
      case TClip::Undo: BeforeUndo(); break;
      case TClip::Clear: BeforeClear(); break;
    }
  } catch (const rtl::EAbort&) {
    return;
  }
  const String text = Text();
  try {
    if (!Bound()) {
      AfterUnboundClipboardChange();
    } else if (fDataLink->Edit()) {
      switch (kind) {
        case TClip::Cut: AfterCut(); break;
        case TClip::Paste: AfterPaste(); break;
        case TClip::Undo: AfterUndo(); break;
        case TClip::Clear: AfterClear(); break;
      }
    }
  } catch (const rtl::Exception&) {
    SetText(text);
    SelectAll();
    if (CanFocus()) SetFocus();
    AfterClipboardFailure();
  }
}

void TZCLCustComboBox::ComboWndProc(vcl::TMessage& message, HWND child, const TWndMethod& proc) {
  if (Bound() && !ComponentState().Contains(csDesigning) && Style() == csSimple && message.Msg == WM_LBUTTONDOWN &&
      (!Edit() || child != Edit()->Handle()) && !fDataLink->Edit())
    return;
  // The edit's own clipboard messages are asked first: a read-only box
  // drops them before the text changes.
  const UINT msg = message.Msg;
  const bool clip = msg == WM_CUT || msg == WM_PASTE || msg == WM_CLEAR || msg == WM_UNDO;
  if (clip) {
    bool refused = false;
    try {
      if (msg == WM_CUT) BeforeCut();
      else if (msg == WM_PASTE) BeforePaste();
      else if (msg == WM_UNDO) BeforeUndo();
      else BeforeClear();
    } catch (const rtl::EAbort&) {
      refused = true;
    }
    if (refused) return;
  }
  TCustomComboBox::ComboWndProc(message, child, proc);
  if (clip && HandleAllocated()) SendMessage(Handle(), msg, 0, 0);
}

void TZCLCustComboBox::CMExit(vcl::TMessage& message) {
  if (Bound()) {
    TDataSet* ds = fDataLink->DataSet();
    const TDataSetState state = ds ? ds->State() : dsInactive;
    if ((state == dsEdit || state == dsInsert || state == dsSetKey) && !ReadOnly()) {
      try {
        fDataLink->UpdateRecord();
      } catch (const rtl::EAbort&) {
      } catch (...) {
        SelectAll();
        if (CanFocus()) SetFocus();
        throw;
      }
    }
  }
  TCustomComboBox::WndProc(message);
}

void TZCLCustComboBox::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_CUT: Clipboard(TClip::Cut); return;
    case WM_PASTE: Clipboard(TClip::Paste); return;
    case WM_UNDO: Clipboard(TClip::Undo); return;
    case WM_CLEAR: Clipboard(TClip::Clear); return;
    case CM_GETDATALINK:
      message.Result = Bound() ? LRESULT(static_cast<TDataLink*>(fDataLink)) : 0;
      return;
    case CM_EXIT: CMExit(message); return;
    default: break;
  }
  if (Bound() && !ComponentState().Contains(csDesigning)) {
    if (message.Msg == WM_COMMAND && HiWord(message.WParam) == CBN_SELCHANGE && !fDataLink->Edit()) {
      if (Style() != csSimple && HandleAllocated()) PostMessage(Handle(), CB_SHOWDROPDOWN, 0, 0);
      return;
    }
    if (message.Msg == CB_SHOWDROPDOWN) {
      if (message.WParam != 0) fDataLink->Edit();
      else if (!fDataLink->Editing()) DataChange();
    }
  }
  TCustomComboBox::WndProc(message);
  switch (message.Msg) {
    case CM_ENTER:
      if (Bound() && fDataLink->CanModify() && Edit() && Edit()->HandleAllocated() && !fReadOnly)
        Edit()->Perform(EM_SETREADONLY, 0);
      break;
    case WM_SETFOCUS:
      if (TStyleManager::IsCustomStyleActive()) Invalidate();
      break;
    default:
      break;
  }
}

TZCLComboBox::TZCLComboBox(TComponent* owner) : TZCLCustComboBox(owner) { SetDropDownCount(30); }

// [SECTION] style hook --------------------------------------------------------------------------

namespace {

TColor ComboNamedColor(const char16_t* name, TColor fallback) {
  if (auto styles = ContextQuery<IZtVeltoStyleManagerACe>(ZtTopContext().get())) {
    try {
      return styles->GetVELTOColor(name);
    } catch (const rtl::Exception&) {
    }
  }
  return fallback;
}

}  // namespace

TZCLCustComboBoxStyleHook::TZCLCustComboBoxStyleHook(TWinControl* control) : TComboBoxStyleHook(control) {
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control); combo && combo->Style() == csSimple)
    OverrideEraseBkgnd = true;
  UpdateColors();
  if (TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive())
    if (auto registry = ContextQuery<IZtImageListACe>(ZtTopContext().get()))
      fButtonImageList = registry->GetImageList(u"ComponentImages");
}

void TZCLCustComboBoxStyleHook::UpdateColors() {
  TCustomStyleServices* style = StyleServices();
  const bool enabled = Control()->Enabled();
  Brush()->SetColor(style->GetStyleColor(enabled ? scComboBox : scComboBoxDisabled));
  SetFontColor(style->GetStyleFontColor(enabled ? sfComboBoxItemNormal : sfComboBoxItemDisabled));
}

TRect TZCLCustComboBoxStyleHook::ButtonRect() {
  TRect r = Control()->ClientRect();
  r.Inflate(-2, -2);
  if (Control()->UseRightToLeftAlignment()) r.Right = r.Left + 18;
  else r.Left = r.Right - 15;
  return r;
}

Integer TZCLCustComboBoxStyleHook::ButtonImageIndex() {
  if (!Control() || !Control()->Visible()) return 2;
  Integer index = !Control()->Enabled() ? 0 : fMouseInControl ? 4 : 2;
  if (Focused()) ++index;
  return index;
}

void TZCLCustComboBoxStyleHook::PaintBorder(TCanvas* canvas) {
  if (!TStyleManager::Enabled()) return;
  const TRect r = Control()->ClientRect();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FrameRect(r);
  canvas->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  auto* combo = dynamic_cast<TZCLCustComboBox*>(Control());
  const char16_t* fill = u"qcl_EditBackEnabled";
  const char16_t* frame = u"qcl_EditFrameUnfocused";
  if (!Control()->Enabled() || (combo && combo->ReadOnly())) {
    fill = u"qcl_EditBackDisabled";
    frame = u"qcl_EditFrameDisabled";
  } else if (Focused()) {
    fill = u"qcl_EditBackFocused";
    frame = u"qcl_ControlBasicColorFull";
  }
  canvas->Brush()->SetColor(ComboNamedColor(fill, clWindow));
  canvas->Pen()->SetColor(ComboNamedColor(frame, clGray));
  canvas->RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, 2, 2);
  auto* plain = dynamic_cast<TCustomComboBox*>(Control());
  if (fButtonImageList && TStyleManager::IsCustomStyleActive() && plain && plain->Style() != csSimple) {
    const TRect button = ButtonRect();
    fButtonImageList->Draw(canvas, button.Left, button.Top, ButtonImageIndex(), true);
  }
}

void TZCLCustComboBoxStyleHook::Paint(TCanvas* canvas) {
  HDC dc = canvas->Handle();
  Integer saved = SaveDC(dc);
  PaintBorder(canvas);
  RestoreDC(dc, saved);
  auto* combo = dynamic_cast<TCustomComboBox*>(Control());
  if (!combo || combo->Style() == csSimple) return;
  // An inner edit paints its own text.
  if (combo->Edit() && combo->Edit()->HandleAllocated() && IsWindowVisible(combo->Edit()->Handle())) return;
  if (combo->ItemIndex() < 0) return;
  TRect r = Control()->ClientRect();
  r.Inflate(-3, -3);
  const TRect button = ButtonRect();
  if (Control()->UseRightToLeftAlignment()) r.Left = button.Right;
  else r.Right = button.Left;
  saved = SaveDC(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  DrawItem(canvas, r, combo->Items()->Strings(combo->ItemIndex()));
  RestoreDC(dc, saved);
}

void TZCLCustComboBoxStyleHook::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
      UpdateColors();
      break;
    case WM_MOUSEMOVE: {
      TComboBoxStyleHook::WndProc(message);
      const TPoint p(rtl::SmallInt(LoWord(NativeUInt(message.LParam))), rtl::SmallInt(HiWord(NativeUInt(message.LParam))));
      const bool on = ButtonRect().Contains(p);
      if (on != fMouseOnButton) {
        fMouseOnButton = on;
        Invalidate();
      }
      return;
    }
    case WM_COMMAND:
    case CN_COMMAND: {
      const Word code = HiWord(message.WParam);
      if (code == CBN_SELCHANGE || code == CBN_DROPDOWN || code == CBN_CLOSEUP || code == CBN_SELENDOK ||
          code == CBN_SELENDCANCEL) {
        fMouseOnButton = false;
        Invalidate();
      }
      break;
    }
    default:
      break;
  }
  TComboBoxStyleHook::WndProc(message);
}

void TZCLCustComboBoxStyleHook::MouseLeave() {
  TComboBoxStyleHook::MouseLeave();
  auto* combo = dynamic_cast<TCustomComboBox*>(Control());
  if ((!combo || !combo->DroppedDown()) && fMouseOnButton) {
    fMouseOnButton = false;
    Invalidate();
  }
}

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeZCLComboBox() {
  TStyleManager::RegisterStyleHook(TZCLComboBox::StaticClass(),
                                   StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
  // The text only when it is the box's own; the chosen item only while
  // unbound (a bound box shows its field); the values only when there are
  // any. The items come before the text (the platform's table), the chosen
  // item after it.
  rtl::RegisterPublishedClass<TZCLComboBox, TCustomComboBox>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Stored([](TZCLComboBox* c) { return TComponentHelper::HasOwnCaption(c, c->DataLink(), c->Text()); })
      .Property(u"AutoComplete", &TZCLComboBox::AutoComplete, &TZCLComboBox::SetAutoComplete)
      .Default(true)
      .Property(u"AutoDropDown", &TZCLComboBox::AutoDropDown, &TZCLComboBox::SetAutoDropDown)
      .Default(false)
      .Property(u"AutoCloseUp", &TZCLComboBox::AutoCloseUp, &TZCLComboBox::SetAutoCloseUp)
      .Default(false)
      .Property(u"CharCase", &TZCLComboBox::CharCase, &TZCLComboBox::SetCharCase)
      .Default(ecNormal)
      .Property(u"DropDownCount", &TZCLComboBox::DropDownCount, &TZCLComboBox::SetDropDownCount)
      .Default(30)
      .Property(u"ItemHeight", &TZCLComboBox::ItemHeight, &TZCLComboBox::SetItemHeight)
      .Property(u"ItemIndex", &TZCLComboBox::ItemIndex, &TZCLComboBox::SetItemIndex)
      .Stored([](TZCLComboBox* c) {
        // -1 too when the text names an item: reading the text would
        // choose that item.
        if (c->Bound()) return false;
        if (c->ItemIndex() != -1) return true;
        for (Integer i = 0; i < c->Items()->Count(); ++i)
          if (rtl::SameText(c->Items()->Strings(i), c->Text())) return true;
        return false;
      })
      .Property(u"MaxLength", &TZCLComboBox::MaxLength, &TZCLComboBox::SetMaxLength)
      .Default(0)
      .Property(u"ReadOnly", &TZCLComboBox::ReadOnly, &TZCLComboBox::SetReadOnly)
      .Default(false)
      .Property(u"Values", &TZCLComboBox::Values, &TZCLComboBox::SetValues)
      .Stored(&TZCLComboBox::EnableValues)
      .Property(u"DroppedWidth", &TZCLComboBox::DroppedWidth, &TZCLComboBox::SetDroppedWidth)
      .Default(-1)
      .Property(u"CorrectCaseByList", &TZCLComboBox::CorrectCaseByList, &TZCLComboBox::SetCorrectCaseByList)
      .Default(false)
      .Property(u"DataField", &TZCLComboBox::DataField, &TZCLComboBox::SetDataField)
      .Property(u"DataSource", &TZCLComboBox::DataSource, &TZCLComboBox::SetDataSource);
  RegisterClass(TZCLComboBox::StaticClass());
}

void FinalizeZCLComboBox() {
  UnRegisterClass(TZCLComboBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLComboBox));
  TStyleManager::UnRegisterStyleHook(TZCLComboBox::StaticClass(),
                                     StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
}

}  // namespace zt
