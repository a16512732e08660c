/*
 * Takes the profiler's project extension through start-up and shutdown in an application context
 * of its own, with a command line chosen by the test. StartUp connects, registers and initializes
 * the extension, then fetches the profiler service from the context, and the tests work through
 * that service and its data store. ShutDown takes things apart again and also runs from TearDown.
 * The checks cover the auto-start switch, the temporary file, the start-up log and the shortcut
 * that opens the window.
 */
#include "zt/profilere/uProfilerProject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "ProfilerTestSupport.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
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
  // The arguments are dropped and the bare format is kept, so a line logged this way shows its
  // placeholders unfilled.
  void LogFmt(TZtFineLogLevel level, StringView format, TZtLogArgs) override {
    Log(level, format);
  }
  String ApplicationTitle() override { return u"test"; }
  Integer GetExitCode() override { return 0; }
  IPtr<IZtApplication> GetApplication() override { return nullptr; }
};

// The extension with a given command line.
class TTestProfilerProject : public TZtProfilerProject {
 public:
  std::vector<String> Params;

 protected:
  std::vector<String> CommandLineParams() override { return Params; }
};

class ProfilerProject : public ::testing::Test {
 protected:
  void StartUp(std::vector<String> params) {
    fProject = NewObject<TLogProject>();
    fContext = ZtNewApplicationContext(nullptr);
    fExtension = NewObject<TTestProfilerProject>();
    // The command line is set before the extension is connected, so whichever of the next steps
    // reads it finds the test's values.
    fExtension->Params = std::move(params);
    fExtension->ConnectToAppContext(fContext.get());
    fExtension->RegisterAplicationContextExtensions(fProject.get(), fContext.get());
    fExtension->InitializeAplicationContextExtensions(fProject.get(), fContext.get());
    fService = ContextGet<IZtProfilerACe>(fContext.get());
  }
  // Returns at once without a context, so a test may call it before TearDown does, or never call
  // StartUp at all. The service reference is let go before the context is disposed, and the
  // extension is disposed last.
  void ShutDown() {
    if (!fContext) return;
    fService = nullptr;
    IntfCast<IZtDisposable>(fContext)->Dispose();
    fContext = nullptr;
    fExtension->Dispose();
  }
  void TearDown() override { ShutDown(); }
  IPtr<IZtProfilingHandler> Handler() { return IntfCast<IZtProfilingHandler>(fService); }
  // The cast is to a reference, so a store of another class throws here instead of giving a null
  // pointer.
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
  // Lines naming InitializeAplicationContextExtensions are dropped unless they also contain
  // _DataStore, because the data store section has that same text in its name. Leave lines carry
  // no name and all stay, which is why four leaves stand against three enters below.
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
  // The path is copied now, because the check after ShutDown needs it when the store can no longer
  // be asked.
  const std::string path = StringToUtf8(Store().TempFileName());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);

  fService->GetBOProfiler()->EnterProc(u"C", u"M", nullptr);
  // The same method is entered on a second thread, which has a stack of its own. The join makes
  // sure this Enter is done before Stop.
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
  // The prefix may be "--", "-" or "/", but not "//" and not missing. Letter case is ignored, and
  // the name must match to its end, so a trailing X is refused.
  const std::vector<Case> cases = {{u"--ProfilingAutoStart", true}, {u"-PROFILINGAUTOSTART", true},
                                   {u"/profilingautostart", true}, {u"ProfilingAutoStart", false},
                                   {u"/ProfilingAutoStartX", false}, {u"//ProfilingAutoStart", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TZtProfilerProject::CmdLineHasOption({c.param}, u"ProfilingAutoStart"), c.found)
        << StringToUtf8(c.param);
}

// The shortcut comes through the application's shortcut road, as a person
// presses it in any focused control of the process: the keys go in as the
// window kernel's input and the keys held are the kernel's. Without Alt,
// without Ctrl, or with another key nothing opens; the chord opens the
// window, and again once it was hidden; the key goes on to the control.
TEST_F(ProfilerProject, TheChordPressedInAFocusedControlOpensTheWindow) {
  vcl::UseHeadlessBackend();
  vcltest::TInteractiveScope interactive(true);
  StartUp({});
  std::unique_ptr<vcl::TForm> form(new vcl::TForm(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto* edit = new vcl::TEdit(form.get());
  edit->SetParent(form.get());
  Integer keysSeen = 0;
  struct TKeyCount {
    Integer& Seen;
    void KeyDown(TObject*, Word& key, vcl::TShiftState) {
      if (key == vcl::VK_F12 || key == 0x7A) ++Seen;  // F12, F11
    }
  } count{keysSeen};
  edit->OnKeyDown = MethodOf<&TKeyCount::KeyDown>(&count);
  form->Show();
  edit->SetFocus();
  vcl::Application->ProcessMessages();
  struct TKey {
    Word Key, Scan;
  };
  const TKey ctrl{vcl::VK_CONTROL, 0x1D}, shift{vcl::VK_SHIFT, 0x2A}, alt{vcl::VK_MENU, 0x38},
      f12{vcl::VK_F12, 0x58}, f11{0x7A, 0x57};
  // The keys pressed in order and let go in reverse.
  const auto chord = [&](std::vector<TKey> keys) {
    for (const TKey& k : keys) vcl::InputKey({k.Key, k.Scan, true, false, {}});
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) vcl::InputKey({k->Key, k->Scan, false, false, {}});
    vcl::Application->ProcessMessages();
  };
  // The form is asked for anew each time, because it is null until the chord first opens it.
  const auto window = [&] { return dynamic_cast<TZtProfilerACe&>(*fService).ControlForm(); };
  chord({ctrl, shift, f12});
  chord({ctrl, shift, alt, f11});
  chord({shift, alt, f12});
  chord({f12});
  EXPECT_FALSE(window());
  chord({ctrl, shift, alt, f12});
  ASSERT_TRUE(window());
  EXPECT_TRUE(window()->Visible());
  // Four refused chords and the accepted one make 5, so the control also gets the key that opened
  // the window. The modifier presses are not counted by the handler.
  EXPECT_EQ(keysSeen, 5);
  window()->Hide();
  vcl::Application->ProcessMessages();
  // The edit gets the focus back before the second chord. This time the modifiers go down in
  // another order, which must make no difference.
  edit->SetFocus();
  chord({alt, shift, ctrl, f12});
  EXPECT_TRUE(window()->Visible());
  // The form is destroyed here, while the counter its edit's handler points to still exists.
  // Locals go in reverse order of declaration, so at the end of the test the counter would go
  // first.
  form.reset();
  vcl::Application->ProcessMessages();
}

TEST_F(ProfilerProject, ShowProfilerWithoutServiceDoesNothing) {
  IPtr<TTestProfilerProject> ext = NewObject<TTestProfilerProject>();
  EXPECT_THROW(ext->ShowProfiler(), Exception);  // not connected
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  ext->ConnectToAppContext(context.get());
  // The extension is connected now, but its service was never registered in this context, so the
  // call finds nothing to show and returns quietly.
  ext->ShowProfiler();
  IntfCast<IZtDisposable>(context)->Dispose();
}

}  // namespace
