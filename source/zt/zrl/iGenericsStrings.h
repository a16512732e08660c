// The interfaces of the string lists with data (part of the unit
// iGenericsCollections, included from iGenericsCollections.h): `IZtStrings`,
// a string list in which every string carries one value of T; its (string,
// data) pairs and their enumerator; the data-aware comparer of its custom
// sort; and `IZtThreadStrings`, the thread-safe wrapper.
//
// Like every generic interface of the family, each has one identifier for
// all its element types. `IZtThreadStrings` shares its identifier with
// `IZtThreadList`, so a query cannot tell the two apart.
#pragma once

#include <vector>

#include "platform/rtl/RtlGenerics.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

// One (string, data) pair, copied out of a list: writing it never changes
// the list.
template <class T>
struct IZtStringsPair : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{63F67397-9CFD-43C4-92A5-4B9239261F8A}");

  virtual String GetStr() = 0;
  virtual T GetData() = 0;
  virtual void SetStr(const String& value) = 0;
  virtual void SetData(const T& value) = 0;
};

// Walks a list's entries in order: `MoveNext` until it returns false,
// `GetCurrent` after each true result (a new pair on every call). It reads
// the list live and does not keep the list alive.
template <class T>
struct IZtStringsPairEnumerator : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FBBE6962-7B0B-4EAA-823C-8072D8803595}");

  virtual IPtr<IZtStringsPair<T>> GetCurrent() = 0;
  virtual bool MoveNext() = 0;
};

// Orders two entries by string and data: negative when the left one sorts
// first, 0 when equal, positive otherwise.
template <class T>
struct IZtStringsComparer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E37927F1-C9AD-4F31-9428-395B1B29C504}");

  virtual Integer Compare(const String& leftString, const String& rightString, const T& leftData,
                          const T& rightData) = 0;
};

