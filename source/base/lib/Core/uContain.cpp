// Keyed bucket containers.
#include "base/lib/Core/uContain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

// Every refused conversion ends here, so callers can rely on one error class and one code. Being
// noreturn, it lets the typed readers end in a default branch without returning a value.
[[noreturn]] void RaiseBucketConvert(StringView message) {
  throw ZtError::Create(ZtErrBucketConvert, String(message), esFatal);
}

// Rounds to the nearest integer, ties to even.
double BucketRoundHalfEven(double value) { return std::nearbyint(value); }

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is tested after
// rounding: 2147483647.5 becomes 2147483648 and raises ERangeError, while 2147483647.4 still
// passes. The test is written negated because every comparison with NaN is false, so NaN raises
// too instead of reaching the cast.
Integer BucketRoundToInteger(double value) {
  const double r = BucketRoundHalfEven(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ERangeError(SRangeError);
  return Integer(r);
}

// 8-bit text in the default 8-bit code page.
String BucketAnsiText(std::string_view bytes) { return AnsiString(bytes, 0).ToString(); }

// Sixteen upper-case hex digits padded with zeros, so address 0x1A2B reads as 0000000000001A2B.
String BucketPointerText(const void* p) {
  return Format(u"%.16X", {Int64(reinterpret_cast<std::uintptr_t>(p))});
}

}  // namespace

// ===========================================================================
// TZtVarRec

#define ZT_VARREC_MAKER(Name, Type, Member, Kind) \
  TZtVarRec TZtVarRec::Name(Type v) {             \
    TZtVarRec r;                                  \
    r.Member = v;                                 \
    r.VType = Kind;                               \
    return r;                                     \
  }

// Each maker starts from the default constructor, which clears the pointer-sized payload, then
// fills one union member and sets the matching kind. Member and kind must agree, because the
// readers pick the member by VType alone.
ZT_VARREC_MAKER(OfInteger, Integer, VInteger, vtInteger)
ZT_VARREC_MAKER(OfBoolean, bool, VBoolean, vtBoolean)
ZT_VARREC_MAKER(OfChar, char, VChar, vtChar)
ZT_VARREC_MAKER(OfExtended, const double*, VExtended, vtExtended)
ZT_VARREC_MAKER(OfShortString, const unsigned char*, VString, vtString)
ZT_VARREC_MAKER(OfPointer, void*, VPointer, vtPointer)
ZT_VARREC_MAKER(OfPChar, const char*, VPChar, vtPChar)
ZT_VARREC_MAKER(OfObject, TObject*, VObject, vtObject)
ZT_VARREC_MAKER(OfClass, vcl::TPersistentClass, VClass, vtClass)
ZT_VARREC_MAKER(OfWideChar, Char, VWideChar, vtWideChar)
ZT_VARREC_MAKER(OfPWideChar, const Char*, VPWideChar, vtPWideChar)
ZT_VARREC_MAKER(OfAnsiString, const AnsiString*, VAnsiString, vtAnsiString)
ZT_VARREC_MAKER(OfCurrency, const Int64*, VCurrency, vtCurrency)
ZT_VARREC_MAKER(OfVariant, const Variant*, VVariant, vtVariant)
ZT_VARREC_MAKER(OfInterface, IInterface*, VInterface, vtInterface)
ZT_VARREC_MAKER(OfWideString, const String*, VWideString, vtWideString)
ZT_VARREC_MAKER(OfInt64, const Int64*, VInt64, vtInt64)
ZT_VARREC_MAKER(OfUnicodeString, const String*, VUnicodeString, vtUnicodeString)

#undef ZT_VARREC_MAKER

// ===========================================================================
// TZtBucket

