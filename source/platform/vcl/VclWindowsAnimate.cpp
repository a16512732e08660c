/*
 * Opens a hidden window by showing it at its smallest size and then placing it again, larger,
 * until it fills its own rectangle. That rectangle is read once at the start, and each frame is
 * computed from it and the elapsed time, so slow painting gives fewer frames, not a longer
 * opening. The calling thread sleeps between frames.
 */
#include "platform/vcl/VclWindowsAnimate.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vcl {

bool AnimateWindow(HWND wnd, Cardinal timeMs, Cardinal flags) {
  const bool vertical = flags & (AW_VER_POSITIVE | AW_VER_NEGATIVE);
  const bool horizontal = flags & (AW_HOR_POSITIVE | AW_HOR_NEGATIVE);
  if (!IsWindow(wnd) || IsWindowVisible(wnd) || (!vertical && !horizontal)) return false;
  // The rectangle in the coordinates SetWindowPos takes (the parent's
  // client area for a child window, the screen for a top-level one).
  TRect rect;
  GetWindowRect(wnd, rect);
  if ((GetWindowLong(wnd, GWL_STYLE) & WS_CHILD) != 0) {
    TPoint corners[2] = {rect.TopLeft(), rect.BottomRight()};
    MapWindowPoints(0, GetParent(wnd), corners, 2);
    rect = TRect(corners[0], corners[1]);
  }
  const Cardinal activate = (flags & AW_ACTIVATE) ? 0 : SWP_NOACTIVATE;
  auto place = [&](double part, Cardinal show) {
    // A side that moves is at least 1 pixel, even at part 0.0. Width 200 at part 0.25 gives 50,
    // and with AW_HOR_NEGATIVE and a right edge at 300 the left becomes 250.
    const Integer width = horizontal ? std::max<Integer>(1, Integer(rect.Width() * part)) : rect.Width();
    const Integer height = vertical ? std::max<Integer>(1, Integer(rect.Height() * part)) : rect.Height();
    const Integer left = (flags & AW_HOR_NEGATIVE) ? rect.Right - width : rect.Left;
    const Integer top = (flags & AW_VER_NEGATIVE) ? rect.Bottom - height : rect.Top;
    SetWindowPos(wnd, HWND_TOP, left, top, width, height, activate | show);
    UpdateWindow(wnd);
  };
  using Clock = std::chrono::steady_clock;
  const auto length = std::chrono::milliseconds(std::min<Cardinal>(timeMs, 1000));
  const auto frame = std::chrono::milliseconds(15);
  const auto start = Clock::now();
  place(0.0, SWP_SHOWWINDOW);
  for (auto now = Clock::now(); now - start < length; now = Clock::now()) {
    std::this_thread::sleep_for(std::min<Clock::duration>(frame, length - (now - start)));
    place(std::min(1.0, double((Clock::now() - start).count()) / double(Clock::duration(length).count())), 0);
  }
  // Sets the exact final rectangle, also when timeMs is 0 and the loop does not run.
  place(1.0, 0);
  return true;
}

}  // namespace vcl
