/*
 * Pairs the items of a combo box with stored values, keeps a bound field and the shown choice in
 * step, and paints the box and its dropped list under a custom style. Both lists report what
 * changed before their OnChange fires, so the index pairs are mended before the field is shown
 * again. A record reaches the box through LinkDataChange, DataChange and SetComboText; the user's
 * change goes back through Change or Click and UpdateData. Changes made by the user ask the link
 * for edit mode first. The hook takes over the list window's procedure and draws its scroll bar
 * itself.
 */
#include "zt/zcl/uZCLComboBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxColorNames.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zcl/uZtDataLinkChoice.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

using namespace vcl;

// [SECTION] construction, values ----------------------------------------------------------------

// A list of the box (its items or its values) that tells the box what each
// change did before it reports the change, so that every item keeps its
// value however either list is changed. It never sorts itself: a sorted
// box sorts its items (Sort and CustomSort move whole entries with what
// they are paired with).
class TZCLComboList : public rtl::TStringList {
 public:
  // `items` is true for the item list and false for the values list. It goes back to the box with
  // each report, so that ListChanged and ListRearranged can serve both lists.
  TZCLComboList(TZCLCustComboBox* box, bool items) : fBox(box), fIsItems(items) {}
  // From here on the list can still be changed or freed, but it reaches no box: Tell and Rearrange
  // test fBox before they call it.
  void Detach() { fBox = nullptr; }
  TZCLCustComboBox* Box() const { return fBox; }

  // The entry is removed before the box is told, so the box sees a count that is already one
  // lower. ListChanged relies on that order when it works out the former count as Count() + 1.
  void Delete(Integer index) override {
    Bracket([&] {
      TStringList::Delete(index);
      Tell(TZCLCustComboBox::TListChange::Deleted, index, 0);
    });
  }
  // An empty list returns at once, which spares the box a report and an OnChange for nothing.
  void Clear() override {
    if (Count() == 0) return;
    Bracket([&] {
      TStringList::Clear();
      Tell(TZCLCustComboBox::TListChange::Cleared, 0, 0);
    });
  }
  void Exchange(Integer index1, Integer index2) override {
    Bracket([&] {
      TStringList::Exchange(index1, index2);
      Tell(TZCLCustComboBox::TListChange::Exchanged, index1, index2);
    });
  }
  // The box repeats the move on its pair arrays by taking the entry out and then inserting it at
  // newIndex, so newIndex counts places in the list without the moved entry.
  void Move(Integer curIndex, Integer newIndex) override {
    if (curIndex == newIndex) return;
    Bracket([&] {
      TStringList::Move(curIndex, newIndex);
      Tell(TZCLCustComboBox::TListChange::Moved, curIndex, newIndex);
    });
  }
  // The whole assignment sits in one update, so OnChange comes once, after the last entry. Assign
  // itself reports nothing to the box; the reports come from the overrides that the inherited work
  // reaches.
  void Assign(rtl::TStrings* source) override {
    if (source == this) return;
    Bracket([&] {
      TStringList::Assign(source);
      // Another list's Sorted came over with its entries: this one stays
      // in the box's hands.
      if (Sorted()) TStringList::SetSorted(false);
    });
  }
  // Ignored, because a list that sorted itself would move entries without a report and the items
  // would lose their values. Assign calls the base version by name for the same reason, to switch
  // the flag off again.
  void SetSorted(bool) override {}
  // CompareStrings gives the order, and entries that compare equal keep their places. A second
  // Sort of a sorted list therefore finds nothing to move and raises no OnChange.
  void Sort() override {
    if (Count() < 2) return;
    Rearrange(StableOrder([this](Integer a, Integer b) { return CompareStrings(Get(a), Get(b)) < 0; }));
  }
  void CustomSort(rtl::TStringListSortCompare compare) override {
    if (Count() < 2 || !compare) return;
    Rearrange(StableOrder([this, compare](Integer a, Integer b) { return compare(this, a, b) < 0; }));
  }

  // Entry i becomes the entry that was at order[i], with whatever it was
  // paired with: one change.
  void Rearrange(const std::vector<Integer>& order) {
    // An order that leaves the entries where they are ends here. SettlePairs asks for a sort after
    // changes to either list, so without this test a sorted box would be emptied and filled again
    // each time. An order of the wrong length is ignored too.
    bool moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != Integer(i);
    if (!moved || Integer(order.size()) != Count()) return;
    // Texts and objects are copied out first, since the Clear below would take them away. With the
    // entries c, a, b and the order {1, 2, 0} the copies read a, b, c.
    std::vector<String> texts;
    std::vector<rtl::TObject*> objects;
    for (const Integer from : order) {
      texts.push_back(Get(from));
      objects.push_back(GetObject(from));
    }
    Bracket([&] {
      // AddObject below ends in InsertItem, which would report new entries one by one and give
      // them new values. While fQuiet is set Tell says nothing, and the box gets the single
      // ListRearranged instead. The flag must fall on a failure as well, or later changes would go
      // unreported.
      fQuiet = true;
      try {
        TStringList::Clear();
        for (size_t i = 0; i < texts.size(); ++i) TStringList::AddObject(texts[i], objects[i]);
      } catch (...) {
        fQuiet = false;
        throw;
      }
      fQuiet = false;
      if (fBox) fBox->ListRearranged(fIsItems, order);
    });
  }

