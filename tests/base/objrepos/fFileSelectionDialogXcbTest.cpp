// The file selection dialog on a real X11 display (Xvfb of the test's own),
// used as a person uses it, in the system look and the framework's style:
// the navigator's buttons clicked move the row, Enter picks it and Escape
// cancels; maximised by the window manager and closed, the dialog comes
// back maximised with its normal size to return to, and once restored and
// closed it comes back at that size; the last column always ends at the
// grid's client edge, with no horizontal scroll bar, also after a stored
// width far wider than the grid. The dialog is drawn as PNG.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/objrepos/fFileSelectionDialog.h"
#include "host/HostGridFindDialog.h"
#include "platform/db/DbFields.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclX11PeerSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLButton.h"

namespace {

using namespace zt;
using rtl::String;

constexpr char16_t kCaption[] = u"Vyberte výpis";

// The host's find dialog, which the grids ask the top context's object
// factory for.
class TFileSelectionFindFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<host::THostGridFindDialog>()));
  }
};

class FileSelectionXcb : public zcltest::StyledX11Test {
 public:
  // What the application reports (its error box) while a test runs.
  void Report(rtl::TObject*, const rtl::Exception& e) { Reported.push_back(rtl::StringToUtf8(e.Message())); }
  std::vector<std::string> Reported;

 protected:
  void SetUp() override {
    StyledX11Test::SetUp();
    if (IsSkipped()) return;
    std::string reason;
    ASSERT_TRUE(Manager.Connect(Server.Display, reason)) << reason;
    fDir = testing::TempDir() + "file_selection_xcb_" + std::to_string(::getpid());
    std::filesystem::remove_all(fDir);
    std::filesystem::create_directories(fDir);
    // More rows than the grid shows: the vertical bar narrows its client.
    for (int i = 1; i <= 30; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "v%02d.csv", i);
      std::ofstream(fDir + "/" + name) << "12345";
    }
  }
  void TearDown() override {
    if (!fDir.empty()) std::filesystem::remove_all(fDir);
    StyledX11Test::TearDown();
  }
  String Dir(const std::string& rest = "") const { return rtl::Utf8ToString(fDir + rest); }

  // ZtSelectFileInDirectory as a person answers it: `person` runs once
  // the dialog shows on the display (it pumps while it waits) and ends
  // with what closes the dialog; when it gives up (false) the dialog is
  // cancelled so that the test goes on.
  String Pick(TZtParameters* params, const std::function<bool(TZtFileSelectionDialog*)>& person,
              bool described = true) {
    struct TPerson {
      std::function<bool(TZtFileSelectionDialog*)> Act;
      vcl::TTimer Timer;
      bool Ran = false;
      void Tick(rtl::TObject*) {
        TZtFileSelectionDialog* form = nullptr;
        for (Integer i = 0; i < vcl::Screen->CustomFormCount() && !form; ++i)
          if (auto* f = dynamic_cast<TZtFileSelectionDialog*>(vcl::Screen->CustomForms(i)); f && f->Visible())
            form = f;
        if (!form || !vcltest::X11Test::OnScreen(form->Handle())) return;
        Timer.SetEnabled(false);
        Ran = true;
        if (!Act(form)) form->SetModalResult(vcl::mrCancel);
      }
    } driver;
    driver.Act = person;
    driver.Timer.SetInterval(50);
    driver.Timer.SetOnTimer(rtl::MethodOf<&TPerson::Tick>(&driver));
    vcltest::TQuitWatchdog watchdog(120);
    const auto describe = [](StringView, const TZCLFileInfo&) { return String(u"Výpis z účtu"); };
    const String chosen = ZtSelectFileInDirectory(nullptr, kCaption, Dir(), u"*.csv",
                                                  described ? TZtGetFileDescriptionRoutine(describe) : nullptr, u"",
                                                  params);
    driver.Timer.SetEnabled(false);
    EXPECT_TRUE(driver.Ran) << "the dialog never showed";
    EXPECT_FALSE(watchdog.Fired());
    return chosen;
  }

  // What xdotool's keys go to: the dialog.
  bool Type(const std::vector<std::string>& keys) {
    return FocusWindow(rtl::StringToUtf8(kCaption)) && Keys(keys);
  }
  static String Current(TZtFileSelectionDialog* form) { return form->dtMain->FieldByName(u"FileName")->AsString(); }
  bool Click(TZtDBNavigator* nav, TZtNavigateBtn button) {
    TZtNavButton* b = nav->GetButton(button);
    return ClickAt(nav->ClientToScreen(vcl::TPoint(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2)));
  }
  // The window's id on the display (0: not found).
  xcb_window_t WindowId() {
    const std::string file = testing::TempDir() + "file_selection_xcb_id_" + std::to_string(::getpid());
    const bool found = vcltest::RunOnDisplay(
        {XdotoolPath, "search", "--sync", "--onlyvisible", "--name", rtl::StringToUtf8(kCaption)}, Server.Display,
        20000, file);
    unsigned long id = 0;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
      char line[64] = {};
      if (found && std::fgets(line, sizeof line, f)) id = std::strtoul(line, nullptr, 10);
      std::fclose(f);
    }
    std::remove(file.c_str());
    return xcb_window_t(id);
  }

  // The grid as the person sees it: no horizontal bar, and the last column
  // ending at the client edge.
  static void ExpectFilled(TZtDBGrid* grid, const char* where) {
    SCOPED_TRACE(where);
    Integer min = 0, max = 0;
    vcl::GetScrollRange(grid->Handle(), vcl::SB_HORZ, min, max);
    EXPECT_EQ(min, max) << "a horizontal scroll bar";
    TGridDrawInfo info;
    grid->ComputeDrawInfo(info);
    EXPECT_EQ(info.Horz.LastFullVisibleCell, grid->ColCount() - 1);
    EXPECT_EQ(info.Horz.FullVisBoundary - info.Horz.EffectiveLineWidth, info.Horz.GridExtent);
  }
  static vcl::TSize NormalSize(vcl::TForm* form) {
    vcl::TWindowPlacement placement;
    vcl::GetWindowPlacement(form->Handle(), placement);
    return placement.rcNormalPosition.Size();
  }

  vcltest::TX11Peer Manager;
  std::string fDir;
};

