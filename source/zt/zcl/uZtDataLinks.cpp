/*
 * Implements the two data links that can be muted, and the bookmark sort. The field link tests
 * fEnabled before it passes a notification to the platform method, while the general link runs the
 * platform method first and then calls the owner's event if the link is enabled and the event
 * assigned. Switching either link on again sends a refresh through these same overrides.
 */
#include "zt/zcl/uZtDataLinks.h"

#include <algorithm>

#include "platform/vcl/VclControls.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"

namespace zt {

// ---------------------------------------------------------------------------
// TZtFieldDataLink

rtl::HResult TZtFieldDataLink::QueryInterface(const rtl::TGUID& iid, void** obj) noexcept {
  if (rtl::QueryInterfaceTable<IZtDataSetDataLink, rtl::IInterface>(this, iid, obj)) return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

void TZtFieldDataLink::SetEnabled(bool value) {
  // Setting the value it already has does nothing, so a second enable brings no extra reset.
  if (value == fEnabled) return;
  // The flag must change before Reset and EditingChanged, because DoDataChange and DoEditingChange
  // read it and would swallow the refresh if it were still false.
  fEnabled = value;
  if (value) {
    Reset();
    EditingChanged();
  }
}

void TZtFieldDataLink::DoDataChange() {
  if (fEnabled) vcl::TFieldDataLink::DoDataChange();
}

void TZtFieldDataLink::DoEditingChange() {
  if (fEnabled) vcl::TFieldDataLink::DoEditingChange();
}

void TZtFieldDataLink::DoUpdateData() {
  // A field that data protection hides is never written: the control
  // shows "*****" in its place, not the value.
  if (fEnabled && TComponentHelper::DataLinkAccessible(this)) vcl::TFieldDataLink::DoUpdateData();
}

void TZtFieldDataLink::DoActiveChange() {
  if (fEnabled) vcl::TFieldDataLink::DoActiveChange();
}

void TZtFieldDataLink::FocusControl(vcl::TField** field) {
  // A request for another field, or one already answered, is left untouched.
  if (!field || !*field || *field != Field()) return;
  auto* control = dynamic_cast<vcl::TWinControl*>(Control());
  if (!control) return;
  RevealAndFocus(control);
  // Nulling the caller's pointer marks the request as answered; if the control did not get the
  // focus, the field stays set.
  if (control->Focused()) *field = nullptr;
}

// ---------------------------------------------------------------------------
// TZtDataLink

rtl::HResult TZtDataLink::QueryInterface(const rtl::TGUID& iid, void** obj) noexcept {
  if (rtl::QueryInterfaceTable<IZtDataSetDataLink, rtl::IInterface>(this, iid, obj)) return rtl::S_OK;
  *obj = nullptr;
  return rtl::E_NOINTERFACE;
}

void TZtDataLink::SetEnabled(bool value) {
  if (value == fEnabled) return;
  fEnabled = value;
  if (value) {
    // The platform's part runs again here although it also ran while muted; this time the owner's
    // event follows it.
    DataSetChanged();
    EditingChanged();
  }
}

void TZtDataLink::ActiveChanged() {
  vcl::TDataLink::ActiveChanged();
  if (fEnabled && fOnActiveChanged) fOnActiveChanged(this);
}

void TZtDataLink::DataSetChanged() {
  vcl::TDataLink::DataSetChanged();
  if (fEnabled && fOnDataSetChanged) fOnDataSetChanged(this);
}

void TZtDataLink::DataSetScrolled(Integer distance) {
  vcl::TDataLink::DataSetScrolled(distance);
  if (fEnabled && fOnDataSetScrolled) fOnDataSetScrolled(distance);
}

void TZtDataLink::EditingChanged() {
  vcl::TDataLink::EditingChanged();
  if (fEnabled && fOnEditingChanged) fOnEditingChanged(this);
}

void TZtDataLink::FocusControl(vcl::TField** field) {
  vcl::TDataLink::FocusControl(field);
  if (fEnabled && fOnFocusControl) fOnFocusControl(field);
}

void TZtDataLink::RecordChanged(vcl::TField* field) {
  vcl::TDataLink::RecordChanged(field);
  if (fEnabled && fOnRecordChanged) fOnRecordChanged(field);
}

void TZtDataLink::UpdateData() {
  vcl::TDataLink::UpdateData();
  if (fEnabled && fOnUpdateData) fOnUpdateData(this);
}

// ---------------------------------------------------------------------------
// TZtBookmarks

void TZtBookmarks::Sort(const TComparison& comparison) {
  // Bookmarks that compare as equal keep their relative order. The comparison must be consistent:
  // if it gives -1 for (a, b), it has to give a positive number for (b, a).
  std::stable_sort(begin(), end(),
                   [&comparison](const rtl::TBytes& a, const rtl::TBytes& b) { return comparison(a, b) < 0; });
}

}  // namespace zt
