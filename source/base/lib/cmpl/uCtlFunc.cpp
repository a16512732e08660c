#include "base/lib/cmpl/uCtlFunc.h"

#include <algorithm>

#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtComponentTreeView.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclTreeView.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLRadioGroup.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zcl/uZtSpeedButton.h"
#include "zt/zcl/uZtToolBar.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zvcl/uVclGrids.h"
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
  // The form's constraints hold for a stored size too: a size below its
  // minimum (or above its maximum) would cut its content.
  if (TSizeConstraints* limits = form->Constraints()) {
    if (limits->MaxWidth() > 0) width = std::min(width, limits->MaxWidth());
    if (limits->MaxHeight() > 0) height = std::min(height, limits->MaxHeight());
    width = std::max(width, limits->MinWidth());
    height = std::max(height, limits->MinHeight());
  }
  const Integer w = bounds.Width(), h = bounds.Height();
  if (w < width || h < height) state = 3;
  // A size above the work area's (stored so by hand, or on a larger
  // screen) is the work area's: the window the maximised form comes back
  // to stays on the screen whole, and is what is stored again.
  width = std::min(width, w);
  height = std::min(height, h);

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
  if (index < 0 || index >= count) {
    // The last column shown: a hidden one takes no room.
    index = count - 1;
    while (index > 0 && !columns->GetColumn(index)->Showing()) --index;
  }
  TColumn* column = columns->GetColumn(index);
  if (width < 0) width = column->DefaultWidth();
  // The grid's own measures: its edges, the indicator and the lines as the
  // current look draws them.
  TGridDrawInfo info;
  grid->ComputeDrawInfo(info);
  const Integer line = info.Horz.EffectiveLineWidth;
  const Integer room = info.Horz.GridExtent - info.Horz.FixedBoundary;
  Integer total = 0;
  for (Integer i = 0; i < count; ++i) {
    TColumn* c = columns->GetColumn(i);
    if (i == index) total += width + line;
    else if (c->Showing()) total += c->Width() + line;
  }
  // The line after the last column may fall past the edge.
  total -= line;
  if (total < room) column->SetWidth(width + room - total);
  else if (room < total) column->SetWidth(width);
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

// [SECTION] measuring ------------------------------------------------------------------------------

namespace {

// A canvas over a measuring context in the control's font.
class TCtlMeasureCanvas {
 public:
  TCtlMeasureCanvas(TCanvas* canvas, TControl* control, bool preservePixelsPerInch)
      : fContext(&fDevice), fCanvas(canvas) {
    fSavedHandle = fCanvas->Handle();
    fCanvas->SetHandle(&fContext);
    if (preservePixelsPerInch) fCanvas->Font()->SetPixelsPerInch(control->Font()->PixelsPerInch());
    fCanvas->SetFont(control->Font());
  }
  ~TCtlMeasureCanvas() { fCanvas->SetHandle(fSavedHandle); }
  TCanvas* operator->() { return fCanvas; }

 private:
  TMeasureDevice fDevice;
  TDeviceContext fContext;
  TCanvas* fCanvas;
  HDC fSavedHandle = nullptr;
};

bool CtlEditable(TControl* control, bool readOnly, bool keepTabStop) {
  const bool hasReadOnly = ZtPropExists(control, u"ReadOnly");
  if (hasReadOnly) {
    ZtAssignBooleanProp(control, u"ReadOnly", readOnly);
    if (ZtPropExists(control, u"TabStop") && !(readOnly && keepTabStop))
      ZtAssignBooleanProp(control, u"TabStop", !readOnly);
  } else {
    control->SetEnabled(!readOnly);
  }
  ZtAssignOrdProp(control, u"Color", Integer(readOnly ? cl3DLight : clWindow));
  return hasReadOnly;
}

}  // namespace

Integer CFxCtrls::TextToPixels(TControl* control, StringView text, bool preservePixelsPerInch) {
  if (!control) return 0;
  TCanvas canvas;
  return TextToPixels(&canvas, control, text, preservePixelsPerInch);
}