// The navigator's buttons clicked move the current row; Enter picks it;
// Escape cancels.
TEST_F(FileSelectionXcb, TheNavigatorMovesTheRowEnterPicksAndEscapeCancels) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    const String picked = Pick(nullptr, [&](TZtFileSelectionDialog* form) {
      TZtDBNavigator* nav = form->dbNavigator;
      EXPECT_EQ(nav->ZtDBGrid(), form->grdList);
      EXPECT_TRUE(nav->GetButton(ztnbFind)->Visible());
      EXPECT_FALSE(nav->GetButton(ztnbInsert)->Visible());
      ExpectFilled(form->grdList, "shown");
      const struct {
        TZtNavigateBtn Button;
        const char16_t* Row;
      } steps[] = {{ztnbNext, u"v02.csv"}, {ztnbLast, u"v30.csv"}, {ztnbPrior, u"v29.csv"}, {ztnbFirst, u"v01.csv"},
                   {ztnbNext, u"v02.csv"}};
      for (const auto& step : steps) {
        if (!Click(nav, step.Button) || !Until([&] { return Current(form) == step.Row; })) {
          ADD_FAILURE() << "the navigator did not move to " << rtl::StringToUtf8(step.Row);
          return false;
        }
      }
      form->Update();
      vcl::Application->ProcessMessages();
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("file-selection-xcb" + Look(styled)))));
      return Type({"Return"});
    });
    EXPECT_EQ(picked, Dir("/v02.csv"));
    EXPECT_EQ(Pick(nullptr, [&](TZtFileSelectionDialog*) { return Type({"Down", "Escape"}); }), u"");
  }
}

// Maximised and closed, the dialog keeps its normal placement and comes
// back maximised; restored from there it returns to its normal size, and
// closed so it comes back at that size. The last column fills the grid at
// every size, and a stored width far wider than the grid does not bring a
// horizontal bar.
TEST_F(FileSelectionXcb, MaximisedAndClosedItComesBackWithItsNormalSize) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    TZtParameters params;
    vcl::TSize normal;
    vcl::TRect surface;
    xcb_window_t window = 0;
    const auto maximised = [](vcl::TForm* form) {
      return form->WindowState() == vcl::wsMaximized && form->Width() >= 1000;
    };
    // Maximised by the window manager, then closed with Escape.
    Pick(&params, [&](TZtFileSelectionDialog* form) {
      normal = form->BoundsRect().Size();
      surface = vcl::GetSurfaceRect(form->Handle());
      window = WindowId();
      if (!window) return false;
      Manager.ManageWindow(window, true, 0, 0, 1024, 768, true);
      if (!Until([&] { return maximised(form); })) return false;
      ExpectFilled(form->grdList, "maximised");
      EXPECT_EQ(NormalSize(form), normal);
      form->Update();
      vcl::Application->ProcessMessages();
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                       rtl::Utf8ToString(Png("file-selection-maximised" + Look(styled)))));
      return Type({"Escape"});
    });
    TZtParameters* layout = params.ParamByName(SZtFileSelectionLayoutKey)->AsList();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->ParamAsInteger(u"Width", 0), normal.cx);
    EXPECT_EQ(layout->ParamAsInteger(u"Height", 0), normal.cy);
    EXPECT_EQ(layout->ParamAsInteger(u"State", 0), 3);

    // Back maximised; the window manager restores it to its normal size;
    // Enter picks the row.
    EXPECT_EQ(Pick(&params,
                   [&](TZtFileSelectionDialog* form) {
                     if (!Until([&] { return maximised(form); })) return false;
                     EXPECT_EQ(NormalSize(form), normal);
                     window = WindowId();
                     Manager.ManageWindow(window, false, surface.Left, surface.Top, surface.Width(),
                                          surface.Height(), true);
                     if (!Until([&] { return form->WindowState() == vcl::wsNormal && form->Width() < 1000; }))
                       return false;
                     EXPECT_EQ(form->BoundsRect().Size(), normal);
                     ExpectFilled(form->grdList, "restored");
                     return Type({"Down", "Return"});
                   }),
              Dir("/v02.csv"));
    EXPECT_EQ(layout->ParamAsInteger(u"Width", 0), normal.cx);
    EXPECT_EQ(layout->ParamAsInteger(u"State", 0), 1);

    // At its normal size, with a last column stored wider than the grid.
    layout->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(u"150;704;");
    Pick(&params, [&](TZtFileSelectionDialog* form) {
      EXPECT_EQ(form->WindowState(), vcl::wsNormal);
      EXPECT_EQ(form->BoundsRect().Size(), normal);
      EXPECT_EQ(form->grdList->Columns()->GetColumn(0)->Width(), 150);
      EXPECT_LT(form->grdList->Columns()->GetColumn(1)->Width(), 704);
      ExpectFilled(form->grdList, "a stored width of 704");
      return Type({"Escape"});
    });
  }
}

