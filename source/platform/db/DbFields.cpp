/*
 * Implements the fields of a data set: typed access to one column of the current record, its text
 * form and its lookup value. A typed setter checks the value, packs it into a native buffer and
 * passes it to SetData; a getter comes back through GetData, where false means null. Blob fields
 * work through a stream from the data set instead. While OnValidate runs, GetData answers from the
 * pending buffer, so a handler sees the new value. Fields sit in a TFields list, the data set's
 * own or that of a parent object field, and changes are announced through DataEvent.
 * InitializeDbFields registers the classes and FinalizeDbFields takes them out again.
 */
#include "platform/db/DbFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/DbConsts.h"
#include "platform/db/DbDataSet.h"
#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

// Largest size a text or byte field may have: its buffer size must fit an
// Integer.
constexpr Integer kMaxFieldSize = 0x3FFFFFFE;

// A zeroed buffer of a field's data size plus one byte; the common small
// sizes live inside the object, so that reading a field allocates nothing.
class TValueBuffer {
 public:
  // The extra byte leaves a zero behind data that fills the whole size, and gives a size of 0 a
  // valid address. A size of 255 still fits inline (255 + 1 = 256 bytes), while 256 goes to the
  // heap. A negative size counts as 0.
  explicit TValueBuffer(Integer size) {
    const size_t n = size_t(size > 0 ? size : 0) + 1;
    if (n <= sizeof fInline) {
      // Clears just the bytes in use; the rest of fInline stays unset.
      std::memset(fInline, 0, n);
      fData = fInline;
    } else {
      fHeap.assign(n, 0);
      fData = fHeap.data();
    }
  }
  // A copy would leave fData pointing into the other object's inline bytes.
  TValueBuffer(const TValueBuffer&) = delete;
  TValueBuffer& operator=(const TValueBuffer&) = delete;
  Byte* Data() { return fData; }
  const Byte* Data() const { return fData; }

 private:
  alignas(8) Byte fInline[256];
  std::vector<Byte> fHeap;
  Byte* fData;
};

// T has to be the native type of the field, because the data is copied as raw bytes in the field's
// own size. For a null the caller's value stays as it was.
template <class T>
bool ReadValue(const TField* field, T& value) {
  T v{};
  if (!field->GetData(&v)) return false;
  value = v;
  return true;
}

String AnsiBytesToString(const Byte* bytes, size_t length) {
  return rtl::AnsiString(std::string(reinterpret_cast<const char*>(bytes), length)).ToString();
}

// The text comes back from the 8-bit code page as it went in.
bool AnsiKeeps(StringView text) {
  // Encodes the text, rebuilds it from the bytes alone and compares; a letter replaced by "?"
  // makes the two differ.
  return rtl::AnsiString(rtl::AnsiString::FromString(text).Bytes()).ToString() == text;
}

// The 8-bit bytes (code page 1250) of a text that `field` stores so. A
// letter written as its base letter and combining marks ("Z" + U+030C, as
// text pasted from other systems often comes) is the same text as the
// precomposed letter: the text is composed (NFC) first. A text the code page
// would still change (a letter it lacks would read back as "?" or as another
// letter) raises EDatabaseError naming the field and the first character it
// cannot hold (the mark itself where the letter before it is held); nothing
// is stored then.
rtl::AnsiString AnsiTextOf(const TField& field, StringView value) {
  rtl::AnsiString bytes = rtl::AnsiString::FromString(value);
  // ASCII has the same codes in the code page, so the round trip is not needed.
  if (std::all_of(value.begin(), value.end(), [](Char c) { return c < 0x80; })) return bytes;
  // Text that survives the round trip is taken as it stands; composing is tried just for the rest.
  if (rtl::AnsiString(bytes.Bytes()).ToString() == value) return bytes;
  String composed;
  // "Z" + U+030C fails as two characters, but composes to the single U+017D, which code page 1250
  // holds.
  if (rtl::NormalizeString(rtl::TNormalizationForm::nfC, value, composed) > 0 && composed != value) {
    bytes = rtl::AnsiString::FromString(composed);
    if (rtl::AnsiString(bytes.Bytes()).ToString() == composed) return bytes;
    // The search below runs over the composed text, so a letter that composing has rescued is not
    // reported.
    value = composed;
  }
  // Goes from cluster to cluster, a letter together with its marks, until one does not survive the
  // round trip.
  for (size_t i = 0, end = 0; i < value.size(); i = end) {
    end = rtl::ClusterEndAfter(value, i);
    const StringView cluster = value.substr(i, end - i);
    if (AnsiKeeps(cluster)) continue;
    // A character the code page lacks as a whole (an emoji, a flag) is
    // named whole; a letter it holds with a mark it lacks names the mark.
    const size_t first = rtl::CharEndAfter(cluster, 0);
    if (!AnsiKeeps(cluster.substr(0, first))) DatabaseErrorFmt(SFieldCharacterLost, {field.DisplayName(), String(cluster)});
    // The base letter is held, so one of its marks is looked for. "x" + U+030C has no composed
    // form: "x" passes and U+030C is named.
    for (size_t k = first, next = 0; k < cluster.size(); k = next) {
      next = rtl::CharEndAfter(cluster, k);
      if (!AnsiKeeps(cluster.substr(k, next - k)))
        DatabaseErrorFmt(SFieldCharacterLost, {field.DisplayName(), String(cluster.substr(k, next - k))});
    }
    // The parts pass one by one but not together, so the whole cluster is named.
    DatabaseErrorFmt(SFieldCharacterLost, {field.DisplayName(), String(cluster)});
  }
  // Reached when the clusters pass one by one although the whole text did not. It makes sure the
  // function ends in bytes or in an exception.
  DatabaseErrorFmt(SFieldCharacterLost, {field.DisplayName(), String(value)});
}

// A character an 8-bit text field can hold when typed.
bool AnsiHolds(Char c) {
  if (c < 0x80) return true;
  // Half of a surrogate pair is no character by itself, and the characters written as pairs are
  // not in the 8-bit code page.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return AnsiKeeps(StringView(&c, 1));
}

// Rounds half to even, as the platform's Round; false when the value does
// not fit [lo, hi].
bool RoundToRange(double value, Int64 lo, Int64 hi, Int64& out) {
  // A NaN is the one value that differs from itself, and it fits no range.
  if (!(value == value)) return false;
  // In the default rounding mode 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  const double r = std::nearbyint(value);
  // On failure the caller's out is left as it was.
  if (r < double(lo) || r > double(hi)) return false;
  out = Int64(r);
  return true;
}

}  // namespace

// Compares without a locale call where it can: "Id" and "ID" are settled in the loop. Two ASCII
// characters that differ by more than case end it at once. A differing pair with a non-ASCII
// character in it leaves the verdict to AnsiSameText, while the same non-ASCII character on both
// sides counts as equal. Names of different length do not match.
bool SameFieldName(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  bool ascii = true;
  for (size_t i = 0; i < a.size(); ++i) {
    const Char x = a[i];
    const Char y = b[i];
    if (x < 128 && y < 128) {
      if (rtl::AsciiUpper(x) != rtl::AsciiUpper(y)) return false;
    } else if (x != y) {
      ascii = false;
    }
  }
  return ascii || rtl::AnsiSameText(a, b);
}

// ===========================================================================
// TField

TField::TField(TComponent* owner) : TComponent(owner) { fValidChars.set(); }

// An open data set is closed while the field is still in its list; after that the field leaves the
// list. TFields::Clear resets both pointers before it frees a field, and so skips both steps.
TField::~TField() {
  if (fDataSet && fDataSet->Active()) {
    try {
      fDataSet->Close();
    } catch (...) {
      // A close handler failed: the field goes all the same.
    }
  }
  if (fFields) fFields->Remove(this);
}

void TField::CheckInactive() const {
  if (fDataSet) fDataSet->CheckInactive();
}

void TField::SetDataSet(TDataSet* dataSet) {
  // A field below a parent goes on even when the data set is the same, because it then moves from
  // the parent's list to the data set's own.
  if (dataSet == fDataSet && !fParentField) return;
  // The old and the new data set must be closed and the name must be free before anything is
  // changed, so a refusal leaves the field where it was.
  if (fDataSet) fDataSet->CheckInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    if (TField* other = dataSet->Fields()->FindField(fFieldName); other && other != this)
      DatabaseErrorFmt(SDuplicateFieldName, {fFieldName}, dataSet);
  }
  if (fFields) fFields->Remove(this);
  fParentField = nullptr;
  fDataSet = dataSet;
  if (auto* obj = dynamic_cast<TObjectField*>(this)) {
    // The children follow their parent.
    std::vector<TObjectField*> pending{obj};
    // Goes down the tree with a list of its own instead of recursion. The descendants stay in
    // their parents' lists; just their data set pointer changes.
    while (!pending.empty()) {
      TObjectField* o = pending.back();
      pending.pop_back();
      for (TField* child : *o->Fields()) {
        child->fDataSet = dataSet;
        if (auto* co = dynamic_cast<TObjectField*>(child)) pending.push_back(co);
      }
    }
  }
  // Comes last, because Add announces the change and the pointers have to be right by then.
  if (dataSet) dataSet->Fields()->Add(this);
}

