// The framework DB grid over 100,000 payments on a real X11 display (Xvfb of
// the test's own), driven with xdotool as a person would, in the system look
// and in the framework's style with the style service's own colour files: a
// title click sorts (the marker follows), Shift+Down marks a range, a
// Ctrl+click adds a row, Ctrl+A and Shift+Ctrl+A mark and clear all, the
// marked rows are copied, and Alt+Delete deletes them after its question;
// the record-count panel under the grid follows the record and the marks,
// and the title menu of a right click sorts; a user-defined expression
// column colours its cells by its condition; Ctrl+C and Ctrl+Insert copy
// through the display's clipboard and keep the rows shown.
// The pictures go to the test output folder. Skipped, with the reason,
// without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/lib/cmpl/ZtDBGridTestSupport.h"
#include "base/lib/cmpl/iGridFindDialog.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "host/HostGridFindDialog.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclX11PeerSupport.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLMessageBoxForm.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtPanel.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/ZrlScratch.h"

namespace {

using namespace zt;

std::unique_ptr<TZtMemoryDataset> ZtGridXcbPayments(Integer count) {
  return zttest::Payments(
      count, [](Integer i) { return u"Platba " + rtl::IntToStr(i % 977); },
      [](Integer i) { return (i * 7919) % 100003 * 0.25; });
}

class ZtDBGridXcb : public zcltest::StyledX11Test {
 protected:
  // A shown form titled `title` (with "Styled" in the custom look), a grid
  // `width` x `height` over `source` at its top left; the form in front.
  TZtDBGrid* ShowGrid(vcl::TDataSource* source, const std::string& title, bool styled, Integer width,
                      Integer height) {
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string caption = styled ? title + "Styled" : title;
    form->SetCaption(rtl::Utf8ToString(caption));
    form->SetBounds(40, 40, width + 40, height + 90);
    auto* grid = new TZtDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, width, height);
    grid->SetDataSource(source);
    return grid;
  }
  // The 100,000 payments in the look asked for, shown by a grid made by
  // ShowGrid; the caller shows it (Present) and frees `Form`.
  struct TScene {
    std::unique_ptr<TZtMemoryDataset> Data;
    std::unique_ptr<vcl::TDataSource> Source;
    TZtDBGrid* Grid = nullptr;
    vcl::TCustomForm* Form = nullptr;
  };
  TScene PaymentsScene(const std::string& title, bool styled, Integer width, Integer height) {
    UseLook(styled);
    TScene scene{ZtGridXcbPayments(100000), std::make_unique<vcl::TDataSource>()};
    scene.Source->SetDataSet(scene.Data.get());
    scene.Grid = ShowGrid(scene.Source.get(), title, styled, width, height);
    scene.Form = vcl::GetParentForm(scene.Grid);
    return scene;
  }
  // Shows the grid's form and waits until it is in front and on screen.
  void Present(TZtDBGrid* grid) {
    vcl::TCustomForm* form = vcl::GetParentForm(grid);
    form->Show();
    ASSERT_TRUE(FocusWindow(rtl::StringToUtf8(form->Caption())));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    grid->SetFocus();
  }
};

