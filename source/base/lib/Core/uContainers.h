// Serializable containers: small reference-counted lists, maps and boxed
// values that the marshaller (uMarshal.h) stores in data trees and makes
// again from them under their class identifiers.
//
// Lists: of pointer-sized values (`TZtPointerList`), of 32-bit integers
// (`TZtIntegerList`), of interface references (`TZtInterfaceList`, one
// reference held per stored item), of strings (`TZtStringList`) and of
// GUIDs (`TZtGUIDList`, kept as their 26-character packed texts). The value
// lists can be kept sorted by a replaceable comparison (by default the
// values' low 32 bits as signed integers), with a duplicates rule for sorted
// adds and first/last searches. The string lists add set operations and
// joining and splitting of texts.
//
// Maps from string keys (compared ignoring case; an unsorted map takes an
// equal key again, a sorted one ignores it) to pointers, class references,
// interface references (one reference held per stored value) or storable
// objects; boxed values (integer, 64-bit integer, Boolean, string) that
// stand wherever a storable object is expected.
//
// Stored forms: a list node gets one child "Item" per item (the value's low
// 32 bits as an integer, or the string, or the packed GUID). A boxed value is
// the object node's own value. A map node gets, per entry, a child "Key"
// holding the key followed by a child "Value": the value's low 32 bits as an
// integer, or for a serializable map the object stored in the child "Object"
// of "Value" (nothing for nil). Loading takes that form, and also the form
// with one child per entry holding its own "Key" and "Value" children. Lists
// and maps of interfaces cannot be stored or loaded when they hold entries.
// Pointer and class values keep only their low 32 bits in a tree.
//
// Errors raise EZtList with the texts below; index errors and the string
// lists' own errors are the platform lists'. A refused operation changes
// nothing. A container is used by one thread at a time.
//
// The unit's initialisation registers every container class with one
// factory, `ZtContainersFactory`, and that factory with `ZtMarshal`.
#pragma once

#include <initializer_list>
#include <typeinfo>

#include "base/lib/Core/uMarshal.h"
#include "platform/rtl/RtlLists.h"
#include "zt/zrl/uClasses.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtList, Exception)

inline constexpr char16_t SZtListHasValue[] = u"Zoznam už obsahuje hodnotu %s";
inline constexpr char16_t SZtListSortedInsert[] = u"Nie je možné vkladať do zoradeného zoznamu.";
inline constexpr char16_t SZtListNoSerialization[] = u"Interface objekt nepodporuje serializáciu";
inline constexpr char16_t SZtListNoDeserialization[] = u"Interface objekt nepodporuje deserializáciu";

// A class reference as a class map holds it.
using TClass = const std::type_info*;

// ---------------------------------------------------------------------------
// List interfaces

struct IZtCommonList : virtual IZtSerializable {
  static constexpr TGUID IID = TGUID::Parse("{1AC69EDD-4D25-46EC-802C-2D72E57773AA}");
  virtual Integer GetCount() = 0;
  virtual TDuplicates GetDuplicates() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetDuplicates(TDuplicates value) = 0;
  virtual void SetSorted(bool value) = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
};

struct IZtStringList : virtual IZtCommonList {
  static constexpr TGUID IID = TGUID::Parse("{5C589158-F6D0-4FA5-911A-56EDF67CF53C}");
  virtual bool GetCaseSensitive() = 0;
  virtual void SetCaseSensitive(bool value) = 0;
  // Unsorted: appends. Sorted: by Duplicates (the index of an equal string
  // for dupIgnore, the string list's error for dupError).
  virtual Integer Add(StringView value) = 0;
  virtual void Insert(StringView value, Integer index) = 0;
  virtual String Remove(Integer index) = 0;
  virtual void RemoveValue(StringView value) = 0;
  virtual String GetItem(Integer index) = 0;
  virtual void SetItem(Integer index, StringView value) = 0;
  virtual Integer IndexOf(StringView value) = 0;
  // The items trimmed, blank ones skipped, each as prefix + item + suffix,
  // with the separator between two.
  virtual String Join(StringView separator, StringView prefix, StringView suffix) = 0;
  // Clears the list and adds the trimmed pieces between separators (empty
  // pieces too; a separator at the end adds no last piece). Nothing for a
  // blank text.
  virtual void Split(StringView separator, StringView value) = 0;
  // New lists: the items not in `list` (all without one); the items in
  // `list` (none without one); the items, then those of `list` the result
  // does not yet hold.
  virtual IPtr<IZtStringList> Complement(IZtStringList* list) = 0;
  virtual IPtr<IZtStringList> Intersection(IZtStringList* list) = 0;
  virtual IPtr<IZtStringList> Union(IZtStringList* list) = 0;
  // Adds the strings of `list` this list does not find.
  virtual void MergeWith(IZtStringList* list) = 0;
  // Adds every string of `list`.
  virtual void CopyFrom(IZtStringList* list) = 0;
  // Join / Split with CR LF.
  virtual String GetTextStr() = 0;
  virtual void SetTextStr(StringView value) = 0;
};

