// The interface of frame forms, the visual side of frames made by the host:
// a frame creates its form by class ID, hands it the context container,
// docks it and binds its data source.
#pragma once

#include "zt/zcl/iFrame.h"

namespace zt {

struct IZtFrameForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{52ACC2D8-969A-4B50-BDA8-516A92486A83}");
  // For the host's use.
  virtual void ParentVisible(bool visible) = 0;
  virtual void Dock(IZtWinControl* parent) = 0;
  virtual void AfterDocked() = 0;
  // For the host's use.
  virtual vcl::TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(vcl::TDataSource* value) = 0;
  virtual void ActivateDataSource() = 0;
  virtual void SetFrameContext(IZtFrameContextContainer* value) = 0;
};

}  // namespace zt
