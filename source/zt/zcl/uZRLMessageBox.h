// The framework's plain message box: the platform's message box (no form
// of the framework's own) with an icon, a button set, a default button,
// help and system-modal options, an optional beep and a parent form. Used
// where the form-based box is not wanted (errors shown by the project,
// notices of the framework itself).
//
// The box is refused (the interaction service's error) in non-interactive
// mode before anything happens. Error and stop boxes get a tip about
// copying the text. The "yes, yes to all, cancel" set is a Yes/No/Cancel
// box whose buttons a hook renames when it is activated ("Áno", "Áno
// všetko", "Prerušiť", answering 6, 7 and 2). While the box is up the
// calling thread's wait window is suspended; a box without parent
// (ZtNoParentForm) hides the application's task-bar button meanwhile. The
// box runs on the main thread: a call from another thread waits for it
// there.
#pragma once

#include "zt/zrl/uFunc.h"

namespace zt {

inline constexpr char16_t SZRLMessageBoxCopyTip[] =
    u"Tip: Viete, že text hlásenia je možné skopírovať do schránky pomocou Ctrl+C?";
inline constexpr char16_t SZRLMessageBoxYes[] = u"Áno";
inline constexpr char16_t SZRLMessageBoxYesAll[] = u"Áno všetko";
inline constexpr char16_t SZRLMessageBoxCancel[] = u"Prerušiť";

struct ZRLMessageBox {
  ZRLMessageBox() = delete;
  using TMsgDlgType = zt::TMsgDlgType;
  using TMsgDlgButtons = zt::TMsgDlgButtons;
  using TMsgDlgParam = zt::TMsgDlgParam;
  using TMsgDlgParams = zt::TMsgDlgParams;

  // The pressed button's id (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
  // 6 Yes, 7 No; 0 when the box failed). `defaultButton` 1-based, 0 none.
  // The parent is a form, nil or a special parent value.
  static Integer Show(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                      Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm);
  static Integer ShowFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                         TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params,
                         bool withBeep, TObject* parentForm);
  // OK only, the result dropped.
  static void ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep,
                          TObject* parentForm);
  // ShowMessage with the application title, information, no beep.
  static void ShowSimpleMessage(StringView text, TObject* parentForm);

  // --- the parts, for tests ---------------------------------------------------------------
  // The platform flags of a box.
  static Cardinal Flags(TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params);
  // The text as shown: error and stop boxes end with an empty line and the
  // tip.
  static String TextWithTip(StringView text, TMsgDlgType type);

 private:
  static Integer DoShow(StringView caption, StringView text, TMsgDlgType type, TMsgDlgButtons buttons,
                        Integer defaultButton, TMsgDlgParams params, bool withBeep, TObject* parentForm);
};

}  // namespace zt
