// The statistics output and the profile file.
#include "zt/profilere/uProfilerOutputStatistics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/zrl/uHelperTStream.h"
#include "zt/zrl/uZRLWriteBufferedStream.h"

namespace zt {

namespace {
// Gathers finished calls into entries found by a grouping hash, and moves those entries to and
// from profile files. The replay drives MethodEntered and MethodExited, which create an entry and
// then add times to it and to the caller's entry. ExportStatistics folds one prepared output into
// another by a coarser grouping; SaveToFile uses it to derive the second and third blocks from the
// first. Reading goes from LoadFromFile through ReadProfile to LoadFromStream, once per block. An
// output must be prepared by New before it takes methods, and be disposed when done with.
void DisposeOutput(IPtr<IZtProfilerOutput>& output) {
  if (!output) return;
  IPtr<IZtDisposable> disposable;
  if (Supports(output, disposable)) disposable->Dispose();
  output = nullptr;
}

void SaveOutput(TStream& stream, IZtProfilerOutput* output) {
  IntfCast<IZtProfilerStream>(output)->SaveToStream(&stream);
}

// The absolute form of a file's name, as the messages of the file errors
// show it.
String ProfilerFullPath(const String& aFileName) {
  // The error_code form does not report a failed lookup by throwing, so a message about one file
  // error is not replaced by another; the name as given is used then. Normalising works on the
  // text alone: /a/b/../p.ap becomes /a/p.ap.
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(StringToFileName(aFileName)), ec);
  return ec ? aFileName : FileNameToString(full.lexically_normal().string());
}
}  // namespace

TZtProfilerOutputStatistics::TZtProfilerOutputStatistics()
    : fMethodsCalls(NewObject<TZtMethodsCollection>(
          static_cast<IZtProfilerOutputExportStatistics*>(this), true)) {}

TZtMethodsCollection& TZtProfilerOutputStatistics::Methods() {
  ZT_ASSERT(fMethodsCalls);
  return *fMethodsCalls;
}

void TZtProfilerOutputStatistics::DoDispose() {
  inherited::DoDispose();
  // The collection is moved out of the field before it is disposed, so a repeated DoDispose, such
  // as the one from destruction, has nothing left to do. Use of Methods after this point is an
  // assertion failure.
  if (IPtr<TZtMethodsCollection> methods = std::move(fMethodsCalls)) methods->Dispose();
}

void TZtProfilerOutputStatistics::MethodEntered(IZtProfilerMathodCallData* aMathodCallData) {
  // The entry is made on entering, not on leaving: a nested call finishes before its caller does,
  // and AddCall then needs the caller's entry to be there already.
  AddMethod(aMathodCallData, ogbAreaClassMethod);
}

void TZtProfilerOutputStatistics::MethodExited(IZtProfilerMathodCallData* aMathodCallData,
                                               IZtStackRecord* aParent, Int64 aTime,
                                               IZtMethodData* aEnterMD, IZtMethodData* aExitMD) {
  AddCall(aMathodCallData, ogbAreaClassMethod, aParent, aTime, aEnterMD, aExitMD);
}

void TZtProfilerOutputStatistics::AddMethod(IZtProfilerMathodCallData* aMathodCallData,
                                            TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT_MSG(GetPerformanceFrequency() > 0, SZtProfilerOutputNotInitialized);
  ZT_ASSERT(aMathodCallData);
  // Methods are told apart by the hash for the chosen grouping, so a repeated call, or another
  // method of the same group, finds the existing entry and adds nothing.
  if (!Methods().Find(aMathodCallData->GetHash(aGroupBy)))
    Methods().Add(NewMethodStatistics(aMathodCallData, aGroupBy).get());
}

void TZtProfilerOutputStatistics::AddCall(IZtProfilerMathodCallData* aMathodCallData,
                                          TZtOutputGroupBy aGroupBy, IZtStackRecord* aParent,
                                          Int64 aTime, IZtMethodData* aEnterMD,
                                          IZtMethodData* aExitMD) {
  ZT_ASSERT(aMathodCallData);
  IPtr<IZtMethodStatistics> entry = Methods().Find(aMathodCallData->GetHash(aGroupBy));
  if (!entry) throw EProfiler(SZtProfilerConsistencyError);
  IntfCast<IZtMethodStatisticsInternals>(entry)->AddCall(aTime, aEnterMD, aExitMD);
  // The same time is counted twice on purpose: once as the method's own call and once as a child
  // call of its direct caller. An outermost call has no parent and skips this.
  if (aParent) {
    IPtr<IZtMethodStatistics> parent =
        Methods().Find(aParent->GetHashedData()->GetHash(aGroupBy));
    ZT_ASSERT(parent);
    IntfCast<IZtMethodStatisticsInternals>(parent)->AddChildCall(entry.get(), aTime);
  }
}

