// The record store: every recorded Enter and Exit event as a compact binary
// record in one stream (a temporary file behind a write buffer, or memory),
// the method table that maps each method key to its 32-bit id, and the
// replay of the stream into a replay target.
//
// Method key: the thread id, the area, the class and the method text. Its id
// is the call data's own grouping number of the whole key (see
// TZtProfilerMathodCallData): two keys never share one (but for texts that
// differ only in surrogate halves outside a pair), and an id is not
// given again while anything still holds it, so a record written with an id
// the table has since forgotten is dropped, not taken for another method.
//
// Record stream (little-endian, no header):
//   tag (1: 2 Enter, 3 Exit), method id (4), performance counter (8, signed),
//   method-data tag (1: 4 none, 5 a method-data block follows), the block;
//   a single tag 1 ends the data (written when a replay begins).
// Method-data block: version 1 (1), pair count (4, signed), then per pair the
// name and the value, each a signed count of UTF-16 code units and the units.
//
// Locks: the stream lock serialises writes, the method-table lock the table.
// A replay holds both, so events of other threads wait for it to end; an
// event of the replaying thread itself is dropped. A record is written only
// for an id the table holds, so a replay never meets an id it cannot name,
// also when the table was emptied by a replay between the id's look-up and
// the write. Events before the stream is opened and after `Dispose` are
// dropped; the locks live as long as the object.
//
// The temporary file is made by ZRLTempFunc (exclusively, mode 0600) and
// opened again without following links; when that fails the store works in
// memory without telling anybody.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/RtlLocks.h"
#include "zt/profilere/iProfiler.h"

namespace zt {

// Reads a source stream through a buffer, so that reading many small values
// costs a few large reads of the source (the replay of the record stream, a
// profile file). Reading only: of the position only the current one can be
// asked for, and the size is the source's when the reader was made.
class TZtProfilerReadBuffer : public TStream {
 public:
  static constexpr Integer BufferSize = 64 * 1024;
  explicit TZtProfilerReadBuffer(TStream& aSource);
  TZtProfilerReadBuffer(const TZtProfilerReadBuffer&) = delete;
  TZtProfilerReadBuffer& operator=(const TZtProfilerReadBuffer&) = delete;

  Integer Read(void* aBuffer, Integer aCount) override;
  Integer Write(const void*, Integer) override { return 0; }
  // -1 for any other seek than asking for the current position.
  Int64 Seek(Int64 aOffset, TSeekOrigin aOrigin) override;
  Int64 GetSize() override { return fSize; }

 private:
  TStream& fSource;
  Int64 fBase;  // source position of fBuffer[0]
  Int64 fSize;
  std::unique_ptr<Byte[]> fBuffer;
  Integer fPos = 0;
  Integer fFill = 0;
};

// The description of one method key. Immutable except through its
// LoadFromStream (the profile file). Its texts are the process's one copy of
// each (call data of equal texts share it), and each of its three grouping
// ids is taken when first asked for. A grouping id names its texts exactly, for as
// long as a call data holds it: the thread with the area, class and method
// (ogbAreaClassMethod), with the area and method (ogbAreaMethod), with the
// area (ogbArea). Equal texts give equal ids within the process, other texts
// other ids (the number is not kept in files; a loaded file gets its own).
// A surrogate half outside a pair is held as U+FFFD, as the file's UTF-8
// holds it: texts that differ only there are one method, in the window as
// in the file, which would otherwise hold two entries that read alike.
class TZtProfilerMathodCallData : public TInterfacedObject,
                                  public virtual IZtProfilerStream,
                                  public virtual IZtProfilerMathodCallData {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerStream, IZtProfilerMathodCallData)
  static constexpr TZtProfilerDataVersion DataVersion = 2;

  TZtProfilerMathodCallData(StringView aArea, StringView aClass, StringView aMethod,
                            Cardinal aThreadID);
  ~TZtProfilerMathodCallData() override;