// Stored at 100 x 80, the dialog opens on the display at the size that
// shows its list and its buttons; the person clicks Storno, which is there.
TEST_F(FileSelectionXcb, AStoredSliverOpensAtTheSizeThatShowsTheListAndTheButtons) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    TZtParameters params;
    TZtParameters* layout = params.GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)->AsList();
    layout->GetOrCreateParam(dtInteger, u"Left")->SetAsInteger(60);
    layout->GetOrCreateParam(dtInteger, u"Top")->SetAsInteger(60);
    layout->GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(100);
    layout->GetOrCreateParam(dtInteger, u"Height")->SetAsInteger(80);
    layout->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(1);
    layout->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(u"150;250;");
    vcl::TSize shown;
    Pick(&params, [&](TZtFileSelectionDialog* form) {
      shown = form->BoundsRect().Size();
      EXPECT_GT(shown.cx, 100);
      EXPECT_GT(shown.cy, 80);
      EXPECT_GE(form->grdList->ClientHeight(), 4 * form->grdList->DefaultRowHeight());
      form->Update();
      vcl::Application->ProcessMessages();
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("file-selection-floor" + Look(styled)))));
      const vcl::TPoint storno = form->btnCancel->ClientToScreen(
          vcl::TPoint(form->btnCancel->Width() / 2, form->btnCancel->Height() / 2));
      return ClickAt(storno);
    });
    EXPECT_EQ(layout->ParamAsInteger(u"Width", 0), shown.cx);
    EXPECT_EQ(layout->ParamAsInteger(u"Height", 0), shown.cy);
    EXPECT_EQ(rtl::StringToUtf8(layout->ParamAsString(u"GridColumns", u"")), "150;250;");
  }
}

// Stored at 100,000 x 100,000 pixels (by hand, or from a screen of another
// size), the dialog opens maximised on the display with its list and its
// buttons, nothing is reported, and Storno stores a placement on the work
// area (the size of the work area at most).
TEST_F(FileSelectionXcb, AStoredGiantSizeOpensOnTheScreenAndIsStoredSane) {
  vcl::Application->OnException = rtl::MethodOf<&FileSelectionXcb::Report>(this);
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    Reported.clear();
    TZtParameters params;
    TZtParameters* layout = params.GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)->AsList();
    layout->GetOrCreateParam(dtInteger, u"Left")->SetAsInteger(10);
    layout->GetOrCreateParam(dtInteger, u"Top")->SetAsInteger(10);
    layout->GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(100000);
    layout->GetOrCreateParam(dtInteger, u"Height")->SetAsInteger(100000);
    layout->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(1);
    const vcl::TRect work = vcl::Screen->WorkAreaRect();
    Pick(&params, [&](TZtFileSelectionDialog* form) {
      vcl::TRect shown;
      vcl::GetWindowRect(form->Handle(), shown);
      EXPECT_LE(shown.Width(), vcl::Screen->Width());
      EXPECT_LE(shown.Height(), vcl::Screen->Height());
      EXPECT_GE(shown.Left, -10);
      EXPECT_GE(shown.Top, -40);
      EXPECT_GE(form->grdList->ClientHeight(), 4 * form->grdList->DefaultRowHeight());
      form->Update();
      vcl::Application->ProcessMessages();
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("file-selection-giant" + Look(styled)))));
      const vcl::TPoint storno = form->btnCancel->ClientToScreen(
          vcl::TPoint(form->btnCancel->Width() / 2, form->btnCancel->Height() / 2));
      return ClickAt(storno);
    });
    EXPECT_TRUE(Reported.empty()) << Reported.front();
    const Integer top = layout->ParamAsInteger(u"Top", -1), left = layout->ParamAsInteger(u"Left", -1);
    EXPECT_GE(top, work.Top);
    EXPECT_GE(left, work.Left);
    EXPECT_LE(top + layout->ParamAsInteger(u"Height", 0), work.Bottom);
    EXPECT_LE(left + layout->ParamAsInteger(u"Width", 0), work.Right);
    EXPECT_EQ(layout->ParamAsInteger(u"State", 0), 3) << "kept maximised";
  }
  vcl::Application->OnException = nullptr;
}

