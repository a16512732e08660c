// Keyboard shortcuts as menus and actions name them, and the popup menu a
// control opens on a right click.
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

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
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

// A menu shown at a screen point. Showing it is the menu library's work;
// here `Popup` remembers the point and fires OnPopup.
class TPopupMenu : public TComponent {
  VCL_CLASS(TPopupMenu, TComponent)
  explicit TPopupMenu(TComponent* owner = nullptr) : TComponent(owner) {}

  bool AutoPopup() const { return fAutoPopup; }
  void SetAutoPopup(bool value) { fAutoPopup = value; }
  // The component whose right click opened the menu.
  TComponent* PopupComponent() const { return fPopupComponent; }
  void SetPopupComponent(TComponent* value) { fPopupComponent = value; }
  TPoint PopupPoint() const { return fPopupPoint; }
  virtual void Popup(Integer x, Integer y);

  rtl::TNotifyEvent OnPopup;

 private:
  bool fAutoPopup = true;
  TComponent* fPopupComponent = nullptr;
  TPoint fPopupPoint{-1, -1};
};

}  // namespace vcl