  // Gives for each new place the old index of the entry that belongs there: the entries b, a yield
  // {1, 0}. `less` is handed old indices, not texts, and must not change the list while the sort
  // runs.
  template <class Less>
  std::vector<Integer> StableOrder(Less less) {
    std::vector<Integer> order(static_cast<size_t>(Count()));
    for (Integer i = 0; i < Count(); ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), less);
    return order;
  }

 protected:
  // New entries pass through here, those that Rearrange adds back included. The entry is already
  // in the list when the box hears of it, so the former count is Count() - 1.
  void InsertItem(Integer index, const String& s, rtl::TObject* object) override {
    Bracket([&] {
      TStringList::InsertItem(index, s, object);
      Tell(TZCLCustComboBox::TListChange::Inserted, index, 0);
    });
  }

 private:
  // The change and its word to the box inside one update: the box hears
  // of the change (OnChange) only after it knows what it was.
  template <class F>
  void Bracket(F&& change) {
    // EndUpdate must run on a failure too, or the list would stay in its update and never raise
    // OnChange again. Brackets may nest: only the outermost EndUpdate lets OnChange out.
    BeginUpdate();
    try {
      change();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  // Silent after Detach and during Rearrange. The meaning of `a` and `b` depends on the change:
  // one index and 0, two exchanged indices, or the old and the new place.
  void Tell(TZCLCustComboBox::TListChange change, Integer a, Integer b) {
    if (fBox && !fQuiet) fBox->ListChanged(fIsItems, change, a, b);
  }

  // Not owned; null once the box has called Detach.
  TZCLCustComboBox* fBox;
  bool fIsItems;
  // Set only while Rearrange fills the list again.
  bool fQuiet = false;
};

// The values list: streamed as the values of the items in the order they
// are written (see StreamedValues).
class TZCLComboValueList final : public TZCLComboList {
 public:
  // A type of its own, so that the property definer registered for it in InitializeZCLComboBox
  // covers the values and leaves the item list to the platform's streaming.
  explicit TZCLComboValueList(TZCLCustComboBox* box) : TZCLComboList(box, false) {}
};

namespace {

// Letters compared ignoring their case, every letter as the platform combo
// box's search takes it ("ž" as "Ž"); accents count.
bool SameLetters(StringView a, StringView b) {
  // Equal length is asked for as well, so that a caret position counted in one text also holds in
  // the other. FollowCompletion depends on this when it swaps the typed text for the listed one.
  return a.size() == b.size() && rtl::AnsiUpperCase(a) == rtl::AnsiUpperCase(b);
}

// Streams the values as one list property named Strings, written only when there is a value. The
// writer asks the box for the values in the order of the items shown, because that is the order in
// which the reader pairs them again.
void DefineComboValues(TZCLComboValueList* list, TPropertyFiler& filer) {
  filer.DefineProperty(
      u"Strings",
      [list](rtl::TReader& reader) {
        // All lines are read before the list is touched, so a stream that fails half way leaves
        // the old values in place.
        std::vector<String> lines;
        reader.ReadListBegin();
        while (!reader.EndOfList()) lines.push_back(reader.ReadString());
        reader.ReadListEnd();
        // One update around clearing and adding makes the box settle its pairs and show its field
        // once. Each line added goes to the first item still without a value, which pairs line and
        // item by position.
        list->BeginUpdate();
        try {
          list->Clear();
          for (const String& line : lines) list->Add(line);
        } catch (...) {
          list->EndUpdate();
          throw;
        }
        list->EndUpdate();
      },
      [list](rtl::TWriter& writer) {
        const std::vector<String> lines = list->Box() ? list->Box()->StreamedValues() : list->ToStringArray();
        writer.WriteListBegin();
        for (const String& line : lines) writer.WriteString(line);
        writer.WriteListEnd();
      },
      list->Count() > 0);
}

}  // namespace

// The values list comes first, because reports about items look into it for a free value. The
// OnChange handlers are attached only when both lists exist, as they touch both. Colour and tab
// stop are noted as the program's own, to be put back when a read-only look ends.
TZCLCustComboBox::TZCLCustComboBox(TComponent* owner) : TCustomComboBox(owner) {
  fControlStyle.Include(csReplicatable);
  fValues = new TZCLComboValueList(this);
  fItemList = new TZCLComboList(this, true);
  ReplaceItemList(fItemList);
  fValues->SetOnChange(rtl::MethodOf<&TZCLCustComboBox::ValuesChanged>(this));
  fItemList->SetOnChange(rtl::MethodOf<&TZCLCustComboBox::ItemsChanged>(this));
  fBaseColor = Color();
  fBaseTabStop = TabStop();
  SetStyle(csDropDown);
  fOrigComboBoxStyle = csDropDown;
}

// Both lists are detached before anything is freed, since clearing a dying list would otherwise
// report to a box that is already half gone.
TZCLCustComboBox::~TZCLCustComboBox() {
  // The platform frees the item list after this part is gone.
  fItemList->Detach();
  fItemList->SetOnChange(nullptr);
  fValues->Detach();
  rtl::FreeObject(fValues);
  fValues = nullptr;
  delete fDataLink;
  fDataLink = nullptr;
}

rtl::TStrings* TZCLCustComboBox::Values() const { return fValues; }

// A single value is enough to switch the whole box over: the field then holds values, and item
// texts are only what the user sees.
bool TZCLCustComboBox::EnableValues() const { return fValues->Count() > 0; }

void TZCLCustComboBox::SetValues(rtl::TStrings* value) { fValues->Assign(value); }

// The sort that SettlePairs starts raises OnChange again; fSortingPairs ends that second round
// here. Afterwards the field is shown anew, because its value may now belong to another item or to
// none.
void TZCLCustComboBox::ValuesChanged(rtl::TObject*) {
  if (fSortingPairs) return;
  SettlePairs();
  if (EnableValues() && Bound()) DataChange();
}

void TZCLCustComboBox::ItemsChanged(rtl::TObject*) {
  if (fSortingPairs) return;
  SettlePairs();
  // An item that came or went with a value may be the one the field names.
  if (EnableValues() && Bound()) DataChange();
}

// Unlike ItemsChanged this shows the field again without values too, since the item with the
// field's text may have come or gone. An unbound box is emptied by it at run time, unless its list
// is down.
void TZCLCustComboBox::SetItems(rtl::TStrings* value) {
  TCustomComboBox::SetItems(value);
  DataChange();
}

// Gives -1 for an index outside the items, for an item without a value (its slot of -1 passes the
// last test as it is) and for a slot that lies past the end of the values.
Integer TZCLCustComboBox::ItemValueIndex(Integer index) const {
  if (index < 0 || size_t(index) >= fItemSlot.size()) return -1;
  const Integer slot = fItemSlot[size_t(index)];
  return slot < fValues->Count() ? slot : -1;
}

String TZCLCustComboBox::ItemValue(Integer index) const {
  const Integer slot = ItemValueIndex(index);
  return slot >= 0 ? fValues->Strings(slot) : String();
}

// The comparison is exact, letter case included. When several items have equal values, the first
// one in the order shown wins; -1 means that no item has the value.
Integer TZCLCustComboBox::IndexOfValue(StringView value) const {
  const Integer n = Items()->Count();
  for (Integer i = 0; i < n; ++i) {
    const Integer slot = ItemValueIndex(i);
    if (slot >= 0 && fValues->Strings(slot) == value) return i;
  }
  return -1;
}

// Items A, B, C where A has x, C has y and B has none give x, "", y. Blank lines at the end are
// dropped only while there are more lines than values: if A alone has a value, three lines shrink
// to one. A real empty value at the end is thus kept as long as the counts agree.
std::vector<String> TZCLCustComboBox::StreamedValues() const {
  // The items are written as they are shown and read back in that order:
  // each one's value in its place ("" for one without), then the values
  // no item has, in their order.
  std::vector<String> lines;
  const Integer n = Items()->Count();
  std::vector<bool> used(size_t(fValues->Count()), false);
  for (Integer i = 0; i < n; ++i) {
    const Integer slot = ItemValueIndex(i);
    if (slot >= 0) used[size_t(slot)] = true;
    lines.push_back(slot >= 0 ? fValues->Strings(slot) : String());
  }
  // Values without an item follow after the items' lines, so that saving a form does not lose
  // them.
  for (Integer j = 0; j < fValues->Count(); ++j)
    if (!used[size_t(j)]) lines.push_back(fValues->Strings(j));
  while (!lines.empty() && Integer(lines.size()) > fValues->Count() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The lowest value index that no item uses, or -1. With three values of which 0 and 2 are taken,
// it gives 1. A newly inserted item receives this value.
Integer TZCLCustComboBox::FreeValueIndex() const {
  const Integer count = fValues->Count();
  if (count == 0) return -1;
  std::vector<bool> used(size_t(count), false);
  for (const Integer slot : fItemSlot)
    if (slot >= 0 && slot < count) used[size_t(slot)] = true;
  for (Integer j = 0; j < count; ++j)
    if (!used[size_t(j)]) return j;
  return -1;
}

// Called by the lists inside their update, after the change and before OnChange. It keeps
// fItemSlot (the value index of an item, -1 for none) and fItemRank (its place in the program's
// order) parallel to the items. The ranks stay the numbers 0 to n - 1 without gaps or repeats, so
// an insertion opens a gap and a deletion closes one.
void TZCLCustComboBox::ListChanged(bool items, TListChange change, Integer a, Integer b) {
  // `to` counts after the removal: {7, 8, 9} moved from 0 to 2 becomes {8, 9, 7}.
  auto moveEntry = [](std::vector<Integer>& v, Integer from, Integer to) {
    const Integer x = v[size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, x);
  };
  if (items) {
    // The count the pairs had before the change.
    const Integer count = Items()->Count();
    ResyncPairs(change == TListChange::Inserted ? count - 1 : change == TListChange::Deleted ? count + 1 : count);
    // The chosen index is read and set through the platform class. The item chosen before should
    // stay chosen although its index shifts, and the base call keeps OnValueChanged from firing
    // for such a shift.
    const Integer chosen = TCustomComboBox::ItemIndex();
    Integer nowChosen = chosen;
    switch (change) {
      case TListChange::Inserted: {
        // Added at the end: last in the program's order; put before an
        // item: just before that one.
        Integer rank = Integer(fItemRank.size());
        // In a sorted box the ranks differ from the places shown. With ranks {1, 0}, an item put
        // at 0 takes rank 1, the old rank 1 becomes 2, and the result is {1, 2, 0}.
        if (size_t(a) < fItemRank.size()) {
          rank = fItemRank[size_t(a)];
          for (Integer& r : fItemRank)
            if (r >= rank) ++r;
        }
        fItemRank.insert(fItemRank.begin() + a, rank);
        // The new item takes the first unused value, if there is one. Together with the Inserted
        // case for values below, this lets a program fill either list first.
        fItemSlot.insert(fItemSlot.begin() + a, FreeValueIndex());
        if (chosen >= a) ++nowChosen;
        break;
      }
      case TListChange::Deleted: {
        // The item's value stays in the values list without an owner, and the next item inserted
        // may pick it up through FreeValueIndex.
        const Integer rank = fItemRank[size_t(a)];
        fItemRank.erase(fItemRank.begin() + a);
        fItemSlot.erase(fItemSlot.begin() + a);
        for (Integer& r : fItemRank)
          if (r > rank) --r;
        if (chosen == a) nowChosen = -1;
        else if (chosen > a) --nowChosen;
        break;
      }
      case TListChange::Cleared:
        fItemRank.clear();
        fItemSlot.clear();
        nowChosen = -1;
        break;
      case TListChange::Exchanged:
        std::swap(fItemRank[size_t(a)], fItemRank[size_t(b)]);
        std::swap(fItemSlot[size_t(a)], fItemSlot[size_t(b)]);
        if (chosen == a) nowChosen = b;
        else if (chosen == b) nowChosen = a;
        break;
      // With item 2 chosen, a move from 0 to 3 takes an entry away from before it, so the choice
      // becomes 1. Items outside the span between the two places keep their index.
      case TListChange::Moved:
        moveEntry(fItemRank, a, b);
        moveEntry(fItemSlot, a, b);
        if (chosen == a) nowChosen = b;
        else if (a < chosen && chosen <= b) --nowChosen;
        else if (b <= chosen && chosen < a) ++nowChosen;
        break;
    }
    if (nowChosen != chosen) TCustomComboBox::SetItemIndex(nowChosen);
    return;
  }
  // For a change of the values only the contents of fItemSlot are renumbered. The items have not
  // moved, so their ranks and the chosen index stay.
  ResyncPairs(Items()->Count());
  switch (change) {
    case TListChange::Inserted: {
      // The old slots are shifted before the new value is given out; in the other order the slot
      // just set to `a` would be shifted along with them.
      for (Integer& slot : fItemSlot)
        if (slot >= a) ++slot;
      // The new value goes to the first item without one, in the order the
      // program gave the items.
      Integer waiting = -1;
      for (size_t i = 0; i < fItemSlot.size(); ++i)
        if (fItemSlot[i] < 0 && (waiting < 0 || fItemRank[i] < fItemRank[size_t(waiting)])) waiting = Integer(i);
      // Example: the program added b and then a, and the sorted box shows a, b with ranks {1, 0}.
      // The first value added goes to b, shown second but given first.
      if (waiting >= 0) fItemSlot[size_t(waiting)] = a;
      break;
    }
    case TListChange::Deleted:
      // An item whose value is deleted is left without one. It does not take over an unused value;
      // only a value inserted later can fill the gap.
      for (Integer& slot : fItemSlot) {
        if (slot == a) slot = -1;
        else if (slot > a) --slot;
      }
      break;
    case TListChange::Cleared:
      std::fill(fItemSlot.begin(), fItemSlot.end(), -1);
      break;
    case TListChange::Exchanged:
      for (Integer& slot : fItemSlot) {
        if (slot == a) slot = b;
        else if (slot == b) slot = a;
      }
      break;
    case TListChange::Moved:
      // The slots hold value indices, so here the numbers are mapped and not the places. For a
      // move from 0 to 2, slot 0 becomes 2, 1 becomes 0 and 2 becomes 1.
      for (Integer& slot : fItemSlot) {
        if (slot == a) slot = b;
        else if (a < slot && slot <= b) --slot;
        else if (b <= slot && slot < a) ++slot;
      }
      break;
  }
}

// `count` is the number of items before the reported change, because the caller applies that
// change to the arrays afterwards.
void TZCLCustComboBox::ResyncPairs(Integer count) {
  // Only after a change that failed half way: item i takes value i.
  if (Integer(fItemSlot.size()) == count && Integer(fItemRank.size()) == count) return;
  fItemSlot.clear();
  fItemRank.clear();
  for (Integer i = 0; i < count; ++i) {
    fItemSlot.push_back(i < fValues->Count() ? i : -1);
    fItemRank.push_back(i);
  }
}

// order[i] is the old index of the entry now at i. Item arrays are indexed by item, so they are
// gathered in that order. Slots contain value indices, so a change of the values needs the
// inverse: for {2, 0, 1} placeOf is {1, 2, 0}, and a slot of 2 becomes 0.
void TZCLCustComboBox::ListRearranged(bool items, const std::vector<Integer>& order) {
  ResyncPairs(items ? Integer(order.size()) : Items()->Count());
  if (items) {
    const Integer chosen = TCustomComboBox::ItemIndex();
    std::vector<Integer> ranks, slots;
    for (const Integer from : order) {
      ranks.push_back(fItemRank[size_t(from)]);
      slots.push_back(fItemSlot[size_t(from)]);
    }
    fItemRank = std::move(ranks);
    fItemSlot = std::move(slots);
    if (chosen >= 0) {
      // The chosen item is found again by its old index: with the order {2, 0, 1}, a choice of 0
      // is now at 1.
      const Integer at = Integer(std::find(order.begin(), order.end(), chosen) - order.begin());
      TCustomComboBox::SetItemIndex(at);
    }
    return;
  }
  std::vector<Integer> placeOf(order.size(), -1);
  for (size_t k = 0; k < order.size(); ++k) placeOf[size_t(order[k])] = Integer(k);
  for (Integer& slot : fItemSlot)
    if (slot >= 0 && size_t(slot) < placeOf.size()) slot = placeOf[size_t(slot)];
}

void TZCLCustComboBox::SortItems() { SortPairs(); }

void TZCLCustComboBox::KeepItemsSorted(bool) {
  // The item list never sorts itself: the box keeps its items sorted, each
  // with its value.
  SettlePairs();
}

// Ends a change to either list. Only a sorted box can have ranks that differ from the places
// shown; once it is no longer sorted, the order in view becomes the program's order for good.
void TZCLCustComboBox::SettlePairs() {
  if (Sorted()) {
    SortPairs();
  } else {
    // Unsorted, the order shown is the program's.
    for (size_t i = 0; i < fItemRank.size(); ++i) fItemRank[i] = Integer(i);
  }
}

// fItemList->Sort reports through ListRearranged, which takes the pairs along, and then raises
// OnChange. The flag makes both change handlers return at once, so the field is not shown in the
// middle of a sort. It is cleared on a failure too, or the box would ignore later changes.
void TZCLCustComboBox::SortPairs() {
  if (fSortingPairs) return;
  fSortingPairs = true;
  try {
    fItemList->Sort();
  } catch (...) {
    fSortingPairs = false;
    throw;
  }
  fSortingPairs = false;
  Invalidate();
}

// [SECTION] data link ---------------------------------------------------------------------------

void TZCLCustComboBox::EnsureDataLink() {
  // The link is made when DataField or DataSource is first set. Until then fDataLink is null, and
  // code that does not ask Bound() first has to allow for that.
  if (fDataLink) return;
  fDataLink = new TZtFieldDataLink;
  fDataLink->SetControl(this);
  fDataLink->OnDataChange = rtl::MethodOf<&TZCLCustComboBox::LinkDataChange>(this);
  fDataLink->OnUpdateData = rtl::MethodOf<&TZCLCustComboBox::LinkUpdateData>(this);
  fDataLink->OnEditingChange = rtl::MethodOf<&TZCLCustComboBox::LinkEditingChange>(this);
}

// Much of the code below uses fDataLink straight after a true answer, so true must imply that
// there is a link.
bool TZCLCustComboBox::Bound() const { return TComponentHelper::DataLinkUsable(fDataLink); }

String TZCLCustComboBox::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

// The name is set first, because the three calls after it read the field that the link now stands
// for: its protection, whether it can be modified and how much text it holds.
void TZCLCustComboBox::SetDataField(StringView value) {
  EnsureDataLink();
  fDataLink->SetFieldName(value);
  FollowProtection();
  SetEditReadOnly();
  UpdateTextCapacity();
}

TDataSource* TZCLCustComboBox::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

// The free notification follows the source: the previous one is let go unless it is set again, and
// the new one is asked to tell. Notification relies on this to clear the link before a destroyed
// source could be used.
void TZCLCustComboBox::SetDataSource(TDataSource* value) {
  EnsureDataLink();
  if (TDataSource* previous = fDataLink->DataSource(); previous && previous != value)
    previous->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  FollowProtection();
  SetEditReadOnly();
  UpdateTextCapacity();
}

// Protection comes before DataChange, which decides by it whether the field's text or the
// protected text is shown, and in which style.
void TZCLCustComboBox::LinkDataChange(rtl::TObject*) {
  FollowProtection();
  SetEditReadOnly();
  UpdateTextCapacity();
  DataChange();
}

// A capacity of 0 sets no limit; SelectItem tests the length only when the capacity is above 0.
void TZCLCustComboBox::UpdateTextCapacity() {
  // With values the field holds a value, not the text shown.
  TField* field = Bound() && !EnableValues() ? fDataLink->Field() : nullptr;
  SetTextCapacity(field ? TComponentHelper::FieldTextCapacity(field) : 0);
}

// fHiddenApplied is what SetReadOnly last found. Comparing with it keeps the whole read-only work,
// with its colour, tab stop and focus, from running on each record shown.
void TZCLCustComboBox::FollowProtection() {
  const bool hidden = !TComponentHelper::DataLinkAccessible(fDataLink);
  if (hidden == fHiddenApplied) return;
  ReapplyReadOnly();
}

TField* TZCLCustComboBox::Field() const { return Bound() ? fDataLink->Field() : nullptr; }

bool TZCLCustComboBox::GetDataLinkEnabled() { return TComponentHelper::DataLinkEnabled(fDataLink); }
void TZCLCustComboBox::SetDataLinkEnabled(bool value) { TComponentHelper::SetDataLinkEnabled(fDataLink, value); }

void TZCLCustComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) SetDataSource(nullptr);
}

void TZCLCustComboBox::ChangeName(StringView newName) {
  // Asked before the inherited call, while the component still has its former name.
  const bool followName = TComponentHelper::IsDefaultCaption(this, fDataLink, Text());
  TCustomComboBox::ChangeName(newName);
  if (followName) SetText(newName);
}

// ReadOnly stands before DataField and DataSource among the published properties, so it can be
// read from a form while there is no link yet. The link receives the state here.
void TZCLCustComboBox::Loaded() {
  TCustomComboBox::Loaded();
  TComponentHelper::SetDataLinkReadOnly(fDataLink, fReadOnly);
}

// The text the field should get. Without values an edit style gives what stands in the edit, and a
// list style the chosen item's text. With values it is the chosen item's value. Without a chosen
// item, the cases other than plain edit text give "".
String TZCLCustComboBox::GetComboText() {
  const TComboBoxStyle style = Style();
  if ((style == csDropDown || style == csSimple) && !EnableValues()) return Text();
  const Integer i = ItemIndex();
  if (i < 0) return String();
  return EnableValues() ? ItemValue(i) : Items()->Strings(i);
}

// Tells whether the display already stands for `value`, which lets SetComboText leave the caret
// and selection alone.
bool TZCLCustComboBox::Shows(StringView value) {
  const TComboBoxStyle style = Style();
  const Integer i = ItemIndex();
  // A list style shows a value that is none of its items as its text.
  if (style != csDropDown && style != csSimple) return i >= 0 ? value == GetComboText() : Text() == value;
  if (!EnableValues()) return Text() == value;
  // With values an item counts only when its value and the text in the edit both agree. The user
  // may have typed over the text while the item was still chosen.
  if (i >= 0 && i < Items()->Count()) return ItemValue(i) == value && Text() == Items()->Strings(i);
  return Text() == value;
}

// List and simple styles look for an item first, and finding one ends the work. A simple box
// without a match and a drop-down box go on to the second part, which sets the text itself.
// `force` skips both the shortcut and the first search, so the protected text is not matched in a
// list style.
void TZCLCustComboBox::SetComboText(StringView value, bool force) {
  // Nothing to do only while what is shown stands for the value: a box with
  // values whose edit shows a text that is no item (the last record's
  // value, or a text typed and taken back) shows the value again.
  if (!force && !fRestoringText && Shows(value)) return;
  const TComboBoxStyle style = Style();
  if (style != csDropDown) {
    const bool redraw = style != csSimple && HandleAllocated();
    // Drawing is held back so that the step through "no item" is not seen. Both ways out have to
    // switch it on again, or the box would stay frozen.
    if (redraw) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
    Integer i = -1;
    try {
      if (!force && !value.empty()) i = EnableValues() ? IndexOfValue(value) : Items()->IndexOf(String(value));
      if (i >= Items()->Count()) i = -1;
      SetItemIndex(i);
    } catch (...) {
      if (redraw) {
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
        Invalidate();
      }
      throw;
    }
    // A list style whose value is none of its items (written by a
    // program, an import or an older list) shows the value as it stands,
    // as the edit would: never an empty box over a value.
    if (i < 0 && style != csSimple) SetTextSilently(value);
    if (redraw) {
      SendMessage(Handle(), WM_SETREDRAW, 1, 0);
      Invalidate();
    }
    if (i >= 0) return;
  }
  // A csDropDown box with values shows the value as it stands, not the text of the item that has
  // it. TypedValue knows this case and gives the same value back.
  if (style == csDropDown || style == csSimple) {
    SetText(value);
    Integer i = value.empty() ? -1 : Items()->IndexOf(String(value));
    // With values, an item whose text is the value stands for it only when
    // the value is also its own: the item "1" whose value is "2" does not
    // stand for the value "1".
    if (i >= 0 && EnableValues() && ItemValue(i) != value) i = -1;
    SetItemIndex(i);
  }
}

// While the list is down nothing is shown anew, so that a change in the data does not disturb the
// user's choice. For a bound field the protection decides between its text and the protected text;
// an unbound box is emptied at run time and shows its name or its chosen item at design time.
void TZCLCustComboBox::DataChange() {
  if (Style() != csSimple && DroppedDown()) return;
  if (Bound() && fDataLink->Field()) {
    if (TComponentHelper::DataLinkAccessible(fDataLink)) {
      if (Style() != fOrigComboBoxStyle) SetStyle(fOrigComboBoxStyle);
      SetComboText(fDataLink->Field()->Text(), false);
    } else {
      if (Style() == csDropDownList) {
        // The style changes only for as long as the field is hidden. The flag keeps SetStyle from
        // noting csDropDown as the program's style, so fOrigComboBoxStyle can bring the list style
        // back with the first accessible record.
        fDataProtectionChangingStyle = true;
        try {
          SetStyle(csDropDown);
        } catch (...) {
          fDataProtectionChangingStyle = false;
          throw;
        }
        fDataProtectionChangingStyle = false;
      }
      SetComboText(SZCLComboBoxProtectedText, true);
    }
    return;
  }
  if (Style() != fOrigComboBoxStyle) SetStyle(fOrigComboBoxStyle);
  if (!ComponentState().Contains(csDesigning)) {
    SetComboText(u"", false);
  } else if (ItemIndex() < 0) {
    SetText(Name());
  } else {
    SetComboText(EnableValues() ? ItemValue(ItemIndex()) : Items()->Strings(ItemIndex()), false);
  }
}

// Text typed into a box with values has to be turned into a value first. In the other cases the
// chosen item is checked before writing, so an item without a value raises an error and the field
// keeps what it had.
void TZCLCustComboBox::UpdateData() {
  if (!Bound() || !fDataLink->Field()) return;
  const TComboBoxStyle style = Style();
  const bool typed = (style == csDropDown || style == csSimple) && EnableValues() && ItemIndex() < 0;
  if (!typed) CheckItemValue(ItemIndex());
  fDataLink->Field()->SetText(typed ? TypedValue() : GetComboText());
}

// Passes when the box has no values, when no item is meant and when the item has its value.
// Otherwise the error names the item and the field. CanSelect uses it before a choice, UpdateData
// before writing.
void TZCLCustComboBox::CheckItemValue(Integer index) {
  if (!EnableValues() || index < 0 || index >= Items()->Count() || ItemValueIndex(index) >= 0) return;
  TField* field = Bound() ? fDataLink->Field() : nullptr;
  throw rtl::Exception(rtl::Format(SZCLComboBoxItemWithoutValue,
                                   {Items()->Strings(index), field ? field->DisplayName() : String()}));
}

// The order of the tests matters. Let item "1" have the value "2". Typed anew, "1" gives "2",
// because item texts come before values. If the field already holds "1" and the box shows it, "1"
// comes back unchanged. A text that names neither an item with a value nor a value raises an
// error.
String TZCLCustComboBox::TypedValue() {
  const String text = Text();
  if (text.empty()) return String();
  // The field's own value shown as it stands is that value, whatever item
  // has it as its text.
  if (TField* field = fDataLink->Field(); field && !field->IsNull() && field->Text() == text) return text;
  for (Integer i = 0; i < Items()->Count(); ++i)
    if (ItemValueIndex(i) >= 0 && rtl::AnsiSameText(Items()->Strings(i), text)) return ItemValue(i);
  // A value shown as it stands (a field's value that names no item).
  if (fValues->IndexOf(text) >= 0) return text;
  throw rtl::Exception(rtl::Format(SZCLComboBoxNotAnItem, {text}));
}

void TZCLCustComboBox::EditingChange() { SetEditReadOnly(); }

// Works only once the edit has a window; an earlier request is kept in fReadOnly and applied by
// CreateWnd.
void TZCLCustComboBox::SetEditReadOnly() {
  if (!Edit() || !Edit()->HandleAllocated() || (Style() != csDropDown && Style() != csSimple)) return;
  // Typing asks the link into edit mode (CanModifyText); a field that
  // cannot be modified at all makes the edit read-only.
  const bool readOnly = fReadOnly || (Bound() && !fDataLink->CanModify());
  Edit()->Perform(EM_SETREADONLY, readOnly ? 1 : 0);
}

void TZCLCustComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  // A newly made edit starts out writable, so the state is sent again whenever the windows are
  // made.
  SetEditReadOnly();
}