// The counterpart of SetDataSet for a place below an object field. The name has to be free among
// the parent's children, not in the whole data set, so "Home.City" and "Work.City" can exist side
// by side.
void TField::SetParentField(TObjectField* value) {
  if (value == fParentField) return;
  CheckInactive();
  if (value) {
    if (value->DataSet()) value->DataSet()->CheckInactive();
    if (TField* other = value->Fields()->FindField(fFieldName); other && other != this)
      DatabaseErrorFmt(SDuplicateFieldName, {fFieldName}, value->DataSet());
  }
  if (fFields) fFields->Remove(this);
  fParentField = value;
  // A null parent takes the field off its data set as well.
  fDataSet = value ? value->DataSet() : nullptr;
  if (value) value->Fields()->Add(this);
}

void TField::SetFieldName(StringView value) {
  if (value == fFieldName) return;
  if (fFields) {
    // Finding the field itself is no conflict: that is a change of case in its own name.
    if (TField* other = fFields->FindField(value); other && other != this)
      DatabaseErrorFmt(SDuplicateFieldName, {value}, fDataSet);
  }
  fFieldName = String(value);
  // Lookups by name now give other results, so a new name counts as a change of the list.
  if (fFields) fFields->Changed();
}

// Builds the name from the outermost parent inward: "City" in "Address" gives "Address.City".
String TField::FullName() const {
  if (!fParentField) return fFieldName;
  const String parent = fParentField->FullName();
  if (fParentField->DataType() == ftArray) {
    // Elements carry their own indexed names; they sit beside their array.
    const size_t dot = parent.rfind(u'.');
    return dot == String::npos ? fFieldName : parent.substr(0, dot + 1) + fFieldName;
  }
  return parent + u"." + fFieldName;
}

void TField::SetFieldKind(TFieldKind value) {
  if (value == fFieldKind) return;
  CheckInactive();
  fFieldKind = value;
}

// Both checks run before the assignment, so a refused size leaves the old one.
void TField::SetSize(Integer value) {
  CheckInactive();
  CheckTypeSize(value);
  fSize = value;
}

void TField::CheckTypeSize(Integer value) const {
  // A field without a size of its own accepts just 0; the classes that have a size override this.
  if (value != 0) DatabaseError(SInvalidFieldSize, fDataSet);
}

// Ignored here, since the constructor has set the type. The text and blob classes override it to
// take the types they serve.
void TField::SetFieldType(TFieldType) {}

Integer TField::Index() const { return fFields ? fFields->IndexOf(this) : -1; }

// A field outside a list has no position, so the call does nothing then.
void TField::SetIndex(Integer value) {
  if (fFields) fFields->Move(this, value);
}

bool TField::IsIndexField() const { return fDataSet && fDataSet->GetIsIndexField(this); }

// Callers pass true for the label, width, visibility and read-only flag, and false for alignment
// and formats. A closed data set gets no event.
void TField::PropertyChanged(bool layoutAffected) {
  if (fDataSet && fDataSet->Active())
    fDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(StringView value) {
  // A label equal to the name is no label of its own.
  const String label = value == fFieldName ? String() : String(value);
  // Compared after the reduction above, so setting the field's name as label on a field without
  // one changes nothing.
  if (label == fDisplayLabel) return;
  fDisplayLabel = label;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(Integer value) {
  if (value == fDisplayWidth) return;
  fDisplayWidth = value;
  PropertyChanged(true);
}

void TField::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  fReadOnly = value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value) {
  if (value == fAlignment) return;
  fAlignment = value;
  PropertyChanged(false);
}

// The set covers the codes 0 to 255 and larger ones pass here; TNumericField refuses them instead.
bool TField::IsValidChar(Char c) const { return c > 255 || fValidChars.test(c); }

// A field bound to a column (number above 0) follows its read-only flag and the data set, except
// in the dsSetKey state, where index fields alone can be edited. An unbound field can be edited
// when it is a lookup whose key fields can all be edited; other unbound fields cannot.
bool TField::CanModify() const {
  if (!fDataSet) return false;
  if (fFieldNo > 0) {
    if (fDataSet->State() != dsSetKey) return !fReadOnly && fDataSet->CanModify();
    return IsIndexField();
  }
  if (fFieldKind == fkLookup && !fReadOnly && fDataSet->CanModify()) {
    for (TField* key : fDataSet->GetFieldList(fKeyFields))
      if (!key->CanModify()) return false;
    return true;
  }
  return false;
}

// Returns false for null. A null buffer asks just that question, as IsNull does; otherwise the
// buffer must have room for DataSize() bytes.
bool TField::GetData(void* buffer) const {
  if (!fDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  // The value under validation answers instead of the record. A pending null pointer means that
  // the field is being set to null.
  if (fValidating) {
    if (!fValueBuffer) return false;
    if (buffer) std::memcpy(buffer, fValueBuffer, size_t(DataSize()));
    return true;
  }
  return fDataSet->GetFieldData(this, buffer);
}

// Keeps the address of the new value in fValueBuffer while the data set works on it and puts the
// former one back afterwards, also on an exception, so nested calls unwind in order. The buffer
// stays the caller's and is not freed here. A null buffer stores a null.
void TField::SetData(const void* buffer) {
  if (!fDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  const void* saved = fValueBuffer;
  fValueBuffer = buffer;
  try {
    fDataSet->SetFieldData(this, buffer);
  } catch (...) {
    fValueBuffer = saved;
    throw;
  }
  fValueBuffer = saved;
}

bool TField::IsNull() const { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

// The base accessors below end here, so a conversion exists just where a class overrides it. The
// call raises, which is why they return nothing.
void TField::AccessError(StringView typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

String TField::AsString() const { AccessError(u"String"); }
void TField::SetAsString(StringView) { AccessError(u"String"); }
Integer TField::AsInteger() const { AccessError(u"Integer"); }
void TField::SetAsInteger(Integer) { AccessError(u"Integer"); }
Int64 TField::AsLargeInt() const { AccessError(u"LargeInt"); }
void TField::SetAsLargeInt(Int64) { AccessError(u"LargeInt"); }
double TField::AsFloat() const { AccessError(u"Float"); }
void TField::SetAsFloat(double) { AccessError(u"Float"); }
// Goes through the double accessors, so a class that overrides AsFloat and SetAsFloat can be used
// with currency too.
rtl::Currency TField::AsCurrency() const { return rtl::Currency::FromDouble(AsFloat()); }
void TField::SetAsCurrency(rtl::Currency value) { SetAsFloat(value.ToDouble()); }
bool TField::AsBoolean() const { AccessError(u"Boolean"); }
void TField::SetAsBoolean(bool) { AccessError(u"Boolean"); }
TDateTime TField::AsDateTime() const { AccessError(u"DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError(u"DateTime"); }
TBytes TField::AsBytes() const { AccessError(u"Bytes"); }
void TField::SetAsBytes(const TBytes&) { AccessError(u"Bytes"); }
Variant TField::GetAsVariantValue() const { AccessError(u"Variant"); }
void TField::SetVarValue(const Variant&) { AccessError(u"Variant"); }

Variant TField::AsVariant() const { return GetAsVariantValue(); }

// Null and empty variants are handled here, so that the SetVarValue overrides get a real value.
void TField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) Clear();
  else SetVarValue(value);
}

// The flag tells display text from edit text; without formats both are the same.
void TField::GetText(String& text, bool) const { text = AsString(); }

void TField::DoSetText(const String& value) { SetAsString(value); }

// A handler replaces GetText altogether and starts with an empty text, so it has to supply the
// whole result.
String TField::Text() const {
  String text;
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, false);
  else GetText(text, false);
  return text;
}

String TField::DisplayText() const {
  String text;
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, true);
  else GetText(text, true);
  return text;
}

// A handler replaces the conversion, so nothing is stored unless the handler stores it.
void TField::SetText(const String& value) {
  if (OnSetText) OnSetText(this, value);
  else DoSetText(value);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

// Makes the pending value readable through the field while OnValidate runs. A handler refuses the
// value by raising, and the exception goes on to the caller. The flag and the buffer are reset in
// that case too; otherwise later reads would come from a buffer that may be gone.
void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  const void* saved = fValueBuffer;
  fValueBuffer = buffer;
  fValidating = true;
  try {
    OnValidate(this);
  } catch (...) {
    fValidating = false;
    fValueBuffer = saved;
    throw;
  }
  fValidating = false;
  fValueBuffer = saved;
}

// The event carries the address of a local variable, so a receiver must not keep it beyond the
// call.
void TField::FocusControl() {
  TField* field = this;
  if (fDataSet) fDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&field));
}

// Asks to be told when the lookup data set is destroyed, so that Notification can drop the
// pointer. The request to the former data set is taken back first.
void TField::SetLookupDataSet(TDataSet* value) {
  CheckInactive();
  if (value == fLookupDataSet) return;
  if (fLookupDataSet) fLookupDataSet->RemoveFreeNotification(this);
  fLookupDataSet = value;
  if (value) value->FreeNotification(this);
}

// With the pointer cleared, CalcLookupValue finds no lookup data set and leaves the value alone,
// where it would otherwise use a destroyed object.
void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fLookupDataSet) fLookupDataSet = nullptr;
}

