// The root of the component classes: `TPersistent` (objects that can be
// copied into one another with `Assign`), class references with virtual
// constructors, and the registry that finds classes by name.
//
// Class references. C++ has no metaclasses, so a class that wants one says
// so in its body with `VCL_CLASS(Name, Base)`: it then has a class
// reference (`TFoo::StaticClass()`, `object->ClassType()`) that knows its
// name, its parent's reference and how to construct the class. The
// constructor a reference calls is the root's "virtual constructor": a
// component is made with its owner, a collection item with its collection,
// any other persistent without argument (`TCreateArg` of the root says
// which). An abstract class has a reference that refuses to construct.
// A descendant without `VCL_CLASS` shares its nearest ancestor's reference:
// `ClassType()` answers that one, `InheritsFrom` stays right, and
// `ExactClassType` (what copying by class needs) refuses it.
//
// Registry. `RegisterClass` makes a class (and its ancestors up to
// `TPersistent`) findable by name; names are compared ignoring the case of
// A-Z. Registering a second class under a taken name raises EFilerError
// "A class named %s already exists"; `FindClass` of an unknown name raises
// EClassNotFound "Class %s not found", `GetClass` answers nil. The registry
// may be used from any thread; it is filled during unit initialisation.
//
// Assignment: `Assign(source)` lets the source copy itself in
// (`source->AssignTo(this)`); when neither side knows the other the result
// is EConvertError "Cannot assign a <source class> to a <target class>"
// ("nil" for no source).
//
// Messages: `Dispatch` runs the handler registered for the message number
// on the object's class or its nearest ancestor (ClassesMessages.h), else
// `DefaultHandler`, which does nothing here.
#pragma once

#include <initializer_list>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/classes/ClassesMessages.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {

using rtl::Cardinal;
using rtl::Int64;
using rtl::Integer;
using rtl::NativeInt;
using rtl::NativeUInt;
using rtl::String;
using rtl::StringView;
using rtl::TObject;

class TPersistent;
class TMetaClass;
class TPropertyFiler;
// A class reference of any persistent class (the platform's `TPersistentClass`).
using TPersistentClass = const TMetaClass*;

// What a class reference knows of its class. One exists per class that
// declares `VCL_CLASS`, for the life of the process.
class TMetaClass {
 public:
  using TFactory = TPersistent* (*)(TObject* arg);
  using TIsInstance = bool (*)(const TObject*);

  TMetaClass(const std::type_info& type, TPersistentClass parent, TFactory factory,
             TIsInstance isInstance);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  // The bare class name ("TButton").
  const String& ClassName() const { return fName; }
  // True when the names are equal ignoring the case of A-Z.
  bool ClassNameIs(StringView name) const;
  // The parent class's reference; nil for TPersistent.
  TPersistentClass ClassParent() const { return fParent; }
  const std::type_info& TypeId() const { return *fType; }
  // This class, or a descendant of `ancestor`. False for nil.
  bool InheritsFrom(TPersistentClass ancestor) const;
  // The object is of this class or a descendant (nil: false).
  bool IsInstance(const TObject* object) const { return object && fIsInstance(object); }
  // The object is of exactly this class.
  bool IsExactClassOf(const TObject* object) const;
  // No virtual constructor: the class is abstract or cannot be made with
  // its root's argument.
  bool IsAbstract() const { return fFactory == nullptr; }

  // The virtual constructor, with the root's argument as an object (nil
  // where the root takes none). An abstract class raises EAbstractError
  // "Cannot create an instance of the abstract class %s".
  TPersistent* NewInstance(TObject* arg) const;

 private:
  const std::type_info* fType;
  String fName;
  TPersistentClass fParent;
  TFactory fFactory;
  TIsInstance fIsInstance;
};

namespace detail {

// The root's constructor argument of C (std::nullptr_t: none).
template <class C>
using TCreateArgOf = typename C::TCreateArg;

template <class C>
TPersistent* ConstructInstance(TObject* arg) {
  using Arg = TCreateArgOf<C>;
  if constexpr (std::is_same_v<Arg, std::nullptr_t>) {
    (void)arg;
    return rtl::NewObject<C>();
  } else {
    return rtl::NewObject<C>(static_cast<Arg>(arg));
  }
}

template <class C>
constexpr TMetaClass::TFactory FactoryOf() {
  using Arg = TCreateArgOf<C>;
  if constexpr (std::is_abstract_v<C>) {
    return nullptr;
  } else if constexpr (std::is_same_v<Arg, std::nullptr_t>) {
    if constexpr (std::is_default_constructible_v<C>) return &ConstructInstance<C>;
    else return nullptr;
  } else if constexpr (std::is_constructible_v<C, Arg>) {
    return &ConstructInstance<C>;
  } else {
    return nullptr;
  }
}

// The one reference of class C, whose parent's reference is `parent`.
template <class C>
TPersistentClass MetaClassOf(TPersistentClass parent) {
  static const TMetaClass meta(typeid(C), parent, FactoryOf<C>(),
                               [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; });
  return &meta;
}

}  // namespace detail

// A class reference restricted to Base and its descendants (the platform's
// `class of Base`): `TComponentClass` constructs components with an owner,
// `TCollectionItemClass` items with a collection.
template <class Base>
class TClassOf {
 public:
  using TCreateArg = detail::TCreateArgOf<Base>;

  constexpr TClassOf() noexcept = default;
  constexpr TClassOf(std::nullptr_t) noexcept {}
  // A reference of another hierarchy raises EInvalidCast "Invalid class
  // typecast"; nil stays nil.
  explicit TClassOf(TPersistentClass cls);
  template <class D, class = std::enable_if_t<std::is_base_of_v<Base, D>>>
  TClassOf(const TClassOf<D>& other) noexcept : fClass(other.Class()) {}