// [SECTION] read-only state ---------------------------------------------------------------------

bool TZCLCustComboBox::ReadOnly() const { return TComponentHelper::DataLinkReadOnly(fDataLink, fReadOnly); }

// The request and the effect are kept apart: asked for false over a hidden field, fBaseReadOnly is
// false and fReadOnly true. When the protection goes, FollowProtection has the request applied
// again and the box becomes writable.
void TZCLCustComboBox::SetReadOnly(bool value) {
  fBaseReadOnly = value;
  fHiddenApplied = !TComponentHelper::DataLinkAccessible(fDataLink);
  fReadOnly = value || fHiddenApplied;
  SetEditReadOnly();
  // The read-only look over the program's own colour (or its parent's) and
  // tab stop, which stay.
  const bool parentColor = ParentColor();
  // Whether the colour came from the parent must be noted before SetColor below, because setting a
  // colour ends ParentColor. It is noted only when the look begins; during the look the answer
  // would describe the look itself.
  if (fReadOnly && !fReadOnlyLook) {
    fReadOnlyLook = true;
    fBaseParentColor = parentColor;
  } else if (fReadOnlyLook && parentColor) {
    fBaseParentColor = true;  // asked for while the look was on
  }
  TCustomComboBox::SetColor(fReadOnly ? cl3DLight : fBaseColor);
  // Comes after SetColor, which would otherwise end the parent's colour again.
  if (!fReadOnly && fReadOnlyLook) {
    fReadOnlyLook = false;
    if (fBaseParentColor) SetParentColor(true);
  }
  TCustomComboBox::SetTabStop(fBaseTabStop && !fReadOnly);
  TComponentHelper::ApplyDataLinkReadOnly(this, fDataLink, fReadOnly);
  const bool enabled = fBaseEnabled && !fReadOnly;
  // The focus moves on first, since a disabled window that still held it would leave the keyboard
  // without a target.
  if (!enabled) FocusNextBeforeDisabling(this);
  TCustomComboBox::SetEnabled(enabled);
}

// The request is remembered even when read-only keeps the box disabled, so a later
// SetReadOnly(false) can enable it.
void TZCLCustComboBox::SetEnabled(bool value) {
  fBaseEnabled = value;
  if (!(value && !fReadOnly)) FocusNextBeforeDisabling(this);
  TCustomComboBox::SetEnabled(value && !fReadOnly);
}

// A colour set by the program ends following the parent, also while the read-only look is on. In
// that case it shows only when the box becomes writable.
void TZCLCustComboBox::SetColor(TColor value) {
  fBaseColor = value;
  fBaseParentColor = false;
  TCustomComboBox::SetColor(fReadOnly ? cl3DLight : value);
}

void TZCLCustComboBox::SetTabStop(bool value) {
  fBaseTabStop = value;
  TCustomComboBox::SetTabStop(value && !fReadOnly);
}

// A link whose data source is fixed refuses csSimple with an error, before the style has changed.
void TZCLCustComboBox::SetStyle(TComboBoxStyle value) {
  if (value == csSimple && Bound() && fDataLink->DataSourceFixed())
    throw rtl::Exception(String(SZCLComboBoxInCtrlGrid));
  TCustomComboBox::SetStyle(value);
  if (!fDataProtectionChangingStyle) fOrigComboBoxStyle = value;
}

// [SECTION] user changes ------------------------------------------------------------------------

void TZCLCustComboBox::DoValueChanged() {
  if (OnValueChanged) OnValueChanged(this);
}

// OnValueChanged fires even when the index stays the same, and also when SetComboText shows a
// record. A handler cannot take it as a sign of a user's change.
void TZCLCustComboBox::SetItemIndex(Integer value) {
  TCustomComboBox::SetItemIndex(value);
  DoValueChanged();
}

