// Non-generic parts of the specialised collections.
#include "zt/zrl/uGenericsSpecializedCollections.h"

#include "platform/rtl/RtlLocale.h"

namespace zt {

// ---------------------------------------------------------------------------
// Notify-event comparer

IPtr<IComparer<TNotifyEvent>> TZtNotifyEventList::TZtComparer::New() {
  return NewObject<TZtComparer>();
}

Integer TZtNotifyEventList::TZtComparer::Compare(const TNotifyEvent& left,
                                                  const TNotifyEvent& right) {
  auto compare = [](Int64 a, Int64 b) -> Integer { return a < b ? -1 : (a > b ? 1 : 0); };
  const Integer byCode = compare(Int64(reinterpret_cast<std::intptr_t>(left.Code())),
                                 Int64(reinterpret_cast<std::intptr_t>(right.Code())));
  if (byCode != 0) return byCode;
  return compare(Int64(reinterpret_cast<std::intptr_t>(left.Data())),
                 Int64(reinterpret_cast<std::intptr_t>(right.Data())));
}

// ---------------------------------------------------------------------------
// Case-insensitive keys

// The locale-aware upper case: "čaj" and "ČAJ" are one key.
String ZtUpperCaseKey(const String& key) { return AnsiUpperCase(key); }

}  // namespace zt
