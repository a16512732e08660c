// Method statistics and the methods collection.
//
// `TZtMethodStatistics` sums the calls of one method (one grouping id):
// number of calls, total ticks with and without its direct children, the
// shortest and the longest call with the method data of their records, the
// methods it called directly (a collection of their own entries) and a
// display text. `TZtMethodsCollection` keeps entries in order of addition,
// files them under keys ("All thread" and "Thread_%d" per thread), finds
// them by grouping id, and sorts the list of the selected key by one of
// nine fields (an unstable sort).
//
// Costs: a profile holds a million entries, most with a few children, so
// an entry makes its children collection only with its first child, a
// collection makes its keys of threads only when they are first asked for
// (then once, by one sort of the positions, with no table of threads; a
// key is its thread and a range of one array of positions, its name made
// only when asked for, since a profile may hold a thread per entry; an
// entry added later finds its key by a binary search and moves the
// positions after it, a rare step), a sort reads each entry's value once
// into a pair of value and position (a text only when it sorts by the
// method's text), a collection keeps its sorted order and its keys apart
// and only once it needs them, a small collection finds entries by searching them
// instead of keeping an index, and the entries loaded from one file share
// the call data of one method (TZtLoadedCallDataPool). Loading and sorting
// are O(n log n) in the entries and threads.
//
// Ownership: an entry and a collection hold their statistics output (the
// factory of new entries) until they are disposed; an owning collection
// disposes its entries, a callers list does not. Disposing the output
// therefore frees the whole tree.
//
// Stream forms (the profile file): a collection is version 1, the entry
// count and the entries in order of addition; an entry is version 1, its
// call data, calls, total, shortest, longest, its children collection,
// ticks in children and its grouping byte. Loading refuses bad versions
// (EProfilerDataVersion "Dáta nie sú konzistentné."), an entry without an
// area, a grouping byte above 2 and collections nested deeper than
// MaxLoadNesting (EProfiler "Dáta nie sú konzistentné."), and an entry count the bytes left cannot hold
// (EReadError): data from outside cost at most what the bytes hold.
//
// Single-threaded: used by the replay and by the window's thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "zt/profilere/iProfiler.h"

namespace zt {

class TZtMethodsCollection;

// While one lives, the call data loaded on this thread are shared: a call
// data equal to one loaded before (area, class, method and thread) is
// replaced by that one. A profile file names each method many times over
// (as an entry of each grouping and as a child of each caller); shared, it
// is held once. Loading a collection opens a pool when none is open.
class TZtLoadedCallDataPool {
 public:
  TZtLoadedCallDataPool();
  ~TZtLoadedCallDataPool();
  TZtLoadedCallDataPool(const TZtLoadedCallDataPool&) = delete;
  TZtLoadedCallDataPool& operator=(const TZtLoadedCallDataPool&) = delete;

  // `aCallData` itself, or the equal one loaded before; unchanged while no
  // pool is open.
  static IPtr<IZtProfilerMathodCallData> Shared(IPtr<IZtProfilerMathodCallData> aCallData);

 private:
  std::unordered_map<Cardinal, IPtr<IZtProfilerMathodCallData>> fLoaded;
  // Whether this one is the thread's pool (false when one was open).
  bool fOpen = false;
};

class TZtMethodStatistics : public TInterfacedObject,
                            public virtual IZtDisposable,
                            public virtual IZtProfilerStream,
                            public virtual IZtMethodStatisticsInternals,
                            public virtual IZtMethodStatistics {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable, IZtProfilerStream,
                     IZtMethodStatisticsInternals, IZtMethodStatistics)
  static constexpr TZtProfilerDataVersion DataVersion = 1;

  // Nil owner or call data: an assertion failure.
  TZtMethodStatistics(IZtProfilerOutputExportStatistics* aOwner,
                      IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy);

