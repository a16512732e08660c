// The framework's file dialogs.
#include "zt/zcl/uZCLFileDialogs.h"

#include "platform/vcl/VclDialogs.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/iZCLSystemDialogs.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/iZRLThreadHelper.h"

namespace zt {

namespace {

// The folder browser's name in its refusal.
constexpr char16_t kFolderBrowserName[] = u"ZtBrowseForFolder";

// Veils a parent form while a dialog is up over it.
class TFileDialogVeil {
 public:
  explicit TFileDialogVeil(vcl::TCustomForm* parent) {
    // A dialog that will be refused veils nothing.
    if (!parent || !vcl::CanShowModal()) return;
    // The context is needed only for the blur call. With no top context the parent stays unblurred
    // and the dialog still shows.
    const IPtr<IZtApplicationContext> context = ZtTopContext();
    if (!context) return;
    BlurDialog(parent, context.get());
    // Set only once BlurDialog has returned, so after an early return the destructor finds null
    // and skips UnblurDialog. This keeps blur and unblur paired.
    fParent = parent;
  }
  ~TFileDialogVeil() {
    if (fParent) UnblurDialog(fParent);
  }
  // A copy would hold the same form and unblur it a second time.
  TFileDialogVeil(const TFileDialogVeil&) = delete;
  TFileDialogVeil& operator=(const TFileDialogVeil&) = delete;

