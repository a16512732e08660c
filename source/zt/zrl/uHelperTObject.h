// The object helper: the views every object offers to the script engine
// (its address as a native integer or pointer, and a scripting instance
// variant that frees the object with its last copy, see uVariantARC.h).
// Scriptable classes publish the same five members, forwarding here.
#pragma once

#include "zt/zrl/uVariantARC.h"

namespace zt {

struct TObjectHelper {
  TObjectHelper() = delete;

  static NativeInt ZtToNativeInt(const TObject* self) { return reinterpret_cast<NativeInt>(self); }
  static void* ToPointer(TObject* self) { return self; }
  // The value handed to scripts for the object: its address.
  static NativeInt ToScriptingInstance(const TObject* self) { return ZtToNativeInt(self); }
  // A scripting instance variant wrapping the object (ZtARCVariant).
  static Variant ToARCScriptingInstance(TObject* self) { return ZtARCVariant(self); }
  static Variant ToARCScriptingInstance(TObject* self, TARCFreeProc freeProc) {
    return ZtARCVariant(self, std::move(freeProc));
  }
};

}  // namespace zt

// Publishes the five scripting members in a scriptable class.
#define ZT_SCRIPTING_MEMBERS                                                                  \
  ::rtl::NativeInt ToScriptingInstance() const { return ::zt::TObjectHelper::ToScriptingInstance(this); } \
  ::rtl::NativeInt ZtToNativeInt() const { return ::zt::TObjectHelper::ZtToNativeInt(this); }             \
  void* ToPointer() { return ::zt::TObjectHelper::ToPointer(this); }                                      \
  ::rtl::Variant ToARCScriptingInstance() { return ::zt::TObjectHelper::ToARCScriptingInstance(this); }   \
  ::rtl::Variant ToARCScriptingInstance(::zt::TARCFreeProc freeProc) {                                    \
    return ::zt::TObjectHelper::ToARCScriptingInstance(this, std::move(freeProc));                        \
  }
