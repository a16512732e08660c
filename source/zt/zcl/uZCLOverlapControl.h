// The two classes of overlap painting (see iZCLOverlapControl.h): the
// requester's short-lived `TZCLOverlapper` and the container's
// `TZCLOverlappedExecutor`, which keeps one cache of painted bands per
// direction (child window -> band in the container's window coordinates).
//
// Painting a band: when the window already has an equal band nothing is
// painted; a different one is first erased (filled with the container's
// colour except where other windows' bands lie) and then replaced. Bands
// are filled through the container window's whole-window context.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "zt/zcl/iZCLOverlapControl.h"

namespace vcl {
class TWinControl;
}

namespace zt {

class TZCLOverlapper : public rtl::TInterfacedObject, public virtual IZCLOverlapper {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZCLOverlapper)
  TZCLOverlapper(vcl::HWND handle, const rtl::TRect& screenTabsRect)
      : fHWND(handle), fScreenTabsRect(screenTabsRect) {}

  void Overlap(vcl::TControl* control, TZCLOverlappingDirection direction, vcl::TColor color) override;
  void RemoveOverlap(vcl::TControl* control, TZCLOverlappingDirection direction) override;

 private:
  const vcl::HWND fHWND;
  const rtl::TRect fScreenTabsRect;
};

class TZCLOverlappedExecutor : public rtl::TInterfacedObject, public virtual IZCLOverlappedControl {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZCLOverlappedControl)

  // Bands by child window, in the order they were first stored.
  class TZtRectCache {
   public:
    bool TryGetValue(vcl::HWND key, rtl::TRect& value) const;
    bool ContainsKey(vcl::HWND key) const;
    void AddOrSetValue(vcl::HWND key, const rtl::TRect& value);
    void Remove(vcl::HWND key);
    void Clear() { fItems.clear(); }
    rtl::Integer Count() const { return rtl::Integer(fItems.size()); }
    const std::vector<std::pair<vcl::HWND, rtl::TRect>>& Items() const { return fItems; }

   private:
    std::vector<std::pair<vcl::HWND, rtl::TRect>> fItems;
  };

  explicit TZCLOverlappedExecutor(IZCLOverlappedControlInfo* container) : fContainer(container) {}

  bool Overlap(vcl::HWND handle, rtl::TRect& screenRect, TZCLOverlappingDirection direction,
               vcl::TColor color) override;
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override;
  void RefreshOverlaps() override;

  const TZtRectCache& Cache(TZCLOverlappingDirection direction) const { return fRectCaches[direction]; }

  // `band` without the part it shares with `obstacle`, cut along the
  // obstacle's edges (top, bottom, left, right, in this order).
  static void CutOut(rtl::TRect& band, const rtl::TRect& obstacle);

 protected:
  // Fills a band of the container's window (border included).
  virtual void FillBand(const rtl::TRect& band, vcl::TColor color);

 private:
  void StoreBand(TZtRectCache& cache, vcl::HWND handle, const rtl::TRect& band, vcl::TColor color);
  void EraseBand(TZtRectCache& cache, vcl::HWND handle);

  // The container frees the executor with itself; the reference does not
  // keep it alive.
  IZCLOverlappedControlInfo* fContainer;
  std::array<TZtRectCache, 4> fRectCaches;
};

// Answers for a window control that takes part as a container.
rtl::TPoint ZCLScreenOrigin(vcl::TWinControl* container);
rtl::TRect ZCLClientRectInWindow(vcl::TWinControl* container);

}  // namespace zt
