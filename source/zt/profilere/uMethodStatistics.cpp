// Method statistics and the methods collection.
#include "zt/profilere/uMethodStatistics.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <numeric>
#include <span>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/profilere/uProfilerOutput.h"
#include "zt/zrl/iZRLFloats.h"

namespace zt {

namespace {

// The smallest entry in a collection's stream form: version, an empty call
// data (version, three empty texts, thread), calls, three tick values, an
// empty children collection, children ticks, grouping.
constexpr Int64 kMinEntryBytes = 1 + (1 + 4 + 4 + 4 + 4) + 4 + 8 + 8 + 8 + (1 + 4) + 8 + 1;

// The place of a thread's key name among the others as a number: the names
// differ only in the thread's decimal digits and sort as those do compared
// as text ("12" before "7", "1" before "10"). Each of the ten places holds
// a digit as 1 .. 10, or 0 past the last digit.
uint64_t ThreadNameRank(Cardinal aThread) {
  char digits[10];
  const char* const end = std::to_chars(digits, digits + sizeof digits, aThread).ptr;
  uint64_t rank = 0;
  const char* digit = digits;
  for (size_t place = 0; place < sizeof digits; ++place)
    rank = rank * 11 + (digit < end ? uint64_t(*digit++ - '0' + 1) : 0);
  return rank;
}

// Sorts the positions `aList` of `aMethods` by the value `aRead` gives each
// entry, read once per entry; `aCompare` gives the ascending order (< 0: the
// first before the second).
template <typename Value, typename Read, typename Compare>
void SortByValue(const std::vector<IPtr<IZtMethodStatistics>>& aMethods, std::span<Integer> aList,
                 bool aDescending, Read aRead, Compare aCompare) {
  std::vector<std::pair<Value, Integer>> keys(aList.size());
  for (size_t i = 0; i < aList.size(); ++i) keys[i] = {aRead(*aMethods[size_t(aList[i])]), aList[i]};
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    const int c = aCompare(a.first, b.first);
    return aDescending ? c > 0 : c < 0;
  });
  for (size_t i = 0; i < aList.size(); ++i) aList[i] = keys[i].second;
}

// The slot of grouping id `aHash` in a collection's index (a power of two
// in size): the one that holds it, or the free one where it would go.
// Grouping ids are numbers given in turn, so their low bits spread well.
size_t HashSlot(const std::vector<std::pair<Cardinal, Integer>>& aTable, Cardinal aHash) {
  const size_t mask = aTable.size() - 1;
  size_t slot = aHash & mask;
  while (aTable[slot].second != 0 && aTable[slot].first != aHash) slot = (slot + 1) & mask;
  return slot;
}

// How deep the collection being loaded on this thread is nested.
thread_local Integer gLoadNesting = 0;

class TLoadNesting {
 public:
  TLoadNesting() {
    if (gLoadNesting >= TZtMethodsCollection::MaxLoadNesting)
      throw EProfiler(SZtProfilerDataInconsistent);
    ++gLoadNesting;
  }
  ~TLoadNesting() { --gLoadNesting; }
  TLoadNesting(const TLoadNesting&) = delete;
  TLoadNesting& operator=(const TLoadNesting&) = delete;
};

// The pool of the call data loaded on this thread, when one is open.
thread_local TZtLoadedCallDataPool* gLoadedCallData = nullptr;

Integer CallsAdd(Integer a, Integer b) { return Integer(Cardinal(a) + Cardinal(b)); }

IPtr<IZtMethodStatisticsInternals> Internals(IZtMethodStatistics* entry) {
  return IntfCast<IZtMethodStatisticsInternals>(entry);
}

// Whether the code point is drawn as nothing or as a blank another name
// could hold as well: the controls (C0, DEL, C1), the format characters
// (soft hyphen, zero-width spaces and joiners, marks of direction, word
// joiner, invisible operators, byte order mark, tags), the separators of
// lines and paragraphs, the spaces other than U+0020, the fillers and the
// variation selectors.
bool DrawnUnseen(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0)) return true;
  if (c < 0xAD) return false;
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x1680, 0x1680},
      {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},
      {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
      {0xFFF0, 0xFFFB},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const auto& [first, last] : kRanges)
    if (c >= first && c <= last) return true;
  return false;
}

}  // namespace