TZtBucket::TZtBucket(const TZtVarRec& data) : fData(data) {
  // fData starts as a plain copy that still points at the caller's data. For the kinds below the
  // value is copied into a member and the payload pointer is turned to that copy. A null payload
  // becomes zero or an empty value, which is why the readers dereference these kinds without a
  // null check.
  switch (data.VType) {
    case vtExtended:
      fExtended = data.VExtended ? *data.VExtended : 0.0;
      fData.VExtended = &fExtended;
      break;
    case vtCurrency:
      fCurrency = data.VCurrency ? *data.VCurrency : 0;
      fData.VCurrency = &fCurrency;
      break;
    // The copy keeps the layout of length byte first and no terminator: "abc" takes four bytes, 3
    // followed by the three characters. A null source gives a single zero byte.
    case vtString: {
      const Byte length = data.VString ? data.VString[0] : 0;
      fShortString = std::make_unique<unsigned char[]>(size_t(length) + 1);
      fShortString[0] = length;
      if (length) std::memcpy(fShortString.get() + 1, data.VString + 1, length);
      fData.VString = fShortString.get();
      break;
    }
    case vtVariant:
      fVariant = std::make_unique<Variant>(data.VVariant ? *data.VVariant : Variant());
      fData.VVariant = fVariant.get();
      break;
    case vtAnsiString:
      fAnsiString = std::make_unique<AnsiString>(data.VAnsiString ? *data.VAnsiString : AnsiString());
      fData.VAnsiString = fAnsiString.get();
      break;
    case vtWideString:
      fString = std::make_unique<String>(data.VWideString ? *data.VWideString : String());
      fData.VWideString = fString.get();
      break;
    // Shares fString with vtWideString. A bucket has one kind for life, so the two never compete
    // for it, and AsPointer reads fString for both.
    case vtUnicodeString:
      fString = std::make_unique<String>(data.VUnicodeString ? *data.VUnicodeString : String());
      fData.VUnicodeString = fString.get();
      break;
    // The remaining kinds hold their value in the union itself or keep the caller's pointer, so
    // there is nothing to copy.
    default:
      break;
  }
}

// An exception leaving a destructor would end the program, hence the catch-all. With an owner set,
// the notice makes a TZtBasicCollection drop its pointer to this bucket; after FreeBucket the
// owner is already null and nothing is sent.
TZtBucket::~TZtBucket() {
  try {
    NotifyContainer(beRemove);
  } catch (...) {
    // A handler of the owner failed; the bucket goes all the same.
  }
}

void TZtBucket::ConvertError() { RaiseBucketConvert(SZtBucketConvert); }

void TZtBucket::NotifyContainer(TZtBucketEventType event) {
  if (fOwner) fOwner->BucketNotify(this, event);
}

// The order matters: the old container must hear beRemove while fOwner still points to it, and
// only then does the new one hear beInsert. A null value just detaches the bucket, since the
// second notice finds no owner. This call does not list the bucket in the new container; Add and
// Insert do that themselves.
void TZtBucket::SetOwner(TZtContainer* value) {
  if (value == fOwner) return;
  NotifyContainer(beRemove);
  fOwner = value;
  NotifyContainer(beInsert);
}

// A character is widened through unsigned char, so byte 0xE1 gives 225 and not a negative number.
// Booleans, currency and 64-bit integers are refused.
Integer TZtBucket::AsInteger() const {
  switch (fData.VType) {
    case vtInteger: return fData.VInteger;
    case vtChar: return Integer(static_cast<unsigned char>(fData.VChar));
    case vtExtended: return BucketRoundToInteger(*fData.VExtended);
    case vtVariant: return fData.VVariant->AsInteger();
    default: ConvertError();
  }
}

// There is no zero/non-zero rule for numbers: an integer bucket raises here.
bool TZtBucket::AsBoolean() const {
  switch (fData.VType) {
    case vtBoolean: return fData.VBoolean;
    case vtVariant: return fData.VVariant->AsBoolean();
    default: ConvertError();
  }
}

char TZtBucket::AsChar() const {
  if (fData.VType != vtChar) ConvertError();
  return fData.VChar;
}

double TZtBucket::AsExtended() const {
  switch (fData.VType) {
    case vtInteger: return fData.VInteger;
    case vtExtended: return BucketRoundHalfEven(*fData.VExtended);
    // The raw currency is an integer scaled by 10000, so 12500 gives 1.25.
    case vtCurrency: return double(*fData.VCurrency) / 10000.0;
    case vtVariant: return fData.VVariant->AsDouble();
    default: ConvertError();
  }
}

// This is also the default Key, so it decides look-up and sort order. Objects and classes give
// their class name, so two objects of one class share a key. Interfaces and 64-bit integers have
// no text form and raise, which means that such buckets have no key either.
String TZtBucket::AsString() const {
  switch (fData.VType) {
    case vtInteger: return IntToStr(fData.VInteger);
    case vtBoolean: return fData.VBoolean ? u"true" : u"false";
    case vtChar: return BucketAnsiText(std::string_view(&fData.VChar, 1));
    case vtExtended: return FloatToStrF(*fData.VExtended, TFloatFormat::ffGeneral, 15, 0);
    case vtString:
      // The length comes from byte 0 and the text starts at byte 1, so embedded zero characters
      // are kept.
      return BucketAnsiText(std::string_view(reinterpret_cast<const char*>(fData.VString + 1), fData.VString[0]));
    case vtPointer: return BucketPointerText(fData.VPointer);
    case vtPChar: return fData.VPChar ? BucketAnsiText(fData.VPChar) : String();
    case vtObject: return fData.VObject ? fData.VObject->ClassName() : String();
    case vtClass: return fData.VClass ? fData.VClass->ClassName() : String();
    case vtWideChar: return String(1, fData.VWideChar);
    case vtPWideChar: return fData.VPWideChar ? String(fData.VPWideChar) : String();
    case vtAnsiString: return fData.VAnsiString->ToString();
    case vtCurrency: return FloatToStrF(double(*fData.VCurrency) / 10000.0, TFloatFormat::ffGeneral, 15, 0);
    case vtVariant: return fData.VVariant->AsString();
    case vtWideString: return *fData.VWideString;
    case vtUnicodeString: return *fData.VUnicodeString;
    default: ConvertError();
  }
}

