// Typed values and value lists.
//
// A value (`IZtValue`) is a small counted object holding one datum of one of
// eight kinds (`TZtValueType`). Every value answers every typed read and
// write by fixed conversion rules (uValue.cpp has the tables), compares
// itself with another value, knows and restores its default, clones itself
// and persists to a byte stream, to the current element of an XML tree and
// to a data-tree node. Every write is announced to the value's listeners.
//
// A value list (`IZtValueList`) keeps values in order, optionally sorted by
// the values' own comparison with a policy for equal values; it listens to
// its members so that a sorted list stays sorted when a member is written.
// The list kind of value holds a value list, so lists nest.
//
// Listeners are held through weak references that notice the end of their
// target: a listener that is gone is never called. A listener must therefore
// be an object that offers weak references (`TZtWeakReferencedObject`);
// registering any other object is refused with an assertion failure.
//
// Values, lists and their listeners are used by one thread at a time.
#pragma once

#include <memory>
#include <mutex>

#include "base/lib/Core/uDataTree.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uZtObjects.h"

namespace rtl {
class TStream;
class TStrings;
}  // namespace rtl

namespace zt {

class TZtXMLTree;

// The kinds, in their stored order (one byte).
enum TZtValueType : Byte {
  valInteger = 0,
  valFloat = 1,
  valBoolean = 2,
  valString = 3,
  valGUID = 4,
  valTextData = 5,
  valBinaryData = 6,
  valList = 7,
};
inline constexpr Integer ZtValueTypeCount = 8;

inline constexpr char16_t SZtDuplicateValue[] = u"Duplicitná hodnota \"%s\" v zozname";

struct IZtValue;
struct IZtValueList;

// ---------------------------------------------------------------------------
// Weak references

class TZtWeakReferencedObject;

// The link between an object and the weak references to it. The object cuts
// it when its last reference goes (or when it is freed directly); from then
// on every query through the link fails.
class TZtWeakLink {
 public:
  explicit TZtWeakLink(TZtWeakReferencedObject* target) : fTarget(target) {}
  TZtWeakLink(const TZtWeakLink&) = delete;
  TZtWeakLink& operator=(const TZtWeakLink&) = delete;

  // The target's interface `iid`, counted into `obj`; False when the target
  // is gone (or being destroyed) or does not answer for it.
  bool Query(const TGUID& iid, void** obj);
  bool Alive();
  // Called by the target only.
  void Cut();

 private:
  std::mutex fLock;
  TZtWeakReferencedObject* fTarget;
};

// Offered by objects that weak references may point at.
struct IZtWeakReferenced : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3B0F7C52-9E41-4D8A-A6F3-58C1D2E7B904}");
  virtual std::shared_ptr<TZtWeakLink> GetWeakLink() = 0;
};

// The base of objects that weak references may point at (value listeners).
class TZtWeakReferencedObject : public TZtInterfacedObject, public virtual IZtWeakReferenced {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtWeakReferenced)
  TZtWeakReferencedObject() : fWeakLink(std::make_shared<TZtWeakLink>(this)) {}
  ~TZtWeakReferencedObject() override;
  void BeforeDestruction() override;

  std::shared_ptr<TZtWeakLink> GetWeakLink() override { return fWeakLink; }

 private:
  friend class TZtWeakLink;
  // Adds a reference unless the count has already dropped to 0.
  bool TryAddRef();

  std::shared_ptr<TZtWeakLink> fWeakLink;
};

// A reference that does not keep its target alive.
struct IZtWeakRef : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9560373F-8FF5-48DE-95C9-86D581292D69}");
  // A counted reference to the target; nil when none is set or it is gone.
  virtual IPtr<IInterface> Obj() = 0;
  // Points at `value` without counting it; nil clears. A target that offers
  // no weak references is an assertion failure.
  virtual void SetObj(IInterface* value) = 0;
};

// Answers for itself only (a query must keep to one object, whose count it
// takes); the target's interfaces are asked of `Obj()`.
class TZtWeakRef : public TInterfacedObject, public virtual IZtWeakRef {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtWeakRef)
  explicit TZtWeakRef(IInterface* obj) { SetObj(obj); }

  IPtr<IInterface> Obj() override;
  void SetObj(IInterface* value) override;
  // True while a target is set and alive.
  bool Alive() const { return fLink && fLink->Alive(); }

 private:
  std::shared_ptr<TZtWeakLink> fLink;
};

// ---------------------------------------------------------------------------
// Events and listeners

struct IZtValueEvent : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CCAE3B90-C943-4DF9-A290-AD4689D8A5A9}");
  virtual IPtr<IZtValue> Value() = 0;
  // 1: the value was written (the only code sent).
  virtual Integer Code() = 0;
};

