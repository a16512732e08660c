/*
 * Merges one menu tree into another by item name and takes it out again from a stack of records.
 * Merge pushes its record first, backs the target tree up under prefixed names and then walks both
 * trees level by level. The helpers work on the record at the top of the stack, so they may run
 * only between its push and its pop. Undoing copies the state of the created items to the source,
 * frees them and then puts the saved captions and breaks back.
 */
#include "base/lib/cmpl/uZtMenuMerger.h"

#include "base/lib/cmpl/uCtlFunc.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uVers.h"

namespace zt {

using namespace vcl;

namespace {

bool MergerRightmostCaption(const String& caption) { return !caption.empty() && caption[0] == u'>'; }

}  // namespace

// [SECTION] the merge record --------------------------------------------------------------------------

void TZtPreviouslyMenuInfo::DeleteCreatedMenuItem(Integer index) {
  // Drops the pointer only; UnMerge has already freed the item. The index must be in range, as
  // erase does not check it.
  fCreatedMenuItems.erase(fCreatedMenuItems.begin() + index);
}

Integer TZtPreviouslyMenuInfo::IndexOfAddRightmostMenuItem(TMenuItem* item) const {
  for (size_t i = 0; i < fRightmostMenuItems.size(); ++i)
    if (fRightmostMenuItems[i] == item) return Integer(i);
  return -1;
}

// [SECTION] the merger --------------------------------------------------------------------------------

TZtMenuMerger::~TZtMenuMerger() = default;

// With `marking` the copying goes back from a merged copy to its source item: the source keeps its
// caption unless the copy was recorded as rightmost, which puts the ">" in front again. Without
// it, ">Help" arrives as "Help".
void TZtMenuMerger::CopyItem(TMenuItem* source, TMenuItem* target, bool marking, bool captionOnly) {
  target->SetBreak(source->Break());
  if (marking) {
    if (!fPreviouslyMenusList.empty() && fPreviouslyMenusList.back()->IndexOfAddRightmostMenuItem(source) >= 0)
      target->SetCaption(u">" + source->Caption());
  } else {
    const String& caption = source->Caption();
    target->SetCaption(MergerRightmostCaption(caption) ? caption.substr(1) : caption);
  }
  if (captionOnly) return;
  target->SetAutoCheck(source->AutoCheck());
  target->SetChecked(source->Checked());
  target->SetDefault(source->Default());
  target->SetEnabled(source->Enabled());
  target->SetGroupIndex(source->GroupIndex());
  target->SetHelpContext(source->HelpContext());
  target->SetHint(source->Hint());
  target->SetRadioItem(source->RadioItem());
  target->SetShortCut(source->ShortCut());
  target->SetVisible(source->Visible());
  target->SetAction(source->Action());
  target->OnClick = source->OnClick;
}

// The code in front of each name keeps a backup from clashing with the original it is a copy of,
// since names must be unique within one owner.
void TZtMenuMerger::BackUp(TMenuItem* from, TMenuItem* to, TComponent* owner, const String& code) {
  for (Integer i = 0; i < from->Count(); ++i) {
    TMenuItem* item = from->Items(i);
    auto* copy = new TMenuItem(owner);
    CopyItem(item, copy, false, false);
    // An item without a name cannot be found again: its backup stays
    // unnamed (and two of them cannot clash).
    if (!item->Name().empty()) copy->SetName(code + item->Name());
    to->Add(copy);
    BackUp(item, copy, item->Owner(), code);
  }
}

// Makes and records a single item; MergeLevel attaches it and then fills in its children. It is
// recorded before its properties are copied, so UnMerge still finds it if the copying raises.
TMenuItem* TZtMenuMerger::InsertTree(TComponent* owner, TMenuItem* source) {
  TZtPreviouslyMenuInfo* record = fPreviouslyMenusList.back().get();
  auto* item = new TMenuItem(owner);
  item->SetName(source->Name());
  if (MergerRightmostCaption(source->Caption())) record->AddRightmostMenuItem(item);
  record->AddCreatedMenuItem(item);
  CopyItem(source, item, false, false);
  return item;
}

void TZtMenuMerger::MoveRightmostToEnd() {
  TZtPreviouslyMenuInfo* record = fPreviouslyMenusList.back().get();
  // Goes through the whole merge's rightmost items in the order they were recorded, each moving
  // within its own parent.
  for (Integer i = 0; i < record->RightmostMenuItemCount(); ++i) {
    TMenuItem* item = record->GetRightmostMenuItem(i);
    if (item->Parent()) item->SetMenuIndex(999);
  }
}

// With File{Open} in the target and File{Print}, Tools in the source, File becomes {Open, Print}
// and Tools is added after it. An unnamed source item never matches and is added as new.
void TZtMenuMerger::MergeLevel(TComponent* owner, TMenuItem* target, TMenuItem* source) {
  for (Integer i = 0; i < source->Count(); ++i) {
    TMenuItem* sourceItem = source->Items(i);
    TMenuItem* existing = nullptr;
    for (Integer j = 0; j < target->Count() && !existing; ++j)
      if (!sourceItem->Name().empty() && target->Items(j)->Name() == sourceItem->Name()) existing = target->Items(j);
    if (existing) {
      MergeLevel(owner, existing, sourceItem);
      CopyItem(sourceItem, existing, false, false);
    } else {
      TMenuItem* item = InsertTree(owner, sourceItem);
      target->Add(item);
      MergeLevel(owner, item, sourceItem);
    }
  }
  // Repeated after every level, because items added later would otherwise stand behind the
  // rightmost ones.
  MoveRightmostToEnd();
}

void TZtMenuMerger::Merge(TComponent* owner, TMenu* targetMenu, TMenu* sourceMenu) {
  ZT_ASSERT(owner != nullptr);
  auto record = std::make_unique<TZtPreviouslyMenuInfo>();
  record->SetOldMenuCode(u"M" + ZRLGuid::CreateNewPacked());
  auto* oldMenu = dynamic_cast<TMenu*>(targetMenu->ClassType()->NewInstance(targetMenu));
  record->SetOldMenu(oldMenu);
  record->SetSourceMenu(sourceMenu);
  // The record is on the stack before the target changes, so the handler below can undo a merge
  // that stopped half way.
  fPreviouslyMenusList.push_back(std::move(record));
  try {
    BackUp(targetMenu->Items(), oldMenu->Items(), targetMenu, fPreviouslyMenusList.back()->OldMenuCode());
    MergeLevel(owner, targetMenu->Items(), sourceMenu->Items());
  } catch (...) {
    UnMerge(targetMenu->Items());
    throw;
  }
}

void TZtMenuMerger::Restore(TMenuItem* backup, TMenuItem* items, Integer codeLength) {
  for (Integer i = 0; i < backup->Count(); ++i) {
    TMenuItem* saved = backup->Items(i);
    if (saved->Name().size() <= size_t(codeLength)) continue;
    // A backup named by the 27-character code plus "miFile" has 33 characters; cutting the first
    // 27 leaves the name to look for.
    TMenuItem* target = ZtSearchMenuItem(saved->Name().substr(size_t(codeLength)), items);
    if (!target) continue;
    CopyItem(saved, target, false, true);
    Restore(saved, target, codeLength);
  }
}

void TZtMenuMerger::UnMerge(TMenuItem* items) {
  if (fPreviouslyMenusList.empty()) return;
  TZtPreviouslyMenuInfo* record = fPreviouslyMenusList.back().get();
  // Works from the last item back: parents are recorded before their children, so no item is freed
  // while its created children are still to be visited.
  while (record->CreatedMenuItemCount() > 0) {
    const Integer last = record->CreatedMenuItemCount() - 1;
    TMenuItem* created = record->GetCreatedMenuItem(last);
    if (record->SourceMenu())
      if (TMenuItem* original = ZtSearchMenuItem(created->Name(), record->SourceMenu()->Items()))
        CopyItem(created, original, true, false);
    rtl::FreeObject(created);
    record->DeleteCreatedMenuItem(last);
  }
  if (record->OldMenu()) Restore(record->OldMenu()->Items(), items, Integer(record->OldMenuCode().size()));
  fPreviouslyMenusList.pop_back();
}

void TZtMenuMerger::UnMergeAll(TMenuItem*) {
  if (ZtBuildKind() != 0) return;
  if (!fPreviouslyMenusList.empty()) throw rtl::Exception(SZtMenuMergeInconsistent);
}

}  // namespace zt
