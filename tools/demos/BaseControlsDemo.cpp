// One form with the framework's base controls (buttons in their looks,
// speed buttons, panels by colour role, embossed text, labels plain, as a
// link and turned, a page control with a hidden tab, a dialog's bottom
// button row):
//   base_controls_demo --png OUT.png [--style FILE.vsf]
//       draws it headless: in the system look, or with --style in the
//       framework's style (the style service reads "Kestrix.vsf" and its
//       colour files from the folder of FILE)
//   base_controls_demo --x11 [--seconds N] [--style FILE.vsf]
//       shows it on the X11 display (DISPLAY), closing after N seconds
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLFxFunc.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZCLSpeedButton.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uUnitList.h"
#include "DemoSupport.h"

#ifndef PLAVEX_STYLE_FILE
// A build can set this macro itself, and this definition then does not apply. Run takes the path
// from it when no --style is given, and uses its folder part alone.
#define PLAVEX_STYLE_FILE ""
#endif

using namespace vcl;
using zt::TZCLButton;
using zt::TZCLCustPanel;
using zt::TZCLPanel;

namespace {

// The style service reading its files from one folder.
class TDemoStyleManager : public zt::TZtVeltoStyleManagerACe {
 public:
  // The folder is fixed when the object is made, so Run parses the arguments and cuts the folder
  // out of the style path before it creates the service.
  explicit TDemoStyleManager(String folder) : fFolder(std::move(folder)) {}
  String GetStylesFolder() override { return fFolder; }

 private:
  String fFolder;
};

// Embossed captions drawn over a coloured strip.
class TEmbossedStrip : public TCustomControl {
 public:
  // The strip sets no size of its own. It paints whatever bounds the form's Add gives it, but the
  // split at y = 30 in Paint is fixed, so a strip 30 pixels high or less would show no lower band.
  explicit TEmbossedStrip(TComponent* owner) : TCustomControl(owner) {}

