#include "base/lib/cmpl/uCtlFunc.h"

#include "base/lib/Core/uParams.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zrl/uFunc.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace zt {

using namespace vcl;

// [SECTION] form placement ------------------------------------------------------------------------

void ZtSetFormPlacement(TForm* form, Integer top, Integer left, Integer width, Integer height, Integer state) {
  if (!form) return;
  TRect bounds;
  TForm* active = Screen ? Screen->ActiveForm() : nullptr;
  if (active && active->HandleAllocated()) bounds = Screen->MonitorFromWindow(active->Handle())->WorkareaRect();
  else bounds = Screen->WorkAreaRect();
  TPoint z(0, 0);
  if (TMonitor* primary = Screen->PrimaryMonitor(); primary && primary->Primary()) {
    const TRect work = primary->WorkareaRect();
    z = TPoint(work.Left, work.Top);
  }
  const Integer w = bounds.Width(), h = bounds.Height();
  if (w < width || h < height) state = 3;

  if (top < bounds.Top - z.Y) top = bounds.Top - z.Y;
  if (top + height > bounds.Bottom - z.Y) top = bounds.Bottom - z.Y - height;
  if (left < bounds.Left - z.X) left = bounds.Left - z.X;
  if (left + width > bounds.Right - z.X) left = bounds.Right - z.X - width;
  if (top + height > bounds.Bottom - z.Y) height = h;
  if (left + width > bounds.Right - z.X) width = w;

  TWindowPlacement placement;
  GetWindowPlacement(form->Handle(), placement);
  TRect& r = placement.rcNormalPosition;
  switch (form->Position()) {
    case poDesigned: r = TRect(left, top, left + width, top + height); break;
    case poDefaultPosOnly:
      r.Right = r.Left + width;
      r.Bottom = r.Top + height;
      break;
    case poDefaultSizeOnly:
      width = r.Width();
      height = r.Height();
      r = TRect(left, top, left + width, top + height);
      break;
    case poScreenCenter:
      r.Left = (Screen->Width() - width) / 2;
      r.Top = (Screen->Height() - height) / 2;
      r.Right = r.Left + width;
      r.Bottom = r.Top + height;
      break;
    default: break;
  }

  if (form->Visible()) {
    placement.showCmd = state == 3 || form->WindowState() == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(form->Handle(), placement);
    return;
  }
  if (state == 3) form->SetWindowState(wsMaximized);
  placement.showCmd = SW_HIDE;
  // The form's own bookkeeping of its bounds stays out of the way while
  // the hidden window is placed.
  const TControlState saved = form->ControlState();
  form->SetControlState(TControlState{csRecreating});
  try {
    SetWindowPlacement(form->Handle(), placement);
  } catch (...) {
    form->SetControlState(saved);
    throw;
  }
  form->SetControlState(saved);
}

void ZtSetFormPlacement(TForm* form, TZtParameters* params) {
  if (!form || !params) return;
  ZtSetFormPlacement(form, params->ParamAsInteger(u"Top", form->Top()), params->ParamAsInteger(u"Left", form->Left()),
                     params->ParamAsInteger(u"Width", form->Width()),
                     params->ParamAsInteger(u"Height", form->Height()), params->ParamAsInteger(u"State", 0));
}

void ZtGetFormPlacement(TForm* form, Integer& top, Integer& left, Integer& width, Integer& height, Integer& state) {
  TWindowPlacement placement;
  GetWindowPlacement(form->Handle(), placement);
  const TRect& r = placement.rcNormalPosition;
  top = r.Top;
  left = r.Left;
  width = r.Right - r.Left;
  height = r.Bottom - r.Top;
  state = placement.showCmd;
}

void ZtGetFormPlacement(TForm* form, TZtParameters* params) {
  if (!form || !params) return;
  Integer top, left, width, height, state;
  ZtGetFormPlacement(form, top, left, width, height, state);
  params->GetOrCreateParam(dtInteger, u"Top")->SetAsInteger(top);
  params->GetOrCreateParam(dtInteger, u"Left")->SetAsInteger(left);
  params->GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(width);
  params->GetOrCreateParam(dtInteger, u"Height")->SetAsInteger(height);
  params->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(state);
}

// [SECTION] grids ---------------------------------------------------------------------------------

void ZtStretchGridColumn(TZVclCustomDBGrid* grid, Integer index, Integer width) {
  if (!grid) return;
  TDBGridColumns* columns = grid->Columns();
  const Integer count = columns->Count();
  if (count == 0) return;
  if (index < 0 || index >= count) index = count - 1;
  TColumn* column = columns->GetColumn(index);
  if (width < 0) width = column->DefaultWidth();
  const TDBGridOptions options = grid->DBOptions();
  Integer total = options.Contains(dgIndicator) ? 10 : 0;
  const Integer lines = options.Contains(dgColLines) ? 1 : 0;
  for (Integer i = 0; i < count; ++i) total += (i == index ? width : columns->GetColumn(i)->Width()) + lines;
  const Integer client = grid->ClientWidth();
  if (total < client - 1) column->SetWidth(width + client - total - 1);
  else if (client < total) column->SetWidth(width);
}

// [SECTION] searching ------------------------------------------------------------------------------

TControl* ZtFindChildControl(TWinControl* parent, StringView name, TPersistentClass cls) {
  if (!parent) return nullptr;
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    if (ZtTextsMatch(control->Name(), name) && (!cls || cls->IsExactClassOf(control))) return control;
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
      if (TControl* found = ZtFindChildControl(windowed, name, cls)) return found;
  }
  return nullptr;
}

TMenuItem* ZtSearchMenuItem(StringView name, TMenuItem* item) {
  if (!item) return nullptr;
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (ZtTextsMatch(sub->Name(), name)) return sub;
    if (TMenuItem* found = ZtSearchMenuItem(name, sub)) return found;
  }
  return nullptr;
}

// [SECTION] lists and focus ------------------------------------------------------------------------

void ZtFillComboItems(TCustomComboBox* combo, const std::vector<String>& items, bool fillBound) {
  if (!combo) return;
  auto* framework = dynamic_cast<TZCLCustComboBox*>(combo);
  if (framework && (fillBound || (!framework->DataField().empty() && framework->DataSource())))
    ZtFillListsFromArray(items, framework->Items(), framework->Values());
  else
    ZtFillListsFromArray(items, combo->Items(), nullptr);
}

void ZtFocusControl(TComponent* component) {
  if (auto* control = dynamic_cast<TWinControl*>(component)) TrySetFocus(control);
}

}  // namespace zt
