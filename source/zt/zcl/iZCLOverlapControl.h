// Overlap painting: a styled page control asks the containers around it,
// from the nearest outwards, to paint the part of their non-client border
// beside its tab strip in the strip's colour, so that the strip seems to
// reach the edge.
//
// Requester: an `IZCLOverlapper` made for one call with the control's
// window and the screen rectangle of its strip. Container: a window
// control that answers `IZCLOverlappedControl` (it forwards to a
// `TZCLOverlappedExecutor` it keeps) and `IZCLOverlappedControlInfo`
// (geometry and colour). Each container remembers which band it painted
// for which child window and direction, restores its colour when the child
// withdraws, and after painting its own border asks every registered child
// to send its request again (ZtWinMsgShowOverlap, LParam the direction).
#pragma once

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {
class TControl;
}

namespace zt {

enum TZCLOverlappingDirection : Byte { odLeft, odRight, odTop, odBottom };

// What a container tells its executor.
struct IZCLOverlappedControlInfo : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{ECA2A1C9-A670-40F4-BA08-63D498BDED0C}");
  // The screen position of the container window's top-left corner.
  virtual rtl::TPoint GetScreenOrigin() = 0;
  // The band between `rect` (window coordinates) and the container's edge
  // in that direction (ZCLOverlapBand).
  virtual rtl::TRect GetOverlapRect(const rtl::TRect& rect, TZCLOverlappingDirection direction) = 0;
  virtual vcl::HWND GetHandle() = 0;
  // The client rectangle in window coordinates.
  virtual rtl::TRect GetClientRectInWindow() = 0;
  // The colour that restores a painted band.
  virtual vcl::TColor GetBackgroundColor() = 0;
};

struct IZCLOverlappedControl : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{673ECAAF-BE31-499C-9788-653A40AD0DD8}");
  // Paints the band beside `screenRect` for the child window `handle`;
  // `screenRect` becomes the band (screen coordinates). False when the
  // container is hidden or the band would cover its client area.
  virtual bool Overlap(vcl::HWND handle, rtl::TRect& screenRect, TZCLOverlappingDirection direction,
                       vcl::TColor color) = 0;
  // Drops (and restores) the band of that window and direction.
  virtual void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) = 0;
  // Asks every registered child to paint again; forgets all bands.
  virtual void RefreshOverlaps() = 0;
};

struct IZCLOverlapper : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{9FE4654A-D367-4321-8C23-13D8E45CF31E}");
  // Asks the containers of `control` to paint, nearest first.
  virtual void Overlap(vcl::TControl* control, TZCLOverlappingDirection direction, vcl::TColor color) = 0;
  // Withdraws every request of the window for that direction.
  virtual void RemoveOverlap(vcl::TControl* control, TZCLOverlappingDirection direction) = 0;
};

// The band between `rect` and the edge of a container of that size:
// odLeft (0, Top, Left, Bottom), odRight (Right, Top, width, Bottom), odTop
// (Left, 0, Right, Top), odBottom (Left, Bottom, Right, height).
rtl::TRect ZCLOverlapBand(const rtl::TRect& rect, TZCLOverlappingDirection direction, rtl::Integer width,
                          rtl::Integer height);

}  // namespace zt