struct IZtGUIDList : virtual IZtCommonList {
  static constexpr TGUID IID = TGUID::Parse("{94221745-4338-433E-ABBF-86A077840DAD}");
  virtual Integer Add(const TGUID& value) = 0;
  virtual void Insert(const TGUID& value, Integer index) = 0;
  virtual TGUID Remove(Integer index) = 0;
  virtual void RemoveValue(const TGUID& value) = 0;
  virtual TGUID GetItem(Integer index) = 0;
  virtual void SetItem(Integer index, const TGUID& value) = 0;
  virtual Integer IndexOf(const TGUID& value) = 0;
};

// Has no identifier of its own: it cannot be asked for by a query.
struct IZtCustomPointerList : virtual IZtCommonList {
  static constexpr TGUID IID = TGUID{};
  virtual TZtCompareValuesProcObject GetCompareValues() = 0;
  // An unset comparison restores the list's own.
  virtual void SetCompareValues(TZtCompareValuesProcObject value) = 0;
};

struct IZtPointerList : virtual IZtCustomPointerList {
  static constexpr TGUID IID = TGUID::Parse("{B389FCA8-19E8-4C3D-983F-964A4C475405}");
  // Unsorted: appends. Sorted: at the place the comparison gives; an equal
  // item present is, by Duplicates, answered with its index, raised on
  // ("Zoznam už obsahuje hodnotu %s") or inserted before.
  virtual Integer Add(void* value) = 0;
  // Refused on a sorted list ("Nie je možné vkladať do zoradeného zoznamu.").
  virtual void Insert(void* value, Integer index) = 0;
  virtual void* Remove(Integer index) = 0;
  virtual void RemoveValue(void* value) = 0;
  virtual void* GetItem(Integer index) = 0;
  // Refused on a sorted list.
  virtual void SetItem(Integer index, void* value) = 0;
  // Unsorted: the first identical value; sorted: the comparison's search.
  virtual Integer IndexOf(void* value) = 0;
  // An unset comparison means CompareValues.
  virtual bool Exist(void* value, TZtCompareValuesProcObject compare) = 0;
  // The lowest (highest) equal item. Not found: False; in a sorted list
  // `index` is then the insertion point (one before it for FindLast), in an
  // unsorted one it is left alone.
  virtual bool FindFirst(void* value, Integer& index, TZtCompareValuesProcObject compare) = 0;
  virtual bool FindLast(void* value, Integer& index, TZtCompareValuesProcObject compare) = 0;
};

struct IZtIntegerList : virtual IZtCommonList {
  static constexpr TGUID IID = TGUID::Parse("{3776AF14-D043-44F5-9148-5F1FBF98484D}");
  virtual Integer Add(Integer value) = 0;
  virtual void Insert(Integer value, Integer index) = 0;
  virtual Integer Remove(Integer index) = 0;
  virtual void RemoveValue(Integer value) = 0;
  virtual Integer GetItem(Integer index) = 0;
  virtual void SetItem(Integer index, Integer value) = 0;
  virtual Integer IndexOf(Integer value) = 0;
  // Each item in decimal as prefix + digits + suffix, separated.
  virtual String Join(StringView separator, StringView prefix, StringView suffix) = 0;
  virtual IPtr<IZtIntegerList> Complement(IZtIntegerList* list) = 0;
  virtual IPtr<IZtIntegerList> Intersection(IZtIntegerList* list) = 0;
  virtual IPtr<IZtIntegerList> Union(IZtIntegerList* list) = 0;
};

struct IZtInterfaceList : virtual IZtCustomPointerList {
  static constexpr TGUID IID = TGUID::Parse("{02654D86-3FB8-4083-B922-83C5DB6BB807}");
  virtual Integer Add(IInterface* value) = 0;
  virtual void Insert(IInterface* value, Integer index) = 0;
  // Hands the list's reference to the caller.
  virtual IPtr<IInterface> Remove(Integer index) = 0;
  virtual void RemoveValue(IInterface* value) = 0;
  virtual IPtr<IInterface> GetItem(Integer index) = 0;
  virtual void SetItem(Integer index, IInterface* value) = 0;
  // Items are the interface pointers as handed in.
  virtual Integer IndexOf(IInterface* value) = 0;
  virtual bool Exist(IInterface* value, TZtCompareValuesProcObject compare) = 0;
  virtual bool FindFirst(IInterface* value, Integer& index, TZtCompareValuesProcObject compare) = 0;
  virtual bool FindLast(IInterface* value, Integer& index, TZtCompareValuesProcObject compare) = 0;
};

