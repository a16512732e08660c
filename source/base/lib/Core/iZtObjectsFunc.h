// The framework COM object behind an interface reference.
#pragma once

#include "zt/zrl/uZtObjects.h"

namespace zt {

struct CFxCOMObjects {
  CFxCOMObjects() = delete;
  // The object implementing `intf`, uncounted; nil for nil and for an
  // IZtInstance that names no object. An interface without IZtInstance
  // raises EIntfCastError; an object that is no TZtCOMObject raises
  // EInvalidCast.
  static TZtCOMObject* Interface2Instance(IInterface* intf);
};

}  // namespace zt
