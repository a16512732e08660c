// Merging a hosted form's menu into its container's main or popup menu and
// taking it out again. Merges stack: every merge is recorded and UnMerge
// undoes the most recent one.
//
// A source item whose name a top-level (or deeper) target item already has
// is merged into it: its children join the existing item's and the item
// takes the source's properties. Any other source item is copied into the
// target with its whole sub-tree (the copies belong to the merge's owner).
// Rightmost items (caption beginning with ">") show without the ">" and
// move to the end of their level; when the merge is undone, the changes
// made to the copies (checked, enabled, ...) go back to the source items,
// rightmost ones with their ">" again, and the target's items that existed
// before get their captions and breaks back.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/VclMenus.h"

namespace zt {

using rtl::Integer;
using rtl::String;

// One merge.
class TZtPreviouslyMenuInfo : public rtl::TObject {
 public:
  TZtPreviouslyMenuInfo() = default;
  ~TZtPreviouslyMenuInfo() override = default;

  vcl::TMenu* SourceMenu() const { return fSourceMenu; }
  void SetSourceMenu(vcl::TMenu* value) { fSourceMenu = value; }
  // The target's items as they were (owned by the target menu).
  vcl::TMenu* OldMenu() const { return fOldMenu; }
  void SetOldMenu(vcl::TMenu* value) { fOldMenu = value; }
  // "M" and a packed new GUID: 27 characters before each backup's name.
  const String& OldMenuCode() const { return fOldMenuCode; }
  void SetOldMenuCode(const String& value) { fOldMenuCode = value; }

  Integer CreatedMenuItemCount() const { return Integer(fCreatedMenuItems.size()); }
  Integer RightmostMenuItemCount() const { return Integer(fRightmostMenuItems.size()); }
  void AddCreatedMenuItem(vcl::TMenuItem* item) { fCreatedMenuItems.push_back(item); }
  void AddRightmostMenuItem(vcl::TMenuItem* item) { fRightmostMenuItems.push_back(item); }
  void DeleteCreatedMenuItem(Integer index);
  vcl::TMenuItem* GetCreatedMenuItem(Integer index) const { return fCreatedMenuItems.at(size_t(index)); }
  vcl::TMenuItem* GetRightmostMenuItem(Integer index) const { return fRightmostMenuItems.at(size_t(index)); }
  // -1 when absent.
  Integer IndexOfAddRightmostMenuItem(vcl::TMenuItem* item) const;

 private:
  vcl::TMenu* fSourceMenu = nullptr;
  std::vector<vcl::TMenuItem*> fRightmostMenuItems;
  vcl::TMenu* fOldMenu = nullptr;
  std::vector<vcl::TMenuItem*> fCreatedMenuItems;
  String fOldMenuCode;
};

class TZtMenuMerger : public rtl::TObject {
 public:
  TZtMenuMerger() = default;
  ~TZtMenuMerger() override;

  // Records and performs a merge; `owner` (required) owns the items made.
  // A merge that fails is undone before the error goes on.
  void Merge(vcl::TComponent* owner, vcl::TMenu* targetMenu, vcl::TMenu* sourceMenu);
  // Undoes the most recent merge into the menu whose root item is `items`;
  // nothing without one.
  void UnMerge(vcl::TMenuItem* items);
  // In development builds: merges left undone raise the plain exception
  // SZtMenuMergeInconsistent (the records stay).
  void UnMergeAll(vcl::TMenuItem* items);
  Integer MergeCount() const { return Integer(fPreviouslyMenusList.size()); }

 private:
  void CopyItem(vcl::TMenuItem* source, vcl::TMenuItem* target, bool marking, bool captionOnly);
  void BackUp(vcl::TMenuItem* from, vcl::TMenuItem* to, vcl::TComponent* owner, const String& code);
  void MergeLevel(vcl::TComponent* owner, vcl::TMenuItem* target, vcl::TMenuItem* source);
  vcl::TMenuItem* InsertTree(vcl::TComponent* owner, vcl::TMenuItem* source);
  void MoveRightmostToEnd();
  void Restore(vcl::TMenuItem* backup, vcl::TMenuItem* items, Integer codeLength);

  std::vector<std::unique_ptr<TZtPreviouslyMenuInfo>> fPreviouslyMenusList;
};

inline constexpr char16_t SZtMenuMergeInconsistent[] =
    u"Došlo k neočekávané nekonzistenci při mergování obsahu položek v hlavním menu v agendách.\n"
    u"Prosím, oznámte to správcovi systému aj s postupom, ktorý k tomu viedol.";

}  // namespace zt