// ---------------------------------------------------------------------------
// Value lists

class TZtCustomPointerList : public TZtSerializableObject, public virtual IZtCustomPointerList {
  ZT_SERIALIZABLE_CLASS(TZtCustomPointerList, TZtSerializableObject)

  TZtCustomPointerList();
  // Sorting off, then cleared.
  ~TZtCustomPointerList() override;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtCommonList)

  Integer GetCount() override { return fItems.Count(); }
  TDuplicates GetDuplicates() override { return fDuplicates; }
  bool GetSorted() override { return fSorted; }
  void SetDuplicates(TDuplicates value) override { fDuplicates = value; }
  // Switching on sorts the items by CompareValues; switching off keeps the
  // order.
  void SetSorted(bool value) override;
  void Exchange(Integer index1, Integer index2) override { fItems.Exchange(index1, index2); }
  TZtCompareValuesProcObject GetCompareValues() override { return fCompareValues; }
  void SetCompareValues(TZtCompareValuesProcObject value) override;

  Integer Count() { return GetCount(); }
  TDuplicates Duplicates() { return fDuplicates; }
  bool Sorted() { return fSorted; }
  TZtCompareValuesProcObject CompareValues() { return fCompareValues; }

  virtual bool FindFirst(void* value, Integer& index, TZtCompareValuesProcObject compare);
  virtual bool FindLast(void* value, Integer& index, TZtCompareValuesProcObject compare);

 protected:
  // Adds the node's AsInteger as an item.
  virtual void DoLoadItem(IZtDataTreeNode* itemNode);
  // The item's low 32 bits as the node's integer value.
  virtual void DoSaveItem(IZtDataTreeNode* itemNode, Integer index);
  // False here; the typed lists compare with `other`'s item at `index`.
  virtual bool SameItemAt(Integer index, IZtCommonList* other);
  // The low 32 bits as 8 upper-case hexadecimal digits.
  virtual String ItemToText(void* value);

  void DoLoad(IZtDataTreeNode* data) override;
  void DoSave(IZtDataTreeNode* data) override;
  // All items removed, Duplicates back to dupAccept.
  void DoClear() override;
  bool DoSameAs(IZtSerializable* object) override;

  // The shared operations; `stored` tells whether AddItem stored the value.
  Integer AddItem(void* value, bool& stored);
  void InsertItem(void* value, Integer index);
  void* RemoveItem(Integer index) { return ExtractAt(index); }
  void* ItemAt(Integer index) const { return fItems.Get(index); }
  void SetItemAt(Integer index, void* value);
  Integer IndexOfItem(void* value);
  void* ExtractAt(Integer index);
  void ClearItems();

  TList fItems;
  TDuplicates fDuplicates = dupAccept;
  bool fSorted = false;
  TZtCompareValuesProcObject fCompareValues;

 private:
  Integer DefaultCompareValues(void* item1, void* item2);
  Integer CompareIndexes(void* context, Integer index1, Integer index2);
  void* ItemForSearch(void* context, Integer index);
  // The position search: an equal item's index (found) or the insertion
  // point.
  Integer SearchSorted(void* value, bool& found);
};

class TZtPointerList : public TZtCustomPointerList, public virtual IZtPointerList {
  ZT_SERIALIZABLE_CLASS(TZtPointerList, TZtCustomPointerList)

  TZtPointerList() = default;
  ZT_INTERFACE_TABLE(TZtCustomPointerList, IZtPointerList)
  static IPtr<IZtPointerList> New();

  Integer Add(void* value) override;
  void Insert(void* value, Integer index) override { InsertItem(value, index); }
  void* Remove(Integer index) override { return RemoveItem(index); }
  void RemoveValue(void* value) override;
  void* GetItem(Integer index) override { return ItemAt(index); }
  void SetItem(Integer index, void* value) override { SetItemAt(index, value); }
  Integer IndexOf(void* value) override { return IndexOfItem(value); }
  bool Exist(void* value, TZtCompareValuesProcObject compare) override;
  bool FindFirst(void* value, Integer& index, TZtCompareValuesProcObject compare) override {
    return TZtCustomPointerList::FindFirst(value, index, compare);
  }
  bool FindLast(void* value, Integer& index, TZtCompareValuesProcObject compare) override {
    return TZtCustomPointerList::FindLast(value, index, compare);
  }

