// Calls on the main thread: from a worker they run when the main thread
// pumps messages, never before. The save dialog: what it hands back, from
// the main thread and from a worker, over a parent form or none, and its
// refusal in a process that may not show windows; the standard filters.
#include "zt/zcl/uZCLFileDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "HostTesting.h"
#include "TestSupport.h"
#include "platform/vcl/VclResponder.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zrl/uInteractiveACe.h"

#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/iZRLThreadHelper.h"

namespace {

using namespace zt;

TEST(ZtCallOnMainThread, AWorkersCallRunsOnTheMainThreadWhenThePumpRuns) {
  vcl::UseHeadlessBackend();
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    result = ZtCallOnMainThread([&] {
      ranOnMain = vcl::IsMainThread();
      return true;
    });
    done = true;
  });
  // The call waits in the queue: it has not run and cannot run until the
  // main thread pumps.
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  EXPECT_FALSE(ranOnMain);
  EXPECT_FALSE(done);
  // The flag is set on the main thread inside the pump; the worker's own
  // `done` comes after and wakes nobody, so it is checked after the join.
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return ranOnMain.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(result);
}

TEST(ZtCallOnMainThread, TheVariantCopiesItsValuesThereAndBack) {
  String text = u"in";
  Integer number = 1;
  std::thread worker([&] {
    ZtCallOnMainThread(text, number, [](String& t, Integer& n) {
      t += u"-out";
      n = 42;
      return false;
    });
  });
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  EXPECT_EQ(text, u"in");
  vcl::Application->ProcessMessagesUntil([&] { return vcl::PendingSynchronizeCount() == 0; }, 10000);
  worker.join();
  EXPECT_EQ(text, u"in-out");
  EXPECT_EQ(number, 42);
  // On the main thread it runs at once.
  EXPECT_TRUE(ZtCallOnMainThread([] { return true; }));
}

TEST(ZtCallOnMainThread, TheHelperReturnsValuesAndFailures) {
  EXPECT_EQ(ZRLThreadHelper::CallOnMainThread([] { return 7; }), 7);
  std::string caught;
  std::thread worker([&] {
    try {
      ZRLThreadHelper::CallOnMainThread([]() -> int { throw rtl::EConvertError(u"main"); });
    } catch (const rtl::EConvertError&) {
      caught = "EConvertError";
    }
  });
  while (vcl::PendingSynchronizeCount() == 0) std::this_thread::yield();
  vcl::Application->ProcessMessagesUntil([&] { return vcl::PendingSynchronizeCount() == 0; }, 10000);
  worker.join();
  EXPECT_EQ(caught, "EConvertError");
}


class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    vcl::SetInteractiveCheck([] { return true; });
    std::ofstream(Temp.Path() + "/old.csv") << "x";
    Parent = zcltest::Make<vcl::TForm>(nullptr);
    Parent->SetName(u"Owner");
    Parent->SetBounds(100, 100, 600, 400);
    Parent->Show();
  }
  void TearDown() override {
    Responder.Uninstall();
    Parent.reset();
    vcl::SetInteractiveCheck(OldCheck);
  }
  String Dir(const std::string& rest = "") const { return rtl::Utf8ToString(Temp.Path() + rest); }
  bool Veiled() const {
    for (Integer i = 0; i < Parent->ControlCount(); ++i)
      if (Parent->Controls(i)->Name() == ZtBlurerName) return true;
    return false;
  }

  std::function<bool()> OldCheck = vcl::InteractiveCheck();
  host::testing::TTempFolder Temp;
  vcl::TScriptedResponder Responder;
  zcltest::TOwned<vcl::TForm> Parent;
};

TEST_F(SaveDialog, TheChosenNameAndFileTypeComeBackOnlyWhenConfirmed) {
  zcltest::TTopService client(IZtZantorClientACe::IID, zcltest::ChosenClientSettings(true, false).get());
  Integer startType = -1;
  bool veiled = false;
  vcl::HWND owner = 0;
  const auto look = [&](vcl::TCustomForm* f) {
    auto* dialog = static_cast<vcl::TFileDialogForm*>(f);
    startType = dialog->FileTypeCombo()->ItemIndex();
    owner = dialog->OwnerWindow();
    veiled = Veiled();
  };
  Responder.Expect(u"Export")
      .Do(u"look", look)
      .Pick(u"FileType", u"#5")  // "Textový súbor s oddeľovačmi (csv)"
      .File(u"old")
      .Expect(u"MessageBox")
      .Answer(vcl::IDYES)  // replace it
      .Expect(u"Export")
      .Do(u"look", look)
      .Cancel();
  Responder.Install();
  Integer filterIndex = 3;
  String fileName = u"report";
  ASSERT_TRUE(TZCLSaveDialog::ExecuteSimpleDialog(fdfSaveReportToFile, Dir(), u"csv", u"Export", filterIndex,
                                                  fileName, Parent.get()));
  EXPECT_EQ(startType, 2);
  EXPECT_EQ(owner, Parent->Handle());
  EXPECT_TRUE(veiled);
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(fileName, Dir("/old.csv"));
  EXPECT_EQ(filterIndex, 6);
  // Cancelled: both stay. The overload without an index starts at the
  // first file type; the special parent means no owner and no veil.
  startType = -1;
  ASSERT_FALSE(TZCLSaveDialog::ExecuteSimpleDialog(fdfCSV, Dir(), u"csv", u"Export", fileName,
                                                   ZtTopMostNoParentForm()));
  EXPECT_TRUE(Responder.Finished());
  EXPECT_EQ(startType, 0);
  EXPECT_EQ(owner, 0u);
  EXPECT_FALSE(veiled);
  EXPECT_EQ(fileName, Dir("/old.csv"));
}