void TField::SetKeyFields(StringView value) {
  CheckInactive();
  fKeyFields = String(value);
}

void TField::SetLookupKeyFields(StringView value) {
  CheckInactive();
  fLookupKeyFields = String(value);
}

void TField::SetLookupResultField(StringView value) {
  CheckInactive();
  fLookupResultField = String(value);
}

// Checked when the field is bound, not when its properties are set, so the parts of a lookup can
// be given in any order while the data set is closed. Unbinding and the other field kinds need no
// check.
void TField::Bind(bool binding) {
  if (!binding || fFieldKind != fkLookup) return;
  if (!fLookupDataSet || fKeyFields.empty() || fLookupKeyFields.empty() ||
      fLookupResultField.empty())
    DatabaseErrorFmt(SLookupInfoError, {DisplayName()}, fDataSet);
  fDataSet->GetFieldList(fKeyFields);
}

// Takes the key values of the current record, finds the matching record in the lookup data set and
// stores its result field here. Without an open lookup data set the value is not touched.
void TField::CalcLookupValue() {
  if (!fLookupDataSet || !fLookupDataSet->Active()) return;
  // A record without its key has no lookup value.
  for (TField* key : fDataSet->GetFieldList(fKeyFields))
    if (key->IsNull()) return;
  SetAsVariant(
      fLookupDataSet->Lookup(fLookupKeyFields, fDataSet->FieldValues(fKeyFields), fLookupResultField));
}

// ===========================================================================
// Text fields

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  fSize = 20;
}

// A type the class does not serve is ignored, and the present one stays.
void TStringField::SetFieldType(TFieldType value) {
  if (value == ftString || value == ftFixedChar) SetDataType(value);
}

// Switches between the fixed and the variable form and keeps the character width. Another type,
// such as ftGuid in a derived class, is left alone.
void TStringField::SetFixedChar(bool value) {
  CheckInactive();
  const bool wide = DataType() == ftWideString || DataType() == ftFixedWideChar;
  if (wide) SetDataType(value ? ftFixedWideChar : ftWideString);
  else if (DataType() == ftString || DataType() == ftFixedChar)
    SetDataType(value ? ftFixedChar : ftString);
}

void TStringField::CheckTypeSize(Integer value) const {
  // The upper limit allows for two bytes per character and a terminator: (0x3FFFFFFE + 1) * 2 =
  // 0x7FFFFFFE, which still fits an Integer.
  if (value < 0 || value > kMaxFieldSize) DatabaseError(SInvalidFieldSize, DataSet());
}

// The text ends at the first zero byte or after Size() bytes, whichever comes first, so a value
// that fills the field needs no terminator. For a null it returns false and leaves value as it
// was.
bool TStringField::GetValue(String& value) const {
  TValueBuffer buffer(DataSize());
  if (!GetData(buffer.Data())) return false;
  const size_t limit = size_t(Size());
  const Byte* p = buffer.Data();
  const size_t length = size_t(std::find(p, p + limit, Byte(0)) - p);
  value = AnsiBytesToString(p, length);
  // Trailing blanks of a fixed-length column are padding and not part of the value.
  if (FixedChar()) value = rtl::TrimRight(value);
  return true;
}

// The result of GetValue is not looked at, because a null is to read as an empty text.
String TStringField::AsString() const {
  String value;
  GetValue(value);
  return value;
}

// Encodes first, so a character the code page lacks raises before anything is stored. An empty
// text is stored as an empty text; the number and date fields turn it into a null instead.
void TStringField::SetAsString(StringView value) {
  const rtl::AnsiString bytes = AnsiTextOf(*this, value);
  TValueBuffer buffer(DataSize());
  // Longer text is cut without an error: of 25 bytes a field of size 20 keeps the first 20. Behind
  // a shorter text the zeroed buffer supplies the terminator.
  const size_t n = std::min(bytes.Length(), size_t(Size()));
  std::memcpy(buffer.Data(), bytes.Bytes().data(), n);
  SetData(buffer.Data());
}

// The trimmed text is converted, but the message shows the text as stored, blanks included.
Integer TStringField::AsInteger() const {
  const String text = AsString();
  Integer v = 0;
  if (!rtl::TryStrToInt(rtl::Trim(text), v))
    DatabaseErrorFmt(SInvalidIntegerValue, {text, DisplayName()});
  return v;
}

void TStringField::SetAsInteger(Integer value) { SetAsString(rtl::IntToStr(value)); }

Int64 TStringField::AsLargeInt() const {
  const String text = AsString();
  Int64 v = 0;
  if (!rtl::TryStrToInt64(rtl::Trim(text), v))
    DatabaseErrorFmt(SInvalidIntegerValue, {text, DisplayName()});
  return v;
}

void TStringField::SetAsLargeInt(Int64 value) { SetAsString(rtl::IntToStr(value)); }

double TStringField::AsFloat() const {
  const String text = AsString();
  double v = 0;
  if (!rtl::TryStrToFloat(text, v)) DatabaseErrorFmt(SInvalidFloatValue, {text, DisplayName()});
  return v;
}

void TStringField::SetAsFloat(double value) { SetAsString(rtl::FloatToStr(value)); }

// Just the first letter counts: "T", "true" and "yes" are true. A null, an empty text, "1" or a
// text with another first letter is false.
bool TStringField::AsBoolean() const {
  const String text = AsString();
  return !text.empty() && (text[0] == u'T' || text[0] == u't' || text[0] == u'Y' || text[0] == u'y');
}

// Writes the letters that AsBoolean can read back.
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? u"T" : u"F"); }

TDateTime TStringField::AsDateTime() const { return rtl::StrToDateTime(AsString()); }

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(rtl::DateTimeToStr(value)); }

void TStringField::GetText(String& text, bool) const { text = AsString(); }

// The code page limits just the 8-bit types; the wide and GUID types of derived classes accept
// what the base accepts.
bool TStringField::IsValidChar(Char c) const {
  if (!TField::IsValidChar(c)) return false;
  if (DataType() != ftString && DataType() != ftFixedChar) return true;
  return AnsiHolds(c);
}


// Null is asked for first, because AsString would turn it into an empty text.
Variant TStringField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsString());
}

void TStringField::SetVarValue(const Variant& value) { SetAsString(rtl::VarToStr(value)); }

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
  SetDataType(ftWideString);
}

void TWideStringField::SetFieldType(TFieldType value) {
  if (value == ftWideString || value == ftFixedWideChar) SetDataType(value);
}

// Works like the 8-bit version with two bytes per character: a Size() of 20 means up to 40 bytes.
// The bytes are copied rather than read through a character pointer.
bool TWideStringField::GetValue(String& value) const {
  TValueBuffer buffer(DataSize());
  if (!GetData(buffer.Data())) return false;
  const size_t limit = size_t(Size());
  const Byte* data = buffer.Data();
  size_t length = 0;
  for (; length < limit; ++length) {
    Char c;
    std::memcpy(&c, data + 2 * length, 2);
    if (c == 0) break;
  }
  // Sized once: a short text stays within the string's own storage.
  value.resize(length);
  if (length > 0) std::memcpy(value.data(), data, 2 * length);
  if (FixedChar()) value = rtl::TrimRight(value);
  return true;
}

String TWideStringField::AsString() const {
  String value;
  GetValue(value);
  return value;
}

// Size() counts UTF-16 units. In a field of size 3, "ab" and an emoji (4 units) would be cut after
// the emoji's first half, so the cut moves back by one and "ab" is stored.
void TWideStringField::SetAsString(StringView value) {
  TValueBuffer buffer(DataSize());
  size_t n = std::min(value.size(), size_t(Size()));
  // Cut between characters: never half of a surrogate pair.
  if (n < value.size() && n > 0 && value[n - 1] >= 0xD800 && value[n - 1] <= 0xDBFF) --n;
  std::memcpy(buffer.Data(), value.data(), n * 2);
  SetData(buffer.Data());
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner) {
  SetDataType(ftGuid);
  fSize = 38;
}

void TGuidField::SetFieldType(TFieldType value) {
  if (value == ftGuid) SetDataType(value);
}

void TGuidField::CheckTypeSize(Integer value) const {
  // 32 digits, 4 hyphens and 2 braces make 38. A 0 passes as well, so that TFieldDef::CreateField
  // can take it as "not given".
  if (value != 38 && value != 0) DatabaseError(SInvalidFieldSize, DataSet());
}

// A null or empty text gives a default-constructed GUID; other text that is no GUID raises.
rtl::TGUID TGuidField::AsGuid() const {
  const String text = AsString();
  rtl::TGUID g;
  if (text.empty()) return g;
  if (!rtl::StringToGUID(text, g)) DatabaseErrorFmt(SInvalidGuidValue, {text, DisplayName()});
  return g;
}