 protected:
  bool SameItemAt(Integer index, IZtCommonList* other) override;
};

class TZtCustomIntegerList : public TZtCustomPointerList {
  ZT_SERIALIZABLE_CLASS(TZtCustomIntegerList, TZtCustomPointerList)
};

class TZtIntegerList : public TZtCustomIntegerList, public virtual IZtIntegerList {
  ZT_SERIALIZABLE_CLASS(TZtIntegerList, TZtCustomIntegerList)

  TZtIntegerList() = default;
  ZT_INTERFACE_TABLE(TZtCustomIntegerList, IZtIntegerList)
  static IPtr<IZtIntegerList> New();
  static IPtr<IZtIntegerList> New(std::initializer_list<Integer> values);

  Integer Add(Integer value) override;
  void Insert(Integer value, Integer index) override { InsertItem(ToItem(value), index); }
  Integer Remove(Integer index) override { return FromItem(RemoveItem(index)); }
  void RemoveValue(Integer value) override;
  Integer GetItem(Integer index) override { return FromItem(ItemAt(index)); }
  void SetItem(Integer index, Integer value) override { SetItemAt(index, ToItem(value)); }
  Integer IndexOf(Integer value) override { return IndexOfItem(ToItem(value)); }
  String Join(StringView separator, StringView prefix, StringView suffix) override;
  IPtr<IZtIntegerList> Complement(IZtIntegerList* list) override;
  IPtr<IZtIntegerList> Intersection(IZtIntegerList* list) override;
  IPtr<IZtIntegerList> Union(IZtIntegerList* list) override;

  static void* ToItem(Integer value) { return reinterpret_cast<void*>(NativeInt(value)); }
  static Integer FromItem(void* item) { return Integer(Cardinal(reinterpret_cast<NativeUInt>(item))); }

 protected:
  bool SameItemAt(Integer index, IZtCommonList* other) override;
};

class TZtCustomInterfaceList : public TZtCustomPointerList {
  ZT_SERIALIZABLE_CLASS(TZtCustomInterfaceList, TZtCustomPointerList)

  TZtCustomInterfaceList() = default;
  // Drops every reference.
  ~TZtCustomInterfaceList() override;

 protected:
  // Both raise EZtList.
  void DoLoadItem(IZtDataTreeNode* itemNode) override;
  void DoSaveItem(IZtDataTreeNode* itemNode, Integer index) override;
  // Drops every reference, then as the base.
  void DoClear() override;
  void DropReferences();
};

class TZtInterfaceList : public TZtCustomInterfaceList, public virtual IZtInterfaceList {
  ZT_SERIALIZABLE_CLASS(TZtInterfaceList, TZtCustomInterfaceList)

  TZtInterfaceList() = default;
  ZT_INTERFACE_TABLE(TZtCustomInterfaceList, IZtInterfaceList)
  static IPtr<IZtInterfaceList> New();

  Integer Add(IInterface* value) override;
  void Insert(IInterface* value, Integer index) override;
  IPtr<IInterface> Remove(Integer index) override;
  void RemoveValue(IInterface* value) override;
  IPtr<IInterface> GetItem(Integer index) override;
  void SetItem(Integer index, IInterface* value) override;
  Integer IndexOf(IInterface* value) override { return IndexOfItem(value); }
  bool Exist(IInterface* value, TZtCompareValuesProcObject compare) override;
  using TZtCustomPointerList::FindFirst;
  using TZtCustomPointerList::FindLast;
  bool FindFirst(IInterface* value, Integer& index, TZtCompareValuesProcObject compare) override {
    return TZtCustomPointerList::FindFirst(value, index, compare);
  }
  bool FindLast(IInterface* value, Integer& index, TZtCompareValuesProcObject compare) override {
    return TZtCustomPointerList::FindLast(value, index, compare);
  }

 protected:
  bool SameItemAt(Integer index, IZtCommonList* other) override;
};

// ---------------------------------------------------------------------------
// String lists

class TZtCustomStringList : public TZtSerializableObject, public virtual IZtCommonList {
  ZT_SERIALIZABLE_CLASS(TZtCustomStringList, TZtSerializableObject)

