// The framework's labels and page control on one form, in the system look
// and in the framework's style:
//   label_pages_demo OUT_FOLDER [STYLE_FILE]
//                  draws the form headless into OUT_FOLDER/label-pages-
//                  system.png and OUT_FOLDER/label-pages-<style>.png
//   label_pages_demo --show [SECONDS]
//                  shows the form on the X11 display of DISPLAY (for a look
//                  under Xvfb), closing by itself after SECONDS (default 20)
// Not run by the tests.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXcb.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zrl/uUnitList.h"

using namespace vcl;

namespace {

// A width or height of 0 keeps the size the control has by itself, as the labels do here. The
// owner frees the control and the parent is where it is shown; they differ for the controls on a
// page, which the form owns and the sheet shows.
template <class C>
C* Add(TComponent* owner, TWinControl* parent, const char16_t* name, Integer left, Integer top, Integer width = 0,
       Integer height = 0) {
  auto* c = rtl::NewObject<C>(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width ? width : c->Width(), height ? height : c->Height());
  return c;
}

// The caller frees the form, and with it everything created here, since the form owns all the
// controls and sheets.
TForm* BuildForm() {
  auto* form = rtl::NewObject<TForm>(nullptr);
  form->SetName(u"Demo");
  form->SetCaption(u"Návestia a záložky");
  form->SetBounds(100, 100, 520, 380);

  auto* plain = Add<zt::TZCLLabel>(form, form, u"Plain", 12, 12);
  plain->SetCaption(u"&Obyčajné návestie");
  auto* link = Add<zt::TZCLLabel>(form, form, u"Link", 12, 34);
  link->SetCaption(u"Návestie ako odkaz");
  link->SetStyle(zt::TZCLCustLabel::lsLink);
  auto* up = Add<zt::TZCLLabel>(form, form, u"Up", 12, 64);
  up->SetCaption(u"Nahor");
  up->SetVerticalUp(true);
  auto* down = Add<zt::TZCLLabel>(form, form, u"Down", 40, 64);
  down->SetCaption(u"Nadol");
  down->SetVerticalDown(true);

  auto* pages = Add<zt::TZVclPageControl>(form, form, u"Pages", 180, 12, 320, 200);
  const char16_t* captions[] = {u"&Všeobecné", u"Skryté", u"&Banka", u"&Súbory"};
  zt::TZvclTabSheet* sheets[4];
  // The tabs stand in the order in which the sheets are attached. The index also makes each name
  // distinct: "Sheet0" to "Sheet3".
  for (Integer i = 0; i < 4; ++i) {
    sheets[i] = rtl::NewObject<zt::TZvclTabSheet>(form);
    sheets[i]->SetName(String(u"Sheet") + rtl::IntToStr(i));
    sheets[i]->SetCaption(captions[i]);
    sheets[i]->SetPageControl(pages);
  }
  // Hides the tab only. The sheet stays in the page control, so "Banka" is still sheets[2].
  sheets[1]->SetTabVisible(false);
  auto* onPage = Add<zt::TZCLLabel>(form, sheets[2], u"OnPage", 12, 12);
  onPage->SetCaption(u"Návestie na záložke Banka");
  auto* edit = Add<TEdit>(form, sheets[2], u"Account", 12, 36, 200);
  edit->SetText(u"SK31 1200 0000 1987 4263 7541");
  // Brings the page with the label and the edit to the front; otherwise the picture would not show
  // them.
  pages->SetActivePage(sheets[2]);

  // The upper page control ends at 12 + 200 = 212, which leaves 10 pixels between the two.
  auto* styled = Add<zt::TZVclPageControl>(form, form, u"Bottom", 180, 222, 320, 90);
  styled->SetTabPosition(tpBottom);
  for (const char16_t* caption : {u"Prvá", u"Druhá"}) {
    auto* sheet = rtl::NewObject<zt::TZvclTabSheet>(form);
    sheet->SetCaption(caption);
    sheet->SetPageControl(styled);
  }
  return form;
}

// Builds a new form for every picture, so that its controls are created under the style current at
// the time. The picture is taken before the form is freed, as it needs the window's handle.
bool Render(const std::string& file) {
  TForm* form = BuildForm();
  form->Show();
  Application->ProcessMessages();
  form->Repaint();
  Application->ProcessMessages();
  const bool ok = SaveWindowToPng(form->Handle(), rtl::Utf8ToString(file));
  rtl::FreeObject(form);
  // Clears what the freed form left in the queue before the next form is built.
  Application->ProcessMessages();
  if (ok) std::printf("%s\n", file.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: label_pages_demo OUT_FOLDER [STYLE_FILE] | --show [SECONDS]\n");
    return 2;
  }
  const std::string first = argv[1];
  int rc = 0;
  try {
    zt::ZtInitializeUnits();
    if (first == "--show") {
      // atoi gives 0 for text that is no number, and the loop below then ends at once.
      const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
      SetInteractiveCheck([] { return true; });
      // The back-end is set before BuildForm, as the first window would fix the choice.
      SetWindowBackend(NewX11Backend());
      TForm* form = BuildForm();
      form->Show();
      if (WindowBackend().Name() == u"headless")
        std::fprintf(stderr, "label_pages_demo: no X11 display: %s\n", rtl::StringToUtf8(BackendFailure()).c_str());
      // The multiplication is done in 64 bits; 20 seconds put the end 20000 ticks from now.
      // Closing the form ends the loop earlier.
      const UInt64 end = GetTickCount64() + UInt64(seconds) * 1000;
      while (form->Visible() && GetTickCount64() < end) {
        Application->ProcessMessages();
        WaitMessage(50);
      }
      rtl::FreeObject(form);
    } else {
      const std::string styleFile = argc > 2 ? argv[2] : PLAVEX_STYLE_FILE;
      UseHeadlessBackend(DefaultHeadlessScreen(), true);
      // A failed picture sets the exit code to 1, but the second one is still tried.
      if (!Render(first + "/label-pages-system.png")) rc = 1;
      TCustomStyleServices* style = TStyleManager::LoadFromFile(rtl::Utf8ToString(styleFile));
      TStyleManager::SetStyle(style);
      // The name comes from the loaded style, not from its file: a style called "Abc" gives
      // label-pages-abc.png.
      if (!Render(first + "/label-pages-" + rtl::StringToUtf8(rtl::LowerCase(style->Name())) + ".png")) rc = 1;
      // The loaded style is no longer current when the units are finalized.
      TStyleManager::SetStyle(TStyleManager::SystemStyle());
    }
    zt::ZtFinalizeUnits();
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "label_pages_demo: %s\n", rtl::StringToUtf8(e.Message()).c_str());
    rc = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "label_pages_demo: %s\n", e.what());
    rc = 1;
  }
  return rc;
}
