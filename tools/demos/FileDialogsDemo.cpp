// The framework's file dialogs as PNG pictures, drawn headless over a sample
// folder made inside OUTDIR:
//   filedialogs_demo OUTDIR [--style FILE.vsf]
// writes open.png, save.png, folder.png and diredit.png: in the system look,
// or with --style in the framework's style (the style service reads
// "Kestrix.vsf" and its colour files from the folder of FILE).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DemoSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uVeltoStylesACe.h"
#include "zt/zcl/uZCLFileDialogs.h"
#include "zt/zcl/uZtDirectoryEdit.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uUnitList.h"

#ifndef PLAVEX_STYLE_FILE
// Without --style the service's folder is derived from this path, which the build may define.
#define PLAVEX_STYLE_FILE ""
#endif

using namespace vcl;

namespace {

// The style service reading its files from one folder.
class TDemoStyleManager : public zt::TZtVeltoStyleManagerACe {
 public:
  // The folder is fixed for the life of the service; Run passes it with its closing slash.
  explicit TDemoStyleManager(String folder) : fFolder(std::move(folder)) {}
  String GetStylesFolder() override { return fFolder; }

 private:
  String fFolder;
};

// Can be run again over the same folder: existing directories are no error to create_directories,
// and each stream truncates its file. The streams are temporaries, closed at the end of their
// statement, so the files are complete before a dialog lists them.
void MakeSample(const std::string& dir) {
  std::filesystem::create_directories(dir + "/Archív");
  std::filesystem::create_directories(dir + "/Výpisy 2026");
  const char* files[] = {"VYPIS_20260105.csv", "VYPIS_20260106.csv", "príkazy január.csv", "-poznámky.txt",
                         "zostatky.xlsx"};
  for (const char* f : files) std::ofstream(dir + "/" + f) << "1;2;3\n";
}

// Answers 2 for a bad command line and 0 at the end. The order matters: units and top context
// first, then the services registered in it, then the look and the headless back-end, and only
// then the dialogs, which need all of these.
int Run(int argc, char** argv) {
  std::string out;
  std::string style;
  for (int i = 1; i < argc; ++i) {
    // As the last argument "--style" has no value to take; the next test refuses its leading dash,
    // so it ends in the usage message, as does a second folder.
    if (!std::strcmp(argv[i], "--style") && i + 1 < argc) style = argv[++i];
    else if (out.empty() && argv[i][0] != '-') out = argv[i];
    else {
      std::fprintf(stderr, "usage: filedialogs_demo OUTDIR [--style FILE.vsf]\n");
      return 2;
    }
  }
  if (out.empty()) out = ".";
  const std::string sample = out + "/sample";
  MakeSample(sample);
  zt::ZtInitializeUnits();
  SetInteractiveCheck([] { return true; });
  if (!zt::ZtTopContext()) zt::ZtSetUpTopContext();
  std::string styleFile = style.empty() ? std::string(PLAVEX_STYLE_FILE) : style;
  // Keeps the closing slash: "/a/b/x.vsf" has its last slash at 4, so the first 5 characters,
  // "/a/b/", remain. With no slash, npos + 1 wraps to 0 and the folder is empty.
  std::string folder = styleFile.substr(0, styleFile.find_last_of('/') + 1);
  rtl::IPtr<TDemoStyleManager> service(rtl::NewObject<TDemoStyleManager>(rtl::Utf8ToString(folder)));
  rtl::IPtr<zt::IZtApplicationContextInternals> internals =
      rtl::IntfCast<zt::IZtApplicationContextInternals>(zt::ZtTopContext());
  internals->RegisterExtension(zt::IZtVeltoStyleManagerACe::IID,
                               static_cast<zt::IZtVeltoStyleManagerACe*>(service.get()));
  // The image lists, where the edits' buttons take their pictures under
  // the framework's style.
  rtl::IPtr<zt::TZtImageListACe> images(rtl::NewObject<zt::TZtImageListACe>());
  internals->RegisterExtension(zt::IZtImageListACe::IID, static_cast<zt::IZtImageListACe*>(images.get()));
  // A reference of its own, which is why it is cleared before the extension is unregistered at the
  // end.
  rtl::IPtr<zt::IZtVeltoStyleManagerACe> styles =
      zt::ContextGet<zt::IZtVeltoStyleManagerACe>(zt::ZtTopContext().get());
  if (!style.empty()) styles->SetVeltoStyle();
  else styles->SetSystemStyle(false);
  demo::UseHeadless();
  const String u8Out = rtl::Utf8ToString(out);
  const String u8Sample = rtl::Utf8ToString(sample);

  {
    // The steps are set up before Execute, which does not return until the dialog is closed; the
    // final Cancel is what closes it. The block gives each dialog a responder of its own.
    TScriptedResponder r;
    r.Do(u"select", [](TCustomForm* f) {
       TListView* list = static_cast<TFileDialogForm*>(f)->FileList();
       list->SetFocus();
       // Counted from zero, so the fifth row. The sample has two folders and three .csv files.
       list->SetItemIndex(4);
     })
        .Png(u8Out + u"/open.png")
        .Cancel();
    r.Install();
    TOpenDialog open;
    open.SetTitle(u"Vyberte výpis");
    open.SetFilter(u"Výpisy (*.csv)|*.csv|Všetky súbory (*.*)|*.*");
    open.SetInitialDir(u8Sample);
    open.Execute();
  }
  {
    TScriptedResponder r;
    r.Png(u8Out + u"/save.png").Cancel();
    r.Install();
    Integer index = 1;
    String name = u"zostava";
    zt::TZCLSaveDialog::ExecuteSimpleDialog(zt::fdfSaveReportToFile, u8Sample, u"pdf", u"", index, name, nullptr);
  }
  {
    TScriptedResponder r;
    r.Png(u8Out + u"/folder.png").Cancel();
    r.Install();
    String dir = u8Sample + u"/Archív";
    zt::ZtBrowseForFolder(zt::SZCLDirectoryEditCaption, dir, nullptr);
  }
  {
    // The form owns the edit, so freeing the form frees both. This one is shown without a modal
    // loop and needs no responder.
    auto* form = rtl::NewObject<TForm>(nullptr);
    form->SetCaption(u"Nastavenie");
    form->SetBounds(100, 100, 360, 90);
    auto* edit = rtl::NewObject<zt::TZtDirectoryEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(12, 12, 320, 23);
    edit->SetText(u8Sample);
    form->Show();
    Application->ProcessMessages();
    demo::SavePng(form, out + "/diredit.png");
    rtl::FreeObject(form);
  }
  std::printf("%s\n", out.c_str());
  styles = nullptr;
  internals->UnregisterExtension(zt::IZtVeltoStyleManagerACe::IID, true);
  internals->UnregisterExtension(zt::IZtImageListACe::IID, true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return demo::Main("filedialogs_demo", [&] { return Run(argc, argv); });
}
