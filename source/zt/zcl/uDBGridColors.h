// The record-state colour tables of the styled DB grid: seven font and seven
// background colours, one per combination of current record, selected
// record and focus that a row can show. The tables hold no colour values of
// their own: `Init` reads them from the style service's named colours.
#pragma once

#include "platform/graphics/GfxGraphics.h"
#include "zt/zcl/iVeltoStylesACe.h"

namespace zt {

class TZtDBGridColors : public TObject {
 public:
  TZtDBGridColors() = default;
  // Empty here; the font and background tables read their seven colours.
  virtual void Init(IZtVeltoStyleManagerACe* styleManager);

  // Active: the data link's current record; Selected: in the grid's
  // bookmark list; HavingFocus / WithoutFocus: the grid's input focus.
  vcl::TColor ActiveSelectedRecordHavingFocus() const { return fActiveSelectedRecordHavingFocus; }
  vcl::TColor InactiveSelectedRecordHavingFocus() const { return fInactiveSelectedRecordHavingFocus; }
  vcl::TColor ActiveRecordHavingFocus() const { return fActiveRecordHavingFocus; }
  vcl::TColor InactiveSelectedRecordWithoutFocus() const { return fInactiveSelectedRecordWithoutFocus; }
  vcl::TColor InactiveRecordHavingFocus() const { return fInactiveRecordHavingFocus; }
  vcl::TColor ActiveSelectedRecordWithoutFocus() const { return fActiveSelectedRecordWithoutFocus; }
  vcl::TColor ActiveRecordWithoutFocus() const { return fActiveRecordWithoutFocus; }
  // Entry 1..7 in the order above.
  vcl::TColor Entry(Integer number) const;

 protected:
  // Sets the seven entries from the names "qcl_<entry><suffix>".
  void ReadNamed(IZtVeltoStyleManagerACe* styleManager, StringView suffix);

  vcl::TColor fActiveSelectedRecordHavingFocus = 0;
  vcl::TColor fInactiveSelectedRecordHavingFocus = 0;
  vcl::TColor fActiveRecordHavingFocus = 0;
  vcl::TColor fInactiveSelectedRecordWithoutFocus = 0;
  vcl::TColor fInactiveRecordHavingFocus = 0;
  vcl::TColor fActiveSelectedRecordWithoutFocus = 0;
  vcl::TColor fActiveRecordWithoutFocus = 0;
};

class TZtDBGridFontColors : public TZtDBGridColors {
 public:
  void Init(IZtVeltoStyleManagerACe* styleManager) override;
};

class TZtDBGridBackgroundColors : public TZtDBGridColors {
 public:
  void Init(IZtVeltoStyleManagerACe* styleManager) override;
};

}  // namespace zt
