// The file selection dialog on the headless back-end, answered by the
// scripted responder as a person would answer it: which files it lists for
// a mask and which row it starts on, what OK, the arrow keys, Esc and an
// empty list give, the layout it keeps in the caller's list, and its picture
// in both looks.
#include "base/objrepos/fFileSelectionDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclControlsTestSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "zt/zcl/uZCLButton.h"

using namespace zt;

namespace {

using rtl::String;

// What the dialog showed: its rows in order and the current one.
struct TShown {
  std::vector<String> Rows;
  String Current;
  bool DescriptionVisible = false;
  std::vector<String> Descriptions;
};

TShown Look(vcl::TCustomForm* form) {
  TShown shown;
  auto* dialog = dynamic_cast<TZtFileSelectionDialog*>(form);
  if (!dialog) return shown;
  TZtMemoryDataset* rows = dialog->dtMain;
  shown.DescriptionVisible = dialog->grdList->Columns()->GetColumn(1)->Visible();
  if (rows->IsEmpty()) return shown;
  shown.Current = rows->FieldByName(u"FileName")->AsString();
  rows->DisableControls();
  rows->First();
  for (; !rows->Eof(); rows->Next()) {
    shown.Rows.push_back(rows->FieldByName(u"FileName")->AsString());
    shown.Descriptions.push_back(rows->FieldByName(u"Description")->AsString());
  }
  rows->Locate(u"FileName", rtl::Variant(shown.Current), {});
  rows->EnableControls();
  return shown;
}

class FileSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    fOldCheck = vcl::InteractiveCheck();
    vcl::SetInteractiveCheck([] { return true; });
    // A "." in the folder's name must not hide the files without one.
    fDir = testing::TempDir() + "file_selection_" + std::to_string(::getpid()) + ".d";
    std::filesystem::remove_all(fDir);
    std::filesystem::create_directories(fDir + "/sub.csv");  // a folder is never listed
    for (const char* f : {"B.csv", "a.TXT", "noext", "c.csv"}) std::ofstream(fDir + "/" + f) << "12345";
  }
  void TearDown() override {
    vcl::SetInteractiveCheck(fOldCheck);
    vcl::UseHeadlessBackend();
    std::filesystem::remove_all(fDir);
  }
  String Dir(const std::string& rest = "") const { return rtl::Utf8ToString(fDir + rest); }

  // ZtSelectFileInDirectory answered by the steps `script` adds after the
  // dialog's rows were looked at.
  String Pick(StringView folder, StringView mask, StringView defaultFile, TZtParameters* params,
              const std::function<void(vcl::TScriptedResponder&)>& script,
              const TZtGetFileDescriptionRoutine& description = nullptr) {
    vcl::TScriptedResponder responder;
    responder.Expect(u"Vyberte súbor").Do(u"look", [this](vcl::TCustomForm* f) { Shown = Look(f); });
    script(responder);
    responder.Install();
    String chosen = ZtSelectFileInDirectory(nullptr, u"Vyberte súbor", folder, mask, description, defaultFile,
                                            params);
    responder.Uninstall();
    EXPECT_TRUE(responder.Finished()) << rtl::StringToUtf8(responder.Failure());
    return chosen;
  }

  std::string fDir;
  TShown Shown;
  std::function<bool()> fOldCheck;
};

const auto kEnter = [](vcl::TScriptedResponder& r) { r.Key(u"Enter"); };

}  // namespace

