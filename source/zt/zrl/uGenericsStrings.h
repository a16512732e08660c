// The string lists with data of the unit uGenericsCollections (included from
// uGenericsCollections.h): `TZtStrings`, its pair and pair enumerator, and
// the thread-safe `TZtThreadStrings`. Callers create them through the
// factories (or `TZtStrings<T>::New`) and use them through their interfaces.
//
// Storage: the strings live in an inner framework string list
// (`TZRLStringList`), whose object slot of each string holds the number of
// that string's data slot; the data values live in a separate array, a new
// slot always appended at its end. Sorting, exchanging and moving strings
// carry their slot numbers along; the data array is never reordered.
// Invariant: every string refers to exactly one data slot and no two strings
// to the same one. Deleting a string removes its slot and renumbers the
// higher ones (each renumbering is a change the inner list reports).
//
// A slot no string refers to is never visible. Slots left behind are kept
// few: a refused add or insert takes its new slot back, and replacing the
// whole list (a load, or writing CommaText, DelimitedText or Text) renumbers
// the new strings from 0 and frees every old value at once. A line removed
// through SetValue or SetValueFromIndex with an empty value leaves its slot
// (and value) until Clear, a load, a text replacement or destruction.
//
// Data values are copied: strings and interfaces hold their own reference,
// released when the slot goes; objects are never freed.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/rtl/RtlQuickSort.h"
#include "zt/zrl/iGenericsStrings.h"
#include "zt/zrl/iZRLTypeCasts.h"
#include "zt/zrl/uGenericsCollections.h"
#include "zt/zrl/uZRLStringList.h"

namespace zt {

// Whether T holds a counted reference (strings, interfaces, shared arrays):
// TryGetValue clears its out value for those before looking.
template <class T>
inline constexpr bool kZtCountedData = false;
template <>
inline constexpr bool kZtCountedData<String> = true;
template <class I>
inline constexpr bool kZtCountedData<IPtr<I>> = true;
template <class B>
inline constexpr bool kZtCountedData<std::shared_ptr<B>> = true;

// A copy of one entry.
template <class T>
class TZtStringsPair : public TInterfacedObject, public virtual IZtStringsPair<T> {
 public:
  TZtStringsPair(const String& str, const T& data) : fStr(str), fData(data) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStringsPair<T>)

  const String& Str() const { return fStr; }
  const T& Data() const { return fData; }

  // IZtStringsPair
  String GetStr() override { return fStr; }
  T GetData() override { return fData; }
  void SetStr(const String& value) override { fStr = value; }
  void SetData(const T& value) override { fData = value; }

 private:
  String fStr;
  T fData;
};

template <class T>
class TZtStrings : public TInterfacedObject, public virtual IZtStrings<T> {
 public:
  using inherited = TInterfacedObject;

  // Walks the list by position, reading Count and the entry live at each
  // step; it holds a plain pointer to the list, which the caller keeps
  // alive for the walk. Reading Current before the first MoveNext or after
  // the list shrank below the position raises the list's index error.
  class TZtStringsPairEnumerator : public TInterfacedObject,
                                   public virtual IZtStringsPairEnumerator<T> {
   public:
    explicit TZtStringsPairEnumerator(TZtStrings* list) : FList(list) {}
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtStringsPairEnumerator<T>)

    IPtr<IZtStringsPair<T>> Current() { return GetCurrent(); }

    // IZtStringsPairEnumerator
    IPtr<IZtStringsPair<T>> GetCurrent() override {
      return NewObject<TZtStringsPair<T>>(FList->GetString(FIndex), FList->GetDataValue(FIndex));
    }
    bool MoveNext() override {
      if (FIndex >= FList->GetCount() - 1) return false;
      ++FIndex;
      return true;
    }