class TZtValueEvent : public TInterfacedObject, public virtual IZtValueEvent {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtValueEvent)
  // No value is an assertion failure.
  TZtValueEvent(IZtValue* value, Integer code);
  IPtr<IZtValue> Value() override { return fValue; }
  Integer Code() override { return fCode; }

 private:
  IPtr<IZtValue> fValue;
  Integer fCode;
};

inline constexpr Integer ZtValueChangedCode = 1;

struct IZtValueEventListener : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9D035C77-4335-4DD5-B557-AE013A932D2E}");
  virtual void Receive(IZtValueEvent* event) = 0;
};

// ---------------------------------------------------------------------------
// Values

struct IZtValue : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{886101ED-3F53-405D-88B7-7A79D4FEC256}");

  virtual TZtValueType DataType() = 0;
  virtual Integer AsInteger() = 0;
  virtual double AsFloat() = 0;
  virtual bool AsBoolean() = 0;
  virtual String AsString() = 0;
  virtual TGUID AsGUID() = 0;
  virtual IPtr<IZtValueList> AsList() = 0;
  virtual TBytes AsBytes() = 0;
  // Each write stores the converted datum and then tells the listeners,
  // also when the datum did not change.
  virtual void SetAsInteger(Integer value) = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual void SetAsString(StringView value) = 0;
  virtual void SetAsGUID(const TGUID& value) = 0;
  virtual void SetAsList(IZtValueList* value) = 0;
  virtual void SetAsBytes(const TBytes& value) = 0;
  // Negative, 0 or positive; nil is an assertion failure.
  virtual Integer CompareWith(IZtValue* item) = 0;
  // The kind's default, without telling the listeners.
  virtual void ResetToDefaultValue() = 0;
  virtual bool HasDefaultValue() = 0;
  // The same kind and datum; no listeners.
  virtual IPtr<IZtValue> Clone() = 0;
  // The stream forms: the datum alone from the stream's position (nil is an
  // assertion failure). Loading takes the rest of the stream for texts and
  // byte arrays, and does not tell the listeners.
  virtual void LoadFromStream(rtl::TStream* stream) = 0;
  virtual void SaveToStream(rtl::TStream* stream) = 0;
  // The XML form on the tree's current element: its text (byte arrays as
  // upper-case hexadecimal), or child "Item" elements for the list kind.
  virtual void LoadFromXML(TZtXMLTree* tree) = 0;
  virtual void SaveToXML(TZtXMLTree* tree) = 0;
  // The data-tree form: the node's text, its data for byte arrays, child
  // "Value" nodes for the list kind (nil is an assertion failure).
  virtual void LoadFromTree(IZtDataTreeNode* data) = 0;
  virtual void SaveToTree(IZtDataTreeNode* data) = 0;
  // A listener added twice is told twice; nil is an assertion failure.
  virtual void AddListener(IZtValueEventListener* listener) = 0;
  // Removes every entry of that listener.
  virtual void RemoveListener(IZtValueEventListener* listener) = 0;
};

// The classes of the kinds live in their own namespace: the data tree's
// value record (uDataTree.h) already bears the name TZtBinaryValue in zt.
// Code reaches values through IZtValue and ZtNewValue.
namespace values {

// The base of the kinds: the listeners and the default text forms.
class TZtAbstractValue : public TInterfacedObject, public virtual IZtValue {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtValue)

  void LoadFromXML(TZtXMLTree* tree) override;
  void SaveToXML(TZtXMLTree* tree) override;
  void LoadFromTree(IZtDataTreeNode* data) override;
  void SaveToTree(IZtDataTreeNode* data) override;
  void AddListener(IZtValueEventListener* listener) override;
  void RemoveListener(IZtValueEventListener* listener) override;

 protected:
  void NotifyListeners(Integer code);
  void Changed() { NotifyListeners(ZtValueChangedCode); }
  // A one-member list holding a new value of `kind` written from this one.
  IPtr<IZtValueList> SingleMemberList(TZtValueType kind);

 private:
  std::vector<IPtr<TZtWeakRef>> fListeners;
};

class TZtIntegerValue : public TZtAbstractValue {
 public:
  TZtValueType DataType() override { return valInteger; }
  Integer AsInteger() override { return fValue; }
  double AsFloat() override { return fValue; }
  bool AsBoolean() override { return fValue != 0; }
  String AsString() override;
  TGUID AsGUID() override { return TGUID(); }
  IPtr<IZtValueList> AsList() override { return SingleMemberList(valInteger); }
  TBytes AsBytes() override { return {}; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue = 0; }
  bool HasDefaultValue() override { return fValue == 0; }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 private:
  Integer fValue = 0;
};

