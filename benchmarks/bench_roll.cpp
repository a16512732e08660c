// Suggestions of a host roll over 1,000,000 firms: what a roll combo edit
// asks once the typing pauses (a page of suggestions for a prefix of a code
// or of a name), the first suggestion alone (Enter before the pause), and
// an exact look-up by id. The searches must seek through the roll's
// indexes; the program refuses to run when a plan scans the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/lib/Core/uParams.h"
#include "host/HostDatabase.h"
#include "host/HostFixture.h"
#include "host/HostRoll.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;
using namespace zt::host;

// Must equal the CLASS_ID in the fixture text below, since GetRoll is asked for the roll by this
// id.
constexpr TGUID kBenchFirms = TGUID::Parse("{6B1E2A40-5C3D-4F1A-9E2B-7A8C9D0E1F21}");

// The database, host and roll shared by the benchmarks. The constructor fills the table, fetches
// the roll and checks its query plans, so a finished object has passed the check for both search
// fields.
struct TRollWorld {
  IPtr<IZtApplicationContext> Context;
  std::unique_ptr<THost> Host;
  IPtr<IZtRoll> Roll;

  TRollWorld() {
    Context = ZtNewApplicationContext(ZtTopContext().get());
    Host = std::make_unique<THost>(THostOptions{}, Context.get());
    THostFixture::LoadText(*Host,
                           u"[sql]\n"
                           u"CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(80));\n"
                           u"[rows HOST_ROLLS]\n"
                           u"CLASS_ID|TABLE_NAME|ID_FIELD|SEARCH_FIELDS|HEADERS\n"
                           u"{6B1E2A40-5C3D-4F1A-9E2B-7A8C9D0E1F21}|FIRMS|ID|CODE;NAME|Kód;Názov\n",
                           u"bench");
    const auto connection = Host->Database().OwnConnection();
    // 1000003 is prime and larger than the row count, so both multiplications give each firm a
    // different number, scattered rather than rising with the ID. Firm 1 gets C0007919 and firm
    // 127 gets C0005710 (1005713 - 1000003).
    connection->Exec(
        u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) "
        u"INSERT INTO FIRMS (ID, CODE, NAME) SELECT printf('%010d', I), printf('C%07d', (I * 7919) % 1000003), "
        u"printf('Firma %07d s.r.o.', (I * 104729) % 1000003) FROM N");
    Roll = IntfCast<IZtRollProvider>(Host->UserContext())->GetRoll(kBenchFirms, 0);
    auto* roll = dynamic_cast<THostRoll*>(Roll.get());
    for (const char16_t* field : {u"CODE", u"NAME"}) {
      // The plan is taken from the roll's own SQL, once per search field, so a change to that SQL
      // is checked too.
      auto plan = connection->Prepare(u"EXPLAIN QUERY PLAN " + roll->BeginningSQL(field));
      String detail;
      while (plan->Step()) detail += plan->ColumnText(3);
      // TEMP B-TREE in a plan means a separate sort, which must read every match before giving the
      // first row.
      if (detail.find(u"USING INDEX") == String::npos || detail.find(u"TEMP B-TREE") != String::npos) {
        std::fprintf(stderr, "the suggestion search does not seek: %s\n", StringToUtf8(detail).c_str());
        std::exit(1);
      }
    }
  }
  // The roll came from the host's user context, so it goes first. Context is declared first and is
  // therefore destroyed last, after the host that was given its pointer.
  ~TRollWorld() {
    Roll.Reset();
    Host.reset();
  }
};

std::unique_ptr<TRollWorld> gRollWorld;

// Builds the world on the first call. main makes that call, so no benchmark times the filling of
// the table.
TRollWorld& World() {
  if (!gRollWorld) gRollWorld = std::make_unique<TRollWorld>();
  return *gRollWorld;
}

void BM_RollSuggestionsForACodePrefix(benchmark::State& state) {
  IZtRoll* roll = World().Roll.get();
  Integer n = 0;
  for (auto _ : state) {
    IPtr<IZtWhispererItems> items = roll->GetWhispererItems(u"C0012", false, nullptr);
    benchmark::DoNotOptimize(items);
    ++n;
  }
  // Counts calls, not suggestions: n rises by one per iteration.
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_RollSuggestionsForACodePrefix)->Unit(benchmark::kMillisecond);

void BM_RollSuggestionsForANamePrefix(benchmark::State& state) {
  IZtRoll* roll = World().Roll.get();
  for (auto _ : state) {
    // Up to 1,000 names share this prefix, 0042000 to 0042999.
    IPtr<IZtWhispererItems> items = roll->GetWhispererItems(u"firma 0042", false, nullptr);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_RollSuggestionsForANamePrefix)->Unit(benchmark::kMillisecond);

void BM_RollFirstSuggestion(benchmark::State& state) {
  IZtRoll* roll = World().Roll.get();
  for (auto _ : state) {
    // Up to 10,000 codes match, C0990000 to C0999999.
    IPtr<IZtWhispererItems> items = roll->GetWhispererItems(u"c099", true, nullptr);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_RollFirstSuggestion)->Unit(benchmark::kMicrosecond);

void BM_RollLookUpById(benchmark::State& state) {
  IZtRoll* roll = World().Roll.get();
  TZtParameters params;
  for (auto _ : state) {
    // The ID of row 500000, padded to ten digits as the insert writes it. Setting the parameter is
    // part of the measured time.
    params.GetOrCreateParam(dtString, u"_ID")->SetAsString(u"0000500000");
    benchmark::DoNotOptimize(roll->LookUp(&params));
  }
}
BENCHMARK(BM_RollLookUpById)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ZtInitializeUnits();
  benchmark::Initialize(&argc, argv);
  World();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Releases the world before the units are finalized; left to static destruction, it would go
  // after them.
  gRollWorld.reset();
  ZtFinalizeUnits();
  return 0;
}