// The record is asked first, and only an accepted change goes on to the handlers and marks the
// link modified. On a refusal fRestoringText does two things: SetComboText shows the value without
// its shortcut, and a Change raised by restoring does not start another restore.
void TZCLCustComboBox::Change() {
  const bool bound = Bound();
  if (bound && !fRestoringText && !fDataLink->Edit()) {
    // A change the record refuses: its text comes back.
    fRestoringText = true;
    try {
      DataChange();
    } catch (...) {
      fRestoringText = false;
      throw;
    }
    fRestoringText = false;
    return;
  }
  TCustomComboBox::Change();
  if (bound) fDataLink->Modified();
  DoValueChanged();
}

// Refuses by raising an error; it does not return false. What counts is the text that would be
// written: with a capacity of 3, an item "Praha" whose value is "1" passes, while the same item in
// a box without values is too long. MaxLength is compared in characters, the capacity in string
// units.
bool TZCLCustComboBox::CanSelect(Integer index) {
  TField* field = Bound() ? fDataLink->Field() : nullptr;
  if (!field || index < 0 || index >= Items()->Count()) return true;
  // What the field would get: the item's value, or the item itself.
  const String item = Items()->Strings(index);
  CheckItemValue(index);
  const String written = EnableValues() ? ItemValue(index) : item;
  const Integer capacity = TComponentHelper::FieldTextCapacity(field);
  const bool typed = Style() == csDropDown || Style() == csSimple;
  if ((capacity > 0 && written.size() > size_t(capacity)) ||
      (typed && !EnableValues() && MaxLength() > 0 && rtl::CharCount(item) > size_t(MaxLength())))
    throw rtl::Exception(rtl::Format(SZCLComboBoxItemTooLong, {item, field->DisplayName()}));
  return true;
}

// Asking has an effect: for a bound box that is not read-only, a true answer means that the record
// has been put into edit mode.
bool TZCLCustComboBox::CanModifyText() {
  if (!Bound()) return true;
  return !ReadOnly() && fDataLink->Edit();
}

// Edit mode is asked for before the inherited Click, so that handlers run there find a record that
// can be written.
void TZCLCustComboBox::Click() {
  const bool bound = Bound();
  if (bound) fDataLink->Edit();
  TCustomComboBox::Click();
  // A choice from the list reaches the field at once; text the typing
  // completed waits for the box to be left.
  if (bound && fDataLink->Editing() && !fCompletingTyped) ZtWriteChoice(fDataLink);
}

void TZCLCustComboBox::KeyDown(Word& key, vcl::TShiftState shift) {
  // Esc with the list dropped is the list's: it closes the list (before the
  // character comes) and takes nothing typed back.
  fEscClosesList = key == VK_ESCAPE && Style() != csSimple && DroppedDown();
  TCustomComboBox::KeyDown(key, shift);
  // Backspace and the key codes from 32 to 255 ask the record for edit mode here, but a refusal
  // swallows only the up and down arrows, which would move the choice. Characters are dealt with
  // in KeyPress.
  if (Bound() && (key == VK_BACK || (key >= 32 && key <= 255)) && !fDataLink->Edit() &&
      (key == VK_UP || key == VK_DOWN))
    key = 0;
}

