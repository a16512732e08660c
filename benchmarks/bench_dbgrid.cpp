// The framework DB grid's own walks over 1,000,000 rows against what the
// same work costs without it, side by side in one run:
// - sorting by a title click (the grid's title message, the data set's
//   sorter underneath) against SQLite's ORDER BY over the same rows in an
//   in-memory table;
// - selecting all rows and copying them to the clipboard as text, headless,
//   against the SQLite shell writing the same rows as TAB-separated text to
//   a file (`sqlite3 -separator`, a process of its own over a database file
//   of the same rows; skipped without the shell, which scripts/setup.sh
//   installs);
// - the same select and copy end to end on an X11 display (an Xvfb server
//   of the benchmark's own: the wait window shows and repaints there, the
//   text is handed to the display's clipboard, and the server has taken
//   everything once it answers), against its budget of one second;
// - selecting all rows and exporting them as a workbook (the file written
//   and closed; nothing opens it), against a plain libxlsxwriter loop
//   writing the same cells in the same mode (rows as they come, the
//   workbook in constant memory), target 2x.
// The rows have an integer, a text, an amount with its display format, a
// date and a currency amount, as a person's list of payments has them.
//
// "BM_X_Ours" is set against "BM_X_Base" in the ratio table printed at the
// end, followed by the copy's figures against their goals.
// PLAVEX_BENCH_ROWS sets another row count (a quick look).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchXvfb.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/winapi/WinShell.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXcb.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

const Integer kGridRows = [] {
  const char* rows = std::getenv("PLAVEX_BENCH_ROWS");
  return rows ? Integer(std::atoi(rows)) : Integer(1000000);
}();

// The copy's goals: headless no slower than the SQLite shell, on X11 one
// second.
constexpr double kCopyX11BudgetMs = 1000;

String GridBenchName(Integer i) {
  static const char16_t* const words[] = {u"Žilina", u"čaj", u"Cesta", u"chata", u"hora", u"Ábel", u"dom", u"Šaľa"};
  return String(words[(i * 7919) % 8]) + u" " + rtl::IntToStr((i * 104729) % 1000003);
}

double GridBenchAmount(Integer i) { return double((i * 7919) % 100003) / 4.0; }

// A day within ten years from 1 January 2020.
double GridBenchDay(Integer i) { return rtl::EncodeDate(2020, 1, 1) + double((i * 104729) % 3653); }

double GridBenchPrice(Integer i) { return double((i * 31) % 1000003) / 100.0; }

// A memory data set of CISLO, NAZOV, SUMA (shown "#,##0.00"), DATUM (a
// date) and CENA (a currency amount); an in-memory SQLite table of the
// same rows (the date as the text the grid shows), and a database file of
// them for the SQLite shell.
struct TGridTables {
  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  sqlite3* Lite = nullptr;
  std::filesystem::path LiteFile =
      std::filesystem::temp_directory_path() / ("plavex-bench-dbgrid-" + std::to_string(::getpid()) + ".db");

