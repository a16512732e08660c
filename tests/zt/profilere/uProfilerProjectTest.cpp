#include "zt/profilere/uProfilerProject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "ProfilerTestSupport.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/uProfiler.h"
#include "zt/zrl/iProject.h"

namespace {

using namespace zt;
using namespace proftest;

// A project that writes down its log lines.
class TLogProject : public TInterfacedObject, public virtual IZtProject {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProject)
  std::vector<std::string> Lines;
  void SetErrorExitCode() override {}
  void Log(TZtFineLogLevel level, StringView text) override {
    Lines.push_back((level == llEnter ? "> " : level == llLeave ? "< " : "  ") +
                    StringToUtf8(text));
  }
  void LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs) override {
    Log(level, format);
  }
  String ApplicationTitle() override { return u"test"; }
  Integer GetExitCode() override { return 0; }
  IPtr<IZtApplication> GetApplication() override { return nullptr; }
};

// The extension with a given command line and keys held down.
class TTestProfilerProject : public TZtProfilerProject {
 public:
  std::vector<String> Params;
  std::set<Integer> KeysDown;

 protected:
  SmallInt GetKeyState(Integer key) override { return KeysDown.contains(key) ? -128 : 0; }
  std::vector<String> CommandLineParams() override { return Params; }
};

class ProfilerProject : public ::testing::Test {
 protected:
  void StartUp(std::vector<String> params) {
    fProject = NewObject<TLogProject>();
    fContext = ZtNewApplicationContext(nullptr);
    fExtension = NewObject<TTestProfilerProject>();
    fExtension->Params = std::move(params);
    fExtension->ConnectToAppContext(fContext.get());
    fExtension->RegisterAplicationContextExtensions(fProject.get(), fContext.get());
    fExtension->InitializeAplicationContextExtensions(fProject.get(), fContext.get());
    fService = ContextGet<IZtProfilerACe>(fContext.get());
  }
  void ShutDown() {
    if (!fContext) return;
    fService = nullptr;
    IntfCast<IZtDisposable>(fContext)->Dispose();
    fContext = nullptr;
    fExtension->Dispose();
  }
  void TearDown() override { ShutDown(); }
  IPtr<IZtProfilingHandler> Handler() { return IntfCast<IZtProfilingHandler>(fService); }
  TZtProfilerDataStore& Store() {
    return dynamic_cast<TZtProfilerDataStore&>(*fExtension->ProfilerDataStore());
  }

  IPtr<TLogProject> fProject;
  IPtr<IZtApplicationContext> fContext;
  IPtr<TTestProfilerProject> fExtension;
  IPtr<IZtProfilerACe> fService;
};

TEST_F(ProfilerProject, WithoutTheSwitchHandlesAreLiveButRecordNothing) {
  StartUp({u"-other", u"ProfilingAutoStart"});  // no prefix: not the switch
  ASSERT_TRUE(fExtension->ProfilerDataStore());
  EXPECT_EQ(IntfCast<IZtProfilerACeController>(fService)->GetDataStore().get(),
            fExtension->ProfilerDataStore().get());
  EXPECT_FALSE(Handler()->GetEnabled());
  IPtr<IZtProfiler> handle = fService->GetBOProfiler();
  EXPECT_TRUE(dynamic_cast<TZtProfiler*>(handle.get()));
  handle->EnterProc(u"C", u"M", nullptr);
  EXPECT_TRUE(Store().TempFileName().empty());  // nothing opened, nothing written
  EXPECT_TRUE(ZtExceptionProfiler());

  // The log sections of the start-up, in order.
  std::vector<std::string> ours;
  for (const auto& line : fProject->Lines)
    if (line.find("InitializeAplicationContextExtensions") == std::string::npos ||
        line.find("_DataStore") != std::string::npos)
      ours.push_back(line);
  EXPECT_EQ(ours, (std::vector<std::string>{"> DoInitializeAplicationContextExtensions_DataStore",
                                            "> InitStore", "< ", "< ",
                                            "> RegisterAplicationContextExtensions_AppEvents",
                                            "< ",
                                            "< "}));  // the last closes the base's frame
}

TEST_F(ProfilerProject, TheSwitchStartsProfilingAndShutdownDeletesTheFile) {
  StartUp({u"x", u"/profilingautostart"});
  EXPECT_TRUE(Handler()->GetEnabled());
  const std::string path = StringToUtf8(Store().TempFileName());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);

  fService->GetBOProfiler()->EnterProc(u"C", u"M", nullptr);
  std::thread([&] { fService->GetBOProfiler()->EnterProc(u"C", u"M", nullptr); }).join();
  IPtr<TRecordingOutput> out = NewObject<TRecordingOutput>();
  Handler()->InitProfilerOutput(out.get());
  Handler()->Stop();
  IntfCast<IZtExportStatistics>(fService)->ExportStatistics(out.get(), ogbAreaClassMethod);
  EXPECT_EQ(out->Log.size(), 4u);  // two threads' Enter, each closed at Finish

  ShutDown();
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_FALSE(ZtExceptionProfiler());
}

TEST_F(ProfilerProject, SwitchSpellings) {
  struct Case {
    std::u16string param;
    bool found;
  };
  const std::vector<Case> cases = {{u"--ProfilingAutoStart", true}, {u"-PROFILINGAUTOSTART", true},
                                   {u"/profilingautostart", true}, {u"ProfilingAutoStart", false},
                                   {u"/ProfilingAutoStartX", false}, {u"//ProfilingAutoStart", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TZtProfilerProject::CmdLineHasOption({c.param}, u"ProfilingAutoStart"), c.found)
        << StringToUtf8(c.param);
}

TEST_F(ProfilerProject, ShortcutNeedsCtrlShiftAltF12) {
  StartUp({});
  auto press = [&](std::set<Integer> keys, Word code) {
    fExtension->KeysDown = std::move(keys);
    bool handled = false;
    fExtension->AppEvents()->ShortCut(TZtShortCutMessage{code}, handled);
    EXPECT_FALSE(handled);
  };
  auto form = [&] { return dynamic_cast<TZtProfilerACe&>(*fService).ControlForm(); };
  using P = TZtProfilerProject;
  press({P::VK_CONTROL, P::VK_SHIFT}, P::VK_F12);
  press({P::VK_CONTROL, P::VK_SHIFT, P::VK_MENU}, 0x7A);
  press({P::VK_SHIFT, P::VK_MENU}, P::VK_F12);
  EXPECT_FALSE(form());
  press({P::VK_CONTROL, P::VK_SHIFT, P::VK_MENU}, P::VK_F12);
  ASSERT_TRUE(form());
  EXPECT_TRUE(form()->Visible());
  form()->Hide();
  press({P::VK_CONTROL, P::VK_SHIFT, P::VK_MENU}, P::VK_F12);
  EXPECT_TRUE(form()->Visible());
}

TEST_F(ProfilerProject, ShowProfilerWithoutServiceDoesNothing) {
  IPtr<TTestProfilerProject> ext = NewObject<TTestProfilerProject>();
  EXPECT_THROW(ext->ShowProfiler(), Exception);  // not connected
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  ext->ConnectToAppContext(context.get());
  ext->ShowProfiler();
  IntfCast<IZtDisposable>(context)->Dispose();
}

}  // namespace