// For the counted string kinds the result points into the bucket's own copy and is valid only
// while the bucket lives. The other accepted kinds hand back the caller's pointer. Integers are
// refused with a message of their own.
void* TZtBucket::AsPointer() const {
  switch (fData.VType) {
    case vtPointer: return fData.VPointer;
    case vtPChar: return const_cast<char*>(fData.VPChar);
    case vtClass: return const_cast<vcl::TMetaClass*>(fData.VClass);
    case vtPWideChar: return const_cast<Char*>(fData.VPWideChar);
    case vtInterface: return fData.VInterface;
    case vtAnsiString: return const_cast<char*>(fData.VAnsiString->c_str());
    case vtWideString:
    case vtUnicodeString: return const_cast<Char*>(fString->data());
    case vtObject: return fData.VObject;
    case vtInteger: RaiseBucketConvert(SZtBucketConvertPointer);
    default: ConvertError();
  }
}

// The result is untyped because it may point to 8-bit or to wide characters; the caller must check
// DataType before reading through it.
const void* TZtBucket::AsPChar() const {
  switch (fData.VType) {
    case vtPointer: return fData.VPointer;
    case vtPChar: return fData.VPChar;
    case vtAnsiString: return fData.VAnsiString->c_str();
    case vtUnicodeString: return fData.VUnicodeString->data();
    default: ConvertError();
  }
}

TObject* TZtBucket::AsObject() const {
  switch (fData.VType) {
    // The cast adjusts nothing, so the stored pointer must have been made from a TObject pointer,
    // not from a pointer to another base of the same object.
    case vtPointer: return static_cast<TObject*>(fData.VPointer);
    case vtObject: return fData.VObject;
    default: ConvertError();
  }
}

vcl::TPersistentClass TZtBucket::AsClass() const {
  if (fData.VType != vtClass) ConvertError();
  return fData.VClass;
}

Char TZtBucket::AsWideChar() const {
  if (fData.VType != vtWideChar) ConvertError();
  return fData.VWideChar;
}

// Takes fewer kinds than AsString: numbers, 8-bit texts and vtUnicodeString raise here.
String TZtBucket::AsWideString() const {
  switch (fData.VType) {
    case vtWideChar: return String(1, fData.VWideChar);
    case vtPWideChar: return fData.VPWideChar ? String(fData.VPWideChar) : String();
    case vtVariant: return fData.VVariant->AsString();
    case vtWideString: return *fData.VWideString;
    default: ConvertError();
  }
}

Currency TZtBucket::AsCurrency() const {
  switch (fData.VType) {
    // Widening to 64 bits before scaling keeps the whole integer range free of overflow; 3 becomes
    // raw 30000.
    case vtInteger: return Currency::FromRaw(Int64(fData.VInteger) * 10000);
    case vtExtended: return Currency::FromDouble(*fData.VExtended);
    case vtCurrency: return Currency::FromRaw(*fData.VCurrency);
    case vtVariant: return fData.VVariant->AsCurrency();
    default: ConvertError();
  }
}

// A float passes through BucketRoundToInteger, so 2.5 arrives as the integer 2 and a value beyond
// 32 bits raises ERangeError. Plain pointers, objects, classes, character pointers and 64-bit
// integers raise the conversion error.
Variant TZtBucket::AsVariant() const {
  switch (fData.VType) {
    case vtInteger: return Variant(int(fData.VInteger));
    case vtBoolean: return Variant(fData.VBoolean);
    case vtChar: return Variant(static_cast<unsigned char>(fData.VChar));
    case vtExtended: return Variant(int(BucketRoundToInteger(*fData.VExtended)));
    case vtString:
    case vtWideChar:
    case vtUnicodeString: return Variant(AsString());
    case vtAnsiString: return Variant(fData.VAnsiString->ToString());
    case vtCurrency: return Variant(Currency::FromRaw(*fData.VCurrency));
    case vtVariant: return *fData.VVariant;
    case vtInterface: return Variant(fData.VInterface);
    case vtWideString: return Variant::FromOleStr(*fData.VWideString);
    default: ConvertError();
  }
}

