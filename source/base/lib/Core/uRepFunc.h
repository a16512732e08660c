// Preparation of expression texts before they reach the expression parser
// (qrexpr.h), and the split of dotted DataSet.Field.Rest paths.
//
// - `ZtRemoveBraceComments` deletes {comments}; braces inside 'literals'
//   stay, comments do not nest, an unclosed '{' removes the rest.
// - `ZtExtractStatement` cuts the first statement (up to a delimiter outside
//   a literal) and brings it into the parser's normal form: CR LF pairs and
//   TABs outside literals become blanks, blanks outside literals disappear,
//   and the words "and", "or" and "not" (any case, between separators) come
//   back in lower case with one blank on each side.
// - `ZtPosOfSecondDot` finds the second '.' of a path.
//
// Literals are written between apostrophes; a doubled apostrophe is one
// unit inside and outside literals. Positions are 1-based. The routines hold
// no state and never raise on any text.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

// Removes every comment from `text` in place.
void ZtRemoveBraceComments(String& text);

// The first statement of `text` in normal form; `text` keeps what follows
// the statement's delimiter, untouched. An empty text gives an empty
// statement; a text without the delimiter gives all of it and leaves `text`
// empty.
String ZtExtractStatement(String& text, Char delimiter);

// The 1-based position of the second '.' in `text`; 0 when it has fewer.
Integer ZtPosOfSecondDot(StringView text);

}  // namespace zt
