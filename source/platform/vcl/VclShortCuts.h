// Keyboard shortcuts as menus and actions name them.
//
// A shortcut is a virtual key in the low byte with the modifier bits
// scShift, scCtrl and scAlt. Its text is the modifiers in the order
// "Shift+", "Ctrl+", "Alt+", then the key's name: letters and digits as
// themselves, "F1" .. "F24", and the names of the table in the .cpp
// ("Enter", "Esc", "Tab", "BkSp", "Space", "PgUp", "PgDn", "End", "Home",
// "Left", "Up", "Right", "Down", "Ins", "Del", ...). `TextToShortCut` reads
// such a text back, ignoring case and blanks around the parts; a text it
// cannot read gives 0.
#pragma once

#include "platform/vcl/VclWindows.h"

namespace vcl {

using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word key, TShiftState shift);
// The key and the modifiers of a shortcut.
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
String ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(StringView text);
// The shortcut of a key message (WM_KEYDOWN, WM_SYSKEYDOWN) with the
// current key state.
TShortCut ShortCutFromMessage(const TMessage& keyMessage);

}  // namespace vcl
