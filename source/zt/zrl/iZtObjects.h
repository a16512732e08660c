// Interfaces of the framework's base objects: self-holding, the instance
// query and the COM class identifier query.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtHeldObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A700E7EB-B21A-45BD-8F98-7EE18ECFFE8D}");
  virtual void Hold() = 0;
  virtual void Unhold() = 0;
};

struct IZtInstance : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4ADA26F6-ACF9-11D1-950D-0000E8D78F59}");
  virtual TObject* GetInstance() = 0;
};

struct IZtCOMObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4ADA26F5-ACF9-11D1-950D-0000E8D78F59}");
  virtual TGUID GetCOMCLSID() = 0;
};

}  // namespace zt
