// Arbitrary text as a responder script (PLAVEX_RESPONDER_SCRIPT names one
// for a process without a person): read by the scripted responder, which
// then answers a dialog shown modally on the headless back-end. The dialog
// holds two edits, a combo box, a check box, a list box, OK and Cancel, and
// a button "Ask" whose click asks a question in a message box (a nested
// modal window). Steps that draw windows into files ("png") are left out.
//
// A script may be refused with EResponderError when it is read, and fail
// with it while it acts (a window it does not expect, a step it cannot do,
// a window left open, its step budget spent); any other exception, a
// crash, a leak or a hang is a finding, and so is a modal window still
// open or a dialog still showing after the run.
//
// Seeds: fuzz/corpus/responder_scripts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "FuzzUnits.h"

namespace {

using namespace vcl;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? rtl::StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

class TScriptDialog : public TForm {
 public:
  TScriptDialog() : TForm(nullptr) {
    SetName(u"Dialog");
    SetCaption(u"Nastavenie");
    SetBounds(0, 0, 320, 220);
    Name = AddEdit(u"Name", 10);
    Amount = AddEdit(u"Amount", 40);
    Kind = new TComboBox(this);
    Kind->SetName(u"Kind");
    Kind->SetParent(this);
    Kind->SetBounds(10, 70, 120, 21);
    for (const char16_t* item : {u"Jeden", u"Dva", u"Tri"}) Kind->Items()->Add(item);
    Trim = new TCheckBox(this);
    Trim->SetName(u"Trim");
    Trim->SetParent(this);
    Trim->SetCaption(u"Orezať");
    Trim->SetBounds(140, 70, 100, 17);
    List = new TListBox(this);
    List->SetName(u"List");
    List->SetParent(this);
    List->SetBounds(220, 10, 90, 80);
    for (const char16_t* item : {u"a", u"b", u"c"}) List->Items()->Add(item);
    AddButton(u"OK", 10, mrOk)->SetDefault(true);
    AddButton(u"Cancel", 90, mrCancel)->SetCancel(true);
    AddButton(u"Ask", 170, mrNone)->OnClick = rtl::MethodOf<&TScriptDialog::AskClick>(this);
  }

  TEdit* AddEdit(StringView name, Integer top) {
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(10, top, 200, 21);
    return e;
  }
  TButton* AddButton(StringView name, Integer left, TModalResult result) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetBounds(left, 150, 75, 25);
    b->SetModalResult(result);
    return b;
  }
  void AskClick(TObject*) {
    if (MessageBox(Handle(), u"Uložiť zmeny?", u"Otázka", MB_YESNOCANCEL) == IDYES) Name->SetText(u"áno");
  }

  TEdit* Name;
  TEdit* Amount;
  TComboBox* Kind;
  TCheckBox* Trim;
  TListBox* List;
};

// The script without its "png" steps.
String WithoutPictures(const String& text) {
  String out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const String line = text.substr(start, end - start);
    const size_t first = line.find_first_not_of(u" \t");
    const String word = first == String::npos ? String() : rtl::LowerCase(line.substr(first, 3));
    if (!(word == u"png" && (line.size() == first + 3 || line[first + 3] == u' ' || line[first + 3] == u'\t')))
      out += line + u"\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  UseHeadlessBackend();
  SetInteractiveCheck([] { return true; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String script =
      WithoutPictures(rtl::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size)));
  TScriptedResponder responder;
  try {
    responder.Load(script);
  } catch (const EResponderError&) {
    return 0;
  } catch (const rtl::Exception& e) {
    Finding("a script was refused otherwise", &e);
  }
  responder.Install();
  auto* dialog = rtl::NewObject<TScriptDialog>();
  try {
    dialog->ShowModal();
  } catch (const EResponderError&) {
  } catch (const rtl::Exception& e) {
    Finding("a script failed otherwise", &e);
  }
  responder.Uninstall();
  if (ModalForm() != nullptr) Finding("a modal window is still open");
  if (dialog->Visible()) Finding("the dialog still shows");
  if (Integer(responder.Transcript().size()) > responder.StepBudget() + 2) Finding("more steps than the budget");
  rtl::FreeObject(dialog);
  Application->ProcessMessages();
  return 0;
}