TEST_F(SaveDialog, AWorkerGetsTheNameOfADialogShownOnTheMainThread) {
  std::atomic<bool> onMain{false};
  Responder.Expect(u"Uložiť ako")
      .Do(u"where", [&](vcl::TCustomForm*) { onMain = vcl::IsMainThread(); })
      .File(u"new");
  Responder.Install();
  String fileName;
  Integer filterIndex = 1;
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    // A host's worker asks while the main thread runs its loop.
    while (!vcl::MainThreadRunsLoop()) std::this_thread::yield();
    result = TZCLSaveDialog::ExecuteSimpleDialog(u"CSV|*.csv", u"csv", Dir(), u"", filterIndex, fileName, nullptr);
    done = true;
    vcl::PostThreadMessage(vcl::WM_NULL, 0, 0);
  });
  EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(Responder.Finished());
  EXPECT_TRUE(result);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(fileName, Dir("/new.csv"));
}

TEST_F(SaveDialog, AProcessThatMayNotShowWindowsIsRefusedBeforeAnyWindow) {
  zcltest::TTopService client(IZtZantorClientACe::IID, zcltest::ChosenClientSettings(true, false).get());
  IPtr<IZtInteractiveACe> service(rtl::NewObject<TZtInteractiveACe>());
  zcltest::TTopService registered(IZtInteractiveACe::IID, service.get());
  service->SetToNonInteractive();
  Responder.Expect(u"Uložiť ako").Cancel();
  Responder.Install();
  String fileName = u"keep";
  Integer filterIndex = 1;
  try {
    TZCLSaveDialog::ExecuteSimpleDialog(fdfAll, Dir(), u"", u"", filterIndex, fileName, Parent.get());
    ADD_FAILURE() << "not refused";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(Msg(e), "Okno TZCLSaveDialog nie je možné modálne zobraziť");
  }
  EXPECT_FALSE(Responder.Finished());
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(fileName, u"keep");
}

TEST(ZCLDialogFilters, EachKindGivesItsAlternatives) {
  const struct {
    TZCLFileDialogFilterKind Kind;
    const char16_t* Text;
  } cases[] = {
      {fdfExecutable, u"Spustiteľné súbory (exe, cmd, bat)|*.exe;*.cmd;*.bat"},
      {fdfRTFEditor, u"Rich Text Format (rtf)|*.rtf|Textový súbor (txt)|*.txt"},
      {fdfOpenOffice, u"Súbory ODS (ods)|*.ods|Súbory SXC (sxc)|*.sxc|Všetky súbory (*.*)|*.*"},
      {fdfXLS_XLSM, u"Excel 97-2003 a Excel 2007 s makrami (xls, xlsm)|*.xls;*.xlsm"},
      {fdfCSV, u"Textový súbor s oddeľovačmi (csv)|*.csv"},
      {fdfSaveReportToFile,
       u"Portable Data Format (pdf)|*.pdf|Portable Data Format s el. podpisom (pdf)|*.pdf|"
       u"Excel 2007 (xlsx)|*.xlsx|Excel 5 (xls)|*.xls|Excel 95 z grafické předlohy (xls)|*.xls|"
       u"Textový súbor s oddeľovačmi (csv)|*.csv|Textový súbor (txt)|*.txt|Rich Text Format (rtf)|*.rtf|"
       u"Hypertext Markup Language (htm)|*.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZCLDialogFilterKindToString(c.Kind), c.Text) << int(c.Kind);
  // Every kind has a text of whole alternatives.
  for (Integer k = fdfExecutable; k <= fdfCSV; ++k) {
    const String text = ZCLDialogFilterKindToString(TZCLFileDialogFilterKind(k));
    EXPECT_EQ(std::count(text.begin(), text.end(), u'|') % 2, 1) << k;
  }
  EXPECT_THROW(ZCLDialogFilterKindToString(TZCLFileDialogFilterKind(fdfCSV + 1)), rtl::EAssertionFailed);
}

}  // namespace
