/*
 * Fills the grid's colour tables from named style colours and hands them out by number. The font
 * and background tables share one lookup and differ in the suffix they pass. A table read without
 * a style manager keeps what it held, at first 0 everywhere.
 */
#include "zt/zcl/uDBGridColors.h"

namespace zt {

void TZtDBGridColors::Init(IZtVeltoStyleManagerACe*) {}

vcl::TColor TZtDBGridColors::Entry(Integer number) const {
  switch (number) {
    case 1: return fActiveSelectedRecordHavingFocus;
    case 2: return fInactiveSelectedRecordHavingFocus;
    case 3: return fActiveRecordHavingFocus;
    case 4: return fInactiveSelectedRecordWithoutFocus;
    case 5: return fInactiveRecordHavingFocus;
    case 6: return fActiveSelectedRecordWithoutFocus;
    case 7: return fActiveRecordWithoutFocus;
    // A number outside 1..7 gives 0, the same value as an entry that was not read yet.
    default: return 0;
  }
}

void TZtDBGridColors::ReadNamed(IZtVeltoStyleManagerACe* styleManager, StringView suffix) {
  if (!styleManager) return;
  // The entry ActiveRecordHavingFocus with the suffix Font asks for
  // qcl_ActiveRecordHavingFocusFont.
  auto get = [&](const char16_t* entry) { return styleManager->GetVELTOColor(u"qcl_" + String(entry) + String(suffix)); };
  fActiveSelectedRecordHavingFocus = get(u"ActiveSelectedRecordHavingFocus");
  fInactiveSelectedRecordHavingFocus = get(u"InactiveSelectedRecordHavingFocus");
  fActiveRecordHavingFocus = get(u"ActiveRecordHavingFocus");
  fInactiveSelectedRecordWithoutFocus = get(u"InactiveSelectedRecordWithoutFocus");
  fInactiveRecordHavingFocus = get(u"InactiveRecordHavingFocus");
  fActiveSelectedRecordWithoutFocus = get(u"ActiveSelectedRecordWithoutFocus");
  fActiveRecordWithoutFocus = get(u"ActiveRecordWithoutFocus");
}

void TZtDBGridFontColors::Init(IZtVeltoStyleManagerACe* styleManager) {
  TZtDBGridColors::Init(styleManager);
  ReadNamed(styleManager, u"Font");
}

void TZtDBGridBackgroundColors::Init(IZtVeltoStyleManagerACe* styleManager) {
  TZtDBGridColors::Init(styleManager);
  ReadNamed(styleManager, u"Back");
}

}  // namespace zt