IPtr<IInterface> TZtBucket::AsInterface() const {
  switch (fData.VType) {
    case vtPointer: return IPtr<IInterface>(static_cast<IInterface*>(fData.VPointer));
    case vtInterface: return IPtr<IInterface>(fData.VInterface);
    default: ConvertError();
  }
}

// The constructor behind NewInstance copies the owned values again, so the clone does not depend
// on this bucket's life. A descendant has to override NewInstance, or its clones come out as plain
// TZtBucket.
TZtBucket* TZtBucket::Clone() const { return NewInstance(fData); }

void TZtBucket::Notify(TObject* sender, Integer eventCode) {
  if (fOnNotify) fOnNotify(sender, eventCode);
}

// ===========================================================================
// TZtContainer

void TZtContainer::BucketNotify(TZtBucket* bucket, TZtBucketEventType event) {
  // The handler runs before the owner field changes, so during beRemove the bucket still reports
  // its old owner.
  if (fOnBucketNotify) fOnBucketNotify(bucket, event);
  // The field is written directly because SetOwner would send beRemove again and recurse. The two
  // change events stop at the handler.
  if (event == beInsert)
    SetBucketOwner(bucket, fBucketOwner);
  else if (event == beRemove)
    SetBucketOwner(bucket, nullptr);
}

void TZtContainer::Changed() {
  if (fOnChange) fOnChange(this);
}

Integer TZtContainer::IndexOf(TZtBucket*) const { throw ENotImplemented(u"not implemented"); }

// Clearing the owner first keeps the destructor from calling back into the container, so callers
// must take the bucket off their list themselves. OnBucketNotify does not fire on this path.
void TZtContainer::FreeBucket(TZtBucket* bucket) {
  if (!bucket) return;
  SetBucketOwner(bucket, nullptr);
  FreeObject(bucket);
}

// ===========================================================================
// TZtBasicCollection

IPtr<IComparer<TZtBucket*>> TZtBasicCollection::TZtBucketKeyComparer::New() {
  // The token selects the private constructor; the public default one always throws.
  auto* comparer = new TZtBucketKeyComparer(TToken{});
  IPtr<IComparer<TZtBucket*>> result(comparer);
  comparer->AfterConstruction();
  return result;
}

TZtBasicCollection::TZtBucketKeyComparer::TZtBucketKeyComparer() { throw Exception(SZtBucketKeyComparerDirect); }

// Sort does not go through this method but calls AnsiCompareStr on its own, so a change of
// ordering has to be made in both places, and in ItemByKey.
Integer TZtBasicCollection::TZtBucketKeyComparer::Compare(TZtBucket* const& left, TZtBucket* const& right) {
  return AnsiCompareStr(left->Key(), right->Key());
}

// Clear goes through Delete, so OnChange still fires for each bucket during destruction; whatever
// a handler raises must not leave the destructor. A Clear overridden in a descendant is not called
// from here.
TZtBasicCollection::~TZtBasicCollection() {
  try {
    Clear();
  } catch (...) {
  }
}

void TZtBasicCollection::CheckIndex(Integer index) const {
  if (index < 0 || index >= GetCount()) throw EListError(Format(SListIndexError, {index}));
}

TZtBucket* TZtBasicCollection::GetBucket(Integer index) const {
  CheckIndex(index);
  return fItems[size_t(index)];
}

// Reached when a listed bucket is given another owner or is freed directly. Delete and Remove do
// not come this way, as they erase the entry before FreeBucket. Later buckets move down by one, so
// a loop by index must allow for that.
void TZtBasicCollection::BucketNotify(TZtBucket* bucket, TZtBucketEventType event) {
  TZtContainer::BucketNotify(bucket, event);
  if (event == beRemove) {
    auto it = std::find(fItems.begin(), fItems.end(), bucket);
    if (it != fItems.end()) fItems.erase(it);
  }
}

// Compares pointers, not keys: a clone with the same key is not found.
Integer TZtBasicCollection::IndexOf(TZtBucket* data) const {
  auto it = std::find(fItems.begin(), fItems.end(), data);
  return it == fItems.end() ? -1 : Integer(it - fItems.begin());
}

