/*
 * Shows a modal dialog with one radio button for each non-empty text and returns the chosen text's
 * index in the caller's list, or -1 when the choice is not confirmed. The constructor builds the
 * controls in code; ZtChoiceDialog then fills, sizes and centres the form before running it. The
 * hints live in a string list owned by the form, and a click on a radio button shows the hint at
 * that button's position. Sizes are worked out step by step from the current heights and widths,
 * so the order of those steps matters.
 */
#include "zt/zcl/fChoice.h"

#include <cmath>
#include <memory>

#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtRadioGroup.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uFunc.h"

namespace zt {

using namespace vcl;

namespace {

// The form owns the panel and frees it, while the parent only determines where it appears. The
// caption is cleared after the name is set, because a new VCL control takes its name as its
// caption.
TZCLPanel* ChoicePanel(TChoiceDialogForm* form, TWinControl* parent, const char16_t* name, TAlign align) {
  auto* panel = new TZCLPanel(form);
  panel->SetName(name);
  panel->SetCaption(u"");
  panel->SetBevelOuter(bvNone);
  panel->SetAlign(align);
  panel->SetParent(parent);
  return panel;
}

// Buttons are 75 wide: OK at 6 ends at 81 and Storno at 87 ends at 162, inside the 168 of
// pnButtons.
TZCLButton* ChoiceButton(TChoiceDialogForm* form, TWinControl* parent, const char16_t* name, const char16_t* caption,
                         Integer left) {
  auto* button = new TZCLButton(form);
  button->SetName(name);
  button->SetCaption(caption);
  button->SetBounds(left, 4, 75, 25);
  button->SetParent(parent);
  return button;
}

}  // namespace

// [SECTION] the form ----------------------------------------------------------------------------------

TChoiceDialogForm::TChoiceDialogForm(TComponent* owner) : TForm(owner) {
  SetName(u"ChoiceDialogForm");
  SetCaption(u"ChoiceDialogForm");
  SetBorderStyle(bsDialog);
  SetClientWidth(295);
  SetClientHeight(139);
  SetColor(clBtnFace);
  Font()->SetName(u"MS Shell Dlg 2");
  Font()->SetHeight(-11);
  SetPosition(poDesigned);

  pnAllBottom = ChoicePanel(this, this, u"pnAllBottom", alBottom);
  // Of these 77, pnBottom takes 33 and pnInfo fills the remaining 44.
  pnAllBottom->SetHeight(77);
  pnBottom = ChoicePanel(this, pnAllBottom, u"pnBottom", alBottom);
  pnBottom->SetHeight(33);
  pnBottom->SetBottomInModalDialog(true);
  pnInfo = ChoicePanel(this, pnAllBottom, u"pnInfo", alClient);
  pnInfo->SetBorderWidth(2);
  lblInfo = new TZCLLabel(this);
  lblInfo->SetName(u"lblInfo");
  lblInfo->SetAutoSize(false);
  lblInfo->SetWordWrap(true);
  lblInfo->Font()->SetName(u"MS Shell Dlg 2");
  lblInfo->Font()->SetHeight(-11);
  lblInfo->SetBounds(8, 2, 277, 40);
  lblInfo->SetCaption(u"");
  lblInfo->SetParent(pnInfo);
  pnButtons = ChoicePanel(this, pnBottom, u"pnButtons", alRight);
  pnButtons->SetWidth(168);
  pnHelp = ChoicePanel(this, pnBottom, u"pnHelp", alRight);
  pnHelp->SetWidth(81);
  // Both panels are aligned right; the left edge of 0 puts this one to the left of pnButtons.
  pnHelp->SetLeft(0);
  btnOK = ChoiceButton(this, pnButtons, u"btnOK", u"OK", 6);
  btnOK->SetDefault(true);
  // OK gets no modal result of its own, unlike Storno, because btnOKClick first checks that
  // something is selected.
  btnOK->OnClick = rtl::MethodOf<&TChoiceDialogForm::btnOKClick>(this);
  btnCancel = ChoiceButton(this, pnButtons, u"btnCancel", u"Storno", 87);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnHelp = ChoiceButton(this, pnHelp, u"btnHelp", u"Nápoveda", 1);
  btnHelp->OnClick = rtl::MethodOf<&TChoiceDialogForm::btnHelpClick>(this);

  pnClient = ChoicePanel(this, this, u"pnClient", alClient);
  pnClient->SetBorderWidth(5);
  pnClient->SetTabOrder(0);
  rgChoices = new TZtRadioGroup(this);
  rgChoices->SetName(u"rgChoices");
  rgChoices->SetCaption(u"");
  rgChoices->SetAlign(alClient);
  rgChoices->SetParent(pnClient);
  rgChoices->OnClick = rtl::MethodOf<&TChoiceDialogForm::rgChoicesClick>(this);

  OnCreate = rtl::MethodOf<&TChoiceDialogForm::FormCreate>(this);
  OnDestroy = rtl::MethodOf<&TChoiceDialogForm::FormDestroy>(this);
}

TChoiceDialogForm::~TChoiceDialogForm() {
  // A form destroyed before its OnDestroy ran still frees its hints.
  rtl::FreeObject(fHints);
  fHints = nullptr;
}

void TChoiceDialogForm::CreateParams(TCreateParams& params) {
  // The inherited call fills the parameters that the modal-form helper then works on.
  TForm::CreateParams(params);
  CFxShowWindows::CreateModalFormParams(this, params);
}

void TChoiceDialogForm::FormCreate(rtl::TObject*) {
  if (!fHints) fHints = ZtNewStringList();
}

void TChoiceDialogForm::FormDestroy(rtl::TObject*) {
  rtl::FreeObject(fHints);
  fHints = nullptr;
}

// An index outside the list is brought to its nearest end, so a single hint serves every choice:
// with 2 hints, index 5 shows the second and -1 the first. An empty hint leaves the previous text
// standing.
void TChoiceDialogForm::SetHintIndex(Integer index) {
  if (!fHints || fHints->Count() == 0) return;
  String hint;
  if (index < 0)
    hint = fHints->Strings(0);
  else if (index < fHints->Count())
    hint = fHints->Strings(index);
  else
    hint = fHints->Strings(fHints->Count() - 1);
  if (!hint.empty()) lblInfo->SetCaption(hint);
}

void TChoiceDialogForm::btnOKClick(rtl::TObject*) {
  // Without a selection no modal result is set and the dialog stays open.
  if (rgChoices->ItemIndex() >= 0) SetModalResult(mrOk);
}

void TChoiceDialogForm::btnHelpClick(rtl::TObject*) {
  if (Application) Application->HelpCommand(HELP_CONTEXT, fHelpContext);
}

void TChoiceDialogForm::rgChoicesClick(rtl::TObject*) { SetHintIndex(rgChoices->ItemIndex()); }

// Goes through the OK button, so a double click passes the same selection check.
void TChoiceDialogForm::ChoiceDblClick(rtl::TObject*) { btnOK->Click(); }

// [SECTION] the routine -------------------------------------------------------------------------------

Integer ZtChoiceDialog(TCustomForm* parentForm, StringView caption, const std::vector<String>& items, Integer index,
                       Integer helpContext, StringView hints) {
  // Empty items get no button, so positions and indexes can differ: for "a", "", "c" this holds 0
  // and 2, and choosing the second button returns 2.
  std::vector<Integer> positions;  // radio position -> item index
  struct TFormFree {
    void operator()(TChoiceDialogForm* f) const { rtl::FreeObject(f); }
  };
  std::unique_ptr<TChoiceDialogForm, TFormFree> form(rtl::NewObject<TChoiceDialogForm>(nullptr));
  if (!hints.empty()) {
    form->Hints()->SetText(String(hints));
  } else {
    // Without hints the info panel is hidden, and both the bottom panel and the form lose its
    // height.
    const Integer h = form->pnInfo->Height();
    form->pnInfo->SetVisible(false);
    form->pnAllBottom->SetHeight(form->pnAllBottom->Height() - h);
    form->SetHeight(form->Height() - h);
  }

  form->SetCaption(caption);
  form->Canvas()->SetFont(form->Font());
  Integer needed = form->Canvas()->TextWidth(caption) + 50;
  TZtRadioGroup* group = form->rgChoices;
  group->Canvas()->SetFont(group->Font());
  for (Integer i = 0; i < Integer(items.size()); ++i) {
    const String& item = items[size_t(i)];
    if (item.empty()) {
      if (index == i)
        index = -1;
      else if (i < index)
        --index;
      continue;
    }
    group->Items()->Add(item);
    positions.push_back(i);
    group->Buttons(group->ButtonCount() - 1)->OnDblClick =
        rtl::MethodOf<&TChoiceDialogForm::ChoiceDblClick>(form.get());
    needed = std::max(needed, group->Canvas()->TextWidth(item));
  }
  if (index < 0) index = 0;
  group->SetItemIndex(index);
  form->SetHintIndex(index);

  form->SetHelpContext(helpContext);
  // Done before the width check below, which has to see the group as narrowed by the missing help
  // panel.
  if (helpContext < 1) {
    form->SetWidth(form->Width() - form->pnHelp->Width());
    form->pnHelp->SetVisible(false);
  }
  needed += 60;
  // The group fills the client area, so widening the form by the shortfall widens the group
  // equally: with 360 needed and a group of 285, the form grows by 75.
  if (group->Width() < needed) form->SetWidth(form->Width() + needed - group->Width());
  const Integer count = Integer(positions.size());
  if (count > 1) {
    const Integer h = group->Canvas()->TextHeight(u"Wy");
    // The designed height covers the first button; each further one adds 1.8 text heights,
    // rounded. A text height of 13 gives 23, so three choices add 46.
    form->SetHeight(form->Height() + Integer(std::lround(h * 1.8)) * (count - 1));
  }

  // Centred on the work area of the monitor of the parent, else of itself.
  const TPoint corner = parentForm ? TPoint(parentForm->Left(), parentForm->Top()) : TPoint(form->Left(), form->Top());
  TRect area;
  // With mdNull a corner that lies on no monitor gives null, and the whole screen is used instead.
  if (TMonitor* monitor = Screen->MonitorFromPoint(corner, mdNull))
    area = monitor->WorkareaRect();
  else
    area = TRect(0, 0, Screen->Width(), Screen->Height());
  const Integer availableHeight = area.Height(), availableWidth = area.Width();
  form->SetTop(area.Top + (availableHeight - form->Height()) / 2);
  form->SetLeft(area.Left + (availableWidth - form->Width()) / 2);

  // The info line is as high as the longest hint needs.
  Integer longest = -1;
  // Length is counted in characters, and the first of equally long hints wins.
  for (Integer i = 0; i < form->Hints()->Count(); ++i)
    if (longest < 0 || form->Hints()->Strings(i).size() > form->Hints()->Strings(longest).size()) longest = i;
  if (longest >= 0) {
    TZCLLabel* label = form->lblInfo;
    const String text = label->Caption();
    const bool visible = label->Visible();
    label->SetVisible(false);
    label->SetCaption(u"");
    label->SetWidth(label->Parent()->ClientWidth() - 10);
    label->SetCaption(form->Hints()->Strings(longest));
    // Switching AutoSize on makes the label take the height of the wrapped hint at the width just
    // set; switching it off again freezes that size. The label is hidden meanwhile, and its
    // caption and visibility are restored afterwards.
    label->SetAutoSize(true);
    label->SetAutoSize(false);
    const Integer h = label->Height() + 5;
    label->SetCaption(text);
    label->SetWidth(label->Parent()->ClientWidth() - 10);
    label->SetVisible(visible);
    // The form is resized first because pnInfo's height follows pnAllBottom, and the old value is
    // needed here. With h = 31 and pnInfo at 44 the form shrinks by 13 and pnAllBottom becomes 31
    // + 33 = 64.
    form->SetHeight(form->Height() + h - form->pnInfo->Height());
    form->pnAllBottom->SetHeight(h + form->pnBottom->Height());
    label->SetHeight(h);
  }
  // A form taller than the work area is cut to its height, which makes the new top equal to the
  // area's top.
  if (form->Height() > availableHeight) {
    form->SetHeight(availableHeight);
    form->SetTop(area.Top + (availableHeight - form->Height()) / 2);
  }

  if (ZtRunModalForm(form.get(), parentForm) == mrOk) {
    const Integer chosen = group->ItemIndex();
    // The range check also covers a group without any selection, whose index is -1.
    if (chosen >= 0 && chosen < count) return positions[size_t(chosen)];
  }
  return -1;
}

}  // namespace zt