class TZtFloatValue : public TZtAbstractValue {
 public:
  TZtValueType DataType() override { return valFloat; }
  Integer AsInteger() override;
  double AsFloat() override { return fValue; }
  bool AsBoolean() override;
  String AsString() override;
  TGUID AsGUID() override { return TGUID(); }
  IPtr<IZtValueList> AsList() override { return SingleMemberList(valFloat); }
  TBytes AsBytes() override { return {}; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue = 0; }
  bool HasDefaultValue() override { return fValue == 0.0; }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 private:
  double fValue = 0;
};

class TZtBooleanValue : public TZtAbstractValue {
 public:
  TZtValueType DataType() override { return valBoolean; }
  Integer AsInteger() override { return fValue ? 1 : 0; }
  double AsFloat() override { return fValue ? 1.0 : 0.0; }
  bool AsBoolean() override { return fValue; }
  String AsString() override;
  TGUID AsGUID() override { return TGUID(); }
  IPtr<IZtValueList> AsList() override { return SingleMemberList(valBoolean); }
  TBytes AsBytes() override { return {}; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue = false; }
  bool HasDefaultValue() override { return !fValue; }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 private:
  bool fValue = false;
};

// Both text kinds (valString and valTextData); the kind is fixed at creation.
class TZtStringValue : public TZtAbstractValue {
 public:
  // A kind other than the two text kinds is an assertion failure.
  explicit TZtStringValue(TZtValueType dataType);
  TZtValueType DataType() override { return fDataType; }
  Integer AsInteger() override;
  double AsFloat() override;
  bool AsBoolean() override;
  String AsString() override { return fValue; }
  TGUID AsGUID() override;
  IPtr<IZtValueList> AsList() override { return SingleMemberList(fDataType); }
  TBytes AsBytes() override { return {}; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue.clear(); }
  bool HasDefaultValue() override { return fValue.empty(); }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 private:
  TZtValueType fDataType;
  String fValue;
};

class TZtGUIDValue : public TZtAbstractValue {
 public:
  TZtValueType DataType() override { return valGUID; }
  Integer AsInteger() override { return 0; }
  double AsFloat() override { return 0; }
  bool AsBoolean() override { return !fValue.IsNull(); }
  String AsString() override;
  TGUID AsGUID() override { return fValue; }
  IPtr<IZtValueList> AsList() override { return SingleMemberList(valGUID); }
  TBytes AsBytes() override { return {}; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue = TGUID(); }
  bool HasDefaultValue() override { return fValue.IsNull(); }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 private:
  TGUID fValue;
};

// Bytes; reads as the empty text, and writes its bytes as hexadecimal text
// in the XML form and as the node's data in the tree form.
class TZtBinaryValue : public TZtAbstractValue {
 public:
  TZtValueType DataType() override { return valBinaryData; }
  Integer AsInteger() override { return 0; }
  double AsFloat() override { return 0; }
  bool AsBoolean() override { return false; }
  String AsString() override { return String(); }
  TGUID AsGUID() override { return TGUID(); }
  IPtr<IZtValueList> AsList() override { return SingleMemberList(valBinaryData); }
  TBytes AsBytes() override { return fValue; }
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override { fValue.clear(); }
  bool HasDefaultValue() override { return fValue.empty(); }
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  // Upper-case hexadecimal text; loading text that is not hexadecimal
  // raises ZRLBuffer::EHexadecimalConversion and keeps the bytes.
  void LoadFromXML(TZtXMLTree* tree) override;
  void SaveToXML(TZtXMLTree* tree) override;
  void LoadFromTree(IZtDataTreeNode* data) override;
  void SaveToTree(IZtDataTreeNode* data) override;

 private:
  TBytes fValue;
};

// Holds a value list (always one); reads of the other kinds go to its first
// member. Reading AsList gives the held list itself, writing stores the
// given list itself.
class TZtListValue : public TZtAbstractValue {
 public:
  TZtListValue();
  TZtValueType DataType() override { return valList; }
  Integer AsInteger() override;
  double AsFloat() override;
  bool AsBoolean() override;
  String AsString() override;
  TGUID AsGUID() override;
  IPtr<IZtValueList> AsList() override { return fValue; }
  TBytes AsBytes() override;
  void SetAsInteger(Integer value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  // Nil clears the held list instead.
  void SetAsList(IZtValueList* value) override;
  void SetAsBytes(const TBytes& value) override;
  Integer CompareWith(IZtValue* item) override;
  void ResetToDefaultValue() override;
  bool HasDefaultValue() override;
  IPtr<IZtValue> Clone() override;
  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;
  void LoadFromXML(TZtXMLTree* tree) override;
  void SaveToXML(TZtXMLTree* tree) override;
  void LoadFromTree(IZtDataTreeNode* data) override;
  void SaveToTree(IZtDataTreeNode* data) override;

 private:
  // The first member, or nil for an empty list.
  IPtr<IZtValue> First();
  // Clears the list and adds one member of `kind`, returned for writing.
  IPtr<IZtValue> ReplaceBy(TZtValueType kind);

  IPtr<IZtValueList> fValue;
};

}  // namespace values

