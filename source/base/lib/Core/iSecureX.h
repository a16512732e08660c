// The host's security definitions and rights checker, as far as the
// framework calls them, and the callback the definitions call for each
// enumerated class, point or privilege.
//
// The host keeps security points (protected areas such as a document type
// or a grid); a point lists the operations it protects, each at an index
// that selects one bit of the point's access mask.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// What every security definition has.
struct IZtSecurityCommon : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6E0C3A11-52D4-4B8F-9A27-3D81C5F0E6A2}");
  virtual String Get_Name() = 0;
};

struct IZtSecurityClass : virtual IZtSecurityCommon {
  static constexpr TGUID IID = TGUID::Parse("{0B7D9E42-13A8-4C6F-8E55-A29F4D61B873}");
};

struct IZtSecurityPoint : virtual IZtSecurityClass {
  static constexpr TGUID IID = TGUID::Parse("{F7F89C60-846E-11D2-9915-00E0ED0111A9}");
  // The index of the operation within the point; negative when the point
  // does not list it.
  virtual Integer GetOperationID(const TGUID& operation) = 0;
  virtual String Get_GroupName() = 0;
};

// The callback of the enumerations: called once per enumerated definition
// with the caller's data.
using TZtSecurityEnumFuncClass = void (*)(IZtSecurityCommon* intf, IInterface* enumData);

struct IZtSecurityDefinitionManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E201C560-3EFA-11D4-A0B8-001060902721}");
  // The point of that packed id; nil when there is none.
  virtual IPtr<IZtSecurityPoint> GetPoint(StringView pointId) = 0;
  virtual void EnumClasses(TZtSecurityEnumFuncClass enumFunc, IInterface* enumData) = 0;
  virtual void EnumPoints(TZtSecurityEnumFuncClass enumFunc, IInterface* enumData) = 0;
  virtual void EnumPrivileges(TZtSecurityEnumFuncClass enumFunc, IInterface* enumData) = 0;
};

struct IZtSecurityManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FFE401E0-406E-11D4-A0B8-001060902721}");
  // Whether the user holds the masked right at the point.
  virtual bool PointAccessCheck(StringView loginId, StringView pointProgId, Integer accessMask) = 0;
};

struct TZtSecurityEnumFunc {
  TZtSecurityEnumFunc() = delete;
  // Appends `intf` to the platform interface list behind `enumData`; any
  // other data raises EInvalidCast.
  static void SecurityEnumFunc(IZtSecurityCommon* intf, IInterface* enumData);
};

}  // namespace zt
