// Focus and tab order of the window controls: which control can take the
// focus, the tab order and moving through it, entering and leaving.
#include "platform/vcl/VclControls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclControlsInternal.h"

namespace vcl {

// --- focus and tab order ------------------------------------------------------------------

bool TWinControl::Focused() { return fHandle && GetFocus() == fHandle; }

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // One hidden or disabled control on the way up to the form is enough to refuse the focus, and so
  // is a chain that ends before the form. The form's own state is tested last.
  for (TControl* c = this; c != form; c = c->fParent) {
    if (!c || !c->fVisible || !c->fEnabled) return false;
  }
  return form->fVisible && form->fEnabled;
}

// Inside a form the form moves the focus, so that it can keep track of its active control. A
// control hosted in a foreign window has its handle made and focused directly; with neither there
// is nowhere to put the focus, and it throws.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
  } else if (fParentWindow) {
    vcl::SetFocus(Handle());
  } else {
    throw rtl::EInvalidOperation(rtl::Format(rtl::SParentRequired, {Name()}));
  }
}

TTabOrder TWinControl::TabOrder() const {
  if (!fParent) return -1;
  const auto& list = fParent->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : TTabOrder(it - list.begin());
}

void TWinControl::SetTabOrder(TTabOrder value) {
  if (!fParent) return;
  auto& list = fParent->fTabList;
  // The control leaves the list before the position is worked out, so the value counts among the
  // others: in A, B, C a value of 0 for C gives C, A, B. A negative or too large value puts it
  // last.
  std::erase(list, this);
  const size_t pos = (value < 0 || size_t(value) > list.size()) ? list.size() : size_t(value);
  list.insert(list.begin() + Integer(pos), this);
}

void TWinControl::SetTabStop(bool value) {
  if (fTabStop == value) return;
  fTabStop = value;
  // An existing window gets the style bit changed in place; a window made later gets it from
  // CreateParams.
  if (fHandle) {
    const NativeInt style = GetWindowLong(fHandle, GWL_STYLE);
    SetWindowLong(fHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~NativeInt(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

// Depth first: each control is followed by its own descendants, which is the order Tab walks
// through nested containers.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : fTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const Integer count = Integer(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  // An unknown or null current control starts the search one step outside the list, so the first
  // one tried is index 0 going forward and the last one going back.
  Integer start = it == list.end() ? (goForward ? count - 1 : 0) : Integer(it - list.begin());
  Integer i = start;
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[size_t(i)];
    if (c->CanFocus() && (!checkTabStop || c->fTabStop) && (!checkParent || c->fParent == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // Without the tab stop test the search keeps to direct children, as the last argument shows;
  // with it, nested controls count too.
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  // If no control with a tab stop can take the focus, one without will do.
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (!c) return;
  if (TCustomForm* form = GetParentForm(this)) form->SetActiveControl(c);
  else c->SetFocus();
}

void TWinControl::RemoveFocus(bool removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

void TWinControl::WMSetFocus(TMessage& m) { DefaultHandler(m); }
void TWinControl::WMKillFocus(TMessage& m) { DefaultHandler(m); }

void TWinControl::CMFocusChanged(TMessage& m) { Broadcast(m); }

void TWinControl::CMEnter(TMessage& m) {
  DoEnter();
  m.Result = 0;
}

void TWinControl::CMExit(TMessage& m) {
  DoExit();
  m.Result = 0;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

}  // namespace vcl