// One row per listing: the masks, the default file, what is listed (sorted
// by name without regard to case) and what Enter takes.
TEST_F(FileSelection, ListsTheMatchingFilesAndEnterTakesTheCurrentRow) {
  struct Case {
    const char16_t* Mask;
    const char16_t* Default;
    std::vector<String> Listed;
    const char16_t* Taken;  // "" : nothing
  } cases[] = {
      {u"*.csv", u"", {u"B.csv", u"c.csv"}, u"B.csv"},
      {u"*.CSV; *.txt", u"c.csv", {u"a.TXT", u"B.csv", u"c.csv"}, u"c.csv"},
      {u"*.", u"", {u"noext"}, u"noext"},
      {u"", u"", {}, u""},
      // The default must match exactly, letter case included.
      {u"*.csv", u"C.CSV", {u"B.csv", u"c.csv"}, u"B.csv"},
      {u"*.csv", u"gone.csv", {u"B.csv", u"c.csv"}, u"B.csv"},
  };
  for (const auto& c : cases) {
    const String taken = Pick(Dir(), c.Mask, c.Default, nullptr, kEnter);
    EXPECT_EQ(Shown.Rows, c.Listed) << rtl::StringToUtf8(c.Mask);
    EXPECT_EQ(taken, *c.Taken ? Dir("/") + c.Taken : String()) << rtl::StringToUtf8(c.Mask);
    EXPECT_FALSE(Shown.DescriptionVisible);
  }
}

TEST_F(FileSelection, KeysFoldersAndDescriptions) {
  // The arrow keys move the row; the folder's trailing delimiter is not
  // doubled, and a missing one is added.
  EXPECT_EQ(Pick(Dir("/"), u"*.csv", u"", nullptr, [](auto& r) { r.Key(u"Down").Key(u"Enter"); }),
            Dir("/c.csv"));
  EXPECT_EQ(Pick(Dir(), u"*.csv", u"c.csv", nullptr, [](auto& r) { r.Key(u"Up").Key(u"Enter"); }), Dir("/B.csv"));
  // Esc cancels.
  EXPECT_EQ(Pick(Dir(), u"*.csv", u"", nullptr, [](auto& r) { r.Key(u"Esc"); }), u"");
  // A folder that does not exist lists nothing, and OK takes nothing.
  EXPECT_EQ(Pick(Dir("/gone"), u"*.csv", u"", nullptr, kEnter), u"");
  EXPECT_TRUE(Shown.Rows.empty());
  // The description routine gets the full path and the file's size.
  const auto describe = [](StringView path, const TZCLFileInfo& info) -> String {
    return String(path.substr(path.find_last_of(u'/') + 1)) + u": " + rtl::IntToStr(info.Size);
  };
  EXPECT_EQ(Pick(Dir(), u"*.csv", u"", nullptr, kEnter, describe), Dir("/B.csv"));
  EXPECT_TRUE(Shown.DescriptionVisible);
  EXPECT_EQ(Shown.Descriptions, (std::vector<String>{u"B.csv: 5", u"c.csv: 5"}));
  // What the routine raises reaches the caller.
  const auto failing = [](StringView, const TZCLFileInfo&) -> String { throw rtl::Exception(u"no description"); };
  vcl::TScriptedResponder none;
  none.Install();
  EXPECT_THROW(ZtSelectFileInDirectory(nullptr, u"Vyberte súbor", Dir(), u"*.csv", failing, u"", nullptr),
               rtl::Exception);
  none.Uninstall();
}

