/*
 * Extends interface lookup over a list of context objects: its own interfaces win, then the
 * inherited ones, then the added objects in turn.
 */
#include "zt/zcl/uFrameContextContainer.h"

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

TZtFrameContextContainer::TZtFrameContextContainer()
    : fItems(CFxCollectionsFactory<IPtr<IInterface>>::NewList()) {}

TZtFrameContextContainer::~TZtFrameContextContainer() {
  if (fItems) fItems->Clear();
}

HResult TZtFrameContextContainer::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (QueryInterfaceTable<IZtFrameContextContainer>(this, iid, obj)) return S_OK;
  const HResult own = inherited::QueryInterface(iid, obj);
  // Without a list the inherited answer is final.
  if (own == S_OK || !fItems) return own;
  const Integer count = fItems->GetCount();
  for (Integer i = 0; i < count; ++i) {
    const IPtr<IInterface> item = fItems->GetItem(i);
    // Null entries are skipped, and the first object that answers ends the search.
    if (item && item->QueryInterface(iid, obj) == S_OK) return S_OK;
  }
  // When nothing matches, the caller gets the inherited error code.
  return own;
}

void TZtFrameContextContainer::Add(std::span<const IPtr<IInterface>> items) {
  for (const IPtr<IInterface>& item : items) fItems->Add(item);
}

}  // namespace zt
