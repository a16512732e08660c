/*
 * Answers questions about platform controls, components and their data links, and changes a few of
 * their settings, keeping no state of its own. Class casts and interface queries choose the path.
 * The data-link operations build on one another: the enabled state and the own-caption test go
 * through the usable test, while the read-only operations go through a stricter cast that raises
 * on a foreign link class. The two text routines work on the canvas and its device context and
 * differ in what they leave changed.
 */
#include "zt/zcl/uHelperTControl.h"

#include "base/lib/Core/iDataSet.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxColors.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uZtDataLinks.h"
#include "zt/zrl/iRTTI.h"

namespace zt {

namespace {

// A null link passes through as null, which callers then treat like a link without a data source.
// A link of another class raises even when it has no data source, because the cast runs before the
// callers test for one.
vcl::TFieldDataLink* FieldLinkOrNil(vcl::TDataLink* link) {
  if (!link) return nullptr;
  auto* field = dynamic_cast<vcl::TFieldDataLink*>(link);
  if (!field) throw rtl::EInvalidCast(String(rtl::SInvalidCast));
  return field;
}

}  // namespace

// ---------------------------------------------------------------------------
// TControlHelper

bool TControlHelper::CaptionNotLinked(vcl::TControl* control) {
  vcl::TControlActionLink* link = control->ActionLink();
  // A control without an action link counts as not linked.
  return !(link && link->IsCaptionLinked());
}

bool TControlHelper::OwnerIsLoading(vcl::TControl* control) {
  vcl::TComponent* owner = control->Owner();
  // The form test comes first because a form is a control too; for a form only fsCreating decides,
  // and csLoading is not looked at.
  if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) return form->FormState().Contains(vcl::fsCreating);
  if (auto* ownerControl = dynamic_cast<vcl::TControl*>(owner))
    return ownerControl->ComponentState().Contains(vcl::csLoading);
  return false;
}

void TControlHelper::SyncEnabledFromAction(vcl::TControl* control, rtl::TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<vcl::TCustomAction*>(sender);
  if (!action || !CFxRTTI::HasProp(action, u"Enabled")) return;
  // With checkDefaults a disabled control stays disabled even if the action is enabled; an enabled
  // control still follows the action in both directions.
  if (checkDefaults && !control->Enabled()) return;
  control->SetEnabled(CFxRTTI::GetPropValue(action, u"Enabled").AsBoolean());
}

IPtr<IInterface> TControlHelper::FindInterface(vcl::TControl* control, const TGUID& iid) {
  if (!control) return nullptr;
  IPtr<IInterface> found;
  if (SupportsObj(control, iid, found)) return found;
  // The owner's whole chain, with its own owners and parents, is searched before this control's
  // parent. For a button owned by a frame but placed on a panel, the frame is asked before the
  // panel.
  if (auto* owner = dynamic_cast<vcl::TControl*>(control->Owner())) {
    found = FindInterface(owner, iid);
    if (found) return found;
  }
  return FindInterface(control->Parent(), iid);
}

bool TControlHelper::SupportsIntf(IInterface* instance, const TGUID& iid, IPtr<IInterface>& intf) {
  intf = nullptr;
  void* p = nullptr;
  if (!instance || instance->QueryInterface(iid, &p) != rtl::S_OK) return false;
  // QueryInterface returns a reference it has already counted, so the pointer is attached;
  // counting it again would keep the object alive for good.
  intf.Attach(static_cast<IInterface*>(p));
  return true;
}

bool TControlHelper::SupportsObj(rtl::TObject* object, const TGUID& iid, IPtr<IInterface>& intf) {
  return SupportsIntf(dynamic_cast<IInterface*>(object), iid, intf);
}

// ---------------------------------------------------------------------------
// TComponentHelper

bool TComponentHelper::DataLinkUsable(const vcl::TDataLink* link) {
  // Only a TZtFieldDataLink has to meet all three conditions. Any other link needs just a data
  // source, and a null link fails the cast and then gives false.
  if (auto* field = dynamic_cast<const TZtFieldDataLink*>(link))
    return field->DataSource() && !field->FieldName().empty() && field->DataSource()->DataSet();
  return LinkHasDataSource(link);
}

bool TComponentHelper::DataLinkAccessible(const vcl::TDataLink* link) {
  auto* field = dynamic_cast<const TZtFieldDataLink*>(link);
  if (field && field->DataSource() && field->DataSource()->DataSet() && field->Field())
    return FieldAccessible(field->DataSource()->DataSet(), field->Field());
  return true;
}

bool TComponentHelper::DataSetAccessible(vcl::TDataSet* dataSet, StringView fieldName, StringView objectLinkField) {
  IPtr<IZtDatasetDataProtection> protection;
  // A data set that offers no data protection restricts nothing, so it counts as accessible, as
  // does a missing one.
  if (!dataSet || !Supports(static_cast<rtl::TObject*>(dataSet), protection)) return true;
  return protection->Accessible(fieldName, objectLinkField);
}

bool TComponentHelper::FieldAccessible(vcl::TDataSet* dataSet, vcl::TField* field) {
  IPtr<IZtDatasetDataProtection> protection;
  if (!dataSet || !Supports(static_cast<rtl::TObject*>(dataSet), protection)) return true;
  return protection->AccessibleByField(field);
}

