// The page control and tab sheet placed on the framework's forms. Pages
// may hold a frame controller: leaving, entering and the question whether
// a page may be left go to its frame, and the entered page's frame becomes
// read-only when the form's edit state forbids editing. Page switches run
// with the parent's redrawing suspended. `ShowPage` and `SetPageVisible`
// switch and hide pages through their events; actions can be filtered by
// the active page (the action's category names the pages it belongs to);
// Alt plus a tab's accelerator switches tabs unless the focused control
// keeps such keys for itself; DB navigators on inactive pages are hidden;
// the page's first control to focus can be chosen by an event; the active
// page survives the window being made again; tabs not on top can be drawn
// by the control's own painter.
#pragma once

#include "platform/vcl/VclActnList.h"
#include "zt/zcl/iFrameController.h"
#include "zt/zcl/uZCLPageControl.h"

namespace zt {

class TZtActionListController;
class TZtPageControl;
class TZtTabSheet;

using TZtGetFirstFocusEvent = rtl::TMethod<void(rtl::TObject*, TZtTabSheet*, vcl::TWinControl*&)>;
using TZtSetPageVisibleEvent = rtl::TMethod<void(rtl::TObject*, TZtTabSheet*, bool&)>;

// The frame controller a page control or a tab sheet holds, injected and
// asked for through the two interfaces; each disposes of it as it goes.
class TZtFrameControllerHolder : public virtual IZtFrameControllerInjection,
                                 public virtual IZtFrameControllerKeeper {
 public:
  IPtr<IZtFrameController> GetFrameController() override { return fFrameController; }
  void SetFrameController(IZtFrameController* value) override { fFrameController = IPtr<IZtFrameController>(value); }

 protected:
  IPtr<IZtFrameController> fFrameController;
};

class TZtCustomPageControl : public TZCLPageControl, public TZtFrameControllerHolder {
  VCL_CLASS(TZtCustomPageControl, TZCLPageControl)
 public:
  ZT_INTERFACE_TABLE(TZCLPageControl, IZtFrameControllerInjection, IZtFrameControllerKeeper)
  explicit TZtCustomPageControl(vcl::TComponent* owner = nullptr) : TZCLPageControl(owner) {}
  // The frame controller is disposed before the control goes; a frame
  // that fails to go is logged (debugger output), not raised.
  ~TZtCustomPageControl() override;

  // The controller whose actions follow the visible page: assigning it
  // makes the page decide which of its actions are active (OnPrepare) and
  // refreshes it; every page change refreshes it again.
  TZtActionListController* ActionListController() const { return fActionListController; }
  void SetActionListController(TZtActionListController* value);
  // Every action is active here.
  virtual void PrepareActionByPage(rtl::TObject* sender, vcl::TContainedAction* action, bool& active);

  // True here.
  virtual bool ShowPage(TZtTabSheet* page);
  using TZCLPageControl::ZtSetActivePage;
  // Through ShowPage.
  bool ZtSetActivePage(TZCLTabSheet* page) override;

 protected:
  // With the parent's redrawing suspended; then the action list
  // controller refreshes.
  void DoTabChange() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

 private:
  TZtActionListController* fActionListController = nullptr;
};

class TZtPageControl : public TZtCustomPageControl {
  VCL_CLASS(TZtPageControl, TZtCustomPageControl)
 public:
  explicit TZtPageControl(vcl::TComponent* owner = nullptr) : TZtCustomPageControl(owner) {}

  TZtTabSheet* ActivePage() const;
  void SetActivePage(TZtTabSheet* page);
  using TZtCustomPageControl::SetActivePage;
  TZtTabSheet* GetPage(Integer index) const;
  // The inherited search, disabled pages included.
  TZtTabSheet* FindNextPage(TZtTabSheet* current, bool goForward, bool checkTabVisible);

  // True at once for the active (or implicit active) page; else whether
  // OnChanging allowed the change, which then runs with Change.
  bool ShowPage(TZtTabSheet* page) override;
  // False when the tab already is so or OnSetPageVisible vetoes (the tab
  // stays as it was). Otherwise true: a hidden active page hands over to
  // the previous page with a visible tab first.
  bool SetPageVisible(TZtTabSheet* page, bool visible);
  // Tabs not on top only: OwnerDraw with the control's own tab painter.
  void SetOwnerDrawTabs();
  // Focuses the control OnGetFirstFocus names on the active page.
  void UpdateFirstFocus();

  // Makes an action active on the effective active page only; the hook
  // for an action list controller's OnPrepare.
  void PrepareActionByPage(rtl::TObject* sender, vcl::TContainedAction* action, bool& active) override;

  TZtGetFirstFocusEvent OnGetFirstFocus;
  TZtSetPageVisibleEvent OnSetPageVisible;

  void Loaded() override;
  static void RegisterMessages();

 protected:
  vcl::TPersistentClass GetTabSheetClass() override;
  void TabChanged() override;
  void DoTabChange() override;
  void ChangeActivePage(vcl::TTabSheet* page) override;
  void UpdateActivePage() override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void CMDialogChar(vcl::TMessage& m);

 private:
  void AdjustTabsCaption();
  void DrawOwnTab(vcl::TCustomTabControl* control, Integer tabIndex, const TRect& rect, bool active);

  Integer fRestorePageIndex = -1;
};

class TZtTabSheet : public TZCLTabSheet, public TZtFrameControllerHolder {
  VCL_CLASS(TZtTabSheet, TZCLTabSheet)
 public:
  ZT_INTERFACE_TABLE(TZCLTabSheet, IZtFrameControllerInjection, IZtFrameControllerKeeper)
  explicit TZtTabSheet(vcl::TComponent* owner = nullptr) : TZCLTabSheet(owner) {}
  // As the page control's.
  ~TZtTabSheet() override;

  TZtPageControl* PageControl() const { return dynamic_cast<TZtPageControl*>(TZCLTabSheet::PageControl()); }

 protected:
  // The frame's Deactivate, Activate and CanLeave.
  void DoDeactivatePage() override;
  void DoActivatePage() override;
  bool DoCanChange() override;
};

// The active page; else the only visible page with a hidden tab; else nil.
// A nil control is an assertion failure.
TZtTabSheet* GetEffectiveActivePage(TZtPageControl* control);
// No active page and `page` is the effective one (both must be given).
bool IsImplicitActivePage(TZtPageControl* control, TZtTabSheet* page);
// The category names the page ("*": every page); names are separated by
// punctuation, blanks and line ends and compared ignoring case.
bool PageMatchesCategory(StringView pageName, StringView category);

void InitializeZtPageControl();
void FinalizeZtPageControl();

}  // namespace zt