// ---------------------------------------------------------------------------
// Value lists

struct IZtValueList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A60A4DAF-17BA-433E-8343-7068233F3D57}");

  virtual Integer Count() = 0;
  // Indexes outside the members raise EArgumentOutOfRangeException.
  virtual IPtr<IZtValue> GetItem(Integer index) = 0;
  virtual bool Sorted() = 0;
  virtual TDuplicates Duplicates() = 0;
  // Replaces the member in place: the order of a sorted list is not checked
  // and no listening changes.
  virtual void SetItem(Integer index, IZtValue* value) = 0;
  // Switching on sorts the members.
  virtual void SetSorted(bool value) = 0;
  // Applies to later additions only.
  virtual void SetDuplicates(TDuplicates value) = 0;

  // Adding: appended, or put in order by a sorted list, which treats a value
  // equal to a member by its duplicates policy (dupAccept: before the equal
  // ones; dupError: raises Exception "Duplicitná hodnota ..."; dupIgnore:
  // dropped, not listened to). Nil is an assertion failure.
  virtual IPtr<IZtValue> Add(TZtValueType dataType) = 0;
  virtual void Add(IZtValue* item) = 0;
  virtual void Add(Integer value) = 0;
  virtual void Add(double value) = 0;
  virtual void Add(bool value) = 0;
  virtual void Add(StringView value) = 0;
  void Add(const Char* value) { Add(StringView(value)); }
  virtual void Add(const TGUID& value) = 0;
  virtual void Add(IZtValueList* value) = 0;
  // Inserting at 0 .. Count; on a sorted list an assertion failure.
  virtual IPtr<IZtValue> Insert(TZtValueType dataType, Integer index) = 0;
  virtual void Insert(IZtValue* item, Integer index) = 0;
  virtual void Insert(Integer value, Integer index) = 0;
  virtual void Insert(double value, Integer index) = 0;
  virtual void Insert(bool value, Integer index) = 0;
  virtual void Insert(StringView value, Integer index) = 0;
  void Insert(const Char* value, Integer index) { Insert(StringView(value), index); }
  virtual void Insert(const TGUID& value, Integer index) = 0;
  virtual void Insert(IZtValueList* value, Integer index) = 0;
  // The removed member, no longer listened to.
  virtual IPtr<IZtValue> Remove(Integer index) = 0;
  virtual void Clear() = 0;
  virtual void Sort() = 0;
  // -1 for nil or when nothing compares equal; an unsorted list compares
  // with `value`'s own comparison.
  virtual Integer IndexOf(IZtValue* value) = 0;
  // On a list in comparer order: the lowest index of an equal member, or
  // the position where `value` would go.
  virtual Integer BinarySearch(IZtValue* value, bool& found) = 0;
  // On a sorted list an assertion failure.
  virtual void Exchange(Integer index1, Integer index2) = 0;
  // Clears, then adds one text value per line (nil: stays empty). Loaded
  // members are complete before they are added, so a sorted list orders
  // them and applies its duplicates policy to them.
  virtual void LoadFromStrings(rtl::TStrings* strings) = 0;
  // Appends each member's text as a line (nil: nothing).
  virtual void SaveToStrings(rtl::TStrings* strings) = 0;
  // Child elements "Item" with the attribute "type" under the current
  // element; the cursor is kept.
  virtual void LoadFromXML(TZtXMLTree* tree) = 0;
  virtual void SaveToXML(TZtXMLTree* tree) = 0;
  // Child nodes "Value" with the attribute "type". Loading adds to the
  // members already there (nil clears); saving replaces the node's children.
  virtual void LoadFromTree(IZtDataTreeNode* data) = 0;
  virtual void SaveToTree(IZtDataTreeNode* data) = 0;
  // A deep copy, unsorted and dupIgnore.
  virtual IPtr<IZtValueList> Clone() = 0;
  // Clears, then adds clones of `list`'s members under this list's own
  // order and duplicates policy (nil: stays empty).
  virtual void Assign(IZtValueList* list) = 0;
  virtual String AsString(StringView delimiter) = 0;
};

