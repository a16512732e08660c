#include "platform/db/DbDataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DbConsts.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr Integer kMaxBufferCount = 0x0FFFFFFF;

// Runs `body`; `cleanup` runs afterwards also when `body` fails (a failure
// of the cleanup then gives way to the body's).
template <class Body, class Cleanup>
void TryFinally(Body&& body, Cleanup&& cleanup) {
  try {
    body();
  } catch (...) {
    try {
      cleanup();
    } catch (...) {
    }
    throw;
  }
  cleanup();
}

bool IsTextField(const TField* field) {
  switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

// Whether one field holds one key value (see Locate).
bool FieldMatches(const TField* field, const Variant& value, TLocateOptions options) {
  if (value.IsNull() || value.IsEmpty()) return field->IsNull();
  if (field->IsNull()) return false;
  if (IsTextField(field)) {
    String text = field->AsString();
    const String key = rtl::VarToStr(value);
    if (options.Contains(loPartialKey) && text.size() > key.size()) text.resize(key.size());
    return options.Contains(loCaseInsensitive) ? rtl::AnsiCompareText(text, key) == 0
                                               : rtl::AnsiCompareStr(text, key) == 0;
  }
  return rtl::VarSameValue(field->AsVariant(), value);
}

// The names of a ";"-separated list, trimmed, empty ones left out.
std::vector<String> SplitFieldNames(StringView names) {
  std::vector<String> result;
  size_t pos = 0;
  while (pos <= names.size()) {
    size_t end = names.find(u';', pos);
    if (end == StringView::npos) end = names.size();
    String name = rtl::Trim(names.substr(pos, end - pos));
    if (!name.empty()) result.push_back(std::move(name));
    pos = end + 1;
  }
  return result;
}

// The calculable field types.
bool IsCalcFieldType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes:
    case ftAutoInc:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftGuid:
    case ftFixedWideChar:
      return true;
    default:
      return false;
  }
}

bool CompatibleTypes(TFieldType fieldType, TFieldType defType) {
  if (fieldType == defType) return true;
  auto in = [](TFieldType t, TFieldType a, TFieldType b) { return t == a || t == b; };
  return (in(fieldType, ftString, ftFixedChar) && in(defType, ftString, ftFixedChar)) ||
         (in(fieldType, ftWideString, ftFixedWideChar) && in(defType, ftWideString, ftFixedWideChar));
}

bool HasSizeOfItsOwn(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftBytes:
    case ftVarBytes:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ===========================================================================
// Construction

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner),
      fFields(std::make_unique<TFields>(this)),
      fFieldDefs(std::make_unique<TFieldDefs>(this)),
      fFieldDefList(std::make_unique<TFieldDefList>(this)),
      fFieldList(std::make_unique<TFieldList>()) {}

TDataSet::~TDataSet() {
  // A concrete data set closes itself in its own destructor (its cursor
  // steps are gone by now); what is left open here is freed plainly.
  Destroying();
  fState = dsInactive;
  for (TRecordBuffer& b : fBuffers) TDataSet::FreeRecordBuffer(b);
  fBuffers.clear();
  while (!fDataSources.empty()) RemoveDataSource(fDataSources.back());
  fFields->Clear();
}

// ===========================================================================
// Opening and closing

void TDataSet::SetActive(bool value) {
  if (ComponentState().Contains(csReading)) {
    // Read from a stream: opened once the whole stream is read (Loaded).
    fStreamedActive = value;
    return;
  }
  if (value == Active()) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      // A failed open leaves the data set closed.
      if (fState != dsOpening) {
        try {
          SetState(dsInactive);
          CloseCursor();
        } catch (...) {
        }
      }
      throw;
    }
    if (fState != dsOpening) OpenCursorComplete();
  } else {
    if (!InDestruction()) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if (!InDestruction()) DoAfterClose();
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (fStreamedActive) SetActive(true);
}

void TDataSet::CloseOnDestroy() noexcept {
  Destroying();
  try {
    SetActive(false);
  } catch (...) {
    // Closing goes on below: the buffers are freed by the destructor.
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) InternalInitFieldDefs();
  else if (fState != dsOpening) DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  fDefaultFields = fFields->Count() == 0;
  InternalOpen();
  fInternalOpenComplete = true;
  UpdateBufferCount();
  fBOF = true;
}