   private:
    TZtStrings* FList;
    Integer FIndex = -1;
  };

  TZtStrings() = default;
  // The data values go first (releasing counted ones), then the strings.
  ~TZtStrings() override {
    fDatavalues.clear();
    fItems.reset();
  }
  ZT_INTERFACE_TABLE(inherited, IZtStrings<T>)

  // A new, empty list.
  static IPtr<IZtStrings<T>> New() { return NewObject<TZtStrings>(); }

  // Creates the inner list (through the virtual CreateStringList) once the
  // object is complete.
  void AfterConstruction() override {
    Items();
    inherited::AfterConstruction();
  }

  // IZtStrings: entries
  String GetString(Integer index) override { return Items().Get(index); }
  void SetString(Integer index, const String& value) override { Items().Put(index, value); }
  T GetDataValue(Integer index) override { return fDatavalues[CheckedSlot(index)]; }
  void SetDataValue(Integer index, const T& value) override {
    fDatavalues[CheckedSlot(index)] = value;
  }
  Integer GetCount() override { return Items().Count(); }

  // IZtStrings: settings of the inner list
  TDuplicates GetDuplicates() override { return Items().Duplicates(); }
  void SetDuplicates(TDuplicates value) override { Items().SetDuplicates(value); }
  bool GetSorted() override { return Items().Sorted(); }
  void SetSorted(bool value) override { Items().SetSorted(value); }
  bool GetCaseSensitive() override { return Items().CaseSensitive(); }
  void SetCaseSensitive(bool value) override { Items().SetCaseSensitive(value); }
  Integer GetCapacity() override { return Items().Capacity(); }
  void SetCapacity(Integer value) override { Items().SetCapacity(value); }
  TEncoding* GetDefaultEncoding() override { return Items().DefaultEncoding(); }
  void SetDefaultEncoding(TEncoding* value) override { Items().SetDefaultEncoding(value); }
  Char GetDelimiter() override { return Items().Delimiter(); }
  void SetDelimiter(Char value) override { Items().SetDelimiter(value); }
  TEncoding* GetEncoding() override { return Items().Encoding(); }
  String GetLineBreak() override { return Items().LineBreak(); }
  void SetLineBreak(const String& value) override { Items().SetLineBreak(value); }
  Char GetQuoteChar() override { return Items().QuoteChar(); }
  void SetQuoteChar(Char value) override { Items().SetQuoteChar(value); }
  Char GetNameValueSeparator() override { return Items().NameValueSeparator(); }
  void SetNameValueSeparator(Char value) override { Items().SetNameValueSeparator(value); }
  bool GetStrictDelimiter() override { return Items().StrictDelimiter(); }
  void SetStrictDelimiter(bool value) override { Items().SetStrictDelimiter(value); }
  IPtr<IStringsAdapter> GetStringAdapter() override { return Items().StringsAdapter(); }
  void SetStringsAdapter(const IPtr<IStringsAdapter>& value) override {
    Items().SetStringsAdapter(value);
  }
  bool GetWriteBOM() override { return Items().WriteBOM(); }
  void SetWriteBOM(bool value) override { Items().SetWriteBOM(value); }
  TNotifyEvent GetOnChange() override { return Items().OnChange(); }
  TNotifyEvent GetOnChanging() override { return Items().OnChanging(); }
  void SetOnChange(TNotifyEvent value) override { Items().SetOnChange(value); }
  void SetOnChanging(TNotifyEvent value) override { Items().SetOnChanging(value); }

  // IZtStrings: text forms
  String GetCommaText() override { return Items().CommaText(); }
  void SetCommaText(const String& value) override {
    Items().SetCommaText(value);
    RebuildDataValues();
  }
  String GetDelimitedText() override { return Items().DelimitedText(); }
  void SetDelimitedText(const String& value) override {
    Items().SetDelimitedText(value);
    RebuildDataValues();
  }
  String GetTextStr() override { return Items().Text(); }
  void SetTextStr(const String& value) override {
    Items().SetText(value);
    RebuildDataValues();
  }

  // IZtStrings: name-value lines
  String GetValue(const String& name) override { return Items().Values(name); }
  String GetName(Integer index) override { return Items().Names(index); }
  String GetValueFromIndex(Integer index) override { return Items().ValueFromIndex(index); }
  Integer IndexOfName(const String& name) override { return Items().IndexOfName(name); }

  void SetValue(const String& name, const String& value) override {
    // Removal, and the refusal on a sorted list, are the inner list's.
    if (value.empty() || Items().Sorted()) return Items().SetValues(name, value);
    Integer index = Items().IndexOfName(name);
    if (index < 0) index = AddData(String(), T());
    Items().Put(index, name + Items().NameValueSeparator() + value);
  }

  void SetValueFromIndex(Integer index, const String& value) override {
    if (value.empty() || Items().Sorted()) return Items().SetValueFromIndex(index, value);
    if (index < 0) index = AddData(String(), T());
    Items().Put(index, Items().Names(index) + Items().NameValueSeparator() + value);
  }

  // IZtStrings: adding and removing
  Integer Add(const String& s) override { return AddData(s, T()); }

  Integer AddData(const String& s, const T& data) override {
    const Integer slot = AppendSlot(data);
    Integer index;
    try {
      index = Items().AddObject(s, SlotObject(slot));
    } catch (...) {
      DropUnusedSlot(slot);
      throw;
    }
    // Under dupIgnore the equal string already there keeps its own slot.
    if (SlotOf(index) != slot) DropUnusedSlot(slot);
    return index;
  }

  void Append(const String& s) override { Add(s); }

  void AddGenericStrings(IZtStrings<T>* collection) override {
    if (!collection) return;
    TUpdateScope bracket(Items());
    if (collection == static_cast<IZtStrings<T>*>(this)) {
      // Itself: the entries as they were, once.
      const std::vector<String> strings = ToStringArray();
      const std::vector<T> data = ToDataValuesArray();
      for (size_t i = 0; i < strings.size(); ++i) AddData(strings[i], data[i]);
      return;
    }
    IPtr<IZtStringsPairEnumerator<T>> e = collection->GetEnumerator();
    while (e->MoveNext()) {
      const IPtr<IZtStringsPair<T>> pair = e->GetCurrent();
      AddData(pair->GetStr(), pair->GetData());
    }
  }

  void AddStrings(TStrings* strings) override {
    if (!strings) return;
    TUpdateScope bracket(Items());
    const Integer n = strings->Count();
    for (Integer i = 0; i < n; ++i) AddData(strings->Get(i), ObjectToData(strings->GetObject(i)));
  }

  // Assigning a list to itself changes nothing.
  void Assign(IZtStrings<T>* source) override {
    if (source == static_cast<IZtStrings<T>*>(this)) return;
    Clear();
    AddGenericStrings(source);
  }

  void Clear() override {
    Items().Clear();
    fDatavalues.clear();
  }

  void Delete(Integer index) override {
    const Integer slot = CheckedSlot(index);
    Items().Delete(index);
    fDatavalues.erase(fDatavalues.begin() + slot);
    const Integer n = Items().Count();
    for (Integer i = 0; i < n; ++i) {
      const Integer k = SlotOf(i);
      if (k > slot) Items().PutObject(i, SlotObject(k - 1));
    }
  }

  void Insert(Integer index, const String& s) override { InsertData(index, s, T()); }

  void InsertData(Integer index, const String& s, const T& data) override {
    const Integer slot = AppendSlot(data);
    try {
      Items().InsertObject(index, s, SlotObject(slot));
    } catch (...) {
      DropUnusedSlot(slot);
      throw;
    }
  }

  void Exchange(Integer index1, Integer index2) override { Items().Exchange(index1, index2); }
  void Move(Integer curIndex, Integer newIndex) override { Items().Move(curIndex, newIndex); }

  // IZtStrings: comparing and searching
  bool Equals(IZtStrings<T>* collection) override { return Equals(collection, nullptr); }

  bool Equals(IZtStrings<T>* collection, IEqualityComparer<T>* comparer) override {
    if (!collection) return false;
    const Integer n = GetCount();
    if (n != collection->GetCount()) return false;
    for (Integer i = 0; i < n; ++i) {
      if (GetString(i) != collection->GetString(i)) return false;
      const T mine = GetDataValue(i), theirs = collection->GetDataValue(i);
      if (!(comparer ? comparer->Equals(mine, theirs) : TZtElementTraits<T>::Equal(mine, theirs)))
        return false;
    }
    return true;
  }

  IPtr<IZtStringsPairEnumerator<T>> GetEnumerator() override {
    return NewObject<TZtStringsPairEnumerator>(this);
  }

  bool Find(const String& s, Integer& index) override { return Items().Find(s, index); }
  bool Find(const String& s, Integer& index, IComparer<String>* comparer) override {
    return Items().FindComparer(s, index, comparer);
  }

  bool TryGetValue(const String& s, T& value) override {
    if constexpr (kZtCountedData<T>) value = T();
    const Integer index = IndexOf(s);
    if (index < 0) return false;
    value = GetDataValue(index);
    return true;
  }

  Integer IndexOf(const String& s) override { return Items().IndexOf(s); }

  Integer IndexOfData(const T& value) override {
    // Which string refers to each slot; then the lowest referred slot with
    // an equal value.
    std::vector<Integer> owner(fDatavalues.size(), -1);
    const Integer n = Items().Count();
    for (Integer i = 0; i < n; ++i) {
      const Integer k = SlotOf(i);
      if (k >= 0 && size_t(k) < owner.size()) owner[size_t(k)] = i;
    }
    for (size_t k = 0; k < owner.size(); ++k)
      if (owner[k] >= 0 && TZtElementTraits<T>::Equal(fDatavalues[k], value)) return owner[k];
    return -1;
  }

  // IZtStrings: ordering
  void Sort() override { Items().Sort(); }

  void CustomSort(IZtStringsComparer<T>* comparer) override {
    ZT_ASSERT(comparer != nullptr);
    if (GetCount() > 1) QuickSort(0, GetCount() - 1, comparer);
  }

  // IZtStrings: files and streams
  void LoadFromFile(const String& fileName) override {
    Items().LoadFromFile(fileName);
    RebuildDataValues();
  }
  void LoadFromFile(const String& fileName, TEncoding* encoding) override {
    Items().LoadFromFile(fileName, encoding);
    RebuildDataValues();
  }
  void LoadFromStream(TStream* stream) override {
    Items().LoadFromStream(stream);
    RebuildDataValues();
  }
  void LoadFromStream(TStream* stream, TEncoding* encoding) override {
    Items().LoadFromStream(stream, encoding);
    RebuildDataValues();
  }
  void SaveToFile(const String& fileName) override { Items().SaveToFile(fileName); }
  void SaveToFile(const String& fileName, TEncoding* encoding) override {
    Items().SaveToFile(fileName, encoding);
  }
  void SaveToStream(TStream* stream) override { Items().SaveToStream(stream); }
  void SaveToStream(TStream* stream, TEncoding* encoding) override {
    Items().SaveToStream(stream, encoding);
  }

  std::vector<String> ToStringArray() override { return Items().ToStringArray(); }

  std::vector<T> ToDataValuesArray() override {
    std::vector<T> out;
    const Integer n = GetCount();
    out.reserve(size_t(n));
    for (Integer i = 0; i < n; ++i) out.push_back(GetDataValue(i));
    return out;
  }

 protected:
  // The inner list; subclasses supply their own list class. Called once,
  // when the list is first needed.
  virtual std::unique_ptr<TZRLStringList> CreateStringList() {
    return std::make_unique<TZRLStringList>();
  }
  // Turns the object slot of a platform list's entry into a data value for
  // AddStrings; the default value here.
  virtual T ObjectToData(TObject* object) { return T(); }

  TZRLStringList& Items() {
    if (!fItems) fItems = CreateStringList();
    return *fItems;
  }
  // The data array in slot order, unreferenced slots included.
  const std::vector<T>& DataValues() const { return fDatavalues; }

 private:
  class TUpdateScope {
   public:
    explicit TUpdateScope(TStrings& list) : fList(list) { fList.BeginUpdate(); }
    ~TUpdateScope() { fList.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

   private:
    TStrings& fList;
  };

  static TObject* SlotObject(Integer slot) { return ZRLTypeCast::NativeIntToTObject(slot); }

  // The slot number of string `index`; the list's index error outside it.
  Integer SlotOf(Integer index) {
    return Integer(ZRLTypeCast::TObjectToNativeInt(Items().GetObject(index)));
  }

  // The same, checked against the data array ("Argument out of range").
  Integer CheckedSlot(Integer index) {
    const Integer slot = SlotOf(index);
    if (slot < 0 || size_t(slot) >= fDatavalues.size()) ZtRaiseArgumentOutOfRange();
    return slot;
  }

  Integer AppendSlot(const T& data) {
    fDatavalues.push_back(data);
    return Integer(fDatavalues.size()) - 1;
  }

  // Takes back a slot that no string came to refer to (when nothing was
  // added after it).
  void DropUnusedSlot(Integer slot) {
    if (size_t(slot) + 1 == fDatavalues.size()) fDatavalues.pop_back();
  }

  // After the whole list was replaced: string i refers to slot i, each with
  // the default value (every store is a change the inner list reports).
  void RebuildDataValues() {
    fDatavalues.clear();
    const Integer n = Items().Count();
    fDatavalues.resize(size_t(n));
    for (Integer i = 0; i < n; ++i) Items().PutObject(i, SlotObject(i));
  }

  // The platform's quick sort; each exchange is a change the inner list
  // reports.
  void QuickSort(Integer l, Integer r, IZtStringsComparer<T>* comparer) {
    auto compare = [&](Integer a, Integer b) {
      return comparer->Compare(GetString(a), GetString(b), GetDataValue(a), GetDataValue(b));
    };
    auto exchange = [&](Integer a, Integer b) { Items().Exchange(a, b); };
    PositionQuickSort(l, r, compare, exchange);
  }

  std::unique_ptr<TZRLStringList> fItems;
  std::vector<T> fDatavalues;
};

