// Number texts, text tests, the message-box and modal-form hooks, and the
// (empty) simulated input.
#include "zt/zrl/uFunc.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

// ---------------------------------------------------------------------------
// Number texts

String ZtFloatToGroupedText(double value, Integer precision, Integer digits) {
  return FloatToStrF(value, TFloatFormat::ffNumber, precision, digits, ZRLFormatSettings::New());
}

// Splits the text into sign, integer part and remainder, and groups only the integer part. With a
// space as thousand separator, "-1234567.89" becomes "-1 234 567.89". Without group the text
// returns unchanged.
String ZtGroupDigits(StringView numberText, bool group) {
  if (!group) return String(numberText);
  const TFormatSettings fs = ZRLFormatSettings::New();
  // The configured decimal separator is only the starting guess; a comma or point found in the
  // text replaces it, so a text written under other settings is still split at its own mark.
  Char decimal = fs.DecimalSeparator;
  if (numberText.find(u',') != StringView::npos) decimal = u',';
  if (numberText.find(u'.') != StringView::npos) decimal = u'.';  // tested second: wins

  StringView rest = numberText;
  String sign;
  if (!rest.empty() && (rest[0] == u'+' || rest[0] == u'-')) {
    sign.assign(1, rest[0]);
    rest.remove_prefix(1);
  }
  // The integer part ends at the decimal mark or the exponent, whichever comes first, or at the
  // end of the text: "12345E3" groups just "12345".
  size_t end = rest.find(decimal);
  const size_t exponent = rest.find_first_of(u"Ee");
  if (exponent != StringView::npos && (end == StringView::npos || exponent < end)) end = exponent;
  if (end == StringView::npos) end = rest.size();

  const StringView integer = rest.substr(0, end);
  String grouped;
  grouped.reserve(integer.size() + integer.size() / 3);
  Integer count = 0;
  // Digits are taken from the right so that groups count from the units, then reversed. The k > 0
  // test keeps a separator from leading the number when the digit count is a multiple of three, as
  // in "123456".
  for (size_t k = integer.size(); k-- > 0;) {
    grouped.push_back(integer[k]);
    if (++count % 3 == 0 && k > 0) grouped.push_back(fs.ThousandSeparator);
  }
  std::reverse(grouped.begin(), grouped.end());
  return sign + grouped + String(rest.substr(end));
}

String ZtDropGroupSeparators(StringView text) {
  const Char separator = ZRLFormatSettings::New().ThousandSeparator;
  String r;
  r.reserve(text.size());
  for (Char c : text)
    if (c != separator) r.push_back(c);
  return r;
}

// The character filter runs before the conversion, so spaces and words such as "INF" are rejected
// here, and value is left untouched on those early returns.
bool ZtTextIsFloat(StringView text, double& value, TZtDecimalSeparator separator) {
  if (text.empty()) return false;
  const Char decimal = separator ? *separator : ZRLFormatSettings::New().DecimalSeparator;
  for (Char c : text) {
    const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' ||
                         c == u'e' || c == decimal;
    if (!allowed) return false;
  }
  return ZRLFloat::TextToFloat(text.substr(0, 127), value, ZRLSystem::fvExtended, decimal);
}

// ---------------------------------------------------------------------------
// Text tests

bool ZtOnlyDigits(StringView text) { return ZRLString::IsNumeric(text); }

bool ZtTextsMatch(StringView a, StringView b) { return ZRLString::Same(a, b, false); }

bool ZtNameRefersToID(StringView name) {
  if (ZRLString::Same(name, u"OBJID", false)) return true;
  // The length test must come first: size() is unsigned, and subtracting 3 from a shorter length
  // would wrap and make substr throw. "CLIENT_ID" matches, "CLIENTID" does not.
  return name.size() > 2 && ZRLString::Same(name.substr(name.size() - 3), u"_ID", false);
}

// Each quote character toggles the state and is itself dropped, so a"b"c gives ac. After an
// unclosed quote the rest of the text is lost.
String ZtStripQuotedParts(StringView text) {
  String r;
  r.reserve(text.size());
  bool quoted = false;
  for (Char c : text) {
    if (c == u'"')
      quoted = !quoted;
    else if (!quoted)
      r.push_back(c);
  }
  return r;
}

