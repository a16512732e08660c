/*
 * Gives a speed button a drop-down menu, a small mark that shows it, and a glyph taken from a
 * named image list. A mouse press gets the inherited handling first, then opens the menu, and a
 * release is run once the menu returns. The list's name and index are kept apart from the glyph,
 * which is loaded when both are known; during streaming that waits for Loaded. Start-up registers
 * the published properties before the classes, and shut-down runs the other way.
 */
#include "zt/zcl/uZCLSpeedButton.h"

#include "zt/zcl/uZtSpeedButton.h"

#include <algorithm>

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/iAppContext.h"

#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uHelperTBitMap.h"

namespace zt {

using namespace vcl;

TZCLCustSpeedButton::TZCLCustSpeedButton(TComponent* owner) : TVCLCustomSpeedButton(owner) {
  TControlStyle style = ControlStyle();
  style.Include(csReplicatable);
  SetControlStyle(style);
  fMarkDropDown = true;
  fImageIndex = -1;
}

TZCLCustSpeedButton::~TZCLCustSpeedButton() {
  if (fDropDownMenu) fDropDownMenu->RemoveFreeNotification(this);
}

// The old menu drops its link first; the new one is asked to announce its destruction, which
// Notification uses to clear the pointer. The repaint is needed because the mark appears only with
// a menu.
void TZCLCustSpeedButton::SetDropDownMenu(TPopupMenu* value) {
  if (fDropDownMenu && fDropDownMenu != value) fDropDownMenu->RemoveFreeNotification(this);
  fDropDownMenu = value;
  if (value) value->FreeNotification(this);
  if (fMarkDropDown) Invalidate();
}

void TZCLCustSpeedButton::Notification(TComponent* component, TOperation operation) {
  TVCLCustomSpeedButton::Notification(component, operation);
  if (operation == opRemove && component == fDropDownMenu) SetDropDownMenu(nullptr);
}

void TZCLCustSpeedButton::SetMarkDropDown(bool value) {
  if (fMarkDropDown == value) return;
  fMarkDropDown = value;
  Invalidate();
}

// Name and index can be set in either order: index 3 with no name is only stored, and the later
// SetImageListName loads the glyph.
void TZCLCustSpeedButton::SetImageIndex(Integer value) {
  if (value < 0 || value == fImageIndex) return;
  fImageIndex = value;
  if (!fImageListName.empty()) LoadGlyphFromImageList();
}

void TZCLCustSpeedButton::SetImageListName(StringView value) {
  if (fImageListName == value) return;
  fImageListName = String(value);
  if (!fImageListName.empty() && fImageIndex >= 0) LoadGlyphFromImageList();
}

void TZCLCustSpeedButton::Loaded() {
  // The inherited call ends the csLoading state; before that, LoadGlyphFromImageList would return
  // without loading.
  TVCLCustomSpeedButton::Loaded();
  if (fImageListName.empty() || fImageIndex < 0) return;
  // Read from a stream: the glyph comes from the list when the service
  // knows it; without it the button keeps what it has.
  const IPtr<IZtImageListACe> registry = ZtImageListACe();
  if (registry && registry->ImageListExists(fImageListName)) LoadGlyphFromImageList();
}

void TZCLCustSpeedButton::LoadGlyphFromImageList() {
  if (ComponentState().Contains(csLoading)) return;
  TBitmapHelper::LoadFromImageList(Glyph(), fImageListName, fImageIndex);
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  IPtr<IInterface> service;
  if (top) top->QueryExtension(IZtImageListACe::IID, service);
  const Integer count = IntfCast<IZtImageListACe>(service)->GetGlyphCount(fImageListName);
  if (count > 0) SetNumGlyphs(std::min<Integer>(count, 4));
}

bool TZCLCustSpeedButton::CheckBtnMenuDropDown() { return ShowDropDownMenu(PopupPoint(), true); }

bool TZCLCustSpeedButton::ShowDropDownMenu(TPoint point, bool force) {
  if (ComponentState().Contains(csDesigning)) return false;
  if (!fDropDownMenu || (!force && !fDropDownMenu->AutoPopup())) return false;
  if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_CANCELMODE, 0, LPARAM(this));
  fDropDownMenu->SetPopupComponent(this);
  const TPoint at = ClientToScreen(point);
  fDropDownMenu->Popup(at.X, at.Y);
  return true;
}