void TZtProfilerOutputStatistics::MergeStatistics(IZtMethodStatistics* aStatistics,
                                                  TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT(aStatistics);
  IPtr<IZtMethodStatistics> entry =
      Methods().Find(aStatistics->GetHashedData()->GetHash(aGroupBy));
  // Merging does not create the group; AddMethod with the same grouping has to come first, as in
  // ExportStatistics.
  if (!entry) throw EProfiler(SZtProfilerConsistencyError);
  IntfCast<IZtMethodStatisticsInternals>(entry)->Merge(aStatistics);
}

IPtr<IZtMethodStatistics> TZtProfilerOutputStatistics::NewMethodStatistics(
    IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy) {
  return NewObject<TZtMethodStatistics>(static_cast<IZtProfilerOutputExportStatistics*>(this),
                                        aMathodCallData, aGroupBy);
}

Integer TZtProfilerOutputStatistics::GetCount() { return Methods().GetCount(); }
IPtr<IZtMethodStatistics> TZtProfilerOutputStatistics::GetItem(Integer aIndex) {
  return Methods().GetItem(aIndex);
}
void TZtProfilerOutputStatistics::SortBy(TZtSortField aField) { Methods().SortBy(aField); }
void TZtProfilerOutputStatistics::SetSort(Word aValue) { Methods().SetSort(aValue); }
Word TZtProfilerOutputStatistics::GetSort() { return Methods().GetSort(); }
void TZtProfilerOutputStatistics::SetSelectedKey(Integer aIndex) {
  Methods().SetSelectedKey(aIndex);
}
Integer TZtProfilerOutputStatistics::GetSelectedKey() { return Methods().GetSelectedKey(); }
Integer TZtProfilerOutputStatistics::GetKeyCount() { return Methods().GetKeyCount(); }
String TZtProfilerOutputStatistics::GetKeyName(Integer aIndex) { return Methods().GetKeyName(aIndex); }
void TZtProfilerOutputStatistics::Add(IZtMethodStatistics* aItem) { Methods().Add(aItem); }
IPtr<IZtMethodStatistics> TZtProfilerOutputStatistics::Find(Cardinal aHash) {
  return Methods().Find(aHash);
}

void TZtProfilerOutputStatistics::ExportStatistics(IZtProfilerOutput* aDestination,
                                                   TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT_MSG(aDestination, SZtProfilerDestinationRequired);
  IPtr<IZtProfilerOutputExportStatistics> destination =
      IntfCast<IZtProfilerOutputExportStatistics>(aDestination);
  IPtr<IZtMethodsListInternals> destinationList = IntfCast<IZtMethodsListInternals>(aDestination);
  const Integer count = GetCount();
  // Both passes below walk this one list, so they see the same entries in the same order, and the
  // references keep the entries alive meanwhile.
  std::vector<IPtr<IZtMethodStatistics>> entries;
  entries.reserve(size_t(count));
  for (Integer i = 0; i < count; ++i) entries.push_back(GetItem(i));
  // The first entry of a group creates it and later ones find it. Two methods of one area with 3
  // and 2 calls, grouped by ogbArea, end as one entry with 5.
  for (auto& entry : entries) {
    destination->AddMethod(entry->GetHashedData().get(), aGroupBy);
    destination->MergeStatistics(entry.get(), aGroupBy);
  }
  // Children wait for a second pass, when the groups of all entries exist. Merged in the first
  // pass, a child whose own entry comes later in the list would not have its group yet.
  for (auto& entry : entries) {
    IPtr<IZtMethodStatistics> target =
        destinationList->Find(entry->GetHashedData()->GetHash(aGroupBy));
    ZT_ASSERT(target);
    IntfCast<IZtMethodStatisticsInternals>(target)->MergeChildren(entry.get(), aGroupBy);
  }
}