Integer CFxCtrls::TextToPixels(TCanvas* canvas, TControl* control, StringView text, bool preservePixelsPerInch) {
  TCtlMeasureCanvas measure(canvas, control, preservePixelsPerInch);
  return measure->TextWidth(text) + 1;
}

Integer CFxCtrls::CharsToPixels(TControl* control, Integer count, TZtAverageSize size, bool preservePixelsPerInch) {
  if (!control) return 0;
  TCanvas canvas;
  return CharsToPixels(&canvas, control, count, size, preservePixelsPerInch);
}

Integer CFxCtrls::CharsToPixels(TCanvas* canvas, TControl* control, Integer count, TZtAverageSize size,
                                bool preservePixelsPerInch) {
  TCtlMeasureCanvas measure(canvas, control, preservePixelsPerInch);
  TTextMetric metrics;
  GetTextMetrics(measure->Handle(), metrics);
  switch (size) {
    case dtMin: return count * metrics.tmAveCharWidth;
    case dtAverage: return count * metrics.tmAveCharWidth + (count / 10) * metrics.tmMaxCharWidth;
    case dtMax: return count * measure->TextWidth(u"W");
  }
  return 0;
}

Integer ZtMeasureText(TControl* control, StringView text) { return CFxCtrls::TextToPixels(control, text, false); }

// [SECTION] read-only and visible groups -------------------------------------------------------------

bool CFxCtrls::SetReadOnly(TControl* control, bool readOnly) {
  if (!control) return false;
  if (dynamic_cast<TCustomEdit*>(control)) return CtlEditable(control, readOnly, false);
  if (dynamic_cast<TCustomListBox*>(control) || dynamic_cast<TZVclCustomGrid*>(control) ||
      dynamic_cast<TCustomListView*>(control) || dynamic_cast<TCustomTreeView*>(control))
    return CtlEditable(control, readOnly, true);
  if (auto* combo = dynamic_cast<TZCLCustComboBox*>(control)) {
    combo->SetReadOnly(readOnly);
    return false;
  }
  // The framework's check box and radio group keep the program's own
  // Enabled apart from their read-only state (which disables them): made
  // read-only, not disabled, they come back as the program left them.
  if (auto* check = dynamic_cast<TZCLCustCheckBox*>(control)) {
    check->SetReadOnly(readOnly);
    return true;
  }
  if (auto* group = dynamic_cast<TZCLRadioGroup*>(control)) {
    group->SetReadOnly(readOnly);
    return true;
  }
  // The up-down and the date-time picker keep the program's Enabled apart
  // too; the picker also leaves the tab order and takes the read-only colour.
  if (auto* upDown = dynamic_cast<TCustomUpDown*>(control)) {
    upDown->SetReadOnly(readOnly);
    return true;
  }
  if (auto* picker = dynamic_cast<TDateTimePicker*>(control)) {
    picker->SetReadOnly(readOnly);
    picker->SetTabStop(!readOnly);
    picker->SetColor(readOnly ? cl3DLight : clWindow);
    return true;
  }
  if (auto* tree = dynamic_cast<TZtComponentTreeView*>(control)) {
    tree->SetReadOnly(readOnly);
    return true;
  }
  if (control->ClassName() == u"TZtDBHistoryEditButton") {
    ZtAssignBooleanProp(control, u"ReadOnly", readOnly);
    return true;
  }
  if (dynamic_cast<TButtonControl*>(control) || dynamic_cast<TCustomGroupBox*>(control) ||
      dynamic_cast<TZtSpeedButton*>(control)) {
    if (!dynamic_cast<TGroupBox*>(control) && !dynamic_cast<TZCLCustGroupBox*>(control))
      control->SetEnabled(!readOnly);
    return true;
  }
  if (auto* win = dynamic_cast<TWinControl*>(control))
    if (win->Perform(ZtWinMsgSetReadOnly, readOnly ? 1 : 0, 0) != 0) return true;
  if (!ZtPropExists(control, u"ReadOnly")) return false;
  ZtAssignBooleanProp(control, u"ReadOnly", readOnly);
  if (ZtPropExists(control, u"Color")) ZtAssignOrdProp(control, u"Color", Integer(readOnly ? cl3DLight : clWindow));
  if (ZtPropExists(control, u"TabStop") && !dynamic_cast<TZCLRadioGroup*>(control))
    ZtAssignBooleanProp(control, u"TabStop", !readOnly);
  return true;
}