void TGuidField::SetAsGuid(const rtl::TGUID& value) {
  // The text is already in standard form, so this goes past the parsing in the setter below.
  TStringField::SetAsString(rtl::GUIDToString(value));
}

// Parses the text and writes it anew, so different spellings of one GUID are stored alike. An
// empty text clears the field.
void TGuidField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  rtl::TGUID g;
  if (!rtl::StringToGUID(value, g)) DatabaseErrorFmt(SInvalidGuidValue, {value, DisplayName()});
  TStringField::SetAsString(rtl::GUIDToString(g));
}

// ===========================================================================
// Numbers

TNumericField::TNumericField(TComponent* owner) : TField(owner) {
  SetAlignment(taRightJustify);
  // The set shared by the numeric classes; TFloatField and TBCDField extend it in their
  // constructors.
  TFieldChars chars;
  chars.set(u'+');
  chars.set(u'-');
  for (Char c = u'0'; c <= u'9'; ++c) chars.set(c);
  SetValidChars(chars);
}

// Stricter than the base, which lets codes above 255 through. The range test has to come first,
// since the set has no entries beyond 255.
bool TNumericField::IsValidChar(Char c) const { return c <= 255 && ValidChars().test(c); }

void TNumericField::SetDisplayFormat(StringView value) {
  if (value == fDisplayFormat) return;
  fDisplayFormat = String(value);
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(StringView value) {
  if (value == fEditFormat) return;
  fEditFormat = String(value);
  PropertyChanged(false);
}

// Edit text uses the display format when no edit format is set. The result refers to a member, so
// it is good until that format changes.
const String& TNumericField::FormatFor(bool displayText) const {
  return (displayText || fEditFormat.empty()) ? fDisplayFormat : fEditFormat;
}

// --- integers ---------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<Integer>::min(),
                    std::numeric_limits<Integer>::max()) {}

// The derived classes pass the range of their native type, which the setters enforce before they
// narrow a value.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, Int64 minRange, Int64 maxRange)
    : TNumericField(owner), fMinRange(minRange), fMaxRange(maxRange) {
  SetDataType(type);
}

TSmallintField::TSmallintField(TComponent* owner)
    : TIntegerField(owner, ftSmallint, std::numeric_limits<SmallInt>::min(),
                    std::numeric_limits<SmallInt>::max()) {}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* owner)
    : TIntegerField(owner, ftAutoInc, std::numeric_limits<Integer>::min(),
                    std::numeric_limits<Integer>::max()) {}

// Reads in the width of the column, 2 bytes for ftSmallint and ftWord, and widens afterwards. A
// smallint keeps its sign (-1 stays -1), and a word comes out as 0 to 65535.
bool TIntegerField::GetValue(Integer& value) const {
  switch (DataType()) {
    case ftSmallint: {
      SmallInt v;
      if (!ReadValue(this, v)) return false;
      value = v;
      return true;
    }
    case ftWord: {
      Word v;
      if (!ReadValue(this, v)) return false;
      value = v;
      return true;
    }
    default:
      return ReadValue(this, value);
  }
}

// Both limits at 0 mean that no limits are set. Otherwise they narrow the native range: 1 and
// 40000 on a smallint field allow 1 to 32767. The message shows the range that results.
void TIntegerField::CheckRange(Int64 value) const {
  Int64 lo = fMinRange;
  Int64 hi = fMaxRange;
  if (fMinValue != 0 || fMaxValue != 0) {
    lo = std::max<Int64>(lo, fMinValue);
    hi = std::min<Int64>(hi, fMaxValue);
  }
  if (value < lo || value > hi)
    DatabaseErrorFmt(SFieldRangeError,
                     {rtl::IntToStr(value), DisplayName(), rtl::IntToStr(lo), rtl::IntToStr(hi)});
}

// A null reads as 0; IsNull or AsVariant tells the two apart.
Integer TIntegerField::AsInteger() const {
  Integer v = 0;
  GetValue(v);
  return v;
}

void TIntegerField::SetAsInteger(Integer value) { SetAsLargeInt(value); }

Int64 TIntegerField::AsLargeInt() const { return AsInteger(); }

// The other setters of this class end here. The check comes before the narrowing: 70000 raises in
// a word field, where the cast alone would store 4464.
void TIntegerField::SetAsLargeInt(Int64 value) {
  CheckRange(value);
  switch (DataType()) {
    case ftSmallint: {
      const SmallInt v = SmallInt(value);
      SetData(&v);
      break;
    }
    case ftWord: {
      const Word v = Word(value);
      SetData(&v);
      break;
    }
    default: {
      const Integer v = Integer(value);
      SetData(&v);
      break;
    }
  }
}

double TIntegerField::AsFloat() const { return AsInteger(); }

// Rounds half to even (2.5 is stored as 2, 3.5 as 4) and tests the native range; SetAsLargeInt
// then applies the field's own limits.
void TIntegerField::SetAsFloat(double value) {
  Int64 v = 0;
  if (!RoundToRange(value, fMinRange, fMaxRange, v))
    DatabaseErrorFmt(SFieldRangeError, {rtl::FloatToStr(value), DisplayName(),
                                        rtl::IntToStr(fMinRange), rtl::IntToStr(fMaxRange)});
  SetAsLargeInt(v);
}

// Takes the edit form of GetText, so a format set on the field shapes this text too.
String TIntegerField::AsString() const {
  String text;
  GetText(text, false);
  return text;
}

// Parses with 64 bits, so that a number too large for the field gets the range message instead of
// the one for an invalid number.
void TIntegerField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  Int64 v = 0;
  if (!rtl::TryStrToInt64(rtl::Trim(value), v))
    DatabaseErrorFmt(SInvalidIntegerValue, {value, DisplayName()});
  SetAsLargeInt(v);
}

void TIntegerField::GetText(String& text, bool displayText) const {
  Integer v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const String& format = FormatFor(displayText);
  text = format.empty() ? rtl::IntToStr(v) : rtl::FormatFloat(format, v);
}

// The variant keeps the width and sign of the column; the types other than smallint and word give
// a plain Integer.
Variant TIntegerField::GetAsVariantValue() const {
  Integer v = 0;
  if (!GetValue(v)) return Variant::Null();
  switch (DataType()) {
    case ftSmallint: return Variant(short(v));
    case ftWord: return Variant((unsigned short)(v));
    default: return Variant(v);
  }
}

void TIntegerField::SetVarValue(const Variant& value) { SetAsLargeInt(value.AsInt64()); }

// --- large integers ---------------------------------------------------------

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftLargeint);
}

bool TLargeintField::GetValue(Int64& value) const { return ReadValue(this, value); }

Int64 TLargeintField::AsLargeInt() const {
  Int64 v = 0;
  GetValue(v);
  return v;
}

// The limits are compared directly, since the native range is that of the parameter itself. Both
// at 0 mean that there are none.
void TLargeintField::SetAsLargeInt(Int64 value) {
  if ((fMinValue != 0 || fMaxValue != 0) && (value < fMinValue || value > fMaxValue))
    DatabaseErrorFmt(SFieldRangeError, {rtl::IntToStr(value), DisplayName(),
                                        rtl::IntToStr(fMinValue), rtl::IntToStr(fMaxValue)});
  SetData(&value);
}

// Raises instead of cutting off the upper bits; 2147483648 is the first value above the range.
Integer TLargeintField::AsInteger() const {
  const Int64 v = AsLargeInt();
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    DatabaseErrorFmt(SFieldRangeError,
                     {rtl::IntToStr(v), DisplayName(), rtl::IntToStr(std::numeric_limits<Integer>::min()),
                      rtl::IntToStr(std::numeric_limits<Integer>::max())});
  return Integer(v);
}

void TLargeintField::SetAsInteger(Integer value) { SetAsLargeInt(value); }

double TLargeintField::AsFloat() const { return double(AsLargeInt()); }

void TLargeintField::SetAsFloat(double value) {
  Int64 v = 0;
  if (!RoundToRange(value, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max(), v))
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  SetAsLargeInt(v);
}

String TLargeintField::AsString() const {
  String text;
  GetText(text, false);
  return text;
}

// An empty text clears the field; blanks around a number are accepted.
void TLargeintField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  Int64 v = 0;
  if (!rtl::TryStrToInt64(rtl::Trim(value), v))
    DatabaseErrorFmt(SInvalidIntegerValue, {value, DisplayName()});
  SetAsLargeInt(v);
}

void TLargeintField::GetText(String& text, bool displayText) const {
  Int64 v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const String& format = FormatFor(displayText);
  text = format.empty() ? rtl::IntToStr(v) : rtl::FormatFloat(format, double(v));
}

Variant TLargeintField::GetAsVariantValue() const {
  Int64 v = 0;
  if (!GetValue(v)) return Variant::Null();
  return Variant(static_cast<long long>(v));
}

void TLargeintField::SetVarValue(const Variant& value) { SetAsLargeInt(value.AsInt64()); }

