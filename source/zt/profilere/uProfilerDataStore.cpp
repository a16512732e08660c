// The record store, its method table and the replay of its record stream.
#include "zt/profilere/uProfilerDataStore.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <array>
#include <mutex>
#include <unordered_set>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLTempFunc.h"
#include "zt/zrl/uHelperTStream.h"
#include "zt/zrl/uZRLWriteBufferedStream.h"

namespace zt {

static_assert(std::endian::native == std::endian::little,
              "records are written from memory as they stand");

namespace {

constexpr Byte kTagEnd = 1;
constexpr Byte kTagEnter = 2;
constexpr Byte kTagExit = 3;
constexpr Byte kTagNoData = 4;
constexpr Byte kTagData = 5;
constexpr Integer kRecordSize = 14;
// The smallest method-data pair: two empty texts.
constexpr Int64 kMinPairBytes = 8;

// The temporary record file, opened again by the store and closed with it.
class TRecordFileStream : public THandleStream {
 public:
  explicit TRecordFileStream(int handle) : THandleStream(handle) {}
  ~TRecordFileStream() override { ::close(fHandle); }
};

// Opens the file ZRLTempFunc has just made for reading and writing: no link
// is followed, and only an empty regular file of this user is taken. -1 when
// it cannot be opened so.
int OpenRecordFile(const String& fileName) {
  const int fd = ::open(StringToFileName(fileName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_size != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The process's ids of texts and of grouping keys, each counted by the call
// data that hold it and forgotten when the last lets it go. An id is never
// 0 and never one still held, also after the counter wraps.
class TKeyIds {
 public:
  static TKeyIds& Instance() {
    // Made once and never destroyed: call data may outlive static objects.
    static TKeyIds* ids = new TKeyIds;
    return *ids;
  }

  // The process's copy of a text and its id, held once more.
  std::pair<Cardinal, const String*> TakeText(String&& aText) {
    auto it = Take(fTexts, std::move(aText));
    return {it->second.Id, &it->first};
  }
  void ReleaseText(const String& aText) { Release(fTexts, aText); }

  // Level (the grouping), thread, area, class and method text ids.
  using TGroupKey = std::array<Cardinal, 5>;

  Cardinal TakeGroup(const TGroupKey& aKey) { return Take(fGroups, aKey)->second.Id; }
  void ReleaseGroup(const TGroupKey& aKey) { Release(fGroups, aKey); }

  size_t InUse() {
    std::lock_guard guard(Lock);
    return fTexts.size() + fGroups.size();
  }

  // Held by the callers of the functions above.
  std::mutex Lock;

 private:
  struct TEntry {
    Cardinal Id;
    Cardinal Holders;
  };
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(StringView s) const { return std::hash<StringView>{}(s); }
  };
  struct TGroupHash {
    // Cheap and noexcept: the table keeps no copy of it in its nodes.
    size_t operator()(const TGroupKey& k) const noexcept {
      size_t h = 0;
      for (Cardinal v : k) h = h * 0x9E3779B97F4A7C15ull + v;
      return h ^ (h >> 29);
    }
  };

  // The entry of a key, made with a new id when there is none, held once more.
  template <class TMap, class TKey>
  typename TMap::iterator Take(TMap& aMap, TKey&& aKey) {
    auto [it, added] = aMap.try_emplace(std::forward<TKey>(aKey), TEntry{0, 0});
    if (added) it->second.Id = NewId();
    ++it->second.Holders;
    return it;
  }

  // The entry of a key held once less, and forgotten with its last holder.
  template <class TMap, class TKey>
  void Release(TMap& aMap, const TKey& aKey) {
    if (auto it = aMap.find(aKey); it != aMap.end() && --it->second.Holders == 0) {
      if (fWrapped) fInUse.erase(it->second.Id);
      aMap.erase(it);
    }
  }

  // Until the counter first wraps every number it gives is new; from then
  // on the numbers held are kept in a set, made once from the two tables,
  // and a number still held is passed over. A set from the start cost an
  // open profile of 100,000 methods a quarter more memory (six set nodes a
  // method) for a check that the first four billion numbers never need.
  Cardinal NewId() {
    for (;;) {
      if (++fNext == 0) {
        if (!fWrapped) {
          for (const auto& [text, entry] : fTexts) fInUse.insert(entry.Id);
          for (const auto& [key, entry] : fGroups) fInUse.insert(entry.Id);
          fWrapped = true;
        }
        continue;
      }
      if (!fWrapped) return fNext;
      if (fInUse.insert(fNext).second) return fNext;
    }
  }

  std::unordered_map<String, TEntry, TTextHash, std::equal_to<>> fTexts;
  std::unordered_map<TGroupKey, TEntry, TGroupHash> fGroups;
  std::unordered_set<Cardinal> fInUse;  // only once wrapped
  bool fWrapped = false;
  Cardinal fNext = 0;
};

// The grouping keys of a call data, from its thread and text ids.
TKeyIds::TGroupKey GroupKey(int aGroupBy, Cardinal aThread, const Cardinal (&aTexts)[3]) {
  switch (aGroupBy) {
    case ogbAreaClassMethod: return {0, aThread, aTexts[0], aTexts[1], aTexts[2]};
    case ogbAreaMethod: return {1, aThread, aTexts[0], 0, aTexts[2]};
    default: return {2, aThread, aTexts[0], 0, 0};
  }
}

constexpr int kGroupings[] = {ogbAreaClassMethod, ogbAreaMethod, ogbArea};

// The text with each surrogate half that is not part of a pair replaced by
// U+FFFD, as the profile file's UTF-8 holds it.
void ReplaceLoneSurrogates(String& aText) {
  const size_t n = aText.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = aText[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < n && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    aText[i] = u'\xFFFD';
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtProfilerReadBuffer

TZtProfilerReadBuffer::TZtProfilerReadBuffer(TStream& aSource)
    : fSource(aSource), fBase(aSource.Position()), fSize(aSource.Size()), fBuffer(new Byte[BufferSize]) {}

Integer TZtProfilerReadBuffer::Read(void* aBuffer, Integer aCount) {
  auto* out = static_cast<Byte*>(aBuffer);
  Integer done = 0;
  while (done < aCount) {
    if (fPos == fFill) {
      fBase += fFill;
      fPos = fFill = 0;
      fFill = fSource.Read(fBuffer.get(), BufferSize);
      if (fFill <= 0) {
        fFill = 0;
        break;
      }
    }
    const Integer n = std::min(aCount - done, fFill - fPos);
    std::memcpy(out + done, fBuffer.get() + fPos, size_t(n));
    fPos += n;
    done += n;
  }
  return done;
}

Int64 TZtProfilerReadBuffer::Seek(Int64 aOffset, TSeekOrigin aOrigin) {
  if (aOrigin == soCurrent && aOffset == 0) return fBase + fPos;
  return -1;
}

// ---------------------------------------------------------------------------
// TZtProfilerMathodCallData

TZtProfilerMathodCallData::TZtProfilerMathodCallData(StringView aArea, StringView aClass,
                                                     StringView aMethod, Cardinal aThreadID)
    : fThreadID(aThreadID) {
  TakeTexts(String(aArea), String(aClass), String(aMethod), true);
}

TZtProfilerMathodCallData::~TZtProfilerMathodCallData() { ReleaseIds(); }

size_t TZtProfilerMathodCallData::IdsInUse() { return TKeyIds::Instance().InUse(); }

String TZtProfilerMathodCallData::Text(int aIndex) const {
  const String* text = fTexts[aIndex];
  return text ? *text : String();
}

void TZtProfilerMathodCallData::TakeTexts(String aArea, String aClass, String aMethod,
                                          bool aFoldSurrogates) {
  String* texts[3] = {&aArea, &aClass, &aMethod};
  if (aFoldSurrogates)
    for (String* text : texts) ReplaceLoneSurrogates(*text);
  TKeyIds& ids = TKeyIds::Instance();
  std::lock_guard guard(ids.Lock);
  for (int i = 0; i < 3; ++i) std::tie(fTextIds[i], fTexts[i]) = ids.TakeText(std::move(*texts[i]));
}

void TZtProfilerMathodCallData::ReleaseIds() {
  TKeyIds& ids = TKeyIds::Instance();
  std::lock_guard guard(ids.Lock);
  for (int g : kGroupings) {
    if (fHashes[g].load(std::memory_order_relaxed) == 0) continue;
    ids.ReleaseGroup(GroupKey(g, fThreadID, fTextIds));
    fHashes[g].store(0, std::memory_order_relaxed);
  }
  for (int i = 0; i < 3; ++i) {
    if (fTexts[i]) ids.ReleaseText(*fTexts[i]);
    fTexts[i] = nullptr;
    fTextIds[i] = 0;
  }
}

Cardinal TZtProfilerMathodCallData::GetHash(TZtOutputGroupBy aGroupBy) {
  if (Byte(aGroupBy) > Byte(ogbArea)) AssertFailed(IntToStr(Byte(aGroupBy)), __FILE__, __LINE__);
  const Cardinal known = fHashes[aGroupBy].load(std::memory_order_acquire);
  if (known != 0) return known;
  TKeyIds& ids = TKeyIds::Instance();
  std::lock_guard guard(ids.Lock);
  if (fHashes[aGroupBy].load(std::memory_order_relaxed) == 0)
    fHashes[aGroupBy].store(ids.TakeGroup(GroupKey(aGroupBy, fThreadID, fTextIds)), std::memory_order_release);
  return fHashes[aGroupBy].load(std::memory_order_acquire);
}

void TZtProfilerMathodCallData::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  aStream->WriteBufferData(DataVersion);
  TStreamHelper h(*aStream);
  for (int i = 0; i < 3; ++i) h.PutRawUTF8Text(RawByteString(StringToFileName(Text(i)), 65001));
  aStream->WriteBufferData(fThreadID);
}

void TZtProfilerMathodCallData::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  // The ids go with the texts they name: the old ones are given back before
  // the texts are read, the new ones taken once all are read.
  ReleaseIds();
  TStreamHelper h(*aStream);
  const auto text = [&h] { return FileNameToString(h.GetRawUTF8Text().View()); };
  String area = text();
  if (area.empty()) throw EProfiler(SZtProfilerDataInconsistent);
  String cls = text();
  String method = text();
  fThreadID = 0;
  if (version >= 2) aStream->ReadBufferData(fThreadID);
  TakeTexts(std::move(area), std::move(cls), std::move(method), false);
}

// ---------------------------------------------------------------------------
// TZtHashList

Integer TZtProfilerDataStore::TZtHashList::GetCount() {
  std::lock_guard guard(fCriticalSection);
  return Integer(fData.size());
}

IPtr<IZtProfilerMathodCallData> TZtProfilerDataStore::TZtHashList::GetItem(Integer aIndex) {
  std::lock_guard guard(fCriticalSection);
  if (aIndex < 0 || size_t(aIndex) >= fData.size())
    throw EListError(Format(SListIndexError, {aIndex}));
  return fData[size_t(aIndex)];
}

Cardinal TZtProfilerDataStore::TZtHashList::GetMethodID(StringView aArea, StringView aClass,
                                                        StringView aMethod, Cardinal aThreadID) {
  // The key is built in a buffer of the thread, so a known key costs no
  // allocation: the thread and the lengths of the area and the class, each
  // ended by ':', then the three texts, so that no two keys read alike.
  thread_local String* tKey = nullptr;
  String& key = rtl::ThreadObject(tKey);
  key.clear();
  const auto number = [&key](size_t n) {
    Char digits[24];
    Char* end = digits + 24;
    Char* p = end;
    do {
      *--p = Char(u'0' + n % 10);
      n /= 10;
    } while (n != 0);
    key.append(p, end);
    key.push_back(u':');
  };
  number(aThreadID);
  number(aArea.size());
  number(aClass.size());
  key.append(aArea);
  key.append(aClass);
  key.append(aMethod);

  std::lock_guard guard(fCriticalSection);
  if (auto it = fHashList.find(StringView(key)); it != fHashList.end()) return it->second;
  IPtr<IZtProfilerMathodCallData> data =
      NewObject<TZtProfilerMathodCallData>(aArea, aClass, aMethod, aThreadID);
  const Cardinal id = data->GetHash(ogbAreaClassMethod);
  fHashList.emplace(key, id);
  fData.push_back(std::move(data));
  fReverseHashList.emplace(id, Integer(fData.size() - 1));
  return id;
}

void TZtProfilerDataStore::TZtHashList::Clear() {
  std::lock_guard guard(fCriticalSection);
  fHashList.clear();
  fData.clear();
  fReverseHashList.clear();
}

IPtr<IZtProfilerMathodCallData> TZtProfilerDataStore::TZtHashList::GetMethod(Cardinal aID) {
  std::lock_guard guard(fCriticalSection);
  auto it = fReverseHashList.find(aID);
  if (it == fReverseHashList.end()) throw EProfiler(SZtProfilerCannotFindMethod);
  return fData[size_t(it->second)];
}

bool TZtProfilerDataStore::TZtHashList::Contains(Cardinal aID) {
  std::lock_guard guard(fCriticalSection);
  return fReverseHashList.contains(aID);
}

// ---------------------------------------------------------------------------
// TZtMethodData

void TZtProfilerDataStore::TZtMethodData::Add(StringView aName, StringView aValue) {
  String line;
  line.reserve(aName.size() + 1 + aValue.size());
  line.append(aName).append(u"=").append(aValue);
  fValues.push_back(std::move(line));
}

const String& TZtProfilerDataStore::TZtMethodData::Line(Integer aIndex) {
  if (aIndex < 0 || size_t(aIndex) >= fValues.size())
    throw EListError(Format(SListIndexError, {aIndex}));
  return fValues[size_t(aIndex)];
}

String TZtProfilerDataStore::TZtMethodData::GetText() {
  String text;
  for (const String& line : fValues) text.append(line).append(u"\r\n");
  return text;
}

String TZtProfilerDataStore::TZtMethodData::GetName(Integer aIndex) {
  const String& line = Line(aIndex);
  const size_t eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(0, eq);
}

String TZtProfilerDataStore::TZtMethodData::GetValue(Integer aIndex) {
  const String& line = Line(aIndex);
  const size_t eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(eq + 1);
}

void TZtProfilerDataStore::TZtMethodData::SaveToStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  WriteMethodData(*aStream, this);
}

void TZtProfilerDataStore::TZtMethodData::LoadFromStream(TStream* aStream) {
  ZT_ASSERT(aStream);
  TZtProfilerDataVersion version = 0;
  aStream->ReadBufferData(version);
  CFxProfilerFunc::CheckDataVersion(version, DataVersion);
  Integer count = 0;
  aStream->ReadBufferData(count);
  if (count < 0) throw EProfiler(SZtProfilerDataInconsistent);
  // Every pair takes at least 8 bytes: a count the rest cannot hold is a
  // short stream, refused before anything is read.
  if (count > 0 && Int64(count) * kMinPairBytes > aStream->Size() - aStream->Position())
    throw EReadError(SReadError);
  std::vector<String> values;
  TStreamHelper h(*aStream);
  for (Integer i = 0; i < count; ++i) {
    String name = h.GetWideText();
    String value = h.GetWideText();
    values.push_back(name + u"=" + value);
  }
  fValues = std::move(values);
}

void TZtProfilerDataStore::WriteMethodData(TStream& aStream, IZtMethodData* aMD) {
  aStream.WriteBufferData(TZtMethodData::DataVersion);
  const Integer count = aMD->GetCount();
  aStream.WriteBufferData(count);
  TStreamHelper h(aStream);
  for (Integer i = 0; i < count; ++i) {
    h.PutWideText(aMD->GetName(i));
    h.PutWideText(aMD->GetValue(i));
  }
}

// ---------------------------------------------------------------------------
// TZtProfilerDataStore

TZtProfilerDataStore::TZtProfilerDataStore() = default;

TZtProfilerDataStore::~TZtProfilerDataStore() {
  try {
    Dispose();
  } catch (...) {
  }
}

void TZtProfilerDataStore::Init() {
  std::lock_guard guard(fCriticalSection);
  if (!fMethodsList) fMethodsList = NewObject<TZtHashList>();
}

void TZtProfilerDataStore::Open() {
  std::lock_guard guard(fCriticalSection);
  if (!fStream && !fDisposed) fStream = CreateStream();
}

std::unique_ptr<TStream> TZtProfilerDataStore::CreateStream() {
  String name;
  if (ZRLTempFunc::CreateTempFile(name)) {
    const int fd = OpenRecordFile(name);
    if (fd >= 0) {
      fTempFileName = name;
      return std::make_unique<TZRLWriteBufferedStream>(new TRecordFileStream(fd));
    }
    ::unlink(StringToFileName(name).c_str());
  }
  return std::make_unique<TMemoryStream>();
}

Cardinal TZtProfilerDataStore::GetMethodID(StringView aArea, StringView aClass,
                                           StringView aMethod, Cardinal aThreadID) {
  ZT_ASSERT(fMethodsList);
  return fMethodsList->GetMethodID(aArea, aClass, aMethod, aThreadID);
}

void TZtProfilerDataStore::EnterProc(Cardinal aMethodID, Cardinal, Int64 aPerfCntr,
                                     IZtMethodData* aMD) {
  WriteRecord(kTagEnter, aMethodID, aPerfCntr, aMD);
}

void TZtProfilerDataStore::ExitProc(Cardinal aMethodID, Cardinal, Int64 aPerfCntr,
                                    IZtMethodData* aMD) {
  WriteRecord(kTagExit, aMethodID, aPerfCntr, aMD);
}

void TZtProfilerDataStore::WriteRecord(Byte aTag, Cardinal aMethodID, Int64 aPerfCntr,
                                       IZtMethodData* aMD) {
  std::lock_guard guard(fCriticalSection);
  if (!fStream || fReplaying || !fMethodsList || !fMethodsList->Contains(aMethodID)) return;
  Byte record[kRecordSize];
  record[0] = aTag;
  std::memcpy(record + 1, &aMethodID, 4);
  std::memcpy(record + 5, &aPerfCntr, 8);
  record[13] = aMD ? kTagData : kTagNoData;
  fStream->WriteBuffer(record, kRecordSize);
  if (aMD) WriteMethodData(*fStream, aMD);
}

void TZtProfilerDataStore::Clear() {
  std::lock_guard guard(fCriticalSection);
  if (fStream) {
    if (auto* buffered = dynamic_cast<TZRLWriteBufferedStream*>(fStream.get())) {
      buffered->Clear();
    } else {
      fStream->SetSize(0);
      fStream->Seek(0, soBeginning);
    }
  }
  if (fMethodsList) fMethodsList->Clear();
}

IPtr<IZtMethodData> TZtProfilerDataStore::ReadMethodData(TStream& aSource) {
  Byte tag = 0;
  aSource.ReadBufferData(tag);
  if (tag == kTagNoData) return nullptr;
  if (tag != kTagData) throw EProfiler(SZtProfilerDataInconsistent);
  IPtr<TZtMethodData> md = NewObject<TZtMethodData>();
  md->LoadFromStream(&aSource);
  return md;
}

void TZtProfilerDataStore::Replay(TStream& aSource) {
  for (;;) {
    Byte tag = 0;
    aSource.ReadBufferData(tag);
    switch (tag) {
      case kTagEnd:
        return;
      case kTagEnter:
      case kTagExit: {
        Cardinal id = 0;
        aSource.ReadBufferData(id);
        IPtr<IZtProfilerMathodCallData> callData = fMethodsList->GetMethod(id);
        Int64 counter = 0;
        aSource.ReadBufferData(counter);
        IPtr<IZtMethodData> md = ReadMethodData(aSource);
        if (tag == kTagEnter)
          fProfilerOutput->EnterProc(callData.get(), counter, md.get());
        else
          fProfilerOutput->ExitProc(callData.get(), counter, md.get(), id);
        break;
      }
      default:
        throw EProfiler(Format(SZtProfilerUnexpectedTag, {Integer(tag), aSource.Position(),
                                                           aSource.Size()}));
    }
  }
}

void TZtProfilerDataStore::ExportStatistics(IZtProfilerOutput* aDestination, TZtOutputGroupBy) {
  ZT_ASSERT_MSG(aDestination, SZtProfilerDestinationRequired);
  IPtr<IZtProfilerOutputExport> output = IntfCast<IZtProfilerOutputExport>(aDestination);

  std::lock_guard guard(fCriticalSection);
  IPtr<TZtHashList> table = fMethodsList;
  if (!table) table = fMethodsList = NewObject<TZtHashList>();
  std::lock_guard tableGuard(table->CriticalSection());
  fReplaying = true;
  fProfilerOutput = output;
  try {
    if (fStream) {
      fStream->WriteBufferData(kTagEnd);
      TStream* source = fStream.get();
      if (auto* buffered = dynamic_cast<TZRLWriteBufferedStream*>(source))
        source = buffered->Stream();
      source->Seek(0, soBeginning);
      TZtProfilerReadBuffer reader(*source);
      Replay(reader);
    }
    fProfilerOutput->Finish();
  } catch (...) {
    fProfilerOutput = nullptr;
    fReplaying = false;
    try {
      Clear();
    } catch (...) {
    }
    throw;
  }
  fProfilerOutput = nullptr;
  fReplaying = false;
  Clear();
}

void TZtProfilerDataStore::Dispose() {
  std::lock_guard guard(fCriticalSection);
  fDisposed = true;
  fStream.reset();
  if (!fTempFileName.empty()) {
    ::unlink(StringToFileName(fTempFileName).c_str());
    fTempFileName.clear();
  }
}

String TZtProfilerDataStore::TempFileName() {
  std::lock_guard guard(fCriticalSection);
  return fTempFileName;
}

IPtr<TZtProfilerDataStore::IZtHashList> TZtProfilerDataStore::MethodsList() {
  std::lock_guard guard(fCriticalSection);
  return IPtr<IZtHashList>(fMethodsList.get());
}

}  // namespace zt