// The caller's list keeps the dialog's place, size and column widths, also
// when the dialog is cancelled; the next dialog opens so (the last column
// filling the grid), and a size larger than the screen's work area opens
// maximised.
TEST_F(FileSelection, KeepsItsLayoutInTheCallersList) {
  const auto describe = [](StringView, const TZCLFileInfo&) { return String(u"Výpis"); };
  TZtParameters params;
  Pick(Dir(), u"*.csv", u"", &params, [](auto& r) {
    r.Do(u"resize",
         [](vcl::TCustomForm* f) {
           auto* d = dynamic_cast<TZtFileSelectionDialog*>(f);
           d->SetBounds(30, 40, 600, 400);
           d->grdList->Columns()->GetColumn(0)->SetWidth(150);
         })
        .Key(u"Esc");
  }, describe);
  TZtParameters* layout = params.ParamByName(SZtFileSelectionLayoutKey)->AsList();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->ParamAsInteger(u"Left", 0), 30);
  EXPECT_EQ(layout->ParamAsInteger(u"Top", 0), 40);
  EXPECT_EQ(layout->ParamAsInteger(u"Width", 0), 600);
  EXPECT_EQ(layout->ParamAsInteger(u"Height", 0), 400);
  EXPECT_EQ(layout->ParamAsInteger(u"State", 0), 1);
  const String columns = layout->ParamAsString(u"GridColumns", u"");
  EXPECT_TRUE(columns.starts_with(u"150;")) << rtl::StringToUtf8(columns);
  EXPECT_EQ(std::count(columns.begin(), columns.end(), u';'), 2);

  Pick(Dir(), u"*.csv", u"", &params, [](auto& r) {
    r.Do(u"placed",
         [](vcl::TCustomForm* f) {
           auto* d = dynamic_cast<TZtFileSelectionDialog*>(f);
           EXPECT_EQ(d->BoundsRect(), vcl::TRect(30, 40, 630, 440));
           EXPECT_EQ(d->grdList->Columns()->GetColumn(0)->Width(), 150);
           EXPECT_EQ(d->BorderStyle(), vcl::bsSizeable);
         })
        .Key(u"Enter");
  }, describe);
  // Without a description the one column shown fills the grid; both widths
  // are stored still.
  Pick(Dir(), u"*.csv", u"", &params, [](auto& r) {
    r.Do(u"one column",
         [](vcl::TCustomForm* f) {
           auto* d = dynamic_cast<TZtFileSelectionDialog*>(f);
           EXPECT_GT(d->grdList->Columns()->GetColumn(0)->Width(), 150);
         })
        .Key(u"Enter");
  });
  EXPECT_EQ(std::count(columns.begin(), columns.end(), u';'), 2);
  layout->GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(100000);
  layout->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(u"x;-5;");
  Pick(Dir(), u"*.csv", u"", &params, [](auto& r) {
    r.Do(u"maximised",
           [](vcl::TCustomForm* f) {
             auto* d = dynamic_cast<TZtFileSelectionDialog*>(f);
             EXPECT_EQ(d->WindowState(), vcl::wsMaximized);
             // Stored widths that are no widths are left alone.
             EXPECT_GT(d->grdList->Columns()->GetColumn(0)->Width(), 0);
           })
        .Key(u"Esc");
  });
  EXPECT_EQ(layout->ParamAsInteger(u"State", 0), 3);
}

