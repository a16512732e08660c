/*
 * Extends the platform's label with a field data link, a link look, vertical text and a font
 * colour taken from its panel. Field text arrives in two ways: the data link's change event writes
 * it into the caption, and a copy being painted reads it straight from the field. The data link is
 * made on the first use of a data setter, is freed by the label, and may be replaced by one of
 * another class, so its type and usability are tested before the field is reached. The two
 * vertical flags exclude each other and steer the font's orientation, the bounds and the painting
 * together.
 */
#include "zt/zcl/uZCLLabel.h"

#include "platform/db/DbFields.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlTypInfo.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/iZCLControlOverrideDisableAlign.h"
#include "zt/zcl/iZtLabelOnPanel.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uWmUser.h"

namespace zt {

TZCLCustLabel::TZCLCustLabel(vcl::TComponent* owner) : vcl::TCustomLabel(owner) {
  // Lets a replicating data grid paint the label once per record; GetLabelText serves those
  // copies.
  fControlStyle.Include(vcl::csReplicatable);
  SetAutoSize(true);
  SetShowAccelChar(true);
  fStyle = lsDefault;
  vcl::TStyleElements elements = StyleElements();
  // Keeps the style from overriding the font colour, so that the colours set by ApplyLinkLook and
  // ApplyPanelColor show.
  elements.Exclude(vcl::seFont);
  SetStyleElements(elements);
}

TZCLCustLabel::~TZCLCustLabel() { FreeDataLink(); }

// --- the data link ------------------------------------------------------------------------

void TZCLCustLabel::CreateDataLink() {
  // A link already there is kept, including one put in through AssignDataLink.
  if (fDataLink) return;
  auto* link = rtl::NewObject<TZtFieldDataLink>();
  link->SetControl(this);
  link->OnDataChange = rtl::MethodOf<&TZCLCustLabel::DataChange>(this);
  fDataLink = link;
}

void TZCLCustLabel::FreeDataLink() {
  rtl::FreeObject(fDataLink);
  // Reset so that the tests for a link elsewhere see none and a new one can be made.
  fDataLink = nullptr;
}

// The static casts to TZtFieldDataLink in this class rest on this test, since an assigned link may
// be of another class.
bool TZCLCustLabel::IsFieldLink() const { return dynamic_cast<TZtFieldDataLink*>(fDataLink) != nullptr; }

bool TZCLCustLabel::UsableFieldLink() const {
  return IsFieldLink() && TComponentHelper::DataLinkUsable(fDataLink);
}

vcl::TDataSource* TZCLCustLabel::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TZCLCustLabel::SetDataSource(vcl::TDataSource* value) {
  CreateDataLink();
  // The old source has to release the label before the link switches over. The new one is then
  // asked to report its own destruction, which Notification handles.
  if (vcl::TDataSource* previous = fDataLink->DataSource()) previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) {
    value->FreeNotification(this);
    SetShowAccelChar(false);
  }
}

String TZCLCustLabel::DataField() const {
  auto* link = dynamic_cast<TZtFieldDataLink*>(fDataLink);
  return link ? link->FieldName() : String();
}

void TZCLCustLabel::SetDataField(StringView value) {
  CreateDataLink();
  auto* link = dynamic_cast<vcl::TFieldDataLink*>(fDataLink);
  if (!link) throw rtl::EInvalidCast(String(rtl::SInvalidCast));
  link->SetFieldName(value);
  if (!value.empty()) SetShowAccelChar(false);
}

vcl::TField* TZCLCustLabel::Field() const {
  return UsableFieldLink() ? static_cast<TZtFieldDataLink*>(fDataLink)->Field() : nullptr;
}

String TZCLCustLabel::GetFieldDisplayText() {
  if (!UsableFieldLink()) return String();
  vcl::TField* field = static_cast<TZtFieldDataLink*>(fDataLink)->Field();
  if (field) {
    // Tested before the value is read, so a protected field yields only the mask.
    if (!TComponentHelper::DataLinkAccessible(fDataLink)) return SZCLProtectedFieldText;
    const vcl::TFieldType type = field->DataType();
    // A date of 0 counts as no date and shows as empty text instead of the zero day, 30 December
    // 1899. Pure time fields are not included, as 0 is midnight there.
    if ((type == vcl::ftDate || type == vcl::ftDateTime) && field->AsDateTime() == 0) return String();
    return field->DisplayText();
  }
  // With no field bound, the designer shows the label's name so that it can be seen on the form; a
  // running program shows nothing.
  return ComponentState().Contains(vcl::csDesigning) ? Name() : String();
}