void TDataSet::OpenCursorComplete() {
  try {
    if (fState == dsOpening) DoInternalOpen();
  } catch (...) {
    try {
      SetState(dsInactive);
      CloseCursor();
    } catch (...) {
    }
    throw;
  }
  if (fInternalOpenComplete) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

void TDataSet::CloseCursor() {
  fInternalOpenComplete = false;
  FreeFieldBuffers();
  ClearBuffers();
  SetBufferCount(0);
  InternalClose();
  fCalcBuffer = nullptr;
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::SetState(TDataSetState value) {
  if (fState == value) return;
  fState = value;
  fModified = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  const TDataSetState old = fState;
  fState = value;
  ++fDisableCount;
  fModified = false;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  fState = value;
  --fDisableCount;
  fModified = false;
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  UpdateCursorPos();
  TryFinally([this] { InternalRefresh(); }, [this] { Resync({}); });
}

void TDataSet::SetObjectView(bool value) {
  CheckInactive();
  fObjectView = value;
}

// ===========================================================================
// The buffer window

void TDataSet::SetBufferCount(Integer value) {
  if (value < 0 || value > kMaxBufferCount) DatabaseErrorFmt(SInvalidBufferCount, {value}, this);
  if (value == fBufferCount) return;
  const Integer old = fBufferCount;
  auto adjustLinks = [this](Integer delta) {
    if (delta == 0) return;
    for (TDataSource* source : fDataSources)
      for (TDataLink* link : source->fDataLinks)
        if (link->fActive) link->fFirstRecord += delta;
  };
  if (value < old && fRecordCount > 0) {
    // Keep the active record inside the smaller window: records before it
    // leave first, then those after it.
    Integer drop = 0;
    if (value > 0 && fActiveRecord >= value) drop = fActiveRecord - value + 1;
    if (drop > 0) {
      std::rotate(fBuffers.begin(), fBuffers.begin() + drop, fBuffers.begin() + fRecordCount);
      fRecordCount -= drop;
      fActiveRecord -= drop;
      fCurrentRecord = fCurrentRecord >= drop ? fCurrentRecord - drop : -1;
      adjustLinks(-drop);
    }
    if (fRecordCount > value) fRecordCount = value;
    if (fCurrentRecord >= fRecordCount) fCurrentRecord = -1;
    if (fActiveRecord >= std::max<Integer>(fRecordCount, 1)) fActiveRecord = 0;
  }
  const size_t target = value == 0 ? 0 : size_t(value) + 1;
  while (fBuffers.size() > target) {
    FreeRecordBuffer(fBuffers.back());
    fBuffers.pop_back();
  }
  fBuffers.reserve(target);
  while (fBuffers.size() < target) fBuffers.push_back(AllocRecordBuffer());
  fBufferCount = value;
  if (value > old && IsCursorOpen()) {
    GetNextRecords();
    if (fRecordCount < fBufferCount && !fUniDirectional) adjustLinks(GetPriorRecords());
  }
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  Integer count = 1;
  for (TDataSource* source : fDataSources)
    for (TDataLink* link : source->fDataLinks) count = std::max(count, link->fBufferCount);
  SetBufferCount(count);
}

void TDataSet::ClearBuffers() {
  fRecordCount = 0;
  fActiveRecord = 0;
  fCurrentRecord = -1;
  fBOF = true;
  fEOF = true;
}

void TDataSet::ActivateBuffers() {
  fRecordCount = 1;
  fActiveRecord = 0;
  fBOF = false;
  fEOF = false;
}

void TDataSet::MoveBuffer(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  const auto b = fBuffers.begin();
  if (curIndex < newIndex) std::rotate(b + curIndex, b + curIndex + 1, b + newIndex + 1);
  else std::rotate(b + newIndex, b + curIndex, b + curIndex + 1);
}

void TDataSet::SetCurrentRecord(Integer index) {
  if (fCurrentRecord == index) return;
  if (!fUniDirectional) {
    TRecordBuffer buffer = fBuffers[size_t(index)];
    try {
      switch (GetBookmarkFlag(buffer)) {
        case bfCurrent: InternalSetToRecord(buffer); break;
        case bfBOF: InternalFirst(); break;
        case bfEOF: InternalLast(); break;
        case bfInserted: break;
      }
    } catch (...) {
      fCurrentRecord = -1;
      throw;
    }
  }
  fCurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (fRecordCount > 0) SetCurrentRecord(fActiveRecord);
}

bool TDataSet::GetNextRecord() {
  if (fRecordCount > 0) SetCurrentRecord(fRecordCount - 1);
  TGetResult result;
  try {
    result = GetRecord(fBuffers[size_t(fRecordCount)], gmNext, true);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  if (result != grOK) {
    CursorPosChanged();
    return false;
  }
  if (fRecordCount == 0) ActivateBuffers();
  else if (fRecordCount < fBufferCount) ++fRecordCount;
  else MoveBuffer(0, fRecordCount);
  fCurrentRecord = fRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (fUniDirectional) DatabaseError(SDataSetUnidirectional, this);
  if (fRecordCount > 0) SetCurrentRecord(0);
  TGetResult result;
  try {
    result = GetRecord(fBuffers[size_t(fRecordCount)], gmPrior, true);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  if (result != grOK) {
    CursorPosChanged();
    return false;
  }
  if (fRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(fRecordCount, 0);
    if (fRecordCount < fBufferCount) {
      ++fRecordCount;
      ++fActiveRecord;
    }
  }
  fCurrentRecord = 0;
  return true;
}

Integer TDataSet::GetNextRecords() {
  Integer n = 0;
  while (fRecordCount < fBufferCount && GetNextRecord()) ++n;
  return n;
}

Integer TDataSet::GetPriorRecords() {
  Integer n = 0;
  while (fRecordCount < fBufferCount && GetPriorRecord()) ++n;
  return n;
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  return fBuffers.empty() ? nullptr : fBuffers[size_t(fActiveRecord)];
}

// ===========================================================================
// Navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  TryFinally(
      [this] {
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
      },
      [this] {
        fBOF = true;
        DataEvent(deDataSetChange, 0);
        DoAfterScroll();
      });
}

void TDataSet::Last() {
  if (fUniDirectional) DatabaseError(SDataSetUnidirectional, this);
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  TryFinally(
      [this] {
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
      },
      [this] {
        fEOF = true;
        DataEvent(deDataSetChange, 0);
        DoAfterScroll();
      });
}

Integer TDataSet::MoveBy(Integer distance) {
  CheckBrowseMode();
  Integer result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !fEOF) || (distance < 0 && !fBOF)) {
    fBOF = false;
    fEOF = false;
    const Integer oldRecordCount = fRecordCount;
    Integer scrollCount = 0;
    TryFinally(
        [&] {
          while (distance > 0) {
            if (fActiveRecord < fRecordCount - 1) {
              ++fActiveRecord;
            } else {
              const Integer shift = fRecordCount < fBufferCount ? 0 : 1;
              if (!GetNextRecord()) {
                fEOF = true;
                break;
              }
              scrollCount -= shift;
              fActiveRecord = fRecordCount - 1;
            }
            --distance;
            ++result;
          }
          while (distance < 0) {
            if (fActiveRecord > 0) {
              --fActiveRecord;
            } else {
              const Integer shift = fRecordCount < fBufferCount ? 0 : 1;
              if (!GetPriorRecord()) {
                fBOF = true;
                break;
              }
              scrollCount += shift;
              fActiveRecord = 0;
            }
            ++distance;
            --result;
          }
        },
        [&] {
          if (fRecordCount != oldRecordCount) DataEvent(deDataSetChange, 0);
          else DataEvent(deDataSetScroll, scrollCount);
          DoAfterScroll();
        });
  }
  return result;
}