// For a button 40 wide and 22 high the menu opens at (41, 22), (20, 22) or (-1, 22) for right,
// centre and left alignment.
TPoint TZCLCustSpeedButton::PopupPoint() const {
  if (!fDropDownMenu) return {0, 0};
  switch (fDropDownMenu->Alignment()) {
    case paRight: return {Width() + 1, Height()};
    case paCenter: return {Width() / 2, Height()};
    default: return {-1, Height()};
  }
}

TRect TZCLCustSpeedButton::GetGlyphAndCaptionRect(const TRect& rect) {
  TRect r = TVCLCustomSpeedButton::GetGlyphAndCaptionRect(rect);
  // This condition must match the one in Paint, or the mark lands on the caption or space is kept
  // for nothing.
  if (fMarkDropDown && fDropDownMenu) r.Right -= ZCLDropDownMarkWidth;
  return r;
}

void TZCLCustSpeedButton::Paint() {
  TVCLCustomSpeedButton::Paint();
  if (!fMarkDropDown || !fDropDownMenu) return;
  const TRect client = ClientRect();
  const Integer x = client.Right - ZCLDropDownMarkWidth;
  const Integer y = client.Top + (client.Bottom - client.Top) / 2;
  TCanvas* c = Canvas();
  // Draws rows of 7, 5, 3 and 1 pixels. A client area of 60 by 22 gives x 49 and y 11, so the mark
  // fills columns 49 to 55 and rows 10 to 13.
  auto mark = [c](Integer mx, Integer my, TColor color) {
    for (Integer i = 0; i <= 6; ++i) c->SetPixels(mx + i, my - 1, color);
    for (Integer i = 1; i <= 5; ++i) c->SetPixels(mx + i, my, color);
    for (Integer i = 2; i <= 4; ++i) c->SetPixels(mx + i, my + 1, color);
    c->SetPixels(mx + 3, my + 2, color);
  };
  if (!Enabled()) {
    mark(x + 1, y + 1, clBtnHighlight);
    mark(x, y, clBtnShadow);
  } else {
    mark(x, y, clBtnText);
  }
}

void TZCLCustSpeedButton::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y) {
  TVCLCustomSpeedButton::MouseDown(button, shift, x, y);
  // Popup returns when the menu has closed, and the menu has by then taken the real button
  // release, so a release is run here; otherwise the button could stay down.
  if (ShowDropDownMenu(PopupPoint(), false)) MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------

void InitializeZCLSpeedButton() {
  // The defaults of MarkDropDown and ImageIndex repeat the constructor's values and must stay
  // equal to them, since a property at its default is not written to the stream.
  rtl::RegisterPublishedClass<TZCLSpeedButton, TSpeedButton>()
      .Property(u"DropDownMenu", &TZCLCustSpeedButton::DropDownMenu, &TZCLCustSpeedButton::SetDropDownMenu)
      .Property(u"MarkDropDown", &TZCLCustSpeedButton::MarkDropDown, &TZCLCustSpeedButton::SetMarkDropDown)
      .Default(true)
      .Property(u"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
      .Default(1)
      .Property(
          u"Glyph", [](TZCLSpeedButton* b) { return b->Glyph(); },
          [](TZCLSpeedButton* b, TBitmap* value) { b->SetGlyph(value); })
      .Stored([](TZCLSpeedButton* b) { return b->IsGlyphStored(); })
      .Property(u"ImageListName", &TZCLCustSpeedButton::ImageListName, &TZCLCustSpeedButton::SetImageListName)
      .Property(u"ImageIndex", &TZCLCustSpeedButton::ImageIndex, &TZCLCustSpeedButton::SetImageIndex)
      .Default(-1);
  // The product speed button streams the framework button's properties.
  RegisterClasses({TZCLSpeedButton::StaticClass(), TZtSpeedButton::StaticClass()});
}

void FinalizeZCLSpeedButton() {
  UnRegisterClass(TZtSpeedButton::StaticClass());
  UnRegisterClass(TZCLSpeedButton::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLSpeedButton));
}

}  // namespace zt
