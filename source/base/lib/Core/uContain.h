// Keyed bucket containers.
//
// A bucket (`TZtBucket`) carries one tagged value (`TZtVarRec`, eighteen
// kinds), reads it through typed readers, has a string key (by default the
// value as text) and knows the container that owns it. A bucket copies what
// it is given of floats, short strings, currency, variants and counted
// strings and owns those copies; texts behind plain pointers, objects,
// classes, interfaces and 64-bit integers are referred to only and must
// outlive the bucket.
//
// Containers are told when a bucket joins or leaves them. The one concrete
// container, `TZtBasicCollection`, is an ordered list of buckets with
// look-up and sorting by key; it owns and frees its buckets. A bucket added
// to another collection moves there; a listed bucket freed directly leaves
// its collection.
//
// A typed reader given a kind it does not accept raises ZtError 1001
// "BucketConvert" (esFatal). Plain objects on one thread; no locks.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlGenerics.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/classes/ClassesPersistent.h"

namespace zt {

class TZtContainer;

// The kinds of a tagged value, by their payload member.
enum TZtVarKind : Byte {
  vtInteger = 0, vtBoolean, vtChar, vtExtended, vtString, vtPointer, vtPChar, vtObject, vtClass,
  vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant, vtInterface, vtWideString, vtInt64,
  vtUnicodeString
};

// One tagged value: the kind and its payload. Pointer kinds refer to the
// caller's data; the constructors below fill the right member.
struct TZtVarRec {
  union {
    Integer VInteger;
    bool VBoolean;
    char VChar;
    const double* VExtended;
    const unsigned char* VString;  // a short string: length byte, then up to 255 characters
    void* VPointer;
    const char* VPChar;
    TObject* VObject;
    vcl::TPersistentClass VClass;
    Char VWideChar;
    const Char* VPWideChar;
    const AnsiString* VAnsiString;
    const Int64* VCurrency;  // the currency value scaled by 10000
    const Variant* VVariant;
    IInterface* VInterface;
    const String* VWideString;
    const Int64* VInt64;
    const String* VUnicodeString;
  };
  TZtVarKind VType = vtInteger;

  TZtVarRec() : VInt64(nullptr) {}
  static TZtVarRec OfInteger(Integer v);
  static TZtVarRec OfBoolean(bool v);
  static TZtVarRec OfChar(char v);
  static TZtVarRec OfExtended(const double* v);
  static TZtVarRec OfShortString(const unsigned char* v);
  static TZtVarRec OfPointer(void* v);
  static TZtVarRec OfPChar(const char* v);
  static TZtVarRec OfObject(TObject* v);
  static TZtVarRec OfClass(vcl::TPersistentClass v);
  static TZtVarRec OfWideChar(Char v);
  static TZtVarRec OfPWideChar(const Char* v);
  static TZtVarRec OfAnsiString(const AnsiString* v);
  static TZtVarRec OfCurrency(const Int64* scaled);
  static TZtVarRec OfVariant(const Variant* v);
  static TZtVarRec OfInterface(IInterface* v);
  static TZtVarRec OfWideString(const String* v);
  static TZtVarRec OfInt64(const Int64* v);
  static TZtVarRec OfUnicodeString(const String* v);
};

enum TZtBucketEventType : Byte { beInsert, beRemove, beChangeData, beChangeState };

using TZtBucketNotifyEvent = TMethod<void(TObject* sender, Integer eventCode)>;

inline constexpr char16_t SZtBucketConvert[] = u"BucketConvert";
inline constexpr char16_t SZtBucketConvertPointer[] =
    u"BucketConvert not possible to have pointers coded as variant integer";
inline constexpr char16_t SZtBucketKeyComparerDirect[] =
    u"TZtBasicCollection.TZtBucketKeyComparer cannot be created directly";
inline constexpr Integer ZtErrBucketConvert = 1001;

class TZtBucket : public TObject {
 public:
  // Copies the value, then takes its own copy of what it owns by kind.
  explicit TZtBucket(const TZtVarRec& data);
  // The key is not used here (the key is the value).
  TZtBucket(StringView key, const TZtVarRec& data) : TZtBucket(data) {}
  // Leaves its owner (beRemove), then frees what it owns.
  ~TZtBucket() override;
  TZtBucket(const TZtBucket&) = delete;
  TZtBucket& operator=(const TZtBucket&) = delete;

  const TZtVarRec& Data() const { return fData; }
  Byte DataType() const { return Byte(fData.VType); }
  TZtContainer* Owner() const { return fOwner; }
  // Another owner: beRemove to the old one, beInsert to the new one.
  virtual void SetOwner(TZtContainer* value);
  const TZtBucketNotifyEvent& OnNotify() const { return fOnNotify; }
  void SetOnNotify(const TZtBucketNotifyEvent& value) { fOnNotify = value; }

  // --- typed readers -------------------------------------------------------
  virtual Integer AsInteger() const;
  virtual bool AsBoolean() const;
  virtual char AsChar() const;
  virtual double AsExtended() const;
  virtual String AsString() const;
  virtual void* AsPointer() const;
  virtual const void* AsPChar() const;
  virtual TObject* AsObject() const;
  virtual vcl::TPersistentClass AsClass() const;
  virtual Char AsWideChar() const;
  virtual String AsWideString() const;
  virtual Currency AsCurrency() const;
  virtual Variant AsVariant() const;
  virtual IPtr<IInterface> AsInterface() const;
  // The value as text; the base bucket's key cannot be set.
  virtual String Key() const { return AsString(); }
  virtual void SetKey(StringView value) {}

