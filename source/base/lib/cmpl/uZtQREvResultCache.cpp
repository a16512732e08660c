/*
 * Keeps evaluated results in a fixed ring of slots and finds them through hash chains that run
 * through the slots themselves. Adding goes through Store, which moves the ring on by one, takes
 * the slot out of its former chain and links it into the one for its new key; reading, changing
 * and marking go through Find. A match needs the same oid, version and sub-key, but the version
 * plays no part in the hash, so versions of one object share a chain.
 */
#include "base/lib/cmpl/uZtQREvResultCache.h"

#include "zt/zrl/uError.h"

namespace zt {

// A size of zero or less gives one slot, so the modulo by Size() never divides by zero. There are
// as many buckets as slots.
TZtQREvResultCache::TZtQREvResultCache(Integer size)
    : fItems(size_t(size > 0 ? size : 1)), fBuckets(fItems.size(), nullptr) {
  for (TQREvResultCacheItem& item : fItems) Reset(item);
}

void TZtQREvResultCache::Reset(TQREvResultCacheItem& item) {
  item.Next = nullptr;
  item.Key = kZtQREvResultCacheFreeKey;
  item.SubKey = 0;
  item.ObjVersion = 0;
  item.Value_R = TZtEvalDisplayResult{};
  item.Value_R.Data = u"?????";
  item.Value_C = ZtECRFalse;
  item.IsValid = false;
  item.Used = false;
}

Integer TZtQREvResultCache::Hash(StringView key, Integer subKey) {
  if (key.size() < 3) return 0;
  // Key "0AB" with sub-key 2 gives 0x30414202, which is 809583106; with 100 slots that is bucket
  // 6. When the first character sets the top bit, the shift keeps the result non-negative, as the
  // bucket index needs.
  Cardinal h = (Cardinal(key[0] & 0xFF) << 24) | (Cardinal(key[1] & 0xFF) << 16) | (Cardinal(key[2] & 0xFF) << 8) |
             Cardinal(subKey & 0xFF);
  if (h & 0x80000000u) h >>= 1;
  return Integer(h);
}

TQREvResultCacheItem* TZtQREvResultCache::Find(StringView oid, Integer objVersion, Integer subKey) const {
  for (TQREvResultCacheItem* item = fBuckets[size_t(Hash(oid, subKey) % Size())]; item; item = item->Next)
    if (item->Key == oid && item->ObjVersion == objVersion && item->SubKey == subKey) return item;
  return nullptr;
}

void TZtQREvResultCache::Unlink(TQREvResultCacheItem* item) {
  // Walking the address of each link lets the head of the bucket and a later link be replaced in
  // the same way.
  TQREvResultCacheItem** link = &fBuckets[size_t(Hash(item->Key, item->SubKey) % Size())];
  while (*link && *link != item) link = &(*link)->Next;
  if (*link) *link = item->Next;
  item->Next = nullptr;
}

TQREvResultCacheItem* TZtQREvResultCache::Store(StringView oid, Integer objVersion, Integer subKey) {
  // After a clear fNewest is -1, so the first value goes to slot 0; with three slots the order is
  // 0, 1, 2, 0.
  fNewest = fNewest + 1 >= Size() ? 0 : fNewest + 1;
  TQREvResultCacheItem* item = &fItems[size_t(fNewest)];
  fIsClear = false;
  // A slot that already holds this very key is in the right chain and must not be linked a second
  // time.
  if (item->Used && item->Key == oid && item->ObjVersion == objVersion && item->SubKey == subKey) {
    item->IsValid = true;
    return item;
  }
  // Must come before the key fields change, because Unlink finds the old bucket from them.
  if (item->Used) Unlink(item);
  item->Key = String(oid);
  item->ObjVersion = objVersion;
  item->SubKey = subKey;
  item->IsValid = true;
  item->Used = true;
  TQREvResultCacheItem*& head = fBuckets[size_t(Hash(oid, subKey) % Size())];
  item->Next = head;
  head = item;
  return item;
}

void TZtQREvResultCache::AddResult(StringView oid, Integer objVersion, Integer subKey,
                                   const TZtEvalDisplayResult& value) {
  Store(oid, objVersion, subKey)->Value_R = value;
}

void TZtQREvResultCache::AddCondition(StringView oid, Integer objVersion, TZtEvaluationConditionResult value) {
  Store(oid, objVersion, 1)->Value_C = value;
}

TZtEvalDisplayResult TZtQREvResultCache::ValueResultOf(StringView oid, Integer objVersion, Integer subKey,
                                                       TQREvResultCacheFoundState& found,
                                                       const TZtEvalDisplayResult& fallback) const {
  const TQREvResultCacheItem* item = Find(oid, objVersion, subKey);
  if (!item) {
    found = cfsNotFound;
    return fallback;
  }
  // An entry marked not valid still hands out its old value; the caller has to look at `found`.
  found = item->IsValid ? cfsValid : cfsNotValid;
  return item->Value_R;
}

TZtEvaluationConditionResult TZtQREvResultCache::ValueConditionOf(StringView oid, Integer objVersion,
                                                                  TQREvResultCacheFoundState& found) const {
  const TQREvResultCacheItem* item = Find(oid, objVersion, 1);
  if (!item) {
    found = cfsNotFound;
    return ZtECRFalse;
  }
  found = item->IsValid ? cfsValid : cfsNotValid;
  return item->Value_C;
}

void TZtQREvResultCache::ChangeValueResult(StringView oid, Integer objVersion, Integer subKey,
                                           const TZtEvalDisplayResult& value) {
  TQREvResultCacheItem* item = Find(oid, objVersion, subKey);
  if (!item) throw Exception(SZtQREvResultCacheNotFound);
  item->Value_R = value;
  item->IsValid = true;
}

void TZtQREvResultCache::ChangeValueCondition(StringView oid, Integer objVersion,
                                              TZtEvaluationConditionResult value) {
  TQREvResultCacheItem* item = Find(oid, objVersion, 1);
  if (!item) throw Exception(SZtQREvResultCacheNotFound);
  item->Value_C = value;
  item->IsValid = true;
}

bool TZtQREvResultCache::GetIsValid(StringView oid, Integer objVersion, Integer subKey) const {
  const TQREvResultCacheItem* item = Find(oid, objVersion, subKey);
  return item && item->IsValid;
}

void TZtQREvResultCache::SetIsValid(StringView oid, Integer objVersion, Integer subKey, bool value) {
  if (TQREvResultCacheItem* item = Find(oid, objVersion, subKey)) item->IsValid = value;
}

void TZtQREvResultCache::Clear() {
  // Store drops this flag, so clearing an unused cache again costs nothing.
  if (fIsClear) return;
  for (TQREvResultCacheItem& item : fItems) Reset(item);
  // Reset has cut every Next link, so the bucket heads must be dropped along with them.
  fBuckets.assign(fItems.size(), nullptr);
  fNewest = -1;
  fIsClear = true;
}

}  // namespace zt