TEST_F(ZtDBGridXcb, SortMarkCopyAndDeleteAsAPersonWould) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    const TScene scene = PaymentsScene("PlatbyGrid", styled, 640, 410);
    TZtMemoryDataset* data = scene.Data.get();
    TZtDBGrid* grid = scene.Grid;
    vcl::TCustomForm* form = scene.Form;
    grid->SetMultiSelect(true);
    grid->SetTitleButtons(true);
    grid->Columns()->GetColumn(1)->SetWidth(200);
    // The record-count panel under the grid.
    auto* panel = new TZtInfoGridPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 426, 269, 25);
    grid->SetInfoGridPanel(panel);
    Present(grid);
    ASSERT_FALSE(HasFatalFailure());
    // A walk's wait window takes the keyboard while it shows; the grid has
    // it again once the window has gone.
    const auto backToGrid = [&] {
      return vcl::Application->ProcessMessagesUntil([&] { return grid->Focused(); }, 20000);
    };
    const auto marker = [&](Integer col) {
      vcl::TColor back = 0;
      TSortMarker m = smNA;
      grid->GetBtnParams(grid->Columns()->GetColumn(col), nullptr, back, m, false);
      return m;
    };

    // A click on the title NAZOV sorts the 100,000 rows by it.
    const TRect title1 = grid->CellRect(2, 0);
    std::vector<std::string> click = To(grid, TPoint(title1.Left + 20, title1.Top + 10));
    click.insert(click.end(), {"click", "1"});
    ASSERT_TRUE(Xdotool(click));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return marker(1) == smUp; }, 20000))
        << "the title click did not sort";
    data->First();
    EXPECT_EQ(rtl::StringToUtf8(data->FieldByName(u"NAZOV")->AsString()), "Platba 0");
    vcl::Application->ProcessMessages();

    // Down, then Shift+Down twice: three rows; Ctrl+click on the sixth row.
    ASSERT_TRUE(Keys({"Down", "shift+Down", "shift+Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 3; }, 10000))
        << "Shift+Down marked " << grid->SelectedRows()->Count();
    const TRect row6 = grid->CellRect(2, 6);
    std::vector<std::string> ctrlClick = To(grid, TPoint(row6.Left + 20, row6.Top + 5));
    ctrlClick.insert(ctrlClick.end(), {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    ASSERT_TRUE(Xdotool(ctrlClick));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 4; }, 10000))
        << "Ctrl+click left " << grid->SelectedRows()->Count();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(rtl::StringToUtf8(panel->SummaryCaption()->Caption()), " Záznam: ");
    EXPECT_EQ(rtl::StringToUtf8(panel->ActualLabel()->Caption()), std::to_string(data->RecNo()) + " ");
    EXPECT_EQ(rtl::StringToUtf8(panel->AllLabel()->Caption()), "100000 ");
    EXPECT_EQ(rtl::StringToUtf8(panel->SelectedLabel()->Caption()), "4 ");
    EXPECT_TRUE(panel->SelectedPanel()->Visible());
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(),
                                     rtl::Utf8ToString(Png(styled ? "ztdbgrid-styled.png" : "ztdbgrid.png"))));

    // The marked rows copied: a title line and four rows in data order.
    grid->SaveDataToClipboard2(false, 0);
    const std::string copied = rtl::StringToUtf8(vcl::Clipboard()->AsText());
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 5) << copied;
    EXPECT_EQ(copied.substr(0, copied.find('\r')), "CISLO\tNAZOV\tSUMA");
    EXPECT_EQ(grid->SelectedRows()->Count(), 4) << "the selection stays";
    ASSERT_TRUE(backToGrid()) << "the keyboard did not come back after the copy's wait window";

    ASSERT_TRUE(Keys({"ctrl+a"}));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 100000; }, 60000))
        << grid->SelectedRows()->Count() << " marked after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
        << " ms";
    ASSERT_TRUE(backToGrid());
    ASSERT_TRUE(Keys({"shift+ctrl+a"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 0; }, 10000));
    ASSERT_TRUE(backToGrid());

    // Two rows marked with Insert, then Alt+Delete: the question shows in
    // the framework's message box, whose default is No; Shift+Tab and
    // Space answer Yes and the rows go. The count told afterwards is
    // answered by the hook.
    ASSERT_TRUE(Keys({"Insert", "Insert"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 2; }, 10000));
    std::vector<String> asked;
    std::vector<Integer> answers;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      asked.push_back(r.Text);
      if (r.Type != mdWarning) return Integer(vcl::mrOk);
      answers.push_back(ZCLMessageBox::Show(r.Caption, r.Text, r.Type, r.Buttons, r.Default, r.Params, r.WithBeep,
                                            r.ParentForm, r.HelpContext));
      return answers.back();
    });
    ZtSetShowModalHook([](TObject*, TObject*) { return Integer(vcl::mrOk); });
    bool deleted = false;
    {
      // The box takes the keyboard when it shows: the keys go where the
      // display's focus is.
      TModalFormDriver<TZCLMessageBoxForm> driver(
          this, Png("ztdbgrid-delete-question" + Look(styled)),
          [](TZCLMessageBoxForm*) { return std::vector<std::string>{"key", "--delay", "150", "shift+Tab", "space"}; });
      ASSERT_TRUE(Keys({"alt+Delete"}));
      deleted = vcl::Application->ProcessMessagesUntil([&] { return data->RecordCount() == 100000 - 2; }, 20000);
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(answers, std::vector<Integer>{Integer(vcl::mrYes)});
    ASSERT_EQ(asked.size(), 2u) << "the question and the result";
    EXPECT_EQ(rtl::StringToUtf8(asked[0]), "Naozaj chcete vymazať 2 označené záznamy?");
    EXPECT_EQ(rtl::StringToUtf8(asked[1]), "Počet zmazaných záznamov: 2");

    // A second click on the title sorts the other way.
    ASSERT_TRUE(Xdotool(click));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return marker(1) == smDown; }, 20000));
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString(Png(styled ? "ztdbgrid-desc-styled.png" : "ztdbgrid-desc.png"))));

    // A right click on the title SUMA opens the title menu; once it shows
    // (the screen is taken then), Down, Down and Enter choose "Triediť
    // zostupne". The menu runs its own loop while xdotool goes on.
    const TRect sumaTitle = grid->CellRect(3, 0);
    std::vector<std::string> menuClick = To(grid, TPoint(sumaTitle.Left + 20, sumaTitle.Top + 10));
    menuClick.insert(menuClick.end(), {"click", "3"});
    TRect shotArea = vcl::GetSurfaceRect(form->Handle());
    shotArea.Right += 200;
    shotArea.Bottom += 200;
    bool shot = false;
    {
      vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display);
      steps.Then(menuClick).ThenInNewWindow({"key", "--delay", "300", "Down", "Down", "Return"}, [&](vcl::HWND) {
        shot = vcl::SaveScreenToPng(shotArea,
                                    rtl::Utf8ToString(Png(styled ? "ztdbgrid-menu-styled.png" : "ztdbgrid-menu.png")));
      });
      ASSERT_TRUE(steps.Run([&] { return marker(2) == smDown; })) << "the title menu did not sort SUMA";
    }
    EXPECT_TRUE(shot);
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

