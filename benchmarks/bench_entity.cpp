// The host stand-in's entity road: loading one firm per call and saving
// many firms in one transaction, through the runner, the service, the
// session and its prepared command, over 10,000 firms (their pages stay in the cache, so that the road shows and not the disk) with an extra field
// (the class descriptor and the extra-fields descriptor come from the
// repository). scripts/bench-entity-base.py runs the same SQL through
// Python's sqlite3 on the same rows, so that bench-ratios.sh sets the two
// side by side.
//
// With --plain the program prints "entity load: N ns" and "entity save: N
// ns" (per call, median of several rounds) instead of running the
// benchmark library's table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/lib/Core/Backend.Db.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/Core/uRepObj.h"
#include "host/HostDatabase.h"
#include "host/HostFixture.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;
using namespace zt::host;

constexpr Integer kFirms = 10000;
constexpr TGUID kBenchFirmPersist = TGUID::Parse("{E0000000-0000-0000-0000-0000000000B1}");
constexpr TGUID kBenchConnection = TGUID::Parse("{C0000000-0000-0000-0000-0000000000B1}");

String FirmId(Integer i) { return Format(u"F%.9d", {i}); }

struct TEntityWorld {
  IPtr<IZtApplicationContext> Context;
  std::unique_ptr<THost> Host;
  TMaybe<TSessionConnectionItem> Connection =
      Maybe::Just(TSessionConnectionItem::Create(kBenchConnection, false, u"", u"", false));
  // The version each firm has now (saves check and raise it).
  std::vector<Integer> Versions;

  TEntityWorld() {
    Context = ZtNewApplicationContext(ZtTopContext().get());
    Host = std::make_unique<THost>(THostOptions{}, Context.get());
    THostFixture::LoadText(*Host,
                           u"[sql]\n"
                           u"CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(80), ADDRESS VARCHAR(10),\n"
                           u"  VERSION INTEGER, NOTE VARCHAR(80));\n",
                           u"bench");
    Host->Database().OwnConnection()->Exec(
        u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000) "
        u"INSERT INTO FIRMS (ID, NAME, ADDRESS, VERSION, NOTE) SELECT printf('F%09d', I), "
        u"printf('Firma %07d s.r.o.', (I * 104729) % 1000003), NULL, 1, printf('note %d', I) FROM N");
    Versions.assign(size_t(kFirms) + 1, 1);
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(Context.get()));
    d->Open(kBenchFirmPersist, toWriteOnly);
    d->TableName = u"FIRMS";
    d->CmdSelect = u"SELECT ID, NAME, ADDRESS, VERSION{FieldNames} FROM FIRMS WHERE ID = :ID";
    d->CmdInsert = u"INSERT INTO FIRMS (ID, NAME, ADDRESS, VERSION{FieldNames}) VALUES (:OBJID, :NAME, :ADDRESS, "
                   u"1{FieldValues})";
    d->CmdUpdate = u"UPDATE FIRMS SET NAME = :NAME, VERSION = VERSION + 1{FieldsAssignment} WHERE ID = :OBJID "
                   u"AND VERSION = :VERSION";
    d->CmdDelete = u"DELETE FROM FIRMS WHERE ID = :ID AND VERSION = :VERSION";
    d->CmdAllIDs = u"SELECT ID FROM FIRMS";
    d->Flush();
    std::unique_ptr<TZtBOExtraFieldsDescriptor> x(NewObject<TZtBOExtraFieldsDescriptor>(Context.get()));
    x->Open(kBenchConnection, u"FIRMS", toWriteOnly);
    x->BOExtraFields()->Clear();
    x->BOExtraFields()->NewFromDataType(dtString, u"NOTE");
    x->Flush();
  }
  ~TEntityWorld() {
    Run::ClearThreadState();
    Host.reset();
    IPtr<IZtDisposable> disposable;
    if (Supports<IZtDisposable>(Context, disposable)) disposable->Dispose();
  }

  void Load(Integer i) {
    const IPtr<IEntityValues> v = Run::Op(Context.get(), Connection, Op::LoadEntity(kBenchFirmPersist, FirmId(i), false));
    benchmark::DoNotOptimize(v.get());
  }

  void Save(Integer i) {
    Integer& version = Versions[size_t(i)];
    const String id = FirmId(i);
    const Integer v = version;
    Run::Op(Context.get(), Connection, Op::UpdateEntity(kBenchFirmPersist, [&](TZtInputRowBuffer* p) {
              p->NewStrData(u"OBJID", id);
              p->NewStrData(u"NAME", u"Firma s.r.o.");
              p->NewStrData(u"NOTE", u"saved");
              p->NewIntData(u"VERSION", v);
            }));
    ++version;
  }

  void Begin() { Run::Op(Context.get(), Connection, Op::StartTransaction(taReadCommited)); }
  void Commit() { Run::Op(Context.get(), Connection, Op::CommitTransaction()); }
};

std::unique_ptr<TEntityWorld> gEntityWorld;

TEntityWorld& World() {
  if (!gEntityWorld) gEntityWorld = std::make_unique<TEntityWorld>();
  return *gEntityWorld;
}

void BM_EntityLoad(benchmark::State& state) {
  TEntityWorld& w = World();
  std::mt19937 random(7);
  for (auto _ : state) w.Load(Integer(random() % kFirms) + 1);
}
BENCHMARK(BM_EntityLoad);

// Saves in transactions of 1,000 (the commit counted in).
void BM_EntitySaveInTransaction(benchmark::State& state) {
  TEntityWorld& w = World();
  std::mt19937 random(11);
  Integer inTransaction = 0;
  for (auto _ : state) {
    if (inTransaction == 0) w.Begin();
    w.Save(Integer(random() % kFirms) + 1);
    if (++inTransaction == 1000) {
      w.Commit();
      inTransaction = 0;
    }
  }
  if (inTransaction) w.Commit();
}
BENCHMARK(BM_EntitySaveInTransaction);

// Nanoseconds per call of `step`, the median of `rounds` rounds of `calls`.
template <class F>
double PerCall(Integer rounds, Integer calls, F step) {
  std::vector<double> times;
  for (Integer r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    step(calls);
    times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    double(calls));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void RunPlain() {
  TEntityWorld& w = World();
  std::mt19937 random(7);
  const double load = PerCall(7, 5000, [&](Integer n) {
    for (Integer i = 0; i < n; ++i) w.Load(Integer(random() % kFirms) + 1);
  });
  const double save = PerCall(7, 1000, [&](Integer n) {
    w.Begin();
    for (Integer i = 0; i < n; ++i) w.Save(Integer(random() % kFirms) + 1);
    w.Commit();
  });
  std::printf("entity load: %.0f ns\nentity save: %.0f ns\n", load, save);
}

}  // namespace

int main(int argc, char** argv) {
  ZtInitializeUnits();
  int result = 0;
  if (argc > 1 && std::strcmp(argv[1], "--plain") == 0) {
    RunPlain();
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  gEntityWorld.reset();
  ZtFinalizeUnits();
  return result;
}
