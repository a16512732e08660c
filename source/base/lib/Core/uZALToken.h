// Multi-choice texts and user wildcards of the dynamic-SQL conditions.
//
// A multi-choice text is the comma-separated list of values a condition (or
// a roll combo edit) holds when several values are chosen: an item is either
// plain (it neither begins with an apostrophe nor holds a comma or an
// apostrophe) or quoted in apostrophes with doubled apostrophes inside;
// blanks may stand around items.
#pragma once

#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uRegex.h"

namespace zt {

struct ZALToken : ZRLToken {
  ZALToken() = delete;

  // Takes the first item off `text` and returns it: the match of the item
  // pattern (leading blanks and the trailing comma included) is cut from the
  // front of `text`, and `text` is cleared when nothing but blanks, commas
  // and apostrophes remains. The item loses its trailing commas; a quoted
  // item (first character an apostrophe, closing apostrophe present) comes
  // back unquoted with single apostrophes, anything else as it stands. When
  // no item is found the result is empty and `text` stays as it was.
  // `regEx` is the caller's, so that a loop can reuse its compiled pattern.
  static String GetTokenFromMultiChoiceText(String& text, TZtRegEx& regEx);

  // The display form: the distinct items in the order of a case-blind
  // sorted list, each followed by "(count)" when it occurs more than once,
  // separated by "; ". ‹b,a,b› gives ‹a; b(2)›. A rest in which no item can
  // be found (a lone apostrophe) ends the list.
  static String CompactTokenedMultiChoiceString(StringView text);
};

// The user's wildcards as an SQL LIKE pattern with "~" as its escape
// character: "*" becomes "%", "?" becomes "_", literal "%" and "_" are
// escaped, every "~" of the input is dropped and apostrophes are doubled.
// A value wrapped in apostrophes is converted inside them.
String ZtConvertWildChars(StringView value);

}  // namespace zt
