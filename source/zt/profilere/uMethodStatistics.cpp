// Method statistics and the methods collection.
#include "zt/profilere/uMethodStatistics.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/profilere/uProfilerOutput.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLFloats.h"

namespace zt {

namespace {

// The smallest entry in a collection's stream form: version, an empty call
// data (version, three empty texts, thread), calls, three tick values, an
// empty children collection, children ticks, grouping.
constexpr Int64 kMinEntryBytes = 1 + (1 + 4 + 4 + 4 + 4) + 4 + 8 + 8 + 8 + (1 + 4) + 8 + 1;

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

Integer CallsAdd(Integer a, Integer b) { return Integer(Cardinal(a) + Cardinal(b)); }

IPtr<IZtMethodStatisticsInternals> Internals(IZtMethodStatistics* entry) {
  return IntfCast<IZtMethodStatisticsInternals>(entry);
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtMethodStatistics

TZtMethodStatistics::TZtMethodStatistics(IZtProfilerOutputExportStatistics* aOwner,
                                         IZtProfilerMathodCallData* aMathodCallData,
                                         TZtOutputGroupBy aGroupBy)
    : fOwner(aOwner), fHashedData(aMathodCallData), fGroupBy(aGroupBy) {
  ZT_ASSERT(aOwner);
  ZT_ASSERT(aMathodCallData);
  fChildrenCalls = NewObject<TZtMethodsCollection>(aOwner, true);
}

IZtProfilerOutputExportStatistics& TZtMethodStatistics::Owner() {
  ZT_ASSERT(fOwner);
  return *fOwner;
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
  return IPtr<IZtMethodsList>(fChildrenCalls.get());
}

IPtr<IZtMethodsList> TZtMethodStatistics::GetCallers() {
  IPtr<TZtMethodsCollection> callers = NewObject<TZtMethodsCollection>(&Owner(), false);
  IPtr<IZtMethodsList> all = IntfCast<IZtMethodsList>(&Owner());
  const Cardinal hash = GetHash();
  const Integer count = all->GetCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtMethodStatistics> entry = all->GetItem(i);
    IPtr<IZtMethodsListInternals> children =
        IntfCast<IZtMethodsListInternals>(entry->GetChildrenCalls());
    if (children->Find(hash)) callers->Add(entry.get());
  }
  return IPtr<IZtMethodsList>(callers.get());
}

void TZtMethodStatistics::AddCall(Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) {
  fNumberOfCalls = CallsAdd(fNumberOfCalls, 1);
  fSpendTime = ZtTicksAdd(fSpendTime, aTime);
  if (fMinCall == -1 || aTime < fMinCall) {
    fMinCall = aTime;
    fMinCallEnterMD = aEnterMD;
    fMinCallExitMD = aExitMD;
  }
  if (aTime > fMaxCall) {
    fMaxCall = aTime;
    fMaxCallEnterMD = aEnterMD;
    fMaxCallExitMD = aExitMD;
  }
}

void TZtMethodStatistics::AddChildCall(IZtMethodStatistics* aChild, Int64 aTime) {
  ZT_ASSERT(aChild);
  ZT_ASSERT(fChildrenCalls);
  IPtr<IZtMethodStatistics> child = fChildrenCalls->Find(aChild->GetHash());
  if (!child) {
    child = Owner().NewMethodStatistics(aChild->GetHashedData().get(), aChild->GetGroupBy());
    fChildrenCalls->Add(child.get());
  }
  fChildrenSpendTime = ZtTicksAdd(fChildrenSpendTime, aTime);
  Internals(child.get())->AddCall(aTime, nullptr, nullptr);
}

void TZtMethodStatistics::AddChildStatistics(IZtMethodStatistics* aChild,
                                             TZtOutputGroupBy aGroupBy) {
  ZT_ASSERT(aChild);
  ZT_ASSERT(fChildrenCalls);
  IPtr<IZtProfilerMathodCallData> callData = aChild->GetHashedData();
  IPtr<IZtMethodStatistics> child = fChildrenCalls->Find(callData->GetHash(aGroupBy));
  if (!child) {
    child = Owner().NewMethodStatistics(callData.get(), aGroupBy);
    fChildrenCalls->Add(child.get());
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
  IPtr<IZtMethodsList> children = aOther->GetChildrenCalls();
  if (!children) return;
  const Integer count = children->GetCount();
  for (Integer i = 0; i < count; ++i) AddChildStatistics(children->GetItem(i).get(), aGroupBy);
}

void TZtMethodStatistics::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(fChildrenCalls);
  aStream->WriteBufferData(DataVersion);
  IntfCast<IZtProfilerStream>(fHashedData)->SaveToStream(aStream);
  aStream->WriteBufferData(fNumberOfCalls);
  aStream->WriteBufferData(fSpendTime);
  aStream->WriteBufferData(fMinCall);
  aStream->WriteBufferData(fMaxCall);
  fChildrenCalls->SaveToStream(aStream);
  aStream->WriteBufferData(fChildrenSpendTime);
  aStream->WriteBufferData(Byte(fGroupBy));
}

void TZtMethodStatistics::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(fChildrenCalls);
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  IntfCast<IZtProfilerStream>(fHashedData)->LoadFromStream(aStream);
  aStream->ReadBufferData(fNumberOfCalls);
  aStream->ReadBufferData(fSpendTime);
  aStream->ReadBufferData(fMinCall);
  aStream->ReadBufferData(fMaxCall);
  fChildrenCalls->LoadFromStream(aStream);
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
  fKeys = CFxCollectionsFactory<TIndexList>::NewStrings();
  fKeys->SetSorted(true);
  fKeys->SetDuplicates(dupError);
  fKeys->AddData(SZtProfilerAllThreadsKey, std::make_shared<std::vector<Integer>>());
  fSelectKeys = fKeys->IndexOf(SZtProfilerAllThreadsKey);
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
  if (fKeys) fKeys->Clear();
  fHashList.clear();
  fOwner = nullptr;
}

TZtMethodsCollection::TIndexList TZtMethodsCollection::KeyList(const String& aKey) {
  const Integer index = fKeys->IndexOf(aKey);
  if (index >= 0) return fKeys->GetDataValue(index);
  TIndexList list = std::make_shared<std::vector<Integer>>();
  fKeys->AddData(aKey, list);
  return list;
}

TZtMethodsCollection::TIndexList TZtMethodsCollection::SelectedList() {
  if (!fKeys || fSelectKeys < 0 || fSelectKeys >= fKeys->GetCount()) return nullptr;
  return fKeys->GetDataValue(fSelectKeys);
}

void TZtMethodsCollection::Add(IZtMethodStatistics* aItem) {
  ZT_ASSERT(aItem);
  const Integer index = Integer(fMethods.size());
  fMethods.emplace_back(aItem);
  if (!fHashList.try_emplace(aItem->GetHash(), index).second)
    throw EStringListError(SDuplicateString);
  // The selected key is kept by name: a new key sorted before it does not
  // change which list is shown.
  const String selected =
      fSelectKeys >= 0 && fSelectKeys < fKeys->GetCount() ? fKeys->GetString(fSelectKeys) : String();
  KeyList(SZtProfilerAllThreadsKey)->push_back(index);
  const Int64 thread = aItem->GetHashedData()->GetThreadID();
  KeyList(Format(SZtProfilerThreadKey, {thread}))->push_back(index);
  if (!selected.empty()) fSelectKeys = fKeys->IndexOf(selected);
}

IPtr<IZtMethodStatistics> TZtMethodsCollection::Find(Cardinal aHash) {
  auto it = fHashList.find(aHash);
  return it == fHashList.end() ? nullptr : fMethods[size_t(it->second)];
}

Integer TZtMethodsCollection::GetCount() {
  TIndexList list = SelectedList();
  return list ? Integer(list->size()) : 0;
}

IPtr<IZtMethodStatistics> TZtMethodsCollection::GetItem(Integer aIndex) {
  TIndexList list = SelectedList();
  if (!list || aIndex < 0 || size_t(aIndex) >= list->size())
    throw EListError(Format(SListIndexError, {aIndex}));
  return fMethods[size_t((*list)[size_t(aIndex)])];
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
  if (!fKeys || aIndex < 0 || aIndex >= fKeys->GetCount())
    throw EListError(Format(SListIndexError, {aIndex}));
  fSelectKeys = aIndex;
  Sort();
}

IPtr<IZtStrings<Integer>> TZtMethodsCollection::GetKeys() {
  IPtr<IZtStrings<Integer>> keys = CFxCollectionsFactory<Integer>::NewStrings();
  const Integer count = fKeys ? fKeys->GetCount() : 0;
  for (Integer i = 0; i < count; ++i) keys->AddData(fKeys->GetString(i), i);
  return keys;
}

void TZtMethodsCollection::Sort() {
  if (fSortField == sfUnknown) return;
  TIndexList list = SelectedList();
  if (!list || list->size() < 2) return;
  // The values compared are read once per entry.
  struct TKey {
    String Text;
    Int64 Value = 0;
    double Average = 0;
  };
  std::unordered_map<Integer, TKey> keys;
  for (Integer index : *list) {
    IZtMethodStatistics& e = *fMethods[size_t(index)];
    TKey k;
    switch (fSortField) {
      case sfMethod: k.Text = e.GetDisplayMethod(); break;
      case sfWithChildren: k.Value = e.GetSpendTime(); break;
      case sfWithoutChildren: k.Value = e.GetSpendTimeWithoutChildren(); break;
      case sfNumberOfCalls: k.Value = e.GetNumberOfCalls(); break;
      case sfMinCall: k.Value = e.GetMinCall(); break;
      case sfMaxCall: k.Value = e.GetMaxCall(); break;
      case sfAvgCall: {
        const Integer calls = e.GetNumberOfCalls();
        k.Average = calls != 0 ? double(e.GetSpendTime()) / double(calls) : 0.0;
        break;
      }
      case sfThread: k.Value = e.GetHashedData()->GetThreadID(); break;
      default: break;
    }
    keys.emplace(index, std::move(k));
  }
  const TZtSortField field = fSortField;
  const bool descending = fSortOrder == soDescending;
  // Ascending: method texts A before Z, every number largest first.
  auto compare = [&](Integer a, Integer b) -> int {
    const TKey& x = keys[a];
    const TKey& y = keys[b];
    switch (field) {
      case sfMethod: return AnsiCompareText(x.Text, y.Text);
      case sfAvgCall: return y.Average < x.Average ? -1 : (x.Average < y.Average ? 1 : 0);
      case sfUnknown: return 0;
      default: return y.Value < x.Value ? -1 : (x.Value < y.Value ? 1 : 0);
    }
  };
  std::sort(list->begin(), list->end(), [&](Integer a, Integer b) {
    const int c = compare(a, b);
    return descending ? c > 0 : c < 0;
  });
}

void TZtMethodsCollection::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  aStream->WriteBufferData(DataVersion);
  const Integer count = Integer(fMethods.size());
  aStream->WriteBufferData(count);
  for (auto& entry : fMethods) IntfCast<IZtProfilerStream>(entry)->SaveToStream(aStream);
}

void TZtMethodsCollection::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  ZT_ASSERT(fOwner);
  TLoadNesting nesting;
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
