// Framework operations on the platform's controls and forms.
#include "zt/zcl/uHelperTWinControl.h"

#include <algorithm>
#include <vector>

#include "platform/styles/StyleServices.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// A null component and one without the interface both give an empty pointer, so callers need only
// test the result.
template <class I>
IPtr<I> ControlAs(vcl::TComponent* component) {
  IPtr<I> out;
  if (component) Supports<I>(static_cast<IInterface*>(component), out);
  return out;
}

bool IsPageControlOrSheet(vcl::TWinControl* control) {
  return ControlAs<IZCLPageControl>(control) || ControlAs<IZCLTabSheet>(control);
}

}  // namespace

bool CanFocusInForm(vcl::TWinControl* control) {
  if (!control || !control->CanFocus()) return false;
  vcl::TCustomForm* form = vcl::GetParentForm(control, true);
  return form && form->Visible() && form->Enabled();
}

void TrySetFocus(vcl::TWinControl* control) {
  if (CanFocusInForm(control)) control->SetFocus();
}

// Recurses up the parents and activates tab sheets on the way back down. For an edit on a sheet of
// a page control on a form, the calls run edit, sheet, page control, form; the form answers
// whether it is enabled, and only then is the sheet made the active page.
bool RevealPath(vcl::TComponent* component) {
  if (!component) return false;
  if (const IPtr<IZCLTabSheet> sheet = ControlAs<IZCLTabSheet>(component)) {
    if (auto* control = dynamic_cast<vcl::TControl*>(component); control && control->Parent()) {
      const IPtr<IZCLPageControl> pages = sheet->GetPageControl();
      // The containers further out are opened first, so when one of them fails this page control
      // keeps its current page.
      if (!pages || !RevealPath(pages->GetControl())) return false;
      return pages->ZtSetActivePage(sheet.get());
    }
  }
  auto* control = dynamic_cast<vcl::TControl*>(component);
  if (!control) return false;
  // Showing a hidden control is only a request: its outcome is not checked, and the walk goes on
  // to the parent either way.
  if (!control->Visible())
    if (const IPtr<IZtShowHiddenControl> hidden = ControlAs<IZtShowHiddenControl>(component))
      hidden->ShowHiddenControl();
  if (control->Parent()) return RevealPath(control->Parent());
  if (auto* form = dynamic_cast<vcl::TCustomForm*>(control)) return form->Enabled();
  return false;
}

void RevealAndFocus(vcl::TComponent* component) {
  if (RevealPath(component))
    if (auto* control = dynamic_cast<vcl::TWinControl*>(component)) TrySetFocus(control);
}

bool IsOnVisiblePage(vcl::TWinControl* control) {
  if (!control || !control->Visible()) return false;
  vcl::TWinControl* parent = control->Parent();
  // A sheet whose parent is not a page control counts as not visible, because no active page is
  // found. A sheet without any parent skips this test.
  if (ControlAs<IZCLTabSheet>(control) && parent) {
    const IPtr<IZCLPageControl> pages = ControlAs<IZCLPageControl>(parent);
    const IPtr<IZCLTabSheet> active = pages ? pages->GetActivePage() : nullptr;
    if (!active || active->GetControl() != control) return false;
  }
  return parent ? IsOnVisiblePage(parent) : true;
}

// Builds the path from the outside in: the parent supplies the prefix, and a page control or sheet
// appends its own name. With the prefix "TSiteForm", a page control named "Pages" gives
// "TSiteForm.Pages"; any other kind of control returns the prefix unchanged.
String TabbedParentPath(vcl::TWinControl* control) {
  if (!control) return String();
  String path;
  if (vcl::TWinControl* parent = control->Parent())
    if (const IPtr<IZtWinControl> own = ControlAs<IZtWinControl>(parent)) path = own->TabbedParentPath();
  if (path.empty() && ControlAs<IZtSiteFormMarker>(control->Owner())) path = u"TSiteForm";
  // Names are added only to a path that already has a start, so tabbed containers outside a site
  // form give an empty string.
  if (!path.empty() && IsPageControlOrSheet(control)) path += u"." + control->Name();
  return path;
}

bool ContainsControl(vcl::TWinControl* container, vcl::TControl* control) {
  if (!container || !control) return false;
  // Direct children are compared before any subtree is searched. The container itself is not
  // compared, so it does not count as its own content.
  for (Integer i = 0; i < container->ControlCount(); ++i)
    if (container->Controls(i) == control) return true;
  for (Integer i = 0; i < container->ControlCount(); ++i)
    if (auto* child = dynamic_cast<vcl::TWinControl*>(container->Controls(i)))
      if (ContainsControl(child, control)) return true;
  return false;
}

bool ContainsActiveWindow(vcl::TWinControl* control) {
  const vcl::HWND active = CFxShowWindows::ActiveWindowHandle();
  if (!active) return false;
  for (vcl::TWinControl* c = control; c; c = c->Parent())
    if (c->HandleAllocated() && c->Handle() == active) return true;
  return false;
}

void CallSelectNext(vcl::TWinControl* container, vcl::TWinControl* current, bool goForward, bool checkTabStop) {
  if (container) container->SelectNext(current, goForward, checkTabStop);
}

