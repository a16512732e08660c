#include "base/lib/cmpl/uZtMainMenu.h"

#include "base/lib/cmpl/uCtlFunc.h"

namespace zt {

TZtMainMenu::~TZtMainMenu() {
  try {
    UnMergeAll();
  } catch (const rtl::Exception&) {
    // Left-over merges are a fault of the caller; the menu goes anyway.
  }
  fMerger.reset();
}

TZtMenuMerger* TZtMainMenu::Merger() {
  if (!fMerger) fMerger = std::make_unique<TZtMenuMerger>();
  return fMerger.get();
}

void TZtMainMenu::Merge(vcl::TMenu* sourceMenu) { Merger()->Merge(Owner(), this, sourceMenu); }

void TZtMainMenu::UnMerge() { Merger()->UnMerge(Items()); }

void TZtMainMenu::UnMergeAll() {
  if (fMerger) fMerger->UnMergeAll(Items());
}

vcl::TMenuItem* TZtMainMenu::MenuItemByName(StringView name, vcl::TMenuItem* in) { return ZtSearchMenuItem(name, in); }

}  // namespace zt