// A user-defined expression column with conditional formatting over the
// 100,000 payments: its cells show the expression's value, yellow where
// the condition fails and red where it holds; Ctrl+End and Ctrl+Home move
// through the rows with the colours following each row's condition.
TEST_F(ZtDBGridXcb, AnExpressionColumnColoursItsCellsByItsCondition) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    const TScene scene = PaymentsScene("VyrazGrid", styled, 520, 260);
    TZtMemoryDataset* data = scene.Data.get();
    TZtDBGrid* grid = scene.Grid;
    vcl::TCustomForm* form = scene.Form;
    for (const char16_t* name : {u"CISLO", u"NAZOV"}) grid->Columns()->Add()->SetFieldName(name);
    TZtColExtender* x = zttest::AddDoubleColumn(grid)->ColExtender();
    Present(grid);
    ASSERT_FALSE(HasFatalFailure());

    // The colour of the expression cell of data row `row` as painted.
    const auto cellColour = [&](Integer row) {
      vcl::TBitmap picture;
      picture.SetSize(grid->Width(), grid->Height());
      grid->PaintTo(picture.Canvas()->Handle(), 0, 0);
      const TRect r = grid->CellRect(3, row);
      return vcl::ColorToRGB(picture.Canvas()->Pixels(r.Left + 3, r.Top + 3));
    };
    // Row 1 is the current one, in the selection's colours.
    EXPECT_EQ(cellColour(2), vcl::ColorToRGB(vcl::clYellow)) << "record 2: the condition fails";
    EXPECT_EQ(cellColour(3), vcl::ColorToRGB(vcl::clRed)) << "record 3: the condition holds";
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString(Png(styled ? "ztdbgrid-expression-styled.png" : "ztdbgrid-expression.png"))));

    // Ctrl+End goes to the last record: its expression shows 200000 in red.
    ASSERT_TRUE(Keys({"ctrl+End"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data->RecNo() == 100000; }, 10000));
    EXPECT_EQ(rtl::StringToUtf8(x->GetDisplayValueAsString()), "200000");
    EXPECT_TRUE(x->EvalCondition());
    vcl::Application->ProcessMessages();
    EXPECT_EQ(cellColour(grid->Row() - 1), vcl::ColorToRGB(vcl::clRed)) << "the record above the last";
    // Ctrl+Home back to the first: yellow again.
    ASSERT_TRUE(Keys({"ctrl+Home"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data->RecNo() == 1; }, 10000));
    EXPECT_FALSE(x->EvalCondition());
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

// The application's object factory as the host has it for the grids: it
// makes the host's find dialog.
class TZtGridXcbFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  IPtr<IInterface> CreateObject(const TGUID& classId) override {
    if (classId != CLSID_ZtGridFindDialog) return nullptr;
    return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<host::THostGridFindDialog>()));
  }
};

