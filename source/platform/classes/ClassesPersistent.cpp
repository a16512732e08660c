// Persistent objects, class references and the registry of classes by name.
#include "platform/classes/ClassesPersistent.h"

#include <shared_mutex>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {
constexpr char16_t SAssignError[] = u"Cannot assign a %s to a %s";
constexpr char16_t SAbstractClass[] = u"Cannot create an instance of the abstract class %s";
constexpr char16_t SNilClass[] = u"Cannot create an instance of a nil class reference";
constexpr char16_t SClassNotFound[] = u"Class %s not found";
constexpr char16_t SDuplicateClass[] = u"A class named %s already exists";
}  // namespace

// ---------------------------------------------------------------------------
// Class references

TMetaClass::TMetaClass(const std::type_info& type, TPersistentClass parent, TFactory factory,
                       TIsInstance isInstance)
    : fType(&type), fName(rtl::ClassNameOf(type)), fParent(parent), fFactory(factory),
      fIsInstance(isInstance) {}

bool TMetaClass::ClassNameIs(StringView name) const { return rtl::SameText(fName, name); }

bool TMetaClass::InheritsFrom(TPersistentClass ancestor) const {
  for (TPersistentClass c = this; c; c = c->fParent)
    if (c == ancestor) return true;
  return false;
}

bool TMetaClass::IsExactClassOf(const TObject* object) const {
  return object && typeid(*object) == *fType;
}

TPersistent* TMetaClass::NewInstance(TObject* arg) const {
  if (!fFactory) throw rtl::EAbstractError(rtl::Format(SAbstractClass, {fName}));
  return fFactory(arg);
}

namespace detail {

void RaiseInvalidClassCast() { throw rtl::EInvalidCast(String(rtl::SInvalidCast)); }

void RaiseNilClass() { throw rtl::EInvalidOperation(String(SNilClass)); }

}  // namespace detail

// ---------------------------------------------------------------------------
// TPersistent

TPersistentClass TPersistent::StaticClass() { return detail::MetaClassOf<TPersistent>(nullptr); }

TPersistentClass TPersistent::ClassType() const { return StaticClass(); }

TPersistent::~TPersistent() = default;

void TPersistent::Assign(TPersistent* source) {
  if (source) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  const String sourceName = source ? source->ClassName() : String(u"nil");
  throw rtl::EConvertError(rtl::Format(SAssignError, {sourceName, ClassName()}));
}

String TPersistent::GetNamePath() const {
  String result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const String path = owner->GetNamePath();
    if (!path.empty()) result = path + u'.' + result;
  }
  return result;
}

TPersistent* TPersistent::GetOwner() const { return nullptr; }

void TPersistent::Dispatch(TMessage& message) { vcl::Dispatch(this, message); }

void TPersistent::DefaultHandler(TMessage&) {}

void TPersistent::DefineProperties(TPropertyFiler&) {}

void InitializeClassesPersistent() { rtl::RegisterPublishedClass<TPersistent>(); }

void FinalizeClassesPersistent() { rtl::UnregisterPublishedClass(typeid(TPersistent)); }

TPersistentClass ExactClassType(const TPersistent* object) {
  if (!object) return nullptr;
  TPersistentClass cls = object->ClassType();
  ZT_ASSERT_MSG(cls->IsExactClassOf(object),
                object->ClassName() + u" declares no class reference of its own");
  return cls;
}

// ---------------------------------------------------------------------------
// The registry

namespace {

struct TClassRegistry {
  std::shared_mutex Lock;
  std::vector<TPersistentClass> Classes;
};

TClassRegistry& ClassRegistry() {
  static TClassRegistry registry;
  return registry;
}

// Callers hold the lock.
TPersistentClass FindByName(const TClassRegistry& r, StringView name) {
  for (TPersistentClass c : r.Classes)
    if (c->ClassNameIs(name)) return c;
  return nullptr;
}

void RegisterLocked(TClassRegistry& r, TPersistentClass cls) {
  // Checked first, so that a refused class leaves nothing behind.
  for (TPersistentClass c = cls; c; c = c->ClassParent()) {
    TPersistentClass known = FindByName(r, c->ClassName());
    if (known == c) break;
    if (known) throw rtl::EFilerError(rtl::Format(SDuplicateClass, {c->ClassName()}));
  }
  for (TPersistentClass c = cls; c; c = c->ClassParent()) {
    if (FindByName(r, c->ClassName()) == c) break;
    r.Classes.push_back(c);
  }
}

}  // namespace

void RegisterClass(TPersistentClass cls) {
  if (!cls) throw rtl::EArgumentNilException(String(rtl::SArgumentNil));
  TClassRegistry& r = ClassRegistry();
  std::unique_lock lock(r.Lock);
  RegisterLocked(r, cls);
}

void RegisterClasses(std::span<const TPersistentClass> classes) {
  for (TPersistentClass cls : classes) RegisterClass(cls);
}

void RegisterClasses(std::initializer_list<TPersistentClass> classes) {
  RegisterClasses(std::span<const TPersistentClass>(classes.begin(), classes.size()));
}

void UnRegisterClass(TPersistentClass cls) {
  TClassRegistry& r = ClassRegistry();
  std::unique_lock lock(r.Lock);
  std::erase(r.Classes, cls);
}

void UnRegisterClasses(std::span<const TPersistentClass> classes) {
  for (TPersistentClass cls : classes) UnRegisterClass(cls);
}

std::vector<TPersistentClass> GetRegisteredClasses() {
  TClassRegistry& r = ClassRegistry();
  std::shared_lock lock(r.Lock);
  return r.Classes;
}

TPersistentClass GetClass(StringView className) {
  TClassRegistry& r = ClassRegistry();
  std::shared_lock lock(r.Lock);
  return FindByName(r, className);
}

TPersistentClass FindClass(StringView className) {
  TPersistentClass cls = GetClass(className);
  if (!cls) throw rtl::EClassNotFound(rtl::Format(SClassNotFound, {className}));
  return cls;
}

}  // namespace vcl
