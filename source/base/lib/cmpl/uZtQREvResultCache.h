// The values a user-defined grid column evaluated, kept so that a repaint
// does not evaluate each visible cell again. A value belongs to a business
// object in one version and to one of the column's expressions (sub-key 0
// the cell value, 1 the condition, 2 the background colour). A fixed number
// of slots is reused in ring order (the oldest value goes first), with a
// hash index over them; nothing is allocated per value.
#pragma once

#include <vector>

#include "base/lib/Core/uEvalObjResultTypes.h"

namespace zt {

enum TQREvResultCacheFoundState : Byte { cfsNotFound, cfsValid, cfsNotValid };

inline constexpr char16_t SZtQREvResultCacheNotFound[] = u"Hodnota v cachi nenájdená";
// The key of a slot that holds nothing yet.
inline constexpr char16_t kZtQREvResultCacheFreeKey[] = u"0000000000";

struct TQREvResultCacheItem {
  TQREvResultCacheItem* Next = nullptr;
  String Key = kZtQREvResultCacheFreeKey;
  Integer SubKey = 0;
  Integer ObjVersion = 0;
  TZtEvalDisplayResult Value_R;
  TZtEvaluationConditionResult Value_C = ZtECRFalse;
  bool IsValid = false;
  bool Used = false;
};

class TZtQREvResultCache {
 public:
  explicit TZtQREvResultCache(Integer size);
  TZtQREvResultCache(const TZtQREvResultCache&) = delete;
  TZtQREvResultCache& operator=(const TZtQREvResultCache&) = delete;

  Integer Size() const { return Integer(fItems.size()); }
  void AddResult(StringView oid, Integer objVersion, Integer subKey, const TZtEvalDisplayResult& value);
  // Sub-key 1.
  void AddCondition(StringView oid, Integer objVersion, TZtEvaluationConditionResult value);
  // The stored value with cfsValid or cfsNotValid; with cfsNotFound the
  // caller's `fallback` comes back unchanged.
  TZtEvalDisplayResult ValueResultOf(StringView oid, Integer objVersion, Integer subKey,
                                     TQREvResultCacheFoundState& found,
                                     const TZtEvalDisplayResult& fallback = {}) const;
  TZtEvaluationConditionResult ValueConditionOf(StringView oid, Integer objVersion,
                                                TQREvResultCacheFoundState& found) const;
  // Replace the value of an existing entry and make it valid again; a
  // missing entry raises "Hodnota v cachi nenájdená".
  void ChangeValueResult(StringView oid, Integer objVersion, Integer subKey, const TZtEvalDisplayResult& value);
  void ChangeValueCondition(StringView oid, Integer objVersion, TZtEvaluationConditionResult value);
  // False / nothing without the entry.
  bool GetIsValid(StringView oid, Integer objVersion, Integer subKey) const;
  void SetIsValid(StringView oid, Integer objVersion, Integer subKey, bool value);
  // Every slot free again; the next value goes to slot 0.
  void Clear();

  // The bucket of a key: the low bytes of its first three characters and
  // of the sub-key, highest first, never negative; 0 for shorter keys.
  static Integer Hash(StringView key, Integer subKey);

 private:
  TQREvResultCacheItem* Find(StringView oid, Integer objVersion, Integer subKey) const;
  TQREvResultCacheItem* Store(StringView oid, Integer objVersion, Integer subKey);
  void Unlink(TQREvResultCacheItem* item);
  static void Reset(TQREvResultCacheItem& item);

  // The slots, never resized: the index points into them.
  std::vector<TQREvResultCacheItem> fItems;
  Integer fNewest = -1;
  std::vector<TQREvResultCacheItem*> fBuckets;
  bool fIsClear = true;
};

}  // namespace zt
