// The main menu placed on the framework's forms: hosted forms' menus are
// merged into it and taken out again through its menu merger (made on
// first use), most recent merge first; items are found by name.
#pragma once

#include <memory>

#include "base/lib/cmpl/uZtMenuMerger.h"
#include "zt/zcl/uZCLMainMenu.h"

namespace zt {

class TZtMainMenu : public TZCLMainMenu {
  VCL_CLASS(TZtMainMenu, TZCLMainMenu)
  explicit TZtMainMenu(vcl::TComponent* owner = nullptr) : TZCLMainMenu(owner) {}
  // Merges still recorded are dropped without complaint: a destructor
  // cannot raise the consistency error.
  ~TZtMainMenu() override;

  // The source's items join this menu's; the menu's owner owns the copies.
  virtual void Merge(vcl::TMenu* sourceMenu);
  // Undoes the most recent merge.
  virtual void UnMerge();
  // The merger's consistency check; nothing when the menu never merged.
  void UnMergeAll();
  bool HasMerger() const { return bool(fMerger); }

  // Depth first below `in` (its own items first, then theirs), names
  // compared ignoring case; nil when none.
  static vcl::TMenuItem* MenuItemByName(StringView name, vcl::TMenuItem* in);

 private:
  TZtMenuMerger* Merger();
  std::unique_ptr<TZtMenuMerger> fMerger;
};

}  // namespace zt