// --- floats -----------------------------------------------------------------

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner) {
  SetDataType(type);
  fCurrency = type == ftCurrency;
  // Takes the decimal separator in force at creation, so a later change of the format settings
  // does not reach existing fields.
  TFieldChars chars = ValidChars();
  chars.set(u'E');
  chars.set(u'e');
  chars.set(rtl::FormatSettings.DecimalSeparator & 0xFF);
  SetValidChars(chars);
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}

void TFloatField::SetCurrency(bool value) {
  if (value == fCurrency) return;
  fCurrency = value;
  PropertyChanged(false);
}

void TFloatField::SetPrecision(Integer value) {
  // Moved into range instead of refused: 0 becomes 2 and 20 becomes 15.
  value = std::clamp<Integer>(value, 2, 15);
  if (value == fPrecision) return;
  fPrecision = value;
  PropertyChanged(false);
}

bool TFloatField::GetValue(double& value) const { return ReadValue(this, value); }

double TFloatField::AsFloat() const {
  double v = 0;
  GetValue(v);
  return v;
}

// The field's limits are inclusive and count when at least one of them is not 0, so 0 and 100
// allow 0 to 100. The integer, currency, text and variant setters come through here as well.
void TFloatField::SetAsFloat(double value) {
  if ((fMinValue != 0 || fMaxValue != 0) && (value < fMinValue || value > fMaxValue))
    DatabaseErrorFmt(SFieldRangeError, {rtl::FloatToStr(value), DisplayName(),
                                        rtl::FloatToStr(fMinValue), rtl::FloatToStr(fMaxValue)});
  SetData(&value);
}

// Rounds half to even and raises outside the Integer range: 2.5 gives 2, while 3000000000 is an
// error.
Integer TFloatField::AsInteger() const {
  Int64 v = 0;
  if (!RoundToRange(AsFloat(), std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), v))
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  return Integer(v);
}

void TFloatField::SetAsInteger(Integer value) { SetAsFloat(value); }

Int64 TFloatField::AsLargeInt() const {
  Int64 v = 0;
  if (!RoundToRange(AsFloat(), std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max(), v))
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  return v;
}

void TFloatField::SetAsLargeInt(Int64 value) { SetAsFloat(double(value)); }

rtl::Currency TFloatField::AsCurrency() const { return rtl::Currency::FromDouble(AsFloat()); }

void TFloatField::SetAsCurrency(rtl::Currency value) { SetAsFloat(value.ToDouble()); }

// Unlike the integer fields, this ignores the formats and the precision and gives the plain
// number; GetText is the formatted way.
String TFloatField::AsString() const {
  double v = 0;
  if (!GetValue(v)) return String();
  return rtl::FloatToStr(v);
}

void TFloatField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  double v = 0;
  if (!rtl::TryStrToFloat(value, v)) DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
  SetAsFloat(v);
}

// A format string comes first, then the currency form, then general notation with fPrecision
// digits. For editing, a currency is written in fixed notation, which has no currency sign.
void TFloatField::GetText(String& text, bool displayText) const {
  double v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const String& format = FormatFor(displayText);
  if (!format.empty()) {
    text = rtl::FormatFloat(format, v);
    return;
  }
  if (fCurrency) {
    text = rtl::FloatToStrF(v, displayText ? rtl::TFloatFormat::ffCurrency : rtl::TFloatFormat::ffFixed,
                            fPrecision, rtl::FormatSettings.CurrencyDecimals);
  } else {
    text = rtl::FloatToStrF(v, rtl::TFloatFormat::ffGeneral, fPrecision, 0);
  }
}

Variant TFloatField::GetAsVariantValue() const {
  double v = 0;
  if (!GetValue(v)) return Variant::Null();
  return Variant(v);
}

void TFloatField::SetVarValue(const Variant& value) { SetAsFloat(value.AsDouble()); }

// --- BCD --------------------------------------------------------------------

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftBCD);
  fSize = 4;
  TFieldChars chars = ValidChars();
  // No exponent letters are added here, unlike in TFloatField.
  chars.set(rtl::FormatSettings.DecimalSeparator & 0xFF);
  SetValidChars(chars);
}

void TBCDField::CheckTypeSize(Integer value) const {
  // Values pass through Currency, which counts in ten-thousandths, so it has no room for more than
  // four decimals.
  if (value < 0 || value > 4) DatabaseError(SInvalidFieldSize, DataSet());
}

void TBCDField::SetCurrency(bool value) {
  if (value == fCurrency) return;
  fCurrency = value;
  PropertyChanged(false);
}

void TBCDField::SetPrecision(Integer value) {
  value = std::clamp<Integer>(value, 1, 32);
  if (value == fPrecision) return;
  fPrecision = value;
  PropertyChanged(false);
}

// The column holds a TBcd, but the class works in Currency. A number that does not convert raises,
// so that it is not mistaken for a null.
bool TBCDField::GetValue(rtl::Currency& value) const {
  TBcd bcd;
  if (!GetData(&bcd)) return false;
  if (!BCDToCurr(bcd, value)) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  return true;
}

rtl::Currency TBCDField::AsCurrency() const {
  rtl::Currency v;
  GetValue(v);
  return v;
}

// The other setters of this class end here. Both limits at 0 mean none. CurrToBCD gets the field's
// precision and its Size() as the number of decimals; if it refuses the value, this raises and
// nothing is stored.
void TBCDField::SetAsCurrency(rtl::Currency value) {
  if ((fMinValue.Value != 0 || fMaxValue.Value != 0) && (value < fMinValue || value > fMaxValue))
    DatabaseErrorFmt(SFieldRangeError, {rtl::CurrToStr(value), DisplayName(),
                                        rtl::CurrToStr(fMinValue), rtl::CurrToStr(fMaxValue)});
  TBcd bcd;
  if (!CurrToBCD(value, bcd, fPrecision, Size())) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  SetData(&bcd);
}

double TBCDField::AsFloat() const { return AsCurrency().ToDouble(); }

void TBCDField::SetAsFloat(double value) {
  rtl::Currency c;
  // Replaces the exception of the conversion with a database error that names the field.
  try {
    c = rtl::Currency::FromDouble(value);
  } catch (const rtl::Exception&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  SetAsCurrency(c);
}

Integer TBCDField::AsInteger() const {
  Int64 v = 0;
  if (!RoundToRange(AsFloat(), std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), v))
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  return Integer(v);
}

void TBCDField::SetAsInteger(Integer value) { SetAsCurrency(rtl::Currency::FromInt(value)); }

Int64 TBCDField::AsLargeInt() const {
  const rtl::Currency c = AsCurrency();
  // Round half to even on the ten-thousandths.
  Int64 q = c.Value / 10000;
  // Division cuts toward zero, so r has the sign of the value. 2.5 is 25000: q is 2 and r is 5000,
  // and the even q stays. 3.5 gives q 3 and goes to 4; -3.5 gives q -3 and r -5000 and goes to -4.
  const Int64 r = c.Value % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  else if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

void TBCDField::SetAsLargeInt(Int64 value) {
  // A Currency holds ten-thousandths in 64 bits, so whole numbers end at 922337203685477 either
  // side of zero. The test has to come before the conversion.
  if (value > std::numeric_limits<Int64>::max() / 10000 || value < std::numeric_limits<Int64>::min() / 10000)
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  SetAsCurrency(rtl::Currency::FromInt(value));
}

String TBCDField::AsString() const {
  rtl::Currency v;
  if (!GetValue(v)) return String();
  return rtl::CurrToStr(v);
}

void TBCDField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  rtl::Currency v;
  if (!rtl::TryStrToCurr(value, v)) DatabaseErrorFmt(SInvalidFloatValue, {value, DisplayName()});
  SetAsCurrency(v);
}

// Chooses as TFloatField does, but the plain form is CurrToStr, which does not take fPrecision.
void TBCDField::GetText(String& text, bool displayText) const {
  rtl::Currency v;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const String& format = FormatFor(displayText);
  if (!format.empty()) text = rtl::FormatCurr(format, v);
  else if (fCurrency)
    text = rtl::CurrToStrF(v, displayText ? rtl::TFloatFormat::ffCurrency : rtl::TFloatFormat::ffFixed,
                           rtl::FormatSettings.CurrencyDecimals);
  else text = rtl::CurrToStr(v);
}

Variant TBCDField::GetAsVariantValue() const {
  rtl::Currency v;
  if (!GetValue(v)) return Variant::Null();
  return Variant(v);
}

void TBCDField::SetVarValue(const Variant& value) { SetAsCurrency(value.AsCurrency()); }

// ===========================================================================
// Booleans

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) {
  SetDataType(ftBoolean);
  // Goes through SetDisplayValues so that the two texts are split in one place.
  String values(STextTrue);
  values += u';';
  values += StringView(STextFalse);
  SetDisplayValues(values);
}

