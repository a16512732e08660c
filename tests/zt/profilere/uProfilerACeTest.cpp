#include "zt/profilere/uProfilerACe.h"

#include <gtest/gtest.h>

#include <thread>

#include "ProfilerTestSupport.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/uProfiler.h"
#include "zt/profilere/uProfilerArea.h"
#include "zt/zrl/iZRLSystem.h"

namespace {

using namespace zt;
using namespace proftest;

// Number of 14-byte records (no method data) in a memory store.
size_t RecordCount(TMemoryStore& store) { return store.Bytes().size() / 14; }

using ProfilerService = ServiceFixture;

TEST_F(ProfilerService, HandleKindIsFixedAtFirstRequest) {
  IPtr<IZtProfiler> early = fService->GetBOProfiler();
  EXPECT_TRUE(dynamic_cast<TZtDummyProfiler*>(early.get()));
  EXPECT_FALSE(ZtExceptionProfiler());
  EXPECT_FALSE(ZtScriptProfiler());

  SetMemoryStore();
  // Still the same no-op handle for that area; a new area gets a live one.
  EXPECT_EQ(fService->GetBOProfiler().get(), early.get());
  IPtr<IZtProfiler> live = fService->GetDataSetProfiler();
  EXPECT_TRUE(dynamic_cast<TZtProfiler*>(live.get()));
  EXPECT_EQ(live->GetArea(), u"DT");
  EXPECT_EQ(fService->GetDataSetProfiler().get(), live.get());
  EXPECT_EQ(live->GetOwner().get(), static_cast<IZtProfilerOwner*>(&Service()));

  // The process-wide handles are the service's own "E" and "SCR" handles.
  EXPECT_EQ(ZtExceptionProfiler().get(), fService->GetEProfiler().get());
  EXPECT_EQ(ZtScriptProfiler().get(), fService->GetSCRProfiler().get());
  EXPECT_EQ(ZtExceptionProfiler()->GetArea(), u"E");
  EXPECT_EQ(ZtScriptProfiler()->GetArea(), u"SCR");
}

TEST_F(ProfilerService, EveryGetterCarriesItsAreaCode) {
  SetMemoryStore();
  IZtProfilerACe& s = *fService;
  const std::vector<std::pair<IPtr<IZtProfiler>, std::u16string>> table = {
      {s.GetBOProfiler(), u"BO"},          {s.GetPSAProfiler(), u"PA"},
      {s.GetSCRProfiler(), u"SCR"},        {s.GetTCPProfiler(), u"TCP"},
      {s.GetRollProfiler(), u"ROL"},       {s.GetPCHProfiler(), u"PCH"},
      {s.GetSRVProfiler(), u"SRV"},        {s.GetALAProfiler(), u"ALA"},
      {s.GetSITEProfiler(), u"SITE"},      {s.GetSGProfiler(), u"SG"},
      {s.GetEProfiler(), u"E"},            {s.GetUFProfiler(), u"UF"},
      {s.GetStoreClosingProfiler(), u"STCL"}, {s.GetRestoreConnectionProfiler(), u"RC"},
      {s.GetUpdateConnectionProfiler(), u"UC"}, {s.GetFrameProfiler(), u"FR"},
      {s.GetShellProfiler(), u"SH"},       {s.GetCRPProfiler(), u"CRP"},
      {s.GetSCMProfiler(), u"SCM"},        {s.GetUserInteractionProfiler(), u"UI"},
      {s.GetAutoServerTaskProfiler(), u"AST"}, {s.GetServiceManagerProfiler(), u"SM"},
      {s.GetCPNTProfiler(), u"CPNT"},      {s.GetDataSetProfiler(), u"DT"},
      {s.GetDataProtectionProfiler(), u"DP"}, {s.GetDynamicSQLProfiler(), u"DSQL"},
      {s.GetCacheProfiler(), u"CH"},       {s.GetWebAPIProfiler(), u"WA"},
      {s.GetBackendProfiler(), u"BND"}};
  ASSERT_EQ(table.size(), 29u);
  for (const auto& [handle, code] : table) EXPECT_EQ(handle->GetArea(), code);
}

TEST_F(ProfilerService, StartStopNestAndUnbalancedStopIsRefused) {
  // Starting without a store is a fault of the caller.
  EXPECT_NE(AssertText([&] { fHandler->Start(); }), "<none>");
  EXPECT_FALSE(fHandler->GetEnabled());

  SetMemoryStore();
  fHandler->AddEnabledThread(99);
  fHandler->Start();
  fHandler->Start();
  fHandler->Stop();
  EXPECT_TRUE(fHandler->GetEnabled());
  EXPECT_EQ(Service().EnabledThreads(), std::vector<Cardinal>{99});
  fHandler->Stop();
  EXPECT_FALSE(fHandler->GetEnabled());
  // The last Stop empties the filter.
  EXPECT_TRUE(Service().EnabledThreads().empty());
  EXPECT_EQ(AssertText([&] { fHandler->Stop(); }), "Profiler: chyba v zanoření Start() a Stop()");
  EXPECT_FALSE(fHandler->GetEnabled());
}

TEST_F(ProfilerService, ChangesRefusedWhileProfilingRuns) {
  IPtr<TMemoryStore> store = SetMemoryStore();
  fHandler->AddEnabledThread(5);
  fHandler->AddEnabledThread(5);
  EXPECT_EQ(Service().EnabledThreads(), std::vector<Cardinal>{5});
  fHandler->Start();
  EXPECT_EQ(AssertText([&] { fHandler->AddEnabledThread(6); }),
            "Profiler: Povolená vlákna lze přidávat jenom při zastaveném profilování");
  EXPECT_NE(AssertText([&] { fController->SetDataStore(NewMemoryStore().get()); }), "<none>");
  EXPECT_EQ(fController->GetDataStore().get(), static_cast<IZtProfilerDataStore*>(store.get()));
  EXPECT_EQ(Service().EnabledThreads(), std::vector<Cardinal>{5});
}

TEST_F(ProfilerService, RecordsOnlyWhileStarted) {
  IPtr<TMemoryStore> store = SetMemoryStore();
  IPtr<IZtProfiler> bo = fService->GetBOProfiler();
  EXPECT_FALSE(bo->GetEnabled());
  bo->EnterProc(u"TFoo", u"Load", nullptr);  // stopped: dropped
  fHandler->Start();
  EXPECT_TRUE(bo->GetEnabled());
  bo->EnterProc(u"TFoo", u"Load", nullptr);
  bo->ExitProc(u"TFoo", u"Load", nullptr);
  fHandler->Stop();
  bo->ExitProc(u"TFoo", u"Load", nullptr);  // stopped again: dropped
  EXPECT_EQ(RecordCount(*store), 2u);
  const TBytes bytes = store->Bytes();
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[14], 3);

