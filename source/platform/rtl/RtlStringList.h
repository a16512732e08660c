// The platform's string lists: `TStrings`, the abstract list of strings each
// with one object slot, with its text forms, name-value lines and file and
// stream I/O; and `TStringList`, the stored list that can be kept sorted and
// searched, and reports its changes.
//
// Entries: a string plus a pointer-sized object slot that the list never
// owns or frees. Indexes are 0-based.
//
// Comparison (`CompareStrings`): locale-aware (platform/rtl/RtlLocale.h,
// Slovak collation) and case-blind by default; the same comparison orders,
// finds and checks duplicates.
//
// Text forms:
// - `Text`: every string followed by `LineBreak` (the last one too while
//   `TrailingLineBreak` is on). Written back, a CR LF line break also splits
//   at a lone CR or LF; any other line break splits exactly at itself; an
//   empty one keeps the text as one string. A final line break gives no
//   empty last string; an empty text gives no strings.
// - `DelimitedText`: items joined by `Delimiter`; an item is quoted with
//   `QuoteChar` (inner quotes doubled) when it holds the quote, the delimiter
//   or, unless `StrictDelimiter` is on, a character from #1 to the space.
//   Written back, blanks (#1..space) between items are skipped and also end
//   an unquoted item unless `StrictDelimiter` is on; a delimiter at the very
//   end adds an empty last item. A #0 in the text ends it. `CommaText` is the
//   same with ',' and '"' for the duration of the call.
//
// Errors: an index outside 0..Count-1 (or 0..Count to insert) raises
// EStringListError "List index out of bounds (%0:d).  %2:s object range is
// 0..%1:d" (index, highest valid index, class name); a change that would
// break the sorted order "Operation not allowed on sorted list"; a duplicate
// under dupError "String list does not allow duplicates"; a capacity below
// Count "List capacity out of bounds (%d)". Refused operations change
// nothing. File and stream failures are the stream classes' own errors.
//
// Change notifications (`TStringList`): OnChanging before and OnChange after
// each single change, with the list as sender, except inside an update
// bracket (`BeginUpdate`/`EndUpdate`, nesting), whose outermost opening
// calls OnChanging once and whose closing calls OnChange once.
//
// A list belongs to one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

class TStream;
class TEncoding;

// An adapter a list can carry; the list only stores and returns it.
struct IStringsAdapter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8A8B9E17-1DDA-4291-BEA8-1BFFCFE82A5C}");
};

class TStrings : public TObject {
 public:
  TStrings();
  ~TStrings() override;

  // --- Entries ----------------------------------------------------------
  virtual Integer GetCount() const = 0;
  Integer Count() const { return GetCount(); }
  virtual String Get(Integer index) const = 0;
  // Replaces the string, keeping the object slot.
  virtual void Put(Integer index, const String& s);
  virtual TObject* GetObject(Integer index) const;
  virtual void PutObject(Integer index, TObject* object);
  String Strings(Integer index) const { return Get(index); }
  TObject* Objects(Integer index) const { return GetObject(index); }

  // Returns the new entry's index.
  virtual Integer Add(const String& s);
  virtual Integer AddObject(const String& s, TObject* object);
  void Append(const String& s) { Add(s); }
  virtual void Insert(Integer index, const String& s) = 0;
  virtual void InsertObject(Integer index, const String& s, TObject* object);
  virtual void Delete(Integer index) = 0;
  virtual void Clear() = 0;
  // Swaps two entries (strings with their object slots).
  virtual void Exchange(Integer index1, Integer index2);
  // Moves an entry with its object slot, inside one update bracket. Equal
  // indexes change nothing.
  virtual void Move(Integer curIndex, Integer newIndex);

  // Adds every entry of `strings` (its count read once) in one bracket.
  virtual void AddStrings(TStrings* strings);
  // Replaces the entries and the text settings by those of `source`.
  virtual void Assign(TStrings* source);
  // The same strings in the same order (exact, case-sensitive).
  bool Equals(TStrings* other) const;

  virtual Integer GetCapacity() const { return GetCount(); }
  virtual void SetCapacity(Integer value) {}
  Integer Capacity() const { return GetCapacity(); }

  // --- Searching: -1 when not found ----------------------------------------
  virtual Integer IndexOf(const String& s) const;
  // The first line whose first Length(name) characters equal `name` (list
  // comparison) and are followed by the NameValueSeparator.
  virtual Integer IndexOfName(const String& name) const;
  virtual Integer IndexOfObject(const TObject* object) const;