// Splits at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false. Without a
// semicolon the whole text stands for true, and false shows as an empty text.
void TBooleanField::SetDisplayValues(StringView value) {
  fDisplayValues = String(value);
  const size_t p = fDisplayValues.find(u';');
  if (p == String::npos) {
    fTextTrue = fDisplayValues;
    fTextFalse.clear();
  } else {
    fTextTrue = fDisplayValues.substr(0, p);
    fTextFalse = fDisplayValues.substr(p + 1);
  }
  PropertyChanged(false);
}

// Wide enough for the longer of the two texts: 5 for "True;False".
Integer TBooleanField::DefaultWidth() const {
  return Integer(std::max(fTextTrue.size(), fTextFalse.size()));
}

// The native form is a 16-bit word, in which a value other than 0 is true; SetAsBoolean writes 1
// or 0.
bool TBooleanField::GetValue(bool& value) const {
  Word w = 0;
  if (!GetData(&w)) return false;
  value = w != 0;
  return true;
}

bool TBooleanField::AsBoolean() const {
  bool v = false;
  GetValue(v);
  return v;
}

void TBooleanField::SetAsBoolean(bool value) {
  const Word w = value ? 1 : 0;
  SetData(&w);
}

String TBooleanField::AsString() const {
  bool v = false;
  if (!GetValue(v)) return String();
  return v ? fTextTrue : fTextFalse;
}

// Accepts the beginning of either text, ignoring case: with "True;False", "t" is true and "FAL" is
// false. False is tried first, so it wins where both texts begin alike.
void TBooleanField::SetAsString(StringView value) {
  // An empty text stands for the value whose display text is empty; if both have a text, the field
  // is cleared.
  if (value.empty()) {
    if (fTextFalse.empty()) SetAsBoolean(false);
    else if (fTextTrue.empty()) SetAsBoolean(true);
    else Clear();
    return;
  }
  auto leadingPart = [&](const String& text) {
    return value.size() <= text.size() &&
           rtl::AnsiCompareText(value, StringView(text).substr(0, value.size())) == 0;
  };
  if (leadingPart(fTextFalse)) SetAsBoolean(false);
  else if (leadingPart(fTextTrue)) SetAsBoolean(true);
  else DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayName()});
}

void TBooleanField::GetText(String& text, bool) const { text = AsString(); }

Variant TBooleanField::GetAsVariantValue() const {
  bool v = false;
  if (!GetValue(v)) return Variant::Null();
  return Variant(v);
}

void TBooleanField::SetVarValue(const Variant& value) { SetAsBoolean(value.AsBoolean()); }

// ===========================================================================
// Dates and times

void DateTimeToNative(TFieldType type, TDateTime value, void* buffer) {
  // A date is stored as 4 bytes of day number, a time as 4 bytes of milliseconds since midnight,
  // and the other types as an 8-byte double of milliseconds. For a date the time of day is
  // dropped, and for a time the day.
  const rtl::TTimeStamp ts = rtl::DateTimeToTimeStamp(value);
  switch (type) {
    case ftDate:
      // A day before 1 January 0001 is refused as a date and time refuses
      // it: stored, it could never be read again.
      if (ts.Date <= 0) (void)rtl::TimeStampToMSecs(ts);  // raises
      std::memcpy(buffer, &ts.Date, 4);
      break;
    case ftTime:
      std::memcpy(buffer, &ts.Time, 4);
      break;
    default: {
      const double ms = rtl::TimeStampToMSecs(ts);
      std::memcpy(buffer, &ms, 8);
      break;
    }
  }
}

// The inverse of DateTimeToNative. The buffer must hold 4 bytes for a date or a time and 8 bytes
// otherwise.
TDateTime NativeToDateTime(TFieldType type, const void* buffer) {
  rtl::TTimeStamp ts;
  switch (type) {
    case ftDate:
      std::memcpy(&ts.Date, buffer, 4);
      // A day before the calendar's first that came in as bytes (the field
      // refuses it) reads as the day it is, which no text writes and every
      // grid and copy shows as an empty cell, instead of raising on every
      // read.
      if (ts.Date <= 0) return double(Int64(ts.Date) - rtl::DateDelta);
      ts.Time = 0;
      break;
    case ftTime:
      std::memcpy(&ts.Time, buffer, 4);
      // DateDelta is the day number of day 0 of a TDateTime, so the result is a bare fraction of a
      // day: 12:00 gives 0.5.
      ts.Date = rtl::DateDelta;
      break;
    default: {
      double ms;
      std::memcpy(&ms, buffer, 8);
      ts = rtl::MSecsToTimeStamp(ms);
      break;
    }
  }
  return rtl::TimeStampToDateTime(ts);
}

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) {
  SetDataType(type);
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

void TDateTimeField::SetDisplayFormat(StringView value) {
  if (value == fDisplayFormat) return;
  fDisplayFormat = String(value);
  PropertyChanged(false);
}

// Eight bytes hold the largest native form; dates and times use the first four.
bool TDateTimeField::GetValue(TDateTime& value) const {
  Byte buffer[8] = {};
  if (!GetData(buffer)) return false;
  value = NativeToDateTime(DataType(), buffer);
  return true;
}

// A null reads as 0, which is also a real date (30 December 1899), so ask IsNull where the
// difference counts.
TDateTime TDateTimeField::AsDateTime() const {
  TDateTime v = 0;
  GetValue(v);
  return v;
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  Byte buffer[8] = {};
  DateTimeToNative(DataType(), value, buffer);
  SetData(buffer);
}

double TDateTimeField::AsFloat() const { return AsDateTime(); }

void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

String TDateTimeField::AsString() const {
  String text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(StringView value) {
  if (value.empty()) {
    Clear();
    return;
  }
  // The type selects the parser. Text that cannot be read raises there, before anything is stored.
  switch (DataType()) {
    case ftDate: SetAsDateTime(rtl::StrToDate(value)); break;
    case ftTime: SetAsDateTime(rtl::StrToTime(value)); break;
    default: SetAsDateTime(rtl::StrToDateTime(value)); break;
  }
}

namespace {

// Whether the value is a day of the years 1..9999, one a date's text can
// write (a value that is no number is none).
bool CalendarDate(TDateTime value) {
  // Keeps huge values away from the conversion below. Written as a negation so that a NaN, for
  // which both comparisons are false, is refused too.
  if (!(value > -1.0e9 && value < 1.0e9)) return false;
  const rtl::TTimeStamp stamp = rtl::DateTimeToTimeStamp(value);
  // Day 1 is 1 January 0001, and day 3652059 is 31 December 9999.
  return stamp.Date >= 1 && stamp.Date <= 3652059;
}

}  // namespace

void TDateTimeField::GetText(String& text, bool displayText) const {
  TDateTime v = 0;
  // A day outside the calendar's years (a value no date's text can write)
  // shows as an empty cell, as a null does.
  if (!GetValue(v) || !CalendarDate(v)) {
    text.clear();
    return;
  }
  // The display format counts just for display text. A field with date and time and no display
  // format passes an empty format on, which leaves the form to FormatDateTime.
  String format;
  if (displayText && !fDisplayFormat.empty()) format = fDisplayFormat;
  else if (DataType() == ftDate) format = rtl::FormatSettings.ShortDateFormat;
  else if (DataType() == ftTime) format = rtl::FormatSettings.LongTimeFormat;
  text = rtl::FormatDateTime(format, v);
}

Variant TDateTimeField::GetAsVariantValue() const {
  TDateTime v = 0;
  if (!GetValue(v)) return Variant::Null();
  return Variant::FromDate(v);
}

void TDateTimeField::SetVarValue(const Variant& value) { SetAsDateTime(value.AsDate()); }

// ===========================================================================
// Bytes

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner) {
  SetDataType(type);
  fSize = 16;
}

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes) {}

TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes) {}

void TBinaryField::CheckTypeSize(Integer value) const {
  // The variable form keeps its length in a 16-bit word, which ends at 65535.
  const Integer limit = DataType() == ftVarBytes ? 65535 : kMaxFieldSize;
  if (value < 0 || value > limit) DatabaseError(SInvalidFieldSize, DataSet());
}

// In the variable form the first 2 bytes are the length, cut to Size() if the stored one is
// larger, and the data follows. The fixed form gives Size() bytes, padding included. A null gives
// an empty array.
TBytes TBinaryField::AsBytes() const {
  TValueBuffer buffer(DataSize());
  if (!GetData(buffer.Data())) return {};
  if (DataType() == ftVarBytes) {
    Word length;
    std::memcpy(&length, buffer.Data(), 2);
    length = Word(std::min<Integer>(length, Size()));
    return TBytes(buffer.Data() + 2, buffer.Data() + 2 + length);
  }
  return TBytes(buffer.Data(), buffer.Data() + Size());
}

// Too many bytes raise, where a text field would cut them. In the fixed form a short value is
// filled up with the zeros of the buffer: 3 bytes in a field of 16 are followed by 13 zeros.
void TBinaryField::SetAsBytes(const TBytes& value) {
  if (value.size() > size_t(Size())) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  TValueBuffer buffer(DataSize());
  if (DataType() == ftVarBytes) {
    const Word length = Word(value.size());
    std::memcpy(buffer.Data(), &length, 2);
    if (!value.empty()) std::memcpy(buffer.Data() + 2, value.data(), value.size());
  } else if (!value.empty()) {
    std::memcpy(buffer.Data(), value.data(), value.size());
  }
  SetData(buffer.Data());
}