void TZtProfilerOutputStatistics::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  // The order written here, version, frequency, methods, is the order LoadFromStream reads; a
  // change to it needs a new DataVersion and a branch there.
  aStream->WriteBufferData(DataVersion);
  const Int64 frequency = GetPerformanceFrequency();
  aStream->WriteBufferData(frequency);
  Methods().SaveToStream(aStream);
}

void TZtProfilerOutputStatistics::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  // Checked before anything else is read, because the version decides whether the next 8 bytes are
  // a frequency or already the methods.
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  if (version == 2) {
    Int64 frequency = 0;
    aStream->ReadBufferData(frequency);
    // Unlike Init, this does not assert that the value is above 0. An output loaded with 0 can't
    // take new methods: AddMethod fails its assertion.
    SetPerformanceFrequency(frequency);
  }
  Methods().LoadFromStream(aStream);
}

// ---------------------------------------------------------------------------
// CFxProfilerOutputStatistic

IPtr<IZtProfilerOutput> CFxProfilerOutputStatistic::New(IZtProfilingHandler* aProfilerACe) {
  ZT_ASSERT(aProfilerACe);
  IPtr<IZtProfilerOutput> output = NewObject<TZtProfilerOutputStatistics>();
  // AddMethod refuses an output without a frequency, so the handler prepares it before anyone else
  // gets it.
  aProfilerACe->InitProfilerOutput(output.get());
  return output;
}

void CFxProfilerOutputStatistic::DisposeOutputs(TZtProfileOutputs& aOutputs) {
  // The loop variable is a reference, so the caller's slots themselves become nil; slots already
  // empty are passed over.
  for (auto& output : aOutputs) DisposeOutput(output);
}

void CFxProfilerOutputStatistic::SaveToFile(IZtProfilingHandler* aProfilerHandler,
                                            StringView aFileName) {
  ZT_ASSERT(aProfilerHandler);
  // Made before the replay starts: if the file can't be created, the error comes while the record
  // store is still full.
  TZtProfilerFileWriter file(aFileName);
  // Declared outside the try so that the handler below can dispose whichever of the two exists at
  // the time of the error.
  IPtr<IZtProfilerOutput> block1;
  IPtr<IZtProfilerOutput> block;
  try {
    // The buffer passes its last bytes on before the file is published.
    TZRLWriteBufferedStream stream(&file.Stream());
    // The file stream belongs to the writer, which still needs it for Publish after this buffer is
    // gone.
    stream.SetIAmStreamOwner(false);
    TStreamHelper(stream).PutUTF8Text(SZtProfileFileHeader);
    block1 = New(aProfilerHandler);
    IntfCast<IZtExportStatistics>(aProfilerHandler)->ExportStatistics(block1.get(),
                                                                       ogbAreaClassMethod);
    SaveOutput(stream, block1.get());
    // Both coarser groupings come from block1 and not from the handler, whose records the first
    // export has used up.
    for (TZtOutputGroupBy groupBy : {ogbAreaMethod, ogbArea}) {
      block = New(aProfilerHandler);
      IntfCast<IZtExportStatistics>(block1)->ExportStatistics(block.get(), groupBy);
      SaveOutput(stream, block.get());
      // Released at once, so no more than two outputs made here are held at the same time.
      DisposeOutput(block);
    }
    DisposeOutput(block1);
    TStreamHelper(stream).PutUTF8Text(SZtProfileFileTrailer);
    // The last bytes are written here, where a failure is still reported.
    stream.Flush();
  } catch (...) {
    DisposeOutput(block);
    DisposeOutput(block1);
    throw;
  }
  // Reached only when no error was thrown; otherwise the new file never takes the name.
  file.Publish();
}

void CFxProfilerOutputStatistic::WriteProfile(TStream* aStream, const TZtProfileOutputs& aOutputs) {
  ZT_ASSERT(aStream);
  // All outputs are checked before the header goes out, so a nil one does not leave a half-written
  // profile in the stream.
  for (const auto& output : aOutputs) ZT_ASSERT(output);
  TStreamHelper(*aStream).PutUTF8Text(SZtProfileFileHeader);
  for (const auto& output : aOutputs) SaveOutput(*aStream, output.get());
  TStreamHelper(*aStream).PutUTF8Text(SZtProfileFileTrailer);
}