// "Hľadať" is enabled only where the grid's find dialog can be made: in a
// tool without it the button is disabled and a click on it changes
// nothing; with the host's dialog a click opens it over the list, where a
// name typed and Enter find that file. Without a description routine the
// description column is hidden, and the layout keeps the width it shows
// with (not -1), also after it was restored.
TEST_F(FileSelectionXcb, FindIsOfferedOnlyWhereTheFindDialogCanBeMade) {
  vcl::Application->OnException = rtl::MethodOf<&FileSelectionXcb::Report>(this);
  struct TRestore {
    ~TRestore() { vcl::Application->OnException = {}; }
  } restore;
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    TZtParameters params;
    params.GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)
        ->AsList()
        ->GetOrCreateParam(dtString, u"GridColumns")
        ->SetAsString(u"150;120;");
    EXPECT_EQ(Pick(&params,
                   [&](TZtFileSelectionDialog* form) {
                     TZtDBNavigator* nav = form->dbNavigator;
                     EXPECT_FALSE(form->grdList->Columns()->GetColumn(1)->Visible());
                     EXPECT_TRUE(nav->GetButton(ztnbFind)->Visible());
                     EXPECT_FALSE(nav->GetButton(ztnbFind)->Enabled());
                     EXPECT_TRUE(nav->GetButton(ztnbNext)->Enabled());
                     if (!Click(nav, ztnbFind)) return false;
                     vcl::Application->ProcessMessagesUntil([] { return false; }, 500);
                     EXPECT_EQ(Current(form), u"v01.csv");
                     // Ctrl+F in the grid asks as the button does: nothing
                     // comes up, no error is reported.
                     form->grdList->SetFocus();
                     if (!Type({"ctrl+f"})) return false;
                     vcl::Application->ProcessMessagesUntil([] { return false; }, 500);
                     EXPECT_EQ(Reported, std::vector<std::string>{});
                     EXPECT_EQ(Current(form), u"v01.csv");
                     form->Update();
                     vcl::Application->ProcessMessages();
                     EXPECT_TRUE(vcl::SaveWindowToPng(
                         form->Handle(), rtl::Utf8ToString(Png("file-selection-no-find" + Look(styled)))));
                     return Type({"Return"});
                   },
                   false),
              Dir("/v01.csv"));
    TZtParameters* layout = params.ParamByName(SZtFileSelectionLayoutKey)->AsList();
    const String widths = layout->ParamAsString(u"GridColumns", u"");
    EXPECT_TRUE(widths.ends_with(u";120;")) << rtl::StringToUtf8(widths);

    IPtr<TFileSelectionFindFactory> factory(rtl::NewObject<TFileSelectionFindFactory>());
    zcltest::TTopService service(IZtObjectFactoryACe::IID, static_cast<IZtObjectFactoryACe*>(factory.get()));
    EXPECT_EQ(Pick(&params,
                   [&](TZtFileSelectionDialog* form) {
                     TZtDBNavigator* nav = form->dbNavigator;
                     EXPECT_TRUE(nav->GetButton(ztnbFind)->Enabled());
                     TModalFormDriver<host::THostGridFindForm> driver(
                         this, Png("file-selection-find" + Look(styled)), {"v", "0", "7", "Return", "Escape"}, 200);
                     if (!Click(nav, ztnbFind) || !Until([&] { return driver.Started(); })) return false;
                     EXPECT_TRUE(driver.Finished());
                     EXPECT_TRUE(driver.Saved());
                     if (!Until([&] { return Current(form) == u"v07.csv"; })) return false;
                     return Type({"Return"});
                   },
                   false),
              Dir("/v07.csv"));
    EXPECT_TRUE(layout->ParamAsString(u"GridColumns", u"").ends_with(u";120;"))
        << rtl::StringToUtf8(layout->ParamAsString(u"GridColumns", u""));
  }
}

}  // namespace
