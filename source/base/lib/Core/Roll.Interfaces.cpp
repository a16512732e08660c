// The whisperer's entries and their list.
#include "base/lib/Core/Roll.Interfaces.h"

#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {
// Builds the entries of a suggestion list and moves a cursor over them. Each entry gets a fresh
// packed GUID, which `FindItem` matches, so entries for the same object stay distinct. `First`,
// `Next` and `GetItem` share one index, while the end flag is separate state that only `First` and
// `Next` update. `Hold` and `Unhold` manage the list's reference to itself.
constexpr char16_t kWhispererNullOID[] = u"0000000000";
}

TZtWhispererItem::TZtWhispererItem(const String& id, const String& haderCaption)
    : fIdentification(ZRLGuid::CreateNewPacked()), fID(id), fHaderCaption(haderCaption) {}

// Delegates, so an error entry also gets its own identification although all errors share the null
// OID.
TZtWhispererItem::TZtWhispererItem(TError, const String& haderCaption) : TZtWhispererItem(kWhispererNullOID, haderCaption) {
  fIsError = true;
}

IPtr<IZtWhispererItem> TZtWhispererItemAutoComplete::CreateError(const String& /*caption*/,
                                                                 const String& haderCaption) {
  return IPtr<IZtWhispererItem>(NewObject<TZtWhispererItemAutoComplete>(TError{}, haderCaption));
}

// ---------------------------------------------------------------------------

TZtWhispererItems::TZtWhispererItems() : fItems(CFxCollectionsFactory<IPtr<IZtWhispererItem>>::NewList()) {}

TZtWhispererItems::~TZtWhispererItems() = default;

void TZtWhispererItems::First() {
  fActualItem = 0;
  fEof = fItems->GetCount() == 0;
}

// At the end the index stays on the last entry and only the flag changes. With two entries, the
// first call moves from 0 to 1 and the second returns False with `fEof` set. On an empty list 0 >=
// -1 holds, so it returns False at once.
bool TZtWhispererItems::Next() {
  const Integer count = fItems->GetCount();
  fEof = fActualItem + 1 >= count;
  if (fActualItem >= count - 1) return false;
  ++fActualItem;
  return true;
}

IPtr<IZtWhispererItem> TZtWhispererItems::GetItem() {
  if (fActualItem < 0 || fActualItem >= fItems->GetCount()) return nullptr;
  return fItems->GetItem(fActualItem);
}

IPtr<IZtWhispererItem> TZtWhispererItems::FindItem(const String& itemID) {
  const Integer count = fItems->GetCount();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IZtWhispererItem> item = fItems->GetItem(i);
    if (item && item->GetIdentification() == itemID) return item;
  }
  return nullptr;
}

void TZtWhispererItems::Add(IZtWhispererItem* item) { fItems->Add(IPtr<IZtWhispererItem>(item)); }

void TZtWhispererItems::Hold() {
  // The new holder takes its reference before the old one lets go.
  auto holder = std::make_unique<TZtInterfaceHolder>(static_cast<IZtWhispererItems*>(this));
  fHolder = std::move(holder);
}

void TZtWhispererItems::Unhold() {
  // Moved out first: releasing the last reference destroys this object.
  std::unique_ptr<TZtInterfaceHolder> holder = std::move(fHolder);
  // No member may be touched after this line.
  holder.reset();
}

}  // namespace zt
