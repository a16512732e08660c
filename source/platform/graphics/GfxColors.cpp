#include "platform/graphics/GfxColors.h"

#include <array>
#include <atomic>

namespace vcl {

namespace {

constexpr std::array<TColorRef, COLOR_ENDCOLORS + 1> kDefaultSysColors = {
    0xC8C8C8,  // COLOR_SCROLLBAR
    0x000000,  // COLOR_BACKGROUND
    0xD1B499,  // COLOR_ACTIVECAPTION
    0xDBCDBF,  // COLOR_INACTIVECAPTION
    0xF0F0F0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x646464,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0x000000,  // COLOR_CAPTIONTEXT
    0xB4B4B4,  // COLOR_ACTIVEBORDER
    0xFCF7F4,  // COLOR_INACTIVEBORDER
    0xABABAB,  // COLOR_APPWORKSPACE
    0xD77800,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xF0F0F0,  // COLOR_BTNFACE
    0xA0A0A0,  // COLOR_BTNSHADOW
    0x6D6D6D,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0x000000,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x696969,  // COLOR_3DDKSHADOW
    0xE3E3E3,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
    0x000000,  // 25: no colour
    0xCC6600,  // COLOR_HOTLIGHT
    0xEAD1B9,  // COLOR_GRADIENTACTIVECAPTION
    0xF2E4D7,  // COLOR_GRADIENTINACTIVECAPTION
    0xFF9933,  // COLOR_MENUHILIGHT
    0xF0F0F0,  // COLOR_MENUBAR
};

// Read on every colour resolution from any thread; written rarely.
struct TSysColorTable {
  std::atomic<TColorRef> Colors[COLOR_ENDCOLORS + 1];
  TSysColorTable() {
    for (size_t i = 0; i < kDefaultSysColors.size(); ++i) Colors[i].store(kDefaultSysColors[i]);
  }
};

std::atomic<TColorRef>* Table() {
  static TSysColorTable table;
  return table.Colors;
}

}  // namespace

TColorRef GetSysColor(Integer index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return Table()[size_t(index)].load(std::memory_order_relaxed);
}

void SetSysColor(Integer index, TColorRef value) {
  if (index < 0 || index > COLOR_ENDCOLORS) return;
  Table()[size_t(index)].store(value & 0xFFFFFF, std::memory_order_relaxed);
}

void ResetSysColors() {
  for (size_t i = 0; i < kDefaultSysColors.size(); ++i)
    Table()[i].store(kDefaultSysColors[i], std::memory_order_relaxed);
}

TColorRef ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return TColorRef(color);
}

}  // namespace vcl