  // The list comparison: negative, 0 or positive.
  virtual int CompareStrings(const String& a, const String& b) const;

  // --- Name-value lines -------------------------------------------------
  // Text before the first separator; empty when the line has none.
  String Names(Integer index) const;
  // Text after `name` and its separator, of the line `IndexOfName` finds;
  // empty when none.
  String Values(const String& name) const;
  // A non-empty value replaces the line (adding one when the name is new);
  // an empty value deletes the line.
  virtual void SetValues(const String& name, const String& value);
  // Text after the first separator; empty when there is none or `index` < 0.
  String ValueFromIndex(Integer index) const;
  // A non-empty value replaces the value part (`index` < 0 adds a line); an
  // empty value deletes the line.
  virtual void SetValueFromIndex(Integer index, const String& value);

  // --- Text forms -------------------------------------------------------
  String Text() const { return GetTextStr(); }
  void SetText(const String& value) { SetTextStr(value); }
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& value);
  String DelimitedText() const;
  void SetDelimitedText(const String& value);
  String CommaText() const;
  void SetCommaText(const String& value);

  // --- Files and streams ------------------------------------------------
  // Reads from the stream's position to its end. Without an encoding a
  // UTF-8, UTF-16LE or UTF-16BE byte-order mark selects that encoding (and
  // is skipped), else DefaultEncoding is used; with one, its own mark is
  // skipped when present. The encoding used becomes `Encoding`. A stream of
  // 2 GiB or more raises EReadError.
  virtual void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr);
  // Raises EFOpenError when the file cannot be opened.
  virtual void LoadFromFile(const String& fileName, TEncoding* encoding = nullptr);
  // Writes `Text` in `encoding` (or `Encoding`, or DefaultEncoding),
  // preceded by its byte-order mark while WriteBOM is on.
  virtual void SaveToStream(TStream* stream, TEncoding* encoding = nullptr);
  // Creates or replaces the file whole (TReplacingFileStream): on a
  // failure the old file stays as it was and EFCreateError / EWriteError
  // names the file and the reason.
  virtual void SaveToFile(const String& fileName, TEncoding* encoding = nullptr);

  // --- Update bracket ---------------------------------------------------
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return fUpdateCount; }

  std::vector<String> ToStringArray() const;
  std::vector<TObject*> ToObjectArray() const;

  // --- Settings ---------------------------------------------------------
  Char Delimiter() const { return fDelimiter; }
  void SetDelimiter(Char value) { fDelimiter = value; }
  // #0 means no quoting.
  Char QuoteChar() const { return fQuoteChar; }
  void SetQuoteChar(Char value) { fQuoteChar = value; }
  bool StrictDelimiter() const { return fStrictDelimiter; }
  void SetStrictDelimiter(bool value) { fStrictDelimiter = value; }
  Char NameValueSeparator() const { return fNameValueSeparator; }
  void SetNameValueSeparator(Char value) { fNameValueSeparator = value; }
  const String& LineBreak() const { return fLineBreak; }
  void SetLineBreak(const String& value) { fLineBreak = value; }
  bool TrailingLineBreak() const { return fTrailingLineBreak; }
  void SetTrailingLineBreak(bool value) { fTrailingLineBreak = value; }
  bool WriteBOM() const { return fWriteBOM; }
  void SetWriteBOM(bool value) { fWriteBOM = value; }
  // The encoding for loads without a byte-order mark and saves without an
  // encoding; initially TEncoding::Default() (code page 1250). A standard
  // encoding object is referred to, any other is copied; null means the
  // default again.
  TEncoding* DefaultEncoding() const { return fDefaultEncoding; }
  void SetDefaultEncoding(TEncoding* value);
  // The encoding the last load used; null before any load.
  TEncoding* Encoding() const { return fEncoding; }
  IPtr<IStringsAdapter> StringsAdapter() const { return fAdapter; }
  void SetStringsAdapter(IPtr<IStringsAdapter> value) { fAdapter = std::move(value); }

 protected:
  // Told when the outermost update bracket opens (true) and closes (false).
  virtual void SetUpdateState(bool updating) {}

  [[noreturn]] void Error(const Char* message, Integer data) const;
  // "List index out of bounds" for `index`, with `highest` as the top of
  // the valid range.
  [[noreturn]] void IndexError(Integer index, Integer highest) const;

 private:
  void SetEncoding(TEncoding* value);
  String DelimitedTextWith(Char delimiter, Char quoteChar) const;
  void SetDelimitedTextWith(const String& value, Char delimiter, Char quoteChar);

  Char fDelimiter = u',';
  Char fQuoteChar = u'"';
  Char fNameValueSeparator = u'=';
  bool fStrictDelimiter = false;
  bool fTrailingLineBreak = true;
  bool fWriteBOM = true;
  String fLineBreak = u"\r\n";
  Integer fUpdateCount = 0;
  TEncoding* fDefaultEncoding;
  TEncoding* fEncoding = nullptr;
  // Copies of encodings that are not standard objects.
  std::unique_ptr<TEncoding> fOwnedDefaultEncoding;
  std::unique_ptr<TEncoding> fOwnedEncoding;
  IPtr<IStringsAdapter> fAdapter;
};

