// The frame controller's interface: it keeps the frames of a form (or of a
// part of one) by name, with child controllers for nested parts, and passes
// the form-level events to all of them. Frames and tab sheets know their
// controller through the keeper and the injection.
#pragma once

#include "zt/zcl/iFrame.h"

namespace zt {

struct IZtFrameController : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0F4857C7-ED5B-4CC1-BFC8-F7EC471AC707}");
  // A new child controller (named by the second form).
  virtual IPtr<IZtFrameController> New() = 0;
  virtual IPtr<IZtFrameController> New(const String& name) = 0;
  virtual void Remove(IZtFrameController* controller) = 0;
  virtual void Remove(IZtFrame* frame) = 0;
  virtual void Add(IZtFrame* frame) = 0;
  // A new frame whose form is created on its first activation.
  virtual IPtr<IZtFrame> Add(const String& frameName, IZtWinControl* dock, const TGUID& clsid,
                             std::span<const IPtr<IInterface>> contexts, vcl::TDataSource* dataSource,
                             const TGUID& dataConversionCLSID, IZtFrameDataStamp* dataStamp) = 0;
  virtual bool GetIsInteractive() = 0;
  virtual void SetIsInteractive(bool value) = 0;
  virtual void FormShow() = 0;
  // This controller's frame of that name (case-sensitive), or nil.
  virtual IPtr<IZtFrame> FindFrame(const String& frameName) = 0;
  // As FindFrame; EFrameController when there is none.
  virtual IPtr<IZtFrame> FrameByName(const String& frameName) = 0;
};

struct IZtFrameControllerKeeper : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B0FB6830-2272-4AAA-8A38-9AD5A240EF53}");
  virtual IPtr<IZtFrameController> GetFrameController() = 0;
};

struct IZtFrameControllerInjection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8F528660-B728-4681-BE6B-56F202783228}");
  virtual void SetFrameController(IZtFrameController* value) = 0;
};

RTL_DECLARE_EXCEPTION(EFrameController, Exception)

inline constexpr char16_t SZtFrameControllerDisposed[] = u"Was disposed!";
inline constexpr char16_t SZtFrameControllerNilFrame[] = u"Parameter AFrame is nil!";
inline constexpr char16_t SZtFrameControllerDuplicate[] =
    u"Parameter AFrame with name \"%s\" already exists in Frames collection";
inline constexpr char16_t SZtFrameControllerNotFound[] = u"Frame with name \"%s\" not found";

}  // namespace zt
