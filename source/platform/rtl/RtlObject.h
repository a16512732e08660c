// The platform's root class `TObject`: a virtual destructor, the class name
// that messages print, and the construction/destruction hooks.
//
// Class names are taken from the C++ type and reduced to the bare class name
// ("zt::TZtList<int>" gives "TZtList"), which is how the framework's names
// are spelt; a class may override `ClassName` where it needs another text.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// The bare class name of a C++ type (namespaces and template arguments cut).
String ClassNameOf(const std::type_info& type);

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  virtual String ClassName() const;
  // Run by `NewObject` after the constructor and by owners before deletion.
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}
};

// Creates an object and runs its `AfterConstruction`, as the platform's
// constructors do. Reference-counted objects come back with a count of 0:
// the first interface reference taken on them owns them.
template <class C, class... Args>
C* NewObject(Args&&... args) {
  C* obj = new C(static_cast<Args&&>(args)...);
  try {
    obj->AfterConstruction();
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}

// Frees an object the way its owner does: BeforeDestruction, then delete.
inline void FreeObject(TObject* obj) {
  if (obj) {
    obj->BeforeDestruction();
    delete obj;
  }
}

// The declared name of an element type, as the collection messages print it
// ("Integer", "string", "TGUID", or the class name of a class type).
template <class T>
struct TypeName {
  static String Get() {
    if constexpr (std::is_pointer_v<T>) {
      return ClassNameOf(typeid(std::remove_cv_t<std::remove_pointer_t<T>>));
    } else {
      return ClassNameOf(typeid(T));
    }
  }
};
template <> struct TypeName<Integer> { static String Get() { return u"Integer"; } };
template <> struct TypeName<Int64> { static String Get() { return u"Int64"; } };
template <> struct TypeName<Cardinal> { static String Get() { return u"Cardinal"; } };
template <> struct TypeName<double> { static String Get() { return u"Double"; } };
template <> struct TypeName<bool> { static String Get() { return u"Boolean"; } };
template <> struct TypeName<String> { static String Get() { return u"string"; } };

}  // namespace rtl
