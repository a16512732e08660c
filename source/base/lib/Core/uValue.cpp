// Typed values and value lists.
//
// Reading a kind other than the datum's (rows: what is read; the list kind
// reads its first member, an empty list gives the default):
//
//   read       Integer     Float          Boolean    Text             GUID         Binary
//   AsInteger  value       toward zero    1 / 0      StrToIntDef 0    0            0
//   AsFloat    value       value          1.0 / 0.0  dot text, else 0 0.0          0.0
//   AsBoolean  <> 0        not zero at 6  value      = "True" (case)  not null     False
//   AsString   decimal     dot text       True/False value            packed       empty
//   AsGUID     null        null           null       UnpackEx         value        null
//   AsBytes    empty       empty          empty      empty            empty        copy
//
// Writes convert the same way the other direction (a write of a kind that
// has no meaning for the datum stores the default). Float to integer
// truncates toward zero and saturates at the 32-bit bounds (NaN gives 0).
#include "base/lib/Core/uValue.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uXMLTree.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {

// The position of a name is the numeric value of its TZtValueType: ZtValueTypeToStr indexes the
// table and ZtStrToValueType returns the index it finds. The names also go into saved XML and
// trees as the type attribute, so renaming one makes data saved earlier unreadable.
constexpr const Char* kValueTypeNames[ZtValueTypeCount] = {
    u"Integer", u"Float", u"Boolean", u"String", u"GUID", u"TextData", u"BinaryData", u"List"};

// Written as the element name of a member, but not checked on loading: LoadFromXML takes the child
// elements whatever they are called and goes by their type attribute.
constexpr Char kXMLItem[] = u"Item";
constexpr Char kTreeValue[] = u"Value";
constexpr Char kTypeAttribute[] = u"type";

