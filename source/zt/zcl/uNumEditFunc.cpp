// Key filters for numeric editors.
#include "zt/zcl/uNumEditFunc.h"

namespace zt {

void CFxNumEditKeyFunc::CorrectDecimalSeparator(Char& key, const TFormatSettings& settings) {
  if ((key == u',' || key == u'.') && key != settings.DecimalSeparator) key = settings.DecimalSeparator;
}

void CFxNumEditKeyFunc::CorrectCzechCharAsNumber(Char& key) {
  // The position of the key in the row (from 1) plus 47 is its digit's code.
  static constexpr StringView kTopRow = u"é+ěščřžýáí";
  const size_t at = kTopRow.find(key);
  if (at != StringView::npos) key = Char(at + 1 + 47);
}

}  // namespace zt