void ZtApplyReadOnlyToControls(const std::vector<TControl*>& controls, bool readOnly) {
  for (TControl* control : controls) CFxCtrls::SetReadOnly(control, readOnly);
}

void ZtApplyVisibleToControls(const std::vector<TControl*>& controls, bool visible) {
  for (TControl* control : controls)
    if (control) control->SetVisible(visible);
}

Integer CFxCtrls::GetToolbarMinWidth(TZtToolBar* toolbar) {
  ZT_ASSERT(toolbar != nullptr);
  Integer width = 0;
  for (Integer i = 0; i < toolbar->ControlCount(); ++i) {
    TControl* c = toolbar->Controls(i);
    if (c->Visible()) width = std::max(width, c->Left() + c->Width());
  }
  return width;
}

bool CFxCtrls::IsDisplayed(TWinControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form) return false;
  for (TWinControl* c = control; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (auto* sheet = dynamic_cast<TZtTabSheet*>(c)) {
      auto* pages = dynamic_cast<TZtPageControl*>(sheet->Parent());
      if (pages && pages->TZtPageControl::ActivePage() != sheet) return false;
    }
    if (c == form) return true;
  }
  return true;
}

// [SECTION] helper panels -----------------------------------------------------------------------------

TZtPanel* CFxCtrls::CreateBorderedPanel(TComponent* owner, TWinControl* parent, StringView name, Integer borderWidth,
                                        TAlign align) {
  ZT_ASSERT(owner != nullptr);
  auto* panel = new TZtPanel(owner);
  panel->SetAlign(align);
  panel->SetBevelInner(bvNone);
  panel->SetBevelOuter(bvNone);
  panel->SetBorderStyle(bsNone);
  panel->SetBorderWidth(borderWidth);
  panel->SetParent(parent);
  panel->SetName(name);
  panel->SetCaption(u"");
  return panel;
}

TZtPanel* CFxCtrls::CreateLabelPanel(TComponent* owner, TWinControl* parent, TCustomLabel* label) {
  ZT_ASSERT(owner != nullptr);
  ZT_ASSERT(parent != nullptr);
  ZT_ASSERT(label != nullptr);
  auto* panel = new TZtPanel(owner);
  panel->SetParentBackground(true);
  panel->SetAutoSize(true);
  panel->SetBorderStyle(bsNone);
  panel->SetBevelInner(bvNone);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(u"");
  panel->SetLeft(label->Left());
  panel->SetTop(label->Top());
  panel->SetParent(parent);
  label->SetParent(panel);
  label->SetLeft(0);
  label->SetTop(0);
  return panel;
}

void CFxCtrls::PassPanelUnderAllLabels(TWinControl* control) {
  ZT_ASSERT(control != nullptr);
  if (!TStyleManager::Enabled()) return;
  std::vector<TCustomLabel*> labels;
  for (Integer i = 0; i < control->ControlCount(); ++i) {
    auto* label = dynamic_cast<TCustomLabel*>(control->Controls(i));
    if (!label) continue;
    label->SetBounds(CFxDPIScaling::Unscale(label->Left()), CFxDPIScaling::Unscale(label->Top()),
                     CFxDPIScaling::Unscale(label->Width()), CFxDPIScaling::Unscale(label->Height()));
    labels.push_back(label);
  }
  for (TCustomLabel* label : labels) CreateLabelPanel(control, control, label);
}

void CFxCtrls::ChangeTabStyle(TWinControl* control) {
  if (!control || !TStyleManager::Enabled()) return;
  const auto version = ZRLSystem::GetWindowsVersion();
  if (version != ZRLSystem::wvWinXP && version != ZRLSystem::wvWinXP64) return;
  if (auto* pages = dynamic_cast<TZtPageControl*>(control); pages && pages->TabPosition() != tpTop)
    pages->SetOwnerDrawTabs();
  for (Integer i = 0; i < control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) ChangeTabStyle(child);
}

}  // namespace zt