  // Empty, dupAccept, not sorted, not case-sensitive.
  TZtCustomStringList();
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtCommonList)

  Integer GetCount() override { return fItems.Count(); }
  TDuplicates GetDuplicates() override { return fItems.Duplicates(); }
  bool GetSorted() override { return fItems.Sorted(); }
  void SetDuplicates(TDuplicates value) override { fItems.SetDuplicates(value); }
  void SetSorted(bool value) override { fItems.SetSorted(value); }
  void Exchange(Integer index1, Integer index2) override { fItems.Exchange(index1, index2); }

  Integer Count() { return fItems.Count(); }
  bool CaseSensitive() { return fItems.CaseSensitive(); }
  void SetCaseSensitive(bool value) { fItems.SetCaseSensitive(value); }
  TDuplicates Duplicates() { return fItems.Duplicates(); }
  bool Sorted() { return fItems.Sorted(); }
  String Text() { return JoinItems(u"\r\n", u"", u""); }
  void SetText(StringView value) { SplitItems(u"\r\n", value); }

 protected:
  // One child "Item" per string.
  void DoSave(IZtDataTreeNode* data) override;
  // Adds every child's AsString.
  void DoLoad(IZtDataTreeNode* data) override;
  // Removes the strings; the settings stay.
  void DoClear() override;

  Integer AddString(StringView value);
  String JoinItems(StringView separator, StringView prefix, StringView suffix);
  void SplitItems(StringView separator, StringView value);

  TZtHashedStringList fItems;
};

class TZtStringList : public TZtCustomStringList, public virtual IZtStringList {
  ZT_SERIALIZABLE_CLASS(TZtStringList, TZtCustomStringList)

  TZtStringList() = default;
  ZT_INTERFACE_TABLE(TZtCustomStringList, IZtStringList)
  static IPtr<IZtStringList> New();
  static IPtr<IZtStringList> New(std::initializer_list<StringView> items);

  bool GetCaseSensitive() override { return fItems.CaseSensitive(); }
  void SetCaseSensitive(bool value) override { fItems.SetCaseSensitive(value); }
  Integer Add(StringView value) override { return AddString(value); }
  void Insert(StringView value, Integer index) override { fItems.Insert(index, String(value)); }
  String Remove(Integer index) override;
  void RemoveValue(StringView value) override;
  String GetItem(Integer index) override { return fItems.Get(index); }
  void SetItem(Integer index, StringView value) override { fItems.Put(index, String(value)); }
  Integer IndexOf(StringView value) override { return fItems.IndexOf(String(value)); }
  String Join(StringView separator, StringView prefix, StringView suffix) override {
    return JoinItems(separator, prefix, suffix);
  }
  void Split(StringView separator, StringView value) override { SplitItems(separator, value); }
  IPtr<IZtStringList> Complement(IZtStringList* list) override;
  IPtr<IZtStringList> Intersection(IZtStringList* list) override;
  IPtr<IZtStringList> Union(IZtStringList* list) override;
  void MergeWith(IZtStringList* list) override;
  void CopyFrom(IZtStringList* list) override;
  String GetTextStr() override { return Text(); }
  void SetTextStr(StringView value) override { SetText(value); }
};

class TZtGUIDList : public TZtCustomStringList, public virtual IZtGUIDList {
  ZT_SERIALIZABLE_CLASS(TZtGUIDList, TZtCustomStringList)

  TZtGUIDList() = default;
  ZT_INTERFACE_TABLE(TZtCustomStringList, IZtGUIDList)
  static IPtr<IZtGUIDList> New();

  Integer Add(const TGUID& value) override;
  void Insert(const TGUID& value, Integer index) override;
  TGUID Remove(Integer index) override;
  void RemoveValue(const TGUID& value) override;
  TGUID GetItem(Integer index) override;
  void SetItem(Integer index, const TGUID& value) override;
  Integer IndexOf(const TGUID& value) override;
};

// ---------------------------------------------------------------------------
// Maps

struct IZtCommonMap : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7ADF44EB-3011-425D-A1B9-40136F0AD817}");
  virtual String GetKey(Integer index) = 0;
  virtual Integer GetCount() = 0;
  virtual bool GetSorted() = 0;
  // Switching on sorts the entries by key.
  virtual void SetSorted(bool value) = 0;
  // -1 when absent.
  virtual Integer IndexOfKey(StringView key) = 0;
  virtual void Clear() = 0;
  // A new string list of the keys in map order.
  virtual IPtr<IZtStringList> GetAllKeys() = 0;
};

