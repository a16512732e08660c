// The binary data tree and the SQLite table dumps.
//
// - BM_DataTreeSave / BM_DataTreeLoad: a tree of 1M nodes (1000 rows of
//   999 values of every kind, with an attribute on each row) written to and
//   read from its stream form, reported as MB/s of stream and nodes/s.
// - BM_SQLiteTable_Ours: a 100k-row table (integer, text, float, 64-bit
//   integer, blob, and a text column with NULLs) dumped into a data tree
//   with SaveSQLite3Table and re-created from it with LoadSQLite3Table.
//   BM_SQLiteTable_Base does the same copy with SQLite's own API (select
//   every row and insert its values into a new table), BM_SQLiteTable_Shell
//   with the sqlite3 shell's ".dump" piped into a second shell when the
//   shell is installed. All run in one transaction per re-creation; the
//   ratio of ours to the API copy is printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchRatio.h"
#include "base/lib/Core/uDataTree.h"
#include "base/lib/Core/uMarshal.h"
#include "base/lib/Core/uSQLite3.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uUnitList.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace {

using namespace zt;

constexpr Integer kRows = 1000;
constexpr Integer kValuesPerRow = 999;  // 1000 + 1000 * 999 = 1M nodes with the root

// `rows` rows of `valuesPerRow` values of every kind.
IPtr<IZtDataTreeNode> BigTree(Integer rows = kRows, Integer valuesPerRow = kValuesPerRow) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->SetName(u"Tree");
  const TGUID guid = TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}");
  for (Integer r = 0; r < rows; ++r) {
    IPtr<IZtDataTreeNode> row = tree->AddChild(u"Row");
    row->AddAttribute(u"Id")->SetAsInteger(r);
    for (Integer v = 0; v < valuesPerRow; ++v) {
      IPtr<IZtDataTreeNode> n = row->AddChild(u"F");
      switch (v % 7) {
        case 0: n->SetAsInteger(v * 1000); break;
        case 1: n->SetAsInt64(Int64(v) << 36); break;
        case 2: n->SetAsFloat(v / 7.0); break;
        case 3: n->SetAsBoolean(v % 2 == 0); break;
        case 4: n->SetAsString(u"hodnota č. " + ZRLString::IntToStr(v)); break;
        case 5: n->SetAsGUID(guid); break;
        default: n->SetAsData(TBytes(16, Byte(v))); break;
      }
    }
  }
  return tree;
}

constexpr Int64 kNodes = 1 + Int64(kRows) * (1 + kValuesPerRow);

void ReportTree(benchmark::State& state, Int64 bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["nodes/s"] = benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

void BM_DataTreeSave(benchmark::State& state) {
  const IPtr<IZtDataTreeNode> tree = BigTree();
  Int64 size = 0;
  for (auto _ : state) {
    TZRLMemoryStream stream;
    tree->SaveToStream(&stream);
    size = stream.Size();
    benchmark::DoNotOptimize(stream.Memory());
  }
  ReportTree(state, size);
}

void BM_DataTreeLoad(benchmark::State& state) {
  TZRLMemoryStream stream;
  BigTree()->SaveToStream(&stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    tree->LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.get());
  }
  ReportTree(state, stream.Size());
}

// The stream of a tree of N nodes (rows of nine values and an attribute)
// loaded, per node, at 1,000 and 1,000,000 nodes.
void BM_DataTreeLoadNodes(benchmark::State& state) {
  const Integer rows = Integer(state.range(0) / 10);
  TZRLMemoryStream stream;
  BigTree(rows, 9)->SaveToStream(&stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    tree->LoadFromStream(&stream);
    benchmark::DoNotOptimize(tree.get());
  }
  state.counters["per_item"] = benchmark::Counter(double(rows) * 10 * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DataTreeLoadNodes)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// SQLite tables

constexpr Integer kTableRows = 100000;
constexpr char16_t kCreate[] =
    u"CREATE TABLE src (id INTEGER, name TEXT, amount DOUBLE, big BIGINT, data BLOB, note TEXT)";

void FillSource(TZtSQLite3Database& db) {
  db.Exec(kCreate);
  db.Exec(u"BEGIN");
  auto ins = db.Prepare(u"INSERT INTO src VALUES (?, ?, ?, ?, ?, ?)");
  for (Integer r = 0; r < kTableRows; ++r) {
    ins->BindInt(1, r);
    ins->BindText(2, u"Účet č. " + ZRLString::IntToStr(r));
    ins->BindDouble(3, r * 1.25);
    ins->BindInt64(4, Int64(r) << 34);
    ins->BindBlob(5, TBytes(16, Byte(r)));
    if (r % 3 == 0)
      ins->BindNull(6);
    else
      ins->BindText(6, u"poznámka");
    ins->Step();
    ins->Reset();
  }
  db.Exec(u"COMMIT");
}

void ReportRows(benchmark::State& state) {
  state.counters["rows/s"] =
      benchmark::Counter(double(kTableRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SQLiteTable_Ours(benchmark::State& state) {
  TZtSQLite3Database db(u":memory:");
  FillSource(db);
  for (auto _ : state) {
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    ZtMarshal->SaveSQLite3Table(tree.get(), u"T", &db, u"src");
    db.Exec(u"BEGIN");
    ZtMarshal->LoadSQLite3Table(tree.get(), u"T", &db, u"dst");
    db.Exec(u"COMMIT");
    state.PauseTiming();
    db.Exec(u"DROP TABLE dst");
    state.ResumeTiming();
  }
  ReportRows(state);
}

// SQLite's own copy through its API: every row selected and its values
// bound straight into the insert of the new table.
void BM_SQLiteTable_Base(benchmark::State& state) {
  TZtSQLite3Database db(u":memory:");
  FillSource(db);
  sqlite3* h = db.Handle();
  for (auto _ : state) {
    sqlite3_exec(h,
                 "BEGIN; CREATE TABLE dst (id INTEGER, name TEXT, amount DOUBLE, big BIGINT,"
                 " data BLOB, note TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM src ORDER BY ROWID", -1, &sel, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO dst VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    const int columns = sqlite3_column_count(sel);
    while (sqlite3_step(sel) == SQLITE_ROW) {
      for (int k = 0; k < columns; ++k) sqlite3_bind_value(ins, k + 1, sqlite3_column_value(sel, k));
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(h, "DROP TABLE dst", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  ReportRows(state);
}

// The sqlite3 shell: ".dump" of the table piped into a second shell that
// re-creates it in another database file.
void BM_SQLiteTable_Shell(benchmark::State& state) {
  if (access("/usr/bin/sqlite3", X_OK) != 0) {
    state.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("plavex-bench-sqlite-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string src = (dir / "src.db").string(), dst = (dir / "dst.db").string();
  {
    TZtSQLite3Database db(Utf8ToString(src));
    FillSource(db);
  }
  const std::string command = "/usr/bin/sqlite3 '" + src + "' '.dump src' | /usr/bin/sqlite3 '" + dst + "'";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dst);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the sqlite3 shell failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
  ReportRows(state);
}

BENCHMARK(BM_DataTreeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataTreeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLiteTable_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLiteTable_Base)->Unit(benchmark::kMillisecond);
// The shells run as child processes: only the wall clock sees their work.
BENCHMARK(BM_SQLiteTable_Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The marshaller exists between the units' initialisation and finalisation.
  ZtInitializeUnits();
  const int rc = plavex_bench::RunWithRatios(argc, argv, 10.0);
  ZtFinalizeUnits();
  return rc;
}