  // The reference of class C.
  template <class C>
  static TClassOf Of() {
    static_assert(std::is_base_of_v<Base, C>);
    TClassOf r;
    r.fClass = C::StaticClass();
    return r;
  }

  TPersistentClass Class() const noexcept { return fClass; }
  operator TPersistentClass() const noexcept { return fClass; }
  const TMetaClass* operator->() const noexcept { return fClass; }

  // A new object of the referenced class (its virtual constructor). A nil
  // reference raises EInvalidOperation, an abstract class EAbstractError.
  Base* Create(TCreateArg arg) const;
  template <class A = TCreateArg, class = std::enable_if_t<std::is_same_v<A, std::nullptr_t>>>
  Base* Create() const {
    return Create(nullptr);
  }

 private:
  TPersistentClass fClass = nullptr;
};

namespace detail {
[[noreturn]] void RaiseInvalidClassCast();
[[noreturn]] void RaiseNilClass();
}  // namespace detail

template <class Base>
TClassOf<Base>::TClassOf(TPersistentClass cls) : fClass(cls) {
  if (cls && !cls->InheritsFrom(Base::StaticClass())) detail::RaiseInvalidClassCast();
}

template <class Base>
Base* TClassOf<Base>::Create(TCreateArg arg) const {
  if (!fClass) detail::RaiseNilClass();
  TObject* a = nullptr;
  if constexpr (!std::is_same_v<TCreateArg, std::nullptr_t>) a = arg;
  return static_cast<Base*>(fClass->NewInstance(a));
}

}  // namespace vcl

// Gives class `Name` its class reference: `Name::StaticClass()` and the
// override of `ClassType()`. Put it first in the class body; it leaves the
// access at public. `Base` is the direct base class.
#define VCL_CLASS(Name, Base)                                                     \
 public:                                                                          \
  static ::vcl::TPersistentClass StaticClass() {                                  \
    return ::vcl::detail::MetaClassOf<Name>(Base::StaticClass());                 \
  }                                                                               \
  ::vcl::TPersistentClass ClassType() const override { return StaticClass(); }

namespace vcl {

using TPersistentClassRef = TClassOf<TPersistent>;

class TPersistent : public TObject {
 public:
  // A plain persistent is made without argument.
  using TCreateArg = std::nullptr_t;

  static TPersistentClass StaticClass();
  // The class reference of the nearest class that declares one.
  virtual TPersistentClass ClassType() const;

  TPersistent() = default;
  ~TPersistent() override;

  // Copies `source` into this object: by default the source's `AssignTo`
  // decides; EConvertError when nobody knows how (see the top).
  virtual void Assign(TPersistent* source);
  // The path designers show for the object: the class name, behind the
  // owner's path when there is an owner with one ("Owner.TClass").
  virtual String GetNamePath() const;

  // Pseudo-properties a component stream writes and reads besides the
  // published ones (ClassesFiler.h); none here.
  virtual void DefineProperties(TPropertyFiler& filer);

  // True when the object is of class `cls` or a descendant.
  bool InheritsFrom(TPersistentClass cls) const { return cls && cls->IsInstance(this); }

  // Runs the handler registered for `message.Msg` on the object's class or
  // its nearest ancestor, else `DefaultHandler`.
  void Dispatch(TMessage& message);
  // What happens to a message without a handler: nothing here.
  virtual void DefaultHandler(TMessage& message);

 protected:
  // The object this one belongs to, for `GetNamePath`; nil here.
  virtual TPersistent* GetOwner() const;
  // Copies this object into `dest`; here it refuses (AssignError).
  virtual void AssignTo(TPersistent* dest);
  // Raises EConvertError "Cannot assign a %s to a %s".
  [[noreturn]] void AssignError(TPersistent* source);
};

// Unit start-up: TPersistent's (empty) published-property table, so that
// every persistent object has published type information; the finaliser
// removes it.
void InitializeClassesPersistent();
void FinalizeClassesPersistent();

// The class reference of exactly the object's class. A class that does not
// declare `VCL_CLASS` fails an assertion "<class> declares no class
// reference of its own"; nil gives nil.
TPersistentClass ExactClassType(const TPersistent* object);

// The object is of exactly class C (not a descendant).
template <class C>
bool IsExactClass(const TObject* object) {
  return object && typeid(*object) == typeid(C);
}

// ---------------------------------------------------------------------------
// The registry of classes by name

// Makes the class and its ancestors up to TPersistent findable by name.
// The same class again is nothing; another class under a taken name raises
// EFilerError "A class named %s already exists" (what was registered
// before stays).
void RegisterClass(TPersistentClass cls);
void RegisterClasses(std::span<const TPersistentClass> classes);
void RegisterClasses(std::initializer_list<TPersistentClass> classes);
template <class C>
void RegisterClass() {
  RegisterClass(C::StaticClass());
}
// Forgets the class (its ancestors stay); nothing when it is not registered.
void UnRegisterClass(TPersistentClass cls);
void UnRegisterClasses(std::span<const TPersistentClass> classes);
// Every registered class, in the order registered (ancestors after the
// class that brought them).
std::vector<TPersistentClass> GetRegisteredClasses();
// The registered class of that name; nil when none.
TPersistentClass GetClass(StringView className);
// The same; EClassNotFound "Class %s not found" when none.
TPersistentClass FindClass(StringView className);

}  // namespace vcl
