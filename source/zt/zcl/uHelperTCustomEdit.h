// Data-link key handling shared by the framework's edits: which keys put a
// bound edit's data set into edit mode, and which are dropped.
#pragma once

#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclStdCtrls.h"

namespace zt {

struct TCustomEditHelper {
  TCustomEditHelper() = delete;
  // Delete, or Insert with Shift (cut and paste keys), asks the link into
  // edit mode. Nothing unless the link is usable.
  static void DataLinkKeyDown(vcl::TCustomEdit* edit, vcl::TFieldDataLink* link, Word& key, vcl::TShiftState shift);
  // A printable key that is not valid beeps and is dropped; Escape reloads
  // the field, selects all and is dropped; Backspace, Ctrl+V, Ctrl+X and
  // printable keys are dropped when the link refuses edit mode; other
  // control keys pass. Nothing unless the link is usable.
  static void DataLinkKeyPress(vcl::TCustomEdit* edit, vcl::TFieldDataLink* link, rtl::Char& key, bool valid);
};

}  // namespace zt