// On an empty list both First and Last raise EListError, since neither index 0 nor -1 passes
// CheckIndex.
TZtBucket* TZtBasicCollection::First() const { return GetBucket(0); }
TZtBucket* TZtBasicCollection::Last() const { return GetBucket(GetCount() - 1); }

// The bucket is listed before SetOwner runs, so a beInsert handler already finds it here. SetOwner
// also makes a previous collection drop it. The index is taken beforehand, so it is the position
// at the time of adding even if a handler alters the list.
Integer TZtBasicCollection::Add(TZtBucket* data) {
  fItems.push_back(data);
  const Integer index = GetCount() - 1;
  data->SetOwner(BucketOwner());
  Changed();
  return index;
}

void TZtBasicCollection::Insert(Integer index, TZtBucket* data) {
  // Unlike CheckIndex this lets index equal the count, which appends.
  if (index < 0 || index > GetCount()) throw EListError(Format(SListIndexError, {index}));
  fItems.insert(fItems.begin() + index, data);
  data->SetOwner(BucketOwner());
  Changed();
}

void TZtBasicCollection::Delete(Integer index) {
  // GetBucket checks the range first, so a wrong index raises before anything is changed.
  TZtBucket* bucket = GetBucket(index);
  fItems.erase(fItems.begin() + index);
  FreeBucket(bucket);
  Changed();
}

// The pointer is dead after this call even when the result is -1, and OnChange fires in that case
// too.
Integer TZtBasicCollection::Remove(TZtBucket* data) {
  const Integer index = IndexOf(data);
  if (index >= 0) fItems.erase(fItems.begin() + index);
  FreeBucket(data);
  Changed();
  return index;
}

void TZtBasicCollection::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(fItems[size_t(index1)], fItems[size_t(index2)]);
  Changed();
}

// The new index counts in the list after the bucket was taken out, so the bucket ends exactly
// there: in A, B, C, D, moving 0 to 2 gives B, C, A, D. Ownership stays the same and no bucket
// event is sent.
void TZtBasicCollection::Move(Integer curIndex, Integer newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  TZtBucket* bucket = fItems[size_t(curIndex)];
  fItems.erase(fItems.begin() + curIndex);
  fItems.insert(fItems.begin() + newIndex, bucket);
  Changed();
}

// Closes the gaps left by null entries and keeps the order of the rest; OnChange fires even if
// there were none.
void TZtBasicCollection::Pack() {
  fItems.erase(std::remove(fItems.begin(), fItems.end(), nullptr), fItems.end());
  Changed();
}

// Deleting from the end spares shifting the remaining entries. OnChange fires once per bucket, so
// three buckets give three calls and an empty list gives none.
void TZtBasicCollection::Clear() {
  while (GetCount() > 0) Delete(GetCount() - 1);
}

// The source keeps its own buckets; the clones are appended after those already here, with one
// OnChange for each.
void TZtBasicCollection::ImportContainer(TZtContainer* container) {
  for (Integer i = 0; i < container->Count(); ++i) Add(container->GetBucket(i)->Clone());
}

// The copy gets no handlers and no tag from this collection, and a descendant that does not
// override this yields a plain TZtBasicCollection.
TZtCollection* TZtBasicCollection::Clone() const {
  auto* copy = new TZtBasicCollection();
  try {
    for (TZtBucket* bucket : fItems) copy->Add(bucket->Clone());
  } catch (...) {
    // Frees the half-filled copy together with the clones it already owns, then passes the error
    // on.
    FreeObject(copy);
    throw;
  }
  return copy;
}

// Each key is built anew during the scan, so an integer bucket 42 is found under "42". A bucket
// without a text form raises ZtError as soon as the scan reaches it.
TZtBucket* TZtBasicCollection::ItemByKey(StringView key) const {
  for (TZtBucket* bucket : fItems) {
    if (AnsiCompareStr(bucket->Key(), key) == 0) return bucket;
  }
  return nullptr;
}

void TZtBasicCollection::Sort() {
  // The comparer's order; keys are read once per bucket (a key without text
  // form raises before anything moves).
  std::vector<std::pair<String, TZtBucket*>> keyed;
  keyed.reserve(fItems.size());
  for (TZtBucket* bucket : fItems) keyed.emplace_back(bucket->Key(), bucket);
  // Keys compare as text, so 10 comes before 9.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return AnsiCompareStr(a.first, b.first) < 0; });
  // Only the pointers change places: owners stay, no bucket events are sent, and one OnChange
  // follows for the whole sort.
  for (size_t i = 0; i < keyed.size(); ++i) fItems[i] = keyed[i].second;
  Changed();
}

}  // namespace zt