// Looks for the first item that begins with `text`, ignoring letter case, and chooses it. True
// tells the caller that the key has done its work and can be dropped; false leaves it to the edit.
// An empty text takes the choice away and also gives false.
bool TZCLCustComboBox::SelectItem(const String& text) {
  if (text.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  const Integer idx = Items()->Count() ? Integer(SendMessage(Handle(), CB_FINDSTRING, WPARAM(-1), LPARAM(text.c_str())))
                                       : -1;
  if (idx < 0) return false;
  const String item = Items()->Strings(idx);
  // An item longer than the field holds is not completed: the box would
  // show what the field cannot keep.
  if ((Style() == csDropDown || Style() == csSimple) &&
      ((TextCapacity() > 0 && item.size() > size_t(TextCapacity())) ||
       (MaxLength() > 0 && rtl::CharCount(item) > size_t(MaxLength()))))
    return false;
  if (AutoCloseUp() && SameLetters(item, text)) SetDroppedDown(false);
  const Integer former = ItemIndex();
  const bool typed = Style() == csDropDown || Style() == csSimple;
  // For "cz" and the item CZK the edit shows CZK with the caret at 2 and one character selected,
  // so the next key replaces the completed part. The std::min keeps the length from wrapping if
  // the item were shorter than the text.
  if (typed) {
    SetItemIndex(idx);
    // The typed part in the item's own letter case, the rest selected.
    SetText(item);
    SetSelStart(Integer(text.size()));
    SetSelLength(Integer(item.size() - std::min(item.size(), text.size())));
  } else {
    SetItemIndex(idx);
    // A list style has no edit to hold the letters, so they are gathered here for the next key.
    fFilter = text;
  }
  // Click and Select come only when another item was chosen. fCompletingTyped lets Click see a
  // completion and not write the field yet; it must fall on a failure too.
  if (idx != former) {
    fCompletingTyped = typed;
    try {
      Click();
      Select();
    } catch (...) {
      fCompletingTyped = false;
      throw;
    }
    fCompletingTyped = false;
  }
  return true;
}

// Does the completion by hand: it works out the text the key would produce and searches for an
// item with it. Setting key to 0 marks it as used up. fFilter holds the text before the key: the
// edit's own, or the letters gathered in a list style.
void TZCLCustComboBox::CorrectCaseKeyPress(rtl::Char& key) {
  if (!AutoComplete()) return;
  const bool hasEdit = Style() == csDropDown || Style() == csSimple;
  if (hasEdit) {
    fFilter = Text();
  } else {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. After a pause of AutoCompleteDelay the gathered letters start anew.
    const Cardinal now = GetTickCount();
    if (now - fLastTime >= AutoCompleteDelay()) fFilter.clear();
    fLastTime = now;
  }
  switch (key) {
    case u'\x1B':
      return;
    case u'\t':
      if (AutoDropDown() && DroppedDown()) SetDroppedDown(false);
      return;
    // Takes away the selection, or else the whole character before the caret, or in a list style
    // the last gathered one. ClusterStartBefore keeps a character of several units from being cut
    // in two. No search follows, so the completion does not bring back what was just removed.
    case u'\b': {
      if (hasEdit && SelLength() > 0) {
        String t = Text();
        t.erase(size_t(SelStart()), size_t(SelLength()));
        const Integer at = SelStart();
        SetText(t);
        SetSelStart(at);
        fFilter = t;
      } else if (hasEdit && !Text().empty() && SelStart() > 0) {
        String t = Text();
        const size_t end = std::min(size_t(SelStart()), t.size());
        const size_t at = rtl::ClusterStartBefore(t, end);
        t.erase(at, end - at);
        SetText(t);
        SetSelStart(Integer(at));
        fFilter = t;
      } else if (!fFilter.empty()) {
        fFilter.resize(rtl::ClusterStartBefore(fFilter, fFilter.size()));
      }
      key = 0;
      Change();
      return;
    }
    default:
      break;
  }
  if (AutoDropDown() && !DroppedDown()) SetDroppedDown(true);
  String search;
  // The key replaces the selection: in CZK with the caret at 2 and K selected, "k" makes the
  // search text "CZk", which finds CZK again, while "x" makes "CZx".
  const Integer s = hasEdit ? SelStart() : 0;
  const Integer e = hasEdit ? SelStart() + SelLength() : 0;
  if (hasEdit && s < Integer(fFilter.size()))
    search = fFilter.substr(0, size_t(s)) + key + (size_t(e) < fFilter.size() ? fFilter.substr(size_t(e)) : String());
  else
    search = fFilter + key;
  if (key >= 0xD800 && key <= 0xDBFF) {
    // Half a character: the search takes the other half from the next
    // WM_CHAR, which is used up when the whole character finds an item.
    TMsg next;
    // The next message is only looked at, and the search runs only if it is the second half. It is
    // removed once an item was found; otherwise both halves go on to the edit as usual.
    if (HandleAllocated() && PeekMessage(next, 0, WM_CHAR, WM_CHAR, PM_NOREMOVE) && next.wParam >= 0xDC00 &&
        next.wParam <= 0xDFFF && SelectItem(search + Char(next.wParam))) {
      PeekMessage(next, 0, WM_CHAR, WM_CHAR, PM_REMOVE);
      key = 0;
    }
    return;
  }
  if (SelectItem(search)) key = 0;
}

void TZCLCustComboBox::KeyPress(rtl::Char& key) {
  const bool bound = Bound();
  // The record is asked before the key changes anything: a character the
  // field rejects beeps (with values the text names an item, whose value
  // the field gets, so any character may be typed), and an editing key the
  // record refuses (it cannot edit) is dropped.
  if (bound) {
    if (key >= 32 && !EnableValues() && fDataLink->Field() && !fDataLink->Field()->IsValidChar(key)) {
      MessageBeep(0);
      key = 0;
    } else if ((key == u'\b' || key == 22 || key == 24 || key >= 32) && (ReadOnly() || !fDataLink->Edit())) {
      key = 0;
    }
    if (key == 0) return;
  }
  // The platform's KeyPress is left out in this mode, because its own completion would work
  // against this one. OnKeyPress is therefore raised here, and only for a key that was not used
  // up.
  if (fCorrectCaseByList) {
    CorrectCaseKeyPress(key);
    if (key != 0 && OnKeyPress) OnKeyPress(this, key);
  } else {
    TCustomComboBox::KeyPress(key);
  }
  // The flag set by KeyDown is good for one character and is cleared before use. An Esc that only
  // closed the list then leaves the typed text alone, and the next one takes it back.
  const bool closedList = fEscClosesList;
  fEscClosesList = false;
  if (bound && key == u'\x1B' && !closedList) {
    fDataLink->Reset();
    SelectAll();
  }
}

// A fDroppedWidth of -1 means measured: the widest item plus a margin, plus the scroll bar if
// there are more items than DropDownCount. The list is never narrower than the box: a set width of
// 50 on a box 80 wide gives 80.
void TZCLCustComboBox::DropDown() {
  TCustomComboBox::DropDown();
  Integer width = fDroppedWidth;
  if (width == -1) {
    width = 0;
    for (Integer i = 0; i < Items()->Count(); ++i) width = std::max(width, Canvas()->TextWidth(Items()->Strings(i)));
    width += GetSystemMetrics(SM_CYVTHUMB);
    if (Items()->Count() > DropDownCount()) width += GetSystemMetrics(SM_CXVSCROLL);
  }
  if (HandleAllocated()) SendMessage(Handle(), CB_SETDROPPEDWIDTH, WPARAM(std::max(width, Width())), 0);
}

// [SECTION] clipboard and messages --------------------------------------------------------------

void TZCLCustComboBox::BeforeCut() {
  if (ReadOnly() || (Style() != csDropDown && Style() != csSimple)) rtl::Abort();
}
void TZCLCustComboBox::BeforePaste() { BeforeCut(); }
void TZCLCustComboBox::BeforeUndo() { BeforeCut(); }
void TZCLCustComboBox::BeforeClear() { BeforeCut(); }

// Runs after the edit has already changed its text; `before` is the text from before that. A
// refusal in the first part returns quietly. A failure in the second part goes no further than
// here: the old text and the focus come back, and AfterClipboardFailure is told.
void TZCLCustComboBox::Clipboard(TClip kind, const String& before) {
  try {
    switch (kind) {
      case TClip::Cut: BeforeCut(); break;
      case TClip::Paste: BeforePaste(); break;
      case TClip::Undo: BeforeUndo(); break;
      case TClip::Clear: BeforeClear(); break;
    }
  } catch (const rtl::EAbort&) {
    return;
  }
  try {
    if (!Bound()) {
      AfterUnboundClipboardChange();
    } else if (fDataLink->Edit()) {
      switch (kind) {
        case TClip::Cut: AfterCut(); break;
        case TClip::Paste: AfterPaste(); break;
        case TClip::Undo: AfterUndo(); break;
        case TClip::Clear: AfterClear(); break;
      }
    }
  } catch (...) {
    SetText(before);
    SelectAll();
    if (CanFocus()) SetFocus();
    AfterClipboardFailure();
  }
}

// Sees the messages of the box's inner windows, the edit and the list. In a simple box a click on
// the list is dropped when the record refuses to be edited, before the choice can move.
void TZCLCustComboBox::ComboWndProc(vcl::TMessage& message, HWND child, const TWndMethod& proc) {
  if (Bound() && !ComponentState().Contains(csDesigning) && Style() == csSimple && message.Msg == WM_LBUTTONDOWN &&
      (!Edit() || child != Edit()->Handle()) && !fDataLink->Edit())
    return;
  // The edit's own clipboard messages are asked first: a read-only box
  // drops them before the text changes.
  const UINT msg = message.Msg;
  const bool clip = msg == WM_CUT || msg == WM_PASTE || msg == WM_CLEAR || msg == WM_UNDO;
  if (clip) {
    bool refused = false;
    try {
      if (msg == WM_CUT) BeforeCut();
      else if (msg == WM_PASTE) BeforePaste();
      else if (msg == WM_UNDO) BeforeUndo();
      else BeforeClear();
    } catch (const rtl::EAbort&) {
      refused = true;
    }
    if (refused) return;
  }
  // A failure after the edit's own work puts back the text it had before.
  const String before = clip ? Text() : String();
  // The messages the edit gets while it handles one (the platform's
  // completion setting its text and selection) and while the completion
  // is looked at or followed are only the edit's: the completion follows
  // what the person's message did as a whole.
  if (fFollowingCompletion) {
    TCustomComboBox::ComboWndProc(message, child, proc);
  } else {
    fFollowingCompletion = true;
    try {
      // The completion has to be looked at before the message changes text and selection;
      // FollowCompletion then compares the two states. The flag around both keeps nested messages
      // from being followed on their own, and it must fall on a failure too.
      const bool stood = CompletionStands();
      TCustomComboBox::ComboWndProc(message, child, proc);
      FollowCompletion(stood);
      if (msg == WM_CHAR) ShowTypedItemAsListed();
    } catch (...) {
      fFollowingCompletion = false;
      throw;
    }
    fFollowingCompletion = false;
  }
  // The edit has done its work, and now the box gets the same message, so that WndProc can pass
  // the change on to the field. The earlier text travels in fTextBeforeClipboard and is taken away
  // on both ways out, so a later message sent straight to the box does not find an old text.
  if (clip && HandleAllocated()) {
    fTextBeforeClipboard = before;
    try {
      SendMessage(Handle(), msg, 0, 0);
    } catch (...) {
      fTextBeforeClipboard.reset();
      throw;
    }
    fTextBeforeClipboard.reset();
  }
}

void TZCLCustComboBox::ShowTypedItemAsListed() {
  if (!Bound() || fCorrectCaseByList || (Style() != csDropDown && Style() != csSimple) || !Edit() ||
      !Edit()->HandleAllocated())
    return;
  // A key made the text an item's whole text in other letters ("czk" with
  // the item CZK), and the box chose that item: it is shown, and so
  // stored, as listed.
  const Integer chosen = ItemIndex();
  // No selection and, below, a caret at the end mean that the whole text was typed. A completion
  // in progress or an edit in the middle of the text is left alone.
  if (chosen < 0 || chosen >= Items()->Count() || SelLength() != 0) return;
  const String text = Text();
  const String listed = Items()->Strings(chosen);
  if (text == listed || SelStart() != Integer(text.size()) || !SameLetters(text, listed)) return;
  SetText(listed);
  SetItemIndex(chosen);
  SetSelStart(Integer(listed.size()));
  SetSelLength(0);
  // As a completion does: typed on past it, or taken back, the letters are
  // the person's again ("eurx").
  fCompletedItem = chosen;
  fCompletedTyped = text;
}

// True while the box looks just as a completion left it. For "cz" and the item CZK that is the
// text CZK, the caret at 2 and one character selected. A fCompletedItem of -1 means that there is
// no completion.
bool TZCLCustComboBox::CompletionStands() {
  if (fCompletedItem < 0 || fCompletedItem >= Items()->Count() || ItemIndex() != fCompletedItem) return false;
  const String item = Items()->Strings(fCompletedItem);
  return Text() == item && SelStart() == Integer(fCompletedTyped.size()) &&
         SelLength() == Integer(item.size() - fCompletedTyped.size());
}

// Runs after a message to the edit. It either notes a completion the platform has just made and
// shows it as listed, or gives the user back their own letters when the completed part is typed
// over or removed.
void TZCLCustComboBox::FollowCompletion(bool stood) {
  if (!Bound() || fCorrectCaseByList || (Style() != csDropDown && Style() != csSimple) || !Edit() ||
      !Edit()->HandleAllocated()) {
    fCompletedItem = -1;
    return;
  }
  // A message that left the completion as it stood (a paint, a timer).
  if (stood && CompletionStands()) return;
  const String item = fCompletedItem >= 0 && fCompletedItem < Items()->Count() ? Items()->Strings(fCompletedItem)
                                                                               : String();
  String text = Text();
  Integer caret = SelStart();
  const size_t typed = fCompletedTyped.size();
  // The person typed over the completed part or took it back: the part
  // they had typed is theirs again, in their own letters.
  bool restore = stood && text != item && text.size() >= typed && caret >= Integer(typed) &&
                 StringView(text).substr(0, typed) == StringView(item).substr(0, typed);
  // Example: "cz" was completed to CZK and the user types "y". The text is now "CZy", its first
  // two characters are still the item's, and `own` becomes "czy". It is as long as the text, so
  // the caret position holds for both.
  String own = restore ? fCompletedTyped + text.substr(typed) : text;
  fCompletedItem = -1;
  const Integer chosen = ItemIndex();
  const String listed = chosen >= 0 && chosen < Items()->Count() ? Items()->Strings(chosen) : String();
  const Integer length = SelLength();
  // A completion the platform made now: the text holds the typed part and
  // the rest of the item, the rest selected.
  const bool completed = chosen >= 0 && length > 0 && caret + length == Integer(text.size()) &&
                         SameLetters(text, listed);
  if (completed) {
    // The typed part is kept in the user's letters, taken from `own` when an earlier completion
    // was just undone. A run of completions thus does not lose the letter case typed at the start.
    const String typedNow = (restore ? own : text).substr(0, size_t(caret));
    if (text != listed) {
      SetText(listed);
      SetItemIndex(chosen);
    }
    SetSelStart(caret);
    SetSelLength(Integer(listed.size()) - caret);
    fCompletedItem = chosen;
    fCompletedTyped = typedNow;
    return;
  }
  // No new completion took the place of the old one, so the user's letters are put back and the
  // caret stays where it was.
  if (restore && own != text) {
    SetText(own);
    SetSelStart(caret);
    SetSelLength(0);
  }
}

// True also when there was nothing to write: an unbound or read-only box, or a data set that is
// not being edited. False stands only for a silent abort, after which the record's value is shown
// again. Other errors pass to the caller.
bool TZCLCustComboBox::WriteRecord() {
  if (!Bound() || ReadOnly()) return true;
  TDataSet* ds = fDataLink->DataSet();
  const TDataSetState state = ds ? ds->State() : dsInactive;
  if (state != dsEdit && state != dsInsert && state != dsSetKey) return true;
  try {
    fDataLink->UpdateRecord();
  } catch (const rtl::EAbort&) {
    // Refused without a word: the box shows what the record holds.
    fDataLink->Reset();
    return false;
  }
  return true;
}

// On an error the focus comes back and the error goes on, so the inherited handling of the exit is
// not reached. A silent refusal does not hold the user: the box is left with the record's value in
// it.
void TZCLCustComboBox::CMExit(vcl::TMessage& message) {
  try {
    WriteRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  TCustomComboBox::WndProc(message);
}

void TZCLCustComboBox::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    case WM_CUT:
    case WM_PASTE:
    case WM_UNDO:
    case WM_CLEAR: {
      const TClip kind = message.Msg == WM_CUT     ? TClip::Cut
                         : message.Msg == WM_PASTE ? TClip::Paste
                         : message.Msg == WM_UNDO  ? TClip::Undo
                                                   : TClip::Clear;
      // The text noted by ComboWndProc is from before the edit's own work. A message sent straight
      // to the box has no such note, so the present text is used.
      Clipboard(kind, fTextBeforeClipboard ? *fTextBeforeClipboard : Text());
      return;
    }
    case CM_GETDATALINK:
      // Sent as a TDataLink pointer, and the receiver has to read it back as that type.
      message.Result = Bound() ? LRESULT(static_cast<TDataLink*>(fDataLink)) : 0;
      return;
    case CM_EXIT: CMExit(message); return;
    case CN_KEYDOWN:
      // Enter writes the record before the form's default button acts, as
      // the edit does; a value the record refuses ends the key there.
      if (message.WParam == VK_RETURN && !DroppedDown() && !WriteRecord()) {
        SelectAll();
        message.Result = 1;
        return;
      }
      // Esc takes typed text back first, as the edit does; the next Esc is
      // the form's.
      if (message.WParam == VK_ESCAPE && !DroppedDown() && Bound() && fDataLink->IsModified()) {
        fDataLink->Reset();
        SelectAll();
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  if (Bound() && !ComponentState().Contains(csDesigning)) {
    // A choice the record refuses is not passed on, so neither the handlers nor the field hear of
    // it. The closing of the list is posted and not sent, to come after the list has finished with
    // this message.
    if (message.Msg == WM_COMMAND && HiWord(message.WParam) == CBN_SELCHANGE && !fDataLink->Edit()) {
      if (Style() != csSimple && HandleAllocated()) PostMessage(Handle(), CB_SHOWDROPDOWN, 0, 0);
      return;
    }
    if (message.Msg == CB_SHOWDROPDOWN) {
      if (message.WParam != 0) fDataLink->Edit();
      else if (!fDataLink->Editing()) DataChange();
    }
  }
  TCustomComboBox::WndProc(message);
  switch (message.Msg) {
    case CM_ENTER:
      // Entering a box whose field can be modified opens the edit for typing. This follows the
      // inherited handling, and a read-only box stays as it is.
      if (Bound() && fDataLink->CanModify() && Edit() && Edit()->HandleAllocated() && !fReadOnly)
        Edit()->Perform(EM_SETREADONLY, 0);
      break;
    case WM_SETFOCUS:
      // The frame and fill drawn by the style hook depend on the focus, so the whole box is
      // painted again.
      if (TStyleManager::IsCustomStyleActive()) Invalidate();
      break;
    default:
      break;
  }
}

// The same 30 stands as the published default in InitializeZCLComboBox. The two must agree,
// because a form leaves out a count that equals the default.
TZCLComboBox::TZCLComboBox(TComponent* owner) : TZCLCustComboBox(owner) { SetDropDownCount(30); }

// [SECTION] style hook --------------------------------------------------------------------------

TZCLCustComboBoxStyleHook::TZCLCustComboBoxStyleHook(TWinControl* control) : TComboBoxStyleHook(control) {
  // The button images are fetched only under a custom style. Without them fButtonImageList stays
  // null and PaintBorder draws no button.
  if (ComboStyle() == csSimple) OverrideEraseBkgnd = true;
  UpdateColors();
  if (TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive())
    if (auto registry = ContextQuery<IZtImageListACe>(ZtTopContext().get()))
      fButtonImageList = registry->GetImageList(u"ComponentImages");
  // A box whose windows were made before the hook: its list is run too.
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    if (HWND list = combo->ListHandle()) HookList(list);
    if (combo->Edit() && combo->Edit()->HandleAllocated()) fEditHandle = combo->Edit()->Handle();
  }
}

// The timer goes first, as stopping it needs the list handle that UnhookList clears. The list's
// procedure calls into this object, so it must be put back before the object is gone.
TZCLCustComboBoxStyleHook::~TZCLCustComboBoxStyleHook() {
  StopListBoxTimer();
  UnhookList();
}

// Without a control object the window's style bits decide. CBS_DROPDOWNLIST contains the bits of
// both other styles, so it is tested first and as a whole.
TComboBoxStyle TZCLCustComboBoxStyleHook::ComboStyle() const {
  if (auto* combo = dynamic_cast<TCustomComboBox*>(Control())) return combo->Style();
  const NativeInt style = Handle() ? GetWindowLong(Handle(), GWL_STYLE) : 0;
  if ((style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST) return csDropDownList;
  if (style & CBS_SIMPLE) return csSimple;
  return csDropDown;
}

void TZCLCustComboBoxStyleHook::UpdateColors() {
  TCustomStyleServices* style = StyleServices();
  const bool enabled = Control()->Enabled();
  Brush()->SetColor(style->GetStyleColor(enabled ? scComboBox : scComboBoxDisabled));
  SetFontColor(style->GetStyleFontColor(enabled ? sfComboBoxItemNormal : sfComboBoxItemDisabled));
}

// With a client width of 100 the button runs from 83 to 98, inside a margin of 2. For
// right-to-left reading it lies on the left and is 18 wide.
TRect TZCLCustComboBoxStyleHook::ButtonRect() {
  TRect r = Control()->ClientRect();
  r.Inflate(-2, -2);
  if (Control()->UseRightToLeftAlignment()) r.Right = r.Left + 18;
  else r.Left = r.Right - 15;
  return r;
}

// The images come in pairs, without and with focus: 0 disabled, 2 normal, 4 under the mouse. A
// focused box under the mouse gives 5.
Integer TZCLCustComboBoxStyleHook::ButtonImageIndex() {
  if (!Control() || !Control()->Visible()) return 2;
  Integer index = !Control()->Enabled() ? 0 : fMouseInControl ? 4 : 2;
  if (Focused()) ++index;
  return index;
}

// Leaves the clipping of the canvas narrowed, so the caller has to save and restore the device
// context around it, as Paint does.
void TZCLCustComboBoxStyleHook::PaintBorder(TCanvas* canvas) {
  if (!TStyleManager::Enabled()) return;
  const TRect r = Control()->ClientRect();
  // Painted off screen, then copied past the parts the box's own windows
  // show (the inner edit, or the chosen item drawn next).
  TBitmap buffer(r.Width(), r.Height());
  TCanvas* b = buffer.Canvas();
  b->Brush()->SetStyle(bsSolid);
  b->Brush()->SetColor(clWhite);
  b->FrameRect(r);
  b->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  auto* combo = dynamic_cast<TZCLCustComboBox*>(Control());
  const char16_t* fill = u"qcl_EditBackEnabled";
  const char16_t* frame = u"qcl_EditFrameUnfocused";
  // Disabled and read-only come before the focus, so such a box never gets the focused look.
  if (!Control()->Enabled() || (combo && combo->ReadOnly())) {
    fill = u"qcl_EditBackDisabled";
    frame = u"qcl_EditFrameDisabled";
  } else if (Focused()) {
    fill = u"qcl_EditBackFocused";
    frame = u"qcl_ControlBasicColorFull";
  }
  b->Brush()->SetColor(ZtNamedColor(fill, clWindow));
  b->Pen()->SetColor(ZtNamedColor(frame, clGray));
  b->RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, 2, 2);
  if (fButtonImageList && TStyleManager::IsCustomStyleActive() && ComboStyle() != csSimple) {
    const TRect button = ButtonRect();
    fButtonImageList->Draw(b, button.Left, button.Top, ButtonImageIndex(), true);
  }
  HDC dc = canvas->Handle();
  const bool hasEdit = fEditHandle && IsWindow(fEditHandle) && IsWindowVisible(fEditHandle);
  // The place of the inner edit is known in screen coordinates and is moved into the box's own
  // before it is cut out. Without an edit the item's area is spared only when an item is chosen;
  // otherwise the fill has to cover the old text.
  if (hasEdit) {
    TRect edit;
    GetWindowRect(fEditHandle, edit);
    TPoint origin = edit.TopLeft();
    ScreenToClient(Handle(), origin);
    ExcludeClipRect(dc, origin.X, origin.Y, origin.X + edit.Width(), origin.Y + edit.Height());
  } else if (SendMessage(Handle(), CB_GETCURSEL, 0, 0) >= 0) {
    TRect item = r;
    item.Inflate(-3, -3);
    item.Right = ButtonRect().Left - 2;
    ExcludeClipRect(dc, item.Left, item.Top, item.Right, item.Bottom);
  }
  canvas->Draw(0, 0, &buffer);
}

// The message goes to the box itself, and WndProc below hands it to the box's own drawing. An
// index of -1 asks for the box's text in place of an item.
void TZCLCustComboBoxStyleHook::DrawItem(TCanvas* canvas, Integer index, const TRect& rect, bool) {
  // The item is drawn as the box draws it; the selected state is not
  // passed on (the box's own painting shows the focus).
  TDrawItemStruct item;
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = Cardinal(GetDlgCtrlID(Handle()));
  item.ItemID = index;
  item.ItemAction = ODA_DRAWENTIRE;
  item.ItemState = ODS_COMBOBOXEDIT;  // the box, not the list
  item.hDC = canvas->Handle();
  item.HwndItem = Handle();
  item.RcItem = rect;
  item.ItemData = NativeUInt(SendMessage(Handle(), CB_GETITEMDATA, 0, 0));
  SendMessage(Handle(), WM_DRAWITEM, WPARAM(item.CtlID), LPARAM(&item));
}

// The first saved state undoes the clipping left by PaintBorder; the second one keeps the item
// from being drawn over the button. A simple box needs only its frame.
void TZCLCustComboBoxStyleHook::Paint(TCanvas* canvas) {
  HDC dc = canvas->Handle();
  Integer saved = SaveDC(dc);
  PaintBorder(canvas);
  RestoreDC(dc, saved);
  if (ComboStyle() == csSimple) return;
  // An inner edit paints its own text.
  if (fEditHandle && IsWindow(fEditHandle) && IsWindowVisible(fEditHandle)) return;
  const Integer index = Integer(SendMessage(Handle(), CB_GETCURSEL, 0, 0));
  // No item chosen: the box's text, a value that is none of the items.
  if (index < 0 && Control()->Text().empty()) return;
  TRect r = Control()->ClientRect();
  r.Inflate(-3, -3);
  const TRect button = ButtonRect();
  if (Control()->UseRightToLeftAlignment()) r.Left = button.Right;
  else r.Right = button.Left;
  saved = SaveDC(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  DrawItem(canvas, index, r, Focused());
  RestoreDC(dc, saved);
}

// Handled set to true ends a message here, while false lets the box go on with it. The hook keeps
// track of the button under the mouse and of the inner windows, and passes the rest to the base
// hook.
void TZCLCustComboBoxStyleHook::WndProc(vcl::TMessage& message) {
  const UINT msg = message.Msg;
  if (StyleActive() && ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
                        (msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC))) {
    // The inner edit's colours: the box's own colour when the program
    // chose one, else the named background of the state.
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    TColor back;
    auto* combo = dynamic_cast<TZCLCustComboBox*>(Control());
    if (!Control()->Enabled()) back = ZtNamedColor(u"qcl_EditBackDisabled", clBtnFace);
    else if (combo && (combo->Color() & clSystemColor) != clSystemColor) back = combo->Color();
    else back = ZtNamedColor(u"qcl_EditBackEnabled", clWindow);
    Brush()->SetColor(back);
    if (dc) {
      SetTextColor(dc, ColorToRGB(FontColor()));
      SetBkColor(dc, ColorToRGB(back));
    }
    // The answer is the brush (the hook's object stands for its handle).
    message.Result = LRESULT(Brush());
    Handled = true;
    return;
  }
  switch (msg) {
    case CB_SETCURSEL:
      // The box chooses as it always does.
      Handled = false;
      return;
    case CM_ENABLEDCHANGED:
      UpdateColors();
      Handled = false;
      return;
    case WM_MOUSEMOVE: {
      TComboBoxStyleHook::WndProc(message);
      // The halves are read as signed numbers, since a captured mouse can lie left of or above the
      // box.
      const TPoint p(rtl::SmallInt(LoWord(NativeUInt(message.LParam))), rtl::SmallInt(HiWord(NativeUInt(message.LParam))));
      const bool on = ButtonRect().Contains(p);
      if (on != fMouseOnButton) {
        fMouseOnButton = on;
        Invalidate();
      }
      return;
    }
    case WM_COMMAND:
    case CN_COMMAND: {
      const Word code = HiWord(message.WParam);
      if (code == CBN_SELCHANGE || code == CBN_DROPDOWN || code == CBN_CLOSEUP || code == CBN_SELENDOK ||
          code == CBN_SELENDCANCEL) {
        // The list has opened, closed or taken a choice, so a scroll repeat still running from it
        // has to end.
        StopListBoxTimer();
        fMouseOnButton = false;
        Invalidate();
      }
      break;
    }
    // The box draws the item itself. Marking the message handled keeps the base hook from drawing
    // it a second time.
    case WM_DRAWITEM:
    case CN_DRAWITEM:
      CallDefaultProc(message);
      Handled = true;
      return;
    case WM_PARENTNOTIFY:
      // The inner windows are told apart by the order in which they are made: the first is taken
      // as the list, and the next different one as the edit.
      if (LoWord(message.WParam) == WM_CREATE) {
        const HWND child = HWND(message.LParam);
        if (!fListHandle) HookList(child);
        else if (!fEditHandle && child != fListHandle) fEditHandle = child;
      }
      break;
    default:
      break;
  }
  TComboBoxStyleHook::WndProc(message);
}

void TZCLCustComboBoxStyleHook::MouseLeave() {
  TComboBoxStyleHook::MouseLeave();
  auto* combo = dynamic_cast<TCustomComboBox*>(Control());
  // While the list is down the button keeps its hot look, although the mouse is now over the list.
  if ((!combo || !combo->DroppedDown()) && fMouseOnButton) {
    fMouseOnButton = false;
    Invalidate();
  }
}

// [SECTION] the dropped list's scroll bar -------------------------------------------------------

namespace {

// The list timer of the repeating actions.
constexpr NativeUInt kComboListTimer = 1;
// In milliseconds: a held button waits 300 before it repeats and then scrolls about every 50.
constexpr Cardinal kComboListFirstDelay = 300, kComboListRepeat = 50;
// The non-client mouse messages the list may get.
constexpr UINT kComboNcLButtonDown = 0x00A1, kComboNcLButtonUp = 0x00A2, kComboNcLButtonDblClk = 0x00A3;
// WM_PRINT's request for the non-client area.
constexpr LPARAM kComboPrintNonClient = 0x0002;

}  // namespace

// Takes one list at a time; a second call does nothing until the first list is gone. The former
// procedure is kept, because CallListProc passes messages on to it.
void TZCLCustComboBoxStyleHook::HookList(HWND list) {
  if (fListHandle || !list || !IsWindow(list)) return;
  fListHandle = list;
  fDefListBoxProc = SetWindowProc(list, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return ListBoxWndProc(msg, w, l); });
}