// A stored size smaller than the dialog needs opens it at what it needs:
// the buttons, the navigator's buttons and the grid's titles with rows all
// show, and that size is what is stored again. No column changes by it, nor
// by a listing that stretches another column: the widths stored are those
// the columns were given (stored, or dragged by the person).
TEST_F(FileSelection, ASmallStoredSizeShowsTheListAndButtonsAndKeepsTheColumns) {
  const auto describe = [](StringView, const TZCLFileInfo&) { return String(u"Výpis"); };
  struct TCase {
    const char* Name;
    Integer Width, Height;
    bool Described;
    const char16_t* Columns;
    Integer DragLastTo;  // 0: no drag
    const char16_t* Stored;
  };
  const TCase cases[] = {
      {"the floor of old", 100, 80, true, u"150;250;", 0, u"150;250;"},
      {"a sliver", 30, 20, true, u"150;250;", 0, u"150;250;"},
      {"no description: the name stretched", 600, 400, false, u"150;250;", 0, u"150;250;"},
      {"the last column dragged", 600, 400, true, u"150;250;", 300, u"150;300;"},
      {"no description, the name dragged", 600, 400, false, u"150;250;", 520, u"520;250;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZtParameters params;
    TZtParameters* stored = params.GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)->AsList();
    stored->GetOrCreateParam(dtInteger, u"Left")->SetAsInteger(40);
    stored->GetOrCreateParam(dtInteger, u"Top")->SetAsInteger(30);
    stored->GetOrCreateParam(dtInteger, u"Width")->SetAsInteger(c.Width);
    stored->GetOrCreateParam(dtInteger, u"Height")->SetAsInteger(c.Height);
    stored->GetOrCreateParam(dtInteger, u"State")->SetAsInteger(1);
    stored->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(c.Columns);
    vcl::TSize shown;
    Pick(Dir(), u"*.csv", u"", &params, [&](auto& r) {
      r.Do(u"shown",
           [&](vcl::TCustomForm* f) {
             auto* d = dynamic_cast<TZtFileSelectionDialog*>(f);
             shown = d->BoundsRect().Size();
             // Each button whole inside the window.
             for (vcl::TControl* b : std::initializer_list<vcl::TControl*>{d->btnOK, d->btnCancel}) {
               const vcl::TPoint corner = d->ScreenToClient(b->ClientToScreen(vcl::TPoint(b->Width(), b->Height())));
               EXPECT_LE(corner.X, d->ClientWidth()) << rtl::StringToUtf8(b->Name());
               EXPECT_LE(corner.Y, d->ClientHeight()) << rtl::StringToUtf8(b->Name());
               EXPECT_GE(d->ScreenToClient(b->ClientToScreen(vcl::TPoint(0, 0))).X, 0);
             }
             // The navigator's buttons, and the titles with three rows.
             for (Integer i = 0; i < d->dbNavigator->ControlCount(); ++i) {
               if (vcl::TControl* b = d->dbNavigator->Controls(i); b->Visible()) {
                 EXPECT_LE(b->Left() + b->Width(), d->dbNavigator->ClientWidth());
               }
             }
             EXPECT_GE(d->grdList->ClientHeight(), 4 * d->grdList->DefaultRowHeight());
             EXPECT_GE(shown.cx, d->Constraints()->MinWidth());
             EXPECT_GE(shown.cy, d->Constraints()->MinHeight());
             if (c.DragLastTo == 0) return;
             const Integer last = c.Described ? 1 : 0;
             d->grdList->Columns()->GetColumn(last)->SetWidth(c.DragLastTo);
           })
          .Key(u"Esc");
    }, c.Described ? TZtGetFileDescriptionRoutine(describe) : nullptr);
    EXPECT_EQ(stored->ParamAsInteger(u"Width", 0), std::max<Integer>(c.Width, shown.cx));
    EXPECT_EQ(stored->ParamAsInteger(u"Height", 0), std::max<Integer>(c.Height, shown.cy));
    EXPECT_GT(shown.cx, 100);
    EXPECT_GT(shown.cy, 80);
    EXPECT_EQ(rtl::StringToUtf8(stored->ParamAsString(u"GridColumns", u"")), rtl::StringToUtf8(c.Stored));
  }
}

// The dialog drawn in the platform's look and in the framework's style.
TEST_F(FileSelection, PictureInBothLooks) {
  const auto describe = [](StringView, const TZCLFileInfo&) { return String(u"Z dňa: 05.03.2024"); };
  // The framework's controls paint in the colours of the style service over
  // the framework's own style and colour files.
  IPtr<zcltest::TSourceStyles> styles(rtl::NewObject<zcltest::TSourceStyles>());
  ASSERT_TRUE(styles->Init(nullptr));
  {
    zcltest::TTopService service(IZtVeltoStyleManagerACe::IID, static_cast<IZtVeltoStyleManagerACe*>(styles.get()));
    for (const bool styled : {false, true}) {
      vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
      vcl::TStyleManager::Reset();
      if (styled)
        styles->SetVeltoStyle();
      else
        styles->SetSystemStyle(false);
      const std::string png = testing::TempDir() + (styled ? "file-selection-styled.png" : "file-selection.png");
      std::filesystem::remove(png);
      Pick(Dir(), u"*.csv;*.txt", u"c.csv", nullptr, [&](auto& r) { r.Png(rtl::Utf8ToString(png)).Key(u"Esc"); },
           describe);
      EXPECT_TRUE(std::filesystem::exists(png));
      vcl::TStyleManager::Reset();
    }
  }
  styles->Dispose();
}