struct IZtPointerMap : virtual IZtCommonMap {
  static constexpr TGUID IID = TGUID::Parse("{8B34C0CE-35CF-4700-9129-539595DC40C9}");
  virtual Integer Add(StringView key, void* value) = 0;
  // The value of the entry `IndexOfKey` finds, which is deleted; nil when
  // the key is absent.
  virtual void* Remove(StringView key) = 0;
  virtual void* GetItem(StringView key) = 0;
  // Replaces the entry's value, or adds the pair.
  virtual void SetItem(StringView key, void* value) = 0;
  virtual void* GetItemAt(Integer index) = 0;
  virtual void SetItemAt(Integer index, void* value) = 0;
  virtual void* RemoveAt(Integer index) = 0;
};

struct IZtClassMap : virtual IZtCommonMap {
  static constexpr TGUID IID = TGUID::Parse("{B8A6041E-AA1C-401E-8001-BCB55EA7A2AA}");
  virtual Integer Add(StringView key, TClass value) = 0;
  virtual TClass Remove(StringView key) = 0;
  virtual TClass GetItem(StringView key) = 0;
  virtual void SetItem(StringView key, TClass value) = 0;
  virtual TClass GetItemAt(Integer index) = 0;
  virtual void SetItemAt(Integer index, TClass value) = 0;
  virtual TClass RemoveAt(Integer index) = 0;
};

struct IZtInterfaceMap : virtual IZtCommonMap {
  static constexpr TGUID IID = TGUID::Parse("{18CE4628-A0EF-4B23-A373-88B44FFD50FB}");
  virtual Integer Add(StringView key, IInterface* value) = 0;
  virtual IPtr<IInterface> Remove(StringView key) = 0;
  virtual IPtr<IInterface> GetItem(StringView key) = 0;
  virtual void SetItem(StringView key, IInterface* value) = 0;
  virtual IPtr<IInterface> GetItemAt(Integer index) = 0;
  virtual void SetItemAt(Integer index, IInterface* value) = 0;
  virtual IPtr<IInterface> RemoveAt(Integer index) = 0;
};

struct IZtSerializableMap : virtual IZtCommonMap {
  static constexpr TGUID IID = TGUID::Parse("{19E121C2-AC25-4DC4-9420-773D34B14F9E}");
  virtual Integer Add(StringView key, IZtSerializable* value) = 0;
  virtual IPtr<IZtSerializable> Remove(StringView key) = 0;
  virtual IPtr<IZtSerializable> GetItem(StringView key) = 0;
  virtual void SetItem(StringView key, IZtSerializable* value) = 0;
  virtual IPtr<IZtSerializable> GetItemAt(Integer index) = 0;
  virtual void SetItemAt(Integer index, IZtSerializable* value) = 0;
  virtual IPtr<IZtSerializable> RemoveAt(Integer index) = 0;
};

// Keys in a hashed string list, values in its object slots.
class TZtCustomPointerMap : public TZtSerializableObject, public virtual IZtCommonMap {
  ZT_SERIALIZABLE_CLASS(TZtCustomPointerMap, TZtSerializableObject)

  TZtCustomPointerMap() = default;
  // Cleared first.
  ~TZtCustomPointerMap() override;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtCommonMap)

  String GetKey(Integer index) override { return fItems.Get(index); }
  Integer GetCount() override { return fItems.Count(); }
  bool GetSorted() override { return fItems.Sorted(); }
  void SetSorted(bool value) override { fItems.SetSorted(value); }
  Integer IndexOfKey(StringView key) override { return fItems.IndexOf(String(key)); }
  void Clear() override { TZtSerializableObject::Clear(); }
  IPtr<IZtStringList> GetAllKeys() override;

  Integer Count() { return fItems.Count(); }
  bool Sorted() { return fItems.Sorted(); }

 protected:
  // Adds the entry read from `valueNode` (possibly absent) under `key`.
  virtual void DoLoadValue(IZtDataTreeNode* valueNode, StringView key);
  // Writes the value at `index` into `valueNode`.
  virtual void DoSaveValue(IZtDataTreeNode* valueNode, Integer index);

  void DoLoad(IZtDataTreeNode* data) override;
  void DoSave(IZtDataTreeNode* data) override;
  void DoClear() override;

  // Appends unsorted; a sorted map ignores a key it has. The index of the
  // entry; `stored` tells whether the pair was stored.
  Integer AddPair(StringView key, void* value, bool& stored);
  void* ValueAt(Integer index) const { return static_cast<void*>(fItems.GetObject(index)); }
  void PutValue(Integer index, void* value) { fItems.PutObject(index, static_cast<TObject*>(value)); }

  TZtHashedStringList fItems;
};

class TZtPointerMap : public TZtCustomPointerMap, public virtual IZtPointerMap {
  ZT_SERIALIZABLE_CLASS(TZtPointerMap, TZtCustomPointerMap)