 protected:
  // Paints in layers, so the order matters: the dark ground over the whole client area, the first
  // text on it, then a light band from y = 30 down, then the second text inside that band. At the
  // demo's 526 by 60 the second text gets the rectangle from (8, 32) to (518, 58).
  void Paint() override {
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    // TColor holds blue in the high byte and red in the low one: 0x6E5C0F is red 0F, green 5C,
    // blue 6E, a dark teal.
    c->Brush()->SetColor(TColor(0x6E5C0F));
    c->FillRect(r);
    c->Font()->SetColor(clWhite);
    c->Font()->SetSize(10);
    zt::CFxCanvas::TextOutCondens(c, 8, 6, u"Výpis z účtu (reliéfny text)");
    c->Font()->SetColor(TColor(0x202020));
    c->Brush()->SetColor(TColor(0xD0E4EA));
    // This fill covers the lower part of the first one, so it has to come before the text drawn
    // over it.
    c->FillRect(TRect(r.Left, 30, r.Right, r.Bottom));
    zt::CFxCanvas::TextRectCondens(c, TRect(8, 32, r.Right - 8, r.Bottom - 2), u"Platobný príkaz – tieň vpravo",
                                   {tfLeft, tfSingleLine, tfVerticalCenter});
  }
};

class TDemoForm : public TForm {
 public:
  // Builds the whole form in code, from fixed coordinates. The two panels end at y = 208, the
  // strip runs from 220 to 280, and labels and pages start at 292, with the pages ending at 492. A
  // taller block therefore means moving the ones below it by hand.
  explicit TDemoForm(TComponent* owner) : TForm(owner) {
    SetName(u"BaseControls");
    SetCaption(u"Základné ovládacie prvky");
    SetBounds(40, 40, 560, 580);

    // The bottom button row of a dialog.
    auto* bottom = Add<TZCLPanel>(this, u"Bottom", 0, 0, 560, 40);
    // Alignment takes over the position and the width given above; the height of 40 is what still
    // counts from those bounds.
    bottom->SetAlign(alBottom);
    bottom->SetCaption(u"");
    auto* ok = Add<TZCLButton>(bottom, u"Ok", 0, 0, 75, 25);
    ok->SetCaption(u"OK");
    ok->SetDefault(true);
    auto* cancel = Add<TZCLButton>(bottom, u"Cancel", 100, 0, 75, 25);
    cancel->SetCaption(u"Storno");
    auto* help = Add<TZCLButton>(bottom, u"Help", 200, 0, 75, 25);
    help->SetCaption(u"Pomocník k dialógu");
    bottom->SetBottomInModalDialog(true);

    // Buttons in their looks.
    auto* buttons = Add<TZCLPanel>(this, u"Buttons", 8, 8, 260, 200);
    buttons->SetCaption(u"");
    auto* plain = Add<TZCLButton>(buttons, u"Plain", 8, 8, 110, 25);
    plain->SetCaption(u"&Uložiť");
    auto* def = Add<TZCLButton>(buttons, u"Default", 130, 8, 110, 25);
    def->SetCaption(u"&Predvolené");
    def->SetDefault(true);
    auto* off = Add<TZCLButton>(buttons, u"Disabled", 8, 42, 110, 25);
    off->SetCaption(u"Nedostupné");
    off->SetEnabled(false);
    auto* left = Add<TZCLButton>(buttons, u"Left", 130, 42, 110, 25);
    left->SetCaption(u"Vľavo");
    left->SetCaptionAlignment(rtl::taLeftJustify);
    auto* link = Add<TZCLButton>(buttons, u"Link", 8, 76, 110, 25);
    link->SetCaption(u"&Odkaz");
    link->SetPaintStyle(zt::bpsLinkStyle);
    auto* linkDefault = Add<TZCLButton>(buttons, u"LinkDefault", 130, 76, 110, 25);
    linkDefault->SetCaption(u"Predvolený odkaz");
    linkDefault->SetPaintStyle(zt::bpsLinkStyle);
    linkDefault->SetDefault(true);
    auto* linkOff = Add<TZCLButton>(buttons, u"LinkDisabled", 8, 110, 110, 25);
    linkOff->SetCaption(u"Vypnutý odkaz");
    linkOff->SetPaintStyle(zt::bpsLinkStyle);
    linkOff->SetEnabled(false);
    auto* sized = Add<TZCLButton>(buttons, u"AutoSized", 130, 110, 40, 25);
    sized->SetAutoSize(true);
    sized->SetCaption(u"Veľkosť podľa textu");

    // Speed buttons: a drop-down menu with its mark, a flat one, one that
    // stays down and a link.
    auto* menu = new TPopupMenu(this);
    // The form owns the menu and the menu owns its item, so freeing the form frees both. The speed
    // button below is merely given the menu to drop down.
    auto* item = new TMenuItem(menu);
    item->SetCaption(u"Položka");
    menu->Items()->Add(item);
    auto* drop = Add<zt::TZCLSpeedButton>(buttons, u"Drop", 8, 150, 70, 24);
    drop->SetCaption(u"Ponuka");
    drop->SetDropDownMenu(menu);
    auto* flat = Add<zt::TZCLSpeedButton>(buttons, u"Flat", 84, 150, 50, 24);
    flat->SetCaption(u"Plochý");
    flat->SetFlat(true);
    auto* down = Add<zt::TZCLSpeedButton>(buttons, u"Down", 140, 150, 50, 24);
    down->SetCaption(u"Dole");
    // A VCL speed button can stay down only while its group index is not zero, so the group is set
    // before Down; the other way round the button would come up again.
    down->SetGroupIndex(1);
    down->SetDown(true);
    auto* linkSpeed = Add<zt::TZCLSpeedButton>(buttons, u"LinkSpeed", 196, 150, 56, 24);
    linkSpeed->SetCaption(u"Odkaz");
    linkSpeed->SetDrawAsLink(true);
    // Both link colours are looked up here, once, while the form is being built. The look
    // therefore has to be chosen before the form is created, which is the order Run keeps.
    linkSpeed->SetDrawAsLinkEnabledColor(zt::ZtNamedColor(u"qcl_ControlSecondaryColorFull", vcl::clHotLight));
    linkSpeed->SetDrawAsLinkDisabledColor(zt::ZtNamedColor(u"qcl_ControlSecondaryColorLight", vcl::clGrayText));

    // Panels by colour role.
    auto* roles = Add<TZCLPanel>(this, u"Roles", 280, 8, 270, 200);
    roles->SetPanelColor(TZCLCustPanel::pcTabSheetGray);
    roles->SetCaption(u"");
    auto* white = Add<TZCLPanel>(roles, u"Wizard", 8, 8, 120, 50);
    white->SetPanelColor(TZCLCustPanel::pcWizardWhite);
    white->SetCaption(u"Biela sprievodcu");
    auto* custom = Add<TZCLPanel>(roles, u"Custom", 140, 8, 120, 50);
    custom->SetColor(TColor(0xB0D8F0));
    custom->SetPanelColor(TZCLCustPanel::pcCustom);
    custom->SetCaption(u"Vlastná farba");
    auto* named = Add<TZCLPanel>(roles, u"Named", 8, 68, 120, 50);
    named->SetPanelColor(TZCLCustPanel::pcStyleDefined);
    named->SetColorStyleDefName(u"qcl_ControlSecondaryColorLight");
    named->SetCaption(u"Pomenovaná farba");
    named->SetAlignment(rtl::taLeftJustify);
    auto* title = Add<TZCLPanel>(roles, u"Title", 140, 68, 120, 50);
    title->SetPanelColor(TZCLCustPanel::pcFormTitleBackground);
    title->SetCaption(u"Pozadie titulku");
    auto* transparent = Add<TZCLPanel>(roles, u"Transparent", 8, 128, 252, 60);
    transparent->SetPanelColor(TZCLCustPanel::pcTransparent);
    transparent->SetCaption(u"Priehľadný panel");
    transparent->SetAlignment(rtl::taRightJustify);

    auto* strip = Add<TEmbossedStrip>(this, u"Embossed", 8, 220, 526, 60);
    (void)strip;

    // Labels: plain, as a link (the style's link colour), turned up and
    // down.
    auto* plainLabel = Add<zt::TZCLLabel>(this, u"PlainLabel", 8, 292, 0, 0);
    plainLabel->SetCaption(u"&Obyčajné návestie");
    auto* linkLabel = Add<zt::TZCLLabel>(this, u"LinkLabel", 8, 314, 0, 0);
    linkLabel->SetCaption(u"Návestie ako odkaz");
    linkLabel->SetStyle(zt::TZCLCustLabel::lsLink);
    auto* upLabel = Add<zt::TZCLLabel>(this, u"UpLabel", 8, 340, 0, 0);
    upLabel->SetCaption(u"Nahor");
    upLabel->SetVerticalUp(true);
    auto* downLabel = Add<zt::TZCLLabel>(this, u"DownLabel", 36, 340, 0, 0);
    downLabel->SetCaption(u"Nadol");
    downLabel->SetVerticalDown(true);

    // A page control: the second page's tab hidden, a label on a grey tab
    // panel taking the panel's text colour.
    auto* pages = Add<zt::TZVclPageControl>(this, u"Pages", 150, 292, 384, 200);
    const char16_t* captions[] = {u"&Všeobecné", u"Skryté", u"&Banka", u"&Súbory"};
    zt::TZvclTabSheet* sheets[4];
    // The form owns each sheet, while SetPageControl puts it among the pages. The sheets join in
    // array order, so that order is also the order of the tabs.
    for (Integer i = 0; i < 4; ++i) {
      sheets[i] = new zt::TZvclTabSheet(this);
      sheets[i]->SetName(String(u"Sheet") + rtl::IntToStr(i));
      sheets[i]->SetCaption(captions[i]);
      sheets[i]->SetPageControl(pages);
    }
    // Hiding the tab does not shift the array: sheets[2] is still "&Banka", the page that is
    // filled below and made active.
    sheets[1]->SetTabVisible(false);
    auto* sheetPanel = Add<TZCLPanel>(sheets[2], u"SheetPanel", 8, 8, 360, 60);
    sheetPanel->SetPanelColor(TZCLCustPanel::pcTabSheetGray);
    sheetPanel->SetCaption(u"");
    auto* onPanel = Add<zt::TZCLLabel>(sheetPanel, u"OnPanel", 8, 8, 0, 0);
    onPanel->SetCaption(u"Návestie na šedom paneli záložky");
    auto* account = Add<TEdit>(sheetPanel, u"Account", 8, 28, 240, 21);
    account->SetText(u"SK31 1200 0000 1987 4263 7541");
    pages->SetActivePage(sheets[2]);
    // As the dialog bases do once their row is filled.
    bottom->BottomInModalDialogAdjust();
  }