void TZCLCustLabel::DataChange(rtl::TObject*) {
  // With an unusable link the caption stays as it was, so plain labels keep their own text.
  if (UsableFieldLink()) SetCaption(GetFieldDisplayText());
}

String TZCLCustLabel::GetLabelText() {
  if (!UsableFieldLink()) return vcl::TCustomLabel::GetLabelText();
  // A painted copy may stand for another record than the one the caption was filled from, so the
  // field is read afresh.
  if (ControlState().Contains(vcl::csPaintCopy)) return GetFieldDisplayText();
  return Caption();
}

bool TZCLCustLabel::IsDataLinkUsable() { return TComponentHelper::DataLinkUsable(fDataLink); }
bool TZCLCustLabel::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustLabel::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

void TZCLCustLabel::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  vcl::TCustomLabel::Notification(component, operation);
  // Detaches the link from the dying source but keeps the link itself, ready for another source.
  if (operation == vcl::opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLCustLabel::SetAutoSize(bool value) {
  // Checked before the base class is called, so a refused change leaves the setting alone. Turning
  // it off is allowed everywhere.
  if (value && fDataLink && TComponentHelper::DataLinkUsable(fDataLink) && fDataLink->DataSourceFixed())
    throw vcl::EDatabaseError(String(SZCLNotAllowedInDBCtrlGrid));
  vcl::TCustomLabel::SetAutoSize(value);
}

// --- names and captions -------------------------------------------------------------------

void TZCLCustLabel::ChangeName(StringView newName) {
  vcl::TCustomLabel::ChangeName(newName);
  if (TComponentHelper::IsDefaultCaption(this, fDataLink, Caption())) SetCaption(newName);
}

bool TZCLCustLabel::IsCaptionStored() {
  return TComponentHelper::HasOwnCaption(this, fDataLink, Caption()) && TControlHelper::CaptionNotLinked(this);
}

// --- look ---------------------------------------------------------------------------------

void TZCLCustLabel::SetStyle(TZCLCustLabelStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  // In the designer only the style value is stored; the font and cursor stay as they were set.
  if (fStyle == lsLink && !ComponentState().Contains(vcl::csDesigning)) ApplyLinkLook();
}

void TZCLCustLabel::ApplyLinkLook() {
  SetCursor(vcl::crHandPoint);
  vcl::TFontStyles styles = Font()->Style();
  styles.Include(vcl::fsUnderline);
  Font()->SetStyle(styles);
  Font()->SetColor(ZtNamedColor(SZCLLabelLinkColor, Font()->Color()));
  Invalidate();
}

void TZCLCustLabel::SetVerticalUp(bool value) {
  // This early return also protects the other direction: switching off a flag that is already off
  // does not reset an orientation of 2700 to 0.
  if (value == fVerticalUp) return;
  fVerticalUp = value;
  // The other flag is cleared directly, because its setter would put the orientation back to 0.
  if (value) fVerticalDown = false;
  // Orientation counts tenths of a degree counter-clockwise, so 900 makes the text run upwards and
  // 2700 downwards.
  Font()->SetOrientation(value ? 900 : 0);
  AdjustSize();
  Invalidate();
}

void TZCLCustLabel::SetVerticalDown(bool value) {
  if (value == fVerticalDown) return;
  fVerticalDown = value;
  if (value) fVerticalUp = false;
  Font()->SetOrientation(value ? 2700 : 0);
  AdjustSize();
  Invalidate();
}

// Measures the caption as horizontal text on a measuring device of its own, so it works without a
// window or a paint in progress. The orientation is set to 0 because SetBounds swaps the two sides
// itself.
vcl::TSize TZCLCustLabel::CaptionExtent() {
  vcl::TMeasureDevice device;
  vcl::TDeviceContext context(&device);
  vcl::TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  canvas.Font()->SetOrientation(0);
  const vcl::TSize size = canvas.TextExtent(Caption());
  canvas.SetHandle(nullptr);
  return size;
}

void TZCLCustLabel::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (AutoSize() && (fVerticalUp || fVerticalDown)) {
    const vcl::TSize size = CaptionExtent();
    // The caller's size is replaced: a caption 80 wide and 13 high makes the label 13 wide and 80
    // high.
    width = size.cy;
    height = size.cx;
  }
  vcl::TCustomLabel::SetBounds(left, top, width, height);
}

