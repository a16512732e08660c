// Tokenizers over regular expressions: the custom tokenizer and the helpers
// of the generic one.
#include "base/lib/Core/uTokenizer.h"

#include <algorithm>

namespace zt {

// Clamps `pos` at both ends: below 1 counts as 1, and past the end leaves an empty tail instead of
// making `substr` throw. With `pos` 20 in 40 characters, `here` is 19 and `from` is 4, so indexes
// 4 to 18 precede the marker and 19 to 33 follow it.
String ZtTokenizerContextText(const String& data, Integer pos) {
  const size_t at = size_t(std::max<Integer>(pos, 1) - 1);
  const size_t here = std::min(at, data.size());
  const size_t from = here > 15 ? here - 15 : 0;
  String text = data.substr(from, here - from);
  text += u"^^^";
  text += data.substr(here, 15);
  return text;
}

// ---------------------------------------------------------------------------
// TZtCustomTokenizer

TZtCustomTokenizer::TZtCustomTokenizer(const String& text) : fText(text) {}

TZtCustomTokenizer::~TZtCustomTokenizer() = default;

// Anchoring keeps a match from starting beyond the read position, which would silently drop the
// text in between.
TZtRegEx::TZtPerlRegExOption TZtCustomTokenizer::GetRegExOptions() {
  return {TZtRegEx::preCaseLess, TZtRegEx::preAnchored};
}

TZtRegEx* TZtCustomTokenizer::RegExOf(size_t index) {
  // Derived constructors fill the table after the base one has run, so the slots grow here on
  // demand.
  if (fRegExes.size() < fTokens.size()) fRegExes.resize(fTokens.size());
  auto& re = fRegExes[index];
  // Only a changed pattern rebuilds an entry; the subject and the options are fixed when it is
  // built.
  if (!re || re->RegEx() != fTokens[index].RegEx) {
    re = std::make_unique<TZtRegEx>();
    re->SetOptions(GetRegExOptions());
    re->SetSubject(fText);
    re->SetRegEx(fTokens[index].RegEx);
  }
  return re.get();
}

Integer TZtCustomTokenizer::MatchToken(String& value) {
  value.clear();
  for (size_t i = 0; i < fTokens.size(); ++i) {
    if (fTokens[i].RegEx.empty()) continue;
    TZtRegEx* re = RegExOf(i);
    re->SetStart(fPos);
    if (re->MatchAgain()) {
      fActualOffset = re->MatchedOffset();
      fPos = re->Start();
      value = re->MatchedExpression();
      return Integer(i);
    }
  }
  // Nothing matched, so the read position stays put. With five records, the result is 0 past the
  // end of the text and 4 before it; an empty table gives 0, not -1.
  fActualOffset = fPos;
  if (fTokens.empty() || fPos > Integer(fText.size())) return 0;
  return Integer(fTokens.size()) - 1;
}

Integer TZtCustomTokenizer::Next(String& value) {
  if (fReturnLastToken) {
    fReturnLastToken = false;
    value = fLastValue;
    return fLastToken;
  }
  Integer token;
  do {
    token = MatchToken(value);
    // A skipped code that matched nothing would never move on.
  } while (IsSkipToken(token) && !value.empty());
  // Recorded after the loop, so push-back and error messages never see a token that was skipped
  // over.
  fLastToken = token;
  fLastValue = value;
  return token;
}

void TZtCustomTokenizer::CheckNext(Integer token, String& value) {
  // On a mismatch the token is already consumed and `value` filled when the error is raised.
  if (Next(value) != token) UnexpectedToken(token);
}

void TZtCustomTokenizer::PushLastTokenBack() {
  ZT_ASSERT(!fReturnLastToken);
  fReturnLastToken = true;
}

String TZtCustomTokenizer::TokenName(Integer token) const {
  if (token < 0 || size_t(token) >= fTokens.size()) return String();
  return fTokens[size_t(token)].Name;
}

void TZtCustomTokenizer::UnknownToken() {
  throw EZtTokenError(Format(SZtTokenUnknown, {fLastValue, Line(), Column(), fText}));
}

void TZtCustomTokenizer::UnexpectedToken(Integer expectedToken) {
  throw EZtTokenError(Format(SZtTokenUnexpectedExpected,
                             {TokenName(expectedToken), TokenName(fLastToken), fLastValue, Line(), Column(), fText}));
}

void TZtCustomTokenizer::UnexpectedToken() {
  throw EZtTokenError(Format(SZtTokenUnexpected, {TokenName(fLastToken), fLastValue, Line(), Column(), fText}));
}

Integer TZtCustomTokenizer::Line() const {
  Integer line = 1;
  const size_t end = std::min(size_t(fPos - 1), fText.size());
  for (size_t i = 0; i + 1 < fText.size() && i < end; ++i)
    if (fText[i] == u'\r' && fText[i + 1] == u'\n') ++line;
  return line;
}

Integer TZtCustomTokenizer::Column() const {
  // The LF of the nearest CR LF pair at or before the read position.
  const size_t limit = std::min(size_t(fPos), fText.size());
  // In that same text the LF is found at `lf` 3, so the column is 4 - 3 = 1. Without a pair, the
  // column is `fPos` itself.
  for (size_t lf = limit; lf >= 2; --lf) {
    // `lf` is the 1-based position of a candidate LF.
    if (fText[lf - 1] == u'\n' && fText[lf - 2] == u'\r') return fPos - Integer(lf);
  }
  return fPos;
}

String TZtCustomTokenizer::RemainingText() const {
  // A pushed-back token is still to be delivered, so the remaining text starts with it.
  const Integer from = fReturnLastToken ? fActualOffset : fPos;
  if (from < 1 || size_t(from) > fText.size()) return String();
  return fText.substr(size_t(from - 1));
}

}  // namespace zt