  // A new bucket of the same class on this bucket's value (owned copies are
  // copied again); no owner, no OnNotify.
  virtual TZtBucket* Clone() const;
  // Calls OnNotify; nothing here calls it.
  virtual void Notify(TObject* sender, Integer eventCode);
  // Tells the owner of the event.
  void NotifyContainer(TZtBucketEventType event);

 protected:
  // The virtual constructor of Clone: a new bucket of this class.
  virtual TZtBucket* NewInstance(const TZtVarRec& data) const { return new TZtBucket(data); }

 private:
  friend class TZtContainer;
  [[noreturn]] static void ConvertError();

  TZtVarRec fData;
  TZtContainer* fOwner = nullptr;
  TZtBucketNotifyEvent fOnNotify;
  // The owned copies behind the payload.
  double fExtended = 0;
  std::unique_ptr<unsigned char[]> fShortString;
  Int64 fCurrency = 0;
  std::unique_ptr<Variant> fVariant;
  std::unique_ptr<AnsiString> fAnsiString;
  std::unique_ptr<String> fString;
};

// A new bucket of class B on the first value (further values are not used).
template <class B = TZtBucket>
B* ZtCreateBucket(std::initializer_list<TZtVarRec> values) {
  return new B(*values.begin());
}

using TZtContainerNotifyEvent = TMethod<void(TZtBucket* bucket, TZtBucketEventType event)>;

class TZtContainer : public TObject {
 public:
  TZtContainer() : fBucketOwner(this) {}

  Integer Count() const { return GetCount(); }
  bool IsEmpty() const { return Count() < 1; }
  virtual Integer GetCount() const = 0;
  virtual TZtBucket* GetBucket(Integer index) const = 0;
  // OnBucketNotify first; then beInsert makes the bucket's owner this
  // container's bucket owner, beRemove clears it.
  virtual void BucketNotify(TZtBucket* bucket, TZtBucketEventType event);
  const TZtContainerNotifyEvent& OnBucketNotify() const { return fOnBucketNotify; }
  virtual void SetOnBucketNotify(const TZtContainerNotifyEvent& value) { fOnBucketNotify = value; }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(const TNotifyEvent& value) { fOnChange = value; }
  Integer Tag() const { return fTag; }
  void SetTag(Integer value) { fTag = value; }
  // OnChange.
  virtual void Changed();
  virtual void Clear() = 0;
  virtual void ImportContainer(TZtContainer* container) = 0;
  // Not implemented here.
  virtual Integer IndexOf(TZtBucket* data) const;

 protected:
  // Clears the bucket's owner directly, then frees it (nobody is told).
  void FreeBucket(TZtBucket* bucket);
  static void SetBucketOwner(TZtBucket* bucket, TZtContainer* owner) { bucket->fOwner = owner; }
  TZtContainer* BucketOwner() const { return fBucketOwner; }

 private:
  TZtContainerNotifyEvent fOnBucketNotify;
  TNotifyEvent fOnChange;
  Integer fTag = 0;
  TZtContainer* fBucketOwner;
};

class TZtCollection : public TZtContainer {
 public:
  virtual TZtCollection* Clone() const = 0;
  virtual Integer Add(TZtBucket* data) = 0;
  virtual void Delete(Integer index) = 0;
  virtual void Exchange(Integer index1, Integer index2) = 0;
  virtual TZtBucket* First() const = 0;
  virtual TZtBucket* Last() const = 0;
  virtual void Insert(Integer index, TZtBucket* data) = 0;
  virtual void Move(Integer curIndex, Integer newIndex) = 0;
  virtual TZtBucket* ItemByKey(StringView key) const = 0;
  virtual void Pack() = 0;
  virtual Integer Remove(TZtBucket* data) = 0;
};

class TZtBasicCollection : public TZtCollection {
 public:
  // Compares two buckets' keys under the user's locale, case-sensitively.
  class TZtBucketKeyComparer : public TInterfacedObject, public virtual IComparer<TZtBucket*> {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IComparer<TZtBucket*>)
    static IPtr<IComparer<TZtBucket*>> New();
    // Always raises: comparers come from New only.
    TZtBucketKeyComparer();
    Integer Compare(TZtBucket* const& left, TZtBucket* const& right) override;

   private:
    struct TToken {};
    explicit TZtBucketKeyComparer(TToken) {}
  };

  TZtBasicCollection() = default;
  // Clear (every bucket freed, the last first).
  ~TZtBasicCollection() override;

  Integer GetCount() const override { return Integer(fItems.size()); }
  // EListError for an index outside the list.
  TZtBucket* GetBucket(Integer index) const override;
  // The inherited step, then a removed bucket leaves the list (not freed,
  // no OnChange).
  void BucketNotify(TZtBucket* bucket, TZtBucketEventType event) override;
  void Clear() override;
  // Adds a clone of every bucket of `container`.
  void ImportContainer(TZtContainer* container) override;
  Integer IndexOf(TZtBucket* data) const override;

  // A new TZtBasicCollection with clones of the buckets, in order.
  TZtCollection* Clone() const override;
  Integer Add(TZtBucket* data) override;
  void Delete(Integer index) override;
  void Exchange(Integer index1, Integer index2) override;
  TZtBucket* First() const override;
  TZtBucket* Last() const override;
  void Insert(Integer index, TZtBucket* data) override;
  void Move(Integer curIndex, Integer newIndex) override;
  // The first bucket whose key equals `key` (case-sensitive, locale); nil
  // for none. A linear scan.
  TZtBucket* ItemByKey(StringView key) const override;
  void Pack() override;
  // Frees the bucket (listed here or not); its former index or -1.
  Integer Remove(TZtBucket* data) override;
  // By key; the order of equal keys is not defined.
  virtual void Sort();

 private:
  void CheckIndex(Integer index) const;

  std::vector<TZtBucket*> fItems;
};

}  // namespace zt
