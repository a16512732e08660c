// Showing forms modally.
#include "zt/zcl/iZCLDialogs.h"

#include <mutex>

#include "zt/profilere/iProfiler.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uParentForms.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr TZtLogLevel kDialogLogLevel = logInfo;

std::mutex gDialogProfilerLock;
IPtr<IZtProfiler> gDialogProfiler;
// Tells "not asked yet" from "asked and none found", as the profiler is nil in both cases.
bool gDialogProfilerAsked = false;

// Looks the profiler up on the first call and keeps the answer, nil included: a service that
// appears later is not noticed until FinalizeZCLDialogs resets the flag. The lock is needed
// because ShowModal may be entered from several threads.
IPtr<IZtProfiler> UserInteractionProfiler() {
  std::lock_guard lock(gDialogProfilerLock);
  if (!gDialogProfilerAsked) {
    gDialogProfilerAsked = true;
    if (const IPtr<IZtApplicationContext> top = ZtTopContext())
      if (const IPtr<IZtProfilerACe> service = ContextQuery<IZtProfilerACe>(top.get()))
        gDialogProfiler = service->GetUserInteractionProfiler();
  }
  return gDialogProfiler;
}

template <class I>
IPtr<I> FormAs(vcl::TComponent* component) {
  IPtr<I> out;
  if (component) Supports<I>(static_cast<IInterface*>(component), out);
  return out;
}

void DialogWindowsInfo(TZtFineLogLevel kind, StringView text) {
  CFxLog::Log(LogWindowsInfo, kind, [&] { return String(text); });
}

// The frame of one ShowModal: profiler and "WindowsInfo" lines.
class TShowModalFrame {
 public:
  // The frame holds its own reference, so ExitProc reaches the same profiler as EnterProc even if
  // FinalizeZCLDialogs drops the shared one while the dialog is open.
  TShowModalFrame() : fProfiler(UserInteractionProfiler()) {
    if (fProfiler) fProfiler->EnterProc(u"ZCLDialog", u"ZtShowModal", nullptr);
    DialogWindowsInfo(llEnter, u"ZCLDialog.ZtShowModal");
  }
  ~TShowModalFrame() {
    try {
      DialogWindowsInfo(llLeave, u"ZCLDialog.ZtShowModal");
      if (fProfiler) fProfiler->ExitProc(u"ZCLDialog", u"ZtShowModal", nullptr);
    } catch (...) {
    }
  }

 private:
  IPtr<IZtProfiler> fProfiler;
};

class TModalSection {
 public:
  TModalSection() {
    // The state is read once: a log switched on or off while the dialog is open must not leave an
    // EnterSection without its LeaveSection, or the reverse.
    fActive = LogModalWindows && LogModalWindows->Active();
    if (fActive) LogModalWindows->EnterSection(u"ZtShowModal", kDialogLogLevel);
  }
  ~TModalSection() {
    if (!fActive) return;
    try {
      LogModalWindows->LeaveSection(u"ZtShowModal", kDialogLogLevel);
    } catch (...) {
    }
  }
  void Event(StringView format, std::initializer_list<TVarRec> args) {
    if (fActive) LogModalWindows->WriteEventFmt(kDialogLogLevel, format, args);
  }

 private:
  bool fActive;
};

// Fixed borders become the dialog border and the sizeable tool window an ordinary sizeable one, so
// the form stays resizable exactly if it was before. Other styles pass through.
vcl::TFormBorderStyle DialogBorder(vcl::TFormBorderStyle style) {
  switch (style) {
    case vcl::bsSingle:
    case vcl::bsToolWindow: return vcl::bsDialog;
    case vcl::bsSizeToolWin: return vcl::bsSizeable;
    default: return style;
  }
}

// The parent that really shows the dialog (see step 10 of the rules).
vcl::TCustomForm* RealParent(vcl::TCustomForm* parent) {
  if (!parent) return nullptr;
  IPtr<IZtParentFormProvider> provider;
  // A provider's answer replaces the form even when it is nil; the cast below then fails and the
  // result is nil.
  if (Supports<IZtParentFormProvider>(static_cast<IInterface*>(parent), provider))
    parent = ZtRealParentForm(provider->ProvideParentForm(true));
  // A hidden form may have lent its controls to another form: components stay owned by the form
  // that made them, while their parent can change. The first component that is a control decides,
  // and the loop ends there. With a timer, a panel and a button, the timer is skipped, the panel's
  // topmost form is taken, and the button is not looked at.
  if (auto* plain = dynamic_cast<vcl::TForm*>(parent); plain && !plain->Visible() && plain->ComponentCount() > 0) {
    for (Integer i = 0; i < plain->ComponentCount(); ++i) {
      auto* control = dynamic_cast<vcl::TControl*>(plain->Components(i));
      if (!control) continue;
      if (vcl::TCustomForm* top = vcl::GetParentForm(control, true)) parent = top;
      break;
    }
  }
  return parent;
}

