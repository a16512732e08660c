// The numbers of the framework's private window messages, shared by the
// controls and forms that handle them and the code that sends them.
#pragma once

#include "platform/vcl/VclMessages.h"

namespace zt {

using vcl::UINT;
using vcl::WM_USER;

// The framework's block, from WM_USER + 0x4000.
inline constexpr UINT ZtWinMsgBase = WM_USER + 0x4000;
// Styles were switched on or off.
inline constexpr UINT ZtWinMsgThemeChanged = 0x440F;
// The style colours were reloaded.
inline constexpr UINT ZtWinMsgStyleChanged = 0x4424;
// WParam 1: the form became active, other: inactive.
inline constexpr UINT ZtWinMsgFormActiveChanged = 0x4428;
// Redraw the whole window with its frame and children.
inline constexpr UINT ZtWinMsgRedrawAll = 0x4429;
// The form takes over the wait-window display (posted from its OnShow).
inline constexpr UINT ZtWinMsgTakeWaitBoard = 0x442E;
// WParam: the column whose title was clicked.
inline constexpr UINT ZtWinMsgClickTitle = 0x443B;
// LParam: the overlap direction 0..3 to paint.
inline constexpr UINT ZtWinMsgShowOverlap = 0x443C;

// Other private messages (WM_USER + n).
// The wait form closes.
inline constexpr UINT ZtWinMsgWaitFormClose = WM_USER + 1;
// A deferred update of the DB grid, posted only when none is queued.
inline constexpr UINT ZtWinMsgGridDeferredUpdate = 0x0464;
// WParam 1: the site container form closes.
inline constexpr UINT ZtWinMsgSiteContainerClose = 0x062B;
// WParam: the answer object of an asynchronous request.
inline constexpr UINT ZtWinMsgAsyncRequestAnswer = 0x069A;
// Runs a postponed event.
inline constexpr UINT ZtWinMsgDelayedEvent = 0x078F;
// WParam: the read-only flag; a control that handles it answers 1.
inline constexpr UINT ZtWinMsgSetReadOnly = 0x2B0E;
// Performed on every control of a container before its controls move to
// another parent.
inline constexpr UINT ZtWinMsgBeforeReparent = 0x2B0F;

}  // namespace zt