bool TComponentHelper::DataLinkEnabled(vcl::TDataLink* link) {
  IPtr<IZtDataSetDataLink> intf;
  if (!DataLinkUsable(link) || !Supports(link, intf)) return false;
  return intf->GetEnabled();
}

void TComponentHelper::SetDataLinkEnabled(vcl::TDataLink* link, bool value) {
  IPtr<IZtDataSetDataLink> intf;
  if (DataLinkUsable(link) && Supports(link, intf)) intf->SetEnabled(value);
}

bool TComponentHelper::DataLinkReadOnly(vcl::TDataLink* link, bool defaultValue) {
  vcl::TFieldDataLink* field = FieldLinkOrNil(link);
  return LinkHasDataSource(field) ? field->ReadOnly() : defaultValue;
}

void TComponentHelper::SetDataLinkReadOnly(vcl::TDataLink* link, bool value) {
  vcl::TFieldDataLink* field = FieldLinkOrNil(link);
  if (LinkHasDataSource(field)) field->SetReadOnly(value);
}

void TComponentHelper::ApplyDataLinkReadOnly(vcl::TComponent* component, vcl::TDataLink* link, bool value) {
  // A value that arrives during loading is dropped, not kept here for later.
  if (!component->ComponentState().Contains(vcl::csLoading)) SetDataLinkReadOnly(link, value);
}

Integer TComponentHelper::FieldTextCapacity(vcl::TField* field) {
  // Blobs are ruled out before the data type is looked at. A string field of size 20 gives 20; a
  // numeric field reaches the default and gives 0.
  if (!field || field->IsBlob()) return 0;
  switch (field->DataType()) {
    case vcl::ftString:
    case vcl::ftWideString:
    case vcl::ftFixedChar:
    case vcl::ftFixedWideChar: return field->Size();
    default: return 0;
  }
}

bool TComponentHelper::IsDefaultCaption(vcl::TComponent* component, const vcl::TDataLink*, StringView caption) {
  return component->ComponentState().Contains(vcl::csDesigning) && caption.empty();
}

bool TComponentHelper::HasOwnCaption(vcl::TComponent* component, const vcl::TDataLink* link, StringView caption) {
  // For a component named Label1 without a usable link, the caption "label1" gives false and
  // "Customer" gives true; with a usable link both give false.
  return !DataLinkUsable(link) && !caption.empty() && !rtl::SameText(caption, component->Name());
}

IPtr<IZtApplicationContext> TComponentHelper::GetAppContext(vcl::TComponent* component) {
  IPtr<IZtAppContext> owner;
  // The owner's answer is returned as it is; the top context serves only when there is no owner or
  // it lacks the interface.
  if (component->Owner() && Supports(static_cast<rtl::TObject*>(component->Owner()), owner)) return owner->GetAppContext();
  return ZtTopContext();
}

// ---------------------------------------------------------------------------
// TCanvasHelper

void TCanvasHelper::OrientedTextOut(vcl::TCanvas* canvas, Integer angle, Integer x, Integer y, StringView text) {
  vcl::HDC dc = canvas->Handle();
  if (!dc) return;
  // Saved before the background mode changes, so that RestoreDC brings the old mode back. The
  // orientation is set on the canvas font object, which RestoreDC does not reset; an angle of 900
  // is a quarter turn.
  const Integer saved = vcl::SaveDC(dc);
  vcl::SetBkMode(dc, vcl::TRANSPARENT);
  canvas->Font()->SetOrientation(angle);
  canvas->TextOut(x, y, text);
  vcl::RestoreDC(dc, saved);
}

void TCanvasHelper::AngleTextOut(vcl::TCanvas* canvas, Integer x, Integer y, Integer angle, StringView text) {
  vcl::HDC dc = canvas->Handle();
  if (!dc) return;
  // A copy is turned, so the canvas font object never changes.
  vcl::TFontData turned = canvas->Font()->Data();
  turned.Orientation = angle;
  turned.Quality = vcl::fqProof;
  const vcl::TFontData previous = dc->Font();
  // The text is drawn straight on the device context, so the canvas font's colour is set there by
  // hand, and the previous font and colour are put back afterwards.
  const vcl::TColorRef previousColor = vcl::SetTextColor(dc, vcl::ColorToRGB(canvas->Font()->Color()));
  dc->SetFont(turned);
  vcl::TextOut(dc, x, y, text);
  dc->SetFont(previous);
  vcl::SetTextColor(dc, previousColor);
}

// ---------------------------------------------------------------------------
// TButtonControlHelper

bool TButtonControlHelper::GetWordWrap(vcl::TButtonControl* control) {
  // Each class has its own WordWrap, so the control is tried as one after the other; a null
  // control fails every cast and gives false.
  if (auto* button = dynamic_cast<vcl::TCustomButton*>(control)) return button->WordWrap();
  if (auto* check = dynamic_cast<vcl::TCustomCheckBox*>(control)) return check->WordWrap();
  if (auto* radio = dynamic_cast<vcl::TRadioButton*>(control)) return radio->WordWrap();
  return false;
}

}  // namespace zt
