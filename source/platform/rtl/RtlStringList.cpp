// The platform's string lists: text forms, name-value lines, I/O, and the
// stored, sortable list.
#include "platform/rtl/RtlStringList.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlQuickSort.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// An update bracket that closes also when the work in it fails.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(TStrings& list) : fList(list) { fList.BeginUpdate(); }
  ~TUpdateBracket() { fList.EndUpdate(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  TStrings& fList;
};

// Blanks are the characters 1 to 32, control characters included. #0 is not one of them.
bool IsBlank(Char c) { return c >= 1 && c <= u' '; }

}  // namespace

// ===========================================================================
// TStrings

TStrings::TStrings() : fDefaultEncoding(TEncoding::Default()) {}

TStrings::~TStrings() = default;

void TStrings::Error(const Char* message, Integer data) const {
  throw EStringListError(Format(message, {data}));
}

// `highest` is the last index the caller would have accepted: GetCount() - 1 for an access, so -1
// on an empty list, but GetCount() for an insertion.
void TStrings::IndexError(Integer index, Integer highest) const {
  throw EStringListError(Format(SListIndexErrorExt, {index, highest, ClassName()}));
}

// Fallback for lists that can only delete and insert. The object is read first because Delete
// takes it away with the old entry, and InsertObject then puts it beside the new text.
void TStrings::Put(Integer index, const String& s) {
  TUpdateBracket bracket(*this);
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// This and PutObject serve lists that store no objects: reading gives null and writing does
// nothing, so the methods here can carry objects along without asking whether the list keeps them.
TObject* TStrings::GetObject(Integer index) const { return nullptr; }

void TStrings::PutObject(Integer index, TObject* object) {}

// The index is the count before the insertion, so it holds only where Insert puts the text exactly
// at the end. TStringList, which may sort, has its own Add.
Integer TStrings::Add(const String& s) {
  const Integer index = GetCount();
  Insert(index, s);
  return index;
}

Integer TStrings::AddObject(const String& s, TObject* object) {
  const Integer index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(Integer index, const String& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

// Text and object of the first entry are saved before anything is written. Each Put is followed by
// PutObject, since replacing a text leaves the old object at that index.
void TStrings::Exchange(Integer index1, Integer index2) {
  TUpdateBracket bracket(*this);
  const String s = Get(index1);
  TObject* object = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, object);
}

// `newIndex` counts after the removal: in A, B, C, D, Move(0, 2) first leaves B, C, D and then
// gives B, C, A, D. The object is detached before Delete, so that the deletion meets an entry
// without one, and goes back in with the text.
void TStrings::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  TUpdateBracket bracket(*this);
  const String s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  PutObject(curIndex, nullptr);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

void TStrings::AddStrings(TStrings* strings) {
  TUpdateBracket bracket(*this);
  const Integer n = strings->GetCount();  // once: the list may be this one
  for (Integer i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

// Assigning a list to itself must stop here, because Clear would empty the source before it is
// read. The text settings come over with the entries. The encodings go through their setters, so
// that each list owns its own copy of a non-standard one.
void TStrings::Assign(TStrings* source) {
  if (source == this) return;
  TUpdateBracket bracket(*this);
  Clear();
  fDelimiter = source->fDelimiter;
  fQuoteChar = source->fQuoteChar;
  fNameValueSeparator = source->fNameValueSeparator;
  fStrictDelimiter = source->fStrictDelimiter;
  fTrailingLineBreak = source->fTrailingLineBreak;
  fWriteBOM = source->fWriteBOM;
  fLineBreak = source->fLineBreak;
  SetDefaultEncoding(source->fDefaultEncoding);
  SetEncoding(source->fEncoding);
  AddStrings(source);
}

// Compares the texts exactly, character by character, and not through CompareStrings, so case
// matters here even where IndexOf ignores it. Objects are not compared.
bool TStrings::Equals(TStrings* other) const {
  const Integer n = GetCount();
  if (n != other->GetCount()) return false;
  for (Integer i = 0; i < n; ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

Integer TStrings::IndexOf(const String& s) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

Integer TStrings::IndexOfName(const String& name) const {
  const Integer n = GetCount();
  const size_t len = name.size();
  for (Integer i = 0; i < n; ++i) {
    const String s = Get(i);
    // The length test comes first so that s[len] exists. For the name "path" the entry "Path=x"
    // matches: its character 4 is the separator and its first four compare equal. "Pathway=x"
    // fails at character 4 without a text comparison.
    if (s.size() > len && s[len] == fNameValueSeparator && CompareStrings(s.substr(0, len), name) == 0)
      return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* object) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

int TStrings::CompareStrings(const String& a, const String& b) const {
  return AnsiCompareText(a, b);
}

// The name ends at the first separator. An entry without one has an empty name, just like an entry
// that begins with it.
String TStrings::Names(Integer index) const {
  const String s = Get(index);
  const size_t p = s.find(fNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

// IndexOfName has verified that the separator stands right after the name, so the value starts at
// name.size() + 1. A missing name and an empty value both give an empty text.
String TStrings::Values(const String& name) const {
  const Integer i = IndexOfName(name);
  return i < 0 ? String() : Get(i).substr(name.size() + 1);
}

// An empty value deletes the entry, and does nothing when the name is not there. A new name first
// gets an empty entry, so that one Put serves both the new and the existing case.
void TStrings::SetValues(const String& name, const String& value) {
  Integer i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0) i = Add(String());
    Put(i, name + fNameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(Integer index) const {
  if (index < 0) return String();
  const String s = Get(index);
  const size_t p = s.find(fNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

// A negative index appends an entry. As that entry starts empty, Names() finds no name in it, and
// the result is the separator followed by the value.
void TStrings::SetValueFromIndex(Integer index, const String& value) {
  if (!value.empty()) {
    if (index < 0) index = Add(String());
    Put(index, Names(index) + fNameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::GetTextStr() const {
  const Integer n = GetCount();
  String out;
  for (Integer i = 0; i < n; ++i) {
    out += Get(i);
    // Without the trailing break, "a" and "b" give one break between them; with it, a second one
    // follows "b".
    if (i < n - 1 || fTrailingLineBreak) out += fLineBreak;
  }
  return out;
}

void TStrings::SetTextStr(const String& value) {
  TUpdateBracket bracket(*this);
  Clear();
  if (value.empty()) return;
  const size_t n = value.size();
  if (fLineBreak.empty()) {
    Add(value);
  } else if (fLineBreak == u"\r\n") {
    // With the default break, CR, LF and CR LF each end a line. In "a\r\nb\rc" the CR at 1 adds
    // "a" and the LF after it is skipped, so that no empty line arises; the CR at 4 adds "b", and
    // "c" is added after the loop.
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      const Char c = value[i];
      if (c != u'\r' && c != u'\n') continue;
      Add(value.substr(start, i - start));
      if (c == u'\r' && i + 1 < n && value[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    // Only text after the last break makes another entry: "a\r\n" gives one entry, not a second
    // empty one.
    if (start < n) Add(value.substr(start));
  } else {
    size_t start = 0;
    for (size_t p; (p = value.find(fLineBreak, start)) != String::npos; start = p + fLineBreak.size())
      Add(value.substr(start, p - start));
    if (start < n) Add(value.substr(start));
  }
}

String TStrings::DelimitedTextWith(Char delimiter, Char quoteChar) const {
  const Integer n = GetCount();
  if (n == 0) return String();
  // One empty entry would otherwise look the same as an empty list. The pair of quotes reads back
  // as one empty entry; without a quote character the two cannot be told apart.
  if (n == 1 && Get(0).empty()) return quoteChar ? String(2, quoteChar) : String();
  String out;
  for (Integer i = 0; i < n; ++i) {
    const String s = Get(i);
    bool quote = false;
    if (quoteChar != 0) {
      for (Char c : s) {
        // An entry is quoted when reading it back bare would split it or take its quote for an
        // opening one. Blanks count only without strict delimiters, since only then does the
        // reader end an item at them.
        if (c == quoteChar || c == delimiter || (!fStrictDelimiter && IsBlank(c))) {
          quote = true;
          break;
        }
      }
    }
    if (i > 0) out.push_back(delimiter);
    if (quote) {
      out.push_back(quoteChar);
      for (Char c : s) {
        // Quotes inside are doubled: a "b" is written as "a ""b""".
        if (c == quoteChar) out.push_back(c);
        out.push_back(c);
      }
      out.push_back(quoteChar);
    } else {
      out += s;
    }
  }
  return out;
}

// Without strict delimiters, blanks around items are skipped and a blank also ends an unquoted
// item, so `a b` gives two entries. For example `a, "b,c",` gives "a", then "b,c" (the quoted
// comma is text), then an empty entry for the final delimiter. With strict delimiters only the
// delimiter separates unquoted items, and blanks belong to the text.
void TStrings::SetDelimitedTextWith(const String& value, Char delimiter, Char quoteChar) {
  TUpdateBracket bracket(*this);
  Clear();
  // The text ends at its first #0, as a zero-terminated text would.
  const StringView text = StringView(value).substr(0, value.find(Char(0)));
  const size_t n = text.size();
  size_t p = 0;
  auto skipBlanks = [&] {
    if (!fStrictDelimiter)
      while (p < n && IsBlank(text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    String item;
    if (quoteChar != 0 && text[p] == quoteChar) {
      // Runs to the matching closing quote (or the end); a doubled quote
      // inside stands for one.
      ++p;
      while (p < n) {
        if (text[p] == quoteChar) {
          if (p + 1 < n && text[p + 1] == quoteChar) {
            item.push_back(quoteChar);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.push_back(text[p++]);
      }
    } else {
      // The run can be empty only when a delimiter stands at p, as skipBlanks has already passed
      // any blanks it may skip. The step after Add consumes that delimiter, so the loop always
      // moves on.
      const size_t start = p;
      while (p < n && text[p] != delimiter && (fStrictDelimiter || text[p] > u' ')) ++p;
      item.assign(text.substr(start, p - start));
    }
    Add(item);
    skipBlanks();
    if (p < n && text[p] == delimiter) {
      // A delimiter as the very last character stands before one more, empty item. The loop would
      // end without seeing it, so it is added here.
      if (p + 1 == n) Add(String());
      ++p;
      skipBlanks();
    }
  }
}

String TStrings::DelimitedText() const { return DelimitedTextWith(fDelimiter, fQuoteChar); }

void TStrings::SetDelimitedText(const String& value) {
  SetDelimitedTextWith(value, fDelimiter, fQuoteChar);
}

// The delimiter and quote are fixed, whatever the list's own are, but fStrictDelimiter still
// applies.
String TStrings::CommaText() const { return DelimitedTextWith(u',', u'"'); }

void TStrings::SetCommaText(const String& value) { SetDelimitedTextWith(value, u',', u'"'); }

// Standard encodings are shared and only pointed to; any other is cloned, so the caller may let
// its own go. Null means the platform's default. The clone is made before the old one is released,
// so a failing Clone leaves the list as it was.
void TStrings::SetDefaultEncoding(TEncoding* value) {
  if (!value) value = TEncoding::Default();
  if (value == fDefaultEncoding) return;
  if (TEncoding::IsStandardEncoding(value)) {
    fDefaultEncoding = value;
    fOwnedDefaultEncoding.reset();
  } else {
    std::unique_ptr<TEncoding> copy = value->Clone();
    fDefaultEncoding = copy.get();
    fOwnedDefaultEncoding = std::move(copy);
  }
}

// Unlike the default encoding, this one may be null: no encoding is set, and SaveToStream falls
// back to the default one. Ownership follows SetDefaultEncoding.
void TStrings::SetEncoding(TEncoding* value) {
  if (value == fEncoding) return;
  if (!value || TEncoding::IsStandardEncoding(value)) {
    fEncoding = value;
    fOwnedEncoding.reset();
  } else {
    std::unique_ptr<TEncoding> copy = value->Clone();
    fEncoding = copy.get();
    fOwnedEncoding = std::move(copy);
  }
}

void TStrings::LoadFromStream(TStream* stream, TEncoding* encoding) {
  TUpdateBracket bracket(*this);
  const Int64 size = stream->Size() - stream->Position();
  // Checked before the casts to Integer below, which a larger size would not survive.
  if (size > MaxInt) throw EReadError(String(SReadError));
  TBytes buffer;
  if (size > 0) stream->ReadBuffer(buffer, Integer(size));
  // The result is the number of leading bytes that mark the encoding; decoding starts after them.
  // The encoding used is then remembered, so that a later save without an explicit one writes the
  // same.
  const Integer preamble = TEncoding::GetBufferEncoding(buffer, encoding, fDefaultEncoding);
  SetEncoding(encoding);
  // The text is decoded before SetTextStr clears the list, so a failed read or decoding leaves the
  // old entries in place.
  SetTextStr(encoding->GetString(buffer, preamble, Integer(buffer.size()) - preamble));
}

void TStrings::LoadFromFile(const String& fileName, TEncoding* encoding) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, encoding);
}

void TStrings::SaveToStream(TStream* stream, TEncoding* encoding) {
  // The caller's encoding goes first, then the one set or found by loading, then the default.
  if (!encoding) encoding = fEncoding ? fEncoding : fDefaultEncoding;
  if (fWriteBOM) {
    const TBytes preamble = encoding->GetPreamble();
    if (!preamble.empty()) stream->WriteBuffer(preamble);
  }
  const TBytes bytes = encoding->GetBytes(GetTextStr());
  if (!bytes.empty()) stream->WriteBuffer(bytes);
}

void TStrings::SaveToFile(const String& fileName, TEncoding* encoding) {
  TReplacingFileStream stream(fileName);
  SaveToStream(&stream, encoding);
  // Reached only when the whole text has been written; a failure in SaveToStream leaves by its
  // exception before this.
  stream.Commit();
}

// The state changes while the count is still 0, because Changing() reports only at 0. EndUpdate
// mirrors this by counting down first, so that Changed() sees 0 again. Nested brackets in between
// report nothing, and a whole batch gives one OnChanging and one OnChange.
void TStrings::BeginUpdate() {
  if (fUpdateCount == 0) SetUpdateState(true);
  ++fUpdateCount;
}

void TStrings::EndUpdate() {
  --fUpdateCount;
  if (fUpdateCount == 0) SetUpdateState(false);
}

std::vector<String> TStrings::ToStringArray() const {
  std::vector<String> out;
  const Integer n = GetCount();
  out.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) out.push_back(Get(i));
  return out;
}

std::vector<TObject*> TStrings::ToObjectArray() const {
  std::vector<TObject*> out;
  const Integer n = GetCount();
  out.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i) out.push_back(GetObject(i));
  return out;
}

// ===========================================================================
// TStringList

TStringList::TStringList() = default;

// No notifications while the list goes away.
TStringList::~TStringList() = default;

// For an empty list every index fails, and the highest one reported is -1.
void TStringList::CheckIndex(Integer index) const {
  if (index < 0 || index >= GetCount()) IndexError(index, GetCount() - 1);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && fOnChanging) fOnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && fOnChange) fOnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

String TStringList::Get(Integer index) const {
  CheckIndex(index);
  return fList[size_t(index)].fString;
}

// A sorted list refuses a new text at a given place, since it could break the order that Find
// searches by. The entry keeps its object.
void TStringList::Put(Integer index, const String& s) {
  if (fSorted) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  fList[size_t(index)].fString = s;
  Changed();
}

TObject* TStringList::GetObject(Integer index) const {
  CheckIndex(index);
  return fList[size_t(index)].fObject;
}

void TStringList::PutObject(Integer index, TObject* object) {
  CheckIndex(index);
  Changing();
  fList[size_t(index)].fObject = object;
  Changed();
}

Integer TStringList::Add(const String& s) { return AddObject(s, nullptr); }

// In a sorted list Find sets `index` also when it finds nothing, namely to the place that keeps
// the order; unsorted, the index stays at the end. Duplicates are looked for only while sorted.
// With dupIgnore the existing entry's index comes back and the object passed in is not stored.
// Error throws, so the dupError case does not run on into the next.
Integer TStringList::AddObject(const String& s, TObject* object) {
  Integer index = GetCount();
  if (fSorted && Find(s, index)) {
    switch (fDuplicates) {
      case dupIgnore:
        return index;
      case dupError:
        Error(SDuplicateString, 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(Integer index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(Integer index, const String& s, TObject* object) {
  if (fSorted) Error(SSortedListError, 0);
  // An index equal to the count is valid here and appends.
  if (index < 0 || index > GetCount()) IndexError(index, GetCount());
  InsertItem(index, s, object);
}

// fCapacity is the capacity the list reports and runs apart from the vector's own. Starting from 0
// it goes 4, 8, 12, 28, 44, 60, 76, 95.
void TStringList::Grow() {
  Integer delta = 4;
  if (fCapacity > 64) {
    delta = fCapacity / 4;
  } else if (fCapacity > 8) {
    delta = 16;
  }
  // The capacity grows by a quarter, but the entries move to a new block
  // only when it is full, and that block holds half as many again: a list
  // filled one entry at a time moves each entry about twice instead of four
  // times, and the blocks it leaves behind still join up for later ones.
  const size_t wanted = size_t(fCapacity + delta);
  if (wanted > fList.capacity()) fList.reserve(std::max(wanted, fList.capacity() + fList.capacity() / 2));
  // The block is already large enough by now, so this only sets the number and moves no entry.
  SetCapacity(fCapacity + delta);
}

// Checks neither the index nor the sort order: InsertObject and AddObject have settled both before
// they call it.
void TStringList::InsertItem(Integer index, const String& s, TObject* object) {
  Changing();
  if (GetCount() == fCapacity) Grow();
  fList.insert(fList.begin() + index, TStringItem{s, object});
  Changed();
}

void TStringList::Delete(Integer index) {
  CheckIndex(index);
  Changing();
  fList.erase(fList.begin() + index);
  Changed();
}

// An already empty list returns without notifications and keeps the capacity it was given.
void TStringList::Clear() {
  if (fList.empty()) return;
  Changing();
  fList.clear();
  fList.shrink_to_fit();
  fCapacity = 0;
  Changed();
}

// Swaps text and object together, without checks or notifications, so that a sort can call it many
// times and still report one change.
void TStringList::ExchangeItems(Integer index1, Integer index2) {
  std::swap(fList[size_t(index1)], fList[size_t(index2)]);
}

void TStringList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  ExchangeItems(index1, index2);
  Changed();
}

void TStringList::Move(Integer curIndex, Integer newIndex) {
  if (fSorted) Error(SSortedListError, 0);
  if (curIndex == newIndex) return;
  // Both indexes are checked before the bracket opens, so a bad one raises its error without any
  // notification. As in the base method, newIndex counts after the removal.
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  TUpdateBracket bracket(*this);  // one change, reported by the bracket
  TStringItem item = std::move(fList[size_t(curIndex)]);
  fList.erase(fList.begin() + curIndex);
  fList.insert(fList.begin() + newIndex, std::move(item));
}

void TStringList::SetValues(const String& name, const String& value) {
  // Refused before the base method starts, which would otherwise add an empty entry and only then
  // fail in Put. An empty value passes, because deleting an entry keeps the order.
  if (fSorted && !value.empty()) Error(SSortedListError, 0);
  TStrings::SetValues(name, value);
}

void TStringList::SetValueFromIndex(Integer index, const String& value) {
  if (fSorted && !value.empty()) Error(SSortedListError, 0);
  TStrings::SetValueFromIndex(index, value);
}

void TStringList::Assign(TStrings* source) {
  if (source == this) return;
  auto* list = dynamic_cast<TStringList*>(source);
  // Another string list's entries come over as they are, in its order, and
  // its sort settings with them; other lists' entries are added by this
  // list's rules.
  if (list) fSorted = false;
  TStrings::Assign(source);
  // The fields are set directly instead of through the setters, which would sort again: the
  // entries already stand in the source's order, and that order belongs to exactly these
  // comparison settings.
  if (list) {
    fCaseSensitive = list->fCaseSensitive;
    fDuplicates = list->fDuplicates;
    fUseLocale = list->fUseLocale;
    fSorted = list->fSorted;
  }
}

Integer TStringList::IndexOf(const String& s) const {
  if (fSorted) {
    Integer index = 0;
    return Find(s, index) ? index : -1;
  }
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    const String& item = fList[size_t(i)].fString;
    if (item.size() == s.size() && CompareStrings(item, s) == 0) return i;
  }
  return -1;
}

// Binary search; the list must be ordered by CompareStrings. `index` gets the match or, without
// one, the place to insert, which may be the count. In a, c, c, e a search for "d" ends with index
// 3.
bool TStringList::Find(const String& s, Integer& index) const {
  bool found = false;
  Integer l = 0, h = GetCount() - 1;
  while (l <= h) {
    const Integer m = l + (h - l) / 2;
    const int c = CompareStrings(fList[size_t(m)].fString, s);
    if (c < 0) {
      l = m + 1;
    } else {
      h = m - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough: l = m, with h already m - 1, ends the
        // loop. With dupAccept the search goes on to the left and ends at the first equal entry:
        // for "c" in a, c, c, e it meets 1, then passes 0, and gives 1.
        if (fDuplicates != dupAccept) l = m;
      }
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  // A sorted list is in order already. SetSorted relies on this test too, and sets its flag only
  // after sorting.
  if (fSorted || GetCount() < 2) return;
  Changing();
  auto compare = [this](Integer a, Integer b) {
    return CompareStrings(fList[size_t(a)].fString, fList[size_t(b)].fString);
  };
  auto exchange = [this](Integer a, Integer b) { ExchangeItems(a, b); };
  PositionQuickSort(0, GetCount() - 1, compare, exchange);
  Changed();
}

// The callback gets the list and two positions, which mean the entries standing there at that
// moment, as the sort swaps entries while it runs. A sorted list is left alone, since another
// order would break Find.
void TStringList::CustomSort(TStringListSortCompare compare) {
  if (fSorted || GetCount() < 2) return;
  Changing();
  auto byIndex = [this, compare](Integer a, Integer b) { return compare(this, a, b); };
  auto exchange = [this](Integer a, Integer b) { ExchangeItems(a, b); };
  PositionQuickSort(0, GetCount() - 1, byIndex, exchange);
  Changed();
}

// Find and Sort both rest on this comparison, so changing either flag of a sorted list must sort
// it anew; the two setters do that.
int TStringList::CompareStrings(const String& a, const String& b) const {
  if (fUseLocale) return fCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
  return fCaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

// The capacity may not fall below the count. The vector's block may be larger than fCapacity after
// Grow: with a block for 99 entries and fCapacity 76, going to 95 changes only the number. Going
// down asks the vector to give up its spare room first and then reserves what is wanted.
void TStringList::SetCapacity(Integer value) {
  if (value < GetCount() || value < 0) Error(SListCapacityError, value);
  if (value == fCapacity) return;
  if (size_t(value) > fList.capacity()) {
    fList.reserve(size_t(value));
  } else if (value < fCapacity) {
    fList.shrink_to_fit();
    fList.reserve(size_t(value));
  }
  fCapacity = value;
}

void TStringList::SetSorted(bool value) {
  if (fSorted == value) return;
  // Sorts while fSorted is still false, as Sort would otherwise return at once. Switching off
  // leaves the entries in their order.
  if (value) Sort();
  fSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (fCaseSensitive == value) return;
  fCaseSensitive = value;
  if (fSorted) {
    // Off and on again, because SetSorted(true) does nothing on a list that still counts as
    // sorted. The new flag is already set, so the sort uses the new comparison.
    SetSorted(false);
    SetSorted(true);
  }
}

void TStringList::SetUseLocale(bool value) {
  if (fUseLocale == value) return;
  // Set before sorting again, for the same reason as in SetCaseSensitive; an unsorted list keeps
  // its order and only compares differently from now on.
  fUseLocale = value;
  if (fSorted) {
    SetSorted(false);
    SetSorted(true);
  }
}

}  // namespace rtl
