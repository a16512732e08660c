#include "zt/zcl/uZCLCustComboButton.h"

#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZCLMultiAction.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

using namespace vcl;

// [SECTION] the button ------------------------------------------------------------------------------------

TZCLCustComboButton::TZCLCustComboButton(TComponent* owner)
    : TZCLCustButton(owner), fItems(std::make_unique<rtl::TStringList>()) {
  fItems->SetOnChange(rtl::MethodOf<&TZCLCustComboButton::ItemsChanged>(this));
  fControlStyle.Include(csOpaque);
  fControlStyle.Include(csReplicatable);
  SetTabStop(true);
  fPopup = new TZCLPopupMenu(this);
}

TZCLCustComboButton::~TZCLCustComboButton() {
  fItems->SetOnChange(nullptr);
  fItems.reset();
}

void TZCLCustComboButton::SetItems(rtl::TStrings* value) { fItems->Assign(value); }

void TZCLCustComboButton::SetForcedMenu(bool value) {
  if (fForcedMenu == value) return;
  fForcedMenu = value;
  Invalidate();
}

void TZCLCustComboButton::SetSubItemsDelimiter(StringView value) {
  if (fSubItemsDelimiter == value) return;
  fSubItemsDelimiter = String(value);
  RebuildPopup();
}

void TZCLCustComboButton::SetPopupWidth(Integer value) {
  fPopupWidth = value;
  Invalidate();
}

bool TZCLCustComboButton::HasDropDown() const { return fItems->Count() > 1 || fForcedMenu; }

Integer TZCLCustComboButton::GetCaptionRight() {
  return TZCLCustButton::GetCaptionRight() - (HasDropDown() ? fPopupWidth : 0);
}

Integer TZCLCustComboButton::GetOptimalWidth() {
  return TZCLCustButton::GetOptimalWidth() + (HasDropDown() ? fPopupWidth : 0);
}

void TZCLCustComboButton::ItemsChanged(rtl::TObject*) {
  RebuildPopup();
  Invalidate();
}

void TZCLCustComboButton::RebuildPopup() {
  TMenuItem* root = fPopup->Items();
  root->Clear();
  for (Integer i = 0; i < fItems->Count(); ++i) {
    TMenuItem* parent = root;
    String caption = fItems->Strings(i);
    if (!fSubItemsDelimiter.empty()) {
      // Every token but the last names a sub-menu of the level above.
      String rest = caption;
      String token = ZRLToken::GetToken(rest, fSubItemsDelimiter);
      while (!rest.empty()) {
        TMenuItem* sub = parent->Find(token);
        if (!sub) {
          sub = new TMenuItem(fPopup);
          sub->SetCaption(token);
          parent->Add(sub);
        }
        parent = sub;
        token = ZRLToken::GetToken(rest, fSubItemsDelimiter);
      }
      caption = token;
    }
    auto* leaf = new TMenuItem(fPopup);
    leaf->SetCaption(caption);
    leaf->SetTag(i);
    PrepareMenuItem(leaf);
    leaf->OnClick = rtl::MethodOf<&TZCLCustComboButton::MenuItemClick>(this);
    parent->Add(leaf);
  }
}

void TZCLCustComboButton::PrepareMenuItem(TMenuItem* item) {
  ZT_ASSERT(item != nullptr);
  auto* multi = dynamic_cast<TZCLCustMultiAction*>(Action());
  if (!multi) return;
  const Integer index = Integer(item->Tag());
  TZCLShortCutList* list = multi->ExtendedShortCuts();
  if (index >= 0 && index < list->Count() && !list->Strings(index).empty()) item->SetShortCut(list->GetShortCuts(index));
}

void TZCLCustComboButton::MenuItemClick(rtl::TObject* sender) {
  DoItemClick(this, Integer(static_cast<TMenuItem*>(sender)->Tag()));
}

void TZCLCustComboButton::DoItemClick(rtl::TObject* sender, Integer index) {
  // The button's own handler first; else the linked action runs.
  if (OnClick) OnClick(sender, index);
  else if (TBasicAction* action = Action(); action && !ComponentState().Contains(csDesigning)) action->Execute();
}

void TZCLCustComboButton::Click() {
  // The part under the mouse counts only while the mouse is over the button
  // (a key presses the main part).
  if ((fPopupOnly || (fMouseInControl && fMouseButtonPart == mbpPopup)) && HasDropDown()) {
    ShowDropDown();
    return;
  }
  DoItemClick(this, 0);
}