// A string list (the framework's string list, uZRLStringList.h, with all its
// rules and error texts) in which every string carries one data value of T.
// Strings added without a value get the default value of T (nil, 0, the null
// GUID, ""). Sorting, exchanging and moving take each string's value along.
// The change notifications are the inner string list's, with that list as
// their sender. Used by one thread at a time.
template <class T>
struct IZtStrings : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9CAFFDE3-9AA7-443C-9849-8C1EC877A2AC}");

  virtual String GetString(Integer index) = 0;
  // Keeps the data value; refused on a sorted list.
  virtual void SetString(Integer index, const String& value) = 0;
  virtual T GetDataValue(Integer index) = 0;
  virtual void SetDataValue(Integer index, const T& value) = 0;
  virtual Integer GetCount() = 0;
  virtual TDuplicates GetDuplicates() = 0;
  virtual void SetDuplicates(TDuplicates value) = 0;
  virtual bool GetSorted() = 0;
  // Switching on sorts first.
  virtual void SetSorted(bool value) = 0;
  virtual bool GetCaseSensitive() = 0;
  virtual void SetCaseSensitive(bool value) = 0;
  virtual Integer GetCapacity() = 0;
  virtual void SetCapacity(Integer value) = 0;
  // The text setters replace every string; the new ones carry the default
  // value.
  virtual String GetCommaText() = 0;
  virtual void SetCommaText(const String& value) = 0;
  virtual TEncoding* GetDefaultEncoding() = 0;
  virtual void SetDefaultEncoding(TEncoding* value) = 0;
  virtual Char GetDelimiter() = 0;
  virtual void SetDelimiter(Char value) = 0;
  virtual String GetDelimitedText() = 0;
  virtual void SetDelimitedText(const String& value) = 0;
  virtual TEncoding* GetEncoding() = 0;
  virtual String GetLineBreak() = 0;
  virtual void SetLineBreak(const String& value) = 0;
  virtual Char GetQuoteChar() = 0;
  virtual void SetQuoteChar(Char value) = 0;
  virtual String GetValue(const String& name) = 0;
  // A non-empty value sets the line (a new line carries the default value);
  // an empty value removes it.
  virtual void SetValue(const String& name, const String& value) = 0;
  virtual String GetName(Integer index) = 0;
  virtual String GetValueFromIndex(Integer index) = 0;
  virtual void SetValueFromIndex(Integer index, const String& value) = 0;
  virtual Char GetNameValueSeparator() = 0;
  virtual void SetNameValueSeparator(Char value) = 0;
  virtual bool GetStrictDelimiter() = 0;
  virtual void SetStrictDelimiter(bool value) = 0;
  virtual String GetTextStr() = 0;
  virtual void SetTextStr(const String& value) = 0;
  virtual IPtr<IStringsAdapter> GetStringAdapter() = 0;
  virtual void SetStringsAdapter(const IPtr<IStringsAdapter>& value) = 0;
  virtual bool GetWriteBOM() = 0;
  virtual void SetWriteBOM(bool value) = 0;
  virtual TNotifyEvent GetOnChange() = 0;
  virtual TNotifyEvent GetOnChanging() = 0;
  virtual void SetOnChange(TNotifyEvent value) = 0;
  virtual void SetOnChanging(TNotifyEvent value) = 0;

  // Returns the string's index (on a sorted list under dupIgnore, that of
  // the equal string already there).
  virtual Integer Add(const String& s) = 0;
  virtual Integer AddData(const String& s, const T& data) = 0;
  virtual void Append(const String& s) = 0;
  // Every (string, data) pair of `collection`, in one update bracket.
  virtual void AddGenericStrings(IZtStrings<T>* collection) = 0;
  // Every string of a platform list, its object slot turned into data (by
  // default the default value), in one update bracket.
  virtual void AddStrings(TStrings* strings) = 0;
  // Clear, then AddGenericStrings.
  virtual void Assign(IZtStrings<T>* source) = 0;
  virtual void Clear() = 0;
  // Removes the string and its data value.
  virtual void Delete(Integer index) = 0;
  // Same count, identical strings (case-sensitive) and equal data at every
  // position; the data by T's default equality or by `comparer`.
  virtual bool Equals(IZtStrings<T>* collection) = 0;
  virtual bool Equals(IZtStrings<T>* collection, IEqualityComparer<T>* comparer) = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
  virtual IPtr<IZtStringsPairEnumerator<T>> GetEnumerator() = 0;
  virtual bool Find(const String& s, Integer& index) = 0;
  // The binary search with the caller's string comparer.
  virtual bool Find(const String& s, Integer& index, IComparer<String>* comparer) = 0;
  // By IndexOf; on a miss `value` is left as it was, except that a string or
  // interface value is cleared first.
  virtual bool TryGetValue(const String& s, T& value) = 0;
  virtual Integer IndexOf(const String& s) = 0;
  virtual Integer IndexOfName(const String& name) = 0;
  // The string whose equal value was stored first; -1 when none.
  virtual Integer IndexOfData(const T& value) = 0;
  // Refused on a sorted list.
  virtual void Insert(Integer index, const String& s) = 0;
  virtual void InsertData(Integer index, const String& s, const T& data) = 0;
  virtual void Sort() = 0;
  // An unstable quick sort by `comparer`, whatever Sorted says.
  virtual void CustomSort(IZtStringsComparer<T>* comparer) = 0;
  // Loading replaces every string; each carries the default value.
  virtual void LoadFromFile(const String& fileName) = 0;
  virtual void LoadFromFile(const String& fileName, TEncoding* encoding) = 0;
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void LoadFromStream(TStream* stream, TEncoding* encoding) = 0;
  virtual void Move(Integer curIndex, Integer newIndex) = 0;
  // Saving writes the strings only.
  virtual void SaveToFile(const String& fileName) = 0;
  virtual void SaveToFile(const String& fileName, TEncoding* encoding) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream, TEncoding* encoding) = 0;
  virtual std::vector<String> ToStringArray() = 0;
  virtual std::vector<T> ToDataValuesArray() = 0;
};

// A strings-with-data list behind one re-entrant lock, with a duplicate
// policy of its own for `Add` and `AddData`, judged by the inner list's
// IndexOf (case-blind unless the inner list is made case-sensitive). `Add`,
// `AddData`, `Clear` and `Remove` lock by themselves; for anything else take
// the inner list with `LockList` and give the lock back with exactly one
// `UnlockList` on the same thread. `GetSorted`/`SetSorted` take no lock: set
// Sorted before sharing the list or while holding the lock.
//
// The last release never raises: while another thread holds the lock it
// waits for that thread's UnlockList; by a thread inside its own
// LockList/UnlockList it frees the list at that thread's last UnlockList.
template <class T>
struct IZtThreadStrings : virtual IInterface {
  // The same identifier as IZtThreadList.
  static constexpr TGUID IID = TGUID::Parse("{1CE6184E-9947-45BA-8214-83CBFFFF9B70}");

  // Under dupError a string already present raises "Pokus o pridanie
  // duplicitnej položky do TZtThreadStrings<...> zoznamu."; under dupIgnore
  // nothing is added and the result is -1.
  virtual Integer Add(const String& s) = 0;
  virtual Integer AddData(const String& s, const T& data) = 0;
  virtual void Clear() = 0;
  // The removed string's former index; -1 when absent.
  virtual Integer Remove(const String& s) = 0;
  virtual IPtr<IZtStrings<T>> LockList() = 0;
  virtual void UnlockList() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetSorted(bool value) = 0;
};

}  // namespace zt
