// Key lists: string-with-data lists whose strings are keys compared by a key
// data type (locale text, ASCII text, integer, floating point) instead of
// the string list's own comparison.
//
// A key list is ordered only by `SortWithData`, which puts equal keys in the
// order of their data when the list accepts duplicates and a data comparer
// is given; the string list's own `Sort` does nothing. Exact and nearest
// seeks are binary searches with the key comparison.
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uGenericsStrings.h"
#include "zt/zrl/uZRLStringList.h"

namespace zt {

// Compares the data of two positions of a key list: negative, 0, positive.
struct IZtKeyStringsDataComparer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5C0D0074-75FE-4C03-99F2-FB37DDB5E359}");
  virtual Integer Compare(Integer index1, Integer index2) = 0;
};

// The inner string list of a key list.
class TZtKeys : public TZRLStringList {
 public:
  TZtKeys() { SetKeyDataType(ktString); }

  TZtKeyDataType KeyDataType() const { return fKeyDataType; }
  // Selects the comparison. ktUnknown and ktCurrency are not supported: the
  // type is stored, the previous comparison stays, and the assertion fails.
  void SetKeyDataType(TZtKeyDataType value);

  // -1, 0 or 1 by the current comparison (the list's CaseSensitive flag
  // steers the text comparisons).
  Integer KeyCompare(const String& key1, const String& key2) const;

  // Binary search with the key comparison; the list must be flagged sorted.
  // `index`: with dupAccept the first of equal keys, else the hit, or where
  // `s` would go.
  bool Find(const String& s, Integer& index) const override;
  // Prefix (sfPartial, text keys only) and nearest-greater (sfApprox)
  // seeks; `index` is -1 when nothing is found. Never raises: a failing
  // comparison ends the search with False.
  bool FindEx(const String& s, Integer& index, TZtSeekFlags flags) const;
  // A key list is ordered only by SortWithData.
  void Sort() override {}
  // Sorts unless flagged sorted or shorter than two: by key, equal keys by
  // `dataComparer` when duplicates are accepted and it is given.
  void SortWithData(IZtKeyStringsDataComparer* dataComparer);

  // Whether FindEx may match prefixes for this key type.
  bool TextKeys() const { return fKeyDataType == ktString || fKeyDataType == ktASCIIString; }

 private:
  TZtKeyDataType fKeyDataType = ktUnknown;
  TZtKeyDataType fComparing = ktUnknown;  // the type whose comparison is in force
};

template <class T>
struct IZtKeyStrings : virtual IZtStrings<T> {
  static constexpr TGUID IID = TGUID::Parse("{D4577307-8C49-4BCE-9ED1-168988CCB6BF}");
  using IZtStrings<T>::Sort;
  virtual TZtKeyDataType GetKeyDataType() = 0;
  virtual void SetKeyDataType(TZtKeyDataType value) = 0;
  virtual Integer KeyCompare(const String& key1, const String& key2) = 0;
  virtual void Sort(IZtKeyStringsDataComparer* dataComparer) = 0;
  virtual bool FindEx(const String& s, Integer& index, TZtSeekFlags flags) = 0;
};

template <class T>
class TZtKeyStrings : public TZtStrings<T>, public virtual IZtKeyStrings<T> {
  using inherited = TZtStrings<T>;

 public:
  ZT_INTERFACE_TABLE(inherited, IZtKeyStrings<T>)

  static IPtr<IZtKeyStrings<T>> New() { return NewObject<TZtKeyStrings>(); }

  TZtKeyDataType GetKeyDataType() override { return Keys().KeyDataType(); }
  void SetKeyDataType(TZtKeyDataType value) override { Keys().SetKeyDataType(value); }
  Integer KeyCompare(const String& key1, const String& key2) override {
    return Keys().KeyCompare(key1, key2);
  }
  // Sorts with the comparer CreateDataComparer gives.
  void Sort() override {
    const IPtr<IZtKeyStringsDataComparer> comparer = CreateDataComparer();
    Keys().SortWithData(comparer.get());
  }
  void Sort(IZtKeyStringsDataComparer* dataComparer) override { Keys().SortWithData(dataComparer); }
  bool FindEx(const String& s, Integer& index, TZtSeekFlags flags) override {
    return Keys().FindEx(s, index, flags);
  }
  // Switching on sorts first (with CreateDataComparer's comparer); switching
  // off only clears the flag.
  void SetSorted(bool value) override {
    if (value && !Keys().Sorted()) Sort();
    Keys().SetSorted(value);
  }

  // The comparer of equal keys' data for Sort; none here.
  virtual IPtr<IZtKeyStringsDataComparer> CreateDataComparer() { return nullptr; }

 protected:
  std::unique_ptr<TZRLStringList> CreateStringList() override { return std::make_unique<TZtKeys>(); }
  TZtKeys& Keys() { return static_cast<TZtKeys&>(this->Items()); }
};

}  // namespace zt