String ZtBoolToYesNoWord(bool value) { return value ? SZtYes : SZtNo; }

// The index wraps at 32: 1 gives 2, 31 gives the top bit, 32 gives 1 again and 33 gives 2. Zero
// and negative indexes give 1, which also keeps the shift count from going negative.
Cardinal ZtBitForIndex(Integer n) {
  if (n <= 0) return 1;
  return Cardinal(1) << (n % 32);
}

// Either list may be null. Both are cleared first, so an empty array leaves them empty; otherwise
// indexList receives the zero-based position of each item as text, in step with list.
void ZtFillListsFromArray(const std::vector<String>& items, TStrings* list, TStrings* indexList) {
  if (list) list->Clear();
  if (indexList) indexList->Clear();
  for (size_t i = 0; i < items.size(); ++i) {
    if (list) list->Add(items[i]);
    if (indexList) indexList->Add(ZRLString::IntToStr(Integer(i)));
  }
}

// ---------------------------------------------------------------------------
// Message boxes and modal forms

namespace {

// Guards all the variables below. Callers copy a hook under the lock and call it after release,
// because the mutex is not recursive and a hook may itself come back to these functions.
std::mutex gHookLock;
TZtMessageBoxHook gMessageBoxHook;
TZtShowModalHook gShowModalHook;
TZtFormCaptionFunc gFormCaption;
TZtShowModalHook gDefaultShowModal;
TZtMessageBoxHook gDefaultMessageBox;
TZtFormCaptionFunc gDefaultFormCaption;
TZtGuiThreadRunner gGuiThreadRunner;
String gApplicationTitle;

// The interaction service's verdict (its refusal passes on); no service
// registered says nothing.
void CheckCanShowWindow(const String& windowName, IZtCannotShowFormErrorMessage* errorMessage) {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  if (!top) return;
  const IPtr<IZtInteractiveACe> service = ContextQuery<IZtInteractiveACe>(top.get());
  if (service) service->CheckCanShowWindow(windowName, errorMessage);
}

[[noreturn]] void RefuseWithoutHook(const String& windowName) {
  throw EZtCannotShowWindow(Format(SZtCannotShowWindow, {windowName}));
}

// The interaction service is asked before the hook is looked up, so its refusal takes precedence
// over the error for a missing hook.
Integer ShowMessageBox(const TZtMessageBoxRequest& request) {
  const String windowName = Format(u"%0:s: %1:s\r\n%2:s", {request.Caption, request.Text, u""});
  CheckCanShowWindow(windowName, nullptr);
  TZtMessageBoxHook hook;
  {
    std::lock_guard lk(gHookLock);
    // A registered hook wins over the default display.
    hook = gMessageBoxHook ? gMessageBoxHook : gDefaultMessageBox;
  }
  if (!hook) RefuseWithoutHook(windowName);
  return hook(request);
}

}  // namespace

void ZtSetMessageBoxHook(TZtMessageBoxHook hook) {
  std::lock_guard lk(gHookLock);
  gMessageBoxHook = std::move(hook);
}

void ZtSetShowModalHook(TZtShowModalHook hook, TZtFormCaptionFunc caption) {
  // Hook and caption function change under one lock, so ZtRunModalForm cannot pair a new hook with
  // an old caption.
  std::lock_guard lk(gHookLock);
  gShowModalHook = std::move(hook);
  gFormCaption = std::move(caption);
}

bool ZtModalHookRegistered() {
  std::lock_guard lk(gHookLock);
  // The defaults from ZtSetDefaultModalDisplay do not count here.
  return gMessageBoxHook || gShowModalHook;
}

void ZtSetDefaultModalDisplay(TZtShowModalHook showModal, TZtMessageBoxHook messageBox,
                              TZtFormCaptionFunc caption) {
  std::lock_guard lk(gHookLock);
  gDefaultShowModal = std::move(showModal);
  gDefaultMessageBox = std::move(messageBox);
  gDefaultFormCaption = std::move(caption);
}

void ZtSetGuiThreadRunner(TZtGuiThreadRunner runner) {
  std::lock_guard lk(gHookLock);
  gGuiThreadRunner = std::move(runner);
}