  // --- IZtMethodStatistics ---
  Cardinal GetHash() override;
  // Made on the first request and kept; an error while it is made becomes
  // the text.
  String GetDisplayMethod() override;
  Integer GetNumberOfCalls() override { return fNumberOfCalls; }
  String GetNumberOfCallsText() override;
  Int64 GetSpendTime() override { return fSpendTime; }
  // Seconds ("#,##0.000000", the user's number format); empty while the
  // output's frequency is not above 0 (and, for the average, without calls).
  String GetSpendTimeText() override;
  Int64 GetSpendTimeWithoutChildren() override;
  String GetSpendTimeWithoutChildrenText() override;
  Int64 GetMinCall() override { return fMinCall; }
  String GetMinCallText() override;
  Int64 GetMaxCall() override { return fMaxCall; }
  String GetMaxCallText() override;
  String GetAvgCallText() override;
  // The children collection, made empty when there is none yet (nil once
  // disposed).
  IPtr<IZtMethodsList> GetChildrenCalls() override;
  // A new non-owning list of the owner's entries (in their shown order) that
  // called this one directly.
  IPtr<IZtMethodsList> GetCallers() override;
  IPtr<IZtProfilerMathodCallData> GetHashedData() override { return fHashedData; }
  // The profiler service's helper of the entry's area, through the owner's
  // application context; raises when the context has no profiler service.
  IPtr<IZtProfilerArea> GetAreaHelper() override;
  TZtOutputGroupBy GetGroupBy() override { return fGroupBy; }

  // --- IZtMethodStatisticsInternals ---
  void AddChildCall(IZtMethodStatistics* aChild, Int64 aTime) override;
  void AddChildStatistics(IZtMethodStatistics* aChild, TZtOutputGroupBy aGroupBy) override;
  // A tie keeps the earlier call as shortest/longest.
  void AddCall(Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) override;
  // Adds the other's calls and total, takes its shortest when shorter (an
  // entry without calls has none to give) and its longest when longer.
  void Merge(IZtMethodStatistics* aOther) override;
  void MergeChildren(IZtMethodStatistics* aOther, TZtOutputGroupBy aGroupBy) override;

  // --- IZtProfilerStream ---
  void SaveToStream(TStream* aStream) override;
  void LoadFromStream(TStream* aStream) override;

  // --- IZtDisposable --- (also run at destruction)
  void Dispose() override;
  void BeforeDestruction() override { Dispose(); }

  IPtr<IZtMethodData> MinCallEnterMD() const { return fCallData ? fCallData->MinEnter : nullptr; }
  IPtr<IZtMethodData> MinCallExitMD() const { return fCallData ? fCallData->MinExit : nullptr; }
  IPtr<IZtMethodData> MaxCallEnterMD() const { return fCallData ? fCallData->MaxEnter : nullptr; }
  IPtr<IZtMethodData> MaxCallExitMD() const { return fCallData ? fCallData->MaxExit : nullptr; }
  Int64 ChildrenSpendTime() const { return fChildrenSpendTime; }

 private:
  String SecondsText(Int64 aTicks);
  IZtProfilerOutputExportStatistics& Owner();
  TZtMethodsCollection& Children();
  // The children collection of an entry when it has one, without making it.
  static IPtr<IZtMethodsList> ExistingChildren(IZtMethodStatistics* aEntry);

  // The method data of the shortest and the longest call. Only recorded
  // calls carry any (children's calls and loaded profiles never do), so an
  // entry makes them with the first call that has some.
  struct TExtremeCallData {
    IPtr<IZtMethodData> MinEnter;
    IPtr<IZtMethodData> MinExit;
    IPtr<IZtMethodData> MaxEnter;
    IPtr<IZtMethodData> MaxExit;
  };

  IPtr<IZtProfilerOutputExportStatistics> fOwner;
  IPtr<IZtProfilerMathodCallData> fHashedData;
  Int64 fSpendTime = 0;
  Int64 fMinCall = -1;
  Int64 fMaxCall = 0;
  Int64 fChildrenSpendTime = 0;
  std::unique_ptr<TExtremeCallData> fCallData;
  // Nil until the first child.
  IPtr<TZtMethodsCollection> fChildrenCalls;
  String fDisplayMethod;
  Integer fNumberOfCalls = 0;
  TZtOutputGroupBy fGroupBy;
  bool fDisplayMade = false;
};

