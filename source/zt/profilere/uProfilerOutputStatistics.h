// The statistics output and the profile file.
//
// `TZtProfilerOutputStatistics` is the replay target that turns finished
// calls into method statistics (one entry per method key with its calls,
// times and direct children); it regroups itself into the coarser groupings
// (area and method, area) and writes and reads its stream form.
// `CFxProfilerOutputStatistic` makes prepared outputs and writes and reads
// profile files (*.ap). Layout (integers little-endian; a text is a 32-bit
// signed byte count and that many UTF-8 bytes):
//   "VELTO profiler", the output of grouping 1 (area, class, method), of
//   grouping 2 (area, method) and of grouping 3 (area), "EOF".
// An output is version 2 (1 byte), the counter frequency (8 bytes, signed)
// and its methods collection (uMethodStatistics). Method data are not saved.
//
// Profile files come from outside: every version byte is checked, counts
// larger than the bytes present, collections nested too deep and unknown
// grouping bytes are refused, a file cut short raises EReadError; a failed
// read leaves no output behind (those read so far are disposed).
//
// Outputs are built and read on one thread.
#pragma once

#include <array>
#include <memory>

#include "zt/profilere/uMethodStatistics.h"
#include "zt/profilere/uProfilerOutput.h"

namespace zt {

class TZtProfilerOutputStatistics : public TZtProfilerOutputStack,
                                    public virtual IZtProfilerStream,
                                    public virtual IZtMethodsListInternals,
                                    public virtual IZtExportStatistics,
                                    public virtual IZtMethodsList,
                                    public virtual IZtProfilerOutputExportStatistics {
 public:
  using inherited = TZtProfilerOutputStack;
  ZT_INTERFACE_TABLE(inherited, IZtProfilerStream, IZtMethodsListInternals, IZtExportStatistics,
                     IZtMethodsList, IZtProfilerOutputExportStatistics)
  static constexpr TZtProfilerDataVersion DataVersion = 2;

  TZtProfilerOutputStatistics();

  // --- IZtProfilerOutputExportStatistics ---
  // Not prepared (frequency not above 0): assertion failure "ProfilerOutput
  // not initialized". Adds an entry unless one has the grouping id.
  void AddMethod(IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy) override;
  // A call of an entry never added: EProfiler "Profiling data consistency
  // error."; a parent never added: an assertion failure.
  void AddCall(IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy,
               IZtStackRecord* aParent, Int64 aTime, IZtMethodData* aEnterMD,
               IZtMethodData* aExitMD) override;
  // Nil: an assertion failure; an entry never added: EProfiler "Profiling
  // data consistency error.".
  void MergeStatistics(IZtMethodStatistics* aStatistics, TZtOutputGroupBy aGroupBy) override;
  IPtr<IZtMethodStatistics> NewMethodStatistics(IZtProfilerMathodCallData* aMathodCallData,
                                                TZtOutputGroupBy aGroupBy) override;

  // --- IZtMethodsList / IZtMethodsListInternals: the methods collection ---
  Integer GetCount() override;
  IPtr<IZtMethodStatistics> GetItem(Integer aIndex) override;
  void SortBy(TZtSortField aField) override;
  void SetSort(Word aValue) override;
  Word GetSort() override;
  void SetSelectedKey(Integer aIndex) override;
  Integer GetSelectedKey() override;
  Integer GetKeyCount() override;
  String GetKeyName(Integer aIndex) override;
  void Add(IZtMethodStatistics* aItem) override;
  IPtr<IZtMethodStatistics> Find(Cardinal aHash) override;

  // --- IZtExportStatistics ---
  // Regroups the shown entries into `aDestination` (a prepared statistics
  // output) by `aGroupBy`: calls and times summed per group, children
  // regrouped as well. Grouping ids keep the thread.
  void ExportStatistics(IZtProfilerOutput* aDestination, TZtOutputGroupBy aGroupBy) override;

  // --- IZtProfilerStream ---
  void SaveToStream(TStream* aStream) override;
  // Version 1 carries no frequency: the prepared one stays.
  void LoadFromStream(TStream* aStream) override;

  IPtr<TZtMethodsCollection> MethodsCalls() const { return fMethodsCalls; }

 protected:
  void DoDispose() override;
  void MethodEntered(IZtProfilerMathodCallData* aMathodCallData) override;
  void MethodExited(IZtProfilerMathodCallData* aMathodCallData, IZtStackRecord* aParent,
                    Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) override;

 private:
  TZtMethodsCollection& Methods();
  IPtr<TZtMethodsCollection> fMethodsCalls;
};

// The three outputs of a profile file, in the order of the groupings.
using TZtProfileOutputs = std::array<IPtr<IZtProfilerOutput>, 3>;

struct CFxProfilerOutputStatistic {
  CFxProfilerOutputStatistic() = delete;

  // A new statistics output prepared by the handler (frequency, context).
  static IPtr<IZtProfilerOutput> New(IZtProfilingHandler* aProfilerACe);
  // Writes a profile file from the service's record store, which the replay
  // empties. An existing file is replaced. On an error the file is closed
  // without its trailer and the error passes on (file errors: EFCreateError,
  // EWriteError).
  static void SaveToFile(IZtProfilingHandler* aProfilerHandler, StringView aFileName);

  // The file's layout from three outputs / into three new outputs made with
  // New. A header or trailer that is not the profile file's raises EProfiler
  // "Zdá sa, že súbor %s neobsahuje profilovacie údaje." (with `aFileName`);
  // the other errors are those of the outputs' LoadFromStream. On any error
  // the outputs made so far are disposed and `aOutputs` is left empty.
  static void WriteProfile(TStream* aStream, const TZtProfileOutputs& aOutputs);
  static void ReadProfile(IZtProfilingHandler* aProfilerHandler, TStream* aStream,
                          StringView aFileName, TZtProfileOutputs& aOutputs);
  // ReadProfile over the file read through a buffer (EFOpenError when it
  // cannot be opened; a FIFO, a device or a socket is refused at once with
  // "Súbor %s nie je obyčajný súbor.", never waited for).
  static void LoadFromFile(IZtProfilingHandler* aProfilerHandler, StringView aFileName,
                           TZtProfileOutputs& aOutputs);
  // Disposes and empties each output.
  static void DisposeOutputs(TZtProfileOutputs& aOutputs);
};

// A file the profiler writes (a profile, a list's text), through
// rtl::TReplacingFileStream: its bytes go to a private file in the folder of
// its place, which takes the name (replacing what stands there) only once
// every byte is on the disk. A write that fails (no room, a file too large,
// a folder named as the file) leaves what stood under the name as it was;
// nothing of the new file is left behind. A symbolic link is followed: the
// file it names is replaced. A file that may not be written is not
// replaced, nor is one in a folder that takes no new file; the new file
// keeps the permissions of the one it replaces. Failures raise
// EFCreateError "Cannot create file \"%s\". %s" (the file cannot be made)
// or EWriteError "Cannot write file \"%s\". %s", with the full path and
// the system's reason.
class TZtProfilerFileWriter {
 public:
  // Makes the private file (a failure raises at once).
  explicit TZtProfilerFileWriter(StringView aFileName);
  ~TZtProfilerFileWriter();
  TZtProfilerFileWriter(const TZtProfilerFileWriter&) = delete;
  TZtProfilerFileWriter& operator=(const TZtProfilerFileWriter&) = delete;

  // The stream to write into (the private file; its errors are the
  // stream's), or all of `aSize` bytes written at once.
  TStream& Stream();
  void Write(const void* aData, size_t aSize);
  // Puts the written file in its place.
  void Publish();

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

}  // namespace zt
