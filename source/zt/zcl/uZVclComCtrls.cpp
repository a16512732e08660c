/*
 * Adds frame controller notices, tab measures and page selection to the platform's tab and page
 * controls. A tab change by the user first makes the new page active, which tells the old page's
 * controller that it is left, and then TabChanged tells the new page's controller that it is
 * entered. Tab numbers count visible tabs while page numbers count all pages, so the code converts
 * with TabIndexToPageIndex before it touches Pages. The template's longer members are defined here
 * and instantiated for the two base classes in use.
 */
#include "zt/zcl/uZVclComCtrls.h"

#include "platform/classes/ClassesPersistent.h"

#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"

namespace zt {

namespace {

// Empty for a nil page and for a sheet that does not implement the interface, so callers need just
// one test.
IPtr<IZtFrameControllerTabSheet> FrameControllerOf(vcl::TTabSheet* page) {
  IPtr<IZtFrameControllerTabSheet> out;
  if (page) Supports<IZtFrameControllerTabSheet>(static_cast<IInterface*>(page), out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZVclTabControlHooks

template <class Base>
bool TZVclTabControlHooks<Base>::IsTabHeightStored() {
  // Asks the replaceable height, so a descendant's DetermineTabHeight also decides whether the
  // value is stored.
  return !vcl::TStyleManager::IsCustomStyleActive() && TabHeight() != 0;
}

template <class Base>
vcl::TPoint TZVclTabControlHooks<Base>::LayoutTabPadding() {
  if (vcl::TStyleManager::IsCustomStyleActive())
    return vcl::TPoint(DetermineTabPadding(), ZVclStyledTabVerticalPadding);
  return Base::LayoutTabPadding();
}

template <class Base>
void TZVclTabControlHooks<Base>::ChangeScale(Integer m, Integer d, bool isDpiChange) {
  Base::ChangeScale(m, d, isDpiChange);
  // An unchanged scale must not write the determined height back as the set one.
  if (m == d) return;
  Base::SetTabWidth(SmallInt(vcl::MulDiv(Base::TabWidth(), m, d)));
  // Scales the determined height, not the one set: 20 going from 96 to 144 becomes 30, and 0 stays
  // 0.
  Base::SetTabHeight(SmallInt(vcl::MulDiv(DetermineTabHeight(), m, d)));
}

// Another base class needs its own line here, or the members defined in this unit will not link.
template class TZVclTabControlHooks<vcl::TCustomTabControl>;
template class TZVclTabControlHooks<vcl::TPageControl>;

// ---------------------------------------------------------------------------
// TZVclPageControl

Integer TZVclPageControl::TabIndexToPageIndex(Integer tabIndex) {
  if (tabIndex < 0 || tabIndex >= PageCount()) return -1;
  // A tab holds its page, which knows its place: no walk over the pages
  // before it (a paint asks for every tab it draws).
  if (tabIndex < Tabs()->Count())
    if (auto* page = dynamic_cast<vcl::TTabSheet*>(Tabs()->Objects(tabIndex));
        page && page->PageControl() == this && page->TabVisible())
      return page->PageIndex();
  // Counts visible pages when the tab does not lead to its page. With pages shown, hidden, shown,
  // tab 1 gives page 2; starting at -1 keeps leading hidden pages from matching tab 0.
  Integer shown = -1;
  for (Integer i = 0; i < PageCount(); ++i) {
    if (Pages(i)->TabVisible()) ++shown;
    if (shown == tabIndex) return i;
  }
  return -1;
}

vcl::TPersistentClass TZVclPageControl::GetTabSheetClass() { return TZvclTabSheet::StaticClass(); }

void TZVclPageControl::SetTabIndex(Integer value) {
  const Integer page = TabIndexToPageIndex(value);
  if (page >= 0)
    SetActivePage(Pages(page));
  else
    SelectTab(-1);
}

bool TZVclPageControl::CanShowTab(Integer index) {
  const Integer page = TabIndexToPageIndex(index);
  // A tab without a page and a tab whose page is disabled are both refused.
  return page >= 0 && Pages(page)->Enabled();
}

void TZVclPageControl::ChangeActivePage(vcl::TTabSheet* page) {
  vcl::TTabSheet* current = ActivePage();
  // Setting the same page again must not tell its controller that it is left.
  if (current == page) return;
  vcl::TCustomForm* form = vcl::GetParentForm(this);
  // Focus inside the page being left moves to the page itself first. If the form does not accept
  // that, the old tab is selected again and the change is dropped before the controller hears of
  // it.
  if (form && current && current->ContainsControl(form->ActiveControl())) {
    form->SetActiveControl(current);
    if (form->ActiveControl() != current) {
      SelectTab(current->TabIndex());
      return;
    }
  }
  // Must precede the inherited call, while the old page is still active.
  if (auto controller = FrameControllerOf(current)) controller->DeactivatePage();
  TZVclTabControlHooks::ChangeActivePage(page);
  // A page without tab is not repainted by the tab strip under a style.
  if (page && ActivePage() == page && !page->TabVisible() && !ComponentState().Contains(vcl::csDesigning) &&
      vcl::TStyleManager::IsCustomStyleActive()) {
    // Invalidate only marks the page; Update has it painted at once.
    page->Invalidate();
    page->Update();
  }
}

void TZVclPageControl::UpdateActivePage() {
  const Integer page = TabIndexToPageIndex(TabIndex());
  SetActivePage(page >= 0 ? Pages(page) : nullptr);
}

void TZVclPageControl::TabChanged() {
  TZVclTabControlHooks::TabChanged();
  // ChangeTab has already run DoTabChange, so ActivePage is the entered page by now.
  if (auto controller = FrameControllerOf(ActivePage())) controller->ActivatePage();
}

bool TZVclPageControl::CanChangeTab() {
  if (auto controller = FrameControllerOf(ActivePage())) return controller->CanChange();
  return true;
}

void TZVclPageControl::PageTabInserted(vcl::TTabSheet* page) {
  // Just one page is watched through this pointer, so the notification moves from the old page to
  // the new one.
  if (fLastInsertedPage) fLastInsertedPage->RemoveFreeNotification(this);
  fLastInsertedPage = page;
  if (page) page->FreeNotification(this);
}

void TZVclPageControl::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TZVclTabControlHooks::Notification(component, operation);
  // Without this, Loaded and LastInsertedPage would hand out a sheet that has been freed.
  if (operation == vcl::opRemove && component == fLastInsertedPage) fLastInsertedPage = nullptr;
}

void TZVclPageControl::Loaded() {
  TZVclTabControlHooks::Loaded();
  vcl::TTabSheet* stored = ActivePage();
  // ChangeActivePage ignores a page that is already active, so going by way of another page makes
  // the stored one run through a full change.
  if (stored != fLastInsertedPage) {
    SetActivePage(fLastInsertedPage);
    SetActivePage(stored);
  }
  // Assigning each value to itself looks idle but pushes the loaded state through the setter
  // again.
  for (Integer i = 0; i < PageCount(); ++i) Pages(i)->SetHighlighted(Pages(i)->Highlighted());
}

// ---------------------------------------------------------------------------

void InitializeZVclComCtrls() {
  rtl::RegisterPublishedClass<TZvclTabSheet, vcl::TTabSheet>()
      .Property(u"DoNotAutoResize", &TZvclTabSheet::DoNotAutoResize, &TZvclTabSheet::SetDoNotAutoResize)
      .Default(false);
  // Published anew so that streaming reads the determined height and follows IsTabHeightStored.
  rtl::RegisterPublishedClass<TZVclPageControl, vcl::TPageControl>()
      .Property(u"TabHeight", &TZVclPageControl::TabHeight, &TZVclPageControl::SetTabHeight)
      .Stored(&TZVclPageControl::IsTabHeightStored);
  vcl::RegisterClasses({TZVclPageControl::StaticClass(), TZvclTabSheet::StaticClass()});
}

// Takes the registrations back in reverse order.
void FinalizeZVclComCtrls() {
  vcl::UnRegisterClass(TZvclTabSheet::StaticClass());
  vcl::UnRegisterClass(TZVclPageControl::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZVclPageControl));
  rtl::UnregisterPublishedClass(typeid(TZvclTabSheet));
}

}  // namespace zt
