// The profiling window's rules: the thread list, the caption and which
// commands are available in each state.
#include "zt/profilere/fProfilingHandler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "HostTesting.h"
#include "ProfilerTestSupport.h"
#include "base/lib/Core/uRepObj.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/rProfilerTCPWrapper.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"
#include "zt/profilere/fThreadsEdit.h"
#include "zt/profilere/rProfilingHandler.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/zcl/uImageListACe.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace {

using namespace zt;

TEST(ProfilingWindowRules, ThreadListLinesBecomeThreadIds) {
  const struct {
    const char16_t* Text;
    std::vector<Cardinal> Ids;
  } cases[] = {
      {u"", {}},
      {u"12\r\n34", {12, 34}},
      {u"12\n\nabc\n0\n12\n", {12, 12}},
      // 64-bit values keep their low 32 bits; 2^32 itself is 0 and skipped.
      {u"4294967297\n4294967296\n-1", {1, 0xFFFFFFFFu}},
      {u"7\r8", {7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Text));
    EXPECT_EQ(ZtProfilerThreadIds(c.Text), c.Ids);
  }
}

TEST(ProfilingWindowRules, CaptionNamesTheProfileFile) {
  EXPECT_EQ(ZtProfilerCaption(u"Plavex", u""), u"Plavex Profiler");
  EXPECT_EQ(ZtProfilerCaption(u"Plavex", u"/tmp/a.ap"), u"Plavex Profiler [/tmp/a.ap]");
}

TEST(ProfilingWindowRules, CommandStatesFollowRecording) {
  using S = TZtProfilingCommandStates;
  const auto states = [](bool start, bool stop, bool pause, bool threads, bool save, bool show) {
    S s;
    s.Start = start;
    s.Stop = stop;
    s.Pause = pause;
    s.ProfileThreads = threads;
    s.Load = true;
    s.Save = save;
    s.ShowStatistics = show;
    return s;
  };
  // Before any recording; while recording; after a pause or stop; with
  // statistics shown.
  EXPECT_EQ(ZtProfilingCommandStates(false, false, false), states(true, false, false, true, false, false));
  EXPECT_EQ(ZtProfilingCommandStates(true, false, false), states(false, true, true, false, false, false));
  EXPECT_EQ(ZtProfilingCommandStates(false, true, false), states(true, false, false, true, false, true));
  EXPECT_EQ(ZtProfilingCommandStates(true, true, true), states(false, true, true, false, true, false));
  EXPECT_EQ(ZtProfilingCommandStates(false, false, true), states(true, false, false, true, true, false));
  // Without a record store (a viewer of profile files) nothing can start.
  EXPECT_EQ(ZtProfilingCommandStates(false, false, true, false), states(false, false, false, true, true, false));
}

// A window over a service without a record store, as the host tool's viewer
// has: Start is not offered, a profile file opens.
TEST(ProfilingWindowWithoutStore, OffersNoStart) {
  auto host = std::make_unique<host::testing::THostFixtureBase>(host::THostOptions{}, true);
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(
      IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
  IPtr<IZtProfilerACe> service = ContextGet<IZtProfilerACe>(context.get());
  ZtRegisterProfilerAreas(service.get());
  IntfCast<IZtProfilingHandler>(service)->ShowControlForm();
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*service).ControlForm();
  ASSERT_TRUE(form);
  form->UpdateActions();
  EXPECT_FALSE(form->tbStart->Enabled());
  EXPECT_FALSE(form->actStart->Execute());
  EXPECT_FALSE(IntfCast<IZtProfilingHandler>(service)->GetEnabled());
  EXPECT_TRUE(form->tbLoad->Enabled());
  service = nullptr;
  IntfCast<IZtDisposable>(context)->Dispose();
}