// A byte of a method text that was no UTF-8 in the profile file is kept as
// the lone surrogate U+DC80..U+DCFF; it is shown as \xHH, so that two names
// differing only in such bytes read apart (a surrogate half drawn is one
// replacement sign whatever its value). A character drawn as nothing or as
// a blank (DrawnUnseen) is shown as \xHH below U+0080 (\x0D for CR, \x09 for
// TAB) and as \x{HHHH} above, so that C CR LF D, C LF D and CD read apart. A
// backslash the name really holds is shown as \\ where it would otherwise
// read as the start of such a form or of \\ (before an x, an X, a backslash
// or a character shown so), so that a name holding the text \xFF (shown
// \\xFF) never reads as one holding the byte 0xFF; a backslash before anything
// else (C:\Temp) is shown as it is.
String ZtShownMethodText(String aText) {
  const auto kept = [&aText](size_t i) {
    const Char c = aText[i];
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || aText[i - 1] < 0xD800 || aText[i - 1] > 0xDBFF);
  };
  // The code point at i when it is shown escaped (its code units in
  // `units`), else 0 with `units` 1 (or 2 for a pair shown as it is).
  const auto unseen = [&aText](size_t i, size_t& units) -> char32_t {
    const Char c = aText[i];
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
      units = 2;
      const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(aText[i + 1]) - 0xDC00);
      return DrawnUnseen(cp) ? cp : 0;
    }
    // U+0000 is shown escaped too, so 0 cannot mark it: it is told by `units`.
    return DrawnUnseen(c) ? (c == 0 ? char32_t(0x110000) : char32_t(c)) : 0;
  };
  const auto escaped = [&](size_t i) {
    size_t units;
    return kept(i) || unseen(i, units) != 0;
  };
  // Whether the character at i is shown starting with a backslash or an x.
  const auto shownLikeAnEscape = [&](size_t i) {
    return i < aText.size() && (aText[i] == u'x' || aText[i] == u'X' || aText[i] == u'\\' || escaped(i));
  };
  size_t i = 0;
  while (i < aText.size() && !escaped(i) && !(aText[i] == u'\\' && shownLikeAnEscape(i + 1))) ++i;
  if (i == aText.size()) return aText;
  String shown(aText, 0, i);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  while (i < aText.size()) {
    if (aText[i] == u'\\' && shownLikeAnEscape(i + 1)) {
      shown += u"\\\\";
      ++i;
      continue;
    }
    size_t units;
    char32_t cp = unseen(i, units);
    if (kept(i) || (cp != 0 && cp < 0x80) || cp == 0x110000) {
      const unsigned byte = kept(i) ? unsigned(aText[i] - 0xDC00) : cp == 0x110000 ? 0u : unsigned(cp);
      shown += u"\\x";
      shown.push_back(kHex[byte >> 4]);
      shown.push_back(kHex[byte & 15]);
    } else if (cp != 0) {
      shown += u"\\x{";
      String digits;
      for (; cp != 0 || digits.size() < 4; cp >>= 4) digits.insert(digits.begin(), kHex[cp & 15]);
      shown += digits + u"}";
    } else {
      shown.append(aText, i, units);
    }
    i += units;
  }
  return shown;
}

size_t ZtShownMethodTextUnit(StringView aShown, size_t aAt) {
  const auto hex = [](Char c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  };
  const size_t n = aShown.size();
  if (aAt >= n) return 0;
  if (aShown[aAt] == u'\\' && aAt + 1 < n) {
    const Char next = aShown[aAt + 1];
    if (next == u'\\') return 2;
    if (next == u'x' || next == u'X') {
      if (aAt + 3 < n && hex(aShown[aAt + 2]) && hex(aShown[aAt + 3])) return 4;
      if (aAt + 2 < n && aShown[aAt + 2] == u'{') {
        size_t j = aAt + 3;
        while (j < n && j < aAt + 10 && hex(aShown[j])) ++j;
        if (j < n && j > aAt + 3 && aShown[j] == u'}') return j + 1 - aAt;
      }
    }
  }
  const Char c = aShown[aAt];
  if (c >= 0xD800 && c <= 0xDBFF && aAt + 1 < n && aShown[aAt + 1] >= 0xDC00 && aShown[aAt + 1] <= 0xDFFF) return 2;
  return 1;
}