void CFxProfilerOutputStatistic::ReadProfile(IZtProfilingHandler* aProfilerHandler,
                                             TStream* aStream, StringView aFileName,
                                             TZtProfileOutputs& aOutputs) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(aProfilerHandler);
  DisposeOutputs(aOutputs);
  // Blocks are read into a local array, and the caller's array is filled only after the trailer
  // has matched.
  TZtProfileOutputs outputs;
  // The groupings name the same methods: their entries share call data.
  TZtLoadedCallDataPool pool;
  try {
    if (TStreamHelper(*aStream).GetUTF8Text() != SZtProfileFileHeader)
      throw EProfiler(Format(SZtProfilerNotProfileFile, {aFileName}));
    for (auto& output : outputs) {
      // The output is stored in its slot before it loads, so one that fails halfway is disposed by
      // the handler along with the finished ones.
      output = New(aProfilerHandler);
      IntfCast<IZtProfilerStream>(output)->LoadFromStream(aStream);
    }
    if (TStreamHelper(*aStream).GetUTF8Text() != SZtProfileFileTrailer)
      throw EProfiler(Format(SZtProfilerNotProfileFile, {aFileName}));
  } catch (...) {
    DisposeOutputs(outputs);
    throw;
  }
  aOutputs = std::move(outputs);
}

void CFxProfilerOutputStatistic::LoadFromFile(IZtProfilingHandler* aProfilerHandler,
                                              StringView aFileName, TZtProfileOutputs& aOutputs) {
  // Read through a buffer rather than whole: the open profile holds
  // several times the file already. Opened without blocking: a FIFO, a
  // device or a socket named as the profile must not hang the window; only
  // a regular file is read.
  const String name(aFileName);
  rtl::TFd fd(::open(StringToFileName(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st{};
  // The check is made on the open descriptor, not on the name, so the file examined is the one
  // that is read.
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    // A directory can be opened read-only without an error, so errno says nothing about it and
    // EISDIR is put in. The code is saved before the message is built, since the calls there may
    // change errno.
    const int error = fd.Valid() && S_ISDIR(st.st_mode) ? EISDIR : errno;
    throw EFOpenError(Format(SFOpenErrorEx, {ProfilerFullPath(name), SysErrorMessage(error)}));
  }
  if (!S_ISREG(st.st_mode)) throw EFOpenError(Format(SZtProfilerNotARegularFile, {name}));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  // The descriptor, the stream and the buffer are declared in this order so that they are
  // destroyed in reverse, with the descriptor closed last.
  THandleStream file(fd.Get());
  TZtProfilerReadBuffer reader(file);
  ReadProfile(aProfilerHandler, &reader, aFileName, aOutputs);
}

// ---------------------------------------------------------------------------
// TZtProfilerFileWriter

namespace {
[[noreturn]] void RaiseProfilerFileError(const String& aFileName, int aError) {
  throw EFCreateError(Format(SFCreateErrorEx, {ProfilerFullPath(aFileName), SysErrorMessage(aError)}));
}
}  // namespace

struct TZtProfilerFileWriter::TState {
  std::unique_ptr<rtl::TReplacingFileStream> File;
};

TZtProfilerFileWriter::TZtProfilerFileWriter(StringView aFileName) : fState(std::make_unique<TState>()) {
  // An empty name is reported as a missing file before any stream is made.
  if (aFileName.empty()) RaiseProfilerFileError(String(aFileName), ENOENT);
  fState->File = std::make_unique<rtl::TReplacingFileStream>(aFileName);
}

// Defined here because unique_ptr needs the complete TState to delete it, and the header only
// declares that type.
TZtProfilerFileWriter::~TZtProfilerFileWriter() = default;

TStream& TZtProfilerFileWriter::Stream() { return *fState->File; }

void TZtProfilerFileWriter::Write(const void* aData, size_t aSize) {
  const auto* p = static_cast<const Byte*>(aData);
  while (aSize > 0) {
    // WriteBuffer takes an Integer count, so large data go out in pieces of at most 1 GiB: 2.5 GiB
    // becomes 1, 1 and 0.5. A size of 0 writes nothing.
    const auto n = Integer(std::min<size_t>(aSize, size_t(1) << 30));
    fState->File->WriteBuffer(p, n);
    p += n;
    aSize -= size_t(n);
  }
}

// A buffer laid over Stream must be flushed before this call, or its last bytes miss the commit.
void TZtProfilerFileWriter::Publish() { fState->File->Commit(); }

}  // namespace zt