// A service with a memory store, the registered areas and its window.
class ProfilingWindow : public proftest::ServiceFixture {
 protected:
  void SetUp() override {
    // The area helpers look classes up in the repository of the top context.
    fHost = std::make_unique<host::testing::THostFixtureBase>(host::THostOptions{}, true);
    proftest::ServiceFixture::SetUp();
    ZtRegisterProfilerAreas(fService.get());
    SetMemoryStore();
    fHandler->ShowControlForm();
    fForm = Service().ControlForm();
    ASSERT_TRUE(fForm);
    fDir = std::filesystem::path(testing::TempDir()) / ("profwin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
    proftest::ServiceFixture::TearDown();
    fHost.reset();
  }
  static String Caption(StringView file) { return ZtProfilerCaption(vcl::Application->Title(), file); }
  // BO TFirm.Load, which calls PA Load?O1 and SG Paint.
  void Record() {
    fController->EnterProc(u"BO", u"TFirm", u"Load", nullptr, 100);
    fController->EnterProc(u"PA", u"X", u"Load?O1", nullptr, 110);
    fController->ExitProc(u"PA", u"X", u"Load?O1", nullptr, 150);
    fController->EnterProc(u"SG", u"TGrid", u"Paint", nullptr, 160);
    fController->ExitProc(u"SG", u"TGrid", u"Paint", nullptr, 170);
    fController->ExitProc(u"BO", u"TFirm", u"Load", nullptr, 200);
  }
  bool Run(vcl::TAction* action) { return action->Execute(); }
  TZtProfilingHandlerFrame* Frame(TZtOutputGroupBy g) { return fForm->Frame(g); }
  std::vector<String> Names(TZtProfilingHandlerFrame* frame) {
    std::vector<String> names;
    vcl::TListView* list = frame->lvMethodStatistics;
    for (Integer i = 0; i < list->Items()->Count(); ++i) names.push_back(list->Items()->Item(i)->Caption());
    return names;
  }
  String File(const char* name) { return rtl::Utf8ToString((fDir / name).string()); }

  std::unique_ptr<host::testing::THostFixtureBase> fHost;
  TZtProfilingForm* fForm = nullptr;
  std::filesystem::path fDir;
};

TEST_F(ProfilingWindow, RecordingCommandsFollowTheService) {
  EXPECT_EQ(fForm->ProfilerHandler().get(), fHandler.get());
  EXPECT_EQ(fForm->pgcGroupBy->ActivePage(), fForm->tabAreaClassMethod);
  EXPECT_FALSE(fForm->tabCalls->TabVisible());
  EXPECT_EQ(fForm->CommandStates(), ZtProfilingCommandStates(false, false, false));
  // Show statistics is not available before the first pause.
  EXPECT_FALSE(Run(fForm->actShowStatistics));

  fForm->ThreadsEditor()->memThreads->SetText(u"0\r\nabc\r\n");
  ASSERT_TRUE(Run(fForm->actStart));
  EXPECT_TRUE(fHandler->GetEnabled());
  EXPECT_TRUE(Service().EnabledThreads().empty());
  EXPECT_EQ(fForm->CommandStates(), ZtProfilingCommandStates(true, false, false));
  Record();
  // Pause leaves the pages as they were and makes the statistics available.
  ASSERT_TRUE(Run(fForm->actPause));
  EXPECT_FALSE(fHandler->GetEnabled());
  EXPECT_TRUE(fForm->FirstStop());
  EXPECT_EQ(Frame(ogbAreaClassMethod)->lvMethodStatistics->Items()->Count(), 0);
  EXPECT_EQ(fForm->CommandStates(), ZtProfilingCommandStates(false, true, false));

  // Stop while recording: the service idle, all three pages filled.
  ASSERT_TRUE(Run(fForm->actStart));
  fController->EnterProc(u"TCP", u"C", u"A?b?3?41", nullptr, 300);
  fController->ExitProc(u"TCP", u"C", u"A?b?3?41", nullptr, 310);
  ASSERT_TRUE(Run(fForm->actStop));
  EXPECT_FALSE(fHandler->GetEnabled());
  EXPECT_EQ(Names(Frame(ogbAreaClassMethod)).size(), 4u);
  EXPECT_EQ(Names(Frame(ogbAreaMethod)).size(), 4u);
  EXPECT_EQ(Names(Frame(ogbArea)),
            (std::vector<String>{u"BO.BusinessObject", u"PA.PersistAction", u"SG.ShowGrid", u"TCP.TCP/IP"}));
  EXPECT_TRUE(fForm->CommandStates().Save);
  EXPECT_EQ(fForm->Caption(), Caption(u""));
}

TEST_F(ProfilingWindow, ThreadListIsHandedOverAtEachStart) {
  fForm->ThreadsEditor()->memThreads->SetText(u"12\r\n12\r\n0\r\n34");
  ASSERT_TRUE(Run(fForm->actStart));
  EXPECT_EQ(Service().EnabledThreads(), (std::vector<Cardinal>{12, 34}));
  ASSERT_TRUE(Run(fForm->actPause));
  EXPECT_TRUE(Service().EnabledThreads().empty());
  ASSERT_TRUE(Run(fForm->actStart));
  EXPECT_EQ(Service().EnabledThreads(), (std::vector<Cardinal>{12, 34}));
  ASSERT_TRUE(Run(fForm->actPause));
}

TEST_F(ProfilingWindow, SavedProfilesOpenAgain) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  const std::vector<String> shown = Names(Frame(ogbAreaClassMethod));
  ASSERT_EQ(shown.size(), 3u);
  const String file = File("run.ap");
  fForm->SaveProfile(file);
  EXPECT_EQ(fForm->Caption(), Caption(file));
  fForm->ShowStatistics();
  EXPECT_EQ(fForm->Caption(), Caption(u""));
  EXPECT_TRUE(Names(Frame(ogbAreaClassMethod)).empty());

  fForm->LoadProfile(file);
  EXPECT_EQ(fForm->FileName(), file);
  EXPECT_EQ(fForm->Caption(), Caption(file));
  EXPECT_EQ(Names(Frame(ogbAreaClassMethod)), shown);
  EXPECT_EQ(Names(Frame(ogbArea)).size(), 3u);
  // The thread tree: all threads first, then each thread.
  vcl::TTreeView* tree = Frame(ogbAreaClassMethod)->tvThreads;
  ASSERT_GE(tree->Items()->Count(), 2);
  EXPECT_EQ(tree->Items()->Item(0)->Text(), u"All thread");
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(0));
}

