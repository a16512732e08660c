// Simulated input: keys, text and mouse actions queued as a display would
// queue them (InputKey, InputMouse), for tests and demos that drive
// windows without a person. The input is dispatched when the message pump
// runs. The key tables are those of a US keyboard.
#pragma once

#include "platform/vcl/VclWindows.h"

namespace vcl {

// The virtual key typed for a character on a US keyboard and whether it
// needs Shift; VK_PACKET (with the character itself) for anything else.
inline constexpr Word VK_PACKET = 0xE7;
void KeyForChar(rtl::Char c, Word& virtualKey, bool& shift);
// The text a key types with the modifiers on a US keyboard ("" for none):
// control characters with Ctrl, nothing with Ctrl and Alt; with Alt alone
// the key's character (it becomes WM_SYSCHAR).
String CharsForKey(Word virtualKey, TShiftState shift);

// Presses and releases the modifiers of `shift` around the key.
void TypeKey(Word virtualKey, TShiftState shift = {});
// Types each character (with Shift where it needs it); a character beyond
// the basic plane is one key whose text is its surrogate pair.
void TypeText(StringView text);
void MouseMove(TPoint screenPoint);
void MouseDown(TPoint screenPoint, TMouseButton button = mbLeft);
void MouseUp(TPoint screenPoint, TMouseButton button = mbLeft);
void MouseClick(TPoint screenPoint, TMouseButton button = mbLeft);
// The centre of a window's client area in screen coordinates.
TPoint WindowCenter(HWND wnd);

}  // namespace vcl