  TZtPointerMap() = default;
  ZT_INTERFACE_TABLE(TZtCustomPointerMap, IZtPointerMap)
  static IPtr<IZtPointerMap> New();

  Integer Add(StringView key, void* value) override;
  void* Remove(StringView key) override;
  void* GetItem(StringView key) override;
  void SetItem(StringView key, void* value) override;
  void* GetItemAt(Integer index) override { return ValueAt(index); }
  void SetItemAt(Integer index, void* value) override;
  void* RemoveAt(Integer index) override;
};

class TZtCustomClassMap : public TZtCustomPointerMap {
  ZT_SERIALIZABLE_CLASS(TZtCustomClassMap, TZtCustomPointerMap)
};

class TZtClassMap : public TZtCustomClassMap, public virtual IZtClassMap {
  ZT_SERIALIZABLE_CLASS(TZtClassMap, TZtCustomClassMap)

  TZtClassMap() = default;
  ZT_INTERFACE_TABLE(TZtCustomClassMap, IZtClassMap)
  static IPtr<IZtClassMap> New();

  Integer Add(StringView key, TClass value) override;
  TClass Remove(StringView key) override;
  TClass GetItem(StringView key) override;
  void SetItem(StringView key, TClass value) override;
  TClass GetItemAt(Integer index) override;
  void SetItemAt(Integer index, TClass value) override;
  TClass RemoveAt(Integer index) override;
};

// Holds one reference for every stored value.
class TZtCustomInterfaceMap : public TZtCustomPointerMap {
  ZT_SERIALIZABLE_CLASS(TZtCustomInterfaceMap, TZtCustomPointerMap)

  TZtCustomInterfaceMap() = default;
  // Drops every reference.
  ~TZtCustomInterfaceMap() override;

 protected:
  // Both raise EZtList.
  void DoLoadValue(IZtDataTreeNode* valueNode, StringView key) override;
  void DoSaveValue(IZtDataTreeNode* valueNode, Integer index) override;
  // Drops every reference, then empties the map.
  void DoClear() override;

  Integer AddIntf(StringView key, IInterface* value);
  IPtr<IInterface> RemoveIntfAt(Integer index);
  IPtr<IInterface> IntfAt(Integer index) const;
  void SetIntfAt(Integer index, IInterface* value);
  void SetIntf(StringView key, IInterface* value);
  void DropReferences();
};

class TZtInterfaceMap : public TZtCustomInterfaceMap, public virtual IZtInterfaceMap {
  ZT_SERIALIZABLE_CLASS(TZtInterfaceMap, TZtCustomInterfaceMap)

  TZtInterfaceMap() = default;
  ZT_INTERFACE_TABLE(TZtCustomInterfaceMap, IZtInterfaceMap)
  static IPtr<IZtInterfaceMap> New();

  Integer Add(StringView key, IInterface* value) override { return AddIntf(key, value); }
  IPtr<IInterface> Remove(StringView key) override;
  IPtr<IInterface> GetItem(StringView key) override;
  void SetItem(StringView key, IInterface* value) override { SetIntf(key, value); }
  IPtr<IInterface> GetItemAt(Integer index) override { return IntfAt(index); }
  void SetItemAt(Integer index, IInterface* value) override { SetIntfAt(index, value); }
  IPtr<IInterface> RemoveAt(Integer index) override { return RemoveIntfAt(index); }
};

class TZtSerializableMap : public TZtCustomInterfaceMap, public virtual IZtSerializableMap {
  ZT_SERIALIZABLE_CLASS(TZtSerializableMap, TZtCustomInterfaceMap)

  TZtSerializableMap() = default;
  ZT_INTERFACE_TABLE(TZtCustomInterfaceMap, IZtSerializableMap)
  static IPtr<IZtSerializableMap> New();

  Integer Add(StringView key, IZtSerializable* value) override;
  IPtr<IZtSerializable> Remove(StringView key) override;
  IPtr<IZtSerializable> GetItem(StringView key) override;
  void SetItem(StringView key, IZtSerializable* value) override;
  IPtr<IZtSerializable> GetItemAt(Integer index) override;
  void SetItemAt(Integer index, IZtSerializable* value) override;
  IPtr<IZtSerializable> RemoveAt(Integer index) override;

 protected:
  // ZtMarshal.Load of its child "Object"; the node must be present.
  void DoLoadValue(IZtDataTreeNode* valueNode, StringView key) override;
  // ZtMarshal.Save under the name "Object" (nothing for nil).
  void DoSaveValue(IZtDataTreeNode* valueNode, Integer index) override;
};

// ---------------------------------------------------------------------------
// Boxed values