// A filter that does not compile, left in the first page, is said beside
// the filter, never raised: a file opened or statistics shown fill every
// page (the first filtered by the last text that compiled, here none) and
// the caption names the file read.
TEST_F(ProfilingWindow, AFilterThatDoesNotCompileLeavesNoPageEmpty) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  const std::vector<String> shown[] = {Names(Frame(ogbAreaClassMethod)), Names(Frame(ogbAreaMethod)),
                                       Names(Frame(ogbArea))};
  ASSERT_EQ(shown[0].size(), 3u);
  const String file = File("run.ap");
  fForm->SaveProfile(file);
  TZtProfilingHandlerFrame* first = Frame(ogbAreaClassMethod);
  EXPECT_NO_THROW({
    first->edMethodStatisticsFilter->SetText(u"B\\");
    first->edMethodStatisticsFilter->OnChange(first->edMethodStatisticsFilter);
  });
  EXPECT_TRUE(first->lblFilterError->Visible());
  EXPECT_FALSE(first->lblFilterError->Caption().empty());
  EXPECT_EQ(Names(first), shown[0]);
  auto pagesShown = [&] {
    EXPECT_EQ(Names(Frame(ogbAreaClassMethod)), shown[0]);
    EXPECT_EQ(Names(Frame(ogbAreaMethod)), shown[1]);
    EXPECT_EQ(Names(Frame(ogbArea)), shown[2]);
  };
  EXPECT_NO_THROW(fForm->LoadProfile(file));
  EXPECT_TRUE(first->lblFilterError->Visible());
  EXPECT_EQ(fForm->Caption(), Caption(file));
  pagesShown();
  // The pattern mended filters again.
  first->edMethodStatisticsFilter->SetText(u"^nothing shown$");
  first->edMethodStatisticsFilter->OnChange(first->edMethodStatisticsFilter);
  EXPECT_TRUE(Names(first).empty());
  EXPECT_FALSE(first->lblFilterError->Visible());
}