void TZCLCustComboBoxStyleHook::UnhookList() {
  if (fListHandle && IsWindow(fListHandle)) SetWindowProc(fListHandle, fDefListBoxProc);
  fListHandle = 0;
  fDefListBoxProc = nullptr;
}

// Asks the list's own procedure directly. ListBoxWndProc tests for a scroll bar at almost every
// message, and that test sends queries; sent through the window they would come back here without
// end.
LRESULT TZCLCustComboBoxStyleHook::CallListProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(fDefListBoxProc, fListHandle, msg, wParam, lParam);
}

bool TZCLCustComboBoxStyleHook::ListRightToLeft() {
  return fListHandle && (GetWindowLong(fListHandle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR);
}

// The window's rectangle moved to (0, 0). The bar's parts, the mouse points from
// ListClientToWindow and the window's device context all use these coordinates.
TRect TZCLCustComboBoxStyleHook::ListWindowRect() {
  TRect r;
  if (fListHandle) GetWindowRect(fListHandle, r);
  r.Offset(-r.Left, -r.Top);
  return r;
}

// The list shows a bar when its items do not fit, or when it is scrolled
// (its own rule).
bool TZCLCustComboBoxStyleHook::ListHasScrollBar() {
  if (!fListHandle || !IsWindow(fListHandle)) return false;
  if (CallListProc(LB_GETTOPINDEX, 0, 0) > 0) return true;
  TRect client;
  GetClientRect(fListHandle, client);
  const Integer count = Integer(CallListProc(LB_GETCOUNT, 0, 0));
  Integer total = 0;
  // The heights are added one by one, as items need not be equally high. In a client height of
  // 100, six items of 16 fit with 96, and a seventh makes 112 and brings the bar.
  for (Integer i = 0; i < count; ++i) {
    total += Integer(CallListProc(LB_GETITEMHEIGHT, WPARAM(i), 0));
    if (total > client.Height()) return true;
  }
  return false;
}

// Example: a window of 120 by 200 and a bar width of 17 give left 102, top 1, right 119 and bottom
// 199. A list no higher than 30 leaves out the last shift. Without a bar the rectangle is empty,
// and the parts derived from it are empty too.
TRect TZCLCustComboBoxStyleHook::ListBoxScrollRect() {
  if (!ListHasScrollBar()) return TRect();
  TRect r = ListWindowRect();
  r.Inflate(-1, -1);
  r.Offset(1, 1);
  if (ListRightToLeft()) r.Right = r.Left + GetSystemMetrics(SM_CXVSCROLL);
  else r.Left = r.Right - GetSystemMetrics(SM_CXVSCROLL);
  if (ListWindowRect().Height() > 30) r.Offset(-1, -1);
  return r;
}

TRect TZCLCustComboBoxStyleHook::ListBoxUpRect() {
  const TRect area = ListBoxScrollRect();
  if (area.Width() <= 0) return TRect();
  return TRect(area.Left, area.Top, area.Right, area.Top + GetSystemMetrics(SM_CYVTHUMB));
}

TRect TZCLCustComboBoxStyleHook::ListBoxDownRect() {
  const TRect area = ListBoxScrollRect();
  if (area.Width() <= 0) return TRect();
  return TRect(area.Left, area.Bottom - GetSystemMetrics(SM_CYVTHUMB), area.Right, area.Bottom);
}

TRect TZCLCustComboBoxStyleHook::ListBoxTrackRect() {
  const TRect area = ListBoxScrollRect();
  if (area.Width() <= 0) return TRect();
  return TRect(area.Left, ListBoxUpRect().Bottom, area.Right, ListBoxDownRect().Top);
}

// The area that takes the mouse, reaching to the window's edge. In a window 120 wide with a bar of
// 17 it runs from 102 to 120 over the full height, so clicks just beside the painted bar still
// count.
TRect TZCLCustComboBoxStyleHook::ListBoxBoundsRect() {
  if (!ListHasScrollBar()) return TRect();
  TRect r = ListWindowRect();
  if (ListRightToLeft()) r.Right = r.Left + GetSystemMetrics(SM_CYVSCROLL);
  else r.Left = r.Right - GetSystemMetrics(SM_CYVSCROLL) - 1;
  return r;
}

// Counts by the height of the first item, and gives 0 if the list reports no height.
Integer TZCLCustComboBoxStyleHook::ListBoxPageSize() {
  TRect client;
  GetClientRect(fListHandle, client);
  const Integer itemHeight = Integer(CallListProc(LB_GETITEMHEIGHT, 0, 0));
  return itemHeight > 0 ? client.Height() / itemHeight : 0;
}

Integer TZCLCustComboBoxStyleHook::ListBoxTopIndex() { return Integer(CallListProc(LB_GETTOPINDEX, 0, 0)); }

// Also sets fInvsibleCount and fSliderSize, so ListBoxMouseMove has to call it before it reads
// fInvsibleCount. The top follows the first visible item: with a track of 100, 20 items and item 5
// on top, the thumb starts 25 below the track's top.
TRect TZCLCustComboBoxStyleHook::ListBoxThumbRect() {
  TRect track = ListBoxTrackRect();
  if (track.IsEmpty()) return TRect();
  const Integer height = track.Height();
  const Integer count = Integer(CallListProc(LB_GETCOUNT, 0, 0));
  if (height * count == 0) return track;
  const Integer windowHeight = ListWindowRect().Height();
  const Integer top = ListBoxTopIndex();
  TRect thumb = track;
  thumb.Top = track.Top + Integer(std::lround(double(top) / count * height));
  // The items that do not fit, which the thumb's travel stands for.
  fInvsibleCount = 0;
  // Example: 20 items of 16 in a window 100 high. The sum starts at 1 and first passes 100 with
  // item 6, at 113, so 14 items count as not fitting.
  Integer all = 1;
  for (Integer i = 0; i < count; ++i) {
    all += Integer(CallListProc(LB_GETITEMHEIGHT, WPARAM(i), 0));
    if (all > windowHeight && fInvsibleCount == 0) fInvsibleCount = count - i;
  }
  // The items in view, from the top one to the first that fills the list.
  const Integer room = windowHeight - (ComboStyle() == csSimple ? 4 : 2);
  Integer shown = 0, last = count - 1;
  for (Integer i = top; i < count; ++i) {
    shown += Integer(CallListProc(LB_GETITEMHEIGHT, WPARAM(i), 0));
    if (shown >= room) {
      last = i;
      break;
    }
  }
  // With the same numbers and item 0 on top, seven items fill the room of 98 with 112 of 321, and
  // a track of 100 gives a thumb of 35.
  fSliderSize = Integer(std::lround(double(shown) / all * height));
  thumb.Bottom = thumb.Top + fSliderSize;
  // With the last item in view the thumb is pushed to the track's end, so rounding leaves no gap
  // there.
  if (last == count - 1) thumb.Offset(0, track.Bottom - thumb.Bottom);
  return thumb;
}

// The parts are put together off screen, shifted to the bitmap's origin, and copied in one go. A
// given `target` is drawn into and left to the caller; otherwise the list's window context is
// fetched and released here.
void TZCLCustComboBoxStyleHook::DrawListBoxScrollBar(HDC target) {
  const TRect area = ListBoxScrollRect();
  if (area.IsEmpty() || !fListHandle) return;
  TCustomStyleServices* style = StyleServices();
  TBitmap buffer(area.Width(), area.Height());
  HDC b = buffer.Canvas()->Handle();
  const auto local = [&](TRect r) {
    r.Offset(-area.Left, -area.Top);
    return r;
  };
  const TRect track = ListBoxTrackRect();
  if (track.Height() > 0)
    style->DrawElement(b, style->GetElementDetails(tsUpperTrackVertNormal), local(area));
  style->DrawElement(b, style->GetElementDetails(fVSliderState), local(ListBoxThumbRect()));
  style->DrawElement(b, style->GetElementDetails(fVUpState), local(ListBoxUpRect()));
  style->DrawElement(b, style->GetElementDetails(fVDownState), local(ListBoxDownRect()));
  HDC dc = target ? target : GetWindowDC(fListHandle);
  if (!dc) return;
  BitBlt(dc, area.Left, area.Top, area.Width(), area.Height(), b, 0, 0, SRCCOPY);
  if (!target) ReleaseDC(fListHandle, dc);
}

void TZCLCustComboBoxStyleHook::DrawListBoxBorder() {
  TRect r = ListWindowRect();
  if (r.Width() >= 5000 || r.Height() >= 5000) return;
  HDC dc = GetWindowDC(fListHandle);
  if (!dc) return;
  TRect client;
  GetClientRect(fListHandle, client);
  TPoint origin(0, 0);
  ClientToScreen(fListHandle, origin);
  TRect window;
  GetWindowRect(fListHandle, window);
  client.Offset(origin.X - window.Left, origin.Y - window.Top);
  // The client area, moved into window coordinates, is cut out, so filling the whole rectangle
  // colours only the border.
  ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  TBrushData frame;
  frame.Color = TColor(ColorToRGB(StyleServices()->GetSystemColor(clWindowFrame)));
  FillRect(dc, r, frame);
  ReleaseDC(fListHandle, dc);
}

// Drawing is off while the list scrolls, which keeps the list's own bar from flashing up. A
// negative index becomes 0. RedrawWindow only marks the window for painting, so the bar is drawn
// at once afterwards.
void TZCLCustComboBoxStyleHook::ListBoxSetTopIndex(Integer value) {
  SendMessage(fListHandle, WM_SETREDRAW, 0, 0);
  SendMessage(fListHandle, LB_SETTOPINDEX, WPARAM(std::max<Integer>(0, value)), 0);
  SendMessage(fListHandle, WM_SETREDRAW, 1, 0);
  const TRect all = ListWindowRect();
  RedrawWindow(fListHandle, &all, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
  DrawListBoxScrollBar();
}

// Codes 1 to 4 are the first wait for line up, line down, page up and page down; 5 to 8 are the
// same actions repeating. The timer's id is the same for both, so a new start replaces the old
// interval.
void TZCLCustComboBoxStyleHook::SetListBoxTimer(Integer code) {
  fListBoxTimerCode = code;
  SetTimer(fListHandle, kComboListTimer, code <= 4 ? kComboListFirstDelay : kComboListRepeat);
}

void TZCLCustComboBoxStyleHook::StopListBoxTimer() {
  if (fListBoxTimerCode > 0 && fListHandle && IsWindow(fListHandle)) KillTimer(fListHandle, kComboListTimer);
  fListBoxTimerCode = 0;
}

void TZCLCustComboBoxStyleHook::ListBoxTimer() {
  const Integer page = ListBoxPageSize();
  const Integer top = ListBoxTopIndex();
  switch (fListBoxTimerCode) {
    case 1: case 2: case 3: case 4:
      // The first tick does not scroll, since the press itself already did. It only changes to the
      // fast interval, for example from code 1 to 5.
      SetListBoxTimer(fListBoxTimerCode + 4);
      break;
    case 5: ListBoxSetTopIndex(top - 1); break;
    case 6: ListBoxSetTopIndex(top + 1); break;
    case 7: {
      // Paging goes on until the thumb has reached the mouse, whose place ListBoxMouseMove keeps
      // in fMovePos. A page leaves one item in common: with 6 to a page and item 10 on top, the
      // next top is 5 and item 10 is the last in view.
      const TRect thumb = ListBoxThumbRect();
      if (thumb.Contains(fMovePos) || thumb.Bottom <= fMovePos.Y) StopListBoxTimer();
      else ListBoxSetTopIndex(std::max<Integer>(0, top + 1 - page));
      break;
    }
    case 8: {
      const TRect thumb = ListBoxThumbRect();
      if (thumb.Contains(fMovePos) || thumb.Top >= fMovePos.Y) StopListBoxTimer();
      else ListBoxSetTopIndex(top + page - 1);
      break;
    }
    default: StopListBoxTimer(); break;
  }
}

void TZCLCustComboBoxStyleHook::ListBoxStatesNormal() {
  fVSliderState = tsThumbBtnVertNormal;
  fVUpState = tsArrowBtnUpNormal;
  fVDownState = tsArrowBtnDownNormal;
}

// Gives the point in the coordinates of ListWindowRect. In a mirrored list the client counts from
// the right, so in a window 120 wide a point at 10 becomes 110.
TPoint TZCLCustComboBoxStyleHook::ListClientToWindow(LPARAM lParam) {
  TPoint p{XFromLParam(lParam), YFromLParam(lParam)};
  ClientToScreen(fListHandle, p);
  TRect window;
  GetWindowRect(fListHandle, window);
  p.X -= window.Left;
  p.Y -= window.Top;
  // Mirrored for right-to-left reading.
  if (ListRightToLeft()) p.X = window.Width() - p.X;
  return p;
}

// True means that the press belongs to the bar and the list must not see it, or it would choose an
// item. A press elsewhere only sets the bar's look back to normal.
bool TZCLCustComboBoxStyleHook::ListBoxLButtonDown(TPoint p) {
  if (!ListBoxBoundsRect().Contains(p)) {
    if (fVSliderState != tsThumbBtnVertNormal || fVUpState != tsArrowBtnUpNormal ||
        fVDownState != tsArrowBtnDownNormal) {
      ListBoxStatesNormal();
      DrawListBoxScrollBar();
    }
    return false;
  }
  // The list of a simple box has no mouse capture of its own as a dropped list does. It is taken
  // here so that dragging goes on outside the window, and fCapturedForBar tells ListBoxLButtonUp
  // to give it back.
  if (ComboStyle() == csSimple) {
    SetCapture(fListHandle);
    fCapturedForBar = true;
  }
  fDownPos = p;
  const Integer top = ListBoxTopIndex();
  const Integer page = ListBoxPageSize();
  const TRect thumb = ListBoxThumbRect();
  if (ListBoxUpRect().Contains(p)) {
    fListBoxUpBtnDown = true;
    fVUpState = tsArrowBtnUpPressed;
    // The press scrolls one step at once, and the timer only takes care of the repeats.
    ListBoxSetTopIndex(top - 1);
    SetListBoxTimer(1);
  } else if (ListBoxDownRect().Contains(p)) {
    fListBoxDownBtnDown = true;
    fVDownState = tsArrowBtnDownPressed;
    ListBoxSetTopIndex(top + 1);
    SetListBoxTimer(2);
  } else if (thumb.Contains(p)) {
    fThumbDragged = true;
    fVSliderState = tsThumbBtnVertPressed;
    // The distance from the thumb's top to the mouse is kept, so the thumb does not jump when the
    // drag begins.
    fDownSliderPos = p.Y - thumb.Top;
    DrawListBoxScrollBar();
  } else if (p.Y < thumb.Top) {
    fListBoxTrackUpDown = true;
    ListBoxSetTopIndex(std::max<Integer>(0, top + 1 - page));
    SetListBoxTimer(3);
  } else {
    fListBoxTrackDownDown = true;
    ListBoxSetTopIndex(top + page - 1);
    SetListBoxTimer(4);
  }
  return true;
}

void TZCLCustComboBoxStyleHook::ListBoxMouseMove(TPoint p) {
  fMovePos = p;
  if (fThumbDragged) {
    // The travel is the track without the thumb, and it stands for the items that do not fit. With
    // a travel of 65 and 14 such items, a thumb 26 below the up button gives 5.6, so item 6 goes
    // on top. Rounding can repeat an index, and then nothing is drawn.
    const Integer travel = ListBoxScrollRect().Height() - ListBoxUpRect().Height() - ListBoxDownRect().Height() -
                           ListBoxThumbRect().Height();
    if (travel > 0) {
      const Integer count = Integer(CallListProc(LB_GETCOUNT, 0, 0));
      Integer top = Integer(std::lround(double(p.Y - fDownSliderPos - ListBoxUpRect().Bottom) / travel * fInvsibleCount));
      top = std::clamp<Integer>(top, 0, std::max<Integer>(0, count - 1));
      if (top != ListBoxTopIndex()) ListBoxSetTopIndex(top);
    }
    return;
  }
  // Leaving a held arrow stops the repeat. Coming back starts it directly with code 5 or 6,
  // without the first wait.
  if (fListBoxUpBtnDown || fListBoxDownBtnDown) {
    const bool up = fListBoxUpBtnDown;
    const bool over = (up ? ListBoxUpRect() : ListBoxDownRect()).Contains(p);
    TThemedScrollBar& state = up ? fVUpState : fVDownState;
    const TThemedScrollBar pressed = up ? tsArrowBtnUpPressed : tsArrowBtnDownPressed;
    const TThemedScrollBar normal = up ? tsArrowBtnUpNormal : tsArrowBtnDownNormal;
    if (!over && state == pressed) {
      state = normal;
      StopListBoxTimer();
      DrawListBoxScrollBar();
    } else if (over && state != pressed) {
      state = pressed;
      SetListBoxTimer(up ? 5 : 6);
      DrawListBoxScrollBar();
    }
    return;
  }
  // While the track is held only fMovePos matters, which the timer compares with the thumb.
  if (fListBoxTrackUpDown || fListBoxTrackDownDown) return;
  if (!ListBoxBoundsRect().Contains(p)) {
    if (fVSliderState != tsThumbBtnVertNormal || fVUpState != tsArrowBtnUpNormal ||
        fVDownState != tsArrowBtnDownNormal) {
      StopListBoxTimer();
      ListBoxStatesNormal();
      DrawListBoxScrollBar();
    }
    return;
  }
  const TThemedScrollBar thumb = ListBoxThumbRect().Contains(p) ? tsThumbBtnVertHot : tsThumbBtnVertNormal;
  const TThemedScrollBar up = ListBoxUpRect().Contains(p) ? tsArrowBtnUpHot : tsArrowBtnUpNormal;
  const TThemedScrollBar down = ListBoxDownRect().Contains(p) ? tsArrowBtnDownHot : tsArrowBtnDownNormal;
  if (thumb != fVSliderState || up != fVUpState || down != fVDownState) {
    fVSliderState = thumb;
    fVUpState = up;
    fVDownState = down;
    DrawListBoxScrollBar();
  }
}

// Ends whatever was held, wherever the button is let go. The result tells only whether that was in
// the bar, so a release over the items still reaches the list. The timer stops in either case.
bool TZCLCustComboBoxStyleHook::ListBoxLButtonUp(TPoint p) {
  const bool inBar = ListBoxBoundsRect().Contains(p);
  const bool pressedInBar = ListBoxBoundsRect().Contains(fDownPos);
  fListBoxUpBtnDown = fListBoxDownBtnDown = fListBoxTrackUpDown = fListBoxTrackDownDown = false;
  fThumbDragged = false;
  if (fCapturedForBar && pressedInBar) {
    ReleaseCapture();
    fCapturedForBar = false;
  }
  fVSliderState = ListBoxThumbRect().Contains(p) ? tsThumbBtnVertHot : tsThumbBtnVertNormal;
  fVUpState = ListBoxUpRect().Contains(p) ? tsArrowBtnUpHot : tsArrowBtnUpNormal;
  fVDownState = ListBoxDownRect().Contains(p) ? tsArrowBtnDownHot : tsArrowBtnDownNormal;
  DrawListBoxScrollBar();
  StopListBoxTimer();
  return inBar;
}

LRESULT TZCLCustComboBoxStyleHook::ListBoxWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!StyleActive()) return CallListProc(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The list goes first: its procedure is no longer ours to put back.
    const LRESULT result = CallListProc(msg, wParam, lParam);
    StopListBoxTimer();
    fListHandle = 0;
    fDefListBoxProc = nullptr;
    return result;
  }
  // The test runs anew at each message, since items may come and go while the list is shown.
  // Without a bar only the border is drawn, and a repeat left over from an earlier bar is stopped.
  if (!ListHasScrollBar()) {
    switch (msg) {
      case WM_NCPAINT:
        DrawListBoxBorder();
        return 0;
      case WM_TIMER:
        if (wParam == kComboListTimer) {
          StopListBoxTimer();
          return 0;
        }
        break;
      default:
        break;
    }
    return CallListProc(msg, wParam, lParam);
  }
  switch (msg) {
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      if (fIgnoreStyleChanged) return 0;
      break;
    case WM_NCMOUSEMOVE:
    case kComboNcLButtonUp:
    case WM_UPDATEUISTATE:
      return 0;
    case WM_NCHITTEST:
      // With the whole window answering as client, presses on the bar of a simple box arrive as
      // ordinary button messages.
      if (ComboStyle() == csSimple) return HTCLIENT;
      break;
    case WM_NCPAINT:
      DrawListBoxBorder();
      DrawListBoxScrollBar();
      return 0;
    case WM_PAINT: {
      // The list paints its client, its own bar in it included; the
      // style's bar goes over that.
      const LRESULT result = CallListProc(msg, wParam, lParam);
      DrawListBoxScrollBar();
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (ListBoxLButtonDown(ListClientToWindow(lParam))) return 0;
      break;
    case kComboNcLButtonDown: {
      // Non-client messages carry screen coordinates, so the point is first turned into the client
      // coordinates that ListClientToWindow expects.
      TPoint p{XFromLParam(lParam), YFromLParam(lParam)};
      ScreenToClient(fListHandle, p);
      if (ListBoxLButtonDown(ListClientToWindow(MakeLParam(p.X, p.Y)))) return 0;
      break;
    }
    case WM_MOUSEMOVE:
      ListBoxMouseMove(ListClientToWindow(lParam));
      // While a part of the bar is held the list does not see the mouse, so its highlighted item
      // does not follow the drag.
      if (fThumbDragged || fListBoxUpBtnDown || fListBoxDownBtnDown || fListBoxTrackUpDown || fListBoxTrackDownDown)
        return 0;
      break;
    case WM_LBUTTONUP:
      if (ListBoxLButtonUp(ListClientToWindow(lParam))) return 0;
      break;
    case kComboNcLButtonDblClk: {
      TPoint p{XFromLParam(lParam), YFromLParam(lParam)};
      ScreenToClient(fListHandle, p);
      const TPoint w = ListClientToWindow(MakeLParam(p.X, p.Y));
      // A quick second press on an arrow comes as a double click and scrolls one more item. Other
      // non-client double clicks are dropped.
      if (ListBoxUpRect().Contains(w)) ListBoxSetTopIndex(ListBoxTopIndex() - 1);
      else if (ListBoxDownRect().Contains(w)) ListBoxSetTopIndex(ListBoxTopIndex() + 1);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One item per message, whatever the size of the turn; only its sign is used.
      ListBoxSetTopIndex(ListBoxTopIndex() + (rtl::SmallInt(HiWord(wParam)) < 0 ? 1 : -1));
      return 0;
    case WM_TIMER:
      if (wParam == kComboListTimer) {
        ListBoxTimer();
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    // These can scroll the list within its own procedure, so the bar is drawn again after it.
    case LB_SETTOPINDEX: {
      const LRESULT result = CallListProc(msg, wParam, lParam);
      DrawListBoxScrollBar();
      return result;
    }
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
      if (ComboStyle() == csSimple) {
        ListBoxStatesNormal();
        DrawListBoxScrollBar();
      }
      break;
    case WM_PRINT: {
      const LRESULT result = CallListProc(msg, wParam, lParam);
      // The caller's device context gets the border as four strips 2 wide and then the bar, so a
      // printed picture of the list matches the one on screen.
      if ((lParam & kComboPrintNonClient) && wParam) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const TRect r = ListWindowRect();
        TBrushData frame;
        frame.Color = TColor(ColorToRGB(StyleServices()->GetSystemColor(clWindowFrame)));
        for (const TRect& edge : {TRect(r.Left, r.Top, r.Right, r.Top + 2), TRect(r.Left, r.Bottom - 2, r.Right, r.Bottom),
                                  TRect(r.Left, r.Top, r.Left + 2, r.Bottom), TRect(r.Right - 2, r.Top, r.Right, r.Bottom)})
          FillRect(dc, edge, frame);
        DrawListBoxScrollBar(dc);
      }
      return result;
    }
    default:
      break;
  }
  return CallListProc(msg, wParam, lParam);
}

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeZCLComboBox() {
  RegisterPropertyDefiner<TZCLComboValueList>(&DefineComboValues, true);
  TStyleManager::RegisterStyleHook(TZCLComboBox::StaticClass(),
                                   StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
  // The text only when it is the box's own; the chosen item only while
  // unbound (a bound box shows its field); the values only when there are
  // any. The items come before the text (the platform's table), the chosen
  // item after it.
  rtl::RegisterPublishedClass<TZCLComboBox, TCustomComboBox>()
      .Property(u"Text", &TControl::Text, &TControl::SetText)
      .Stored([](TZCLComboBox* c) { return TComponentHelper::HasOwnCaption(c, c->DataLink(), c->Text()); })
      .Property(u"AutoComplete", &TZCLComboBox::AutoComplete, &TZCLComboBox::SetAutoComplete)
      .Default(true)
      .Property(u"AutoDropDown", &TZCLComboBox::AutoDropDown, &TZCLComboBox::SetAutoDropDown)
      .Default(false)
      .Property(u"AutoCloseUp", &TZCLComboBox::AutoCloseUp, &TZCLComboBox::SetAutoCloseUp)
      .Default(false)
      .Property(u"CharCase", &TZCLComboBox::CharCase, &TZCLComboBox::SetCharCase)
      .Default(ecNormal)
      .Property(u"DropDownCount", &TZCLComboBox::DropDownCount, &TZCLComboBox::SetDropDownCount)
      .Default(30)
      .Property(u"ItemHeight", &TZCLComboBox::ItemHeight, &TZCLComboBox::SetItemHeight)
      .Property(u"ItemIndex", &TZCLComboBox::ItemIndex, &TZCLComboBox::SetItemIndex)
      .Stored([](TZCLComboBox* c) {
        // -1 too when the text names an item: reading the text would
        // choose that item.
        if (c->Bound()) return false;
        if (c->ItemIndex() != -1) return true;
        // Example: the text is "czk", no item is chosen and the list has CZK. The -1 is then
        // written, and read after the text it takes back the choice that the text made.
        for (Integer i = 0; i < c->Items()->Count(); ++i)
          if (SameLetters(c->Items()->Strings(i), c->Text())) return true;
        return false;
      })
      .Property(u"MaxLength", &TZCLComboBox::MaxLength, &TZCLComboBox::SetMaxLength)
      .Default(0)
      .Property(u"ReadOnly", &TZCLComboBox::ReadOnly, &TZCLComboBox::SetReadOnly)
      .Default(false)
      .Property(u"Enabled", &TZCLComboBox::RequestedEnabled, &TZCLComboBox::SetEnabled)
      .Default(true)
      // The program's colour and tab stop, not the read-only look.
      .Property(u"Color", &TZCLComboBox::RequestedColor, &TZCLComboBox::SetColor, TypeInfoTColor())
      .Stored([](TZCLComboBox* c) { return !c->ParentColor(); })
      .Property(u"TabStop", &TZCLComboBox::RequestedTabStop, &TZCLComboBox::SetTabStop)
      .Property(u"Values", &TZCLComboBox::Values, &TZCLComboBox::SetValues)
      .Stored(&TZCLComboBox::EnableValues)
      .Property(u"DroppedWidth", &TZCLComboBox::DroppedWidth, &TZCLComboBox::SetDroppedWidth)
      .Default(-1)
      .Property(u"CorrectCaseByList", &TZCLComboBox::CorrectCaseByList, &TZCLComboBox::SetCorrectCaseByList)
      .Default(false)
      .Property(u"DataField", &TZCLComboBox::DataField, &TZCLComboBox::SetDataField)
      .Property(u"DataSource", &TZCLComboBox::DataSource, &TZCLComboBox::SetDataSource);
  // Lets form streaming find the class by its name.
  RegisterClass(TZCLComboBox::StaticClass());
}

// Takes back the four registrations of InitializeZCLComboBox. The style hook has to be named with
// the same control class and hook class as there.
void FinalizeZCLComboBox() {
  UnregisterPropertyDefiner(typeid(TZCLComboValueList));
  UnRegisterClass(TZCLComboBox::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLComboBox));
  TStyleManager::UnRegisterStyleHook(TZCLComboBox::StaticClass(),
                                     StyleHookClass<TZCLCustComboBoxStyleHook>(u"TZCLCustComboBoxStyleHook"));
}

}  // namespace zt