// Once the find dialog says it found nothing: draws the screen around it
// and the grid, and presses Escape on the dialog.
struct TZtGridNotFoundWatch : rtl::TObject {
  std::function<pid_t(const std::vector<std::string>&)> Spawn;
  TRect Area;
  std::string File;
  String Answer;
  bool Saved = false;
  vcl::TTimer Timer;
  TZtGridNotFoundWatch(std::function<pid_t(const std::vector<std::string>&)> spawn, TRect area, std::string file)
      : Spawn(std::move(spawn)), Area(area), File(std::move(file)) {
    Timer.SetInterval(50);
    Timer.SetOnTimer(rtl::MethodOf<&TZtGridNotFoundWatch::Tick>(this));
  }
  ~TZtGridNotFoundWatch() override { Timer.SetEnabled(false); }
  void Tick(TObject*) {
    for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i) {
      auto* dialog = dynamic_cast<host::THostGridFindForm*>(vcl::Screen->CustomForms(i));
      if (!dialog || !dialog->Visible() || dialog->Answer()->Caption().empty()) continue;
      Timer.SetEnabled(false);
      Answer = dialog->Answer()->Caption();
      vcl::Application->ProcessMessages();
      Saved = vcl::SaveScreenToPng(Area, rtl::Utf8ToString(File));
      Spawn(KeysOnDialog({"Escape"}));
      return;
    }
  }
  static std::vector<std::string> KeysOnDialog(const std::vector<std::string>& keys) {
    return vcltest::FocusThenKeys(vcltest::FindProgram("xdotool"), rtl::StringToUtf8(String(host::SHostFindCaption)),
                                  keys);
  }
};

// Ctrl+F on the grid opens the host's find dialog over it; the typed text
// and Enter go to the next record whose number holds it, Enter again to
// the one after, Escape closes the dialog and leaves the grid there. A
// text that no record has leaves the record and says so.
TEST_F(ZtDBGridXcb, CtrlFFindsARecordThroughTheHostsFindDialog) {
  const IPtr<IZtObjectFactoryACe> factory(static_cast<IZtObjectFactoryACe*>(rtl::NewObject<TZtGridXcbFactory>()));
  zcltest::TTopService service(IZtObjectFactoryACe::IID, factory.get());
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    const TScene scene = PaymentsScene("HladajGrid", styled, 520, 260);
    TZtMemoryDataset* data = scene.Data.get();
    TZtDBGrid* grid = scene.Grid;
    vcl::TCustomForm* form = scene.Form;
    Present(grid);
    ASSERT_FALSE(HasFatalFailure());
    const auto number = [&] { return data->FieldByName(u"CISLO")->AsInteger(); };
    const auto dialogShows = [&] {
      for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i)
        if (auto* f = dynamic_cast<host::THostGridFindForm*>(vcl::Screen->CustomForms(i)); f && f->Visible())
          return true;
      return false;
    };

    {
      TModalFormDriver<host::THostGridFindForm> driver(
          this, Png(styled ? "ztdbgrid-find-styled.png" : "ztdbgrid-find.png"),
          {"4", "2", "4", "2", "Return", "Return", "Escape"});
      ASSERT_TRUE(Keys({"ctrl+f"}));
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return driver.Started() && !dialogShows(); }, 30000))
          << "the find dialog did not show or did not close";
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    EXPECT_EQ(number(), 14242) << "4242 first, then the next number holding it";
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->Focused(); }, 20000))
        << "the grid has the keyboard again";
    vcl::Application->ProcessMessages();
    EXPECT_EQ(rtl::StringToUtf8(grid->Columns()->GetColumn(0)->Field()->DisplayText()), "14242");

    {
      TRect area = vcl::GetSurfaceRect(form->Handle());
      area.Right += 200;
      area.Bottom += 100;
      TZtGridNotFoundWatch watch([this](const std::vector<std::string>& args) { return Spawn(args); }, area,
                                 Png(styled ? "ztdbgrid-notfound-styled.png" : "ztdbgrid-notfound.png"));
      TModalFormDriver<host::THostGridFindForm> driver(this, Png(styled ? "ztdbgrid-find2-styled.png" : "ztdbgrid-find2.png"),
                                                       {"x", "y", "z", "Return"});
      ASSERT_TRUE(Keys({"ctrl+f"}));
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return driver.Started() && !dialogShows(); }, 30000))
          << "the find dialog did not show or did not close";
      EXPECT_TRUE(driver.Finished());
      EXPECT_EQ(rtl::StringToUtf8(watch.Answer), "Hodnota nebola nájdená.");
      EXPECT_TRUE(watch.Saved);
    }
    EXPECT_EQ(number(), 14242) << "nothing found, nothing moved";
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