// A Save that cannot be finished (the disk full, here a file-size limit
// of the process; a folder named as the file) leaves the file it was to
// replace whole, and nothing of its own beside it; one that succeeds
// replaces the file a link names and keeps its permissions. The list's
// text export follows the same rule.
TEST_F(ProfilingWindow, AFailedSaveLeavesTheFileItWasToReplace) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  const auto read = [&](const char* name) {
    std::ifstream in((fDir / name).string(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(fDir)) names.insert(e.path().filename().string());
    return names;
  };
  const String good = File("good.ap");
  fForm->SaveProfile(good);
  const std::string profile = read("good.ap");
  ASSERT_GT(profile.size(), 40u);
  const std::string kept = "an older profile, kept until a new one is whole";
  std::ofstream((fDir / "old.ap").string(), std::ios::binary) << kept;
  std::filesystem::create_directory(fDir / "folder.ap");
  TZtProfilingHandlerFrame* frame = Frame(ogbAreaClassMethod);
  {
    // Every write past 16 bytes fails as on a full disk (EFBIG).
    struct FileSizeLimit {
      rlimit Old{};
      void (*OldHandler)(int) = SIG_DFL;
      FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = Old;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
      }
    } limit;
    EXPECT_ANY_THROW(fForm->SaveProfile(File("old.ap")));
    EXPECT_ANY_THROW(frame->SaveListView(frame->lvMethodStatistics, File("old.ap")));
  }
  EXPECT_EQ(read("old.ap"), kept);
  EXPECT_EQ(fForm->FileName(), good);
  EXPECT_EQ(fForm->Caption(), Caption(good));
  try {
    fForm->SaveProfile(File("folder.ap"));
    ADD_FAILURE() << "a folder was saved over";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(u"Cannot create file \"" + File("folder.ap") + u"\".", 0), 0u)
        << rtl::StringToUtf8(e.Message());
  }
  EXPECT_ANY_THROW(frame->SaveListView(frame->lvMethodStatistics, File("folder.ap")));
  EXPECT_TRUE(std::filesystem::is_directory(fDir / "folder.ap"));
  EXPECT_EQ(entries(), (std::set<std::string>{"good.ap", "old.ap", "folder.ap"}));

  // Through a link: the file it names takes the profile, with its own
  // permissions; the link stays.
  ::chmod((fDir / "old.ap").c_str(), 0640);
  std::filesystem::create_symlink("old.ap", fDir / "link.ap");
  fForm->SaveProfile(File("link.ap"));
  EXPECT_TRUE(std::filesystem::is_symlink(fDir / "link.ap"));
  EXPECT_EQ(read("old.ap"), profile);
  struct stat st{};
  ASSERT_EQ(::stat((fDir / "old.ap").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(fForm->FileName(), File("link.ap"));
  EXPECT_EQ(entries(), (std::set<std::string>{"good.ap", "old.ap", "folder.ap", "link.ap"}));
}

// Rows of an area without a detail form of its own: the profiler's own
// store-closing calls (STCL) and calls of an area nobody registered. As the
// longest call each is the first row, chosen at once, both when Stop shows
// the recording and when its file is opened; it shows the base detail.
TEST_F(ProfilingWindow, AreasWithoutAFormShowTheBaseDetailAsTheFirstRow) {
  for (const char16_t* area : {u"STCL", u"QQ"}) {
    SCOPED_TRACE(rtl::StringToUtf8(area));
    const String first = String(area) + u".TStore.Close";
    auto shownFirst = [&] {
      TZtProfilingHandlerFrame* frame = Frame(ogbAreaClassMethod);
      ASSERT_FALSE(Names(frame).empty());
      EXPECT_EQ(Names(frame).front(), first);
      EXPECT_EQ(frame->lvMethodStatistics->ItemIndex(), 0);
      ASSERT_TRUE(frame->SelectedFrameForm());
      EXPECT_EQ(frame->SelectedFrameForm()->lblDescription->Caption(), u"No detail available.");
      EXPECT_TRUE(frame->SelectedFrameForm()->lblDescription->Visible());
      EXPECT_TRUE(frame->SelectedFrameForm()->pnFrame->Visible());
      EXPECT_FALSE(frame->lblDetailError->Visible());
      EXPECT_EQ(Names(Frame(ogbAreaMethod)).size(), 4u);
      EXPECT_EQ(Names(Frame(ogbArea)).front(), String(area) + u"." + area);
    };
    ASSERT_TRUE(Run(fForm->actStart));
    Record();
    fController->EnterProc(area, u"TStore", u"Close", nullptr, 1000);
    fController->ExitProc(area, u"TStore", u"Close", nullptr, 9000);
    ASSERT_NO_THROW(Run(fForm->actStop));
    EXPECT_FALSE(fHandler->GetEnabled());
    shownFirst();
    const String file = File("first.ap");
    fForm->SaveProfile(file);
    ASSERT_NO_THROW(fForm->LoadProfile(file));
    EXPECT_EQ(fForm->FileName(), file);
    shownFirst();
  }
}

// What a detail cannot show stays in the detail panel, row after row as the
// user goes down the list: TCP data that are not hexadecimal show what
// converts, texts of 10,000 characters with many question marks (past the
// expression engine's match limit) show no bytes, and a detail that fails
// shows its reason.
TEST_F(ProfilingWindow, DetailsThatFailStayInTheDetailPanel) {
  struct TSeen {
    std::vector<String> Errors;
    void Own(rtl::TObject*, const rtl::Exception& e) { Errors.push_back(e.Message()); }
    ~TSeen() { vcl::Application->OnException = nullptr; }
  } seen;
  vcl::Application->OnException = rtl::MethodOf<&TSeen::Own>(&seen);
  // A class whose persistence definition has no object action 77.
  const TGUID firms = TGUID::Parse("{5D1C0E3B-8A2F-4C6D-9E71-2B3A4C5D6E7F}");
  {
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get()));
    ASSERT_TRUE(d->Open(firms, toWriteOnly));
    d->Name = u"Firms";
    d->Flush();
  }
  const String questions = u"TFoo" + String(5000, u'?') + u"x?1?" + String(4990, u'?');
  const struct {
    const char16_t* Area;
    String Class;
    String Method;
  } calls[] = {{u"TCP", u"C", u"TSrv?Call?3?4142zz"},
               {u"TCP", u"C", u"TSrv?Call?3?zz"},
               {u"TCP", u"C", questions},
               {u"PA", u"C", questions},
               {u"SRV", u"C", questions},
               {u"PA", ZRLGuid::Pack(firms), u"Save?O77"}};
  fHandler->Start();
  Int64 t = 100;
  for (const auto& c : calls) {
    fController->EnterProc(c.Area, c.Class, c.Method, nullptr, t);
    fController->ExitProc(c.Area, c.Class, c.Method, nullptr, t += 1000 - t / 10);
  }
  fHandler->Stop();
  ASSERT_NO_THROW(fForm->ShowStatistics());
  TZtProfilingHandlerFrame* frame = Frame(ogbAreaClassMethod);
  vcl::TListView* list = frame->lvMethodStatistics;
  ASSERT_EQ(list->Items()->Count(), Integer(std::size(calls)));
  vcl::Application->ProcessMessages();
  list->SetFocus();
  vcl::Application->ProcessMessages();
  for (Integer row = 0; row < list->Items()->Count(); ++row) {
    if (row > 0) {
      vcl::TypeKey(vcl::VK_DOWN);
      vcl::Application->ProcessMessages();
    }
    ASSERT_EQ(list->ItemIndex(), row);
    IPtr<IZtMethodStatistics> statistics = frame->GetSelectedStatistics();
    const String area = statistics->GetHashedData()->GetArea();
    const String method = statistics->GetHashedData()->GetMethod();
    SCOPED_TRACE(rtl::StringToUtf8(area + u" " + method.substr(0, 20)));
    if (method == u"Save?O77") {
      EXPECT_TRUE(frame->lblDetailError->Visible());
      EXPECT_FALSE(frame->SelectedFrameForm());
      EXPECT_NE(frame->lblDetailError->Caption().find(u"Neexistujúca akcia objektu"), String::npos)
          << rtl::StringToUtf8(frame->lblDetailError->Caption());
      continue;
    }
    EXPECT_FALSE(frame->lblDetailError->Visible());
    ASSERT_TRUE(frame->SelectedFrameForm());
    if (auto* tcp = dynamic_cast<TZtProfilerTCPAreaForm*>(frame->SelectedFrameForm())) {
      const bool bytes = method.ends_with(u"4142zz");
      EXPECT_EQ(tcp->pnBottom->Visible(), bytes);
      if (bytes) {
        EXPECT_EQ(tcp->DumpCell(25, 0), u"AB");
      }
    }
  }
  EXPECT_TRUE(seen.Errors.empty()) << rtl::StringToUtf8(seen.Errors.front());
}