bool TDataSet::IsSequenced() { return true; }

void TDataSet::Resync(TResyncMode mode) {
  if (fUniDirectional || fBuffers.empty()) return;
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(TempBuffer(), gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(TempBuffer(), gmCurrent, false) != grOK &&
             GetRecord(TempBuffer(), gmNext, false) != grOK &&
             GetRecord(TempBuffer(), gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  Integer count = mode.Contains(rmCenter) ? (fBufferCount - 1) / 2 : fActiveRecord;
  MoveBuffer(fRecordCount, 0);
  ActivateBuffers();
  fCurrentRecord = 0;
  TryFinally(
      [&] {
        while (count > 0 && GetPriorRecord()) --count;
        GetNextRecords();
        GetPriorRecords();
      },
      [this] { DataEvent(deDataSetChange, 0); });
}

// ===========================================================================
// Editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (fState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (fModified) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::UpdateRecord() {
  if (!dsWriteModes.Contains(fState)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
  if (fState == dsEdit || fState == dsInsert) return;
  if (fRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    try {
      UpdateCursorPos();
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
    } catch (...) {
    }
    throw;
  }
  fModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // The cursor stands on the record the new one goes before.
  UpdateCursorPos();
  const TBookmark oldCurrent = GetBookmark();
  MoveBuffer(fRecordCount, fActiveRecord);
  if (fCurrentRecord >= fActiveRecord) ++fCurrentRecord;
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (fRecordCount == 0) SetBookmarkFlag(buffer, bfBOF);
  else if (!oldCurrent.empty()) SetBookmarkData(buffer, oldCurrent.data());
  if (fRecordCount < fBufferCount) ++fRecordCount;
  if (fCurrentRecord >= fRecordCount) fCurrentRecord = -1;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = fBuffers[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  fRecordCount = 1;
  fBOF = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Post() {
  UpdateRecord();
  if (fState != dsEdit && fState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation([this] { InternalPost(); }, OnPostError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (fState != dsEdit && fState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  const bool scrollEvents = fState == dsInsert;
  if (scrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (fState == dsInsert || fState == dsSetKey) {
    Cancel();
    return;
  }
  if (fRecordCount == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) { AddRecordFromValues(values, true); }

void TDataSet::InsertRecord(const std::vector<Variant>& values) { AddRecordFromValues(values, false); }

void TDataSet::AddRecordFromValues(const std::vector<Variant>& values, bool append) {
  BeginInsertAppend();
  if (!append) UpdateCursorPos();
  DisableControls();
  TryFinally(
      [&] {
        MoveBuffer(fRecordCount, fActiveRecord);
        if (fCurrentRecord >= fActiveRecord) ++fCurrentRecord;
        if (fCurrentRecord > fRecordCount) fCurrentRecord = -1;
        try {
          TRecordBuffer buffer = ActiveBuffer();
          InitRecord(buffer);
          fState = dsInsert;
          TryFinally(
              [&] {
                DoOnNewRecord();
                DoAfterInsert();
                SetFields(values);
                DoBeforePost();
                CheckRequiredFields();
                InternalAddRecord(buffer, append);
              },
              [this] {
                FreeFieldBuffers();
                fState = dsBrowse;
                fModified = false;
              });
        } catch (...) {
          MoveBuffer(fActiveRecord, fRecordCount);
          CursorPosChanged();
          throw;
        }
        Resync({});
        DoAfterPost();
      },
      [this] { EnableControls(); });
}

void TDataSet::SetFields(const std::vector<Variant>& values) {
  const size_t n = std::min(values.size(), size_t(fFields->Count()));
  for (size_t i = 0; i < n; ++i) {
    const Variant& v = values[i];
    if (v.IsEmpty()) continue;
    TField* field = fFields->Fields(Integer(i));
    if (v.IsNull()) field->Clear();
    else field->SetAsVariant(v);
  }
}

void TDataSet::ClearFields() {
  if (!dsEditModes.Contains(fState)) DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  FreeFieldBuffers();
  InternalInitRecord(ActiveBuffer());
  if (fState != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::FreeFieldBuffers() {
  for (TField* f : *fFields) f->FreeBuffers();
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : *fFields) {
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
      f->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {f->DisplayName()}, this);
    }
  }
}

// ===========================================================================
// Bookmarks

bool TDataSet::BookmarkAvailable() {
  return (fState == dsBrowse || fState == dsEdit || fState == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  TBookmark bookmark;
  GetBookmarkInto(bookmark);
  return bookmark;
}

void TDataSet::GetBookmarkInto(TBookmark& bookmark) {
  if (fBookmarkSize <= 0 || !BookmarkAvailable()) {
    bookmark.clear();
    return;
  }
  bookmark.resize(static_cast<size_t>(fBookmarkSize));
  GetBookmarkData(ActiveBuffer(), bookmark.data());
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

Integer TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) { return 0; }

// ===========================================================================
// Locating

bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const Variant& keyValues,
                             TLocateOptions options) {
  if (fields.size() == 1) return FieldMatches(fields[0], keyValues, options);
  if (!keyValues.IsArray() || keyValues.VarType() == (rtl::varArray | rtl::varByte))
    DatabaseErrorFmt(SKeyValuesMismatch, {u""}, this);
  const auto items = keyValues.ArrayView();
  if (items.size() < fields.size()) DatabaseErrorFmt(SKeyValuesMismatch, {u""}, this);
  for (size_t i = 0; i < fields.size(); ++i)
    if (!FieldMatches(fields[i], items[i], options)) return false;
  return true;
}

bool TDataSet::LocateRecord(const std::vector<TField*>& fields, const Variant& keyValues,
                            TLocateOptions options) {
  // Scan with the cursor, reading each record in the spare buffer (as the
  // calculation buffer, which every data set reads in dsCalcFields); the
  // window stays as it is.
  InternalFirst();
  CursorPosChanged();
  for (;;) {
    if (GetRecord(TempBuffer(), gmNext, false) != grOK) return false;
    const TDataSetState saved = SetTempState(dsCalcFields);
    fCalcBuffer = TempBuffer();
    bool match = false;
    TryFinally([&] { match = RecordMatches(fields, keyValues, options); },
               [&] { RestoreState(saved); });
    if (match) return true;
  }
}

bool TDataSet::Locate(StringView keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty() || IsEmpty()) return false;
  if (RecordMatches(fields, keyValues, options)) return true;
  bool found = false;
  TryFinally([&] { found = LocateRecord(fields, keyValues, options); },
             [&] {
               if (!found) CursorPosChanged();
             });
  if (!found) return false;
  DoBeforeScroll();
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

Variant TDataSet::Lookup(StringView keyFields, const Variant& keyValues, StringView resultFields) {
  if (fCalculating) return LookupWhileCalculating(keyFields, keyValues, resultFields);
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  const std::vector<TField*> results = GetFieldList(resultFields);
  if (fields.empty() || IsEmpty()) return Variant::Null();
  Variant result = Variant::Null();
  TryFinally(
      [&] {
        if (!LocateRecord(fields, keyValues, {})) return;
        const TDataSetState saved = SetTempState(dsCalcFields);
        fCalcBuffer = TempBuffer();
        TryFinally([&] { result = ResultOf(results); }, [&] { RestoreState(saved); });
      },
      [this] { CursorPosChanged(); });
  return result;
}

Variant TDataSet::ResultOf(const std::vector<TField*>& results) {
  if (results.size() == 1) return results[0]->AsVariant();
  std::vector<Variant> values;
  for (TField* f : results) values.push_back(f->AsVariant());
  return Variant::FromArray(std::move(values));
}

Variant TDataSet::WalkAside(TRecordBuffer buffer, const std::function<bool()>& matches,
                            const std::vector<TField*>& results) {
  const bool modified = fModified;
  const TRecordBuffer calcBuffer = fCalcBuffer;
  Variant result = Variant::Null();
  TryFinally(
      [&] {
        InternalFirst();
        while (GetRecord(buffer, gmNext, false) == grOK) {
          const TDataSetState saved = SetTempState(dsCalcFields);
          fCalcBuffer = buffer;
          bool found = false;
          TryFinally(
              [&] {
                if (!matches()) return;
                found = true;
                result = ResultOf(results);
              },
              [&] { RestoreState(saved); });
          if (found) return;
        }
      },
      [&] {
        // An edit in progress stays modified, so that leaving the record
        // posts it.
        fModified = modified;
        fCalcBuffer = calcBuffer;
      });
  return result;
}

Variant TDataSet::LookupAside(const std::function<bool()>& matches, StringView resultFields) {
  if (fCalculating || IsEmpty()) return Variant::Null();
  const bool editing = fState != dsBrowse;
  Int64 where = 0;
  const bool kept = KeepCursor(where);
  if (editing && !kept) return Variant::Null();
  const std::vector<TField*> results = GetFieldList(resultFields);
  Variant result = Variant::Null();
  // Every record, the filter aside, as a lookup value is found while
  // calculating: a name a lookup cell shows is found again when typed.
  const bool filtered = fFiltered;
  fFiltered = false;
  TryFinally([&] { result = WalkAside(TempBuffer(), matches, results); },
             [&] {
               fFiltered = filtered;
               if (kept) {
                 RestoreCursor(where);
               } else {
                 CursorPosChanged();
               }
             });
  return result;
}

Variant TDataSet::LookupWhileCalculating(StringView keyFields, const Variant& keyValues,
                                         StringView resultFields) {
  // The record being calculated may be the spare buffer or the filter's,
  // so the walk reads in a buffer of its own, and it reads every record, the
  // filter aside: a record's lookup value does not depend on which records
  // are shown, and the filter would read the walk's records in its own
  // buffer, over the one it is asked about.
  if (fReadingAside) return Variant::Null();
  Int64 where = 0;
  if (!KeepCursor(where)) return Variant::Null();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  const std::vector<TField*> results = GetFieldList(resultFields);
  if (fields.empty()) return Variant::Null();
  TRecordBuffer buffer = AllocRecordBuffer();
  const bool filtered = fFiltered;
  fReadingAside = true;
  fFiltered = false;
  Variant result = Variant::Null();
  TryFinally(
      [&] {
        result = WalkAside(
            buffer, [&] { return RecordMatches(fields, keyValues, {}); }, results);
      },
      [&] {
        RestoreCursor(where);
        fFiltered = filtered;
        fReadingAside = false;
        FreeRecordBuffer(buffer);
      });
  return result;
}

// ===========================================================================
// Fields

TFieldList* TDataSet::FieldList() const {
  if (!fFieldListValid) {
    std::vector<TField*>& list = fFieldList->fList;
    list.clear();
    struct TWalker {
      std::vector<TField*>& list;
      void Walk(const TFields* fields) {
        for (TField* f : *fields) {
          list.push_back(f);
          if (auto* obj = dynamic_cast<TObjectField*>(f)) Walk(obj->Fields());
        }
      }
    };
    TWalker{list}.Walk(fFields.get());
    fFieldListValid = true;
  }
  return fFieldList.get();
}

TField* TDataSet::FindField(StringView fieldName) const {
  if (TField* f = fFields->FindField(fieldName)) return f;
  // A child field by its full name.
  return FieldList()->FindField(fieldName);
}

TField* TDataSet::FieldByName(StringView fieldName) const {
  TField* f = FindField(fieldName);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {fieldName}, this);
  return f;
}

std::vector<TField*> TDataSet::GetFieldList(StringView fieldNames) const {
  std::vector<TField*> result;
  for (const String& name : SplitFieldNames(fieldNames)) result.push_back(FieldByName(name));
  return result;
}

Variant TDataSet::FieldValues(StringView fieldNames) const {
  const std::vector<TField*> fields = GetFieldList(fieldNames);
  if (fields.size() == 1) return fields[0]->AsVariant();
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (TField* f : fields) values.push_back(f->AsVariant());
  return Variant::FromArray(std::move(values));
}

void TDataSet::SetFieldValues(StringView fieldNames, const Variant& values) {
  const std::vector<TField*> fields = GetFieldList(fieldNames);
  if (fields.size() == 1) {
    fields[0]->SetAsVariant(values);
    return;
  }
  const auto items = values.ArrayView();
  if (items.size() < fields.size()) DatabaseErrorFmt(SKeyValuesMismatch, {fieldNames}, this);
  for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetAsVariant(items[i]);
}

void TDataSet::InitFieldDefs() {
  if (fFieldDefs->Updated()) return;
  InternalInitFieldDefs();
  fFieldDefs->SetUpdated(true);
}

void TDataSet::InitFieldDefsFromFields() {
  if (fFieldDefs->Count() > 0) return;
  struct TBuilder {
    static void Build(const TFields* fields, TFieldDefs* defs) {
      for (TField* f : *fields) {
        if (f->FieldKind() != fkData) continue;
        TFieldDef* def = defs->AddFieldDef();
        def->SetName(f->FieldName());
        def->SetDataType(f->DataType());
        def->SetSize(f->Size());
        TFieldAttributes attributes;
        if (f->Required()) attributes.Include(faRequired);
        if (f->ReadOnly()) attributes.Include(faReadonly);
        def->SetAttributes(attributes);
        if (auto* bcd = dynamic_cast<TBCDField*>(f)) def->SetPrecision(bcd->Precision());
        if (auto* obj = dynamic_cast<TObjectField*>(f)) Build(obj->Fields(), def->ChildDefs());
      }
    }
  };
  TBuilder::Build(fFields.get(), fFieldDefs.get());
}

void TDataSet::CreateFields() {
  if (fObjectView) {
    for (Integer i = 0; i < fFieldDefs->Count(); ++i) {
      TFieldDef* def = fFieldDefs->Items(i);
      if (def->DataType() != ftUnknown && !def->Attributes().Contains(faHiddenCol))
        def->CreateField(this);
    }
  } else {
    for (Integer i = 0; i < fFieldDefList->Count(); ++i) {
      TFieldDef* def = fFieldDefList->FieldDefs(i);
      if (def->DataType() != ftUnknown && !IsObjectFieldType(def->DataType()) &&
          !def->Attributes().Contains(faHiddenCol))
        def->CreateField(this, nullptr, fFieldDefList->Strings(i), false);
    }
  }
}

void TDataSet::DestroyFields() { fFields->Clear(); }

void TDataSet::BindFields(bool binding) {
  fCalcFieldsSize = 0;
  fBlobFieldCount = 0;
  fInternalCalcFields = false;
  struct TBinder {
    TDataSet* ds;
    bool binding;
    void Bind(const TFields* fields) {
      for (TField* f : *fields) {
        if (binding) {
          if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
            if (!IsCalcFieldType(f->DataType()))
              DatabaseErrorFmt(SInvalidCalcType, {f->DisplayName()}, ds);
            f->fFieldNo = -1;
            f->fOffset = ds->fCalcFieldsSize;
            ds->fCalcFieldsSize += f->DataSize() + 1;
          } else {
            TFieldDef* def = ds->fFieldDefList->Find(f->FullName());
            if (!CompatibleTypes(f->DataType(), def->DataType()))
              DatabaseErrorFmt(SFieldTypeMismatch,
                               {f->DisplayName(), FieldTypeName(f->DataType()), FieldTypeName(def->DataType())},
                               ds);
            if (HasSizeOfItsOwn(f->DataType()) && f->Size() != def->Size())
              DatabaseErrorFmt(SFieldSizeMismatch, {f->DisplayName(), f->Size(), def->Size()}, ds);
            f->fFieldNo = def->FieldNo();
            f->fOffset = 0;
            if (f->FieldKind() == fkInternalCalc) ds->fInternalCalcFields = true;
            if (f->IsBlob()) {
              f->fOffset = ds->fBlobFieldCount;
              ++ds->fBlobFieldCount;
            }
          }
          f->Bind(true);
        } else {
          f->Bind(false);
          f->fFieldNo = 0;
          f->fOffset = 0;
        }
        if (auto* obj = dynamic_cast<TObjectField*>(f)) Bind(obj->Fields());
      }
    }
  };
  TBinder{this, binding}.Bind(fFields.get());
  if (!binding) {
    fCalcFieldsSize = 0;
    fBlobFieldCount = 0;
  }
}

TFieldClass TDataSet::GetFieldClass(TFieldType type) const { return DefaultFieldClass(type); }

bool TDataSet::GetFieldData(const TField*, void*) { return false; }

void TDataSet::SetFieldData(TField*, const void*) {}

std::unique_ptr<rtl::TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) { return nullptr; }

bool TDataSet::GetIsIndexField(const TField*) { return false; }

bool TDataSet::GetCurrentRecord(TRecordBuffer) { return false; }

void TDataSet::FieldDefsChanged() { fFieldDefList->Invalidate(); }

// ===========================================================================
// Calculated fields

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::ClearCalcFields(TRecordBuffer buffer) {
  if (buffer && fCalcFieldsSize > 0) std::memset(buffer + GetRecordSize(), 0, size_t(fCalcFieldsSize));
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  fCalcBuffer = buffer;
  const bool saved = fCalculating;
  fCalculating = true;
  TryFinally(
      [&] {
        if (fState != dsInternalCalc) {
          ClearCalcFields(buffer);
          for (TField* f : *fFields)
            if (f->FieldKind() == fkLookup) f->CalcLookupValue();
        }
        DoOnCalcFields();
      },
      [&] { fCalculating = saved; });
}

void TDataSet::DoOnCalcFields() {
  if (OnCalcFields) OnCalcFields(this);
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (fCalcFieldsSize <= 0 && !fInternalCalcFields) return;
  if (fReadingAside) {
    ClearCalcFields(buffer);
    return;
  }
  const TDataSetState saved = fState;
  fState = dsCalcFields;
  TryFinally([&] { CalculateFields(buffer); }, [&] { fState = saved; });
}

void TDataSet::UpdateCalcFields() {
  if (fState == dsSetKey || fCalculating || !fAutoCalcFields) return;
  if (fCalcFieldsSize <= 0 && !fInternalCalcFields) return;
  if (TRecordBuffer buffer = ActiveBuffer()) CalculateFields(buffer);
}

// ===========================================================================
// Filtering

void TDataSet::SetFilterText(StringView value) { fFilterText = String(value); }

void TDataSet::SetFiltered(bool value) { fFiltered = value; }

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) { fOnFilterRecord = value; }

// ===========================================================================
// Data sources and events

void TDataSet::DisableControls() {
  if (fDisableCount == 0) {
    fDisableState = fState;
    fEnableEvent = deDataSetChange;
  }
  ++fDisableCount;
}

void TDataSet::EnableControls() {
  if (fDisableCount == 0) return;
  if (--fDisableCount != 0) return;
  if (fDisableState != fState) DataEvent(deUpdateState, 0);
  if (fDisableState != dsInactive && fState != dsInactive) DataEvent(fEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent event, NativeInt info) {
  switch (event) {
    case deFieldChange: {
      TField* field = reinterpret_cast<TField*>(info);
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) {
        SetModified(true);
        UpdateCalcFields();
      }
      field->Change();
      break;
    }
    case dePropertyChange:
      fFieldDefs->SetUpdated(false);
      break;
    case deFieldListChange:
      fFieldListValid = false;
      break;
    default:
      break;
  }
  if (!ControlsDisabled() && fState != dsBlockRead) {
    const std::vector<TDataSource*> sources = fDataSources;
    for (TDataSource* source : sources)
      if (std::find(fDataSources.begin(), fDataSources.end(), source) != fDataSources.end())
        source->DataEvent(event, info);
  } else if ((event == deUpdateState && fState == dsInactive) || event == deLayoutChange) {
    fEnableEvent = deLayoutChange;
  }
}

bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const {
  while (dataSource) {
    const TDataSet* ds = dataSource->DataSet();
    if (!ds) break;
    if (ds == this) return true;
    dataSource = ds->GetDataSource();
  }
  return false;
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
  fDataSources.push_back(dataSource);
  dataSource->fDataSet = this;
  UpdateBufferCount();
  dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  dataSource->fDataSet = nullptr;
  fDataSources.erase(std::remove(fDataSources.begin(), fDataSources.end(), dataSource),
                     fDataSources.end());
  dataSource->UpdateState();
  UpdateBufferCount();
}

// ===========================================================================
// The cycle's defaults

TRecordBuffer TDataSet::AllocRecordBuffer() { return nullptr; }

void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

TGetResult TDataSet::GetRecord(TRecordBuffer, TGetMode, bool) { return grError; }
Integer TDataSet::GetRecordSize() { return 0; }
void TDataSet::InternalOpen() {}
void TDataSet::InternalClose() {}
bool TDataSet::IsCursorOpen() const { return false; }
void TDataSet::InternalInitFieldDefs() {}
void TDataSet::InternalFirst() {}
void TDataSet::InternalLast() {}
void TDataSet::InternalGotoBookmark(const TBookmark&) {}
void TDataSet::InternalSetToRecord(TRecordBuffer) {}
void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::InternalAddRecord(TRecordBuffer, bool) {}
void TDataSet::InternalEdit() {}
void TDataSet::InternalInsert() {}
void TDataSet::InternalPost() { CheckRequiredFields(); }
void TDataSet::InternalCancel() {}
void TDataSet::InternalDelete() {}
void TDataSet::InternalRefresh() {}
void TDataSet::InternalHandleException() { throw; }
void TDataSet::GetBookmarkData(TRecordBuffer, Byte*) {}
void TDataSet::SetBookmarkData(TRecordBuffer, const Byte*) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
Integer TDataSet::GetRecordCount() { return -1; }
Integer TDataSet::GetRecNo() { return -1; }
void TDataSet::SetRecNoValue(Integer) {}
bool TDataSet::GetCanModify() { return true; }
void TDataSet::CloseBlob(TField*) {}

// ===========================================================================
// Event steps

#define VCL_DATASET_EVENT_STEP(Step, Event) \
  void TDataSet::Step() {                  \
    if (Event) Event(this);                \
  }
VCL_DATASET_EVENT_STEP(DoBeforeOpen, BeforeOpen)
VCL_DATASET_EVENT_STEP(DoAfterOpen, AfterOpen)
VCL_DATASET_EVENT_STEP(DoBeforeClose, BeforeClose)
VCL_DATASET_EVENT_STEP(DoAfterClose, AfterClose)
VCL_DATASET_EVENT_STEP(DoBeforeInsert, BeforeInsert)
VCL_DATASET_EVENT_STEP(DoAfterInsert, AfterInsert)
VCL_DATASET_EVENT_STEP(DoBeforeEdit, BeforeEdit)
VCL_DATASET_EVENT_STEP(DoAfterEdit, AfterEdit)
VCL_DATASET_EVENT_STEP(DoBeforePost, BeforePost)
VCL_DATASET_EVENT_STEP(DoAfterPost, AfterPost)
VCL_DATASET_EVENT_STEP(DoBeforeCancel, BeforeCancel)
VCL_DATASET_EVENT_STEP(DoAfterCancel, AfterCancel)
VCL_DATASET_EVENT_STEP(DoBeforeDelete, BeforeDelete)
VCL_DATASET_EVENT_STEP(DoAfterDelete, AfterDelete)
VCL_DATASET_EVENT_STEP(DoBeforeScroll, BeforeScroll)
VCL_DATASET_EVENT_STEP(DoAfterScroll, AfterScroll)
VCL_DATASET_EVENT_STEP(DoOnNewRecord, OnNewRecord)
#undef VCL_DATASET_EVENT_STEP

}  // namespace vcl
