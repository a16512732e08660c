// The business-intelligence server service: section [VeltoBI] of
// ZANTOR.CFG. Implemented in uZantorBIACe.h.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtZantorBIACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{26C35C31-06E4-4596-B202-358B237EB3D6}");
  virtual String GetJREPath() = 0;
  virtual bool GetEnabled() = 0;
  virtual Integer GetPort() = 0;
  // The configured name, else the client settings' server name.
  virtual String GetServerName() = 0;
  // "http" or "https".
  virtual String GetProtocol() = 0;
  // Empty, or a relative path ending with "/".
  virtual String GetServerPath() = 0;
  // "<protocol>://<server name>:<port>/<server path>".
  virtual String GetServer() = 0;
  virtual String GetAdditionalJavaParam() = 0;
  virtual bool GetAutoStart() = 0;
  virtual bool GetAutoClean() = 0;
};

}  // namespace zt