TEST_F(ProfilingWindow, DamagedFilesLeaveEmptyPagesAndACaptionWithoutAFile) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  const String good = File("good.ap");
  fForm->SaveProfile(good);
  std::ifstream in((fDir / "good.ap").string(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 40u);
  // An entry whose area is empty: a call of no area the window could show.
  proftest::ByteWriter noArea;
  noArea.Utf8("VELTO profiler").U8(2).I64(1000).U8(1).I32(1);
  noArea.U8(1).U8(2).Utf8("").Utf8("TC").Utf8("M").U32(1).I32(1).I64(5).I64(5).I64(5).U8(1).I32(0).I64(0).U8(0);
  for (int block = 0; block < 2; ++block) noArea.U8(2).I64(1000).U8(1).I32(0);
  noArea.Utf8("EOF");
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"noarea.ap", std::string(noArea.Bytes().begin(), noArea.Bytes().end())},
      {"cut.ap", bytes.substr(0, bytes.size() / 2)},
      {"empty.ap", ""},
      {"header.ap", std::string("\x0e\0\0\0velto profiler", 18)},
      {"noeof.ap", bytes.substr(0, bytes.size() - 3) + "EOX"},
      {"count.ap", bytes.substr(0, 28) + std::string("\xff\xff\xff\x7f", 4) + bytes.substr(32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream((fDir / c.Name).string(), std::ios::binary) << c.Bytes;
    // The file shown before is gone from the pages: the caption names
    // none (not the good file, whose calls the pages no longer show).
    fForm->LoadProfile(good);
    ASSERT_EQ(fForm->Caption(), Caption(good));
    EXPECT_ANY_THROW(fForm->LoadProfile(File(c.Name)));
    EXPECT_EQ(fForm->FileName(), u"");
    EXPECT_EQ(fForm->Caption(), Caption(u""));
    EXPECT_TRUE(Names(Frame(ogbAreaClassMethod)).empty());
    EXPECT_FALSE(fForm->CommandStates().Save);
  }
  try {
    fForm->LoadProfile(File("header.ap"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Zdá sa, že súbor " + File("header.ap") + u" neobsahuje profilovacie údaje.");
  }
  EXPECT_EQ(proftest::RaisedText<EProfiler>([&] { fForm->LoadProfile(File("noarea.ap")); }),
            "Dáta nie sú konzistentné.");
  EXPECT_ANY_THROW(fForm->LoadProfile(File("missing.ap")));
}

// A row of a method named by millions of characters (a call recorded with
// its data) holds only the start of the name, so that painting it costs
// what any row does (a selection change among four such rows of 30 million
// characters took seconds of drawing); the filter, the export and the
// copy still see the whole name.
TEST_F(ProfilingWindow, ARowHoldsTheStartOfAVeryLongNameAndTheExportAllOfIt) {
  const String method = u"Load" + String(100000, u'x');
  fHandler->Start();
  fController->EnterProc(u"SG", u"TGrid", method, nullptr, 100);
  fController->ExitProc(u"SG", u"TGrid", method, nullptr, 200);
  fHandler->Stop();
  fForm->ShowStatistics();
  TZtProfilingHandlerFrame* frame = Frame(ogbAreaClassMethod);
  vcl::TListView* list = frame->lvMethodStatistics;
  ASSERT_EQ(list->Items()->Count(), 1);
  const String full = u"SG.TGrid." + method;
  const String shown = list->Items()->Item(0)->Caption();
  EXPECT_EQ(shown, full.substr(0, ZtProfilerShownCellLength) + u"\u2026");
  EXPECT_EQ(ZtProfilerShownCell(u"short"), u"short");
  const String exported = frame->ExportListView(list);
  EXPECT_NE(exported.find(QuoteCell(full)), String::npos);
  frame->edMethodStatisticsFilter->SetText(u"xxxx$");
  frame->edMethodStatisticsFilter->OnChange(frame->edMethodStatisticsFilter);
  EXPECT_EQ(list->Items()->Count(), 1);
}

// Where the folder takes no new file, no profile is saved there: a file in
// it that may be written is not cut by a save in place but refused and
// kept, naming it and the reason, as is a read-only one and a new name. Run
// as root, the saves run as another user, whom the folder refuses.
TEST_F(ProfilingWindow, AFolderThatTakesNoNewFileKeepsItsFiles) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  // Beside the tests' own folder, which another user may not enter.
  std::string base = (std::filesystem::temp_directory_path() / "plavex-lockedXXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const std::filesystem::path folder(base);
  struct TRemove {
    std::filesystem::path Folder;
    ~TRemove() {
      ::chmod(Folder.c_str(), 0755);
      std::error_code ec;
      std::filesystem::remove_all(Folder, ec);
    }
  } remove{folder};
  const bool root = ::geteuid() == 0;
  if (root)
    for (std::filesystem::path p = folder.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
      struct stat st{};
      if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
        GTEST_SKIP() << "another user cannot reach " << p;
    }
  const uid_t user = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  std::ofstream((folder / "own.ap").string()) << "old";
  std::ofstream((folder / "ro.ap").string()) << "kept";
  ASSERT_EQ(::chown((folder / "own.ap").c_str(), user, group), 0);
  ASSERT_EQ(::chown((folder / "ro.ap").c_str(), user, group), 0);
  ASSERT_EQ(::chmod((folder / "ro.ap").c_str(), 0444), 0);
  // The folder: open to pass through and read, closed to new files.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const auto name = [&](const char* file) { return rtl::Utf8ToString((folder / file).string()); };
  String ownError, roError, newError;
  {
    struct TAs {
      bool Root;
      explicit TAs(bool root, uid_t user) : Root(root) {
        if (Root) {
          EXPECT_EQ(::setresuid(uid_t(-1), user, uid_t(-1)), 0);
        }
      }
      ~TAs() {
        if (Root) {
          EXPECT_EQ(::setresuid(uid_t(-1), 0, uid_t(-1)), 0);
        }
      }
    } as(root, user);
    const auto save = [&](const char* file) {
      try {
        fForm->SaveProfile(name(file));
      } catch (const Exception& e) {
        return e.Message();
      }
      return String();
    };
    ownError = save("own.ap");
    roError = save("ro.ap");
    newError = save("new.ap");
  }
  EXPECT_EQ(ownError, u"Cannot create file \"" + name("own.ap") + u"\". Permission denied");
  EXPECT_NE(roError, u"");
  EXPECT_NE(newError, u"");
  std::ifstream own((folder / "own.ap").string(), std::ios::binary), ro((folder / "ro.ap").string());
  const std::string ownBytes((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
  const std::string roBytes((std::istreambuf_iterator<char>(ro)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ownBytes, "old");
  EXPECT_EQ(roBytes, "kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "new.ap"));
  EXPECT_NE(fForm->FileName(), name("own.ap"));
}

// Open never waits for a file that is no regular file: a FIFO without a
// writer (a person's pick in the dialog) and a device are refused at once,
// naming them, instead of freezing the window. A FIFO still waited for is
// given a writer after a minute, so that the fault fails the test rather
// than hanging it.
TEST_F(ProfilingWindow, OpenRefusesAFifoAndADeviceWithoutWaiting) {
  const std::string fifo = (fDir / "fifo.ap").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) return;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto refused = [&](const String& name) {
    try {
      fForm->LoadProfile(name);
    } catch (const EFOpenError& e) {
      return e.Message();
    } catch (const Exception& e) {
      return u"another error: " + e.Message();
    }
    return String(u"opened");
  };
  const String fifoMessage = refused(File("fifo.ap"));
  const String deviceMessage = refused(u"/dev/null");
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_all();
  watchdog.join();
  EXPECT_EQ(fifoMessage, u"Súbor " + File("fifo.ap") + u" nie je obyčajný súbor.");
  EXPECT_EQ(deviceMessage, u"Súbor /dev/null nie je obyčajný súbor.");
  EXPECT_EQ(fForm->Caption(), Caption(u""));
  // A folder is no file either.
  EXPECT_EQ(refused(rtl::Utf8ToString(fDir.string())).rfind(u"Cannot open file \"", 0), 0u);
}

TEST_F(ProfilingWindow, FrameFiltersSortsExportsAndShowsDetails) {
  fHandler->Start();
  Record();
  fController->EnterProc(u"BO", u"TFirm", u"LoadAll", nullptr, 400);
  fController->ExitProc(u"BO", u"TFirm", u"LoadAll", nullptr, 900);
  fHandler->Stop();
  fForm->ShowStatistics();
  TZtProfilingHandlerFrame* frame = Frame(ogbAreaClassMethod);
  vcl::TListView* list = frame->lvMethodStatistics;
  // Sorted by the time with children, largest first; the first row chosen.
  EXPECT_EQ(Names(frame).front(), u"BO.TFirm.LoadAll");
  EXPECT_EQ(list->ItemIndex(), 0);

  // The filter keeps names ending with ".Load" in any case.
  frame->edMethodStatisticsFilter->SetText(u"[.]Load$");
  frame->edMethodStatisticsFilter->OnChange(frame->edMethodStatisticsFilter);
  EXPECT_EQ(Names(frame), (std::vector<String>{u"BO.TFirm.Load", u"PA.X.Load"}));
  frame->edMethodStatisticsFilter->SetText(u"");
  frame->edMethodStatisticsFilter->OnChange(frame->edMethodStatisticsFilter);
  EXPECT_EQ(Names(frame).size(), 4u);

  // Clicking "calls" twice reverses the order; the chosen method stays.
  list->SetItemIndex(2);
  const String chosen = Names(frame)[2];
  vcl::TListColumn* calls = list->Columns()->Items(3);
  list->OnColumnClick(list, calls);
  EXPECT_EQ(Names(frame)[size_t(list->ItemIndex())], chosen);
  const std::vector<String> once = Names(frame);
  list->OnColumnClick(list, calls);
  EXPECT_EQ(Names(frame)[size_t(list->ItemIndex())], chosen);
  std::vector<String> twice = Names(frame);
  EXPECT_EQ(std::set<String>(once.begin(), once.end()), std::set<String>(twice.begin(), twice.end()));

  // The export: a quoted header, then a row per method.
  const String text = frame->ExportListView(list);
  EXPECT_EQ(text.substr(0, 12), u"\"method\"\t\"w/");
  size_t lines = 0;
  for (size_t at = 0; (at = text.find(u"\t\r\n", at)) != String::npos; ++at) ++lines;
  EXPECT_EQ(lines, 5u);
  EXPECT_EQ(frame->ExportListView(frame->lvCallers).find(u"\r\n"), text.find(u"\r\n"));
  const String saved = File("list.csv");
  frame->SaveListView(list, saved);
  std::ifstream in((fDir / "list.csv").string(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 2 + text.size() * 2);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xff\xfe\x22\0", 4));

  // The detail of an SG method says there is none; the area's form is made
  // once and kept. Pages 2 and 3 make no detail forms.
  for (Integer i = 0; i < list->Items()->Count(); ++i) {
    if (list->Items()->Item(i)->Caption() != u"SG.TGrid.Paint") continue;
    list->SetItemIndex(i);
    list->OnSelectItem(list, list->Items()->Item(i), true);
  }
  ASSERT_TRUE(frame->SelectedFrameForm());
  EXPECT_EQ(frame->SelectedFrameForm()->lblDescription->Caption(), u"No detail available.");
  EXPECT_TRUE(frame->SelectedFrameForm()->pnFrame->Visible());
  const Integer forms = frame->AreaFormCount();
  list->OnSelectItem(list, list->Selected(), true);
  EXPECT_EQ(frame->AreaFormCount(), forms);
  EXPECT_EQ(Frame(ogbAreaMethod)->AreaFormCount(), 0);
  EXPECT_EQ(Frame(ogbArea)->AreaFormCount(), 0);
  EXPECT_FALSE(Frame(ogbArea)->pnMethodDetail->Visible());
}

TEST_F(ProfilingWindow, CtrlCCopiesTheFocusedListOnceInAnyKeyOrder) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  vcl::Application->ProcessMessages();
  vcl::TListView* list = Frame(ogbAreaClassMethod)->lvMethodStatistics;
  list->SetFocus();
  vcl::Application->ProcessMessages();
  ASSERT_TRUE(list->Focused());
  const String exported = Frame(ogbAreaClassMethod)->ExportListView(list);
  // Each step presses (+) or releases (-) Ctrl (^), Shift (S) or C.
  struct TCase {
    const char* Keys;
    int Copies;
  };
  const TCase cases[] = {
      {"+^ +C -C -^", 1},      // the menu's shortcut on the press; the release copies no more
      {"+^ +C -^ -C", 1},      // Ctrl released first, as a test driver may
      {"+C +^ -C -^", 1},      // Ctrl after C: the release copies
      {"+^ +C +C +C -C -^", 3},  // a held key repeats
      {"+S +^ +C -C -^ -S", 0},  // Ctrl+Shift+C is no copy
      {"+C -C", 0},
  };
  for (const TCase& c : cases) {
    int copies = 0;
    std::istringstream steps(c.Keys);
    for (std::string step; steps >> step;) {
      const Word key = step[1] == '^' ? vcl::VK_CONTROL : step[1] == 'S' ? vcl::VK_SHIFT : Word('C');
      vcl::Clipboard()->SetAsText(u"-");
      vcl::InputKey({key, 0, step[0] == '+', false, {}});
      vcl::Application->ProcessMessages();
      const String text = vcl::Clipboard()->AsText();
      if (text == u"-") continue;
      ++copies;
      EXPECT_EQ(text, exported) << c.Keys << " at " << step;
    }
    EXPECT_EQ(copies, c.Copies) << c.Keys;
  }
}

TEST_F(ProfilingWindow, ToolBarsTakeTheirPicturesFromTheImageListRegistry) {
  // The window made at set-up found no registry: captions alone.
  EXPECT_EQ(fForm->imgToolBar->Count(), 0);
  EXPECT_EQ(Frame(ogbArea)->imgToolBarDisable->Count(), 0);
  // The context starts the registry when the window asks for it, and
  // disposes of it with itself.
  IPtr<TZtImageListACe> registry(NewObject<TZtImageListACe>());
  IntfCast<IZtApplicationContextInternals>(fContext)->RegisterExtension(
      IZtImageListACe::IID, static_cast<IZtImageListACe*>(registry.get()));
  TZtProfilingFormPtr form(NewObject<TZtProfilingForm>(nullptr));
  form->ConnectToAppContext(fContext.get());
  form->Initialize();
  // Each button's picture is the registry's picture of its command, in
  // both lists; the frames' check buttons follow the window's seven.
  TZtProfilingHandlerFrame* frame = form->Frame(ogbAreaMethod);
  struct TCase {
    vcl::TToolButton* Button;
    vcl::TImageList* Enabled;
    vcl::TImageList* Disabled;
    Integer Picture;
  };
  const TCase cases[] = {
      {form->tbStart, form->imgToolBar, form->imgToolBarDisable, 0},
      {form->tbPause, form->imgToolBar, form->imgToolBarDisable, 2},
      {form->tbProfileThreads, form->imgToolBar, form->imgToolBarDisable, 3},
      {form->tbProcessRAW, form->imgToolBar, form->imgToolBarDisable, 6},
      {frame->tbShowCallers, frame->imgToolBar, frame->imgToolBarDisable, 7},
      {frame->tbShowChildrenCalls, frame->imgToolBar, frame->imgToolBarDisable, 8},
  };
  for (const TCase& c : cases) {
    const std::string what = rtl::StringToUtf8(c.Button->Name());
    const Integer index = c.Button->ImageIndex();
    ASSERT_GE(index, 0) << what;
    ASSERT_LT(index, c.Enabled->Count()) << what;
    EXPECT_EQ(c.Enabled->Width(), 20) << what;
    EXPECT_EQ(c.Enabled->Image(index), registry->GetImageList(u"ToolsToolbarImages")->Image(c.Picture)) << what;
    EXPECT_EQ(c.Disabled->Image(index), registry->GetImageList(u"ToolsToolbarDisableImages")->Image(c.Picture))
        << what;
  }
  EXPECT_EQ(form->tbFuntions->Images(), form->imgToolBar);
  EXPECT_EQ(frame->tbFuntions->DisabledImages(), frame->imgToolBarDisable);
}

// Every page shows its threads, "All thread" chosen, when it comes up,
// whichever page was shown when the statistics came.
TEST_F(ProfilingWindow, EachPageShowsItsThreadsWhenItComesUp) {
  auto showPage = [&](vcl::TTabSheet* page) {
    bool allow = true;
    fForm->pgcGroupBy->OnChanging(fForm->pgcGroupBy, allow);
    fForm->pgcGroupBy->SetActivePage(page);
    fForm->pgcGroupBy->OnChange(fForm->pgcGroupBy);
  };
  const std::pair<vcl::TTabSheet*, TZtOutputGroupBy> pages[] = {{fForm->tabAreaMethod, ogbAreaMethod},
                                                                {fForm->tabArea, ogbArea},
                                                                {fForm->tabAreaClassMethod, ogbAreaClassMethod}};
  for (vcl::TTabSheet* shownFirst : {fForm->tabAreaClassMethod, fForm->tabArea}) {
    showPage(shownFirst);
    fHandler->Start();
    Record();
    fHandler->Stop();
    fForm->ShowStatistics();
    for (const auto& [page, grouping] : pages) {
      SCOPED_TRACE(rtl::StringToUtf8(page->Caption()));
      TZtProfilingHandlerFrame* frame = Frame(grouping);
      const std::vector<String> rows = Names(frame);
      showPage(page);
      vcl::TTreeView* tree = frame->tvThreads;
      IZtMethodsList& list = *frame->MethodsList();
      ASSERT_EQ(rows.size(), 3u);
      ASSERT_EQ(list.GetKeyCount(), 2);  // all threads and the one that recorded
      ASSERT_EQ(tree->Items()->Count(), 2);
      for (Integer i = 0; i < 2; ++i) EXPECT_EQ(tree->Items()->Item(i)->Text(), list.GetKeyName(i));
      EXPECT_EQ(tree->Items()->Item(0)->Text(), u"All thread");
      EXPECT_EQ(tree->Selected(), tree->Items()->Item(0));
      EXPECT_EQ(Names(frame), rows);
      tree->SetSelected(tree->Items()->Item(1));
      EXPECT_EQ(frame->MethodsList()->GetSelectedKey(), 1);
      EXPECT_EQ(Names(frame).size(), rows.size());
      tree->SetSelected(tree->Items()->Item(0));
    }
  }
}

TEST_F(ProfilingWindow, ChangingPagesCarriesThreadSortAndWidths) {
  fController->EnterProc(u"BO", u"A", u"M", nullptr, 1);  // not recording: dropped
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  TZtProfilingHandlerFrame* first = Frame(ogbAreaClassMethod);
  TZtProfilingHandlerFrame* second = Frame(ogbAreaMethod);
  vcl::TTreeView* tree = first->tvThreads;
  ASSERT_GE(tree->Items()->Count(), 2);
  tree->SetSelected(tree->Items()->Item(1));
  first->lvMethodStatistics->OnColumnClick(first->lvMethodStatistics, first->lvMethodStatistics->Columns()->Items(0));
  first->lvMethodStatistics->Columns()->Items(0)->SetWidth(222);
  bool allow = true;
  fForm->pgcGroupBy->OnChanging(fForm->pgcGroupBy, allow);
  fForm->pgcGroupBy->SetActivePage(fForm->tabAreaMethod);
  fForm->pgcGroupBy->OnChange(fForm->pgcGroupBy);
  EXPECT_EQ(second->MethodsList()->GetSelectedKey(), first->MethodsList()->GetSelectedKey());
  EXPECT_EQ(second->tvThreads->Selected()->Text(), tree->Selected()->Text());
  EXPECT_EQ(second->MethodsList()->GetSort(), first->MethodsList()->GetSort());
  EXPECT_EQ(second->lvMethodStatistics->Columns()->Items(0)->Width(), 222);
}

// Each page's method list comes up with a row chosen and drawn as chosen,
// whichever page was left: the list takes the focus.
TEST_F(ProfilingWindow, ChangingPagesKeepsTheChosenRowSelected) {
  fHandler->Start();
  Record();
  fHandler->Stop();
  fForm->ShowStatistics();
  const std::pair<vcl::TTabSheet*, TZtOutputGroupBy> pages[] = {{fForm->tabAreaMethod, ogbAreaMethod},
                                                               {fForm->tabArea, ogbArea},
                                                               {fForm->tabAreaClassMethod, ogbAreaClassMethod},
                                                               {fForm->tabArea, ogbArea},
                                                               {fForm->tabAreaMethod, ogbAreaMethod}};
  for (const auto& [page, grouping] : pages) {
    SCOPED_TRACE(rtl::StringToUtf8(page->Name()));
    bool allow = true;
    fForm->pgcGroupBy->OnChanging(fForm->pgcGroupBy, allow);
    fForm->pgcGroupBy->SetActivePage(page);
    fForm->pgcGroupBy->OnChange(fForm->pgcGroupBy);
    vcl::TListView* list = Frame(grouping)->lvMethodStatistics;
    ASSERT_GT(list->Items()->Count(), 0);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_TRUE(list->IsSelected(0));
    EXPECT_EQ(list->SelCount(), 1);
    // The list has the focus, so the chosen row shows in the selection's
    // colours and not in those of a list without focus.
    EXPECT_TRUE(list->Focused());
  }
}

}  // namespace
