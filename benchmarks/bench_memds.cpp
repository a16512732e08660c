// The memory data set against SQLite on the same rows, side by side in one
// run: moving to a bookmark, reading the record number, editing and
// posting one record, sorting by a float and by a text (1,000,000 records
// each), scrolling records that hold 1 MB blobs against the same records
// without, and the memory each record takes (the growth of the resident
// set while the table is filled, set against what SQLite reports using
// for the same rows). Sweeps over the table's size: emptying it from the
// front, inserting at the top and moving records at random.
//
// "BM_X_Ours/N" is set against "BM_X_Base/N" in the ratio table printed at
// the end (for the blobs, the base is the same data set without blobs).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "BenchRatio.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "platform/rtl/RtlConvert.h"

namespace {

using namespace zt;
using namespace vcl;

// PLAVEX_BENCH_ROWS sets another count (a quick look).
const Integer kRows = [] {
  const char* rows = std::getenv("PLAVEX_BENCH_ROWS");
  return rows ? Integer(std::atoi(rows)) : Integer(1000000);
}();

String Name(Integer i) {
  static const char16_t* const words[] = {u"Žilina", u"čaj", u"Cesta", u"chata", u"hora", u"Ábel", u"dom", u"Šaľa"};
  return String(words[(i * 7919) % 8]) + u" " + IntToStr((i * 104729) % 1000003);
}

double Amount(Integer i) { return double((i * 7919) % 100003) / 7.0; }

// The resident bytes of the process: everything the table takes, its
// allocator's own share and alignment included.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

std::unique_ptr<TRxMemoryData> NewTable() {
  auto ds = std::make_unique<TRxMemoryData>();
  ds->FieldDefs()->Add(u"ID", ftInteger);
  ds->FieldDefs()->Add(u"NAME", ftString, 20);
  ds->FieldDefs()->Add(u"AMOUNT", ftFloat);
  ds->Open();
  return ds;
}

void Fill(TRxMemoryData& ds, Integer rows) {
  TField* id = ds.FieldByName(u"ID");
  TField* name = ds.FieldByName(u"NAME");
  TField* amount = ds.FieldByName(u"AMOUNT");
  ds.DisableControls();
  for (Integer i = 0; i < rows; ++i) {
    ds.Append();
    id->SetAsInteger(i);
    name->SetAsString(Name(i));
    amount->SetAsFloat(Amount(i));
    ds.Post();
  }
}

// The same rows in both: ID, NAME (20 characters) and AMOUNT.
struct TTables {
  std::unique_ptr<TRxMemoryData> Memory;
  std::vector<TBookmark> Bookmarks;
  sqlite3* Lite = nullptr;
  size_t MemoryBytes = 0;
  Int64 LiteBytes = 0;