String ZtRecordedMethodText(StringView aShown) {
  String text;
  text.reserve(aShown.size());
  for (size_t i = 0; i < aShown.size();) {
    const size_t unit = ZtShownMethodTextUnit(aShown, i);
    if (unit == 1 || aShown[i] != u'\\') {
      text.append(aShown.substr(i, unit));
    } else if (unit == 2) {
      text.push_back(u'\\');
    } else {
      const size_t from = unit == 4 ? i + 2 : i + 3;
      const size_t to = unit == 4 ? i + 4 : i + unit - 1;
      char32_t cp = 0;
      for (size_t j = from; j < to; ++j) {
        const Char h = aShown[j];
        cp = cp * 16 + char32_t(h <= u'9' ? h - u'0' : (h | 0x20) - u'a' + 10);
      }
      if (unit == 4 && cp >= 0x80)
        text.push_back(Char(0xDC00 + cp));  // a kept byte
      else if (cp >= 0x10000 && cp <= 0x10FFFF) {
        text.push_back(Char(0xD800 + ((cp - 0x10000) >> 10)));
        text.push_back(Char(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else if (cp <= 0xFFFF) {
        text.push_back(Char(cp));
      } else {
        text.append(aShown.substr(i, unit));
      }
    }
    i += unit;
  }
  return text;
}

// ---------------------------------------------------------------------------
// TZtLoadedCallDataPool

TZtLoadedCallDataPool::TZtLoadedCallDataPool() {
  if (gLoadedCallData) return;
  gLoadedCallData = this;
  fOpen = true;
}

TZtLoadedCallDataPool::~TZtLoadedCallDataPool() {
  if (fOpen) gLoadedCallData = nullptr;
}

IPtr<IZtProfilerMathodCallData> TZtLoadedCallDataPool::Shared(IPtr<IZtProfilerMathodCallData> aCallData) {
  TZtLoadedCallDataPool* pool = gLoadedCallData;
  if (!pool || !aCallData) return aCallData;
  // The id of the whole key names its texts and thread exactly.
  const auto [it, added] = pool->fLoaded.try_emplace(aCallData->GetHash(ogbAreaClassMethod), aCallData);
  return it->second;
}

// ---------------------------------------------------------------------------
// TZtMethodStatistics

TZtMethodStatistics::TZtMethodStatistics(IZtProfilerOutputExportStatistics* aOwner,
                                         IZtProfilerMathodCallData* aMathodCallData,
                                         TZtOutputGroupBy aGroupBy)
    : fOwner(aOwner), fHashedData(aMathodCallData), fGroupBy(aGroupBy) {
  ZT_ASSERT(aOwner);
  ZT_ASSERT(aMathodCallData);
}

IZtProfilerOutputExportStatistics& TZtMethodStatistics::Owner() {
  ZT_ASSERT(fOwner);
  return *fOwner;
}

TZtMethodsCollection& TZtMethodStatistics::Children() {
  if (!fChildrenCalls) fChildrenCalls = NewObject<TZtMethodsCollection>(&Owner(), true);
  return *fChildrenCalls;
}

IPtr<IZtMethodsList> TZtMethodStatistics::ExistingChildren(IZtMethodStatistics* aEntry) {
  if (auto* entry = dynamic_cast<TZtMethodStatistics*>(aEntry))
    return IPtr<IZtMethodsList>(entry->fChildrenCalls.get());
  return aEntry->GetChildrenCalls();
}

void TZtMethodStatistics::Dispose() {
  fOwner = nullptr;
  if (IPtr<TZtMethodsCollection> children = std::move(fChildrenCalls)) children->Dispose();
}

Cardinal TZtMethodStatistics::GetHash() { return fHashedData->GetHash(fGroupBy); }

IPtr<IZtProfilerArea> TZtMethodStatistics::GetAreaHelper() {
  IPtr<IZtApplicationContext> context = IntfCast<IZtAppContext>(&Owner())->GetAppContext();
  if (!context) throw EProfiler(SZtProfilerOutputNotInitialized);
  IPtr<IZtProfilerACeController> controller =
      IntfCast<IZtProfilerACeController>(ContextGet<IZtProfilerACe>(context.get()));
  return controller->FindArea(fHashedData->GetArea());
}

String TZtMethodStatistics::GetDisplayMethod() {
  if (fDisplayMade) return fDisplayMethod;
  try {
    IPtr<IZtProfilerArea> helper = GetAreaHelper();
    const String dot = u".";
    switch (fGroupBy) {
      case ogbAreaClassMethod:
        fDisplayMethod = helper->GetAreaCode() + dot + helper->GetClassCaption(fHashedData.get()) +
                         dot + helper->GetMethodCaption(fHashedData.get());
        break;
      case ogbAreaMethod:
        fDisplayMethod = helper->GetAreaCode() + dot + helper->GetFullAreaName() + dot +
                         helper->GetMethodCaption(fHashedData.get());
        break;
      case ogbArea:
        fDisplayMethod = helper->GetAreaCode() + dot + helper->GetFullAreaName();
        break;
      default:
        AssertFailed(IntToStr(Byte(fGroupBy)), __FILE__, __LINE__);
    }
  } catch (const Exception& e) {
    fDisplayMethod = e.Message();
  }
  fDisplayMethod = ZtShownMethodText(std::move(fDisplayMethod));
  fDisplayMade = true;
  return fDisplayMethod;
}

String TZtMethodStatistics::GetNumberOfCallsText() {
  return ZRLFloat::FormatFloat(u"#,##0", double(fNumberOfCalls));
}

String TZtMethodStatistics::SecondsText(Int64 aTicks) {
  const Int64 frequency = fOwner ? fOwner->GetPerformanceFrequency() : 0;
  if (frequency <= 0) return String();
  return ZRLFloat::FormatFloat(u"#,##0.000000", double(aTicks) / double(frequency));
}

String TZtMethodStatistics::GetSpendTimeText() { return SecondsText(fSpendTime); }

Int64 TZtMethodStatistics::GetSpendTimeWithoutChildren() {
  return ZtTicksDiff(fSpendTime, fChildrenSpendTime);
}

String TZtMethodStatistics::GetSpendTimeWithoutChildrenText() {
  return SecondsText(GetSpendTimeWithoutChildren());
}

String TZtMethodStatistics::GetMinCallText() { return SecondsText(fMinCall); }

String TZtMethodStatistics::GetMaxCallText() { return SecondsText(fMaxCall); }

String TZtMethodStatistics::GetAvgCallText() {
  const Int64 frequency = fOwner ? fOwner->GetPerformanceFrequency() : 0;
  if (frequency <= 0 || fNumberOfCalls == 0) return String();
  return ZRLFloat::FormatFloat(u"#,##0.000000",
                               double(fSpendTime) / double(frequency) / double(fNumberOfCalls));
}

IPtr<IZtMethodsList> TZtMethodStatistics::GetChildrenCalls() {
  if (!fOwner) return nullptr;
  return IPtr<IZtMethodsList>(&Children());
}

IPtr<IZtMethodsList> TZtMethodStatistics::GetCallers() {
  IPtr<TZtMethodsCollection> callers = NewObject<TZtMethodsCollection>(&Owner(), false);
  IPtr<IZtMethodsList> all = IntfCast<IZtMethodsList>(&Owner());
  const Cardinal hash = GetHash();
  const Integer count = all->GetCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtMethodStatistics> entry = all->GetItem(i);
    IPtr<IZtMethodsList> children = ExistingChildren(entry.get());
    if (children && IntfCast<IZtMethodsListInternals>(children)->Find(hash)) callers->Add(entry.get());
  }
  return IPtr<IZtMethodsList>(callers.get());
}

void TZtMethodStatistics::AddCall(Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) {
  fNumberOfCalls = CallsAdd(fNumberOfCalls, 1);
  fSpendTime = ZtTicksAdd(fSpendTime, aTime);
  const bool shortest = fMinCall == -1 || aTime < fMinCall;
  const bool longest = aTime > fMaxCall;
  if ((shortest || longest) && !fCallData && (aEnterMD || aExitMD))
    fCallData = std::make_unique<TExtremeCallData>();
  if (shortest) {
    fMinCall = aTime;
    if (fCallData) {
      fCallData->MinEnter = aEnterMD;
      fCallData->MinExit = aExitMD;
    }
  }
  if (longest) {
    fMaxCall = aTime;
    if (fCallData) {
      fCallData->MaxEnter = aEnterMD;
      fCallData->MaxExit = aExitMD;
    }
  }
}

void TZtMethodStatistics::AddChildCall(IZtMethodStatistics* aChild, Int64 aTime) {
  ZT_ASSERT(aChild);
  TZtMethodsCollection& children = Children();
  IPtr<IZtMethodStatistics> child = children.Find(aChild->GetHash());
  if (!child) {
    child = Owner().NewMethodStatistics(aChild->GetHashedData().get(), aChild->GetGroupBy());
    children.Add(child.get());
  }
  fChildrenSpendTime = ZtTicksAdd(fChildrenSpendTime, aTime);
  Internals(child.get())->AddCall(aTime, nullptr, nullptr);
}

void TZtMethodStatistics::AddChildStatistics(IZtMethodStatistics* aChild,
                                             TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT(aChild);
  TZtMethodsCollection& children = Children();
  IPtr<IZtProfilerMathodCallData> callData = aChild->GetHashedData();
  IPtr<IZtMethodStatistics> child = children.Find(callData->GetHash(aGroupBy));
  if (!child) {
    child = Owner().NewMethodStatistics(callData.get(), aGroupBy);
    children.Add(child.get());
  }
  fChildrenSpendTime = ZtTicksAdd(fChildrenSpendTime, aChild->GetSpendTime());
  Internals(child.get())->Merge(aChild);
}

void TZtMethodStatistics::Merge(IZtMethodStatistics* aOther) {
  ZT_ASSERT(aOther);
  fNumberOfCalls = CallsAdd(fNumberOfCalls, aOther->GetNumberOfCalls());
  fSpendTime = ZtTicksAdd(fSpendTime, aOther->GetSpendTime());
  // A negative minimum means "no call": it never replaces a real one.
  const Int64 otherMin = aOther->GetMinCall();
  if (otherMin >= 0 && (fMinCall < 0 || otherMin < fMinCall)) fMinCall = otherMin;
  const Int64 otherMax = aOther->GetMaxCall();
  if (otherMax > fMaxCall) fMaxCall = otherMax;
}

void TZtMethodStatistics::MergeChildren(IZtMethodStatistics* aOther, TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT(aOther);
  IPtr<IZtMethodsList> children = ExistingChildren(aOther);
  if (!children) return;
  const Integer count = children->GetCount();
  for (Integer i = 0; i < count; ++i) AddChildStatistics(children->GetItem(i).get(), aGroupBy);
}

void TZtMethodStatistics::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(fOwner);
  aStream->WriteBufferData(DataVersion);
  IntfCast<IZtProfilerStream>(fHashedData)->SaveToStream(aStream);
  aStream->WriteBufferData(fNumberOfCalls);
  aStream->WriteBufferData(fSpendTime);
  aStream->WriteBufferData(fMinCall);
  aStream->WriteBufferData(fMaxCall);
  if (fChildrenCalls)
    fChildrenCalls->SaveToStream(aStream);
  else
    TZtMethodsCollection::SaveEmptyToStream(aStream);
  aStream->WriteBufferData(fChildrenSpendTime);
  aStream->WriteBufferData(Byte(fGroupBy));
}

void TZtMethodStatistics::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  IntfCast<IZtProfilerStream>(fHashedData)->LoadFromStream(aStream);
  fHashedData = TZtLoadedCallDataPool::Shared(std::move(fHashedData));
  aStream->ReadBufferData(fNumberOfCalls);
  aStream->ReadBufferData(fSpendTime);
  aStream->ReadBufferData(fMinCall);
  aStream->ReadBufferData(fMaxCall);
  Children().LoadFromStream(aStream);
  if (fChildrenCalls->AllCount() == 0) {
    fChildrenCalls->Dispose();
    fChildrenCalls = nullptr;
  }
  aStream->ReadBufferData(fChildrenSpendTime);
  Byte groupBy = 0;
  aStream->ReadBufferData(groupBy);
  if (groupBy > Byte(ogbArea)) throw EProfiler(SZtProfilerDataInconsistent);
  fGroupBy = TZtOutputGroupBy(groupBy);
  fDisplayMade = false;
  fDisplayMethod.clear();
}