struct IZtInteger : virtual IZtSerializable {
  static constexpr TGUID IID = TGUID::Parse("{EF659BFE-10E4-4CBE-B834-F0CAF7E7E989}");
  virtual Integer GetValue() = 0;
  virtual void SetValue(Integer value) = 0;
};

struct IZtInt64 : virtual IZtSerializable {
  static constexpr TGUID IID = TGUID::Parse("{41A0ABB3-BDF1-46B8-80E4-3C149A48E662}");
  virtual Int64 GetValue() = 0;
  virtual void SetValue(Int64 value) = 0;
};

struct IZtBoolean : virtual IZtSerializable {
  static constexpr TGUID IID = TGUID::Parse("{86D469DF-EF66-47B1-A9FC-4DF7D2B68051}");
  virtual bool GetValue() = 0;
  virtual void SetValue(bool value) = 0;
};

struct IZtString : virtual IZtSerializable {
  static constexpr TGUID IID = TGUID::Parse("{1BBF95A4-2B37-47C2-BD4D-53E2FCCB6740}");
  virtual String GetValue() = 0;
  virtual void SetValue(StringView value) = 0;
};

class TZtInteger : public TZtSerializableObject, public virtual IZtInteger {
  ZT_SERIALIZABLE_CLASS(TZtInteger, TZtSerializableObject)

  TZtInteger() = default;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtInteger)
  static IPtr<IZtInteger> New(Integer value);
  // nil when the value equals the default.
  static IPtr<IZtInteger> NewOrNil(Integer value, Integer def);

  Integer GetValue() override { return fValue; }
  void SetValue(Integer value) override { fValue = value; }
  Integer Value() { return fValue; }

 protected:
  void DoLoad(IZtDataTreeNode* data) override { fValue = data->AsInteger(); }
  void DoSave(IZtDataTreeNode* data) override { data->SetAsInteger(fValue); }
  void DoClear() override { fValue = 0; }

  Integer fValue = 0;
};

class TZtInt64 : public TZtSerializableObject, public virtual IZtInt64 {
  ZT_SERIALIZABLE_CLASS(TZtInt64, TZtSerializableObject)

  TZtInt64() = default;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtInt64)
  static IPtr<IZtInt64> New(Int64 value);

  Int64 GetValue() override { return fValue; }
  void SetValue(Int64 value) override { fValue = value; }
  Int64 Value() { return fValue; }

 protected:
  void DoLoad(IZtDataTreeNode* data) override { fValue = data->AsInt64(); }
  void DoSave(IZtDataTreeNode* data) override { data->SetAsInt64(fValue); }
  void DoClear() override { fValue = 0; }

  Int64 fValue = 0;
};

class TZtBoolean : public TZtSerializableObject, public virtual IZtBoolean {
  ZT_SERIALIZABLE_CLASS(TZtBoolean, TZtSerializableObject)

  TZtBoolean() = default;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtBoolean)
  static IPtr<IZtBoolean> New(bool value);
  static IPtr<IZtBoolean> NewOrNil(bool value, bool def);

  bool GetValue() override { return fValue; }
  void SetValue(bool value) override { fValue = value; }
  bool Value() { return fValue; }

 protected:
  void DoLoad(IZtDataTreeNode* data) override { fValue = data->AsBoolean(); }
  void DoSave(IZtDataTreeNode* data) override { data->SetAsBoolean(fValue); }
  void DoClear() override { fValue = false; }

  bool fValue = false;
};

class TZtString : public TZtSerializableObject, public virtual IZtString {
  ZT_SERIALIZABLE_CLASS(TZtString, TZtSerializableObject)

  TZtString() = default;
  ZT_INTERFACE_TABLE(TZtSerializableObject, IZtString)
  static IPtr<IZtString> New(StringView value);
  // nil when the value equals the default exactly (with case).
  static IPtr<IZtString> NewOrNil(StringView value, StringView def);

  String GetValue() override { return fValue; }
  void SetValue(StringView value) override { fValue = String(value); }
  const String& Value() { return fValue; }

 protected:
  void DoLoad(IZtDataTreeNode* data) override { fValue = data->AsString(); }
  void DoSave(IZtDataTreeNode* data) override { data->SetAsString(fValue); }
  void DoClear() override { fValue.clear(); }

  String fValue;
};

// ---------------------------------------------------------------------------

// The unit's factory of every container class (null outside the unit's
// lifetime).
extern IPtr<TZtSerializableObjectFactory> ZtContainersFactory;

// The unit's initialisation (after uMarshal's) and finalisation.
void InitializeContainers();
void FinalizeContainers();

}  // namespace zt
