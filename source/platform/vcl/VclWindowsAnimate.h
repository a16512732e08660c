// Windows opened with a movement: a hidden window shown over a time,
// opening from one of its edges, the way dropped-down lists open when the
// system's combo-box animation is on.
//
// The combo-box animation is a system parameter: SystemParametersInfo with
// SPI_SETCOMBOBOXANIMATION (the new state in pvParam: nil is off, anything
// else on) changes it for the process, SPI_GETCOMBOBOXANIMATION (bool*)
// reads it. It is off until someone turns it on.
#pragma once

#include "platform/vcl/VclWindows.h"

namespace vcl {

inline constexpr UINT SPI_SETCOMBOBOXANIMATION = 0x1005;

inline constexpr Cardinal AW_HOR_POSITIVE = 0x00000001;
inline constexpr Cardinal AW_HOR_NEGATIVE = 0x00000002;
inline constexpr Cardinal AW_VER_POSITIVE = 0x00000004;
inline constexpr Cardinal AW_VER_NEGATIVE = 0x00000008;
inline constexpr Cardinal AW_ACTIVATE = 0x00020000;
inline constexpr Cardinal AW_SLIDE = 0x00040000;

// Shows a hidden window over `timeMs` milliseconds (at most a second),
// opening it in the direction of the flags: AW_VER_POSITIVE from its top
// edge downwards, AW_VER_NEGATIVE from its bottom edge upwards,
// AW_HOR_POSITIVE from the left, AW_HOR_NEGATIVE from the right (the two
// kinds may be combined). The window grows frame by frame from its opening
// edge (its own layout follows every size, its children keep their place
// from that edge) and ends at its own rectangle. It is not activated
// unless AW_ACTIVATE is given. The call returns when the window stands
// open; messages are not handled meanwhile, only the window's painting.
// False, and nothing done, for a handle that is no window, a window that
// is already visible, or flags without a direction.
bool AnimateWindow(HWND wnd, Cardinal timeMs, Cardinal flags);

}  // namespace vcl
