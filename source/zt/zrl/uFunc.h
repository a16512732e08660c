// Plain routines for forms and business code: number texts with thousand
// separators, quick text tests, the standard message boxes and modal forms,
// and simulated keyboard input.
//
// Message boxes and modal forms are shown by the component library, which
// registers itself here through two hooks (`ZtSetMessageBoxHook`,
// `ZtSetShowModalHook`). Before any hook runs, the interaction service of the
// top application context (`IZtInteractiveACe`, when registered) is asked
// whether a window may be shown; in non-interactive mode its refusal reaches
// the caller unchanged. Without a registered hook nothing can be shown and
// the routines raise the same class, ECannotShowWindow "Okno %s nie je možné
// modálne zobraziť" with the window's name (EZtCannotShowWindow names that
// class too), so one handler sees both refusals. The hooks may be called from any thread;
// showing the window on the main thread is the component library's task.
//
// Threads. Windows live on the GUI thread (the main thread, which attached
// the module). Work that makes and shows a window goes through
// `ZtShowOnGuiThread`: it decides on the calling thread whether the window
// can be shown at all and refuses at once when it cannot; otherwise the
// component library's runner (`ZtSetGuiThreadRunner`) runs the work on the
// GUI thread - at once there, or, from another thread, only while the GUI
// thread runs a message loop that takes it. A caller on another thread thus
// never waits on a GUI thread that does not pump messages: it gets
// ECannotShowWindow "Okno %s nie je možné modálne zobraziť z vedľajšieho
// vlákna: hlavné vlákno programu nespracúva správy okien." instead.
//
// Simulated keyboard input has no meaning in this headless system: the two
// routines do nothing and return False.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/vcl/VclMessages.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/iZRLFloats.h"

namespace rtl {
class TStrings;
}

namespace zt {

// ---------------------------------------------------------------------------
// Number words (Slovak), kept for the forms that spell amounts; nothing here
// reads them.

inline constexpr const char16_t* ZtNumberOnes[19] = {
    u"jedna",    u"dva",       u"tri",      u"štyri",     u"päť",       u"šesť",     u"sedem",
    u"osem",     u"deväť",     u"desať",    u"jedenásť",  u"dvanásť",   u"trinásť",  u"štrnásť",
    u"pätnásť",  u"šestnásť",  u"sedemnásť", u"osemnásť", u"devätnásť"};
inline constexpr const char16_t* ZtNumberTens[9] = {
    u"desať",      u"dvadsať",     u"tridsať",     u"štyridsať",  u"päťdesiat",
    u"šesťdesiat", u"sedemdesiat", u"osemdesiat",  u"deväťdesiat"};
inline constexpr const char16_t* ZtNumberHundreds[9] = {
    u"jednosto", u"dvesto",  u"tristo",  u"štyristo", u"päťsto",
    u"šesťsto",  u"sedemsto", u"osemsto", u"deväťsto"};
inline constexpr const char16_t* ZtNumberThousands[9] = {
    u"jedentisíc", u"dvetisíc",   u"tritisíc",  u"štyritisíc", u"päťtisíc",
    u"šesťtisíc",  u"sedemtisíc", u"osemtisíc", u"deväťtisíc"};
inline constexpr const char16_t* ZtNumberMillions[9] = {
    u"jedenmilión",  u"dvamilióny",    u"trimilióny",    u"štyrimilióny", u"päťmiliónov",
    u"šesťmiliónov", u"sedemmiliónov", u"osemmiliónov",  u"deväťmiliónov"};

// ---------------------------------------------------------------------------
// Number texts (all with the settings of ZRLFormatSettings::New)

// The value in the number format (thousand separators) with `precision`
// significant digits and `digits` decimals.
String ZtFloatToGroupedText(double value, Integer precision, Integer digits);
// With `group`, the integer part of a number text gets the thousand
// separator after every third digit from the right; the sign, the fraction
// and an exponent stay as they are. The decimal separator is "." when the
// text holds one, else "," when it holds one, else that of the settings.
// Without `group` the text comes back unchanged.
String ZtGroupDigits(StringView numberText, bool group);
// The text without any thousand-separator character.
String ZtDropGroupSeparators(StringView text);
// True and `value` set when the text holds only digits, "+", "-", "E", "e"
// and the decimal separator (`separator`, else that of the settings) and
// its first 127 characters convert (a lone separator reads as 0); False,
// `value` untouched, for any other character or the empty text.
bool ZtTextIsFloat(StringView text, double& value, TZtDecimalSeparator separator = std::nullopt);

// ---------------------------------------------------------------------------
// Text tests

// No character outside "0".."9" (True for "").
bool ZtOnlyDigits(StringView text);
// Equal ignoring the case of A-Z.
bool ZtTextsMatch(StringView a, StringView b);
// Longer than 2 characters and ending in "_ID", or "OBJID" (any case).
bool ZtNameRefersToID(StringView name);
// Every part in double quotes removed with its quotes; an unclosed quote
// removes the rest.
String ZtStripQuotedParts(StringView text);
// "Áno" / "Nie".
String ZtBoolToYesNoWord(bool value);
// 1 for n <= 0, else 1 shifted left by n mod 32.
Cardinal ZtBitForIndex(Integer n);
// Clears each list given (either may be null), then adds every item to
// `list` and its 0-based index as decimal text to `indexList`.
void ZtFillListsFromArray(const std::vector<String>& items, TStrings* list, TStrings* indexList);

// ---------------------------------------------------------------------------
// Message boxes and modal forms

enum TMsgDlgType : Byte { mdError, mdWarning, mdConfirm, mdInformation, mdExclamation, mdStop };
enum TMsgDlgButtons : Byte {
  mdbOk, mdbOkCancel, mdbRetryCancel, mdbYesNo, mdbYesNoCancel, mdbAbortRetryIgnore, mdbYesYesAllCancel
};
enum TMsgDlgParam : Byte { mdpHelp, mdpSystemModal };

class TMsgDlgParams {
 public:
  constexpr TMsgDlgParams() = default;
  constexpr TMsgDlgParams(std::initializer_list<TMsgDlgParam> params) {
    for (auto p : params) fBits = Byte(fBits | Bit(p));
  }
  constexpr bool Contains(TMsgDlgParam p) const { return (fBits & Bit(p)) != 0; }
  friend constexpr bool operator==(TMsgDlgParams a, TMsgDlgParams b) = default;

