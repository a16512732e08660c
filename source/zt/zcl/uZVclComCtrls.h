// The framework's tab control, page control and tab sheet: the platform's
// classes with hooks through which a tab sheet's frame controller learns
// that its page is left, entered or may be left; a replaceable tab height
// and tab padding; a replaceable tab-sheet class; the order in which pages
// are activated after loading; and a published resize flag on the sheet.
//
// Every tab change made by the user (a click, the keyboard, an
// accelerator, Ctrl+Tab, SelectNextPage) goes through `ChangeTab`:
// `DoTabChange` (the platform's Change: the active page follows,
// OnChange), then `TabChanged`.
// Setting ActivePage in code leaves the old page (DeactivatePage) but does
// not call TabChanged.
//
// Tab height: `DetermineTabHeight` (by default the TabHeight set) is what
// the layout and `TabHeight` read. Under a custom style the tabs get the
// padding `DetermineTabPadding` on each side and 7 above and below.
#pragma once

#include "platform/vcl/VclComCtrls.h"

namespace zt {

using rtl::Integer;
using rtl::SmallInt;

// Implemented by tab sheets that host a frame controller.
struct IZtFrameControllerTabSheet : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{55B7F58A-7236-4704-ABF2-BFCF64892019}");
  virtual void DeactivatePage() = 0;
  virtual void ActivatePage() = 0;
  virtual bool CanChange() = 0;
};

inline constexpr Integer ZVclDefaultTabPadding = 30;
inline constexpr Integer ZVclStyledTabVerticalPadding = 7;

// The additions shared by the tab control and the page control.
template <class Base>
class TZVclTabControlHooks : public Base {
 public:
  using Base::Base;

  // DetermineTabHeight.
  SmallInt TabHeight() { return DetermineTabHeight(); }
  // As the platform's (negative: EInvalidOperation).
  void SetTabHeight(SmallInt value) { Base::SetTabHeight(value); }
  void NotifyTabChanged() { TabChanged(); }
  // DoTabChange, then TabChanged.
  void ChangeTab() {
    DoTabChange();
    NotifyTabChanged();
  }
  // TabHeight goes to form files without a custom style and when not 0.
  bool IsTabHeightStored();

 protected:
  // After a tab change made by the user or by page selection.
  virtual void TabChanged() {}
  virtual bool CanChangeTab() { return true; }
  virtual SmallInt DetermineTabHeight() { return Base::TabHeight(); }
  virtual Integer DetermineTabPadding() { return ZVclDefaultTabPadding; }

  // The platform's Change (the active page follows, OnChange); what
  // descendants do on every tab change goes here.
  virtual void DoTabChange() { Base::Change(); }
  void Change() override { ChangeTab(); }
  // OnChanging, then CanChangeTab (the page being left).
  bool CanChange() override { return Base::CanChange() && CanChangeTab(); }
  SmallInt LayoutTabHeight() override { return DetermineTabHeight(); }
  vcl::TPoint LayoutTabPadding() override;
  // Tab width and tab height scale with the control.
  void ChangeScale(Integer m, Integer d, bool isDpiChange) override;
};

class TZVclCustomTabControl : public TZVclTabControlHooks<vcl::TCustomTabControl> {
  VCL_CLASS(TZVclCustomTabControl, vcl::TCustomTabControl)
  explicit TZVclCustomTabControl(vcl::TComponent* owner = nullptr) : TZVclTabControlHooks(owner) {}
};

class TZvclTabSheet : public vcl::TTabSheet {
  VCL_CLASS(TZvclTabSheet, vcl::TTabSheet)
  explicit TZvclTabSheet(vcl::TComponent* owner = nullptr) : vcl::TTabSheet(owner) {}

  // Published for descendants; the sheet itself does not act on it.
  bool DoNotAutoResize() const { return FDoNotAutoResize; }
  void SetDoNotAutoResize(bool value) { FDoNotAutoResize = value; }

 private:
  bool FDoNotAutoResize = false;
};

class TZVclPageControl : public TZVclTabControlHooks<vcl::TPageControl> {
  VCL_CLASS(TZVclPageControl, vcl::TPageControl)
  explicit TZVclPageControl(vcl::TComponent* owner = nullptr) : TZVclTabControlHooks(owner) {}

  // -1 for a tab index outside 0 .. PageCount - 1; else the index of the
  // TabIndex-th page with a visible tab (-1 when there are fewer).
  virtual Integer TabIndexToPageIndex(Integer tabIndex);
  // The class of the tab sheets the control makes (TZvclTabSheet).
  virtual vcl::TPersistentClass GetTabSheetClass();
  // The page whose tab was inserted last.
  vcl::TTabSheet* LastInsertedPage() const { return fLastInsertedPage; }
  // The page of TabIndexToPageIndex becomes active; no events.
  void SetTabIndex(Integer value) override;
  // After loading, the last inserted page and then the stored active page
  // are activated; the pages' highlighting is applied again.
  void Loaded() override;

 protected:
  // Leaves the active page (its frame controller's DeactivatePage) and
  // shows `page` as the platform does.
  void ChangeActivePage(vcl::TTabSheet* page) override;
  // The page of the selected tab, nil when none is selected.
  void UpdateActivePage() override;
  // The entered page's frame controller hears ActivatePage.
  void TabChanged() override;
  // The active page's frame controller decides.
  bool CanChangeTab() override;
  bool CanShowTab(Integer index) override;
  void PageTabInserted(vcl::TTabSheet* page) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  vcl::TTabSheet* fLastInsertedPage = nullptr;
};

// Unit start-up: the published properties of the page control and sheet.
void InitializeZVclComCtrls();
void FinalizeZVclComCtrls();

}  // namespace zt