 private:
  vcl::TCustomForm* fParent = nullptr;
};

}  // namespace

// --- TZCLSaveDialog ----------------------------------------------------------------------

void TZCLSaveDialog::CheckCanShow() {
  // With no context or no interactive service the check passes. The service's answer is not read
  // here, so it can stop the dialog only by raising.
  if (const IPtr<IZtApplicationContext> top = ZtTopContext())
    if (const IPtr<IZtInteractiveACe> service = ContextQuery<IZtInteractiveACe>(top.get()))
      service->CheckCanShowWindow(ClassName(), nullptr);
}

bool TZCLSaveDialog::Execute() {
  // The flag is set before the lookup, so a lookup that finds nothing is not repeated: a dialog
  // first run without a context stays unprofiled on later runs.
  if (!fProfilerAsked) {
    fProfilerAsked = true;
    if (const IPtr<IZtApplicationContext> top = ZtTopContext())
      if (const IPtr<IZtProfilerACe> service = ContextQuery<IZtProfilerACe>(top.get()))
        fProfiler = IPtr<IInterface>(service->GetUserInteractionProfiler());
  }
  IPtr<IZtProfiler> profiler;
  if (fProfiler) Supports(fProfiler, profiler);
  if (profiler) profiler->EnterProc(u"ZCLSaveDialog", u"Execute", nullptr);
  // Leaving through a destructor reports ExitProc even when the check or the dialog raises. The
  // raw pointer stays valid because `profiler` is declared earlier and so is released later.
  struct TExit {
    IZtProfiler* Profiler;
    ~TExit() {
      if (Profiler) Profiler->ExitProc(u"ZCLSaveDialog", u"Execute", nullptr);
    }
  } leave{profiler.get()};
  CheckCanShow();
  return Execute(fModalParentForm ? fModalParentForm->Handle() : vcl::HWND(0));
}

bool TZCLSaveDialog::Execute(vcl::HWND parentWnd) {
  CheckCanShow();
  // Stored before showing, because TaskModalDialog reads it while the base class's Execute is
  // running.
  fParentWnd = parentWnd;
  bool confirmed = false;
  // The qualified call reaches the platform dialog; an unqualified one would come back to this
  // method and recurse.
  ZtShowOnGuiThread(ClassName(), nullptr, [&] { confirmed = vcl::TSaveDialog::Execute(parentWnd); });
  return confirmed;
}

bool TZCLSaveDialog::Execute(vcl::TCustomForm* parentForm) {
  // The form is not put back afterwards, so a later Execute() without arguments uses it again.
  SetModalParentForm(parentForm);
  return Execute();
}

bool TZCLSaveDialog::TaskModalDialog(vcl::TFileDialogRequest& request) {
  ZCLSystemDialogs::SetDialogDataParentWnd(fParentWnd, request);
  return vcl::TSaveDialog::TaskModalDialog(request);
}

bool TZCLSaveDialog::ExecuteDialog(StringView filter, StringView defaultExt, StringView initialDir, StringView title,
                                   vcl::TOpenOptions options, Integer& filterIndex, String& fileName,
                                   TObject* parentForm) {
  // Owned copies, so the work on the GUI thread does not lean on the caller's string buffers.
  const String filterText(filter), ext(defaultExt), folder(initialDir), caption(title);
  bool confirmed = false;
  // Made, shown and freed on the GUI thread; a caller on another thread is
  // refused at once while that thread pumps no messages.
  ZtShowOnGuiThread(TZCLSaveDialog::StaticClass()->ClassName(), nullptr, [&] {
    // A special parent, nil or an object that is not a form all give a null parent: the dialog
    // then has no owner and nothing is veiled.
    vcl::TCustomForm* parent =
        ZtIsSpecialParentForm(parentForm) ? nullptr : dynamic_cast<vcl::TCustomForm*>(parentForm);
    struct TFree {
      void operator()(TObject* o) const { rtl::FreeObject(o); }
    };
    std::unique_ptr<TZCLSaveDialog, TFree> dialog(rtl::NewObject<TZCLSaveDialog>(parent));
    dialog->SetModalParentForm(parent);
    dialog->SetDefaultExt(ext);
    dialog->SetFilter(filterText);
    dialog->SetFilterIndex(filterIndex);
    dialog->SetInitialDir(folder);
    dialog->SetTitle(caption);
    dialog->SetOptions(options);
    dialog->SetFileName(fileName);
    // Declared after `dialog`, so the veil is lifted before the dialog is freed, on cancel and on
    // an exception too.
    TFileDialogVeil veil(parent);
    // Cancelling returns before the two assignments below, so the caller's file name and filter
    // index keep their values.
    if (!dialog->Execute(parent)) return;
    fileName = dialog->FileName();
    filterIndex = dialog->FilterIndex();
    confirmed = true;
  });
  return confirmed;
}

bool TZCLSaveDialog::ExecuteSimpleDialog(StringView filter, StringView defaultExt, StringView initialDir,
                                         StringView title, Integer& filterIndex, String& fileName,
                                         TObject* parentForm) {
  return ExecuteDialog(filter, defaultExt, initialDir, title,
                       {vcl::ofOverwritePrompt, vcl::ofHideReadOnly, vcl::ofEnableSizing}, filterIndex, fileName,
                       parentForm);
}

bool TZCLSaveDialog::ExecuteSimpleDialog(TZCLFileDialogFilterKind filter, StringView initialDir,
                                         StringView defaultExt, StringView title, Integer& filterIndex,
                                         String& fileName, TObject* parentForm) {
  // This overload takes the folder before the extension, the string overload the extension before
  // the folder. Both are StringView, so a mix-up would compile unnoticed.
  return ExecuteSimpleDialog(ZCLDialogFilterKindToString(filter), defaultExt, initialDir, title, filterIndex,
                             fileName, parentForm);
}

bool TZCLSaveDialog::ExecuteSimpleDialog(TZCLFileDialogFilterKind filter, StringView initialDir,
                                         StringView defaultExt, StringView title, String& fileName,
                                         TObject* parentForm) {
  // Filter indexes count from 1, so the first filter is preselected. The user's choice of filter
  // is dropped on return.
  Integer filterIndex = 1;
  return ExecuteSimpleDialog(filter, initialDir, defaultExt, title, filterIndex, fileName, parentForm);
}

// --- the folder browser ------------------------------------------------------------------

bool ZtBrowseForFolder(StringView caption, String& directory, vcl::TCustomForm* parentForm) {
  bool confirmed = false;
  // The window is announced by caption and browser name: the caption "Export" gives "Export
  // (ZtBrowseForFolder)".
  ZtShowOnGuiThread(String(caption) + u" (" + kFolderBrowserName + u")", nullptr, [&] {
    TFileDialogVeil veil(parentForm);
    // The browser works on a copy, so `directory` changes only after a confirmed choice.
    String chosen = directory;
    if (!vcl::SelectDirectory(caption, u"", chosen, {vcl::sdNewUI, vcl::sdShowEdit, vcl::sdValidateDir}, parentForm))
      return;
    directory = chosen;
    confirmed = true;
  });
  return confirmed;
}

bool ZtCallOnMainThread(const std::function<bool()>& func) {
  return ZRLThreadHelper::CallOnMainThread([&] { return func(); });
}

bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func) {
  String t = text;
  Integer n = number;
  // Writes the copies back on every way out, whatever `func` answers and also when it raises: if
  // `number` is 3 and `func` sets 7 and returns false, the caller still sees 7. It is declared
  // after `t` and `n`, so both are alive when its destructor reads them.
  struct TCopyBack {
    String& Text;
    Integer& Number;
    String& T;
    Integer& N;
    ~TCopyBack() {
      Text = T;
      Number = N;
    }
  } copyBack{text, number, t, n};
  return ZRLThreadHelper::CallOnMainThread([&] { return func(t, n); });
}

}  // namespace zt