// Toward zero, saturated at the 32-bit bounds; NaN gives 0.
Integer SaturatedTrunc(double value) {
  // NaN has to go first. It fails both comparisons below and would reach the cast, which is
  // undefined for a value the integer cannot hold.
  if (std::isnan(value)) return 0;
  // The 32-bit bounds are exact as doubles, so the test is exact too: 3e9 gives 2147483647,
  // 2147483647.5 gives the same, and 2.9 and -2.9 pass both tests and become 2 and -2.
  if (value >= double(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
  if (value <= double(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
  return Integer(value);
}

// Compares instead of subtracting: -2147483648 minus 1 would overflow, while this gives -1.
Integer Sign(Integer a, Integer b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A stream may hold any eight bytes as a float: the infinities and NaN are
// not zero, and they compare by their plain value (NaN after every number,
// equal to itself), since the six-decimal rounding refuses them, and so it
// does two numbers whose difference is beyond the double range.
bool FloatIsZero6(double value) { return std::isfinite(value) && ZRLFloat::IsZero(value, 6); }

Integer CompareFloats6(double a, double b) {
  // One NaN puts its side last: (NaN, 5) gives 1, (5, NaN) gives -1, (NaN, NaN) gives 0.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b) ? 0 : (std::isnan(a) ? 1 : -1);
  // The difference is tested, not the operands, so this also catches 1e308 against -1e308, whose
  // difference overflows to infinity. Two equal infinities differ by NaN, land here as well and
  // give 0.
  if (!std::isfinite(a - b)) return a < b ? -1 : (a > b ? 1 : 0);
  return ZRLFloat::Compare6(a, b);
}

String BoolText(bool value) { return ZtBoolToTrueFalse(value); }

// The first member of a list, nil for none.
IPtr<IZtValue> FirstOf(IZtValueList* list) {
  // A nil list counts as an empty one, so the SetAsList methods need no check of their own before
  // they fall back to the default.
  if (!list || list->Count() == 0) return nullptr;
  return list->GetItem(0);
}

void CheckStream(TStream* stream) { ZT_ASSERT(stream); }

// The bytes left from the stream's position (none when the position is at
// or past the end).
Integer BytesLeft(TStream* stream) {
  // Text and binary values are stored without a length and take whatever is left, so the stream
  // handed to them has to end where the value ends.
  const Int64 left = stream->Size() - stream->Position();
  if (left <= 0) return 0;
  // Sizes are passed on as Integer. A larger rest is refused here, since the cast below would cut
  // it to a wrong length.
  if (left > Int64(std::numeric_limits<Integer>::max())) {
    throw EReadError(u"Stream read error");
  }
  return Integer(left);
}

void WriteLE(TStream* stream, UInt64 value, Integer size) {
  Byte bytes[8];
  // Lowest byte first by shifting, so the stored form does not depend on the machine's byte order:
  // 258 in four bytes is 02 01 00 00. The size may be at most 8, the length of the buffer.
  for (Integer i = 0; i < size; ++i) bytes[i] = Byte(value >> (8 * i));
  stream->WriteBuffer(bytes, size);
}

UInt64 ReadLE(TStream* stream, Integer size) {
  Byte bytes[8] = {};
  stream->ReadBuffer(bytes, size);
  UInt64 value = 0;
  // The byte is widened before the shift. As a plain int, shifting it by 32 or more for the upper
  // half of an eight-byte value would be undefined.
  for (Integer i = 0; i < size; ++i) value |= UInt64(bytes[i]) << (8 * i);
  return value;
}

// Pops the bookmark it pushed, also when the work in between raises.
class TBookmarkScope {
 public:
  explicit TBookmarkScope(TZtXMLTree* tree) : fTree(tree) { fTree->PushBookmark(); }
  ~TBookmarkScope() { fTree->PopBookmark(); }
  // A copy would pop the same bookmark a second time and leave the tree's bookmarks out of step.
  TBookmarkScope(const TBookmarkScope&) = delete;
  TBookmarkScope& operator=(const TBookmarkScope&) = delete;

 private:
  TZtXMLTree* fTree;
};

}  // namespace

// ---------------------------------------------------------------------------
// Weak references

bool TZtWeakLink::Query(const TGUID& iid, void** obj) {
  TZtWeakReferencedObject* target;
  {
    // The same lock guards Cut. An object on its way out has to wait there until TryAddRef has
    // finished with it, so the pointer is still good while its count is examined.
    std::lock_guard<std::mutex> guard(fLock);
    if (!fTarget || !fTarget->TryAddRef()) return false;
    target = fTarget;
  }
  // Held by the reference just taken, outside the lock: the last release
  // (which cuts the link) may run here.
  const bool found = target->QueryInterface(iid, obj) == S_OK;
  // Gives back the temporary reference from TryAddRef. If the query succeeded, the caller keeps
  // the object through the reference that QueryInterface added for obj.
  target->_Release();
  return found;
}

bool TZtWeakLink::Alive() {
  std::lock_guard<std::mutex> guard(fLock);
  // This tells only whether the link has been cut. The target may go right after the answer, so
  // use it to sort out dead entries and go through Query to reach the object.
  return fTarget != nullptr;
}

void TZtWeakLink::Cut() {
  std::lock_guard<std::mutex> guard(fLock);
  fTarget = nullptr;
}

// Covers a destruction that did not pass through BeforeDestruction. Cutting twice is harmless,
// since Cut just sets the pointer to nil again.
TZtWeakReferencedObject::~TZtWeakReferencedObject() { fWeakLink->Cut(); }

void TZtWeakReferencedObject::BeforeDestruction() {
  // Cut before the inherited work and before the destructors of derived classes run, so no new
  // reference is handed out to an object that is already being taken apart.
  fWeakLink->Cut();
  inherited::BeforeDestruction();
}

bool TZtWeakReferencedObject::TryAddRef() {
  if (Destroying()) return false;
  Integer count = fRefCount.load(std::memory_order_acquire);
  // Raises the count only from a value above zero, since a plain increment could revive an object
  // whose last release has already happened. The top bit is left out of the test, so a count with
  // nothing but that bit set is taken as zero.
  while ((count & 0x7FFFFFFF) > 0) {
    // A failed exchange loads the current count into `count`, so the loop condition tests the
    // fresh value before the next try. With a count of 1 the exchange makes 2; if another thread
    // has meanwhile brought it to 0, the loop ends and the method returns false.
    if (fRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

IPtr<IInterface> TZtWeakRef::Obj() {
  IPtr<IInterface> result;
  void* p = nullptr;
  // Query has already counted the reference, so it is attached and not counted again. With no
  // link, or with a target that is gone, the result stays nil.
  if (fLink && fLink->Query(IInterface::IID, &p)) result.Attach(static_cast<IInterface*>(p));
  return result;
}

void TZtWeakRef::SetObj(IInterface* value) {
  if (!value) {
    fLink.reset();
    return;
  }
  IPtr<IZtWeakReferenced> target;
  ZT_ASSERT_MSG(Supports<IZtWeakReferenced>(value, target),
                u"A weak reference needs a target that offers weak references");
  // Only the link is kept, not the target, so a weak reference does not prolong the target's life.
  // The link itself outlives the target and then answers Query with false.
  fLink = target->GetWeakLink();
}

IPtr<IZtWeakRef> ZtNewWeakRef(IZtValueEventListener* listener) {
  return IPtr<IZtWeakRef>(NewObject<TZtWeakRef>(listener));
}

// ---------------------------------------------------------------------------
// Events

TZtValueEvent::TZtValueEvent(IZtValue* value, Integer code) : fValue(value), fCode(code) {
  ZT_ASSERT(value);
}

// ---------------------------------------------------------------------------
// TZtAbstractValue

namespace values {

void TZtAbstractValue::LoadFromXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  // The default way in for kinds that have a text form: the text goes through SetAsString, which
  // converts it and reports the change. Blanks and line breaks around the text are cut. Binary and
  // list values replace this method.
  SetAsString(Trim(tree->ElementText()));
}

void TZtAbstractValue::SaveToXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  tree->SetElementText(AsString());
}

void TZtAbstractValue::LoadFromTree(IZtDataTreeNode* data) {
  ZT_ASSERT(data);
  // Unlike LoadFromXML, this passes the text on untrimmed, so blanks at its ends are kept.
  SetAsString(data->AsString());
}

void TZtAbstractValue::SaveToTree(IZtDataTreeNode* data) {
  ZT_ASSERT(data);
  data->SetAsString(AsString());
}

void TZtAbstractValue::AddListener(IZtValueEventListener* listener) {
  ZT_ASSERT(listener);
  // Held weakly because a value list holds its members and is also their listener: strong
  // references both ways would keep both alive for good. There is no check for a listener already
  // entered, so one added twice is called twice.
  IPtr<TZtWeakRef> ref(NewObject<TZtWeakRef>(listener));
  // Entries of listeners that are gone are dropped on the way.
  std::erase_if(fListeners, [](const IPtr<TZtWeakRef>& r) { return !r->Alive(); });
  fListeners.push_back(std::move(ref));
}

namespace {
// The listener behind an entry; nil when it is gone.
IPtr<IZtValueEventListener> ListenerOf(TZtWeakRef* ref) {
  IPtr<IZtValueEventListener> listener;
  Supports<IZtValueEventListener>(ref->Obj().get(), listener);
  return listener;
}
}  // namespace

void TZtAbstractValue::RemoveListener(IZtValueEventListener* listener) {
  // Runs from the back, so an erase shifts only entries already looked at. It goes on after a hit
  // and thus removes every entry of the listener, and those of listeners that are gone.
  for (size_t i = fListeners.size(); i-- > 0;) {
    // `target` may have been the last reference to its listener. Letting it go at the end of a
    // round can run that listener's destructor, which may remove entries here, so the index is
    // checked again.
    if (i >= fListeners.size()) continue;
    const IPtr<IZtValueEventListener> target = ListenerOf(fListeners[i].get());
    if (!target || target.get() == listener) fListeners.erase(fListeners.begin() + std::ptrdiff_t(i));
  }
}

void TZtAbstractValue::NotifyListeners(Integer code) {
  if (fListeners.empty()) return;
  // A listener may drop the last other reference to this value.
  IPtr<IZtValue> self(this);
  // The count is taken once, so a listener added during the round does not hear of this change.
  // The loop also tests the current size, because a listener may remove entries while it is being
  // called, as a sorted list does when it drops a duplicate.
  const size_t count = fListeners.size();
  for (size_t i = 0; i < count && i < fListeners.size(); ++i) {
    // A counted copy of the entry: Receive may add or remove listeners, and the vector may then
    // move or drop its own.
    IPtr<TZtWeakRef> ref = fListeners[i];
    const IPtr<IZtValueEventListener> listener = ListenerOf(ref.get());
    if (!listener) continue;
    IPtr<IZtValueEvent> event(NewObject<TZtValueEvent>(self.get(), code));
    listener->Receive(event.get());
  }
}

IPtr<IZtValueList> TZtAbstractValue::SingleMemberList(TZtValueType kind) {
  IPtr<IZtValueList> list = ZtNewValueList();
  IPtr<IZtValue> member = ZtNewValue(kind);
  // The member is filled through the setter of its own kind, so a float or GUID gets there without
  // a detour through text. It is a separate value: changing it in the returned list does not
  // change this one.
  switch (kind) {
    case valInteger:
      member->SetAsInteger(AsInteger());
      break;
    case valFloat:
      member->SetAsFloat(AsFloat());
      break;
    case valBoolean:
      member->SetAsBoolean(AsBoolean());
      break;
    case valGUID:
      member->SetAsGUID(AsGUID());
      break;
    case valBinaryData:
      member->SetAsBytes(AsBytes());
      break;
    default:
      member->SetAsString(AsString());
      break;
  }
  // Added when complete, not empty and then filled, so the list receives the member with its final
  // value.
  list->Add(member.get());
  return list;
}

// ---------------------------------------------------------------------------
// TZtIntegerValue

String TZtIntegerValue::AsString() { return IntToStr(fValue); }

void TZtIntegerValue::SetAsInteger(Integer value) {
  // The value is stored before Changed is called, so whoever is told of the change reads the new
  // one. Changed is called even if the value is the same as before. The other setters follow this
  // pattern.
  fValue = value;
  Changed();
}
void TZtIntegerValue::SetAsFloat(double value) {
  fValue = SaturatedTrunc(value);
  Changed();
}
void TZtIntegerValue::SetAsBoolean(bool value) {
  fValue = value ? 1 : 0;
  Changed();
}
void TZtIntegerValue::SetAsString(StringView value) {
  fValue = StrToIntDef(value, 0);
  Changed();
}
void TZtIntegerValue::SetAsGUID(const TGUID&) {
  fValue = 0;
  Changed();
}
void TZtIntegerValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  // The member converts itself, so nested lists resolve downwards: a list whose first member is
  // the list (7, 8) gives 7.
  fValue = first ? first->AsInteger() : 0;
  Changed();
}
void TZtIntegerValue::SetAsBytes(const TBytes&) {
  fValue = 0;
  Changed();
}

Integer TZtIntegerValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // The other value is read as an integer first, so the result depends on which side is asked:
  // Integer 2 finds Float 2.7 equal, because 2.7 truncates to 2, while Float 2.7 finds Integer 2
  // smaller.
  return Sign(fValue, item->AsInteger());
}

IPtr<IZtValue> TZtIntegerValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtIntegerValue>());
  // Only the value is copied. The clone is a new object without the listeners of the original.
  result->SetAsInteger(fValue);
  return result;
}

void TZtIntegerValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  // Passing through the unsigned type keeps the 32 bits as they are: FF FF FF FF is read as
  // 4294967295 and becomes -1. The field is set without a call of Changed, so load a value before
  // adding it to a sorted list, which would not learn that it has to move it.
  fValue = Integer(Cardinal(ReadLE(stream, 4)));
}

void TZtIntegerValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  WriteLE(stream, Cardinal(fValue), 4);
}