void CentreOnMonitor(vcl::TForm* form, vcl::TCustomForm* parent) {
  // poDefaultPosOnly is treated as a wish to be centred; a form with any other position setting is
  // left alone.
  if (form->Position() == vcl::poDefaultPosOnly) form->SetPosition(vcl::poScreenCenter);
  if (form->Position() != vcl::poScreenCenter) return;
  // With poDesigned the form keeps the bounds set below; left at poScreenCenter, it would be
  // centred anew when shown.
  form->SetPosition(vcl::poDesigned);
  vcl::TControl* reference = parent ? static_cast<vcl::TControl*>(parent) : form;
  const TPoint point(reference->Left(), reference->Top());
  vcl::TMonitor* monitor = vcl::Screen ? vcl::Screen->MonitorFromPoint(point, vcl::mdNearest) : nullptr;
  if (!monitor) return;
  const TRect work = monitor->WorkareaRect();
  // In a work area of 1920 by 1040 at (0, 0), a form of 600 by 400 lands at (660, 320). The size
  // does not change.
  form->SetBounds(work.Left + (work.Width() - form->Width()) / 2, work.Top + (work.Height() - form->Height()) / 2,
                  form->Width(), form->Height());
}

}  // namespace

// Starts with the control itself, so a form is returned as its own result, and stops at the first
// form on the way up: for a form embedded in another, that is the inner one.
vcl::TCustomForm* ZCLDialog::GetParentForm(vcl::TControl* control) {
  ZT_ASSERT_MSG(control != nullptr, u"ZCLDialog.GetParentForm: AControl = nil");
  vcl::TControl* c = control;
  while (true) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(c)) return form;
    ZT_ASSERT_MSG(c->Parent() != nullptr, u"ZCLDialog.GetParentForm: a control without parent");
    c = c->Parent();
  }
}

Integer ZCLDialog::ShowModal(vcl::TCustomForm* form, vcl::TControl* parentControl) {
  return ShowModal(form, static_cast<TObject*>(GetParentForm(parentControl)));
}

Integer ZCLDialog::InternalShowModal(vcl::TCustomForm* form, vcl::TCustomForm* parent) {
  form->SetPopupParent(parent);
  Integer result = 0;
  // The lambda writes the modal result into the local `result` by reference, so it has to finish
  // before this method returns.
  ZtShowOnGuiThread(form->Caption() + u" (" + form->ClassName() + u")", nullptr, [&] { result = form->ShowModal(); });
  return result;
}