  TTables() {
    // A first small table loads what any table needs (converters, the
    // data-access layer's own state), so that only the rows are counted.
    Fill(*NewTable(), 1000);
    const size_t before = ResidentBytes();
    Memory = NewTable();
    Memory->SetCapacity(kRows);
    Fill(*Memory, kRows);
    MemoryBytes = ResidentBytes() - before;
    Bookmarks.reserve(size_t(kRows));
    for (Memory->First(); !Memory->Eof(); Memory->Next()) Bookmarks.push_back(Memory->GetBookmark());

    const Int64 liteBefore = sqlite3_memory_used();
    sqlite3_open(":memory:", &Lite);
    sqlite3_exec(Lite, "CREATE TABLE t(id INTEGER, name TEXT, amount REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(Lite, "INSERT INTO t(rowid, id, name, amount) VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (Integer i = 0; i < kRows; ++i) {
      const std::string text = rtl::StringToUtf8(Name(i));
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_int(insert, 2, i);
      sqlite3_bind_text(insert, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 4, Amount(i));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(Lite, "COMMIT", nullptr, nullptr, nullptr);
    LiteBytes = sqlite3_memory_used() - liteBefore;
  }
};

// Made by the first benchmark that reads them.
TTables* gTables = nullptr;

TTables& Tables() {
  static TTables tables;
  gTables = &tables;
  return tables;
}

sqlite3_stmt* Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(Tables().Lite, sql, -1, &s, nullptr);
  return s;
}

// --- cursor moves ------------------------------------------------------------

void BM_GotoBookmark_Ours(benchmark::State& state) {
  TTables& t = Tables();
  std::mt19937 random(7);
  for (auto _ : state) {
    t.Memory->GotoBookmark(t.Bookmarks[random() % t.Bookmarks.size()]);
    benchmark::DoNotOptimize(t.Memory->FieldByName(u"ID")->AsInteger());
  }
}
BENCHMARK(BM_GotoBookmark_Ours);

// A row by its rowid, read whole.
void BM_GotoBookmark_Base(benchmark::State& state) {
  sqlite3_stmt* s = Prepare("SELECT id, name, amount FROM t WHERE rowid = ?");
  std::mt19937 random(7);
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, int(random() % kRows) + 1);
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}
BENCHMARK(BM_GotoBookmark_Base);

void BM_RecNo_Ours(benchmark::State& state) {
  TTables& t = Tables();
  t.Memory->GotoBookmark(t.Bookmarks[t.Bookmarks.size() * 3 / 4]);
  for (auto _ : state) benchmark::DoNotOptimize(t.Memory->RecNo());
}
BENCHMARK(BM_RecNo_Ours);

void BM_RecNo_Base(benchmark::State& state) {
  sqlite3_stmt* s = Prepare("SELECT id FROM t WHERE rowid = ?");
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, kRows * 3 / 4);
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}
BENCHMARK(BM_RecNo_Base);

void BM_EditPost_Ours(benchmark::State& state) {
  TTables& t = Tables();
  t.Memory->GotoBookmark(t.Bookmarks[t.Bookmarks.size() * 3 / 4]);
  TField* amount = t.Memory->FieldByName(u"AMOUNT");
  double v = 0;
  for (auto _ : state) {
    t.Memory->Edit();
    amount->SetAsFloat(v += 1);
    t.Memory->Post();
  }
}
BENCHMARK(BM_EditPost_Ours);