// ---------------------------------------------------------------------------
// TZtFloatValue

Integer TZtFloatValue::AsInteger() { return SaturatedTrunc(fValue); }
// The infinities and NaN fail the finite test in FloatIsZero6 and so read as True. A Boolean
// written from a float uses the same test and gives the same answer.
bool TZtFloatValue::AsBoolean() { return !FloatIsZero6(fValue); }
String TZtFloatValue::AsString() { return ZtFloatToDotText(fValue); }

void TZtFloatValue::SetAsInteger(Integer value) {
  fValue = value;
  Changed();
}
void TZtFloatValue::SetAsFloat(double value) {
  fValue = value;
  Changed();
}
void TZtFloatValue::SetAsBoolean(bool value) {
  fValue = value ? 1.0 : 0.0;
  Changed();
}
void TZtFloatValue::SetAsString(StringView value) {
  fValue = ZtDotTextToFloat(value);
  Changed();
}
void TZtFloatValue::SetAsGUID(const TGUID&) {
  fValue = 0;
  Changed();
}
void TZtFloatValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  fValue = first ? first->AsFloat() : 0.0;
  Changed();
}
void TZtFloatValue::SetAsBytes(const TBytes&) {
  fValue = 0;
  Changed();
}

Integer TZtFloatValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // Equality goes by six decimals, so a sorted list that ignores duplicates drops a float that
  // differs from a member only beyond them.
  return CompareFloats6(fValue, item->AsFloat());
}

IPtr<IZtValue> TZtFloatValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtFloatValue>());
  result->SetAsFloat(fValue);
  return result;
}

void TZtFloatValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  const UInt64 bits = ReadLE(stream, 8);
  // Copies the bit pattern and converts nothing, so what SaveToStream wrote comes back exactly,
  // infinities and NaN included. The stored form relies on a double of eight bytes.
  std::memcpy(&fValue, &bits, 8);
}

void TZtFloatValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  UInt64 bits;
  std::memcpy(&bits, &fValue, 8);
  WriteLE(stream, bits, 8);
}

// ---------------------------------------------------------------------------
// TZtBooleanValue

String TZtBooleanValue::AsString() { return BoolText(fValue); }

void TZtBooleanValue::SetAsInteger(Integer value) {
  fValue = value != 0;
  Changed();
}
void TZtBooleanValue::SetAsFloat(double value) {
  fValue = !FloatIsZero6(value);
  Changed();
}
void TZtBooleanValue::SetAsBoolean(bool value) {
  fValue = value;
  Changed();
}
void TZtBooleanValue::SetAsString(StringView value) {
  fValue = ZtTrueFalseToBool(value);
  Changed();
}
void TZtBooleanValue::SetAsGUID(const TGUID&) {
  fValue = false;
  Changed();
}
void TZtBooleanValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  fValue = first ? first->AsBoolean() : false;
  Changed();
}
void TZtBooleanValue::SetAsBytes(const TBytes&) {
  fValue = false;
  Changed();
}

Integer TZtBooleanValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // False sorts before True. The other value is converted first, so any non-zero integer equals
  // True.
  return Sign(fValue ? 1 : 0, item->AsBoolean() ? 1 : 0);
}

IPtr<IZtValue> TZtBooleanValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtBooleanValue>());
  result->SetAsBoolean(fValue);
  return result;
}

void TZtBooleanValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  // Any byte but 0 is true.
  fValue = ReadLE(stream, 1) != 0;
}

void TZtBooleanValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  WriteLE(stream, fValue ? 1 : 0, 1);
}

// ---------------------------------------------------------------------------
// TZtStringValue

TZtStringValue::TZtStringValue(TZtValueType dataType) : fDataType(dataType) {
  // The two text kinds share this class and behave alike in it. They differ in the reported data
  // type, which decides the type name written on saving.
  ZT_ASSERT(dataType == valString || dataType == valTextData);
}

Integer TZtStringValue::AsInteger() { return StrToIntDef(fValue, 0); }
double TZtStringValue::AsFloat() { return ZtDotTextToFloat(fValue); }
bool TZtStringValue::AsBoolean() { return ZtTrueFalseToBool(fValue); }
TGUID TZtStringValue::AsGUID() { return ZRLGuid::UnpackEx(fValue); }

void TZtStringValue::SetAsInteger(Integer value) {
  fValue = IntToStr(value);
  Changed();
}
void TZtStringValue::SetAsFloat(double value) {
  fValue = ZtFloatToDotText(value);
  Changed();
}
void TZtStringValue::SetAsBoolean(bool value) {
  fValue = BoolText(value);
  Changed();
}
void TZtStringValue::SetAsString(StringView value) {
  // The text is copied into a new string before the old one is replaced, so a view into this
  // value's own text may be passed.
  fValue = String(value);
  Changed();
}
void TZtStringValue::SetAsGUID(const TGUID& value) {
  fValue = ZRLGuid::Pack(value);
  Changed();
}
void TZtStringValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  fValue = first ? first->AsString() : String();
  Changed();
}
void TZtStringValue::SetAsBytes(const TBytes&) {
  fValue.clear();
  Changed();
}

Integer TZtStringValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // The other value is compared by its text, so numbers order as text here: "9" comes after
  // Integer 10, which reads as "10". Only the sign of the result has a meaning.
  return AnsiCompareStr(fValue, item->AsString());
}

IPtr<IZtValue> TZtStringValue::Clone() {
  // The kind is handed on, otherwise a clone of a TextData value would become a String.
  IPtr<IZtValue> result(NewObject<TZtStringValue>(fDataType));
  result->SetAsString(fValue);
  return result;
}

void TZtStringValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  // Takes the rest of the stream as two-byte units, low byte first. An odd last byte stays unread:
  // with 7 bytes left, 3 units are read from 6 bytes.
  const Integer units = BytesLeft(stream) / 2;
  TBytes bytes;
  stream->ReadBuffer(bytes, units * 2);
  String text(size_t(units), u'\0');
  for (Integer i = 0; i < units; ++i)
    text[size_t(i)] = Char(bytes[size_t(2 * i)] | (Char(bytes[size_t(2 * i + 1)]) << 8));
  // Replaced only once the read has gone through, so an exception on the way leaves the old text
  // in place.
  fValue = std::move(text);
}

void TZtStringValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  TBytes bytes(fValue.size() * 2);
  for (size_t i = 0; i < fValue.size(); ++i) {
    bytes[2 * i] = Byte(fValue[i] & 0xFF);
    bytes[2 * i + 1] = Byte(fValue[i] >> 8);
  }
  // No length and no end mark are written. Anything written to the same stream afterwards would be
  // taken as part of the text by LoadFromStream.
  stream->WriteBuffer(bytes);
}

// ---------------------------------------------------------------------------
// TZtGUIDValue

String TZtGUIDValue::AsString() { return ZRLGuid::Pack(fValue); }

void TZtGUIDValue::SetAsInteger(Integer) {
  fValue = TGUID();
  Changed();
}
void TZtGUIDValue::SetAsFloat(double) {
  fValue = TGUID();
  Changed();
}
void TZtGUIDValue::SetAsBoolean(bool) {
  fValue = TGUID();
  Changed();
}
void TZtGUIDValue::SetAsString(StringView value) {
  fValue = ZRLGuid::UnpackEx(value);
  Changed();
}
void TZtGUIDValue::SetAsGUID(const TGUID& value) {
  fValue = value;
  Changed();
}
void TZtGUIDValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  fValue = first ? first->AsGUID() : TGUID();
  Changed();
}
void TZtGUIDValue::SetAsBytes(const TBytes&) {
  fValue = TGUID();
  Changed();
}

Integer TZtGUIDValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // Both sides are compared in text form, this one as Pack writes it. A text value is taken as it
  // stands and not unpacked first, so the order is that of the texts and not of the sixteen bytes.
  return AnsiCompareStr(ZRLGuid::Pack(fValue), item->AsString());
}

