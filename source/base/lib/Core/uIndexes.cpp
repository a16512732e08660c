/*
 * Keeps a list of keys, each with a NativeInt data reference, and finds entries by key or steps
 * through them in order. The list is filled between BeginBuild and EndBuild, which may nest: the
 * outermost pair switches sorting off and on again, and SeekKey and SeekKeyEx assert that a build
 * has finished. A successful seek, FirstKey or LastKey stores its place in fPosition, from which
 * NextKey, PrevKey and SeekNextKey go on. Clear and CancelBuild empty the list and drop that
 * place. Iterate walks the list without using fPosition.
 */
#include "base/lib/Core/uIndexes.h"

#include <chrono>

#include "platform/rtl/RtlException.h"

namespace zt {

namespace {

constexpr Integer kIterateProbe = 5000;       // items between clock readings
constexpr Cardinal kIterateReportMs = 500;    // a report about this often

Cardinal TickCount() {
  using namespace std::chrono;
  return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ClearOutputs(String& key, NativeInt& dataRef) {
  key.clear();
  dataRef = -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtIndex::TZtStore

Integer TZtIndex::TZtStore::TZtStoreComparer::Compare(Integer index1, Integer index2) {
  // Compared rather than subtracted, since the difference of two NativeInt values may not fit the
  // Integer result.
  const NativeInt a = fStore->GetDataValue(index1), b = fStore->GetDataValue(index2);
  return a == b ? 0 : (a < b ? -1 : 1);
}

IPtr<IZtKeyStringsDataComparer> TZtIndex::TZtStore::CreateDataComparer() {
  return IPtr<IZtKeyStringsDataComparer>(NewObject<TZtStoreComparer>(this));
}

// ---------------------------------------------------------------------------
// TZtIndex

TZtIndex::TZtIndex(bool caseSensitive)
    : fStrIndex(static_cast<IZtKeyStrings<NativeInt>*>(NewObject<TZtStore>())) {
  fStrIndex->SetDuplicates(dupAccept);
  fStrIndex->SetKeyDataType(ktString);
  fStrIndex->SetCaseSensitive(caseSensitive);
}

bool TZtIndex::AllowDuplicates() const { return fStrIndex->GetDuplicates() == dupAccept; }

void TZtIndex::SetAllowDuplicates(bool value) {
  // During a build the list accepts duplicates whatever the caller chose, and DoEndBuild puts the
  // saved choice back, so a change made in between would be lost.
  ZT_ASSERT_MSG(fBuilding == 0, u"Duplicates cannot change while the index is being built");
  fStrIndex->SetDuplicates(value ? dupAccept : dupError);
}

TZtKeyDataType TZtIndex::KeyDataType() const { return fStrIndex->GetKeyDataType(); }

void TZtIndex::SetKeyDataType(TZtKeyDataType value) {
  ZT_ASSERT_MSG(fBuilding == 0 && !fBuilded, u"The key type cannot change on a built index");
  fStrIndex->SetKeyDataType(value);
}

Integer TZtIndex::Count() const { return fStrIndex->GetCount(); }

void TZtIndex::SetCapacity(Integer capacity) { fStrIndex->SetCapacity(capacity); }

void TZtIndex::BeginBuild() {
  ZT_ASSERT_MSG(!fBuilded, u"The index is built already");
  if (fBuilding == 0) DoBeginBuild();
  ++fBuilding;
}

void TZtIndex::EndBuild() {
  ZT_ASSERT_MSG(!fBuilded, u"The index is built already");
  ZT_ASSERT_MSG(fBuilding > 0, u"No build was begun");
  --fBuilding;
  // Only the outermost call sorts. fBuilded is set after DoEndBuild, so an exception there leaves
  // the index marked as not built.
  if (fBuilding == 0) {
    DoEndBuild();
    fBuilded = true;
  }
}

void TZtIndex::DoBeginBuild() {
  fStrIndex->SetSorted(false);
  fAllowDuplicates = AllowDuplicates();
  if (!fAllowDuplicates) fStrIndex->SetDuplicates(dupAccept);
}

void TZtIndex::DoEndBuild() {
  // The caller's duplicate mode returns before sorting is switched on, so the sort already runs
  // under it.
  if (AllowDuplicates() != fAllowDuplicates) fStrIndex->SetDuplicates(fAllowDuplicates ? dupAccept : dupError);
  fStrIndex->SetSorted(true);
}

void TZtIndex::AddKey(const String& key, NativeInt dataRef) { fStrIndex->AddData(key, dataRef); }

bool TZtIndex::DeleteKey(const String& key, NativeInt dataRef) {
  Integer index = 0;
  if (!fStrIndex->Find(key, index)) return false;
  // Without duplicates the key alone identifies the entry, and dataRef is not compared.
  if (!AllowDuplicates()) {
    fStrIndex->Delete(index);
    return true;
  }
  // Goes forward through the equal keys until dataRef matches. With (A,1), (A,2), (B,3) and Find
  // landing on the first entry, (A,2) is deleted at index 1, while (A,9) ends at B with false.
  for (const Integer n = fStrIndex->GetCount(); index < n; ++index) {
    if (fStrIndex->KeyCompare(fStrIndex->GetString(index), key) != 0) return false;
    if (fStrIndex->GetDataValue(index) == dataRef) {
      fStrIndex->Delete(index);
      return true;
    }
  }
  return false;
}

bool TZtIndex::ChangeKey(const String& key, NativeInt dataRef, const String& newKey) {
  if (!DeleteKey(key, dataRef)) return false;
  AddKey(newKey, dataRef);
  return true;
}

void TZtIndex::Clear() {
  fStrIndex->Clear();
  fBuilded = false;
  fPosition.Reset();
}

void TZtIndex::CancelBuild() {
  // DoEndBuild is skipped here, so the duplicate mode saved by DoBeginBuild has to be restored at
  // this point.
  if (fBuilding > 0) {
    fBuilding = 0;
    if (AllowDuplicates() != fAllowDuplicates) fStrIndex->SetDuplicates(fAllowDuplicates ? dupAccept : dupError);
  }
  Clear();
}

bool TZtIndex::Output(Integer position, String& key, NativeInt& dataRef) {
  key = fStrIndex->GetString(position);
  dataRef = fStrIndex->GetDataValue(position);
  fPosition.SetPosition(position);
  return true;
}

bool TZtIndex::SeekKey(const String& key, NativeInt& dataRef) {
  ZT_ASSERT_MSG(fBuilded, u"The index is not built");
  Integer index = 0;
  // A miss leaves fPosition at the entry found earlier.
  if (!fStrIndex->Find(key, index)) {
    dataRef = -1;
    return false;
  }
  dataRef = fStrIndex->GetDataValue(index);
  fPosition.SetPosition(index);
  return true;
}

bool TZtIndex::SeekKeyEx(const String& key, String& foundKey, NativeInt& dataRef, TZtSeekFlags flags) {
  ZT_ASSERT_MSG(fBuilded, u"The index is not built");
  Integer index = -1;
  if (!fStrIndex->FindEx(key, index, flags)) {
    ClearOutputs(foundKey, dataRef);
    return false;
  }
  return Output(index, foundKey, dataRef);
}

bool TZtIndex::SeekNextKey(const String& key, String& foundKey, NativeInt& dataRef, TZtSeekFlags flags) {
  ZT_ASSERT_MSG(fPosition.IsValid(), u"The index has no current key");
  if (flags.Contains(sfApprox)) return NextKey(foundKey, dataRef);
  const TZtKeyDataType type = KeyDataType();
  const bool partial = flags.Contains(sfPartial) && (type == ktString || type == ktASCIIString);
  // NextKey moves the current position even if the key then fails the test below. It also
  // overwrites foundKey before key is compared, so the two must be different variables.
  if (!NextKey(foundKey, dataRef)) return false;
  String candidate = foundKey;
  // A partial match compares only the leading part: for key "AB" the next key "ABC" is cut to "AB"
  // and matches; without sfPartial it does not.
  if (partial && candidate.size() > key.size()) candidate.resize(key.size());
  if (fStrIndex->KeyCompare(candidate, key) == 0) return true;
  ClearOutputs(foundKey, dataRef);
  return false;
}

bool TZtIndex::FirstKey(String& key, NativeInt& dataRef) {
  // Reset first, so an empty index is left without a current key and a following NextKey asserts.
  fPosition.Reset();
  if (Count() == 0) {
    ClearOutputs(key, dataRef);
    return false;
  }
  return Output(0, key, dataRef);
}

bool TZtIndex::LastKey(String& key, NativeInt& dataRef) {
  fPosition.Reset();
  if (Count() == 0) {
    ClearOutputs(key, dataRef);
    return false;
  }
  return Output(Count() - 1, key, dataRef);
}

bool TZtIndex::NextKey(String& key, NativeInt& dataRef) {
  ZT_ASSERT_MSG(fPosition.IsValid(), u"The index has no current key");
  const Integer position = fPosition.Position();
  if (position < Count() - 1) return Output(position + 1, key, dataRef);
  ClearOutputs(key, dataRef);
  return false;
}

bool TZtIndex::PrevKey(String& key, NativeInt& dataRef) {
  ZT_ASSERT_MSG(fPosition.IsValid(), u"The index has no current key");
  const Integer position = fPosition.Position();
  // The position may equal Count() after a deletion: with 5 entries, position 4 and the last one
  // deleted, this steps to entry 3, the new last one.
  if (position > 0 && position <= Count()) return Output(position - 1, key, dataRef);
  ClearOutputs(key, dataRef);
  return false;
}

void TZtIndex::Iterate(const TZtIndexIterateProc& proc, bool descending, const void* data) const {
  const Integer n = fStrIndex->GetCount();
  const Cardinal started = TickCount();
  bool deciding = true;
  Integer step = 0;
  for (Integer visited = 1; visited <= n; ++visited) {
    const Integer position = descending ? n - visited : visited - 1;
    // The clock is read every 5000 items until more than 500 ms have passed; the count reached
    // then becomes the report step. At 100 ms per 5000 items that happens at 30000, and proc gets
    // 30000, 60000 and so on as waitWinPos, and -1 for the items between. The unsigned subtraction
    // stays right when the tick count wraps.
    if (deciding && visited % kIterateProbe == 0 && Cardinal(TickCount() - started) > kIterateReportMs) {
      step = visited;
      deciding = false;
    }
    String key = fStrIndex->GetString(position);
    NativeInt dataRef = fStrIndex->GetDataValue(position);
    // step is still 0 while deciding, so the first test also guards the modulo against a division
    // by zero.
    const Integer waitWinPos = (!deciding && visited % step == 0) ? visited : -1;
    proc(key, dataRef, data, waitWinPos);
  }
}

}  // namespace zt