// ---------------------------------------------------------------------------
// TZtMethodsCollection

TZtMethodsCollection::TZtMethodsCollection(IZtProfilerOutputExportStatistics* aOwner,
                                           bool aCanDisposeMethods)
    : fOwner(aOwner), fCanDisposeMethods(aCanDisposeMethods) {
  ZT_ASSERT(aOwner);
}

void TZtMethodsCollection::Dispose() {
  std::vector<IPtr<IZtMethodStatistics>> methods;
  methods.swap(fMethods);
  if (fCanDisposeMethods) {
    for (auto& entry : methods) {
      IPtr<IZtDisposable> disposable;
      if (Supports(entry, disposable)) disposable->Dispose();
    }
  }
  fSelectKeys = -1;
  fIndexes = nullptr;
  fOwner = nullptr;
}

TZtMethodsCollection::TIndexes& TZtMethodsCollection::Indexes() {
  if (!fIndexes) fIndexes = std::make_unique<TIndexes>();
  return *fIndexes;
}

Integer TZtMethodsCollection::SelectedCount() const {
  if (fSelectKeys == 0) return Integer(fMethods.size());
  if (fSelectKeys < 0 || !fIndexes || size_t(fSelectKeys) > fIndexes->ThreadKeys.size()) return 0;
  return fIndexes->ThreadKeys[size_t(fSelectKeys - 1)].Count;
}