IPtr<IZtValue> TZtGUIDValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtGUIDValue>());
  result->SetAsGUID(fValue);
  return result;
}

void TZtGUIDValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  Byte bytes[16];
  stream->ReadBuffer(bytes, 16);
  fValue = TGUID::FromBytes(bytes);
}

void TZtGUIDValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  const auto bytes = fValue.ToBytes();
  stream->WriteBuffer(bytes.data(), 16);
}

// ---------------------------------------------------------------------------
// TZtBinaryValue

void TZtBinaryValue::SetAsInteger(Integer) {
  fValue.clear();
  Changed();
}
void TZtBinaryValue::SetAsFloat(double) {
  fValue.clear();
  Changed();
}
void TZtBinaryValue::SetAsBoolean(bool) {
  fValue.clear();
  Changed();
}
void TZtBinaryValue::SetAsString(StringView) {
  fValue.clear();
  Changed();
}
void TZtBinaryValue::SetAsGUID(const TGUID&) {
  fValue.clear();
  Changed();
}
void TZtBinaryValue::SetAsList(IZtValueList* value) {
  IPtr<IZtValue> first = FirstOf(value);
  fValue = first ? first->AsBytes() : TBytes();
  Changed();
}
void TZtBinaryValue::SetAsBytes(const TBytes& value) {
  fValue = value;
  Changed();
}

Integer TZtBinaryValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  // Tells equal from different and nothing more: two unequal values give 1 whichever side is
  // asked. That is enough for IndexOf in an unsorted list, but it sets up no order between binary
  // values.
  return item->AsBytes() == fValue ? 0 : 1;
}

IPtr<IZtValue> TZtBinaryValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtBinaryValue>());
  result->SetAsBytes(fValue);
  return result;
}

void TZtBinaryValue::LoadFromStream(TStream* stream) {
  CheckStream(stream);
  const Integer size = BytesLeft(stream);
  TBytes bytes;
  stream->ReadBuffer(bytes, size);
  bytes.resize(size_t(size));
  // As with text, the old bytes are replaced only after the whole read has succeeded.
  fValue = std::move(bytes);
}

void TZtBinaryValue::SaveToStream(TStream* stream) {
  CheckStream(stream);
  stream->WriteBuffer(fValue);
}

void TZtBinaryValue::LoadFromXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  const String hex = Trim(tree->ElementText());
  // An odd digit count is no byte sequence: refused like any other bad text.
  if (hex.size() % 2 != 0) throw ZRLBuffer::EHexadecimalConversion(String(SZRLHexInvalidChars));
  TBytes bytes;
  // Decoded into a local buffer, so text that raises leaves the value unchanged. "0AFF" gives the
  // two bytes 0A and FF, while "0AF" has already been refused above.
  ZRLBuffer::HexToBin(hex, bytes);
  SetAsBytes(bytes);
}

void TZtBinaryValue::SaveToXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  // The inherited method would save AsString, which is empty for binary data, so the bytes are
  // written as hexadecimal digits.
  tree->SetElementText(ZRLBuffer::BinToHex(fValue));
}

void TZtBinaryValue::LoadFromTree(IZtDataTreeNode* data) {
  ZT_ASSERT(data);
  SetAsBytes(data->AsData());
}

void TZtBinaryValue::SaveToTree(IZtDataTreeNode* data) {
  ZT_ASSERT(data);
  data->SetAsData(fValue);
}

// ---------------------------------------------------------------------------
// TZtListValue

TZtListValue::TZtListValue() : fValue(ZtNewValueList()) {}

IPtr<IZtValue> TZtListValue::First() { return FirstOf(fValue.get()); }

IPtr<IZtValue> TZtListValue::ReplaceBy(TZtValueType kind) {
  // Writing a single value to a list value discards all its members first, so afterwards the list
  // holds exactly one member, of the kind written.
  fValue->Clear();
  return fValue->Add(kind);
}

Integer TZtListValue::AsInteger() {
  IPtr<IZtValue> first = First();
  return first ? first->AsInteger() : 0;
}
double TZtListValue::AsFloat() {
  IPtr<IZtValue> first = First();
  return first ? first->AsFloat() : 0.0;
}
bool TZtListValue::AsBoolean() {
  IPtr<IZtValue> first = First();
  return first ? first->AsBoolean() : false;
}
String TZtListValue::AsString() {
  IPtr<IZtValue> first = First();
  return first ? first->AsString() : String();
}
TGUID TZtListValue::AsGUID() {
  IPtr<IZtValue> first = First();
  return first ? first->AsGUID() : TGUID();
}
TBytes TZtListValue::AsBytes() {
  IPtr<IZtValue> first = First();
  return first ? first->AsBytes() : TBytes();
}

void TZtListValue::SetAsInteger(Integer value) {
  ReplaceBy(valInteger)->SetAsInteger(value);
  Changed();
}
void TZtListValue::SetAsFloat(double value) {
  ReplaceBy(valFloat)->SetAsFloat(value);
  Changed();
}
void TZtListValue::SetAsBoolean(bool value) {
  ReplaceBy(valBoolean)->SetAsBoolean(value);
  Changed();
}
void TZtListValue::SetAsString(StringView value) {
  ReplaceBy(valString)->SetAsString(value);
  Changed();
}
void TZtListValue::SetAsGUID(const TGUID& value) {
  ReplaceBy(valGUID)->SetAsGUID(value);
  Changed();
}
void TZtListValue::SetAsBytes(const TBytes& value) {
  ReplaceBy(valBinaryData)->SetAsBytes(value);
  Changed();
}
void TZtListValue::SetAsList(IZtValueList* value) {
  // The list is held, not copied: later changes made through the caller's pointer show up here,
  // and a single value written here clears the caller's list too. Nil empties the present list and
  // keeps the object, so fValue stays usable without a check.
  if (value)
    fValue = value;
  else
    fValue->Clear();
  Changed();
}