void TZCLCustLabel::Paint() {
  if (!fVerticalUp && !fVerticalDown) {
    vcl::TCustomLabel::Paint();
    return;
  }
  // Turned text runs from the bottom left corner upwards, or from the top
  // right corner downwards.
  vcl::TCanvas* c = Canvas();
  const vcl::TRect r = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  c->Brush()->SetStyle(vcl::bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : vcl::clGrayText);
  if (fVerticalUp)
    TCanvasHelper::OrientedTextOut(c, 900, r.Left, r.Bottom, GetLabelText());
  else
    TCanvasHelper::OrientedTextOut(c, 2700, r.Right, r.Top, GetLabelText());
}

void TZCLCustLabel::ApplyPanelColor() {
  IPtr<IZtLabelOnPanel> panel;
  if (!Parent() || !Supports<IZtLabelOnPanel>(static_cast<IInterface*>(Parent()), panel)) return;
  vcl::TColor color = vcl::clNone;
  // The font is touched only when the panel reports a colour of its own.
  if (panel->GetLabelFontColor(color)) Font()->SetColor(color);
}

void TZCLCustLabel::SetParent(vcl::TWinControl* parent) {
  vcl::TCustomLabel::SetParent(parent);
  ApplyPanelColor();
}

void TZCLCustLabel::Loaded() {
  vcl::TCustomLabel::Loaded();
  if (ComponentState().Contains(vcl::csDesigning)) DataChange(this);
  // Asked again after loading, as font properties read from the form may have replaced the colour
  // taken in SetParent.
  ApplyPanelColor();
}

void TZCLCustLabel::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  // The whole chain of parents is searched, so one ancestor with this interface, however far up,
  // stops the label's own scaling.
  for (vcl::TWinControl* p = Parent(); p; p = p->Parent())
    if (rtl::Supports(static_cast<rtl::TObject*>(p), IZCLControlOverrideAlign::IID)) return;
  vcl::TCustomLabel::ChangeScale(m, d, isDpiChange);
}

void TZCLCustLabel::WndProc(vcl::TMessage& message) {
  if (message.Msg == vcl::CM_GETDATALINK) {
    // The link travels as a number in the message result, with 0 for no usable link, and the base
    // class is not asked.
    message.Result = TComponentHelper::DataLinkUsable(fDataLink) ? vcl::LRESULT(fDataLink) : 0;
    return;
  }
  vcl::TCustomLabel::WndProc(message);
  // The link colour is looked up by name, so it has to be fetched again once the style has
  // changed, after the base class has handled the message.
  if (message.Msg == ZtWinMsgStyleChanged && fStyle == lsLink) ApplyLinkLook();
}

bool TZCLCustLabel::ExecuteAction(vcl::TBasicAction* action) {
  const bool own = vcl::TCustomLabel::ExecuteAction(action);
  // The link gets its turn only when the label did not handle the action, so an action is not
  // carried out twice.
  if (own || !TComponentHelper::DataLinkUsable(fDataLink)) return own;
  return fDataLink->ExecuteAction(action);
}

bool TZCLCustLabel::UpdateAction(vcl::TBasicAction* action) {
  const bool own = vcl::TCustomLabel::UpdateAction(action);
  if (own || !TComponentHelper::DataLinkUsable(fDataLink)) return own;
  return fDataLink->UpdateAction(action);
}

// ---------------------------------------------------------------------------

void InitializeZCLLabel() {
  // The defaults match the initial values of the fields behind these properties, so the two have
  // to be changed together.
  rtl::RegisterPublishedClass<TZCLLabel, vcl::TCustomLabel>()
      .Property(u"Caption", &TZCLCustLabel::Caption, &TZCLCustLabel::SetCaption)
      .Stored(&TZCLCustLabel::IsCaptionStored)
      .Property(u"DataField", &TZCLCustLabel::DataField, &TZCLCustLabel::SetDataField)
      .Property(u"Style", &TZCLCustLabel::Style, &TZCLCustLabel::SetStyle)
      .Default(TZCLCustLabel::lsDefault)
      .Property(u"VerticalUp", &TZCLCustLabel::VerticalUp, &TZCLCustLabel::SetVerticalUp)
      .Default(false)
      .Property(u"VerticalDown", &TZCLCustLabel::VerticalDown, &TZCLCustLabel::SetVerticalDown)
      .Default(false);
  vcl::RegisterClass(TZCLLabel::StaticClass());
}

// Undoes the start-up in reverse order: first the class registration, then the published
// properties.
void FinalizeZCLLabel() {
  vcl::UnRegisterClass(TZCLLabel::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLLabel));
}

}  // namespace zt