Integer TZtMethodsCollection::PositionOf(Integer aRow) const {
  if (fSelectKeys == 0) return !fIndexes || fIndexes->AllThreads.empty() ? aRow : fIndexes->AllThreads[size_t(aRow)];
  return fIndexes->ThreadPositions[size_t(fIndexes->ThreadKeys[size_t(fSelectKeys - 1)].Begin + aRow)];
}

String TZtMethodsCollection::ThreadKeyName(Cardinal aThread) {
  return Format(SZtProfilerThreadKey, {Int64(aThread)});
}

void TZtMethodsCollection::MakeThreadKeys() {
  if (fSelectKeys < 0 || Indexes().ThreadKeysMade) return;
  fIndexes->ThreadKeysMade = true;
  // The positions sorted by their thread's name, in order of addition
  // within a thread; a key is each run of one thread.
  std::vector<uint64_t> rankOf(fMethods.size());
  for (size_t position = 0; position < fMethods.size(); ++position)
    rankOf[position] = ThreadNameRank(fMethods[position]->GetHashedData()->GetThreadID());
  std::vector<Integer>& positions = fIndexes->ThreadPositions;
  positions.resize(fMethods.size());
  std::iota(positions.begin(), positions.end(), 0);
  std::sort(positions.begin(), positions.end(), [&](Integer a, Integer b) {
    const uint64_t x = rankOf[size_t(a)], y = rankOf[size_t(b)];
    return x < y || (x == y && a < b);
  });
  auto startsKey = [&](size_t i) {
    return i == 0 || rankOf[size_t(positions[i])] != rankOf[size_t(positions[i - 1])];
  };
  size_t count = 0;
  for (size_t i = 0; i < positions.size(); ++i) count += startsKey(i) ? 1 : 0;
  std::vector<TThreadKey>& keys = fIndexes->ThreadKeys;
  keys.reserve(count);
  for (size_t i = 0; i < positions.size(); ++i) {
    if (startsKey(i))
      keys.push_back({fMethods[size_t(positions[i])]->GetHashedData()->GetThreadID(), Integer(i), 0});
    ++keys.back().Count;
  }
}

