// Serializable lists, maps and boxed values, and the factory that makes them
// again from their class identifiers.
#include "base/lib/Core/uContainers.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

// Holds pointers, integers, interfaces, strings and GUIDs in lists and keyed maps, and moves them
// to and from data-tree nodes. Pointer-based lists add through AddItem, which applies the sorted
// flag and the duplicates rule; maps add through AddPair, over a string list that carries each
// value beside its key. Both report in a stored flag whether the item was taken, and the interface
// variants take a reference only then, giving it up on removal, replacement or clearing. Loading
// uses the same add paths, so its results obey the same rules. InitializeContainers fills the
// factory and hands it to ZtMarshal, and FinalizeContainers undoes that.
IPtr<TZtSerializableObjectFactory> ZtContainersFactory;

namespace {

// Keeps only the low 32 bits of the slot, read as signed. The step through Cardinal makes the
// narrowing explicit, so a slot made from -1 comes back as -1.
Integer Low32(void* value) { return Integer(Cardinal(reinterpret_cast<NativeUInt>(value))); }

// Widens through NativeInt, so a negative number is sign-extended across the whole pointer. Low32
// reverses this for every Integer.
void* ItemOfInteger(Integer value) { return reinterpret_cast<void*>(NativeInt(value)); }

// Names of data-tree nodes compare ignoring case.
bool IsNamed(IZtDataTreeNode* node, StringView name) {
  return ZRLString::Same(node->Name(), name, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtCustomPointerList

TZtCustomPointerList::TZtCustomPointerList()
    : fCompareValues(MethodOf<&TZtCustomPointerList::DefaultCompareValues>(this)) {}

TZtCustomPointerList::~TZtCustomPointerList() {
  fSorted = false;
  fItems.Clear();
}

// Turning sorting on reorders the items in place; turning it off leaves them in the order they
// have. Lists of zero or one item need only the flag.
void TZtCustomPointerList::SetSorted(bool value) {
  if (value == fSorted) return;
  if (value && fItems.Count() > 1) {
    // The sorter knows only positions. It swaps through the callback and compares through
    // CompareIndexes, so the raw pointers stay inside fItems and the current fCompareValues
    // decides the order.
    ZtSortIndexRangeOfObject(
        0, fItems.Count() - 1, this,
        [](void* context, Integer i, Integer j) {
          static_cast<TZtCustomPointerList*>(context)->fItems.Exchange(i, j);
        },
        MethodOf<&TZtCustomPointerList::CompareIndexes>(this));
  }
  // Set after the sort, because a true flag promises ordered items to the binary searches.
  fSorted = value;
}

// Null restores the default comparison, so fCompareValues can be called without a check. The items
// are not reordered here, so choose the comparison before turning sorting on.
void TZtCustomPointerList::SetCompareValues(TZtCompareValuesProcObject value) {
  fCompareValues = value ? value : MethodOf<&TZtCustomPointerList::DefaultCompareValues>(this);
}

// Compares as signed 32-bit numbers, so -1 sorts before 0. Two comparisons are used rather than a
// subtraction, which would overflow for pairs such as 2147483647 and -1.
Integer TZtCustomPointerList::DefaultCompareValues(void* item1, void* item2) {
  const Integer a = Low32(item1), b = Low32(item2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Adapts the value comparison to the index-based form that the sorter in SetSorted expects; the
// context argument is not needed.
Integer TZtCustomPointerList::CompareIndexes(void*, Integer index1, Integer index2) {
  return fCompareValues(fItems.Get(index1), fItems.Get(index2));
}

void* TZtCustomPointerList::ItemForSearch(void*, Integer index) { return fItems.Get(index); }

// Valid only while the items are in fCompareValues order. When found is false, the result is the
// position where the value belongs, and AddItem inserts there.
Integer TZtCustomPointerList::SearchSorted(void* value, bool& found) {
  return ZtSearchSortedIndex(this, value, fItems.Count(),
                             MethodOf<&TZtCustomPointerList::ItemForSearch>(this), fCompareValues,
                             found);
}

// Finds the lowest position whose item compares equal. On a sorted list a passed comparison must
// agree with the order the items already have, or the halving search can miss matches. On a miss,
// a sorted list sets index to the insertion point, while an unsorted list leaves index untouched.
bool TZtCustomPointerList::FindFirst(void* value, Integer& index,
                                     TZtCompareValuesProcObject compare) {
  const TZtCompareValuesProcObject cmp = compare ? compare : fCompareValues;
  if (fSorted) {
    Integer lo = 0, hi = fItems.Count() - 1;
    bool found = false;
    while (lo <= hi) {
      // The sum is made unsigned so that two large indexes cannot overflow a signed Integer:
      // 2000000000 twice gives 4000000000, which halves back to 2000000000.
      const Integer mid = Integer((unsigned(lo) + unsigned(hi)) >> 1);
      const Integer c = cmp(fItems.Get(mid), value);
      if (c < 0) {
        lo = mid + 1;
      } else {
        // A match does not stop the search; it goes on to the left for an earlier one. With items
        // 2, 5, 5, 9 and value 5, mid 1 matches and hi becomes 0, then mid 0 holds 2 and lo
        // becomes 1, so the answer is 1.
        hi = mid - 1;
        if (c == 0) {
          found = true;
          index = mid;
        }
      }
    }
    // Here lo is the first position whose item is greater than the value. Looking for 6 in 2, 5,
    // 5, 9 ends with lo at 3, in front of the 9.
    if (!found) index = lo;
    return found;
  }
  for (Integer i = 0; i < fItems.Count(); ++i) {
    if (cmp(fItems.Get(i), value) == 0) {
      index = i;
      return true;
    }
  }
  return false;
}

// Mirror of FindFirst that returns the highest matching position. On a miss in a sorted list,
// index is the last item below the value, or -1 if there is none; an unsorted miss leaves index as
// it was.
bool TZtCustomPointerList::FindLast(void* value, Integer& index,
                                    TZtCompareValuesProcObject compare) {
  const TZtCompareValuesProcObject cmp = compare ? compare : fCompareValues;
  if (fSorted) {
    Integer lo = 0, hi = fItems.Count() - 1;
    bool found = false;
    while (lo <= hi) {
      const Integer mid = Integer((unsigned(lo) + unsigned(hi)) >> 1);
      const Integer c = cmp(fItems.Get(mid), value);
      if (c <= 0) {
        // Moves right even on a match, to look for a later one. With items 2, 5, 5, 9 and value 5,
        // the matches at 1 and 2 are recorded in turn, then the 9 at 3 ends the search with 2.
        lo = mid + 1;
        if (c == 0) {
          found = true;
          index = mid;
        }
      } else {
        hi = mid - 1;
      }
    }
    if (!found) index = hi;
    return found;
  }
  // Unsorted items are walked from the end, so the first hit is already the last match.
  for (Integer i = fItems.Count() - 1; i >= 0; --i) {
    if (cmp(fItems.Get(i), value) == 0) {
      index = i;
      return true;
    }
  }
  return false;
}

// Goes through AddItem, so a sorted list places loaded items in order and its duplicates rule may
// skip one or throw.
void TZtCustomPointerList::DoLoadItem(IZtDataTreeNode* itemNode) {
  bool stored = false;
  AddItem(ItemOfInteger(itemNode->AsInteger()), stored);
}

// Writes the item as a 32-bit number, the form DoLoadItem reads back.
void TZtCustomPointerList::DoSaveItem(IZtDataTreeNode* itemNode, Integer index) {
  ZT_ASSERT(itemNode != nullptr);
  itemNode->SetAsInteger(Low32(fItems.Get(index)));
}

// This base version knows no item type and reports every pair as different. Subclasses override
// it, otherwise DoSameAs could succeed only for empty lists.
bool TZtCustomPointerList::SameItemAt(Integer, IZtCommonList*) { return false; }

// Supplies the value shown in the duplicate error of AddItem. The Cardinal cast keeps negative
// numbers at eight digits: 255 gives 000000FF and -1 gives FFFFFFFF.
String TZtCustomPointerList::ItemToText(void* value) { return IntToHex(Cardinal(Low32(value)), 8); }

void TZtCustomPointerList::DoLoad(IZtDataTreeNode* data) {
  for (IPtr<IZtDataTreeNode> child = data->FirstChild(); child; child = child->Next())
    DoLoadItem(child.get());
}

void TZtCustomPointerList::DoSave(IZtDataTreeNode* data) {
  for (Integer i = 0; i < fItems.Count(); ++i) DoSaveItem(data->AddChild(u"Item").get(), i);
}

// Puts the duplicates rule back to accepting, but leaves the sorted flag and the comparison as
// they were.
void TZtCustomPointerList::DoClear() {
  ClearItems();
  fDuplicates = dupAccept;
}

// Equality needs the same count and equal items at the same positions, so order matters. A null
// object, or one that is not a list, is unequal. Two empty lists are equal without their item
// types being checked, since that check happens in SameItemAt.
bool TZtCustomPointerList::DoSameAs(IZtSerializable* object) {
  IPtr<IZtCommonList> other;
  if (!object || !Supports<IZtCommonList>(static_cast<IInterface*>(object), other)) return false;
  if (other->GetCount() != fItems.Count()) return false;
  for (Integer i = 0; i < fItems.Count(); ++i)
    if (!SameItemAt(i, other.get())) return false;
  return true;
}

// Returns the item's position and tells in stored whether the list took it. Callers that own
// references depend on stored, because under dupIgnore the returned index belongs to the entry
// that was already there.
Integer TZtCustomPointerList::AddItem(void* value, bool& stored) {
  stored = false;
  // The duplicates rule applies only to sorted lists; an unsorted one appends whatever it is
  // given.
  if (!fSorted) {
    const Integer index = fItems.Add(value);
    stored = true;
    return index;
  }
  bool found = false;
  const Integer index = SearchSorted(value, found);
  if (found) {
    if (fDuplicates == dupIgnore) return index;
    if (fDuplicates == dupError) throw EZtList(Format(SZtListHasValue, {ItemToText(value)}));
  }
  // Reached for a new value, or for an equal one under dupAccept. Inserting at the searched
  // position keeps the order that SearchSorted relies on.
  fItems.Insert(index, value);
  stored = true;
  return index;
}

// A position chosen by the caller could break the sort order, so a sorted list refuses before
// anything changes.
void TZtCustomPointerList::InsertItem(void* value, Integer index) {
  if (fSorted) throw EZtList(SZtListSortedInsert);
  fItems.Insert(index, value);
}

// Overwriting in place could break the order just as inserting could, so it is refused in the same
// way.
void TZtCustomPointerList::SetItemAt(Integer index, void* value) {
  if (fSorted) throw EZtList(SZtListSortedInsert);
  fItems.Put(index, value);
}

// An unsorted list looks up the pointer itself, while a sorted one asks fCompareValues. A custom
// comparison can therefore return an item that is equal but not identical.
Integer TZtCustomPointerList::IndexOfItem(void* value) {
  if (!fSorted) return fItems.IndexOf(value);
  bool found = false;
  const Integer index = SearchSorted(value, found);
  return found ? index : -1;
}

// Hands back the raw pointer and releases nothing. The value must be read before Delete removes
// its slot.
void* TZtCustomPointerList::ExtractAt(Integer index) {
  void* value = fItems.Get(index);
  fItems.Delete(index);
  return value;
}

void TZtCustomPointerList::ClearItems() { fItems.Clear(); }

// ---------------------------------------------------------------------------
// TZtPointerList

IPtr<IZtPointerList> TZtPointerList::New() { return IPtr<IZtPointerList>(NewObject<TZtPointerList>()); }

Integer TZtPointerList::Add(void* value) {
  bool stored = false;
  return AddItem(value, stored);
}

// Removes a single occurrence; an absent value is ignored.
void TZtPointerList::RemoveValue(void* value) {
  const Integer index = IndexOfItem(value);
  if (index >= 0) RemoveItem(index);
}

bool TZtPointerList::Exist(void* value, TZtCompareValuesProcObject compare) {
  Integer index = 0;
  return FindFirst(value, index, compare);
}

// Compares the whole pointer, not what it points to. The index is valid in the other list because
// DoSameAs has already matched the counts.
bool TZtPointerList::SameItemAt(Integer index, IZtCommonList* other) {
  IPtr<IZtPointerList> list;
  if (!Supports<IZtPointerList>(static_cast<IInterface*>(other), list)) return false;
  return list->GetItem(index) == ItemAt(index);
}

// ---------------------------------------------------------------------------
// TZtIntegerList

IPtr<IZtIntegerList> TZtIntegerList::New() { return IPtr<IZtIntegerList>(NewObject<TZtIntegerList>()); }

IPtr<IZtIntegerList> TZtIntegerList::New(std::initializer_list<Integer> values) {
  IPtr<IZtIntegerList> list = New();
  for (Integer v : values) list->Add(v);
  return list;
}

Integer TZtIntegerList::Add(Integer value) {
  bool stored = false;
  return AddItem(ToItem(value), stored);
}

void TZtIntegerList::RemoveValue(Integer value) {
  const Integer index = IndexOfItem(ToItem(value));
  if (index >= 0) RemoveItem(index);
}

// Wraps each number in the prefix and suffix and puts the separator only between entries. Items 1
// and 2 with a comma, an opening and a closing bracket give [1],[2].
String TZtIntegerList::Join(StringView separator, StringView prefix, StringView suffix) {
  String result;
  for (Integer i = 0; i < Count(); ++i) {
    if (i > 0) result += separator;
    result += prefix;
    result += ZRLString::IntToStr(GetItem(i));
    result += suffix;
  }
  return result;
}

// Collects the items that the given list lacks, in this list's order and with repeats kept. A null
// list counts as empty, so the result is then a full copy.
IPtr<IZtIntegerList> TZtIntegerList::Complement(IZtIntegerList* list) {
  IPtr<IZtIntegerList> result = New();
  for (Integer i = 0; i < Count(); ++i)
    if (!list || list->IndexOf(GetItem(i)) == -1) result->Add(GetItem(i));
  return result;
}

// Order and repeats come from this list: 3, 1, 3 against 3, 4 gives 3, 3. A null list gives an
// empty result, not null.
IPtr<IZtIntegerList> TZtIntegerList::Intersection(IZtIntegerList* list) {
  IPtr<IZtIntegerList> result = New();
  if (!list) return result;
  for (Integer i = 0; i < Count(); ++i)
    if (list->IndexOf(GetItem(i)) >= 0) result->Add(GetItem(i));
  return result;
}

// Copies this list whole, repeats included, then adds the other list's items that the result does
// not hold yet. For 1, 1, 2 and 2, 3, 3 the result is 1, 1, 2, 3.
IPtr<IZtIntegerList> TZtIntegerList::Union(IZtIntegerList* list) {
  IPtr<IZtIntegerList> result = New();
  for (Integer i = 0; i < Count(); ++i) result->Add(GetItem(i));
  if (list) {
    for (Integer i = 0; i < list->GetCount(); ++i)
      if (result->IndexOf(list->GetItem(i)) == -1) result->Add(list->GetItem(i));
  }
  return result;
}

bool TZtIntegerList::SameItemAt(Integer index, IZtCommonList* other) {
  IPtr<IZtIntegerList> list;
  if (!Supports<IZtIntegerList>(static_cast<IInterface*>(other), list)) return false;
  return list->GetItem(index) == GetItem(index);
}

// ---------------------------------------------------------------------------
// TZtCustomInterfaceList

TZtCustomInterfaceList::~TZtCustomInterfaceList() {
  // The base destructor only forgets the raw pointers, so the references have to be given up here,
  // before it runs.
  fSorted = false;
  DropReferences();
}

// Interface pointers have no stored form at this level, so loading an item throws. An empty node
// still loads, because DoLoad then never reaches this call.
void TZtCustomInterfaceList::DoLoadItem(IZtDataTreeNode*) { throw EZtList(SZtListNoDeserialization); }

void TZtCustomInterfaceList::DoSaveItem(IZtDataTreeNode*, Integer) {
  throw EZtList(SZtListNoSerialization);
}

void TZtCustomInterfaceList::DoClear() {
  // Must come before the base call, which would empty the list without releasing anything. After
  // this, the base call has only the duplicates rule to reset.
  DropReferences();
  TZtCustomPointerList::DoClear();
}

void TZtCustomInterfaceList::DropReferences() {
  // Emptied before the references go, so that an item's destructor never
  // sees a list holding freed items.
  std::vector<void*> items;
  // Reserving first means the copying loop does not have to reallocate.
  items.reserve(size_t(fItems.Count()));
  for (Integer i = 0; i < fItems.Count(); ++i) items.push_back(fItems.Get(i));
  fItems.Clear();
  for (void* item : items)
    if (item) static_cast<IInterface*>(item)->_Release();
}

// ---------------------------------------------------------------------------
// TZtInterfaceList

IPtr<IZtInterfaceList> TZtInterfaceList::New() {
  return IPtr<IZtInterfaceList>(NewObject<TZtInterfaceList>());
}

// The list holds one counted reference per stored item. When a sorted list ignores a duplicate,
// stored stays false and no reference is taken; otherwise the later single release would leave the
// count too high.
Integer TZtInterfaceList::Add(IInterface* value) {
  bool stored = false;
  const Integer index = AddItem(value, stored);
  if (stored && value) value->_AddRef();
  return index;
}

void TZtInterfaceList::Insert(IInterface* value, Integer index) {
  // Throws on a sorted list, so the reference is taken only after the insertion has succeeded.
  InsertItem(value, index);
  if (value) value->_AddRef();
}

IPtr<IInterface> TZtInterfaceList::Remove(Integer index) {
  IPtr<IInterface> result;
  // Attach takes over the reference the list was holding without adding another, so removal passes
  // ownership to the caller and the count does not change.
  result.Attach(static_cast<IInterface*>(RemoveItem(index)));
  return result;
}

void TZtInterfaceList::RemoveValue(IInterface* value) {
  const Integer index = IndexOfItem(value);
  // Calls Remove and drops the returned pointer, which releases the list's reference. RemoveItem
  // alone would lose the raw pointer with its reference still counted.
  if (index >= 0) Remove(index);
}

IPtr<IInterface> TZtInterfaceList::GetItem(Integer index) {
  return IPtr<IInterface>(static_cast<IInterface*>(ItemAt(index)));
}

void TZtInterfaceList::SetItem(Integer index, IInterface* value) {
  auto* old = static_cast<IInterface*>(ItemAt(index));  // index checked first
  SetItemAt(index, value);                               // refused when sorted
  // The new reference is taken before the old one is released, so storing the object that is
  // already there cannot destroy it in between.
  if (value) value->_AddRef();
  if (old) old->_Release();
}

bool TZtInterfaceList::Exist(IInterface* value, TZtCompareValuesProcObject compare) {
  Integer index = 0;
  return TZtCustomPointerList::FindFirst(value, index, compare);
}

// Equality here means the same interface pointer; the contents of two different objects are not
// compared.
bool TZtInterfaceList::SameItemAt(Integer index, IZtCommonList* other) {
  IPtr<IZtInterfaceList> list;
  if (!Supports<IZtInterfaceList>(static_cast<IInterface*>(other), list)) return false;
  return list->GetItem(index).get() == static_cast<IInterface*>(ItemAt(index));
}

// ---------------------------------------------------------------------------
// TZtCustomStringList

TZtCustomStringList::TZtCustomStringList() { fItems.SetDuplicates(dupAccept); }

void TZtCustomStringList::DoSave(IZtDataTreeNode* data) {
  for (Integer i = 0; i < fItems.Count(); ++i) data->AddChild(u"Item")->SetAsString(fItems.Get(i));
}

// Appends each child's text whatever the child is named, and does not clear the list first.
void TZtCustomStringList::DoLoad(IZtDataTreeNode* data) {
  for (IPtr<IZtDataTreeNode> child = data->FirstChild(); child; child = child->Next())
    AddString(child->AsString());
}

void TZtCustomStringList::DoClear() { fItems.Clear(); }

Integer TZtCustomStringList::AddString(StringView value) { return fItems.Add(String(value)); }

// Items are trimmed, and blank ones are left out together with their prefix, suffix and separator.
// Items a, blank, b with a comma, an opening and a closing bracket give [a],[b].
String TZtCustomStringList::JoinItems(StringView separator, StringView prefix, StringView suffix) {
  String result;
  bool first = true;
  for (Integer i = 0; i < fItems.Count(); ++i) {
    const String item = Trim(fItems.Get(i));
    if (item.empty()) continue;
    // A flag is used rather than the index, because the leading items may be blank and must not
    // cause a separator at the start.
    if (!first) result += separator;
    first = false;
    result += prefix;
    result += item;
    result += suffix;
  }
  return result;
}

// Replaces the contents with the trimmed pieces of the text. Blank text leaves the list empty.
// Empty pieces inside the text are kept, so a,,b gives a, an empty item and b, though JoinItems
// would leave the empty one out.
void TZtCustomStringList::SplitItems(StringView separator, StringView value) {
  fItems.Clear();
  if (Trim(value).empty()) return;
  // An empty separator cannot advance: the whole text is one piece.
  if (separator.empty()) {
    AddString(Trim(value));
    return;
  }
  size_t pos = 0;
  while (pos < value.size()) {
    size_t end = value.find(separator, pos);
    // Without a further separator the piece runs to the end, and pos then passes the size and ends
    // the loop. A separator at the very end adds no empty piece: a, gives just a.
    if (end == StringView::npos) end = value.size();
    AddString(Trim(value.substr(pos, end - pos)));
    pos = end + separator.size();
  }
}

// ---------------------------------------------------------------------------
// TZtStringList

IPtr<IZtStringList> TZtStringList::New() { return IPtr<IZtStringList>(NewObject<TZtStringList>()); }

IPtr<IZtStringList> TZtStringList::New(std::initializer_list<StringView> items) {
  IPtr<IZtStringList> list = New();
  for (StringView s : items) list->Add(s);
  return list;
}

String TZtStringList::Remove(Integer index) {
  String value = fItems.Get(index);
  fItems.Delete(index);
  return value;
}

void TZtStringList::RemoveValue(StringView value) {
  const Integer index = IndexOf(value);
  if (index >= 0) Remove(index);
}

// Keeps the strings the given list does not have, in this list's order. A null list excludes
// nothing.
IPtr<IZtStringList> TZtStringList::Complement(IZtStringList* list) {
  IPtr<IZtStringList> result = New();
  for (Integer i = 0; i < Count(); ++i)
    if (!list || list->IndexOf(fItems.Get(i)) == -1) result->Add(fItems.Get(i));
  return result;
}

IPtr<IZtStringList> TZtStringList::Intersection(IZtStringList* list) {
  IPtr<IZtStringList> result = New();
  if (!list) return result;
  for (Integer i = 0; i < Count(); ++i)
    if (list->IndexOf(fItems.Get(i)) >= 0) result->Add(fItems.Get(i));
  return result;
}

// Keeps this list's own repeats, but takes each new string of the other list once, since the check
// is made against the growing result.
IPtr<IZtStringList> TZtStringList::Union(IZtStringList* list) {
  IPtr<IZtStringList> result = New();
  for (Integer i = 0; i < Count(); ++i) result->Add(fItems.Get(i));
  if (list) {
    for (Integer i = 0; i < list->GetCount(); ++i) {
      const String s = list->GetItem(i);
      if (result->IndexOf(s) == -1) result->Add(s);
    }
  }
  return result;
}

// Changes this list in place, where Union builds a new one. Repeats within the given list are
// added once, and merging a list into itself adds nothing.
void TZtStringList::MergeWith(IZtStringList* list) {
  if (!list) return;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    const String s = list->GetItem(i);
    if (IndexOf(s) == -1) Add(s);
  }
}

// Appends without clearing or looking for duplicates: a list holding a, copied from a, b, becomes
// a, a, b.
void TZtStringList::CopyFrom(IZtStringList* list) {
  if (!list) return;
  // The count is taken first: copying a list into itself doubles it once.
  const Integer n = list->GetCount();
  for (Integer i = 0; i < n; ++i) Add(list->GetItem(i));
}

// ---------------------------------------------------------------------------
// TZtGUIDList

IPtr<IZtGUIDList> TZtGUIDList::New() { return IPtr<IZtGUIDList>(NewObject<TZtGUIDList>()); }

// GUIDs are kept as packed text in the string storage. Lookups compare that text, so every value
// must go through the same Pack call on its way in and when searched for.
Integer TZtGUIDList::Add(const TGUID& value) { return AddString(ZRLGuid::Pack(value)); }

void TZtGUIDList::Insert(const TGUID& value, Integer index) {
  fItems.Insert(index, ZRLGuid::Pack(value));
}

TGUID TZtGUIDList::Remove(Integer index) {
  const String packed = fItems.Get(index);
  fItems.Delete(index);
  return ZRLGuid::Unpack(packed);
}

void TZtGUIDList::RemoveValue(const TGUID& value) {
  const Integer index = IndexOf(value);
  // Deletes the entry directly, since unpacking a value that nobody receives would be wasted work.
  if (index >= 0) fItems.Delete(index);
}

TGUID TZtGUIDList::GetItem(Integer index) { return ZRLGuid::Unpack(fItems.Get(index)); }

void TZtGUIDList::SetItem(Integer index, const TGUID& value) {
  fItems.Put(index, ZRLGuid::Pack(value));
}

Integer TZtGUIDList::IndexOf(const TGUID& value) { return fItems.IndexOf(ZRLGuid::Pack(value)); }

// ---------------------------------------------------------------------------
// TZtCustomPointerMap

TZtCustomPointerMap::~TZtCustomPointerMap() { fItems.Clear(); }

IPtr<IZtStringList> TZtCustomPointerMap::GetAllKeys() {
  IPtr<IZtStringList> keys = TZtStringList::New();
  for (Integer i = 0; i < fItems.Count(); ++i) keys->Add(fItems.Get(i));
  return keys;
}

// A missing value node stands for a null value, so a key stored alone still gets its entry.
void TZtCustomPointerMap::DoLoadValue(IZtDataTreeNode* valueNode, StringView key) {
  bool stored = false;
  AddPair(key, valueNode ? ItemOfInteger(valueNode->AsInteger()) : nullptr, stored);
}

void TZtCustomPointerMap::DoSaveValue(IZtDataTreeNode* valueNode, Integer index) {
  ZT_ASSERT(valueNode != nullptr);
  valueNode->SetAsInteger(Low32(ValueAt(index)));
}

// Two stored forms are read: the written one, a flat sequence of "Key" and
// "Value" children, and one child per entry holding its own "Key" and
// "Value". A "Key" child without a "Key" child of its own is the flat form;
// a "Value" right after it belongs to it.
void TZtCustomPointerMap::DoLoad(IZtDataTreeNode* data) {
  IPtr<IZtDataTreeNode> child = data->FirstChild();
  while (child) {
    // The test for a nested Key tells the two forms apart when an entry node is itself named Key.
    if (IsNamed(child.get(), u"Key") && !child->GetChild(u"Key")) {
      const String key = child->AsString();
      IPtr<IZtDataTreeNode> next = child->Next();
      if (next && IsNamed(next.get(), u"Value")) {
        DoLoadValue(next.get(), key);
        child = next->Next();
      } else {
        // A key followed by something other than a Value gets null, and that next node is then
        // handled in its own right. Key a, Value 1, Key b, Key c, Value 3 loads as a with 1, b
        // with null and c with 3.
        DoLoadValue(nullptr, key);
        child = std::move(next);
      }
      continue;
    }
    // Form with one node per entry: key and value are both read from inside the child, and a
    // missing Value child is passed on as null.
    const IPtr<IZtDataTreeNode> value = child->GetChild(u"Value");
    DoLoadValue(value.get(), child->ReadString(u"Key", u""));
    child = child->Next();
  }
}

// Each Value must directly follow its Key, because DoLoad pairs them by position.
void TZtCustomPointerMap::DoSave(IZtDataTreeNode* data) {
  for (Integer i = 0; i < fItems.Count(); ++i) {
    data->AddChild(u"Key")->SetAsString(fItems.Get(i));
    DoSaveValue(data->AddChild(u"Value").get(), i);
  }
}

void TZtCustomPointerMap::DoClear() { fItems.Clear(); }

// Returns the entry's index and sets stored only if the map took the value. AddIntf uses that to
// decide whether to take a reference.
Integer TZtCustomPointerMap::AddPair(StringView key, void* value, bool& stored) {
  // Unsorted, an equal key is taken again (the hashed list would apply its
  // duplicates rule to every add); sorted, the list's rule keeps the entry
  // it has.
  if (!fItems.Sorted()) {
    const Integer index = fItems.Count();
    fItems.InsertObject(index, String(key), static_cast<TObject*>(value));
    stored = true;
    return index;
  }
  // AddObject returns an index whether or not it added anything, so a change in the count is what
  // shows that the entry is new.
  const Integer before = fItems.Count();
  const Integer index = fItems.AddObject(String(key), static_cast<TObject*>(value));
  stored = fItems.Count() > before;
  return index;
}

// ---------------------------------------------------------------------------
// TZtPointerMap

IPtr<IZtPointerMap> TZtPointerMap::New() { return IPtr<IZtPointerMap>(NewObject<TZtPointerMap>()); }

Integer TZtPointerMap::Add(StringView key, void* value) {
  bool stored = false;
  return AddPair(key, value, stored);
}

// Returns null for an unknown key, which looks the same as a stored null value.
void* TZtPointerMap::Remove(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : RemoveAt(index);
}

void* TZtPointerMap::GetItem(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : ValueAt(index);
}

// Looks the key up before adding, because Add on an unsorted map would append a second entry with
// the same key.
void TZtPointerMap::SetItem(StringView key, void* value) {
  const Integer index = IndexOfKey(key);
  if (index >= 0)
    PutValue(index, value);
  else
    Add(key, value);
}

void TZtPointerMap::SetItemAt(Integer index, void* value) { PutValue(index, value); }

void* TZtPointerMap::RemoveAt(Integer index) {
  void* value = ValueAt(index);
  fItems.Delete(index);
  return value;
}

// ---------------------------------------------------------------------------
// TZtClassMap

namespace {
// Class references are stored in the untyped slot. The const is cast away only to fit that slot,
// and ItemToClass turns the pointer back on reading.
void* ClassToItem(TClass c) { return const_cast<void*>(static_cast<const void*>(c)); }
TClass ItemToClass(void* p) { return static_cast<TClass>(p); }
}  // namespace

IPtr<IZtClassMap> TZtClassMap::New() { return IPtr<IZtClassMap>(NewObject<TZtClassMap>()); }

Integer TZtClassMap::Add(StringView key, TClass value) {
  bool stored = false;
  return AddPair(key, ClassToItem(value), stored);
}

TClass TZtClassMap::Remove(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : RemoveAt(index);
}

TClass TZtClassMap::GetItem(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : ItemToClass(ValueAt(index));
}

// Overwrites the value of a known key and adds an unknown one, so repeated calls do not pile up
// entries.
void TZtClassMap::SetItem(StringView key, TClass value) {
  const Integer index = IndexOfKey(key);
  if (index >= 0)
    PutValue(index, ClassToItem(value));
  else
    Add(key, value);
}

TClass TZtClassMap::GetItemAt(Integer index) { return ItemToClass(ValueAt(index)); }

void TZtClassMap::SetItemAt(Integer index, TClass value) { PutValue(index, ClassToItem(value)); }

// The value is read before Delete, which removes the key and its slot together.
TClass TZtClassMap::RemoveAt(Integer index) {
  void* value = ValueAt(index);
  fItems.Delete(index);
  return ItemToClass(value);
}

// ---------------------------------------------------------------------------
// TZtCustomInterfaceMap

TZtCustomInterfaceMap::~TZtCustomInterfaceMap() { DropReferences(); }

// Interface values have no stored form at this level; TZtSerializableMap overrides both value
// methods to supply one.
void TZtCustomInterfaceMap::DoLoadValue(IZtDataTreeNode*, StringView) {
  throw EZtList(SZtListNoDeserialization);
}

void TZtCustomInterfaceMap::DoSaveValue(IZtDataTreeNode*, Integer) {
  throw EZtList(SZtListNoSerialization);
}

// References are released while the entries can still be read; the base version only empties the
// string list.
void TZtCustomInterfaceMap::DoClear() {
  DropReferences();
  TZtCustomPointerMap::DoClear();
}

// Values enter the untyped slot as IInterface pointers and must be cast back to exactly that type.
// A pointer to another interface of the same object may hold a different address.
Integer TZtCustomInterfaceMap::AddIntf(StringView key, IInterface* value) {
  bool stored = false;
  const Integer index = AddPair(key, value, stored);
  if (stored && value) value->_AddRef();
  return index;
}

// Transfers the map's reference to the caller: the entry goes without a release, and Attach adopts
// the pointer without counting it again.
IPtr<IInterface> TZtCustomInterfaceMap::RemoveIntfAt(Integer index) {
  auto* value = static_cast<IInterface*>(ValueAt(index));
  fItems.Delete(index);
  IPtr<IInterface> result;
  result.Attach(value);
  return result;
}

IPtr<IInterface> TZtCustomInterfaceMap::IntfAt(Integer index) const {
  return IPtr<IInterface>(static_cast<IInterface*>(ValueAt(index)));
}

// PutValue only swaps the raw pointer, so the counts are adjusted here. Taking the new reference
// first keeps the object alive when the same value is stored again.
void TZtCustomInterfaceMap::SetIntfAt(Integer index, IInterface* value) {
  auto* old = static_cast<IInterface*>(ValueAt(index));
  PutValue(index, value);
  if (value) value->_AddRef();
  if (old) old->_Release();
}

void TZtCustomInterfaceMap::SetIntf(StringView key, IInterface* value) {
  const Integer index = IndexOfKey(key);
  if (index >= 0)
    SetIntfAt(index, value);
  else
    AddIntf(key, value);
}

// Copies the pointers out and empties the map before releasing them, so a destructor that calls
// back into the map finds no entries for objects already being freed.
void TZtCustomInterfaceMap::DropReferences() {
  std::vector<IInterface*> values;
  values.reserve(size_t(fItems.Count()));
  for (Integer i = 0; i < fItems.Count(); ++i) values.push_back(static_cast<IInterface*>(ValueAt(i)));
  fItems.Clear();
  for (IInterface* value : values)
    if (value) value->_Release();
}

// ---------------------------------------------------------------------------
// TZtInterfaceMap

IPtr<IZtInterfaceMap> TZtInterfaceMap::New() { return IPtr<IZtInterfaceMap>(NewObject<TZtInterfaceMap>()); }

IPtr<IInterface> TZtInterfaceMap::Remove(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : RemoveIntfAt(index);
}

IPtr<IInterface> TZtInterfaceMap::GetItem(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : IntfAt(index);
}

// ---------------------------------------------------------------------------
// TZtSerializableMap

namespace {
// Returns null both for a null value and for an object that does not offer IZtSerializable, so
// callers need no separate check.
IPtr<IZtSerializable> AsSerializable(const IPtr<IInterface>& value) {
  IPtr<IZtSerializable> result;
  if (value) Supports<IZtSerializable>(value.get(), result);
  return result;
}
}  // namespace

IPtr<IZtSerializableMap> TZtSerializableMap::New() {
  return IPtr<IZtSerializableMap>(NewObject<TZtSerializableMap>());
}

Integer TZtSerializableMap::Add(StringView key, IZtSerializable* value) {
  return AddIntf(key, static_cast<IInterface*>(value));
}

// The reference taken out of the map lives in a temporary until AsSerializable has obtained its
// own, so the object survives the conversion.
IPtr<IZtSerializable> TZtSerializableMap::Remove(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : AsSerializable(RemoveIntfAt(index));
}

IPtr<IZtSerializable> TZtSerializableMap::GetItem(StringView key) {
  const Integer index = IndexOfKey(key);
  return index < 0 ? nullptr : AsSerializable(IntfAt(index));
}

void TZtSerializableMap::SetItem(StringView key, IZtSerializable* value) {
  SetIntf(key, static_cast<IInterface*>(value));
}

IPtr<IZtSerializable> TZtSerializableMap::GetItemAt(Integer index) {
  return AsSerializable(IntfAt(index));
}

void TZtSerializableMap::SetItemAt(Integer index, IZtSerializable* value) {
  SetIntfAt(index, static_cast<IInterface*>(value));
}

IPtr<IZtSerializable> TZtSerializableMap::RemoveAt(Integer index) {
  return AsSerializable(RemoveIntfAt(index));
}

// Rebuilds the object through ZtMarshal, which must therefore exist before a map with entries is
// loaded. Add takes the map's own reference, and the local one ends with the call.
void TZtSerializableMap::DoLoadValue(IZtDataTreeNode* valueNode, StringView key) {
  ZT_ASSERT(valueNode != nullptr);
  const IPtr<IZtSerializable> value = ZtMarshal->Load(valueNode, u"Object");
  Add(key, value.get());
}

// Uses the same Object name as DoLoadValue; the two must stay equal for saved maps to load.
void TZtSerializableMap::DoSaveValue(IZtDataTreeNode* valueNode, Integer index) {
  ZtMarshal->Save(valueNode, u"Object", GetItemAt(index).get());
}

// ---------------------------------------------------------------------------
// Boxed values

IPtr<IZtInteger> TZtInteger::New(Integer value) {
  IPtr<IZtInteger> result(NewObject<TZtInteger>());
  result->SetValue(value);
  return result;
}

// Gives null when the value equals the default, so null can stand for the default: 5 with default
// 5 gives null, 6 with default 5 gives a boxed 6.
IPtr<IZtInteger> TZtInteger::NewOrNil(Integer value, Integer def) {
  return value == def ? nullptr : New(value);
}

IPtr<IZtInt64> TZtInt64::New(Int64 value) {
  IPtr<IZtInt64> result(NewObject<TZtInt64>());
  result->SetValue(value);
  return result;
}

IPtr<IZtBoolean> TZtBoolean::New(bool value) {
  IPtr<IZtBoolean> result(NewObject<TZtBoolean>());
  result->SetValue(value);
  return result;
}

IPtr<IZtBoolean> TZtBoolean::NewOrNil(bool value, bool def) {
  return value == def ? nullptr : New(value);
}

IPtr<IZtString> TZtString::New(StringView value) {
  IPtr<IZtString> result(NewObject<TZtString>());
  result->SetValue(value);
  return result;
}

// The comparison is exact, so a difference in letter case alone still yields a boxed string.
IPtr<IZtString> TZtString::NewOrNil(StringView value, StringView def) {
  return value == def ? nullptr : New(value);
}

// ---------------------------------------------------------------------------
// Registration

void InitializeContainers() {
  ZtContainersFactory = IPtr<TZtSerializableObjectFactory>(NewObject<TZtSerializableObjectFactory>());
  // Only classes in this list can be made again by this factory, so a new serializable container
  // has to be added here.
  for (TZtSerializableObjectClass cls :
       {TZtStringList::StaticClass(), TZtGUIDList::StaticClass(), TZtPointerList::StaticClass(),
        TZtIntegerList::StaticClass(), TZtInterfaceList::StaticClass(), TZtPointerMap::StaticClass(),
        TZtClassMap::StaticClass(), TZtInterfaceMap::StaticClass(),
        TZtSerializableMap::StaticClass(), TZtInteger::StaticClass(), TZtInt64::StaticClass(),
        TZtBoolean::StaticClass(), TZtString::StaticClass()})
    ZtContainersFactory->RegisterClass(cls);
  // Without ZtMarshal the factory is filled but not announced, so ZtMarshal must exist before this
  // runs for the containers to be loadable.
  if (ZtMarshal) ZtMarshal->RegisterFactory(ZtContainersFactory.get());
}

void FinalizeContainers() {
  // ZtMarshal was given a plain pointer, so it is told to forget the factory before the reference
  // below is dropped. The checks let this run when either object is already gone.
  if (ZtMarshal && ZtContainersFactory) ZtMarshal->UnregisterFactory(ZtContainersFactory.get());
  ZtContainersFactory = nullptr;
}

}  // namespace zt