void FocusNextBeforeDisabling(vcl::TWinControl* control) {
  if (!control || !control->Enabled()) return;
  vcl::TCustomForm* form = vcl::GetParentForm(control);
  if (!form) return;
  vcl::TWinControl* active = form->ActiveControl();
  // Focus that lies elsewhere in the form is not disturbed by the disabling, so nothing has to
  // move.
  if (!active || !(active == control || control->ContainsControl(active))) return;
  // The first control after it in the tab order (wrapping) that lies
  // outside it and can take the focus.
  std::vector<vcl::TWinControl*> list;
  form->GetTabOrderList(list);
  const auto at = std::find(list.begin(), list.end(), control);
  if (at == list.end()) return;
  const size_t start = size_t(at - list.begin());
  // k starts at 1 and stops before list.size(), so each other entry is tried once and the control
  // itself is not reached again. With 5 entries and the control at index 3, the order is 4, 0, 1,
  // 2.
  for (size_t k = 1; k < list.size(); ++k) {
    vcl::TWinControl* next = list[(start + k) % list.size()];
    // Controls inside the one being disabled are skipped, since they would lose the focus along
    // with it.
    if (next == control || control->ContainsControl(next) || !next->TabStop() || !CanFocusInForm(next)) continue;
    next->SetFocus();
    return;
  }
}

void DestroyHandleForRecreate(vcl::TWinControl* control) {
  if (!control) return;
  // Remembers whether this call sets the flag. If csRecreating was already there, an outer
  // recreation owns it and it must still be set when this function returns.
  const bool mark = control->HandleAllocated() && !control->ControlState().Contains(vcl::csRecreating);
  if (mark) {
    vcl::TControlState state = control->ControlState();
    state.Include(vcl::csRecreating);
    control->SetControlState(state);
  }
  try {
    control->DestroyHandle();
  } catch (...) {
    if (mark) {
      // The state is read afresh instead of reusing the earlier copy, so that other flags changed
      // during DestroyHandle are not overwritten.
      vcl::TControlState state = control->ControlState();
      state.Exclude(vcl::csRecreating);
      control->SetControlState(state);
    }
    throw;
  }
  if (mark) {
    vcl::TControlState state = control->ControlState();
    state.Exclude(vcl::csRecreating);
    control->SetControlState(state);
  }
}

Integer SetStyledScrollInfo(vcl::TWinControl*, vcl::HWND wnd, Integer bar, const vcl::TScrollInfo& info,
                            bool redraw) {
  vcl::ShowScrollBar(wnd, bar, redraw);
  const Integer result = vcl::SetScrollInfo(wnd, bar, info, redraw);
  // Sent after both scroll bar calls so that the repainted frame shows the new range and position.
  if (vcl::TStyleManager::IsCustomStyleActive()) vcl::SendMessage(wnd, vcl::WM_NCPAINT, 0, 0);
  return result;
}

// --- the blur cover ---------------------------------------------------------------------

void TBluringForm::Cover(vcl::TWinControl* control, vcl::TColor color, Byte alphaBlendValue) {
  SetStyleElements({});
  SetName(ZtBlurerName);
  SetBorderStyle(vcl::bsNone);
  // The client rectangle is in the control's own coordinates, which are the ones a child window is
  // placed by once SetParent has run.
  SetBoundsRect(control->ClientRect());
  SetColor(color);
  SetAlphaBlend(true);
  SetAlphaBlendValue(alphaBlendValue);
  // What the control shows now is what the veil lies over.
  control->Update();
  // A child of the control, hidden for the control library (Visible stays
  // false): its window shows without activation, so it never takes the
  // focus.
  SetVisible(false);
  SetParent(control);
  const vcl::HWND wnd = Handle();
  vcl::SendMessage(wnd, vcl::WM_SETREDRAW, 1, 0);
  vcl::ShowWindow(wnd, vcl::SW_SHOWNA);
  // Raises the cover above its sibling windows. The zeros are ignored because of the no-move and
  // no-size flags, so the bounds set above stay.
  vcl::SetWindowPos(wnd, vcl::HWND_TOP, 0, 0, 0, 0, vcl::SWP_NOMOVE | vcl::SWP_NOSIZE | vcl::SWP_NOACTIVATE);
}

// The new cover is not returned: after success it is reached through the control's child list,
// where UnblurDialog looks it up by name. If Cover throws, it is freed here.
void CoverWithBlur(vcl::TWinControl* control, vcl::TColor color, Byte alphaBlendValue) {
  auto* cover = rtl::NewObject<TBluringForm>(nullptr);
  try {
    cover->Cover(control, color, alphaBlendValue);
  } catch (...) {
    rtl::FreeObject(cover);
    throw;
  }
}

void BlurDialog(vcl::TCustomForm* parentForm, IZtApplicationContext* context) {
  ZT_ASSERT_MSG(context != nullptr, u"BlurDialog");
  const IPtr<IZtZantorClientACe> client = ContextQuery<IZtZantorClientACe>(context);
  // A missing client service is treated like a veil that is switched off. Past this point
  // parentForm must not be null, as Cover uses it unchecked.
  if (!client || !client->GetModalDialogVeil()) return;
  CoverWithBlur(parentForm, ZtBlurColor, ZtBlurAlpha);
}

void UnblurDialog(vcl::TCustomForm* form) {
  if (!form) return;
  for (Integer i = 0; i < form->ControlCount(); ++i) {
    vcl::TControl* child = form->Controls(i);
    if (child->Name() != ZtBlurerName) continue;
    auto* cover = dynamic_cast<TBluringForm*>(child);
    // The name is reserved for covers: a child of another class that carries it fails the
    // assertion.
    ZT_ASSERT_MSG(cover != nullptr, u"UnblurDialog");
    cover->SetParent(nullptr);
    rtl::FreeObject(cover);
    // Freeing the cover has changed the child list, so the loop must not go on. One call removes
    // one cover, which pairs each call with one BlurDialog.
    return;
  }
}

}  // namespace zt