// Once the keys are made, a new entry is filed in its thread's key; a new
// thread's key goes where its name sorts, and the selected key stays the
// one shown. The positions after the entry's move up by one: O(n), which
// only an entry added after the keys were shown costs.
void TZtMethodsCollection::FileInThreadKey(Integer aPosition) {
  if (!fIndexes || !fIndexes->ThreadKeysMade) return;
  std::vector<TThreadKey>& keys = fIndexes->ThreadKeys;
  const Cardinal thread = fMethods[size_t(aPosition)]->GetHashedData()->GetThreadID();
  const uint64_t rank = ThreadNameRank(thread);
  auto at = std::lower_bound(keys.begin(), keys.end(), rank,
                             [](const TThreadKey& k, uint64_t r) { return ThreadNameRank(k.Thread) < r; });
  if (at == keys.end() || at->Thread != thread) {
    if (fSelectKeys > 0 && at - keys.begin() < fSelectKeys) ++fSelectKeys;
    const Integer begin = at == keys.end() ? Integer(fIndexes->ThreadPositions.size()) : at->Begin;
    at = keys.insert(at, TThreadKey{thread, begin, 0});
  }
  std::vector<Integer>& positions = fIndexes->ThreadPositions;
  positions.insert(positions.begin() + (at->Begin + at->Count), aPosition);
  ++at->Count;
  for (auto after = at + 1; after != keys.end(); ++after) ++after->Begin;
}