Integer TZtListValue::CompareWith(IZtValue* item) {
  ZT_ASSERT(item);
  IPtr<IZtValueList> other = item->AsList();
  // Lists are compared by their number of members alone: (1, 2) and (8, 9) give 0, three members
  // against one give 2. Only the sign counts as the order.
  return fValue->Count() - (other ? other->Count() : 0);
}

void TZtListValue::ResetToDefaultValue() { fValue->Clear(); }
bool TZtListValue::HasDefaultValue() { return fValue->Count() == 0; }

IPtr<IZtValue> TZtListValue::Clone() {
  IPtr<IZtValue> result(NewObject<TZtListValue>());
  // SetAsList keeps the list it is given, so the members are cloned into a new list first. Without
  // that, original and clone would share one list.
  IPtr<IZtValueList> copy = fValue->Clone();
  result->SetAsList(copy.get());
  return result;
}

// A list leaves the stream untouched in both directions. Its members are saved and loaded through
// XML and the data tree.
void TZtListValue::LoadFromStream(TStream* stream) { CheckStream(stream); }
void TZtListValue::SaveToStream(TStream* stream) { CheckStream(stream); }

void TZtListValue::LoadFromXML(TZtXMLTree* tree) { fValue->LoadFromXML(tree); }
void TZtListValue::SaveToXML(TZtXMLTree* tree) { fValue->SaveToXML(tree); }
void TZtListValue::LoadFromTree(IZtDataTreeNode* data) {
  // The list's own LoadFromTree takes nil to mean an empty list, while a value refuses it like the
  // other kinds do, hence the check here.
  ZT_ASSERT(data);
  fValue->LoadFromTree(data);
}
void TZtListValue::SaveToTree(IZtDataTreeNode* data) { fValue->SaveToTree(data); }

}  // namespace values

// ---------------------------------------------------------------------------
// TZtValueList

IPtr<IComparer<IPtr<IZtValue>>> TZtValueList::NewComparer() {
  return MakeComparer<IPtr<IZtValue>>(
      [](const IPtr<IZtValue>& left, const IPtr<IZtValue>& right) {
        // The left member's kind decides how both are read, so in a list of mixed kinds the order
        // depends on which member stands on the left. Sort and BinarySearch have to share this
        // comparer, or the search would miss members that are there.
        return left->CompareWith(right.get());
      });
}

TZtValueList::TZtValueList()
    : fItems(CFxCollectionsFactory<IPtr<IZtValue>>::NewList()), fComparer(NewComparer()) {}

Integer TZtValueList::Count() { return fItems->GetCount(); }

IPtr<IZtValue> TZtValueList::GetItem(Integer index) { return fItems->GetItem(index); }

void TZtValueList::SetItem(Integer index, IZtValue* value) {
  ZT_ASSERT(value);
  fItems->SetItem(index, IPtr<IZtValue>(value));
}

void TZtValueList::SetSorted(bool value) {
  if (value == fSorted) return;
  fSorted = value;
  // Members already present are put in order, but duplicates among them stay: the policy is
  // applied to additions and changes made while the list is sorted. Switching sorting off leaves
  // the order as it is.
  if (fSorted) Sort();
}

void TZtValueList::Listen(IZtValue* item) {
  // Listen and Unlisten have to pass the same interface of this object, because RemoveListener
  // finds the entry by comparing pointers.
  item->AddListener(static_cast<IZtValueEventListener*>(this));
}

void TZtValueList::Unlisten(IZtValue* item) {
  item->RemoveListener(static_cast<IZtValueEventListener*>(this));
}

void TZtValueList::Add(IZtValue* item) {
  ZT_ASSERT(item);
  // Takes a reference before anything else, so the item stays alive through the search and the
  // early exits below.
  IPtr<IZtValue> held(item);
  if (!fSorted) {
    fItems->Add(held);
  } else {
    bool found = false;
    const Integer position = BinarySearch(item, found);
    if (found) {
      switch (fDuplicates) {
        case dupIgnore:
          // Leaves without a sign to the caller and without listening: the item has not become a
          // member.
          return;
        case dupError:
          throw Exception(Format(SZtDuplicateValue, {item->AsString()}));
        case dupAccept:
          break;
      }
    }
    // When nothing equal is found, the search returns the place where the item belongs: 7 goes to
    // position 2 in (1, 5, 9). An accepted duplicate goes in next to a member equal to it.
    fItems->Insert(position, held);
  }
  Listen(item);
}

IPtr<IZtValue> TZtValueList::Add(TZtValueType dataType) {
  IPtr<IZtValue> value = ZtNewValue(dataType);
  // The value goes in with its default and is filled by the caller later; a sorted list then moves
  // it in Receive. If duplicates are ignored and the default is already there, the returned value
  // is no member of the list.
  Add(value.get());
  return value;
}

void TZtValueList::Add(Integer value) { Add(ZtValueOf(value).get()); }
void TZtValueList::Add(double value) { Add(ZtValueOf(value).get()); }
void TZtValueList::Add(bool value) { Add(ZtValueOf(value).get()); }
void TZtValueList::Add(StringView value) { Add(ZtValueOf(value).get()); }
void TZtValueList::Add(const TGUID& value) { Add(ZtValueOf(value).get()); }
void TZtValueList::Add(IZtValueList* value) { Add(ZtValueOf(value).get()); }

void TZtValueList::InsertChecked(IZtValue* item, Integer index) {
  ZT_ASSERT(item);
  // Inserted before listening, so if the insertion raises, no listener entry is left on the item.
  // The callers have to rule out a sorted list first.
  fItems->Insert(index, IPtr<IZtValue>(item));
  Listen(item);
}

IPtr<IZtValue> TZtValueList::Insert(TZtValueType dataType, Integer index) {
  // A position chosen by the caller could break the order that BinarySearch relies on, so the
  // Insert methods and Exchange are refused on a sorted list.
  ZT_ASSERT(!fSorted);
  IPtr<IZtValue> value = ZtNewValue(dataType);
  InsertChecked(value.get(), index);
  return value;
}