class TStringList;

// Compares two entries of the list by index: negative, 0 or positive.
using TStringListSortCompare = Integer (*)(TStringList* list, Integer index1, Integer index2);

class TStringList : public TStrings {
 public:
  TStringList();
  ~TStringList() override;

  Integer GetCount() const override { return Integer(fList.size()); }
  String Get(Integer index) const override;
  // Refused on a sorted list.
  void Put(Integer index, const String& s) override;
  TObject* GetObject(Integer index) const override;
  void PutObject(Integer index, TObject* object) override;

  // An unsorted list appends. A sorted list inserts at the place `Find`
  // gives; an equal string present is, by Duplicates, left alone (its index
  // is returned), raised on, or inserted before.
  Integer Add(const String& s) override;
  Integer AddObject(const String& s, TObject* object) override;
  // Refused on a sorted list; `index` may be 0..Count.
  void Insert(Integer index, const String& s) override;
  void InsertObject(Integer index, const String& s, TObject* object) override;
  void Delete(Integer index) override;
  void Clear() override;
  // Allowed on a sorted list (it may leave the order).
  void Exchange(Integer index1, Integer index2) override;
  // Refused on a sorted list; both indexes must be in 0..Count-1.
  void Move(Integer curIndex, Integer newIndex) override;
  // Refused on a sorted list while a non-empty value would be written.
  void SetValues(const String& name, const String& value) override;
  void SetValueFromIndex(Integer index, const String& value) override;
  // Copies the entries and settings, and from another TStringList also
  // Sorted, Duplicates and CaseSensitive.
  void Assign(TStrings* source) override;

  // Unsorted: the first string of the same length that compares equal.
  // Sorted: `Find`.
  Integer IndexOf(const String& s) const override;
  // Binary search over the whole list by the list comparison (meaningful on
  // a list in that order). True when found; `index` is the match (with
  // dupAccept the first of equal strings) or where `s` would go.
  virtual bool Find(const String& s, Integer& index) const;
  // Sorts by the list comparison: one change, nothing when Sorted is on or
  // there are fewer than two entries. Equal strings end in no set order.
  virtual void Sort();
  // The same with the caller's comparison; nothing when Sorted is on.
  virtual void CustomSort(TStringListSortCompare compare);

  int CompareStrings(const String& a, const String& b) const override;

  Integer GetCapacity() const override { return fCapacity; }
  // Below Count raises "List capacity out of bounds (%d)".
  void SetCapacity(Integer value) override;

  bool Sorted() const { return fSorted; }
  // Switching on sorts first; switching off keeps the order.
  virtual void SetSorted(bool value);
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates value) { fDuplicates = value; }
  bool CaseSensitive() const { return fCaseSensitive; }
  // On a sorted list a change sorts again.
  void SetCaseSensitive(bool value);
  bool UseLocale() const { return fUseLocale; }
  void SetUseLocale(bool value);

  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = value; }
  const TNotifyEvent& OnChanging() const { return fOnChanging; }
  void SetOnChanging(TNotifyEvent value) { fOnChanging = value; }

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  // Stores a new entry at `index` (already checked) with its notifications.
  virtual void InsertItem(Integer index, const String& s, TObject* object);
  // Swaps two entries without notification.
  void ExchangeItems(Integer index1, Integer index2);

 private:
  struct TStringItem {
    String fString;
    TObject* fObject = nullptr;
  };
  void CheckIndex(Integer index) const;
  void Grow();

  std::vector<TStringItem> fList;
  Integer fCapacity = 0;
  bool fSorted = false;
  bool fCaseSensitive = false;
  bool fUseLocale = true;
  TDuplicates fDuplicates = dupIgnore;
  TNotifyEvent fOnChange;
  TNotifyEvent fOnChanging;
};

}  // namespace rtl
