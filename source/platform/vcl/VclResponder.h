// The scripted responder: acts on modal windows the way a person would, for
// tests and for showing dialogs without a display.
//
// Installed as the modal responder (VclForms.h), it is called whenever a
// modal loop has nothing else to do, and then performs the next step of its
// script on the innermost modal window: a form in ShowModal, a message box
// or a file or folder dialog (VclDialogs.h), which are all forms. After
// each step the loop handles what the step caused (typed keys, clicks) and
// checks the window's ModalResult; the script goes on until the window is
// closed, so that a refused OK (OnCloseQuery says no, or a control keeps
// the focus) leaves the window open for the next step.
//
// The script is a list of steps, grouped by the window they are meant for:
// `Expect` names the window the following steps act on (its Name, class
// name or caption, ignoring case). A modal window that is not the expected
// one, a step that cannot be done (no such control, a control of the wrong
// kind), a window still open when the script ends, and more steps than the
// budget allows fail the responder: it raises EResponderError in the modal
// loop (which ends the loop; the window closes with it) and again at every
// later call, so that the failure is not lost in a handler that swallowed
// it. Nothing ever waits: a headless modal loop with a responder never
// hangs.
//
// Controls are found by a name path: names separated by "/" (or "."), each
// searched for among the controls inside the previous one (the window
// first) at any depth, ignoring case.
//
// The text form of a script (`Load`): one step per line, blank lines and
// lines starting with "#" skipped; words separated by blanks, the rest of
// the line after the last word named being the text:
//
//   expect WINDOW           the next steps act on WINDOW
//   set PATH TEXT           the control's text becomes TEXT (WM_SETTEXT)
//   click PATH              a mouse click at the control's centre
//   key SHORTCUT            one key through the key path ("Enter", "Esc",
//                           "Tab", "Shift+Tab", "Ctrl+A", "F1", ...)
//   type TEXT               typed characters
//   pick PATH ITEM          a combo box item by its text, or "#N" (0-based);
//                           in a list box (also one dropped down below its
//                           control) a click on the item
//   menu ITEM[/ITEM...]     an open popup menu: the sub-menus of the path
//                           opened and its last item clicked (captions
//                           without "&", ignoring case); a window with a
//                           menu bar: a click on that item of the bar
//                           (its menu comes up as the next window)
//   check PATH on|off       a check box checked or not (clicked when it
//                           has to change)
//   answer ID               a message box: its button with that result
//                           ("OK", "Cancel", "Abort", "Retry", "Ignore",
//                           "Yes", "No", "Close", "Help", "TryAgain",
//                           "Continue", or the number)
//   file NAME               a file dialog: the file name, then OK
//   folder PATH             a folder dialog: the folder, then OK
//   cancel                  Esc (dialogs: their Cancel button)
//   close                   WM_CLOSE, as the close box sends it
//   png FILE                the window as a PNG picture
//
// Steps run on the main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclForms.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EResponderError, Exception)

class TCustomListBox;

class TScriptedResponder : public TModalResponder {
 public:
  TScriptedResponder();
  // Stops being the modal responder when it still is.
  ~TScriptedResponder() override;
  TScriptedResponder(const TScriptedResponder&) = delete;
  TScriptedResponder& operator=(const TScriptedResponder&) = delete;

  // Becomes the modal responder (the one before it is put back by
  // `Uninstall` and by the destructor).
  void Install();
  void Uninstall();

  // --- the script (each returns the responder, for chaining) ---------------------
  TScriptedResponder& Expect(StringView window);
  TScriptedResponder& SetText(StringView path, StringView text);
  TScriptedResponder& Click(StringView path);
  TScriptedResponder& Key(StringView shortCut);
  TScriptedResponder& Type(StringView text);
  TScriptedResponder& Pick(StringView path, StringView item);
  TScriptedResponder& Menu(StringView itemPath);
  TScriptedResponder& Check(StringView path, bool checked);
  TScriptedResponder& Answer(Integer id);
  TScriptedResponder& File(StringView fileName);
  TScriptedResponder& Folder(StringView folder);
  TScriptedResponder& Cancel();
  TScriptedResponder& Close();
  TScriptedResponder& Png(StringView fileName);
  // Anything else, described in the transcript by `what`.
  TScriptedResponder& Do(StringView what, std::function<void(TCustomForm*)> action);
  // Appends the steps of a script text (see the top); EResponderError
  // "Line %d: %s" for a line it cannot read.
  TScriptedResponder& Load(StringView script);

  // At most this many steps are taken (200 by default).
  Integer StepBudget() const { return fBudget; }
  void SetStepBudget(Integer value) { fBudget = value; }

  // Every step taken, one line each: "<window>: <step>", and the failure.
  const std::vector<String>& Transcript() const { return fTranscript; }
  // All steps were taken.
  bool Finished() const { return fNext >= fSteps.size(); }
  // The failure that ended the script ("" when none).
  const String& Failure() const { return fFailure; }

  void Respond(TCustomForm* form) override;

 private:
  struct TStep {
    String Window;  // expected window ("" : any)
    String Text;    // for the transcript
    std::function<void(TScriptedResponder&, TCustomForm*)> Action;
  };
  TScriptedResponder& Add(String text, std::function<void(TScriptedResponder&, TCustomForm*)> action);
  [[noreturn]] void Fail(const String& text);
  void PickListItem(TCustomListBox* list, const String& path, const String& item);

  std::vector<TStep> fSteps;
  size_t fNext = 0;
  String fWindow;
  Integer fBudget = 200;
  Integer fTaken = 0;
  std::vector<String> fTranscript;
  String fFailure;
  bool fInstalled = false;
  TModalResponder* fPrevious = nullptr;
};

// --- helpers the responder uses, for tests that act by hand ----------------------

// The control at a name path inside `root` (see the top); nil when none.
TControl* FindControlByPath(TWinControl* root, StringView path);
// A mouse click at the centre of a visible control, through the input path.
void ClickControl(TControl* control);
// The client area of a window control (a form: without its frame) painted
// into a PNG file; works without a display.
void SaveControlToPng(TWinControl* control, StringView fileName);
// "Form1 (TForm, "Caption")": how the transcript names a window.
String DescribeWindow(TCustomForm* form);

}  // namespace vcl