  TGridTables() {
    vcl::UseHeadlessBackend();
    Data = std::make_unique<TZtMemoryDataset>();
    Data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data->FieldDefs()->Add(u"NAZOV", vcl::ftString, 20);
    Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
    Data->FieldDefs()->Add(u"DATUM", vcl::ftDate);
    Data->FieldDefs()->Add(u"CENA", vcl::ftCurrency);
    Data->Open();
    static_cast<vcl::TNumericField*>(Data->FieldByName(u"SUMA"))->SetDisplayFormat(u"#,##0.00");
    Data->DisableControls();
    sqlite3_open(":memory:", &Lite);
    sqlite3_exec(Lite, "CREATE TABLE t(cislo INTEGER, nazov TEXT, suma REAL, datum TEXT, cena REAL); BEGIN", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(Lite, "INSERT INTO t VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (Integer i = 0; i < kGridRows; ++i) {
      const String name = GridBenchName(i);
      Data->AppendRecord({rtl::Variant(i + 1), rtl::Variant(name), rtl::Variant(GridBenchAmount(i)),
                          rtl::Variant::FromDate(GridBenchDay(i)), rtl::Variant(GridBenchPrice(i))});
      const std::string text = rtl::StringToUtf8(name);
      const std::string day = rtl::StringToUtf8(rtl::DateToStr(GridBenchDay(i)));
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, GridBenchAmount(i));
      sqlite3_bind_text(insert, 4, day.data(), int(day.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 5, GridBenchPrice(i));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(Lite, "COMMIT", nullptr, nullptr, nullptr);
    const std::string into = "VACUUM INTO '" + LiteFile.string() + "'";
    sqlite3_exec(Lite, into.c_str(), nullptr, nullptr, nullptr);
    Data->EnableControls();
    Data->First();
    Source.SetDataSet(Data.get());
  }
  ~TGridTables() {
    sqlite3_close(Lite);
    std::filesystem::remove(LiteFile);
  }
};

// Made by the first benchmark, freed before the units end.
std::unique_ptr<TGridTables> gGridTables;

TGridTables& GridTables() {
  if (!gGridTables) gGridTables = std::make_unique<TGridTables>();
  return *gGridTables;
}

// A shown grid over the rows, with multi-selection and title buttons, on
// the back-end in use; freed with its form.
struct TGridScene {
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;
  explicit TGridScene(vcl::TDataSource* source) {
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetCaption(u"Platby");
    Form->SetBounds(20, 20, 660, 460);
    Grid = new TZtDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 640, 440);
    Grid->SetDataSource(source);
    Grid->SetMultiSelect(true);
    Grid->SetTitleButtons(true);
    Form->Show();
    vcl::Application->ProcessMessagesUntil([] { return !vcl::HasPendingMessages(); }, 5000);
  }
  ~TGridScene() {
    // The copy's wait window hides after its delay.
    vcl::Application->ProcessMessagesUntil([] { return ThreadWaitWinManager().State() == wwHidden; }, 5000);
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
  }
};

// --- sorting by a title click ------------------------------------------------

void BM_GridSort_Ours(benchmark::State& state) {
  TGridTables& t = GridTables();
  TGridScene scene(&t.Source);
  for (auto _ : state) {
    // Each click sorts by NAZOV, ascending and descending in turn.
    scene.Grid->Perform(ZM_TITLEPRESS, 1, 0);
    benchmark::ClobberMemory();
  }
}

void BM_GridSort_Base(benchmark::State& state) {
  TGridTables& t = GridTables();
  bool ascending = true;
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    const char* sql = ascending ? "SELECT rowid FROM t ORDER BY nazov" : "SELECT rowid FROM t ORDER BY nazov DESC";
    sqlite3_prepare_v2(t.Lite, sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    ascending = !ascending;
  }
}

// --- select all and copy -------------------------------------------------------

// Select all and copy, as Ctrl+A and Ctrl+C do it, on the scene's grid;
// `settle` runs at the end of each timed round.
void CopyAll(benchmark::State& state, TGridScene& scene, const std::function<void()>& settle) {
  for (auto _ : state) {
    scene.Grid->SelectAll();
    scene.Grid->SaveDataToClipboard2(false, 0);
    settle();
    state.PauseTiming();
    scene.Grid->UnselectAll();
    state.ResumeTiming();
  }
}

void BM_GridCopyAll_Ours(benchmark::State& state) {
  TGridTables& t = GridTables();
  TGridScene scene(&t.Source);
  CopyAll(state, scene, [] {});
}

// The SQLite shell writes the rows to a file, started and waited for.
void BM_GridCopyAll_Base(benchmark::State& state) {
  TGridTables& t = GridTables();
  std::string shell;
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (::access((std::string(dir) + "/sqlite3").c_str(), X_OK) == 0) shell = std::string(dir) + "/sqlite3";
  if (shell.empty()) {
    state.SkipWithError("the SQLite shell (sqlite3) is not installed: scripts/setup.sh installs it");
    return;
  }
  const std::filesystem::path out = t.LiteFile.string() + ".txt";
  std::vector<std::string> args = {shell, "-separator", "\t", t.LiteFile.string(),
                                   "SELECT cislo, nazov, suma, datum, cena FROM t"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int status = 0;
    if (::posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("the SQLite shell failed");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  std::error_code ignored;
  state.counters["bytes"] = double(std::filesystem::file_size(out, ignored));
  std::filesystem::remove(out, ignored);
}

// On an X11 display: the grid, its wait window and the clipboard there.
void BM_GridCopyAllX11(benchmark::State& state) {
  TGridTables& t = GridTables();
  plavex_bench::TServer server;
  if (server.Display.empty()) {
    state.SkipWithError("Xvfb is not installed or did not start");
    return;
  }
  const std::function<bool()> interactive = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  vcl::SetWindowBackend(vcl::NewX11Backend(rtl::Utf8ToString(server.Display)));
  {
    TGridScene scene(&t.Source);
    std::vector<std::uint32_t> pixel;
    CopyAll(state, scene, [&] { vcl::WindowBackend().ReadScreen(rtl::Bounds(0, 0, 1, 1), pixel); });
  }
  vcl::UseHeadlessBackend();
  vcl::SetInteractiveCheck(interactive);
}

// --- select all and export ----------------------------------------------------

// Nothing opens the exported files: the benchmark times the grid's walk and
// the workbook written.
struct TGridBenchNoOpener {
  rtl::TDocumentLauncher Old = rtl::SetDocumentLauncher([](const String&) { return true; });
  ~TGridBenchNoOpener() { rtl::SetDocumentLauncher(std::move(Old)); }
};

void BM_GridExport_Ours(benchmark::State& state) {
  TGridTables& t = GridTables();
  TGridScene scene(&t.Source);
  TGridBenchNoOpener noOpener;
  for (auto _ : state) {
    scene.Grid->SelectAll();
    scene.Grid->ExportData(false, 0);
    state.PauseTiming();
    scene.Grid->UnselectAll();
    ZtRemoveExportFiles();
    state.ResumeTiming();
  }
}

// libxlsxwriter alone writing the same cells from ready values: the titles,
// then per row the number, the text (UTF-8), the amount and the date with
// their formats and the currency amount; the workbook in constant memory.
void BM_GridExport_Base(benchmark::State& state) {
  GridTables();
  std::vector<std::string> names(static_cast<size_t>(kGridRows));
  for (Integer i = 0; i < kGridRows; ++i) names[size_t(i)] = rtl::StringToUtf8(GridBenchName(i));
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("plavex-bench-export-" + std::to_string(::getpid()) + ".xlsx");
  for (auto _ : state) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Seznam");
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "d. m. yyyy");
    const char* titles[] = {"CISLO", "NAZOV", "SUMA", "DATUM", "CENA"};
    for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, titles[c], title);
    for (Integer i = 0; i < kGridRows; ++i) {
      const auto row = lxw_row_t(i + 1);
      worksheet_write_number(sheet, row, 0, double(i + 1), nullptr);
      worksheet_write_string(sheet, row, 1, names[size_t(i)].c_str(), nullptr);
      worksheet_write_number(sheet, row, 2, GridBenchAmount(i), amount);
      worksheet_write_number(sheet, row, 3, GridBenchDay(i), day);
      worksheet_write_number(sheet, row, 4, GridBenchPrice(i), nullptr);
    }
    for (lxw_col_t c = 0; c < 5; ++c) worksheet_set_column(sheet, c, c, 12, nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) {
      state.SkipWithError("libxlsxwriter failed");
      break;
    }
  }
  std::error_code ignored;
  state.counters["bytes"] = double(std::filesystem::file_size(out, ignored));
  std::filesystem::remove(out, ignored);
}