// A strings-with-data list behind a lock (see IZtThreadStrings for the rules,
// and TZtThreadContainer for the refused last release).
template <class T>
class TZtThreadStrings : public TZtThreadContainer, public virtual IZtThreadStrings<T> {
 public:
  using inherited = TZtThreadContainer;

  explicit TZtThreadStrings(TDuplicates duplicates)
      : fInnerList(TZtStrings<T>::New()), fDuplicates(duplicates) {}
  ZT_INTERFACE_TABLE(inherited, IZtThreadStrings<T>)

  TDuplicates Duplicates() const { return fDuplicates; }
  bool Sorted() { return GetSorted(); }

  // IZtThreadStrings
  Integer Add(const String& s) override { return AddData(s, T()); }

  Integer AddData(const String& s, const T& data) override {
    TLockScope lock(*this);
    if (fDuplicates == dupAccept || fInnerList->IndexOf(s) < 0) return fInnerList->AddData(s, data);
    if (fDuplicates == dupError) RaiseDuplicate();
    return -1;
  }

  void Clear() override {
    TLockScope lock(*this);
    fInnerList->Clear();
  }

  Integer Remove(const String& s) override {
    TLockScope lock(*this);
    const Integer index = fInnerList->IndexOf(s);
    if (index >= 0) fInnerList->Delete(index);
    return index;
  }

  IPtr<IZtStrings<T>> LockList() override {
    EnterLock();
    return fInnerList;
  }

  void UnlockList() override { LeaveLock(); }

  bool GetSorted() override { return fInnerList->GetSorted(); }
  void SetSorted(bool value) override { fInnerList->SetSorted(value); }

 protected:
  String ContainerText() const override { return u"TZtThreadStrings"; }
  String ElementTypeText() const override { return TypeName<T>::Get(); }
  void ReleaseContents() override { fInnerList.Reset(); }

 private:
  IPtr<IZtStrings<T>> fInnerList;
  const TDuplicates fDuplicates;
};

}  // namespace zt