void TZtValueList::Insert(IZtValue* item, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(item, index);
}

void TZtValueList::Insert(Integer value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}
void TZtValueList::Insert(double value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}
void TZtValueList::Insert(bool value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}
void TZtValueList::Insert(StringView value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}
void TZtValueList::Insert(const TGUID& value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}
void TZtValueList::Insert(IZtValueList* value, Integer index) {
  ZT_ASSERT(!fSorted);
  InsertChecked(ZtValueOf(value).get(), index);
}

IPtr<IZtValue> TZtValueList::Remove(Integer index) {
  IPtr<IZtValue> value = fItems->GetItem(index);
  // The value may live on with the caller, who gets it back, so it has to stop reporting its
  // changes to this list.
  Unlisten(value.get());
  fItems->Delete(index);
  return value;
}

void TZtValueList::Clear() {
  while (fItems->GetCount() > 0) {
    // Members may still be held elsewhere. Without this they would go on sending their changes to
    // a list they have left.
    Unlisten(fItems->GetItem(0).get());
    fItems->Delete(0);
  }
}

void TZtValueList::Sort() {
  if (fItems->GetCount() == 0) return;
  // May be called on an unsorted list too. It orders the members once and does not turn on
  // fSorted, so later additions go to the end again.
  fItems->Sort(fComparer.get());
}

Integer TZtValueList::BinarySearch(IZtValue* value, bool& found) {
  Integer index = 0;
  // Needs members already in the comparer's order. `index` is the place of a match, or the place
  // to insert at when `found` is false.
  found = fItems->BinarySearch(IPtr<IZtValue>(value), index, fComparer.get());
  return index;
}

Integer TZtValueList::IndexOf(IZtValue* value) {
  if (!value) return -1;
  if (fSorted) {
    bool found = false;
    const Integer index = BinarySearch(value, found);
    // With several equal members this is the one the search hits, not necessarily the first.
    return found ? index : -1;
  }
  const Integer n = fItems->GetCount();
  // Looks for an equal value, not for the same object, and the kind of the value sought decides:
  // Integer 2 finds the text "2", since that reads as 2. Here the first match is returned.
  for (Integer i = 0; i < n; ++i)
    if (value->CompareWith(fItems->GetItem(i).get()) == 0) return i;
  return -1;
}

void TZtValueList::Exchange(Integer index1, Integer index2) {
  ZT_ASSERT(!fSorted);
  fItems->Exchange(index1, index2);
}

void TZtValueList::Receive(IZtValueEvent* event) {
  ZT_ASSERT(event);
  if (event->Code() != ZtValueChangedCode || !fSorted) return;
  IPtr<IZtValue> member = event->Value();
  // Searched in the plain list and not with BinarySearch: the changed member now stands out of
  // order, and a binary search could miss it.
  const Integer index = fItems->IndexOf(member);
  if (index < 0) return;
  // Taken out before the search, so the rest is in order again and the member does not meet itself
  // as a duplicate. In (1, 5, 9) with 1 changed to 7, the rest is (5, 9), the position is 1 and
  // the result is (5, 7, 9).
  fItems->Delete(index);
  // Put back in order under the duplicates policy, as an addition would be.
  bool found = false;
  const Integer position = BinarySearch(member.get(), found);
  if (found && fDuplicates != dupAccept) {
    // The member leaves the list here under both remaining policies. With dupError the exception
    // comes after the removal, and the member keeps its new value outside the list.
    Unlisten(member.get());
    if (fDuplicates == dupError) throw Exception(Format(SZtDuplicateValue, {member->AsString()}));
    return;
  }
  // No new Listen: the entry made when the member was added is still there, and another would
  // deliver each change twice.
  fItems->Insert(position, member);
}

String TZtValueList::AsString(StringView delimiter) {
  String result;
  const Integer n = fItems->GetCount();
  for (Integer i = 0; i < n; ++i) {
    // The delimiter goes between members, so an empty list gives empty text and a single member
    // its bare text. A delimiter inside a member's text is not escaped.
    if (i > 0) result += delimiter;
    result += fItems->GetItem(i)->AsString();
  }
  return result;
}

void TZtValueList::LoadFromStrings(TStrings* strings) {
  Clear();
  if (!strings) return;
  const Integer n = strings->Count();
  // Each value is complete before it is added, so a sorted list places it
  // by its text.
  for (Integer i = 0; i < n; ++i) {
    IPtr<IZtValue> value = ZtNewValue(valString);
    value->SetAsString(strings->Strings(i));
    // Goes through the normal addition, so a sorted list that ignores duplicates may end up with
    // fewer members than there were strings.
    Add(value.get());
  }
}

void TZtValueList::SaveToStrings(TStrings* strings) {
  if (!strings) return;
  const Integer n = fItems->GetCount();
  // Appends to what the target already holds. Kinds are not recorded, so loading these strings
  // again gives String values.
  for (Integer i = 0; i < n; ++i) strings->Add(fItems->GetItem(i)->AsString());
}

void TZtValueList::SaveToXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  const Integer n = fItems->GetCount();
  for (Integer i = 0; i < n; ++i) {
    IPtr<IZtValue> member = fItems->GetItem(i);
    // Set anew for each member: it brings the tree back to the list's own element, so the next
    // item becomes a sibling and not a child of the last. A nested list writes its items inside
    // its own element in the same way.
    TBookmarkScope bookmark(tree);
    tree->NewChildElement(kXMLItem);
    tree->SetAttribute(kTypeAttribute, ZtValueTypeToStr(member->DataType()));
    member->SaveToXML(tree);
  }
}