// The two halves of the copy on their own (no ratio): selecting every row,
// and making the text of the selected rows.
void BM_GridCopyAllPhase_Select(benchmark::State& state) {
  TGridTables& t = GridTables();
  TGridScene scene(&t.Source);
  for (auto _ : state) {
    scene.Grid->SelectAll();
    state.PauseTiming();
    scene.Grid->UnselectAll();
    state.ResumeTiming();
  }
}
void BM_GridCopyAllPhase_Text(benchmark::State& state) {
  TGridTables& t = GridTables();
  TGridScene scene(&t.Source);
  scene.Grid->SelectAll();
  for (auto _ : state) {
    bool done = false;
    benchmark::DoNotOptimize(scene.Grid->DataText2(false, 0, done));
  }
  scene.Grid->UnselectAll();
}
// The copies first, over the rows in the order they were added; the sorts
// leave them sorted.
BENCHMARK(BM_GridCopyAllPhase_Select)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridCopyAllPhase_Text)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridCopyAll_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridCopyAll_Base)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridCopyAllX11)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridExport_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridExport_Base)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridSort_Ours)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GridSort_Base)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ZtInitializeUnits();
  plavex_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(3.0);
  // The copy against its goals, for scripts/bench-ratios.sh.
  const double headless = reporter.Time("BM_GridCopyAll_Ours/iterations:3");
  const double shell = reporter.Time("BM_GridCopyAll_Base/iterations:3");
  const double x11 = reporter.Time("BM_GridCopyAllX11/iterations:3");
  std::printf("\ncopy of %d rows against its goals\n", kGridRows);
  if (headless > 0 && shell > 0)
    std::printf("grid copy headless: %.0f ms vs sqlite3 shell %.0f ms = %.2fx (goal <= 1x)\n", headless, shell,
                headless / shell);
  if (x11 > 0)
    std::printf("grid copy X11: %.0f ms vs budget %.0f ms = %.2fx (goal <= 1x)\n", x11, kCopyX11BudgetMs,
                x11 / kCopyX11BudgetMs);
  const double exported = reporter.Time("BM_GridExport_Ours/iterations:2");
  const double written = reporter.Time("BM_GridExport_Base/iterations:2");
  if (exported > 0 && written > 0)
    std::printf("grid export: %.0f ms vs libxlsxwriter loop %.0f ms = %.2fx (goal <= 2x)\n", exported, written,
                exported / written);
  gGridTables.reset();
  ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
