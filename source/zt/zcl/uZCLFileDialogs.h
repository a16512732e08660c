// The framework's file dialogs.
//
// Calls made on the main thread (`ZtCallOnMainThread`): on the main thread
// the function runs at once; from another thread it runs on the main
// thread, when its message pump runs, while the caller waits for its
// answer. A failure raised by the function is raised again in the caller.
// The dialogs below do not use it: like every window of the framework they
// go through ZtShowOnGuiThread (uFunc.h), so that a caller on another
// thread never waits on a main thread that pumps no messages.
//
// The save dialog (`TZCLSaveDialog`): the platform's save dialog that is
// owned by the window or form given to it, is profiled ("ZCLSaveDialog",
// "Execute" in the user-interaction profiler) and refuses to appear in a
// process that may not show windows ("Okno %s nie je možné modálne
// zobraziť" with its class name) before any window exists. It may be
// called from any thread: the dialog runs on the main thread while that
// thread runs a message loop, and the caller waits for it; while the main
// thread pumps no messages the caller is refused at once (the window is
// named by the class name). The class methods are the entry points:
// `ExecuteDialog` makes the dialog, veils the parent form with the blur
// cover meanwhile and hands back the name and the filter index only when
// confirmed; a parent of nil or of the special value ZtTopMostNoParentForm
// means none.
//
// The folder browser (`ZtBrowseForFolder`): the platform's folder dialog
// with an edit for typing a folder (a typed folder that does not exist is
// reported and the dialog stays open) and no button for new folders. A
// start folder that does not exist starts with nothing selected. With a
// parent form the form is veiled by the blur cover while the browser is up
// (removed also when the dialog fails). It runs on the main thread as the
// save dialog does (named by the caption and "(ZtBrowseForFolder)" in its
// refusal); a process that may not show windows gets the framework's
// refusal before any window exists.
#pragma once

#include <functional>

#include "platform/rtl/RtlTypes.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iZCLFileDialogs.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using rtl::Integer;
using rtl::String;
using rtl::StringView;

// True with the chosen folder in `directory`; False (cancelled) leaves it.
// `parentForm` may be nil.
bool ZtBrowseForFolder(StringView caption, String& directory, vcl::TCustomForm* parentForm);

class TZCLSaveDialog : public vcl::TSaveDialog {
  VCL_CLASS(TZCLSaveDialog, vcl::TSaveDialog)
  explicit TZCLSaveDialog(vcl::TComponent* owner = nullptr) : vcl::TSaveDialog(owner) {}

  vcl::TCustomForm* ModalParentForm() const { return fModalParentForm; }
  void SetModalParentForm(vcl::TCustomForm* value) { fModalParentForm = value; }

  // Profiled; the interactive check; then Execute with the window of
  // ModalParentForm (0 without one).
  bool Execute() override;
  // The interactive check; the dialog, owned by `parentWnd`, on the main
  // thread.
  bool Execute(vcl::HWND parentWnd) override;
  // ModalParentForm := `parentForm` (nil allowed), then Execute().
  virtual bool Execute(vcl::TCustomForm* parentForm);

  // True when the user confirmed a name: `fileName` and `filterIndex` are
  // then the chosen ones; otherwise both stay.
  static bool ExecuteDialog(StringView filter, StringView defaultExt, StringView initialDir, StringView title,
                            vcl::TOpenOptions options, Integer& filterIndex, String& fileName, TObject* parentForm);
  // ExecuteDialog asking before a file is overwritten.
  static bool ExecuteSimpleDialog(StringView filter, StringView defaultExt, StringView initialDir, StringView title,
                                  Integer& filterIndex, String& fileName, TObject* parentForm);
  // The same with a standard filter (note the folder before the extension).
  static bool ExecuteSimpleDialog(TZCLFileDialogFilterKind filter, StringView initialDir, StringView defaultExt,
                                  StringView title, Integer& filterIndex, String& fileName, TObject* parentForm);
  // The same starting at the first file type, which is not handed back.
  static bool ExecuteSimpleDialog(TZCLFileDialogFilterKind filter, StringView initialDir, StringView defaultExt,
                                  StringView title, String& fileName, TObject* parentForm);

 protected:
  // The owner window given to Execute goes into the dialog's data.
  bool TaskModalDialog(vcl::TFileDialogRequest& request) override;

 private:
  void CheckCanShow();
  vcl::TCustomForm* fModalParentForm = nullptr;
  vcl::HWND fParentWnd = 0;
  IPtr<IInterface> fProfiler;
  bool fProfilerAsked = false;
};

bool ZtCallOnMainThread(const std::function<bool()>& func);
// The text and the number are handed to the function by value and copied
// back to the caller's variables after it has run (also when it fails).
bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func);

}  // namespace zt
