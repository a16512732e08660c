/*
 * Turns the keystrokes of a field-bound edit into requests to the data link. Key-down only asks
 * for edit mode and ignores the answer; key-press acts on a refusal by zeroing the character,
 * which drops it.
 */
#include "zt/zcl/uHelperTCustomEdit.h"

#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uHelperTControl.h"

namespace zt {

using namespace vcl;

void TCustomEditHelper::DataLinkKeyDown(TCustomEdit*, TFieldDataLink* link, Word& key, vcl::TShiftState shift) {
  if (!TComponentHelper::DataLinkUsable(link)) return;
  if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(vcl::ssShift))) link->Edit();
}

void TCustomEditHelper::DataLinkKeyPress(TCustomEdit* edit, TFieldDataLink* link, rtl::Char& key, bool valid) {
  if (!TComponentHelper::DataLinkUsable(link)) return;
  if (key >= 32 && !valid) {
    MessageBeep(0);
    // The zeroed key then matches case 0 below, so a rejected character never reaches Edit().
    key = 0;
  }
  switch (key) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
    case 21: case 23: case 25: case 26: case 28: case 29: case 30: case 31:
      return;
    case 27:
      link->Reset();
      edit->SelectAll();
      key = 0;
      return;
    // 8, 22 and 24 are absent from the list above and land here.
    default:
      if (!link->Edit()) key = 0;
      return;
  }
}

}  // namespace zt