void TZCLCustComboButton::ShowDropDown() {
  if (auto* action = dynamic_cast<TZCLAction*>(Action())) {
    action->Update();
    if (!action->Enabled()) return;
  }
  if (!Enabled()) return;
  TMenuItem* root = fPopup->Items();
  if (!fForcedMenu && root->Count() > 0) root->Items(0)->SetDefault(true);
  if (OnPopup) OnPopup(this);
  if (fDoNotPopupMenu) return;
  const TPoint at = ClientOrigin();
  fPopup->SetPopupComponent(this);
  fPopup->Popup(at.X, at.Y + Height());
}

void TZCLCustComboButton::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_DOWN && shift == TShiftState{ssAlt}) {
    key = 0;
    ShowDropDown();
    return;
  }
  TZCLCustButton::KeyDown(key, shift);
}

void TZCLCustComboButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  fMouseInControl = true;
  TZCLCustComboButton::MouseMove(shift, x, y);
  TZCLCustButton::MouseDown(button, shift, x, y);
}

void TZCLCustComboButton::MouseMove(TShiftState shift, Integer x, Integer y) {
  TZCLCustButton::MouseMove(shift, x, y);
  if (!fMouseInControl) return;
  const TMouseButtonPart part = x >= Width() - fPopupWidth && HasDropDown() ? mbpPopup : mbpMain;
  if (part == fMouseButtonPart) return;
  fMouseButtonPart = part;
  Repaint();
}

void TZCLCustComboButton::CMMouseEnter(TMessage& m) {
  TZCLCustButton::CMMouseEnter(m);
  if (ComponentState().Contains(csDesigning) || fMouseInControl) return;
  fMouseInControl = true;
  Repaint();
}

void TZCLCustComboButton::CMMouseLeave(TMessage&) {
  if (!fMouseInControl) return;
  fMouseInControl = false;
  Repaint();
}

void TZCLCustComboButton::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
  if (!checkDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!checkDefaults || Hint().empty()) SetHint(action->Hint());
  if (!checkDefaults || Visible()) SetVisible(action->Visible());
  auto* multi = dynamic_cast<TZCLCustMultiAction*>(sender);
  if (!multi) return;
  fSubItemsDelimiter = multi->SubItemsDelimiter();
  fItems->Assign(multi->Items());
  if (!checkDefaults || !OnClick) OnClick = multi->OnExecuteItem;
  OnPopup = multi->OnPopup;
  SetHint(multi->ControlHint());
}

void TZCLCustComboButton::RegisterMessages() {
  RegisterMessageHandlers<TZCLCustComboButton, TZCLCustButton>()
      .Handler(CM_MOUSEENTER, &TZCLCustComboButton::CMMouseEnter)
      .Handler(CM_MOUSELEAVE, &TZCLCustComboButton::CMMouseLeave);
}

// [SECTION] the arrow ----------------------------------------------------------------------------------------

void DrawComboButtonArrow(TCanvas* canvas, Integer cx, Integer cy) {
  for (Integer k = 3; k >= 0; --k) {
    canvas->MoveTo(cx - k, cy - k);
    canvas->LineTo(cx + k + 1, cy - k);
  }
}

void TZCLCustComboButtonStyleHook::Paint(TCanvas* canvas) {
  TZCLButtonStyleHook::Paint(canvas);
  auto* button = dynamic_cast<TZCLCustComboButton*>(Control());
  if (!button || !button->HasDropDown() || (ButtonStyle() & BS_TYPEMASK) == BS_COMMANDLINK) return;
  const Integer w = button->PopupWidth();
  canvas->Pen()->SetColor(button->Enabled() ? button->Font()->Color() : clGrayText);
  if (StyleActive()) {
    TColor color;
    const TThemedElementDetails details =
        StyleServices()->GetElementDetails(button->Enabled() ? tbPushButtonNormal : tbPushButtonDisabled);
    if (StyleServices()->GetElementColor(details, ecTextColor, color) && color != clNone)
      canvas->Pen()->SetColor(color);
  }
  // A line parts the drop-down part off the caption.
  canvas->MoveTo(button->Width() - w, 4);
  canvas->LineTo(button->Width() - w, button->Height() - 4);
  DrawComboButtonArrow(canvas, button->Width() - (w - 1) / 2 - 1, button->Height() / 2 + 1);
}

}  // namespace zt