class TZtValueList : public TZtWeakReferencedObject,
                     public virtual IZtValueList,
                     public virtual IZtValueEventListener {
 public:
  using inherited = TZtWeakReferencedObject;
  ZT_INTERFACE_TABLE(inherited, IZtValueList, IZtValueEventListener)
  using IZtValueList::Add;
  using IZtValueList::Insert;

  // The members: the framework's list, which finds members by identity.
  using IZtValueItems = IZtList<IPtr<IZtValue>>;
  // The value comparer: Left's CompareWith of Right.
  static IPtr<IComparer<IPtr<IZtValue>>> NewComparer();

  TZtValueList();

  Integer Count() override;
  IPtr<IZtValue> GetItem(Integer index) override;
  bool Sorted() override { return fSorted; }
  TDuplicates Duplicates() override { return fDuplicates; }
  void SetItem(Integer index, IZtValue* value) override;
  void SetSorted(bool value) override;
  void SetDuplicates(TDuplicates value) override { fDuplicates = value; }
  IPtr<IZtValue> Add(TZtValueType dataType) override;
  void Add(IZtValue* item) override;
  void Add(Integer value) override;
  void Add(double value) override;
  void Add(bool value) override;
  void Add(StringView value) override;
  void Add(const TGUID& value) override;
  void Add(IZtValueList* value) override;
  IPtr<IZtValue> Insert(TZtValueType dataType, Integer index) override;
  void Insert(IZtValue* item, Integer index) override;
  void Insert(Integer value, Integer index) override;
  void Insert(double value, Integer index) override;
  void Insert(bool value, Integer index) override;
  void Insert(StringView value, Integer index) override;
  void Insert(const TGUID& value, Integer index) override;
  void Insert(IZtValueList* value, Integer index) override;
  IPtr<IZtValue> Remove(Integer index) override;
  void Clear() override;
  void Sort() override;
  Integer IndexOf(IZtValue* value) override;
  Integer BinarySearch(IZtValue* value, bool& found) override;
  void Exchange(Integer index1, Integer index2) override;
  void LoadFromStrings(rtl::TStrings* strings) override;
  void SaveToStrings(rtl::TStrings* strings) override;
  void LoadFromXML(TZtXMLTree* tree) override;
  void SaveToXML(TZtXMLTree* tree) override;
  void LoadFromTree(IZtDataTreeNode* data) override;
  void SaveToTree(IZtDataTreeNode* data) override;
  IPtr<IZtValueList> Clone() override;
  void Assign(IZtValueList* list) override;
  String AsString(StringView delimiter) override;

  // A written member of a sorted list moves back into order; when it now
  // equals another member, the duplicates policy decides: dupAccept puts it
  // before the equal ones, dupIgnore drops it from the list, dupError drops
  // it and raises the duplicate error (to the writer).
  void Receive(IZtValueEvent* event) override;

 private:
  void InsertChecked(IZtValue* item, Integer index);
  void Listen(IZtValue* item);
  void Unlisten(IZtValue* item);

  IPtr<IZtValueItems> fItems;
  IPtr<IComparer<IPtr<IZtValue>>> fComparer;
  bool fSorted = false;
  TDuplicates fDuplicates = dupIgnore;
};

// ---------------------------------------------------------------------------
// Routines

// A new value of the kind holding its default; an ordinal outside the kinds
// is an assertion failure.
IPtr<IZtValue> ZtNewValue(TZtValueType dataType);
// A value of the matching kind written with `value` (the list overload holds
// the given list itself).
IPtr<IZtValue> ZtValueOf(Integer value);
IPtr<IZtValue> ZtValueOf(double value);
IPtr<IZtValue> ZtValueOf(bool value);
IPtr<IZtValue> ZtValueOf(StringView value);
IPtr<IZtValue> ZtValueOf(const Char* value);
IPtr<IZtValue> ZtValueOf(const TGUID& value);
IPtr<IZtValue> ZtValueOf(IZtValueList* value);
// "Integer", "Float", "Boolean", "String", "GUID", "TextData", "BinaryData",
// "List".
String ZtValueTypeToStr(TZtValueType dataType);
// The kind named, ignoring case; an unknown name is an assertion failure.
TZtValueType ZtStrToValueType(StringView text);
IPtr<IZtWeakRef> ZtNewWeakRef(IZtValueEventListener* listener);
// A new empty list, not sorted, dupIgnore.
IPtr<IZtValueList> ZtNewValueList();

}  // namespace zt