  String GetArea() override { return Text(0); }
  String GetClass() override { return Text(1); }
  String GetMethod() override { return Text(2); }
  Cardinal GetThreadID() override { return fThreadID; }
  Cardinal GetHash(TZtOutputGroupBy aGroupBy) override;

  // Version 2, area, class, method (UTF-8 texts; a byte that was no UTF-8
  // when read is written back as it was), thread id.
  void SaveToStream(TStream* aStream) override;
  // A version of 0 or above 2 raises EProfilerDataVersion; the thread id is
  // read from version 2 on (version 1 leaves it 0). An empty area names no
  // area the viewer could show: EProfiler "Dáta nie sú konzistentné.". A
  // short stream raises EReadError; the object then has empty texts.
  void LoadFromStream(TStream* aStream) override;

  // How many grouping and text ids the process holds (for tests).
  static size_t IdsInUse();

 private:
  String Text(int aIndex) const;
  // A text recorded here has its lone surrogate halves folded to U+FFFD (as
  // UTF-8 holds them); a text read from a file keeps each byte that is no
  // UTF-8 as U+DC80..U+DCFF (FileNameToString), so that methods whose names
  // differ only there stay apart and are written back as the same bytes.
  void TakeTexts(String aArea, String aClass, String aMethod, bool aFoldSurrogates);
  void ReleaseIds();

  // Area, class and method: the process's copies, or null (empty).
  const String* fTexts[3] = {};
  Cardinal fTextIds[3] = {};
  Cardinal fThreadID;
  // Each 0 until asked for.
  std::atomic<Cardinal> fHashes[3] = {};
};

