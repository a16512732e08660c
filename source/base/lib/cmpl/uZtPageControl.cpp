/*
 * Ties the pages of a page control to hosted frames, to the actions of a controller and to focus,
 * and paints its own tabs where asked. ShowPage and the accelerator keys ask CanChange before they
 * switch. DoTabChange then runs the inherited work, refreshes the actions, shows the navigators of
 * the active page only, places the first focus and updates the captions. Actions are matched to
 * the current page through their category, which lists page names. Tab sheets pass activation,
 * deactivation and the question of leaving on to their frame.
 */
#include "base/lib/cmpl/uZtPageControl.h"

#include <climits>
#include <functional>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iAntiFlicker.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/iFrame.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uFrame.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZtActionListController.h"

namespace zt {

using namespace vcl;

namespace {

// Everything that may stand between the page names of a category.
constexpr char16_t kPageCategorySeparators[] = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";

// Gives null both without a controller and for a controller that is not a frame, so callers need
// only one test.
IPtr<IZtFrame> FrameOfController(const IPtr<IZtFrameController>& controller) {
  IPtr<IZtFrame> frame;
  if (controller) Supports<IZtFrame>(static_cast<IInterface*>(controller.get()), frame);
  return frame;
}

// From a destructor: a frame that fails to go is logged, never raised.
void DisposeFrameController(IPtr<IZtFrameController>& held, StringView owner) {
  // The reference is to the owner's field, which is emptied before the disposal: code reached
  // while the frame goes finds no controller there.
  IPtr<IZtFrameController> controller = std::move(held);
  held = nullptr;
  if (controller) ZtDisposeQuietly(controller.get(), owner);
}

bool PageDesigning(TComponent* c) { return c->ComponentState().Contains(csDesigning); }

// Every DB navigator inside `container`, not looking inside navigators.
void ForEachNavigator(TWinControl* container, const std::function<void(TZtCustomDBNavigator*)>& proc) {
  for (Integer i = 0; i < container->ControlCount(); ++i) {
    TControl* child = container->Controls(i);
    if (auto* navigator = dynamic_cast<TZtCustomDBNavigator*>(child))
      proc(navigator);
    else if (auto* win = dynamic_cast<TWinControl*>(child))
      ForEachNavigator(win, proc);
  }
}

}  // namespace

// [SECTION] plain routines ----------------------------------------------------------------------------

TZtTabSheet* GetEffectiveActivePage(TZtPageControl* control) {
  ZT_ASSERT(control != nullptr);
  if (TZtTabSheet* page = control->ActivePage()) return page;
  // Without an active page, a page whose tab is hidden but which is itself visible stands in for
  // it, provided there is exactly one. One such page among three is returned; with two the choice
  // would be ambiguous and the answer is null.
  TZtTabSheet* found = nullptr;
  Integer count = 0;
  for (Integer i = 0; i < control->PageCount(); ++i) {
    TZtTabSheet* page = control->GetPage(i);
    if (page && !page->TabVisible() && page->Visible()) {
      found = page;
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

// True only when the page stands in for a missing active page; a page that is active in the normal
// way gives false.
bool IsImplicitActivePage(TZtPageControl* control, TZtTabSheet* page) {
  ZT_ASSERT(control != nullptr);
  ZT_ASSERT(page != nullptr);
  return control->ActivePage() == nullptr && GetEffectiveActivePage(control) == page;
}

// The category is a list of page names, compared ignoring case: "Detail/Rows" matches the page
// "rows". An empty category matches no page.
bool PageMatchesCategory(StringView pageName, StringView category) {
  String rest(category);
  while (!rest.empty()) {
    // The star is itself one of the separators, so it has to be tested before the cut. It means
    // every page only when it is all that remains of the text.
    if (rest == u"*") return true;
    const String token = ZtCutFirstToken(rest, kPageCategorySeparators);
    if (rtl::AnsiSameText(token, pageName)) return true;
  }
  return false;
}

// [SECTION] the custom page control -------------------------------------------------------------------

TZtCustomPageControl::~TZtCustomPageControl() {
  // The controller may outlive this control, so both its links back, the notification and the
  // OnPrepare handler, are cut before the control goes.
  if (fActionListController) {
    fActionListController->RemoveFreeNotification(this);
    fActionListController->OnPrepare = nullptr;
    fActionListController = nullptr;
  }
  DisposeFrameController(fFrameController, ClassName());
}

// Each controller is refreshed after its handler has changed: the old one without the page filter,
// the new one with it. Setting the same controller again does nothing.
void TZtCustomPageControl::SetActionListController(TZtActionListController* value) {
  if (fActionListController == value) return;
  if (fActionListController) {
    fActionListController->RemoveFreeNotification(this);
    fActionListController->OnPrepare = nullptr;
    fActionListController->RefreshActions();
  }
  fActionListController = value;
  if (fActionListController) {
    fActionListController->FreeNotification(this);
    fActionListController->OnPrepare = rtl::MethodOf<&TZtCustomPageControl::PrepareActionByPage>(this);
    fActionListController->RefreshActions();
  }
}

// Leaves the flag as it was passed in; TZtPageControl has a version that decides by the page's
// name.
void TZtCustomPageControl::PrepareActionByPage(rtl::TObject*, TContainedAction*, bool&) {}

void TZtCustomPageControl::Notification(TComponent* component, TOperation operation) {
  TZCLPageControl::Notification(component, operation);
  // The controller is not owned here. Clearing the pointer when it is removed keeps the destructor
  // and DoTabChange from using a freed object.
  if (operation == opRemove && component == fActionListController) fActionListController = nullptr;
}

bool TZtCustomPageControl::ShowPage(TZtTabSheet*) { return true; }

// A sheet of another class reaches ShowPage as null, just like no page at all.
bool TZtCustomPageControl::ZtSetActivePage(TZCLTabSheet* page) { return ShowPage(dynamic_cast<TZtTabSheet*>(page)); }

void TZtCustomPageControl::DoTabChange() {
  CFxAntiFlicker::Run(
      Parent(),
      [this] {
        TZCLPageControl::DoTabChange();
        // Comes after the inherited change, so that the actions are judged by the new page.
        if (fActionListController) fActionListController->RefreshActions();
      },
      true, false);
}

// [SECTION] the page control --------------------------------------------------------------------------

TZtTabSheet* TZtPageControl::ActivePage() const { return dynamic_cast<TZtTabSheet*>(TZtCustomPageControl::ActivePage()); }

void TZtPageControl::SetActivePage(TZtTabSheet* page) {
  TZtCustomPageControl::SetActivePage(static_cast<TTabSheet*>(page));
}

// Null for a sheet of another class, which is why GetEffectiveActivePage tests each page it gets.
TZtTabSheet* TZtPageControl::GetPage(Integer index) const { return dynamic_cast<TZtTabSheet*>(Pages(index)); }

TZtTabSheet* TZtPageControl::FindNextPage(TZtTabSheet* current, bool goForward, bool checkTabVisible) {
  return dynamic_cast<TZtTabSheet*>(TZtCustomPageControl::FindNextPage(current, goForward, checkTabVisible));
}

TPersistentClass TZtPageControl::GetTabSheetClass() { return TZtTabSheet::StaticClass(); }

// True means the page is showing, whether it was already (also as the implicit page) or has just
// been switched to. When CanChange refuses, nothing is touched and the answer is false.
bool TZtPageControl::ShowPage(TZtTabSheet* page) {
  if ((page && IsImplicitActivePage(this, page)) || page == ActivePage()) return true;
  const bool allowed = CanChange();
  if (allowed) {
    CFxAntiFlicker::Run(Parent(), [&] {
      SetActivePage(page);
      ChangeTab();
    }, true, false);
  }
  return allowed;
}

// The page must not be null. False also means that the tab already was in the wanted state, so it
// does not by itself tell of a veto.
bool TZtPageControl::SetPageVisible(TZtTabSheet* page, bool visible) {
  if (page->TabVisible() == visible) return false;
  bool allow = true;
  if (OnSetPageVisible) OnSetPageVisible(this, page, allow);
  // A veto leaves the tab as it was, and the answer says so.
  if (!allow) return false;
  // The selection moves to another page while this tab still exists, so that the active page is
  // not the one being hidden.
  if (page == ActivePage() && !visible) SelectNextPage(false, true);
  HandleNeeded();
  page->SetTabVisible(visible);
  return true;
}

void TZtPageControl::SetOwnerDrawTabs() {
  // DrawOwnTab writes no text for tabs at the top, so owner drawing is limited to the other three
  // positions.
  ZT_ASSERT(TabPosition() != tpTop);
  SetOwnerDraw(true);
  OnDrawTab = rtl::MethodOf<&TZtPageControl::DrawOwnTab>(this);
}

void TZtPageControl::DrawOwnTab(TCustomTabControl*, Integer tabIndex, const TRect& rect, bool active) {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(rect);
  // Pages with hidden tabs have no tab index, so the two numberings can differ. A tab without a
  // valid page keeps just the background.
  const Integer pageIndex = TabIndexToPageIndex(tabIndex);
  if (pageIndex < 0 || pageIndex >= PageCount()) return;
  const String text = Pages(pageIndex)->Caption();
  const TSize extent = canvas->TextExtent(text);
  switch (TabPosition()) {
    case tpBottom: {
      // With a tab 24 high and text 14 high, f is 5: an inactive caption starts 5 below the top
      // edge and the active one 7, as 5 / 2 gives 2.
      const Integer f = (rect.Height() - extent.cy) / 2;
      canvas->TextOut(rect.Left + (rect.Width() - extent.cx) / 2, rect.Top + f + (active ? f / 2 : 0), text);
      break;
    }
    case tpLeft: {
      // The text is turned, so its height counts against the tab's width and its length against
      // the tab's height. With a width of 26 and a text height of 14, g is 12: the inactive
      // caption starts 6 from the left edge, the active one 3.
      const Integer g = rect.Width() - extent.cy;
      TCanvasHelper::AngleTextOut(canvas, rect.Left + (active ? g / 2 / 2 : g / 2),
                                  rect.Bottom - (rect.Height() - extent.cx) / 2, 900, text);
      break;
    }
    case tpRight: {
      // Mirrors the left side: the distance is taken from the right edge and the text starts near
      // the top instead of the bottom.
      const Integer g = rect.Width() - extent.cy;
      TCanvasHelper::AngleTextOut(canvas, rect.Right - (active ? g / 2 / 2 : g / 2),
                                  rect.Top + (rect.Height() - extent.cx) / 2, 2700, text);
      break;
    }
    case tpTop: break;
  }
}

void TZtPageControl::UpdateFirstFocus() {
  // While the page control itself has the focus, as when the user moves along the tabs by
  // keyboard, the focus stays there.
  if (Focused() || !OnGetFirstFocus) return;
  TWinControl* target = nullptr;
  OnGetFirstFocus(this, ActivePage(), target);
  TTabSheet* page = TZtCustomPageControl::ActivePage();
  if (!CanFocusInForm(this) || !target || !page || !zt::ContainsControl(page, target)) return;
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  TWinControl* current = form->ActiveControl();
  // Focus held by a control outside the page is not taken away. It moves only when the form has no
  // active control, or when that is the page or something inside it.
  if (current && current != page && !zt::ContainsControl(page, current)) return;
  // Focus the control before the target, then the one after it: the
  // focus lands on the target when it is a tab stop.
  page->SelectNext(target, false, true);
  // The active control is read afresh, because the first step has normally changed it.
  page->SelectNext(form->ActiveControl(), true, true);
}

void TZtPageControl::PrepareActionByPage(rtl::TObject*, TContainedAction* action, bool& active) {
  // Set first, so that without an effective page every action asked about comes out inactive.
  active = false;
  if (TZtTabSheet* page = GetEffectiveActivePage(this)) active = PageMatchesCategory(page->Name(), action->Category());
}

// Brings the active page's frame in line with the edit state before the inherited handling runs.
// If no edit state is found, or the page holds no frame, read-only is left as it is.
void TZtPageControl::TabChanged() {
  if (auto state = TControlHelper::FindInterface<IZtEditState>(this)) {
    IPtr<IZtFrameControllerKeeper> keeper;
    if (TZtCustomPageControl::ActivePage() &&
        Supports<IZtFrameControllerKeeper>(static_cast<TObject*>(TZtCustomPageControl::ActivePage()), keeper)) {
      if (auto frame = FrameOfController(keeper->GetFrameController())) frame->SetReadOnly(!state->EditingAllowed());
    }
  }
  TZtCustomPageControl::TabChanged();
}

void TZtPageControl::AdjustTabsCaption() {
  if (const IPtr<IZtVeltoStyleManagerACe> styles = ZtStyleService()) CFxTheme::UpdateTabsCaption(styles.get(), this);
}

void TZtPageControl::DoTabChange() {
  TZtCustomPageControl::DoTabChange();
  // The designer stops here, so the navigators keep the visibility they were designed with.
  if (PageDesigning(this)) return;
  // Goes through all pages, not just the one left and the one entered, so navigators on pages not
  // yet shown are hidden too.
  for (Integer i = 0; i < PageCount(); ++i) {
    TTabSheet* page = Pages(i);
    const bool shown = page == TZtCustomPageControl::ActivePage();
    ForEachNavigator(page, [&](TZtCustomDBNavigator* navigator) { navigator->SetVisible(shown); });
  }
  UpdateFirstFocus();
  AdjustTabsCaption();
}

void TZtPageControl::ChangeActivePage(TTabSheet* page) {
  // Only a real switch to a page with a visible tab is run without flicker; clearing the page, or
  // naming the current one again, goes straight to the inherited method.
  if (page != TZtCustomPageControl::ActivePage() && page && page->TabVisible())
    CFxAntiFlicker::Run(Parent(), [&] { TZtCustomPageControl::ChangeActivePage(page); }, true, false);
  else
    TZtCustomPageControl::ChangeActivePage(page);
}

void TZtPageControl::UpdateActivePage() {
  TZtCustomPageControl::UpdateActivePage();
  if (!PageDesigning(this)) AdjustTabsCaption();
}

void TZtPageControl::Loaded() {
  TZtCustomPageControl::Loaded();
  if (!PageDesigning(this)) AdjustTabsCaption();
}

void TZtPageControl::DestroyWnd() {
  // Only a window that is being recreated has its page index kept for CreateWnd. The reset to -1
  // keeps an index from an earlier recreation from being applied, and the index is read before the
  // inherited call takes the window down.
  fRestorePageIndex = -1;
  if (ControlState().Contains(csRecreating) && !ComponentState().Contains(csLoading) && !PageDesigning(this))
    fRestorePageIndex = ActivePageIndex();
  TZtCustomPageControl::DestroyWnd();
}

void TZtPageControl::CreateWnd() {
  TZtCustomPageControl::CreateWnd();
  if (fRestorePageIndex >= 0) SetActivePageIndexNotified(fRestorePageIndex);
}

void TZtPageControl::CMDialogChar(vcl::TMessage& m) {
  if (TCustomForm* form = GetParentForm(this)) {
    // An active control with this interface keeps the key from the tabs; the inherited handling is
    // skipped as well.
    if (TWinControl* active = form->ActiveControl())
      if (rtl::Supports(static_cast<TObject*>(active), IZtNoProcessTabHotKey::IID)) return;
  }
  const rtl::Char ch = rtl::Char(m.WParam);
  for (Integer i = 0; i < Tabs()->Count(); ++i) {
    if (IsAccel(ch, Tabs()->Strings(i)) && CanFocus()) {
      // The key counts as handled even if CanChange then refuses, so it does not go on to another
      // control. The first tab with a matching accelerator wins.
      m.Result = 1;
      if (CanChange()) {
        SetTabIndex(i);
        ChangeTab();
      }
      return;
    }
  }
  InheritedMessage<TZtPageControl>(this, m);
}

void TZtPageControl::RegisterMessages() {
  RegisterMessageHandlers<TZtPageControl, TZCLPageControl>().Handler(CM_DIALOGCHAR, &TZtPageControl::CMDialogChar);
}

// [SECTION] the tab sheet -----------------------------------------------------------------------------

TZtTabSheet::~TZtTabSheet() { DisposeFrameController(fFrameController, ClassName()); }

// The frame is deactivated before the sheet and, in DoActivatePage, activated after it, so it is
// active only while its sheet is.
void TZtTabSheet::DoDeactivatePage() {
  if (auto frame = FrameOfController(fFrameController)) frame->Deactivate();
  TZCLTabSheet::DoDeactivatePage();
}

void TZtTabSheet::DoActivatePage() {
  TZCLTabSheet::DoActivatePage();
  if (auto frame = FrameOfController(fFrameController)) frame->Activate();
}

bool TZtTabSheet::DoCanChange() {
  bool result = TZCLTabSheet::DoCanChange();
  // The frame is asked only once the inherited check has agreed, and it can only turn a yes into a
  // no. Without a frame the inherited answer stands.
  if (result && fFrameController)
    if (auto frame = FrameOfController(fFrameController)) result = frame->CanLeave();
  return result;
}

// [SECTION] unit start-up -----------------------------------------------------------------------------

void InitializeZtPageControl() {
  TZtPageControl::RegisterMessages();
  // Streaming finds classes by name, so both must be registered before a form that contains them
  // is loaded.
  RegisterClasses({TZtPageControl::StaticClass(), TZtTabSheet::StaticClass()});
  RegisterZCLPageControlStyleHook(TZtPageControl::StaticClass());
  // A default only tells streaming which value need not be stored: a StyledTabHeight of 45 is left
  // out. It does not set the property, so each one must agree with the value a new control starts
  // with.
  rtl::RegisterPublishedClass<TZtPageControl, TZVclPageControl>()
      .Property(u"ExpandTabsToTop", &TZCLPageControl::ExpandTabsToTop, &TZCLPageControl::SetExpandTabsToTop)
      .Default(false)
      .Property(u"TabSpecialColor", &TZCLPageControl::TabSpecialColor, &TZCLPageControl::SetTabSpecialColor,
                vcl::TypeInfoTColor())
      .Default(TColor(0))
      .Property(u"ForcedBorderLeft", &TZCLPageControl::ForcedBorderLeft, &TZCLPageControl::SetForcedBorderLeft)
      .Default(false)
      .Property(u"ForcedBorderRight", &TZCLPageControl::ForcedBorderRight, &TZCLPageControl::SetForcedBorderRight)
      .Default(false)
      .Property(u"ForcedBorderTop", &TZCLPageControl::ForcedBorderTop, &TZCLPageControl::SetForcedBorderTop)
      .Default(false)
      .Property(u"ForcedBorderBottom", &TZCLPageControl::ForcedBorderBottom, &TZCLPageControl::SetForcedBorderBottom)
      .Default(false)
      .Property(u"StyledTabUnderlineThickness", &TZCLPageControl::StyledTabUnderlineThickness,
                &TZCLPageControl::SetStyledTabUnderlineThickness)
      .Default(3)
      .Property(u"StyledTabUnderlineToClientOffset", &TZCLPageControl::StyledTabUnderlineToClientOffset,
                &TZCLPageControl::SetStyledTabUnderlineToClientOffset)
      .Default(10)
      .Property(u"StyledTabHighlightTopOffset", &TZCLPageControl::StyledTabHighlightTopOffset,
                &TZCLPageControl::SetStyledTabHighlightTopOffset)
      .Default(5)
      .Property(u"StyledTabTextTopOffset", &TZCLPageControl::StyledTabTextTopOffset,
                &TZCLPageControl::SetStyledTabTextTopOffset)
      .Default(12)
      .Property(u"StyledTabFontSize", &TZCLPageControl::StyledTabFontSize, &TZCLPageControl::SetStyledTabFontSize)
      .Default(10)
      .Property(u"StyledTabUnderlineOverLapPct", &TZCLPageControl::StyledTabUnderlineOverLapPct,
                &TZCLPageControl::SetStyledTabUnderlineOverLapPct)
      .Default(20)
      .Property(u"StyledTabHeight", &TZCLPageControl::StyledTabHeight, &TZCLPageControl::SetStyledTabHeight)
      .Default(45)
      .Property(u"StyledTabPadding", &TZCLPageControl::StyledTabPadding, &TZCLPageControl::SetStyledTabPadding)
      .Default(30);
}

// Undoes the start-up steps in exactly the reverse order.
void FinalizeZtPageControl() {
  rtl::UnregisterPublishedClass(typeid(TZtPageControl));
  UnregisterZCLPageControlStyleHook(TZtPageControl::StaticClass());
  UnRegisterClass(TZtTabSheet::StaticClass());
  UnRegisterClass(TZtPageControl::StaticClass());
  UnregisterMessageHandlers(typeid(TZtPageControl));
}

}  // namespace zt