  // Makes a control owned by the form but shown inside the given parent, so the form frees it
  // however deeply it is nested. A width or height of 0 keeps the size the control has from its
  // own constructor, as the labels use it: Add(this, name, 8, 292, 0, 0) sets just the position.
  template <class C>
  C* Add(TWinControl* parent, const char16_t* name, Integer x, Integer y, Integer w, Integer h) {
    auto* c = new C(this);
    c->SetName(name);
    c->SetBounds(x, y, w ? w : c->Width(), h ? h : c->Height());
    c->SetParent(parent);
    return c;
  }

};

// Runs the demo from arguments to exit code: parse, register the style service, choose the look,
// choose the backend, then build and show the form, since the form's constructor already reads
// colours and creates controls. Returns 0 when done, 1 when the display cannot be used or no
// picture was made, and 2 for wrong arguments.
int Run(int argc, char** argv) {
  std::string png;
  std::string style;
  bool x11 = false;
  int seconds = 0;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value matches only if another argument follows, so a trailing "--png"
    // falls through to the usage text. If an option is repeated, the last value wins.
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else if (!std::strcmp(argv[i], "--style") && i + 1 < argc) style = argv[++i];
    else if (!std::strcmp(argv[i], "--x11")) x11 = true;
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: base_controls_demo (--png OUT.png | --x11 [--seconds N]) [--style FILE.vsf]\n");
      return 2;
    }
  }
  // With neither mode chosen the demo draws to a default file. If both are given, --x11 wins and
  // the PNG path is not used.
  if (png.empty() && !x11) png = "base-controls.png";
  zt::ZtInitializeUnits();
  // The service is registered in the top context below, so one has to exist; a context already set
  // up is kept.
  if (!zt::ZtTopContext()) zt::ZtSetUpTopContext();
  // The style service: the framework's style from the folder of the style
  // file, or the system look with the default colour file beside it.
  std::string styleFile = style.empty() ? std::string(PLAVEX_STYLE_FILE) : style;
  // Keeps the path up to and including the last slash: "/opt/style/Kestrix.vsf" gives
  // "/opt/style/". Without a slash find_last_of returns npos, adding 1 wraps to 0, and the folder
  // is empty.
  std::string folder = styleFile.substr(0, styleFile.find_last_of('/') + 1);
  // This reference keeps the service alive until Run returns, so it outlasts the form that is
  // freed further down.
  rtl::IPtr<TDemoStyleManager> service(rtl::NewObject<TDemoStyleManager>(rtl::Utf8ToString(folder)));
  rtl::IPtr<zt::IZtApplicationContextInternals> internals =
      rtl::IntfCast<zt::IZtApplicationContextInternals>(zt::ZtTopContext());
  internals->RegisterExtension(zt::IZtVeltoStyleManagerACe::IID,
                               static_cast<zt::IZtVeltoStyleManagerACe*>(service.get()));
  // Fetched back through the context by its interface, the way framework code reaches it, rather
  // than used through the local object.
  rtl::IPtr<zt::IZtVeltoStyleManagerACe> styles =
      zt::ContextGet<zt::IZtVeltoStyleManagerACe>(zt::ZtTopContext().get());
  // The test is on the --style argument itself: a path coming from PLAVEX_STYLE_FILE supplies the
  // folder but leaves the system look.
  if (!style.empty()) {
    styles->SetVeltoStyle();
  } else {
    styles->SetSystemStyle(false);
  }
  if (!x11) {
    demo::UseHeadless();
  } else if (!demo::UseDisplay()) {
    return 1;
  }
  // The form has no owner, so nothing else frees it; Run does so below.
  auto* form = rtl::NewObject<TDemoForm>(nullptr);
  form->Show();
  // Lets the messages queued by Show be handled before the picture is taken or the modal run
  // starts.
  Application->ProcessMessages();
  int result = 0;
  if (!x11) {
    if (!demo::SavePng(form, png)) {
      std::fprintf(stderr, "nothing painted\n");
      // Records the failure instead of returning, so the form is still freed and the service
      // unregistered.
      result = 1;
    } else {
      std::printf("%s\n", png.c_str());
    }
  } else {
    demo::ShowModalFor(form, seconds);
  }
  // The form goes first, while the style service is still registered for its controls; then the
  // fetched reference is dropped, and last the registration is removed.
  rtl::FreeObject(form);
  styles = nullptr;
  internals->UnregisterExtension(zt::IZtVeltoStyleManagerACe::IID, true);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The lambda holds argc and argv by reference, which is sound because it is used while main is
  // still running. Run's result is handed to demo::Main, whose return value becomes the exit code.
  return demo::Main("base_controls_demo", [&] { return Run(argc, argv); });
}