String TBinaryField::AsString() const {
  const TBytes bytes = AsBytes();
  return AnsiBytesToString(bytes.data(), bytes.size());
}

void TBinaryField::SetAsString(StringView value) {
  SetAsBytes(AnsiTextOf(*this, value).ToBytes());
}

// Display text names the type in brackets instead of showing the bytes.
void TBinaryField::GetText(String& text, bool displayText) const {
  if (displayText) text = u"(" + FieldTypeName(DataType()) + u")";
  else text = AsString();
}

Variant TBinaryField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant::FromBytes(AsBytes());
}

// An array goes in as bytes. Another variant is taken as text and encoded, so a character the code
// page lacks raises.
void TBinaryField::SetVarValue(const Variant& value) {
  if (value.IsArray()) SetAsBytes(rtl::VarToBytes(value));
  else SetAsString(rtl::VarToStr(value));
}

// ===========================================================================
// Blobs

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

TWideMemoField::TWideMemoField(TComponent* owner) : TMemoField(owner, ftWideMemo) {}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}

// Accepts the blob types in general, because one class serves several of them; see
// DefaultFieldClass.
void TBlobField::SetFieldType(TFieldType value) {
  if (IsBlobFieldType(value)) SetDataType(value);
}

void TWideMemoField::SetFieldType(TFieldType value) {
  if (value == ftWideMemo) SetDataType(value);
}

void TBlobField::CheckTypeSize(Integer value) const {
  if (value < 0) DatabaseError(SInvalidFieldSize, DataSet());
}

// The data set makes the stream and the caller owns it. The methods below reach the content
// through here, so a data set that returns no stream makes them raise an access error.
std::unique_ptr<rtl::TStream> TBlobField::BlobStream(TBlobStreamMode mode) const {
  if (!DataSet()) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  std::unique_ptr<rtl::TStream> stream =
      DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), mode);
  if (!stream) AccessError(u"Blob");
  return stream;
}

Int64 TBlobField::BlobSize() const { return BlobStream(bmRead)->Size(); }

void TBlobField::LoadFromStream(rtl::TStream* stream) {
  std::unique_ptr<rtl::TStream> blob = BlobStream(bmWrite);
  // A count of 0 copies the whole source by the convention of the platform's streams.
  blob->CopyFrom(stream, 0);
}

void TBlobField::SaveToStream(rtl::TStream* stream) const {
  std::unique_ptr<rtl::TStream> blob = BlobStream(bmRead);
  // For an empty blob nothing is copied, and the target stays as it is.
  if (blob->Size() > 0) stream->CopyFrom(blob.get(), 0);
}

void TBlobField::LoadFromFile(StringView fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead);
  LoadFromStream(&file);
}

void TBlobField::SaveToFile(StringView fileName) const {
  rtl::TReplacingFileStream file(fileName);
  SaveToStream(&file);
  // Reached when the whole content has been written; an exception in SaveToStream skips it.
  file.Commit();
}

// Once the field has been modified, the size of its content decides; before that, the record does.
// An empty content counts as null in the first case.
bool TBlobField::IsNull() const {
  if (fModified) return BlobSize() == 0;
  return TField::IsNull();
}

// A stream opened for writing and released with nothing written leaves an empty blob.
void TBlobField::Clear() { BlobStream(bmWrite); }

TBytes TBlobField::AsBytes() const {
  std::unique_ptr<rtl::TStream> blob = BlobStream(bmRead);
  const Int64 size = blob->Size();
  // ReadBuffer takes its count as an Integer, so a larger content is refused before memory is
  // taken for it.
  if (size > std::numeric_limits<Integer>::max()) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  TBytes bytes(static_cast<size_t>(size));
  blob->SetPosition(0);
  if (size > 0) blob->ReadBuffer(bytes.data(), Integer(size));
  return bytes;
}

// The content is replaced, not added to. An empty value writes nothing and so ends like Clear.
void TBlobField::SetAsBytes(const TBytes& value) {
  std::unique_ptr<rtl::TStream> blob = BlobStream(bmWrite);
  if (!value.empty()) blob->WriteBuffer(value);
}

String TBlobField::AsString() const {
  const TBytes bytes = AsBytes();
  return AnsiBytesToString(bytes.data(), bytes.size());
}

// The text is encoded before the stream is opened, so a character that cannot be held raises while
// the old content is still in place.
void TBlobField::SetAsString(StringView value) {
  SetAsBytes(AnsiTextOf(*this, value).ToBytes());
}

// Display text is the type name in brackets, and its case tells null from content: a type named
// Memo shows as "(memo)" when null and as "(MEMO)" otherwise.
void TBlobField::GetText(String& text, bool displayText) const {
  if (!displayText) {
    text = AsString();
    return;
  }
  const String name = FieldTypeName(DataType());
  text = u"(" + (IsNull() ? rtl::LowerCase(name) : rtl::UpperCase(name)) + u")";
}

Variant TBlobField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant::FromBytes(AsBytes());
}

void TBlobField::SetVarValue(const Variant& value) {
  if (value.IsArray()) SetAsBytes(rtl::VarToBytes(value));
  else SetAsString(rtl::VarToStr(value));
}

// A wide memo has no code page to respect; the other memo types take just what the 8-bit code page
// holds.
bool TMemoField::IsValidChar(Char c) const {
  if (!TBlobField::IsValidChar(c)) return false;
  return DataType() == ftWideMemo || AnsiHolds(c);
}

// Gives text where TBlobField gives an array of bytes. A wide memo gets its own text through its
// AsString.
Variant TMemoField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsString());
}