// The guards below undo each change through destructors, which run in reverse order after the
// modal result is known: blur, application style, task-bar button, wait window, border, log
// section. An exception takes the same way out, so a new step belongs after the guards it depends
// on.
Integer ZCLDialog::ShowModal(vcl::TCustomForm* form, TObject* parentForm) {
  TShowModalFrame frame;
  ZT_ASSERT_MSG(form != nullptr, u"ZCLDialog.ShowModal: AForm = nil");
  const IPtr<IZtCannotShowFormErrorMessage> own = FormAs<IZtCannotShowFormErrorMessage>(form);
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  const String windowName = form->Caption() + u" (" + form->ClassName() + u")";
  // Checked before the form is altered, so a refused form keeps its border, position and flags.
  ZtCheckCanShowWindow(windowName, own.get());

  // The form and its parent are windows of the main thread: a caller on
  // another thread has its own wait window suspended while the main
  // thread's message loop runs the dialog (refused when none runs).
  if (!ZRLSystem::IsMainThread()) {
    // This suspends the caller's wait window. The nested ShowModal suspends the main thread's own,
    // since the handler acts on the thread that calls it.
    CFxShowWindows::ModalDialogHandler(0, true);
    struct TResume {
      ~TResume() { CFxShowWindows::ModalDialogHandler(0, false); }
    } resume;
    Integer result = 0;
    // On the main thread the nested call skips this branch, so the recursion goes one level deep.
    ZtShowOnGuiThread(windowName, own.get(), [&] { result = ShowModal(form, parentForm); });
    return result;
  }

  // This and the two flags below compare with the special values and must come before `parentForm`
  // is reset to nil, after which the three cases look alike.
  const bool hideApp = ZtApplicationWindowVisible() && parentForm == ZtNoParentForm();
  if (const IPtr<IZtShowWithoutPopupForm> without = FormAs<IZtShowWithoutPopupForm>(form))
    without->SetShowWithoutPopupForm(parentForm == ZtNoParentForm());
  if (const IPtr<IZtShowTopMostForm> topMost = FormAs<IZtShowTopMostForm>(form))
    topMost->SetShowTopMostForm(parentForm == ZtTopMostNoParentForm());
  if (ZtIsSpecialParentForm(parentForm)) parentForm = nullptr;
  vcl::TCustomForm* parent = ZtRealParentForm(parentForm);

  TModalSection section;
  section.Event(u"FormClass: %s", {form->ClassName()});
  if (parent) section.Event(u"ParentFormClass: %s", {parent->ClassName()});
  // A form passed as its own parent is a caller's mistake. RealParent, however, may arrive at the
  // form itself from a valid parent, and then the dialog is simply shown without one.
  ZT_ASSERT_MSG(parent != form, u"ZCLDialog.ShowModal: the form is its own parent");
  parent = RealParent(parent);
  if (parent == form) parent = nullptr;

  const vcl::TFormBorderStyle border = form->BorderStyle();
  // The form belongs to the caller and may be used again after the dialog, so its own border has
  // to come back.
  struct TRestoreBorder {
    vcl::TCustomForm* Form;
    vcl::TFormBorderStyle Border;
    ~TRestoreBorder() {
      if (Form->BorderStyle() != Border) Form->SetBorderStyle(Border);
    }
  } restoreBorder{form, border};
  form->SetBorderStyle(DialogBorder(border));
  auto* plain = dynamic_cast<vcl::TForm*>(form);
  if (plain) plain->SetBorderIcons({vcl::biSystemMenu});
  form->SetPopupMode(vcl::pmExplicit);
  // Comes before the centring, so that a size set by the dialog here counts in the calculation.
  if (const IPtr<IZtCutomModalDialog> custom = FormAs<IZtCutomModalDialog>(form)) custom->DialogLoadProperties();
  if (plain) CentreOnMonitor(plain, parent);

  const vcl::HWND parentHandle = parent ? parent->Handle() : 0;
  if (parent)
    CFxLog::Log(LogWindowsInfo, llDebug, [&] {
      return Format(u"PopupParent: %s, handle: %d", {parent->ClassName(), Int64(parentHandle)});
    });
  CFxShowWindows::ModalDialogHandler(parentHandle, true);
  struct TResume {
    vcl::HWND Parent;
    ~TResume() { CFxShowWindows::ModalDialogHandler(Parent, false); }
  } resume{parentHandle};
  // In place before the button is hidden, so that a failure in between still brings it back.
  struct TShowApp {
    bool Hide;
    ~TShowApp() {
      if (Hide) CFxShowWindows::ShowAppOnTaskBar(ZtApplicationWindow());
    }
  } showApp{hideApp};
  if (hideApp) CFxShowWindows::HideAppOnTaskBar(ZtApplicationWindow());
  CFxLog::Log(LogWindowsInfo, llDebug, [&] {
    return Format(u"ShowModal: %s, handle: %d", {form->ClassName(), Int64(form->Handle())});
  });
  // Saves the style after the button was hidden. Its destructor runs before that of `showApp`:
  // first the style without the button returns, then the button is added. In the opposite order
  // the button would be lost again.
  struct TRestoreAppStyle {
    NativeInt Style;
    ~TRestoreAppStyle() { CFxShowWindows::SetAppExtStyle(Style); }
  } restoreAppStyle{CFxShowWindows::GetAppExtStyle()};
  const bool blur = parent && !FormAs<IZtWithoutBlurForm>(form);
  // Starts with nil, which means nothing to undo. The parent is entered just before BlurDialog, so
  // that a blur failing halfway is removed too.
  struct TUnblur {
    vcl::TCustomForm* Parent;
    ~TUnblur() {
      if (Parent) UnblurDialog(Parent);
    }
  } unblur{nullptr};
  if (blur) {
    unblur.Parent = parent;
    BlurDialog(parent, top.get());
  }
  return InternalShowModal(form, parent);
}

// Clears the flag along with the profiler, so that the next ShowModal asks the top context afresh.
// Dialogs still open keep their own reference.
void FinalizeZCLDialogs() {
  std::lock_guard lock(gDialogProfilerLock);
  gDialogProfiler = nullptr;
  gDialogProfilerAsked = false;
}

}  // namespace zt