void BM_EditPost_Base(benchmark::State& state) {
  sqlite3_exec(Tables().Lite, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = Prepare("UPDATE t SET amount = ? WHERE rowid = ?");
  double v = 0;
  for (auto _ : state) {
    sqlite3_bind_double(s, 1, v += 1);
    sqlite3_bind_int(s, 2, kRows * 3 / 4);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(Tables().Lite, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_EditPost_Base);

// --- sorting -----------------------------------------------------------------

void SortOurs(benchmark::State& state, const char16_t* field) {
  TTables& t = Tables();
  for (auto _ : state) {
    t.Memory->SortOnFields(field, true, false);
    state.PauseTiming();
    // The next round sorts the same scrambled order again.
    t.Memory->SortOnFields(u"ID", true, false);
    state.ResumeTiming();
  }
}

void SortBase(benchmark::State& state, const char* sql) {
  sqlite3_stmt* s = Prepare(sql);
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

void BM_SortFloat_Ours(benchmark::State& state) { SortOurs(state, u"AMOUNT"); }
void BM_SortFloat_Base(benchmark::State& state) { SortBase(state, "SELECT rowid FROM t ORDER BY amount"); }
void BM_SortText_Ours(benchmark::State& state) { SortOurs(state, u"NAME"); }
void BM_SortText_Base(benchmark::State& state) { SortBase(state, "SELECT rowid FROM t ORDER BY name"); }
BENCHMARK(BM_SortFloat_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortFloat_Base)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortText_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortText_Base)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- blobs -------------------------------------------------------------------

constexpr Integer kBlobRows = 64;

std::unique_ptr<TRxMemoryData> BlobTable(bool withBlobs) {
  auto ds = std::make_unique<TRxMemoryData>();
  ds->FieldDefs()->Add(u"ID", ftInteger);
  ds->FieldDefs()->Add(u"DATA", ftBlob);
  ds->Open();
  const std::string mb(1 << 20, 'x');
  for (Integer i = 0; i < kBlobRows; ++i) {
    ds->Append();
    ds->FieldByName(u"ID")->SetAsInteger(i);
    if (withBlobs) {
      auto stream = ds->CreateBlobStream(ds->FieldByName(u"DATA"), bmWrite);
      stream->Write(mb.data(), Integer(mb.size()));
    }
    ds->Post();
  }
  return ds;
}

// Every record once, its ID read and its blob not.
void Scroll(benchmark::State& state, bool withBlobs) {
  const auto ds = BlobTable(withBlobs);
  TField* id = ds->FieldByName(u"ID");
  for (auto _ : state) {
    for (ds->First(); !ds->Eof(); ds->Next()) benchmark::DoNotOptimize(id->AsInteger());
  }
  state.counters["per_record"] = benchmark::Counter(
      double(kBlobRows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScrollBlobs_Ours(benchmark::State& state) { Scroll(state, true); }
void BM_ScrollBlobs_Base(benchmark::State& state) { Scroll(state, false); }
BENCHMARK(BM_ScrollBlobs_Ours);
BENCHMARK(BM_ScrollBlobs_Base);

}  // namespace

// --- emptying a table -----------------------------------------------------

// A table of N records emptied from its first record (First + Delete, as a
// program empties a data set, and as deleting every selected row goes):
// the time per record deleted, which the sweep sets side by side from
// 1,000 to 10,000,000 records.
void BM_MemDeleteFromFront(benchmark::State& state) {
  const Integer count = Integer(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto ds = NewTable();
    ds->DisableControls();
    Fill(*ds, count);
    state.ResumeTiming();
    for (ds->First(); !ds->IsEmpty(); ds->First()) ds->Delete();
    state.PauseTiming();
    ds.reset();
    state.ResumeTiming();
  }
  state.counters["per_item"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemDeleteFromFront)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

// --- changes at any size ----------------------------------------------------

// A table of N records with one change after another: an insert at the top
// (First + Insert + Post) or a record moved from one random place to
// another; the time per change, which the sweep sets side by side at a
// million and ten million records.
void MemChanges(benchmark::State& state, bool move) {
  const Integer count = Integer(state.range(0));
  auto ds = NewTable();
  ds->DisableControls();
  Fill(*ds, count);
  TField* id = ds->FieldByName(u"ID");
  std::mt19937 random(7);
  Integer i = 0;
  for (auto _ : state) {
    if (move) {
      const Integer from = Integer(random() % unsigned(ds->RecordCount()));
      ds->Records(from)->SetIndex(Integer(random() % unsigned(ds->RecordCount())));
    } else {
      ds->First();
      ds->Insert();
      id->SetAsInteger(-++i);
      ds->Post();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_MemInsertAtTop(benchmark::State& state) { MemChanges(state, false); }
void BM_MemMoveAtRandom(benchmark::State& state) { MemChanges(state, true); }
BENCHMARK(BM_MemInsertAtTop)->Arg(1000000)->Arg(10000000)->Iterations(200000);
BENCHMARK(BM_MemMoveAtRandom)->Arg(1000000)->Arg(10000000)->Iterations(100000);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  plavex_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(5.0);
  // The memory line when the tables were made (a run of a filter that
  // needs none makes none).
  if (gTables) {
    TTables& t = *gTables;
    std::printf("memory per record: memory data set %.0f bytes, SQLite %.0f bytes, %.2fx\n",
              double(t.MemoryBytes) / kRows, double(t.LiteBytes) / kRows, double(t.MemoryBytes) / double(t.LiteBytes));
  }
  benchmark::Shutdown();
  return 0;
}