class TZtMethodsCollection : public TInterfacedObject,
                             public virtual IZtProfilerStream,
                             public virtual IZtMethodsListInternals,
                             public virtual IZtMethodsList,
                             public virtual IZtDisposable {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerStream, IZtMethodsListInternals,
                     IZtMethodsList, IZtDisposable)
  static constexpr TZtProfilerDataVersion DataVersion = 1;
  // Collections nested deeper than this are refused when loading.
  static constexpr Integer MaxLoadNesting = 32;

  // Nil owner: an assertion failure. The key "All thread" is made and
  // selected; no sort field.
  TZtMethodsCollection(IZtProfilerOutputExportStatistics* aOwner, bool aCanDisposeMethods);

  // --- IZtMethodsListInternals ---
  // Appends the entry; a grouping id already filed raises EStringListError
  // "String list does not allow duplicates" and the entry is not listed.
  void Add(IZtMethodStatistics* aItem) override;
  IPtr<IZtMethodStatistics> Find(Cardinal aHash) override;

  // --- IZtMethodsList ---
  Integer GetCount() override;
  IPtr<IZtMethodStatistics> GetItem(Integer aIndex) override;
  // The same field again flips the order; another field sorts ascending.
  void SortBy(TZtSortField aField) override;
  void SetSort(Word aValue) override;
  Word GetSort() override { return Word(fSortOrder * 256 + fSortField); }
  // An index out of range raises EListError.
  void SetSelectedKey(Integer aIndex) override;
  Integer GetSelectedKey() override { return fSelectKeys; }
  // Once disposed: no keys.
  Integer GetKeyCount() override;
  String GetKeyName(Integer aIndex) override;

  // --- IZtProfilerStream ---
  void SaveToStream(TStream* aStream) override;
  void LoadFromStream(TStream* aStream) override;
  // The stream form of an empty collection.
  static void SaveEmptyToStream(TStream* aStream);

  // --- IZtDisposable --- (also run at destruction)
  void Dispose() override;
  void BeforeDestruction() override { Dispose(); }

  // Every entry in order of addition, whatever key is selected.
  Integer AllCount() const { return Integer(fMethods.size()); }

 private:
  // A collection this small is searched for a grouping id; a larger one
  // keeps an index.
  static constexpr size_t SearchedCount = 8;
  // A thread's entries are `Count` positions from `Begin` on in
  // TIndexes::ThreadPositions. Its name is made when asked for.
  struct TThreadKey {
    Cardinal Thread;
    Integer Begin;
    Integer Count;
  };
  static String ThreadKeyName(Cardinal aThread);
  // The selected key's list: its count and the position of a row.
  Integer SelectedCount() const;
  Integer PositionOf(Integer aRow) const;
  // The keys of threads, made on the first request.
  void MakeThreadKeys();
  void FileInThreadKey(Integer aPosition);
  // Files the grouping id of the entry at `aPosition` (the last one added)
  // in the index, which is made anew, larger, when it would be more than
  // half full.
  void IndexHash(Cardinal aHash, Integer aPosition);
  void Sort();

  // What a collection keeps beside its entries once it needs it. Most
  // collections (the children of one entry) never do.
  struct TIndexes {
    // The positions of "All thread" in their sorted order; empty while they
    // are in the order of addition.
    std::vector<Integer> AllThreads;
    std::vector<TThreadKey> ThreadKeys;  // sorted by name
    // The positions of every key's entries, key after key.
    std::vector<Integer> ThreadPositions;
    bool ThreadKeysMade = false;
    // Grouping id to position, past SearchedCount entries: a table of
    // (id, position + 1) pairs, at most half full, a pair in the first free
    // slot from the one its id names (position 0: a free slot).
    std::vector<std::pair<Cardinal, Integer>> HashList;
  };
  TIndexes& Indexes();

  std::vector<IPtr<IZtMethodStatistics>> fMethods;
  std::unique_ptr<TIndexes> fIndexes;
  // 0: "All thread"; n: the thread key n - 1; -1 once disposed.
  Integer fSelectKeys = 0;
  TZtSortOrder fSortOrder = soAscending;
  TZtSortField fSortField = sfUnknown;
  IPtr<IZtProfilerOutputExportStatistics> fOwner;
  bool fCanDisposeMethods;
};

// The text a list shows for a method's text (its display name): a byte
// that was no UTF-8 (kept as U+DC80..U+DCFF) as \xHH, a character drawn as
// nothing or as a blank as \xHH (below U+0080: \x0D, \x09) or \x{HHHH}, and
// a backslash of the text's own that would read as the start of either as
// \\. Two different texts are never shown alike.
String ZtShownMethodText(String aText);
// The code units of the unit of a shown text at aAt: 2 for \\, 4 for
// \xHH, the whole \x{HHHH}, 2 for a surrogate pair, else 1; 0 at the end.
size_t ZtShownMethodTextUnit(StringView aShown, size_t aAt);
// The text a shown text stands for (the inverse of ZtShownMethodText).
String ZtRecordedMethodText(StringView aShown);

}  // namespace zt