// Ctrl+C on the grid copies the marked rows to the display's clipboard,
// where another program reads them; Ctrl+Insert, with nothing marked, the
// current row. The grid shows the same rows afterwards, the current one
// on its row. Its image field and the second field of its two-field column
// are ones the data set lacks: those cells stay empty, the rest of each
// row is painted, and nothing reaches the application's exception handler.
TEST_F(ZtDBGridXcb, CtrlCCopiesTheRowsThroughTheDisplaysClipboard) {
  vcltest::TX11Peer peer;
  std::string reason;
  ASSERT_TRUE(peer.Connect(Server.Display, reason)) << reason;
  // The peer reads on a thread of its own while the pump serves the grid's
  // side.
  const auto pasted = [&] {
    std::string data;
    bool inParts = false;
    std::atomic<bool> done{false};
    std::thread reader([&] {
      if (!peer.ReadClipboard(data, inParts)) data = "(nothing)";
      done = true;
      vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
    });
    vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 30000);
    reader.join();
    return data;
  };
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  vcl::TBitmap picture;
  picture.SetSize(12, 12);
  images.Add(&picture, nullptr);
  struct TRaised : TObject {
    std::vector<std::string> Seen;
    void OnException(TObject*, const rtl::Exception& e) { Seen.push_back(rtl::StringToUtf8(e.Message())); }
  } raised;
  const vcl::TExceptionEvent handler = vcl::Application->OnException;
  vcl::Application->OnException = rtl::MethodOf<&TRaised::OnException>(&raised);
  struct TRestore {
    vcl::TExceptionEvent Handler;
    ~TRestore() { vcl::Application->OnException = Handler; }
  } restore{handler};
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    const TScene scene = PaymentsScene("KopiaGrid", styled, 640, 410);
    TZtMemoryDataset* data = scene.Data.get();
    TZtDBGrid* grid = scene.Grid;
    vcl::TCustomForm* form = scene.Form;
    grid->SetMultiSelect(true);
    grid->SetImages(&images);
    grid->SetImageFieldName(u"OBRAZOK");
    TColumn* both = grid->Columns()->Add();
    both->SetFieldName(u"$NAZOV$CHYBA");
    both->Title()->SetCaption(u"Spolu");
    Present(grid);
    ASSERT_FALSE(HasFatalFailure());
    // The second record's row on the screen: its name and the two-field
    // column (the name alone) have ink (grid columns: the indicator, the
    // image column, then CISLO, NAZOV, SUMA, the two fields).
    const auto inked = [&](Integer col) {
      const TRect cell = grid->CellRect(col, grid->TitleOffset() + 1);
      const TPoint at = grid->ClientToScreen(TPoint(cell.Left + 2, cell.Top + 2));
      std::vector<std::uint32_t> pixels;
      if (!vcl::WindowBackend().ReadScreen(rtl::Bounds(at.X, at.Y, cell.Width() - 4, cell.Height() - 4), pixels))
        return false;
      return std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p != pixels[0]; });
    };
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return inked(3) && inked(5); }, 10000))
        << "the rows are painted";
    EXPECT_TRUE(raised.Seen.empty()) << raised.Seen.front();
    const auto backToGrid = [&] {
      return vcl::Application->ProcessMessagesUntil([&] { return grid->Focused(); }, 20000);
    };
    const auto number = [&] { return data->FieldByName(u"CISLO")->AsInteger(); };
    const auto copied = [&] {
      return vcl::Application->ProcessMessagesUntil([] { return vcl::Clipboard()->AsText() != u"predtým"; }, 20000);
    };

    ASSERT_TRUE(Keys({"Next", "Next", "Up", "Up", "shift+Down", "shift+Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 3; }, 10000));
    vcl::Application->ProcessMessages();
    const Integer row = grid->Row(), last = number();
    ASSERT_GT(last, 3) << "scrolled down";
    vcl::Clipboard()->SetAsText(u"predtým");
    ASSERT_TRUE(Keys({"ctrl+c"}));
    ASSERT_TRUE(copied()) << "Ctrl+C copied nothing";
    ASSERT_TRUE(backToGrid());
    const std::string marked = pasted();
    EXPECT_EQ(std::count(marked.begin(), marked.end(), '\n'), 4) << marked;
    EXPECT_EQ(marked.substr(0, marked.find('\r')), "CISLO\tNAZOV\tSUMA\tSpolu");
    const std::string name = "\"Platba " + std::to_string(last % 977) + "\"";
    EXPECT_NE(marked.find(std::to_string(last) + "\t" + name), std::string::npos) << marked;
    EXPECT_NE(marked.find("\t" + name + "\r\n"), std::string::npos) << "the two fields: the name, no more\n" << marked;
    EXPECT_EQ(grid->Row(), row) << "the record's row";
    EXPECT_EQ(number(), last);
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("ztdbgrid-copy" + Look(styled)))));

    ASSERT_TRUE(Keys({"shift+ctrl+a"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 0; }, 10000));
    ASSERT_TRUE(backToGrid());
    vcl::Clipboard()->SetAsText(u"predtým");
    ASSERT_TRUE(Keys({"ctrl+Insert"}));
    ASSERT_TRUE(copied()) << "Ctrl+Insert copied nothing";
    ASSERT_TRUE(backToGrid());
    const std::string current = pasted();
    EXPECT_EQ(std::count(current.begin(), current.end(), '\n'), 2) << current;
    EXPECT_NE(current.find("\r\n" + std::to_string(last) + "\t"), std::string::npos) << current;
    EXPECT_EQ(grid->Row(), row);
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}