 private:
  static constexpr Byte Bit(TMsgDlgParam p) { return Byte(1u << p); }
  Byte fBits = 0;
};

using EZtCannotShowWindow = ECannotShowWindow;

inline constexpr char16_t SZtCannotShowWindow[] = u"Okno %s nie je možné modálne zobraziť";
inline constexpr char16_t SZtYes[] = u"Áno";
inline constexpr char16_t SZtNo[] = u"Nie";

// What a message box is asked to show.
struct TZtMessageBoxRequest {
  String Caption;
  String Text;
  TMsgDlgType Type = mdInformation;
  TMsgDlgButtons Buttons = mdbOk;
  Integer Default = 0;  // 1-based index of the default button (0: none)
  TMsgDlgParams Params;
  bool WithBeep = false;
  TObject* ParentForm = nullptr;
  Integer HelpContext = 0;
};

// Shows the message box and returns the pressed button's identifier.
using TZtMessageBoxHook = std::function<Integer(const TZtMessageBoxRequest&)>;
// Shows the form modally over the parent (or none) and returns its modal
// result.
using TZtShowModalHook = std::function<Integer(TObject* form, TObject* parentForm)>;
// The caption of a form (for the window's name).
using TZtFormCaptionFunc = std::function<String(TObject* form)>;

// Registers the component library's message box / modal-form display (an
// empty function removes it). The caption function may be empty: forms then
// count as having no caption.
void ZtSetMessageBoxHook(TZtMessageBoxHook hook);
void ZtSetShowModalHook(TZtShowModalHook hook, TZtFormCaptionFunc caption = nullptr);
// A message box or modal-form hook is registered (a display of the
// caller's own, not the component library's default one).
bool ZtModalHookRegistered();
// The display used while no hook is registered: the component library's
// own windows (set by the GUI unit at start-up; empty functions remove it).
void ZtSetDefaultModalDisplay(TZtShowModalHook showModal, TZtMessageBoxHook messageBox,
                              TZtFormCaptionFunc caption);

// The refusal of every window once the process's display went away (its
// reason fills the second place): no window shows until the program runs
// again.
inline constexpr char16_t SZtWindowDisplayLost[] =
    u"Okno %s nie je možné zobraziť: spojenie s obrazovkou sa prerušilo (%s). "
    u"Okná sa znova zobrazia až po novom spustení programu.";

// The refusal of a window asked for on another thread while the GUI thread
// takes no calls.
inline constexpr char16_t SZtWindowNeedsGuiThread[] =
    u"Okno %s nie je možné modálne zobraziť z vedľajšieho vlákna: "
    u"hlavné vlákno programu nespracúva správy okien.";

// Runs `show` (work that makes and shows a window named `windowName`) on
// the GUI thread, or raises the refusal of the window (see the top).
using TZtGuiThreadRunner =
    std::function<void(const String& windowName, IZtCannotShowFormErrorMessage* errorMessage,
                       const std::function<void()>& show)>;
// Registers the component library's runner (an empty function removes it).
void ZtSetGuiThreadRunner(TZtGuiThreadRunner runner);
// The interaction service is asked first (its refusal names `windowName`,
// or gives the text of `errorMessage`); then the registered runner runs
// `show`. Without a runner `show` runs on the calling thread. Whatever
// `show` raises reaches the caller.
void ZtShowOnGuiThread(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage,
                       const std::function<void()>& show);

// The caption of plain messages: set by the component library, else the
// program's file name without folder and extension.
String ZtApplicationTitle();
void ZtSetApplicationTitle(StringView title);

// The form's modal result. The window's name is the form's caption, " (",
// its class name and ")"; a form that implements
// IZtCannotShowFormErrorMessage gives the interaction service its own text.
// A null form, or a parent equal to the form, is an assertion failure.
Integer ZtRunModalForm(TObject* form, TObject* parentForm);
// The pressed button. The window's name is the caption, ": ", the text and
// a line break.
Integer ZtMessageDialog(StringView caption, StringView text, TMsgDlgType type,
                        TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params,
                        TObject* parentForm, bool withBeep, Integer helpContext);
// The same with the text made by Format (a format that does not fit its
// arguments raises the platform's EConvertError before anything is asked).
Integer ZtMessageDialogFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                           TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                           TMsgDlgParams params, TObject* parentForm, bool withBeep,
                           Integer helpContext);
// An OK-only message; the result is dropped.
void ZtNotifyMessage(StringView caption, StringView text, TMsgDlgType type, TObject* parentForm,
                     bool withBeep, Integer helpContext);
// ZtNotifyMessage with the application title, information type, no beep.
void ZtNotifyPlainMessage(StringView text, TObject* parentForm);

// ---------------------------------------------------------------------------
// Simulated keyboard input: no session keyboard here. Both do nothing and
// return False.

using vcl::TShiftState;
using vcl::TShiftStateItem;
using vcl::ssShift;
using vcl::ssAlt;
using vcl::ssCtrl;

bool ZtSimulateKey(Word key, TShiftState shift, bool extended);
bool ZtTypeText(StringView text);

}  // namespace zt