void TZtMethodsCollection::IndexHash(Cardinal aHash, Integer aPosition) {
  std::vector<std::pair<Cardinal, Integer>>& table = Indexes().HashList;
  if (table.size() >= 2 * fMethods.size()) {
    table[HashSlot(table, aHash)] = {aHash, aPosition + 1};
    return;
  }
  table.assign(std::bit_ceil(2 * fMethods.size() + 2), {0, 0});
  for (size_t i = 0; i < fMethods.size(); ++i) {
    const Cardinal hash = fMethods[i]->GetHash();
    table[HashSlot(table, hash)] = {hash, Integer(i + 1)};
  }
}

void TZtMethodsCollection::Add(IZtMethodStatistics* aItem) {
  ZT_ASSERT(aItem);
  const Cardinal hash = aItem->GetHash();
  if (Find(hash)) throw EStringListError(SDuplicateString);
  const Integer position = Integer(fMethods.size());
  fMethods.emplace_back(aItem);
  if ((fIndexes && !fIndexes->HashList.empty()) || fMethods.size() > SearchedCount) IndexHash(hash, position);
  if (fIndexes && !fIndexes->AllThreads.empty()) fIndexes->AllThreads.push_back(position);
  FileInThreadKey(position);
}

IPtr<IZtMethodStatistics> TZtMethodsCollection::Find(Cardinal aHash) {
  if (!fIndexes || fIndexes->HashList.empty()) {
    for (const auto& entry : fMethods)
      if (entry->GetHash() == aHash) return entry;
    return nullptr;
  }
  const Integer position = fIndexes->HashList[HashSlot(fIndexes->HashList, aHash)].second;
  return position == 0 ? nullptr : fMethods[size_t(position - 1)];
}

Integer TZtMethodsCollection::GetCount() { return SelectedCount(); }

IPtr<IZtMethodStatistics> TZtMethodsCollection::GetItem(Integer aIndex) {
  if (aIndex < 0 || aIndex >= SelectedCount()) throw EListError(Format(SListIndexError, {aIndex}));
  return fMethods[size_t(PositionOf(aIndex))];
}

void TZtMethodsCollection::SortBy(TZtSortField aField) {
  if (aField == fSortField) {
    fSortOrder = fSortOrder == soAscending ? soDescending : soAscending;
  } else {
    fSortField = aField;
    fSortOrder = soAscending;
  }
  Sort();
}

void TZtMethodsCollection::SetSort(Word aValue) {
  fSortField = TZtSortField(aValue & 0xFF);
  fSortOrder = TZtSortOrder(aValue >> 8);
  Sort();
}

void TZtMethodsCollection::SetSelectedKey(Integer aIndex) {
  MakeThreadKeys();
  if (fSelectKeys < 0 || aIndex < 0 || size_t(aIndex) > fIndexes->ThreadKeys.size())
    throw EListError(Format(SListIndexError, {aIndex}));
  fSelectKeys = aIndex;
  Sort();
}