// The export on a desktop whose opener finds no program for the file (a
// stand-in xdg-open that ends with status 3): two rows marked with Down and
// Shift+Down, the host's export command, and the framework's message box
// shows on the display that no spreadsheet application was found, naming
// the file the opener was given; Enter closes it. The file stays after the
// grid's form is closed, for the person to open another way.
TEST_F(ZtDBGridXcb, AnExportNothingOpensIsToldWithItsFileWhichOutlivesTheGrid) {
  zrltest::ScratchDir dir;
  const std::string asked = dir.Join("asked");
  dir.MakeFile("xdg-open", "#!/bin/sh\necho \"$1\" > '" + asked + ".part' && mv '" + asked + ".part' '" + asked +
                               "'\nexit 3\n");
  ::chmod(dir.Join("xdg-open").c_str(), 0755);
  String path;
  rtl::GetEnvVar(u"PATH", path);
  const String newPath = dir.U() + u":" + path;
  zrltest::ScopedEnv env(u"PATH", newPath.c_str());
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    std::remove(asked.c_str());
    std::unique_ptr<TZtMemoryDataset> data = ZtGridXcbPayments(40);
    vcl::TDataSource source;
    source.SetDataSet(data.get());
    TZtDBGrid* grid = ShowGrid(&source, "ExportGrid", styled, 520, 300);
    vcl::TCustomForm* form = vcl::GetParentForm(grid);
    grid->SetMultiSelect(true);
    Present(grid);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Keys({"Down", "shift+Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->SelectedRows()->Count() == 2; }, 10000));
    std::vector<String> told;
    ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) {
      told.push_back(r.Caption + u"|" + r.Text);
      return ZCLMessageBox::Show(r.Caption, r.Text, r.Type, r.Buttons, r.Default, r.Params, r.WithBeep, r.ParentForm,
                                 r.HelpContext);
    });
    {
      TModalFormDriver<TZCLMessageBoxForm> driver(
          this, Png("ztdbgrid-export-not-opened" + Look(styled)),
          [](TZCLMessageBoxForm*) { return std::vector<std::string>{"key", "--delay", "150", "Return"}; });
      grid->ExportData(false, 0);
      // The opener's end is told when the pump runs; the box waits for Enter.
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !told.empty() && driver.Started(); }, 30000));
      EXPECT_TRUE(driver.Finished());
      EXPECT_TRUE(driver.Saved());
    }
    ZtSetMessageBoxHook(nullptr);
    const std::string file = [&] {
      std::ifstream in(asked);
      std::string line;
      std::getline(in, line);
      return line;
    }();
    ASSERT_FALSE(file.empty()) << "the opener was not started";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(rtl::StringToUtf8(told[0]),
              "Chyba|Nebol nájdený žiaden tabuľkový procesor.\r\nSúbor s exportovanými dátami: " + file);
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return grid->Focused(); }, 5000));
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(std::filesystem::exists(file)) << "the file outlives the grid";
  }
}

}  // namespace