  // An explicit counter is taken as it is.
  fHandler->Start();
  fController->EnterProc(u"BO", u"TFoo", u"Save", nullptr, 12345);
  fHandler->Stop();
  Int64 counter = 0;
  std::memcpy(&counter, store->Bytes().data() + 28 + 5, 8);
  EXPECT_EQ(counter, 12345);
}

TEST_F(ProfilerService, ThreadFilterDropsOtherThreads) {
  IPtr<TMemoryStore> store = SetMemoryStore();
  IPtr<IZtProfiler> bo = fService->GetBOProfiler();
  fHandler->AddEnabledThread(ZRLSystem::GetCurrentThreadId());
  fHandler->Start();
  bool otherEnabled = false;
  std::thread other([&] {
    otherEnabled = bo->GetEnabled();
    bo->EnterProc(u"TFoo", u"Other", nullptr);
    bo->ExitProc(u"TFoo", u"Other", nullptr);
  });
  other.join();
  EXPECT_TRUE(otherEnabled);  // GetEnabled does not apply the filter
  EXPECT_EQ(RecordCount(*store), 0u);
  bo->EnterProc(u"TFoo", u"Mine", nullptr);
  EXPECT_EQ(RecordCount(*store), 1u);
  fHandler->Stop();

  // Without a filter every thread is recorded, whole records only.
  fHandler->Start();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        bo->EnterProc(u"TFoo", i, nullptr);
        bo->ExitProc(u"TFoo", i, nullptr);
      }
    });
  for (auto& t : threads) t.join();
  fHandler->Stop();
  const TBytes bytes = store->Bytes();
  ASSERT_EQ(bytes.size(), (1 + 4 * 400) * 14u);
  for (size_t i = 0; i < bytes.size(); i += 14) {
    EXPECT_TRUE(bytes[i] == 2 || bytes[i] == 3) << i;
    EXPECT_EQ(bytes[i + 13], 4) << i;
  }
}

TEST_F(ProfilerService, FindAreaMakesANullHelperOnceAndRefusesDuplicates) {
  IPtr<IZtProfilerArea> a = fController->FindArea(u"XY");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetAreaCode(), u"XY");
  EXPECT_EQ(a->GetFullAreaName(), u"XY");
  EXPECT_EQ(fController->FindArea(u"XY").get(), a.get());
  // Exact comparison: another case is another area.
  EXPECT_NE(fController->FindArea(u"xy").get(), a.get());

  IPtr<IZtProfilerArea> bo = NewObject<TZtProfilerArea>(u"BO", u"Business objects");
  fController->RegisterArea(bo.get());
  EXPECT_EQ(fController->FindArea(u"BO").get(), bo.get());
  EXPECT_NE(AssertText([&] {
              fController->RegisterArea(
                  IPtr<IZtProfilerArea>(NewObject<TZtProfilerArea>(u"BO", u"x")).get());
            }),
            "<none>");
  EXPECT_EQ(AssertText([&] { fController->RegisterArea(nullptr); }),
            "Area helper instance was not specified.");
  // A helper that was made on demand is registered too.
  EXPECT_NE(AssertText([&] {
              fController->RegisterArea(
                  IPtr<IZtProfilerArea>(NewObject<TZtProfilerArea>(u"XY", u"x")).get());
            }),
            "<none>");
}