void TZtValueList::LoadFromXML(TZtXMLTree* tree) {
  ZT_ASSERT(tree);
  Clear();
  TBookmarkScope bookmark(tree);
  if (!tree->GoToFirstChildElement()) return;
  do {
    // The type attribute picks the class before the content is read, because the same text means
    // different things to different kinds. A name missing from the table ends in the assertion of
    // ZtStrToValueType.
    IPtr<IZtValue> value = ZtNewValue(ZtStrToValueType(tree->GetAttribute(kTypeAttribute)));
    value->LoadFromXML(tree);
    Add(value.get());
  } while (tree->GoToNextSiblingElement());
}

void TZtValueList::SaveToTree(IZtDataTreeNode* data) {
  ZT_ASSERT(data);
  // The children of the node are replaced, so saving to the same node again does not pile up
  // members.
  data->DeleteChildren();
  const Integer n = fItems->GetCount();
  for (Integer i = 0; i < n; ++i) {
    IPtr<IZtValue> member = fItems->GetItem(i);
    IPtr<IZtDataTreeNode> child = data->AddChild(kTreeValue);
    child->WriteStringAttribute(kTypeAttribute, ZtValueTypeToStr(member->DataType()), u"");
    member->SaveToTree(child.get());
  }
}

void TZtValueList::LoadFromTree(IZtDataTreeNode* data) {
  if (!data) {
    Clear();
    return;
  }
  for (IPtr<IZtDataTreeNode> child = data->FirstChild(); child; child = child->Next()) {
    IPtr<IZtValue> value = ZtNewValue(ZtStrToValueType(child->ReadStringAttribute(kTypeAttribute, u"")));
    value->LoadFromTree(child.get());
    Add(value.get());
  }
}

IPtr<IZtValueList> TZtValueList::Clone() {
  IPtr<IZtValueList> result = ZtNewValueList();
  const Integer n = fItems->GetCount();
  // Members are cloned one by one, nested lists included, so the copy shares no value with this
  // list. Sorting and the duplicates policy are not carried over to the new list.
  for (Integer i = 0; i < n; ++i) result->Add(fItems->GetItem(i)->Clone().get());
  return result;
}

void TZtValueList::Assign(IZtValueList* list) {
  // Assigning a list to itself keeps it as it is (clearing first would
  // leave nothing to copy).
  if (list == static_cast<IZtValueList*>(this)) return;
  Clear();
  if (!list) return;
  const Integer n = list->Count();
  // The members are cloned, and so each list hears only of its own. They are added under this
  // list's sorting and duplicates policy, so their order and number may differ from the source.
  for (Integer i = 0; i < n; ++i) Add(list->GetItem(i)->Clone().get());
}

// ---------------------------------------------------------------------------
// Routines

IPtr<IZtValue> ZtNewValue(TZtValueType dataType) {
  // A new kind needs a case here, a name at the matching place in kValueTypeNames and a higher
  // ZtValueTypeCount. A number outside the known kinds falls through to the assertion below.
  switch (dataType) {
    case valInteger:
      return IPtr<IZtValue>(NewObject<values::TZtIntegerValue>());
    case valFloat:
      return IPtr<IZtValue>(NewObject<values::TZtFloatValue>());
    case valBoolean:
      return IPtr<IZtValue>(NewObject<values::TZtBooleanValue>());
    case valString:
    case valTextData:
      return IPtr<IZtValue>(NewObject<values::TZtStringValue>(dataType));
    case valGUID:
      return IPtr<IZtValue>(NewObject<values::TZtGUIDValue>());
    case valBinaryData:
      return IPtr<IZtValue>(NewObject<values::TZtBinaryValue>());
    case valList:
      return IPtr<IZtValue>(NewObject<values::TZtListValue>());
  }
  ZT_ASSERT_MSG(false, Format(u"Unknown value type %d", {Integer(dataType)}));
  return nullptr;
}

IPtr<IZtValue> ZtValueOf(Integer value) {
  IPtr<IZtValue> result = ZtNewValue(valInteger);
  result->SetAsInteger(value);
  return result;
}

IPtr<IZtValue> ZtValueOf(double value) {
  IPtr<IZtValue> result = ZtNewValue(valFloat);
  result->SetAsFloat(value);
  return result;
}

IPtr<IZtValue> ZtValueOf(bool value) {
  IPtr<IZtValue> result = ZtNewValue(valBoolean);
  result->SetAsBoolean(value);
  return result;
}

IPtr<IZtValue> ZtValueOf(StringView value) {
  IPtr<IZtValue> result = ZtNewValue(valString);
  result->SetAsString(value);
  return result;
}

// Without this overload a plain text pointer would go to the bool version, because C++ prefers the
// built-in pointer-to-bool conversion to building a StringView. The literal u"abc" would then
// become True.
IPtr<IZtValue> ZtValueOf(const Char* value) { return ZtValueOf(StringView(value)); }

IPtr<IZtValue> ZtValueOf(const TGUID& value) {
  IPtr<IZtValue> result = ZtNewValue(valGUID);
  result->SetAsGUID(value);
  return result;
}

IPtr<IZtValue> ZtValueOf(IZtValueList* value) {
  IPtr<IZtValue> result = ZtNewValue(valList);
  // The new value holds the list it is given. Pass a clone if the two are to change independently.
  result->SetAsList(value);
  return result;
}

String ZtValueTypeToStr(TZtValueType dataType) {
  // Guards the table access below against a number past its end.
  ZT_ASSERT(Integer(dataType) < ZtValueTypeCount);
  return kValueTypeNames[dataType];
}

TZtValueType ZtStrToValueType(StringView text) {
  // The comparison ignores case, so "integer" is read like "Integer". The position of the match is
  // the kind.
  for (Integer i = 0; i < ZtValueTypeCount; ++i)
    if (AnsiSameText(text, kValueTypeNames[i])) return TZtValueType(i);
  ZT_ASSERT_MSG(false, Format(u"Unknown value type name \"%s\"", {String(text)}));
  return valInteger;
}

IPtr<IZtValueList> ZtNewValueList() { return IPtr<IZtValueList>(NewObject<TZtValueList>()); }

}  // namespace zt