void ZtShowOnGuiThread(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage,
                       const std::function<void()>& show) {
  const String name(windowName);
  // The check runs on the calling thread, before the runner is involved; a refusal means show is
  // not called. Without a runner, show runs directly on the calling thread.
  CheckCanShowWindow(name, errorMessage);
  TZtGuiThreadRunner runner;
  {
    std::lock_guard lk(gHookLock);
    runner = gGuiThreadRunner;
  }
  if (runner)
    runner(name, errorMessage, show);
  else
    show();
}

String ZtApplicationTitle() {
  {
    std::lock_guard lk(gHookLock);
    if (!gApplicationTitle.empty()) return gApplicationTitle;
  }
  // With no title set, the name is derived from the module path: "/opt/app/server.bin" gives
  // "server". A dot in first position is kept, so the name cannot become empty that way.
  String name = ZRLSystem::GetDLLName(0);
  const size_t slash = name.rfind(u'/');
  if (slash != String::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos && dot > 0) name.erase(dot);
  return name;
}

void ZtSetApplicationTitle(StringView title) {
  std::lock_guard lk(gHookLock);
  // Setting an empty title brings back the derived name.
  gApplicationTitle = String(title);
}

Integer ZtRunModalForm(TObject* form, TObject* parentForm) {
  ZT_ASSERT(form != nullptr);
  ZT_ASSERT_MSG(form != parentForm, u"A form cannot be its own parent");
  TZtShowModalHook hook;
  TZtFormCaptionFunc caption;
  {
    std::lock_guard lk(gHookLock);
    hook = gShowModalHook ? gShowModalHook : gDefaultShowModal;
    // Chosen by the presence of the modal hook, not of the caption function: a hook registered
    // without one does not borrow the default, and the window name is then just the class in
    // brackets.
    caption = gShowModalHook ? gFormCaption : gDefaultFormCaption;
  }
  const String windowName = (caption ? caption(form) : String()) + u" (" + form->ClassName() + u")";
  // The cast gives null for a form that does not implement the interface, the same value message
  // boxes pass.
  CheckCanShowWindow(windowName, dynamic_cast<IZtCannotShowFormErrorMessage*>(form));
  if (!hook) RefuseWithoutHook(windowName);
  return hook(form, parentForm);
}

Integer ZtMessageDialog(StringView caption, StringView text, TMsgDlgType type,
                        TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params,
                        TObject* parentForm, bool withBeep, Integer helpContext) {
  TZtMessageBoxRequest request;
  request.Caption = String(caption);
  request.Text = String(text);
  request.Type = type;
  request.Buttons = buttons;
  request.Default = defaultButton;
  request.Params = params;
  request.WithBeep = withBeep;
  request.ParentForm = parentForm;
  request.HelpContext = helpContext;
  return ShowMessageBox(request);
}

Integer ZtMessageDialogFmt(StringView caption, StringView format, std::initializer_list<TVarRec> args,
                           TMsgDlgType type, TMsgDlgButtons buttons, Integer defaultButton,
                           TMsgDlgParams params, TObject* parentForm, bool withBeep,
                           Integer helpContext) {
  // A failed fill is not caught here, unlike in ZtError::SafeFormat, so the error reaches the
  // caller and no box appears.
  const String text = Format(format, args);
  return ZtMessageDialog(caption, text, type, buttons, defaultButton, params, parentForm, withBeep,
                         helpContext);
}

void ZtNotifyMessage(StringView caption, StringView text, TMsgDlgType type, TObject* parentForm,
                     bool withBeep, Integer helpContext) {
  // OK is the only button, so the dialog's result is dropped.
  ZtMessageDialog(caption, text, type, mdbOk, 0, TMsgDlgParams(), parentForm, withBeep, helpContext);
}

void ZtNotifyPlainMessage(StringView text, TObject* parentForm) {
  ZtNotifyMessage(ZtApplicationTitle(), text, mdInformation, parentForm, false, 0);
}

// ---------------------------------------------------------------------------
// Simulated input

bool ZtSimulateKey(Word, TShiftState, bool) { return false; }

bool ZtTypeText(StringView) { return false; }

}  // namespace zt