// An area helper that counts how often its code is asked for.
class TCodeCountingArea : public TZtProfilerArea {
 public:
  using TZtProfilerArea::TZtProfilerArea;
  String GetAreaCode() override {
    ++Asked;
    return TZtProfilerArea::GetAreaCode();
  }
  Integer Asked = 0;
};

// A profile may name an area per method: each look-up of an area searches
// the known ones by their codes once, instead of asking every helper for its
// code (a profile of 60,000 areas took 11 s to sort by method, 200,000 took
// minutes).
TEST_F(ProfilerService, FindAreaDoesNotAskEveryKnownHelper) {
  IPtr<TCodeCountingArea> counting = NewObject<TCodeCountingArea>(u"CNT", u"Counting");
  fController->RegisterArea(counting.get());
  const Integer afterRegistering = counting->Asked;
  constexpr Integer kAreas = 2000;
  for (Integer round = 0; round < 2; ++round)
    for (Integer i = 0; i < kAreas; ++i) {
      const String code = u"A" + IntToStr(i);
      EXPECT_EQ(fController->FindArea(code)->GetAreaCode(), code);
    }
  EXPECT_EQ(fController->FindArea(u"CNT").get(), static_cast<IZtProfilerArea*>(counting.get()));
  EXPECT_LE(counting->Asked - afterRegistering, 2);
  // The helpers made on demand are found again, each the one made first.
  IPtr<IZtProfilerArea> first = fController->FindArea(u"A7");
  EXPECT_EQ(fController->FindArea(u"A7").get(), first.get());
  EXPECT_NE(fController->FindArea(u"A8").get(), first.get());
}

TEST_F(ProfilerService, ControlFormIsMadeOnceAndExportNeedsADestination) {
  fHandler->ShowControlForm();
  TZtProfilingForm* form = Service().ControlForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->Visible());
  // Closing only hides the window; asking again shows the same one.
  form->Close();
  EXPECT_FALSE(form->Visible());
  fHandler->ShowControlForm();
  EXPECT_EQ(Service().ControlForm(), form);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ProfilerHandler().get(), fHandler.get());

  EXPECT_EQ(AssertText([&] {
              IntfCast<IZtExportStatistics>(fService)->ExportStatistics(nullptr, ogbArea);
            }),
            "ADestination instance is required.");
}

TEST_F(ProfilerService, InitProfilerOutputGivesFrequencyAndContext) {
  EXPECT_GT(fController->GetFrequency(), 0);
  IPtr<TRecordingOutput> output = NewObject<TRecordingOutput>();
  fHandler->InitProfilerOutput(output.get());
  EXPECT_EQ(output->GetPerformanceFrequency(), fController->GetFrequency());
  EXPECT_EQ(output->GetAppContext().get(), fContext.get());
}

// A handle kept after the service was finalised and its store disposed
// records nothing and does not fail.
TEST(ProfilerServiceLifetime, HandlesOutliveTheServiceSafely) {
  IPtr<IZtApplicationContext> context = ZtNewApplicationContext(nullptr);
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(
      IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
  IPtr<IZtProfilerACe> service = ContextGet<IZtProfilerACe>(context.get());
  IPtr<TMemoryStore> store = NewMemoryStore();
  IntfCast<IZtProfilerACeController>(service)->SetDataStore(store.get());
  IPtr<IZtProfiler> handle = service->GetBOProfiler();
  IntfCast<IZtProfilingHandler>(service)->Start();  // never stopped
  handle->EnterProc(u"C", u"M", nullptr);
  ASSERT_EQ(store->Bytes().size(), 14u);

  IntfCast<IZtDisposable>(context)->Dispose();
  EXPECT_FALSE(ZtExceptionProfiler());
  EXPECT_FALSE(ZtScriptProfiler());
  handle->EnterProc(u"C", u"M", nullptr);
  store->Dispose();
  handle->ExitProc(u"C", u"M", nullptr);
  EXPECT_EQ(store->Bytes().size(), 0u);  // the stream is gone, nothing written
  // Getters after finalisation hand out handles that do nothing.
  EXPECT_FALSE(service->GetTCPProfiler()->GetEnabled());
}

}  // namespace
