// The framework's plain message box.
#include "zt/zcl/uZRLMessageBox.h"

#include "platform/vcl/VclDialogs.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uParentForms.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr TZtLogLevel kMessageBoxLogLevel = logInfo;

// A section of the "ModalWindows" log, when it is active.
class TModalWindowsSection {
 public:
  // The log's state is read once and kept, so LeaveSection is called exactly when EnterSection
  // was, even if the log is switched on or off while the box is up.
  explicit TModalWindowsSection(StringView text) : fText(text) {
    fActive = LogModalWindows && LogModalWindows->Active();
    if (fActive) LogModalWindows->EnterSection(fText, kMessageBoxLogLevel);
  }
  ~TModalWindowsSection() {
    if (!fActive) return;
    // An exception leaving a destructor would end the program, so a failing log is ignored here.
    try {
      LogModalWindows->LeaveSection(fText, kMessageBoxLogLevel);
    } catch (...) {
    }
  }
  void Event(StringView format, std::initializer_list<TVarRec> args) {
    if (fActive) LogModalWindows->WriteEventFmt(kMessageBoxLogLevel, format, args);
  }

 private:
  // An owned copy, since the same text is needed again when the section is left.
  String fText;
  bool fActive;
};

// The hook of the renamed Yes/No/Cancel box (main thread only).
vcl::HHOOK gRenameHook = 0;

// A CBT hook: at HCBT_ACTIVATE, w is the window about to be activated and its buttons already
// exist. Only the captions change, not the ids, so the button reading "yes to all" still answers
// IDNO. The hook removes itself at the first activation, which keeps it off later windows, and
// passes each call on to the next hook.
vcl::LRESULT MsgBoxButtonRenameHook(Integer code, vcl::WPARAM w, vcl::LPARAM l) {
  const vcl::HHOOK hook = gRenameHook;
  if (code == vcl::HCBT_ACTIVATE) {
    const auto wnd = vcl::HWND(w);
    vcl::SetDlgItemText(wnd, vcl::IDYES, SZRLMessageBoxYes);
    vcl::SetDlgItemText(wnd, vcl::IDNO, SZRLMessageBoxYesAll);
    vcl::SetDlgItemText(wnd, vcl::IDCANCEL, SZRLMessageBoxCancel);
    vcl::UnhookWindowsHookEx(hook);
  }
  return vcl::CallNextHookEx(hook, code, w, l);
}

}  // namespace

// Icon, button set and default button occupy separate bit groups, so they can simply be combined.
// With the Win32 values, mdConfirm, mdbYesNo and default button 2 give 0x20 + 0x4 + 0x100 = 0x124.
Cardinal ZRLMessageBox::Flags(TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                              TMsgDlgParams params) {
  Cardinal flags = 0;
  switch (type) {
    case mdError:
    case mdStop: flags |= vcl::MB_ICONHAND; break;
    case mdWarning:
    case mdExclamation: flags |= vcl::MB_ICONEXCLAMATION; break;
    case mdConfirm: flags |= vcl::MB_ICONQUESTION; break;
    case mdInformation: flags |= vcl::MB_ICONASTERISK; break;
  }
  switch (buttons) {
    case mdbOk: flags |= vcl::MB_OK; break;
    case mdbOkCancel: flags |= vcl::MB_OKCANCEL; break;
    case mdbRetryCancel: flags |= vcl::MB_RETRYCANCEL; break;
    case mdbYesNo: flags |= vcl::MB_YESNO; break;
    // Both sets look alike to the platform; DoShow tells them apart again by installing the rename
    // hook.
    case mdbYesNoCancel:
    case mdbYesYesAllCancel: flags |= vcl::MB_YESNOCANCEL; break;
    case mdbAbortRetryIgnore: flags |= vcl::MB_ABORTRETRYIGNORE; break;
  }
  switch (defaultButton) {
    case 2: flags |= vcl::MB_DEFBUTTON2; break;
    case 3: flags |= vcl::MB_DEFBUTTON3; break;
    case 4: flags |= vcl::MB_DEFBUTTON4; break;
    // 0, 1 and numbers above 4 add no flag, which leaves the first button as the default.
    default: break;
  }
  if (params.Contains(mdpHelp)) flags |= vcl::MB_HELP;
  if (params.Contains(mdpSystemModal)) flags |= vcl::MB_SYSTEMMODAL;
  return flags;
}

String ZRLMessageBox::TextWithTip(StringView text, TMsgDlgType type) {
  String result(text);
  if (type != mdError && type != mdStop) return result;
  // Ends the last line if it is still open; the next line break then makes the empty line.
  // "Failed" and "Failed\r\n" therefore give the same result. The size test keeps size() - 2 from
  // wrapping on very short texts.
  if (result.size() < 2 || result.compare(result.size() - 2, 2, u"\r\n") != 0) result += u"\r\n";
  return result + u"\r\n" + SZRLMessageBoxCopyTip;
}