// Two bytes make one character, and an odd last byte is dropped: 5 bytes give 2 characters.
String TWideMemoField::AsString() const {
  const TBytes bytes = AsBytes();
  String text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

// Stores the UTF-16 units unchanged, without the code page conversion of the base and without a
// byte order mark.
void TWideMemoField::SetAsString(StringView value) {
  TBytes bytes(value.size() * 2);
  if (!bytes.empty()) std::memcpy(bytes.data(), value.data(), bytes.size());
  SetAsBytes(bytes);
}

// ===========================================================================
// Object fields

TObjectField::TObjectField(TComponent* owner, TFieldType type)
    : TField(owner), fFields(std::make_unique<TFields>(nullptr, this)) {
  SetDataType(type);
}

// Frees the children before the base destructor takes this field out of its own list.
TObjectField::~TObjectField() { fFields.reset(); }

TADTField::TADTField(TComponent* owner) : TObjectField(owner, ftADT) {}

TArrayField::TArrayField(TComponent* owner) : TObjectField(owner, ftArray) { fSize = 10; }

TDataSetField::TDataSetField(TComponent* owner) : TObjectField(owner, ftDataSet) {}

TReferenceField::TReferenceField(TComponent* owner) : TDataSetField(owner) {
  // Replaces the ftDataSet that the base constructor has set.
  SetDataType(ftReference);
}

Integer TObjectField::FieldCount() const { return fFields->Count(); }

// Null when no child has a value, which also holds for a field without children.
bool TObjectField::IsNull() const {
  for (TField* child : *fFields)
    if (!child->IsNull()) return false;
  return true;
}

// One element per child in list order; a child that is an object field itself gives a nested
// array.
Variant TObjectField::GetAsVariantValue() const {
  std::vector<Variant> values;
  values.reserve(size_t(fFields->Count()));
  for (TField* child : *fFields) values.push_back(child->AsVariant());
  return Variant::FromArray(std::move(values));
}

// Assigns by position. Surplus items are ignored, and children without an item keep their value: 2
// items for 3 children leave the third alone.
void TObjectField::SetVarValue(const Variant& value) {
  const auto items = value.ArrayView();
  const size_t n = std::min(items.size(), size_t(fFields->Count()));
  for (size_t i = 0; i < n; ++i) fFields->Fields(Integer(i))->SetAsVariant(items[i]);
}

void TObjectField::GetText(String& text, bool) const {
  text = u"(" + FieldTypeName(DataType()) + u")";
}

// The same layout as ftVarBytes in TBinaryField: 2 bytes of length, then the data, with the length
// cut to Size().
TBytes TReferenceField::AsBytes() const {
  TValueBuffer buffer(DataSize());
  if (!GetData(buffer.Data())) return {};
  Word length;
  std::memcpy(&length, buffer.Data(), 2);
  length = Word(std::min<Integer>(length, Size()));
  return TBytes(buffer.Data() + 2, buffer.Data() + 2 + length);
}

void TReferenceField::SetAsBytes(const TBytes& value) {
  // The second test protects the 16-bit length below when Size() is larger than 65535.
  if (value.size() > size_t(Size()) || value.size() > 65535)
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  TValueBuffer buffer(DataSize());
  const Word length = Word(value.size());
  std::memcpy(buffer.Data(), &length, 2);
  if (!value.empty()) std::memcpy(buffer.Data() + 2, value.data(), value.size());
  SetData(buffer.Data());
}

// ===========================================================================
// Field classes by type

TFieldClass DefaultFieldClass(TFieldType type) {
  // Several types can share a class. TFieldDef::CreateField then passes the exact type to
  // SetFieldType, so an ftFixedChar field does not stay ftString.
  switch (type) {
    case ftString:
    case ftFixedChar: return TFieldClass::Of<TStringField>();
    case ftWideString:
    case ftFixedWideChar: return TFieldClass::Of<TWideStringField>();
    case ftGuid: return TFieldClass::Of<TGuidField>();
    case ftSmallint: return TFieldClass::Of<TSmallintField>();
    case ftInteger: return TFieldClass::Of<TIntegerField>();
    case ftWord: return TFieldClass::Of<TWordField>();
    case ftAutoInc: return TFieldClass::Of<TAutoIncField>();
    case ftLargeint: return TFieldClass::Of<TLargeintField>();
    case ftBoolean: return TFieldClass::Of<TBooleanField>();
    case ftFloat: return TFieldClass::Of<TFloatField>();
    case ftCurrency: return TFieldClass::Of<TCurrencyField>();
    case ftBCD: return TFieldClass::Of<TBCDField>();
    case ftDate: return TFieldClass::Of<TDateField>();
    case ftTime: return TFieldClass::Of<TTimeField>();
    case ftDateTime: return TFieldClass::Of<TDateTimeField>();
    case ftBytes: return TFieldClass::Of<TBytesField>();
    case ftVarBytes: return TFieldClass::Of<TVarBytesField>();
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return TFieldClass::Of<TBlobField>();
    case ftMemo:
    case ftOraClob: return TFieldClass::Of<TMemoField>();
    case ftWideMemo: return TFieldClass::Of<TWideMemoField>();
    case ftGraphic: return TFieldClass::Of<TGraphicField>();
    case ftADT: return TFieldClass::Of<TADTField>();
    case ftArray: return TFieldClass::Of<TArrayField>();
    case ftDataSet: return TFieldClass::Of<TDataSetField>();
    case ftReference: return TFieldClass::Of<TReferenceField>();
    // A type without a field class gives nil, which TFieldDef::CreateField reports as an unknown
    // field type.
    default: return nullptr;
  }
}

// ===========================================================================
// Unit start-up

namespace {

// Registering and unregistering both use this one list, so they cannot drift apart. A new field
// class has to be added here to be registered.
std::vector<TPersistentClass> FieldClasses() {
  return {TStringField::StaticClass(),   TWideStringField::StaticClass(), TGuidField::StaticClass(),
          TSmallintField::StaticClass(), TIntegerField::StaticClass(),    TWordField::StaticClass(),
          TAutoIncField::StaticClass(),  TLargeintField::StaticClass(),   TBooleanField::StaticClass(),
          TFloatField::StaticClass(),    TCurrencyField::StaticClass(),   TBCDField::StaticClass(),
          TDateField::StaticClass(),     TTimeField::StaticClass(),       TDateTimeField::StaticClass(),
          TBytesField::StaticClass(),    TVarBytesField::StaticClass(),   TBlobField::StaticClass(),
          TMemoField::StaticClass(),     TWideMemoField::StaticClass(),   TGraphicField::StaticClass(),
          TADTField::StaticClass(),      TArrayField::StaticClass(),      TDataSetField::StaticClass(),
          TReferenceField::StaticClass()};
}

}  // namespace

// TField is published before the classes that name it as their base.
void InitializeDbFields() {
  for (TPersistentClass cls : FieldClasses()) RegisterClass(cls);
  rtl::RegisterPublishedClass<TField, TComponent>();
  rtl::RegisterPublishedClass<TNumericField, TField>()
      .Property(u"DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat)
      .Property(u"EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
  rtl::RegisterPublishedClass<TDateTimeField, TField>().Property(
      u"DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}

// The derived classes are taken out before TField, the reverse of the order in which they were
// published.
void FinalizeDbFields() {
  rtl::UnregisterPublishedClass(typeid(TDateTimeField));
  rtl::UnregisterPublishedClass(typeid(TNumericField));
  rtl::UnregisterPublishedClass(typeid(TField));
  for (TPersistentClass cls : FieldClasses()) UnRegisterClass(cls);
}

// ===========================================================================
// TFieldList

TField* TFieldList::Fields(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(SFieldIndexError);
  return fList[size_t(index)];
}

Integer TFieldList::IndexOf(const TField* field) const {
  const auto it = std::find(fList.begin(), fList.end(), field);
  return it == fList.end() ? -1 : Integer(it - fList.begin());
}

// Compares full names such as "Address.City", while TFields::FindField compares plain names within
// one level. The first match wins.
TField* TFieldList::FindField(StringView fullName) const {
  for (TField* f : fList)
    if (SameFieldName(f->FullName(), fullName)) return f;
  return nullptr;
}

// For a name that must exist; use FindField where a missing one is no error.
TField* TFieldList::FieldByName(StringView fullName) const {
  TField* f = FindField(fullName);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {fullName});
  return f;
}

// ===========================================================================
// TFields

TFields::TFields(TDataSet* dataSet, TObjectField* parent) : fDataSet(dataSet), fParent(parent) {}

TFields::~TFields() {
  fDataSet = nullptr;  // no notifications while going
  Clear();
}

TField* TFields::Fields(Integer index) const {
  if (index < 0 || index >= Count()) DatabaseError(SFieldIndexError, fDataSet);
  return fList[size_t(index)];
}

Integer TFields::IndexOf(const TField* field) const {
  const auto it = std::find(fList.begin(), fList.end(), field);
  return it == fList.end() ? -1 : Integer(it - fList.begin());
}

TField* TFields::FindField(StringView name) const {
  for (TField* f : fList)
    if (SameFieldName(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TFields::FieldByName(StringView name) const {
  TField* f = FindField(name);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {name}, fDataSet);
  return f;
}

// Gives the first field with the number, or nullptr.
TField* TFields::FieldByNumber(Integer fieldNo) const {
  for (TField* f : fList)
    if (f->FieldNo() == fieldNo) return f;
  return nullptr;
}

// Collects the life cycles that occur among the fields; an empty list gives an empty set.
TFieldLifeCycles TFields::LifeCycles() const {
  TFieldLifeCycles result;
  for (TField* f : fList) result.Include(f->LifeCycle());
  return result;
}

void TFields::Clear() {
  while (!fList.empty()) {
    TField* f = fList.back();
    // The field leaves the list and loses both pointers before it is freed. Its destructor then
    // neither closes the data set nor calls Remove on the list being emptied.
    fList.pop_back();
    f->fFields = nullptr;
    f->fDataSet = nullptr;
    rtl::FreeObject(f);
  }
  // One event for the whole list instead of one for each field.
  Changed();
}

// Raises for the first unknown name in a list separated by semicolons. Names are trimmed and empty
// parts skipped, so "ID; ;Name" checks ID and Name.
void TFields::CheckFieldNames(StringView names) const {
  size_t pos = 0;
  while (pos <= names.size()) {
    size_t end = names.find(u';', pos);
    if (end == StringView::npos) end = names.size();
    const String name = rtl::Trim(names.substr(pos, end - pos));
    if (!name.empty()) FieldByName(name);
    // Steps over the semicolon. After the last name this gives size + 1, which ends the loop: for
    // "ID", end is 2 and pos becomes 3.
    pos = end + 1;
  }
}

// The list owns the field from here on, as Clear frees it. Duplicate names are not looked for;
// SetDataSet and SetParentField do so before they call this.
void TFields::Add(TField* field) {
  fList.push_back(field);
  field->fFields = this;
  Changed();
}

// Takes the field out without freeing it, and ignores one that is not in the list. The field's
// data set pointer stays as it is; changing it is up to the caller.
void TFields::Remove(TField* field) {
  const auto it = std::find(fList.begin(), fList.end(), field);
  if (it == fList.end()) return;
  fList.erase(it);
  field->fFields = nullptr;
  Changed();
}

// The index is the position after the move. Moving A to 2 in A, B, C first leaves B, C and then
// gives B, C, A. An index outside the list is clamped, so 99 means the end. A move to the same
// place sends no event.
void TFields::Move(TField* field, Integer index) {
  const Integer from = IndexOf(field);
  if (from < 0) return;
  index = std::clamp<Integer>(index, 0, Count() - 1);
  if (from == index) return;
  fList.erase(fList.begin() + from);
  fList.insert(fList.begin() + index, field);
  Changed();
}

// The list of an object field is made without a data set and asks its parent at the time of the
// call, so it follows the parent to another data set. A data set being destroyed gets no event.
void TFields::Changed() {
  TDataSet* ds = fParent ? fParent->DataSet() : fDataSet;
  if (ds && !ds->InDestruction()) ds->DataEvent(deFieldListChange, 0);
}

}  // namespace vcl
