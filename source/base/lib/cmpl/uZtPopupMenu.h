// The popup menu the product's controls make at run time: the framework's
// popup menu whose items another menu's items can join and leave again,
// through a menu merger made when first needed (most recent merge undone
// first); items are found by name.
#pragma once

#include <memory>

#include "base/lib/cmpl/uZtMenuMerger.h"
#include "zt/zcl/uZCLPopupMenu.h"

namespace zt {

class TZtPopupMenu : public TZCLPopupMenu {
  VCL_CLASS(TZtPopupMenu, TZCLPopupMenu)
  explicit TZtPopupMenu(vcl::TComponent* owner = nullptr) : TZCLPopupMenu(owner) {}
  // Merges still recorded are dropped without complaint: a destructor
  // cannot raise the consistency error.
  ~TZtPopupMenu() override;

  // The source's items join this menu's; the menu's owner owns the copies.
  void Merge(vcl::TMenu* sourceMenu);
  // Undoes the most recent merge.
  void UnMerge();
  // The merger's consistency check; nothing when the menu never merged.
  void UnMergeAll();
  bool HasMerger() const { return bool(fMenuMerger); }

  // Depth first below `in` (its own items first, then theirs), names
  // compared ignoring case; nil when none.
  static vcl::TMenuItem* MenuItemByName(StringView name, vcl::TMenuItem* in);

 private:
  TZtMenuMerger* GetMenuMerger();
  std::unique_ptr<TZtMenuMerger> fMenuMerger;
};

}  // namespace zt