Integer ZRLMessageBox::Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                            Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm) {
  TModalWindowsSection section(u"ZRLMessageBox.Show");
  // Special parent values are not objects, so they must be ruled out before the dynamic_cast
  // touches the pointer. A parent that can provide a form is replaced by that form.
  if (!ZtIsSpecialParentForm(parentForm) && parentForm) {
    IPtr<IZtParentFormProvider> provider;
    if (Supports<IZtParentFormProvider>(dynamic_cast<IInterface*>(parentForm), provider))
      parentForm = provider->ProvideParentForm(true);
  }
  if (vcl::TCustomForm* real = ZtRealParentForm(parentForm))
    section.Event(u"ParentFormClass: %s", {real->ClassName()});
  return DoShow(caption, text, type, buttons, defaultButton, params, withBeep, parentForm);
}

Integer ZRLMessageBox::DoShow(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                              Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm) {
  TModalWindowsSection section(u"ZRLMessageBox.DoShow");
  const String windowName = String(caption) + u" " + String(text);
  // Comes before any hook, suspension or hidden button, so a refusal leaves nothing to undo. A
  // call from another thread passes it twice, here and again on the main thread.
  ZtCheckCanShowWindow(windowName, nullptr);
  // Windows live on the main thread: the caller's wait window is
  // suspended while the main thread's message loop shows the box (refused
  // when none runs).
  if (!ZRLSystem::IsMainThread()) {
    CFxShowWindows::MessageBoxHandler(0, true);
    // Resumes the wait window on every way out, also when showing the box throws.
    struct TResume {
      ~TResume() { CFxShowWindows::MessageBoxHandler(0, false); }
    } resume;
    Integer result = 0;
    // The lambda holds references to this call's arguments and result; that works because the
    // calling thread waits until the box is closed.
    ZtShowOnGuiThread(windowName, nullptr, [&] {
      result = DoShow(caption, text, type, buttons, defaultButton, params, withBeep, parentForm);
    });
    return result;
  }
  const String shown = TextWithTip(text, type);
  const Cardinal flags = Flags(type, buttons, defaultButton, params);
  // withBeep: the box's sound; no sound device is driven here.
  (void)withBeep;
  section.Event(u"Caption: %s", {String(caption)});
  section.Event(u"Text: %s", {shown});
  // Set before the box opens, because the activation happens inside the MessageBox call.
  if (buttons == mdbYesYesAllCancel) gRenameHook = vcl::SetWindowsHookEx(vcl::WH_CBT, MsgBoxButtonRenameHook);
  // A nil parent does not hide the button; only ZtNoParentForm does.
  const bool hideApp = ZtApplicationWindowVisible() && parentForm == ZtNoParentForm();
  NativeUInt owner = 0;
  // A special value is handed on as the number it is; a form gives its window handle, and with
  // neither the owner stays 0.
  if (ZtIsSpecialParentForm(parentForm))
    owner = reinterpret_cast<NativeUInt>(parentForm);
  else if (vcl::TCustomForm* form = ZtRealParentForm(parentForm))
    owner = form->Handle();
  Integer result = 0;
  {
    // Built before the steps it reverses, so they are undone even if one of them or the box
    // throws. It works backwards: task-bar button, wait window, hook.
    struct TUndo {
      bool HideApp;
      NativeUInt Owner;
      bool Unhook;
      ~TUndo() {
        if (HideApp) CFxShowWindows::ShowAppOnTaskBar(ZtApplicationWindow());
        CFxShowWindows::MessageBoxHandler(vcl::HWND(Owner), false);
        // Once the box was activated the hook has already removed itself; this covers a box that
        // never got that far and clears the handle.
        if (Unhook) {
          vcl::UnhookWindowsHookEx(gRenameHook);
          gRenameHook = 0;
        }
      }
    } undo{hideApp, owner, buttons == mdbYesYesAllCancel};
    CFxShowWindows::MessageBoxHandler(vcl::HWND(owner), true);
    if (hideApp) CFxShowWindows::HideAppOnTaskBar(ZtApplicationWindow());
    // The text goes first here, the caption second, the other way round from DoShow.
    result = CFxShowWindows::MessageBox(shown, caption, flags, owner);
  }
  section.Event(u"Result: %d", {result});
  return result;
}

Integer ZRLMessageBox::ShowFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                               TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                               TMsgDlgParams params, bool withBeep, TObject* parentForm) {
  // Only the text is formatted; the caption is used as given.
  const String text = Format(format, args);
  return Show(caption, text, type, buttons, defaultButton, params, withBeep, parentForm);
}

void ZRLMessageBox::ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep,
                                TObject* parentForm) {
  Show(caption, text, type, mdbOk, 0, TMsgDlgParams(), withBeep, parentForm);
}

void ZRLMessageBox::ShowSimpleMessage(StringView text, TObject* parentForm) {
  ShowMessage(ZtApplicationTitle(), text, mdInformation, false, parentForm);
}

}  // namespace zt
