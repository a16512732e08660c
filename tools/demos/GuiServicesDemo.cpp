// Shows the framework's GUI services and writes each window as PNG:
//   gui_demo [OUTDIR] [--x11]
// A wait window with progress, a message box (the framework's form) of each
// kind, one with an additional text folded and unfolded, and a dialog
// over an owner form veiled by the blur cover. Without --x11 the windows
// are headless (drawn in memory); with --x11 they are real windows on the
// display of DISPLAY (Xvfb, say) and each stays up for a moment, so that
// the screen can be looked at while the demo runs. The files:
// wait-window.png, message-<kind>.png, message-more.png,
// message-more-unfolded.png, message-long-word.png, message-confirm-kestrix.png,
// message-error-kestrix.png and message-more-kestrix.png (the framework's
// style), veiled-owner.png, dialog.png.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uWaitWin.h"
#include "platform/styles/StyleServices.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZCLMessageBoxForm.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uInteractiveACe.h"
#include "zt/zrl/uUnitList.h"
#include "zt/zrl/uZantorClientACe.h"

#ifndef PLAVEX_STYLE_FILE
// The path StyledMessageBoxes loads its style from.
#define PLAVEX_STYLE_FILE ""
#endif

using namespace zt;

namespace {

// Both are set from the command line in main before Run starts, and are only read after that.
std::string gOut = ".";
bool gX11 = false;

String OutFile(const std::string& name) { return rtl::Utf8ToString(gOut + "/" + name); }

// Lets the display show what was painted for a moment (X11 only).
void Linger() {
  if (!gX11) return;
  // The condition never becomes true, so the wait ends by its limit alone.
  vcl::Application->ProcessMessagesUntil([] { return false; }, 1500);
}

// Messages already waiting are handled first, then the form is repainted, then whatever the
// repaint has queued is handled, so that the pixels are settled when they are read. A form without
// pixels is reported and the run goes on.
void Save(vcl::TCustomForm* form, const std::string& name) {
  vcl::Application->ProcessMessages();
  form->Repaint();
  vcl::Application->ProcessMessages();
  Linger();
  if (!vcl::SaveWindowToPng(form->Handle(), OutFile(name)))
    std::fprintf(stderr, "gui_demo: no pixels for %s\n", name.c_str());
  else
    std::printf("%s/%s\n", gOut.c_str(), name.c_str());
}

// Lets a unique_ptr release framework objects through rtl::FreeObject instead of a plain delete.
struct TFree {
  void operator()(TObject* o) const { rtl::FreeObject(o); }
};
// For forms without an owner. Controls created with such a form as their owner are freed with it,
// so they stay raw pointers.
template <class C>
using TOwned = std::unique_ptr<C, TFree>;

void WaitWindow() {
  TOwned<vcl::TForm> form(rtl::NewObject<vcl::TForm>(nullptr));
  form->SetCaption(u"Čakajte, prosím");
  form->SetBorderStyle(vcl::bsDialog);
  form->SetBounds(200, 200, 360, 120);
  form->SetColor(vcl::clWhite);
  auto* label = new vcl::TLabel(form.get());
  label->SetParent(form.get());
  label->SetBounds(16, 16, 320, 20);
  auto* bar = new vcl::TProgressBar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(16, 48, 320, 18);
  form->Show();
  // The manager works on a label and a bar that belong to the form. Being declared after the form,
  // it is destroyed before them.
  TZtWaitWinManager manager(label, bar, nullptr);
  manager.Start(u"Export", u"Zapisujem riadky výpisu...", 10, 0);
  // Six steps against the 10 given to Start, so that the picture shows work still under way.
  for (int i = 0; i < 6; ++i) manager.StepIt();
  manager.Update();
  Save(form.get(), "wait-window.png");
  manager.StopAll();
}

// A box with an additional text, unfolded by its "Viac" button: its "&"
// are shown, not taken as accelerators.
void UnfoldedBox(vcl::TScriptedResponder& responder, vcl::TForm* owner, std::string folded, std::string unfolded) {
  // Built directly, not through ZCLMessageBox::Show, so that the additional text can be given.
  TOwned<TZCLMessageBoxForm> more(rtl::NewObject<TZCLMessageBoxForm>(
      u"Chyba exportu", u"Dávku sa nepodarilo zapísať & odoslať.",
      u"Súbor: /export/T05032024.CDF\r\nDôvod: disk je plný & zamknutý.", mdError, mdbOkCancel, 1,
      TMsgDlgParams{mdpHelp}, 0));
  // The steps run inside ShowModal below, in this order: picture, click that unfolds the text,
  // second picture, answer. Both pictures therefore come from the same open box. The file names
  // are captured by value.
  responder.Expect(u"Chyba exportu")
      .Do(u"png", [folded](vcl::TCustomForm* form) { Save(form, folded); })
      .Click(u"btn4")
      .Do(u"png", [unfolded](vcl::TCustomForm* form) { Save(form, unfolded); })
      .Answer(1);
  ZCLDialog::ShowModal(more.get(), static_cast<TObject*>(owner));
}

// For each row the expectation goes in before Show is called, because Show returns only when the
// box has been answered. The answer is what lets the loop go on to the next box.
void MessageBoxes(vcl::TScriptedResponder& responder, vcl::TForm* owner) {
  const struct {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    const char* Kind;
    const char16_t* Caption;
    const char16_t* Text;
    // Has to be the result of a button the row really offers. The "confirm" row has Yes and No,
    // and its 7 is mrNo, which StyledMessageBoxes gives by name for the same question.
    Integer Answer;
  } boxes[] = {
      {mdError, mdbOk, "error", u"Chyba", u"Súbor výpisu sa nepodarilo prečítať.", 1},
      {mdWarning, mdbOkCancel, "warning", u"Upozornenie", u"Priečinok exportu je prázdny.", 2},
      {mdConfirm, mdbYesNo, "confirm", u"Potvrdenie", u"Naozaj si želáte pokračovať?", 7},
      {mdInformation, mdbOk, "information", u"Informácia", u"Export bol úspešne dokončený.", 1},
      {mdExclamation, mdbRetryCancel, "exclamation", u"Pozor", u"Súbor je otvorený iným programom.", 2},
      {mdStop, mdbAbortRetryIgnore, "stop", u"Stop", u"Spojenie s bankou bolo prerušené.", 3},
      {mdConfirm, mdbYesYesAllCancel, "yes-all", u"Prepísať", u"Súbor T05032024.CDF už existuje. Prepísať?", 14},
  };
  for (const auto& b : boxes) {
    // The "error" row, for example, is written as "message-error.png". Two rows of the same kind
    // would overwrite each other's picture.
    const std::string file = std::string("message-") + b.Kind + ".png";
    responder.Expect(b.Caption)
        .Do(u"png", [file](vcl::TCustomForm* form) { Save(form, file); })
        .Answer(b.Answer);
    ZCLMessageBox::Show(b.Caption, b.Text, b.Type, b.Buttons, 0, {}, false, owner);
  }
  UnfoldedBox(responder, owner, "message-more.png", "message-more-unfolded.png");
  // A word wider than the box: broken where the text's width ends.
  responder.Expect(u"Dlhé slovo")
      .Do(u"png", [](vcl::TCustomForm* form) { Save(form, "message-long-word.png"); })
      .Answer(1);
  // The 400 letters have no space between them, so there is no word boundary to wrap at. The "&"
  // after them is part of the text.
  ZCLMessageBox::Show(u"Dlhé slovo", u"Cesta: " + String(400, u'X') + u" & koniec.", mdWarning, mdbOk, 0, {}, false,
                      nullptr);
}

// The same boxes in the framework's own style.
void StyledMessageBoxes(vcl::TScriptedResponder& responder, vcl::TForm* owner) {
  // The file is loaded before the style is made current, so the boxes below are created with the
  // style complete.
  auto* style = new TZtVeltoStyle();
  style->LoadFromFile(rtl::Utf8ToString(PLAVEX_STYLE_FILE));
  vcl::TStyleManager::SetStyle(style);
  responder.Expect(u"Potvrdenie")
      .Do(u"png", [](vcl::TCustomForm* form) { Save(form, "message-confirm-kestrix.png"); })
      .Answer(vcl::mrNo);
  ZCLMessageBox::Show(u"Potvrdenie", u"Naozaj si želáte pokračovať?", mdConfirm, mdbYesNo, 0, {}, false, owner);
  responder.Expect(u"Chyba")
      .Do(u"png", [](vcl::TCustomForm* form) { Save(form, "message-error-kestrix.png"); })
      .Answer(vcl::mrOk);
  ZCLMessageBox::Show(u"Chyba", u"Súbor výpisu sa nepodarilo prečítať.", mdError, mdbOkCancel, 0, {mdpHelp},
                      false, owner);
  // Here the unfolded picture has the shorter name, and the folded one says so in its own.
  UnfoldedBox(responder, owner, "message-more-kestrix-folded.png", "message-more-kestrix.png");
  // The system style comes back first, so that the style being unregistered is no longer the
  // current one. The windows after this are in the system look again.
  vcl::TStyleManager::SetStyle(vcl::TStyleManager::SystemStyle());
  vcl::TStyleManager::UnRegisterStyle(style);
}

// Takes the owner's picture from inside the dialog's script, because the owner is veiled only
// while the modal dialog is up. The dialog's own picture follows in the same step, before the key
// closes it.
void VeiledOwner(vcl::TScriptedResponder& responder, vcl::TForm* owner) {
  TOwned<vcl::TForm> dialog(rtl::NewObject<vcl::TForm>(nullptr));
  // The script below waits for this name, not for the caption; the two must be changed together.
  dialog->SetName(u"Settings");
  dialog->SetCaption(u"Nastavenie exportu");
  dialog->SetBorderStyle(vcl::bsSingle);
  dialog->SetPosition(vcl::poScreenCenter);
  // Only the size counts here, as poScreenCenter decides where the dialog appears.
  dialog->SetBounds(0, 0, 320, 150);
  auto* label = new vcl::TLabel(dialog.get());
  label->SetParent(dialog.get());
  label->SetBounds(16, 16, 280, 20);
  label->SetCaption(u"Prípona súborov exportu:");
  auto* edit = new vcl::TEdit(dialog.get());
  edit->SetParent(dialog.get());
  edit->SetBounds(16, 40, 280, 24);
  edit->SetText(u"CDF");
  auto* ok = new vcl::TButton(dialog.get());
  ok->SetParent(dialog.get());
  ok->SetBounds(216, 80, 80, 28);
  ok->SetCaption(u"OK");
  ok->SetModalResult(vcl::mrOk);
  // Enter presses the default button, and its modal result closes the dialog. Without both
  // settings the scripted key would leave ShowModal waiting.
  ok->SetDefault(true);
  responder.Expect(u"Settings")
      .Do(u"png",
          [owner](vcl::TCustomForm* form) {
            Save(owner, "veiled-owner.png");
            Save(form, "dialog.png");
          })
      .Key(u"Enter");
  ZCLDialog::ShowModal(dialog.get(), static_cast<TObject*>(owner));
}

// The form behind the boxes and the dialog, already visible when it is returned. The caller holds
// the only owning pointer and decides when it goes.
TOwned<vcl::TForm> MakeOwner() {
  TOwned<vcl::TForm> owner(rtl::NewObject<vcl::TForm>(nullptr));
  owner->SetCaption(u"Bankové príkazy");
  owner->SetBounds(120, 80, 640, 420);
  const char16_t* rows[] = {u"Príkaz 1: 1 250,00 EUR  SK31 1200 0000 1987 4263 7541",
                            u"Príkaz 2: 89,90 EUR  SK45 0200 0000 0012 3456 7890",
                            u"Príkaz 3: 12 000,00 EUR  SK02 7500 0000 0040 0123 4567"};
  // Runs through 20, 48 and 76 for the three rows and ends at 104, so the edit stands at 114 and
  // the button at 154. A further row moves both down by 28.
  Integer top = 20;
  for (const char16_t* row : rows) {
    auto* label = new vcl::TLabel(owner.get());
    label->SetParent(owner.get());
    label->SetBounds(20, top, 600, 20);
    label->SetCaption(row);
    top += 28;
  }
  auto* edit = new vcl::TEdit(owner.get());
  edit->SetParent(owner.get());
  edit->SetBounds(20, top + 10, 300, 24);
  edit->SetText(u"Poznámka k dávke");
  auto* button = new vcl::TButton(owner.get());
  button->SetParent(owner.get());
  button->SetBounds(20, top + 50, 120, 30);
  button->SetCaption(u"Odoslať");
  owner->Show();
  return owner;
}

// Answers 0 when the responder reports its script finished, 1 when it does not, and 2 when --x11
// was asked for but the back-end came out headless. The headless back-end is chosen first, before
// anything can create a window.
int Run() {
  if (!gX11) vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  IPtr<IZtApplicationContextInternals> top = IntfCast<IZtApplicationContextInternals>(ZtTopContext());
  top->RegisterExtension(IZtInteractiveACe::IID,
                         IPtr<IZtInteractiveACe>(rtl::NewObject<TZtInteractiveACe>()).get());
  top->RegisterExtension(IZtZantorClientACe::IID,
                         IPtr<IZtZantorClientACe>(rtl::NewObject<TZtZantorClientACE>()).get());
  // Asking for the name settles the back-end. Headless is an error only with --x11, since
  // otherwise it is what was chosen above.
  if (gX11 && vcl::WindowBackend().Name() == u"headless") {
    std::fprintf(stderr, "gui_demo: no X11 display: %s\n", rtl::StringToUtf8(vcl::BackendFailure()).c_str());
    return 2;
  }
  std::printf("back-end: %s\n", rtl::StringToUtf8(vcl::WindowBackend().Name()).c_str());
  for (Integer i = 0; i < vcl::Screen->MonitorCount(); ++i) {
    vcl::TMonitor* m = vcl::Screen->Monitors(i);
    // The work area is the part of the monitor left to windows, so it can be smaller than the
    // bounds.
    const TRect b = m->BoundsRect(), w = m->WorkareaRect();
    std::printf("monitor %d%s: %d,%d %dx%d, work area %d,%d %dx%d\n", int(i), m->Primary() ? " (primary)" : "",
                int(b.Left), int(b.Top), int(b.Width()), int(b.Height()), int(w.Left), int(w.Top), int(w.Width()),
                int(w.Height()));
  }
  // One responder serves the whole run. It is installed before the first box, which would
  // otherwise wait for a person.
  vcl::TScriptedResponder responder;
  responder.Install();
  WaitWindow();
  TOwned<vcl::TForm> owner = MakeOwner();
  MessageBoxes(responder, owner.get());
  StyledMessageBoxes(responder, owner.get());
  VeiledOwner(responder, owner.get());
  Save(owner.get(), "owner-after.png");
  responder.Uninstall();
  // Freed here and not at the return, so that the form is gone before the services are
  // unregistered.
  owner.reset();
  // The services leave in the reverse order of their registration.
  top->UnregisterExtension(IZtZantorClientACe::IID, true);
  top->UnregisterExtension(IZtInteractiveACe::IID, true);
  return responder.Finished() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Every argument other than "--x11" is taken as the output folder, and the last one wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--x11") == 0)
      gX11 = true;
    else
      gOut = argv[i];
  }
  ZtInitializeUnits();
  // Stays 1 when Run throws, so a caught error gives a failing exit code, and the units are still
  // finalized after it.
  int code = 1;
  try {
    code = Run();
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "gui_demo: %s\n", rtl::StringToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gui_demo: %s\n", e.what());
  }
  ZtFinalizeUnits();
  return code;
}