Integer TZtMethodsCollection::GetKeyCount() {
  MakeThreadKeys();
  return fSelectKeys < 0 ? 0 : Integer(fIndexes->ThreadKeys.size() + 1);
}

String TZtMethodsCollection::GetKeyName(Integer aIndex) {
  if (aIndex < 0 || aIndex >= GetKeyCount()) throw EListError(Format(SListIndexError, {aIndex}));
  if (aIndex == 0) return SZtProfilerAllThreadsKey;
  return ThreadKeyName(fIndexes->ThreadKeys[size_t(aIndex - 1)].Thread);
}

void TZtMethodsCollection::Sort() {
  if (fSortField == sfUnknown || fSelectKeys < 0 || (fSelectKeys == 0 && fMethods.size() < 2)) return;
  TIndexes& indexes = Indexes();
  if (fSelectKeys == 0 && indexes.AllThreads.empty()) {
    indexes.AllThreads.resize(fMethods.size());
    for (size_t i = 0; i < indexes.AllThreads.size(); ++i) indexes.AllThreads[i] = Integer(i);
  }
  std::span<Integer> list(indexes.AllThreads);
  if (fSelectKeys > 0) {
    const TThreadKey& key = indexes.ThreadKeys[size_t(fSelectKeys - 1)];
    list = std::span<Integer>(indexes.ThreadPositions).subspan(size_t(key.Begin), size_t(key.Count));
  }
  if (list.size() < 2) return;
  const bool descending = fSortOrder == soDescending;
  // Ascending: method texts A before Z, every number largest first.
  auto largestFirst = [](auto x, auto y) { return y < x ? -1 : (x < y ? 1 : 0); };
  switch (fSortField) {
    case sfMethod:
      SortByValue<String>(
          fMethods, list, descending, [](IZtMethodStatistics& e) { return e.GetDisplayMethod(); },
          [](const String& x, const String& y) { return AnsiCompareText(x, y); });
      return;
    case sfAvgCall:
      SortByValue<double>(
          fMethods, list, descending,
          [](IZtMethodStatistics& e) {
            const Integer calls = e.GetNumberOfCalls();
            return calls != 0 ? double(e.GetSpendTime()) / double(calls) : 0.0;
          },
          largestFirst);
      return;
    default: break;
  }
  const TZtSortField field = fSortField;
  SortByValue<Int64>(
      fMethods, list, descending,
      [field](IZtMethodStatistics& e) -> Int64 {
        switch (field) {
          case sfWithChildren: return e.GetSpendTime();
          case sfWithoutChildren: return e.GetSpendTimeWithoutChildren();
          case sfNumberOfCalls: return e.GetNumberOfCalls();
          case sfMinCall: return e.GetMinCall();
          case sfMaxCall: return e.GetMaxCall();
          case sfThread: return e.GetHashedData()->GetThreadID();
          default: return 0;
        }
      },
      largestFirst);
}

void TZtMethodsCollection::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  aStream->WriteBufferData(DataVersion);
  const Integer count = Integer(fMethods.size());
  aStream->WriteBufferData(count);
  for (auto& entry : fMethods) IntfCast<IZtProfilerStream>(entry)->SaveToStream(aStream);
}

void TZtMethodsCollection::SaveEmptyToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  aStream->WriteBufferData(DataVersion);
  aStream->WriteBufferData(Integer(0));
}

void TZtMethodsCollection::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(fOwner);
  TLoadNesting nesting;
  TZtLoadedCallDataPool pool;
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  Integer count = 0;
  aStream->ReadBufferData(count);
  if (count < 0) throw EProfiler(SZtProfilerDataInconsistent);
  if (count > 0 && Int64(count) * kMinEntryBytes > aStream->Size() - aStream->Position())
    throw EReadError(SReadError);
  for (Integer i = 0; i < count; ++i) {
    IPtr<TZtProfilerMathodCallData> callData =
        NewObject<TZtProfilerMathodCallData>(u"", u"", u"", 0);
    IPtr<IZtMethodStatistics> entry =
        fOwner->NewMethodStatistics(callData.get(), ogbAreaClassMethod);
    IntfCast<IZtProfilerStream>(entry)->LoadFromStream(aStream);
    Add(entry.get());
  }
}

}  // namespace zt