class TZtProfilerDataStore : public TInterfacedObject,
                             public virtual IZtDisposable,
                             public virtual IZtExportStatistics,
                             public virtual IZtProfilerDataStoreInternals,
                             public virtual IZtProfilerDataStore {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable, IZtExportStatistics,
                     IZtProfilerDataStoreInternals, IZtProfilerDataStore)

  // --- the method table ---
  struct IZtHashListInternals : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{7DBFA5D5-5284-417F-B188-77CA00073899}");
    virtual Integer GetCount() = 0;
    virtual IPtr<IZtProfilerMathodCallData> GetItem(Integer aIndex) = 0;
  };
  struct IZtHashList : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{0816A66B-12F6-4A3B-ADB5-0A69711930DB}");
    virtual Cardinal GetMethodID(StringView aArea, StringView aClass, StringView aMethod,
                                 Cardinal aThreadID) = 0;
    virtual void Clear() = 0;
    // Raises EProfiler "Cannot find method!" for an id the table lacks.
    virtual IPtr<IZtProfilerMathodCallData> GetMethod(Cardinal aID) = 0;
  };

  class TZtHashList : public TInterfacedObject,
                      public virtual IZtHashListInternals,
                      public virtual IZtHashList {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtHashListInternals, IZtHashList)

    Integer GetCount() override;
    // An index out of range raises EListError.
    IPtr<IZtProfilerMathodCallData> GetItem(Integer aIndex) override;
    Cardinal GetMethodID(StringView aArea, StringView aClass, StringView aMethod,
                         Cardinal aThreadID) override;
    void Clear() override;
    IPtr<IZtProfilerMathodCallData> GetMethod(Cardinal aID) override;
    // Whether a key owns the id.
    bool Contains(Cardinal aID);

    TCriticalSection& CriticalSection() { return fCriticalSection; }

   private:
    struct TKeyHash {
      using is_transparent = void;
      size_t operator()(StringView s) const { return std::hash<StringView>{}(s); }
    };
    std::unordered_map<String, Cardinal, TKeyHash, std::equal_to<>> fHashList;
    std::vector<IPtr<IZtProfilerMathodCallData>> fData;
    TCriticalSection fCriticalSection;
    // id -> index in fData of the first key that got it.
    std::unordered_map<Cardinal, Integer> fReverseHashList;
  };

  // --- method data ---
  struct IZtMethodDataInternals : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{C97EA520-5B30-4EC5-8365-432DD15F2152}");
  };

  class TZtMethodData : public TInterfacedObject,
                        public virtual IZtProfilerStream,
                        public virtual IZtMethodDataInternals,
                        public virtual IZtMethodData {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerStream, IZtMethodDataInternals,
                       IZtMethodData)
    static constexpr TZtProfilerDataVersion DataVersion = 1;

    // Appends the line name=value.
    void Add(StringView aName, StringView aValue);

    String GetText() override;
    Integer GetCount() override { return Integer(fValues.size()); }
    // The line up to its first "=" / after it.
    String GetName(Integer aIndex) override;
    String GetValue(Integer aIndex) override;

    void SaveToStream(TStream* aStream) override;
    // Replaces the pairs. A version of 0 or above 1 raises
    // EProfilerDataVersion, a negative pair count EProfiler "Dáta nie sú
    // konzistentné."; a pair count larger than the bytes left can hold
    // and a short stream raise EReadError.
    void LoadFromStream(TStream* aStream) override;

   private:
    const String& Line(Integer aIndex);
    std::vector<String> fValues;
  };

  // The block form of any method data (version 1, count, pairs).
  static void WriteMethodData(TStream& aStream, IZtMethodData* aMD);

  TZtProfilerDataStore();
  ~TZtProfilerDataStore() override;

  // --- IZtProfilerDataStore ---
  void EnterProc(Cardinal aMethodID, Cardinal aThreadID, Int64 aPerfCntr,
                 IZtMethodData* aMD) override;
  void ExitProc(Cardinal aMethodID, Cardinal aThreadID, Int64 aPerfCntr,
                IZtMethodData* aMD) override;
  // Before Init: an assertion failure.
  Cardinal GetMethodID(StringView aArea, StringView aClass, StringView aMethod,
                       Cardinal aThreadID) override;

  // --- IZtProfilerDataStoreInternals ---
  // Makes the method table (once).
  void Init() override;
  // Makes the record stream when there is none (not after Dispose).
  void Open() override;
  // Empties the stream and the method table. A failure to truncate the file
  // raises EOSError.
  void Clear() override;

  // --- IZtExportStatistics ---
  // The replay: every record, in order, to the destination (which must be
  // an IZtProfilerOutputExport: EIntfCastError otherwise, the store
  // untouched), then its Finish; the store is emptied afterwards, also when
  // the replay failed. `aGroupBy` is not used. Errors: EProfiler "Profiler
  // stream: Unexpected TransmitTag ...", "Dáta nie sú konzistentné." (a bad
  // method-data tag), "Cannot find method!", EProfilerDataVersion, EReadError
  // (a record cut short); the destination has then received the events before
  // the fault and no Finish.
  void ExportStatistics(IZtProfilerOutput* aDestination, TZtOutputGroupBy aGroupBy) override;

  // --- IZtDisposable ---
  // Frees the stream and deletes the temporary file (errors ignored); later
  // events are dropped. May run more than once.
  void Dispose() override;

  // The temporary file's path; empty when the stream is in memory or none.
  String TempFileName();
  IPtr<IZtHashList> MethodsList();

 protected:
  // Makes the record stream; the store owns it.
  virtual std::unique_ptr<TStream> CreateStream();

 private:
  void WriteRecord(Byte aTag, Cardinal aMethodID, Int64 aPerfCntr, IZtMethodData* aMD);
  void Replay(TStream& aSource);
  IPtr<IZtMethodData> ReadMethodData(TStream& aSource);

  IPtr<TZtHashList> fMethodsList;
  std::unique_ptr<TStream> fStream;
  TCriticalSection fCriticalSection;
  IPtr<IZtProfilerOutputExport> fProfilerOutput;
  String fTempFileName;
  bool fDisposed = false;
  bool fReplaying = false;
};

}  // namespace zt
