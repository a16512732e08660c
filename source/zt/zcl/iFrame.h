// The interfaces of frames: named parts of a form whose visual form is
// created when the frame is first shown. `IZtFrame` is what every frame (and
// every frame controller) offers; `IZtFrameSetup` holds what a frame needs to
// create and dock its form; `IZtFrameDataConversion` is the host's converter
// of settings stored in an older layout.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/iFrameContextContainer.h"
#include "zt/zcl/iFrameDataStamp.h"

namespace vcl {
class TDataSet;
class TDataSource;
}

namespace zt {

using rtl::Exception;

class TZtParameters;
struct IZtDatasetEvents;

struct IZtFrame : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9C1CC18F-8938-4EEC-A9B4-373757B91FF4}");
  // The frame becomes the shown one / is no longer shown.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool GetActivated() = 0;
  // Shows current data again.
  virtual void Refresh() = 0;
  // Unique within the frame's controller.
  virtual String GetName() = 0;
  virtual void SetName(const String& value) = 0;
  // Settings applied from / written into the list (load accepts nil: the
  // defaults).
  virtual void LoadProperties(TZtParameters* crate) = 0;
  virtual void SaveProperties(TZtParameters* crate) = 0;
  virtual void ResetToDefault() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  // Focuses the control that edits the field; sets `focused` when done.
  virtual void FocusControl(vcl::TDataSource* dataSource, const String& fieldName, bool& focused) = 0;
  // Whether the user may leave the frame.
  virtual bool CanLeave() = 0;
  // Resynchronises with the data source.
  virtual void Resync() = 0;
  // Focuses the frame's first control.
  virtual void SetFirstFocus() = 0;
};

struct IZtFrame2 : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AF575A6F-38B3-48A0-B917-4E46AEDA6AE9}");
  // The data set behind `dataSource` changed (it may have none now).
  virtual void DatasetChangedOn(vcl::TDataSource* dataSource, IZtDatasetEvents* dataset) = 0;
};

struct IZtFrameSetup : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{00D0FD4F-402E-4DEB-9A46-D90298FCC0EB}");
  // The control the form is docked into.
  virtual IPtr<IZtWinControl> GetDock() = 0;
  virtual void SetDock(IZtWinControl* value) = 0;
  // Not owned.
  virtual vcl::TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(vcl::TDataSource* value) = 0;
  // The class ID of the frame form.
  virtual TGUID GetCLSID() = 0;
  virtual void SetCLSID(const TGUID& value) = 0;
  virtual IPtr<IZtFrameContextContainer> GetFrameContext() = 0;
  // The class ID of the settings converter (null: none).
  virtual TGUID GetDataConversionCLSID() = 0;
  virtual void SetDataConversionCLSID(const TGUID& value) = 0;
  virtual IPtr<IZtFrameDataStamp> GetDataStamp() = 0;
  virtual void SetDataStamp(IZtFrameDataStamp* value) = 0;
};

// The host's converter of frame settings: fills a frame's new settings entry
// from the whole settings list.
struct IZtFrameDataConversion : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6D8AC5E3-5BD0-4751-98B9-A91ECF6BD5A4}");
  virtual void Convert(TZtParameters* crate, TZtParameters* frameCrate) = 0;
};

RTL_DECLARE_EXCEPTION(EFrame, Exception)
RTL_DECLARE_EXCEPTION(ENewAndDock, Exception)

inline constexpr char16_t SZtFrameCLSIDMissing[] = u"Parameter ACLSID must be specified";
inline constexpr char16_t SZtFrameMethodNotIntended[] = u"The method is not intended to call.";

}  // namespace zt
