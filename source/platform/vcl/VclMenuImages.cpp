/*
 * Keeps a side table from menu items to the image list their sub-items draw from, and finds the
 * list that serves a given item. The free functions all go through one shared table, which is
 * itself a component so that it hears of items and lists being freed and drops their entries
 * before the pointers dangle. A lookup climbs the item's parents, takes the first list it meets,
 * and falls back on the menu's Images.
 */
#include "platform/vcl/VclMenuImages.h"

#include <unordered_map>
#include <vector>

namespace vcl {

namespace {

// Hears of freed items and image lists and forgets what they held.
class TSubMenuImagesTable : public TComponent {
 public:
  TSubMenuImagesTable() : TComponent(nullptr) {}

  TCustomImageList* Of(const TMenuItem* item) const {
    auto it = fLists.find(item);
    return it == fLists.end() ? nullptr : it->second;
  }

  void Set(TMenuItem* item, TCustomImageList* images) {
    auto it = fLists.find(item);
    if (it != fLists.end()) {
      TCustomImageList* old = it->second;
      fLists.erase(it);
      if (old == images && images) {
        fLists.emplace(item, images);
        return;
      }
      // The entry is already erased, so Uses sees the other items alone. Withdrawing the
      // notification while another item shares the list would leave that entry dangling once the
      // list is freed.
      if (old && !Uses(old)) old->RemoveFreeNotification(this);
    }
    if (!images) {
      item->RemoveFreeNotification(this);
      return;
    }
    fLists.emplace(item, images);
    item->FreeNotification(this);
    images->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // Collected first, since erasing inside the loop would invalidate its iterator; one freed list
    // can drop several items.
    std::vector<const TMenuItem*> dropped;
    for (const auto& [item, images] : fLists)
      if (static_cast<const TComponent*>(item) == component || static_cast<const TComponent*>(images) == component)
        dropped.push_back(item);
    for (const TMenuItem* item : dropped) fLists.erase(item);
  }

 private:
  bool Uses(const TCustomImageList* images) const {
    for (const auto& entry : fLists)
      if (entry.second == images) return true;
    return false;
  }

  std::unordered_map<const TMenuItem*, TCustomImageList*> fLists;
};

TSubMenuImagesTable& SubMenuImagesTable() {
  // Lives as long as the process: items freed at exit find it still there.
  static auto* table = new TSubMenuImagesTable();
  return *table;
}

}  // namespace

TCustomImageList* SubMenuImages(const TMenuItem* item) { return item ? SubMenuImagesTable().Of(item) : nullptr; }

void SetSubMenuImages(TMenuItem* item, TCustomImageList* images) {
  if (item) SubMenuImagesTable().Set(item, images);
}

TCustomImageList* MenuItemImageList(const TMenuItem* item, const TMenu* shown) {
  if (!item) return nullptr;
  for (const TMenuItem* parent = item->Parent(); parent; parent = parent->Parent())
    if (TCustomImageList* images = SubMenuImages(parent)) return images;
  const TMenu* menu = shown ? shown : item->GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

}  // namespace vcl
