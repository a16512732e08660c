/*
 * Lends a popup menu the items of another menu and takes them back, handing the work to a merger
 * that is created on demand and goes with the menu.
 */
#include "base/lib/cmpl/uZtPopupMenu.h"

#include "base/lib/cmpl/uCtlFunc.h"

namespace zt {

TZtPopupMenu::~TZtPopupMenu() {
  try {
    UnMergeAll();
  } catch (const rtl::Exception&) {
    // Left-over merges are a fault of the caller; the menu goes anyway.
  }
  // Only now, as UnMergeAll above still needs the merger.
  fMenuMerger.reset();
}

TZtMenuMerger* TZtPopupMenu::GetMenuMerger() {
  if (!fMenuMerger) fMenuMerger = std::make_unique<TZtMenuMerger>();
  return fMenuMerger.get();
}

void TZtPopupMenu::Merge(vcl::TMenu* sourceMenu) { GetMenuMerger()->Merge(Owner(), this, sourceMenu); }

void TZtPopupMenu::UnMerge() { GetMenuMerger()->UnMerge(Items()); }

void TZtPopupMenu::UnMergeAll() {
  if (fMenuMerger) fMenuMerger->UnMergeAll(Items());
}

vcl::TMenuItem* TZtPopupMenu::MenuItemByName(StringView name, vcl::TMenuItem* in) {
  return ZtSearchMenuItem(name, in);
}

}  // namespace zt
