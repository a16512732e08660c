#include "base/lib/Core/uFullTextCondition.h"

#include <algorithm>

#include "base/lib/Core/iDBTypes.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {

constexpr Integer kWordStart = -1;
constexpr Integer kPhraseMark = -2;

constexpr char16_t SSignWithoutWord[] = u"Chyba vo výraze, za %s musí nasledovať slovo bez medzier.";
constexpr char16_t SCannotFollow[] = u"Chyba vo výraze, %s nemôže nasledovať za %s.";
constexpr char16_t SIncomplete[] = u"Výraz je neúplný alebo nesúhlasí počet zátvoriek";

bool IsSeparator(Char c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
bool IsOperatorChar(Char c) { return c == u'(' || c == u')' || c == u'+' || c == u'-'; }


}  // namespace

// ---------------------------------------------------------------------------
// TZtDelimPointList

void TZtDelimPointList::InsertValue(Integer index, const TZtDelimPoint& value) {
  ZT_ASSERT(index >= 0 && index <= Count());
  fPoints.insert(fPoints.begin() + index, value);
}

const TZtDelimPoint& TZtDelimPointList::Point(Integer index) const {
  ZT_ASSERT(index >= 0 && index < Count());
  return fPoints[size_t(index)];
}

void TZtDelimPointList::DeleteAndFree(Integer index) {
  ZT_ASSERT(index >= 0 && index < Count());
  fPoints.erase(fPoints.begin() + index);
}

void TZtDelimPointList::Sort() {
  std::stable_sort(fPoints.begin(), fPoints.end(), [](const TZtDelimPoint& a, const TZtDelimPoint& b) {
    return a.fPos != b.fPos ? a.fPos < b.fPos : a.DelimIndex < b.DelimIndex;
  });
}

// ---------------------------------------------------------------------------
// TZtWordParser

void TZtWordParser::AddDelimWord(StringView delimWord, bool whiteSpaceBeforeWord) {
  for (const auto& w : fDelimWords)
    if (SameText(w.Word, delimWord)) return;
  fDelimWords.push_back({String(delimWord), whiteSpaceBeforeWord});
}

void TZtWordParser::FindOccurrences(StringView delim, Integer index, bool whiteBefore,
                                    bool isPhrase) {
  if (delim.empty()) return;
  const StringView text = fText;
  const bool wordLike = !IsSeparator(delim[0]) && !IsOperatorChar(delim[0]) && !isPhrase;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(delim, from);
    if (at == StringView::npos) break;
    from = at + delim.size();
    const size_t after = at + delim.size();
    if (wordLike && after < text.size() && !IsSeparator(text[after])) continue;
    const Integer p = Integer(at) + 1;
    if (p > 1 && fEscapeChar != 0 && text[at - 1] == fEscapeChar) {
      fEscPoss.push_back(p - 1);
      continue;
    }
    if (p == 1 || !whiteBefore || IsSeparator(text[at - 1])) fPoints.AddValue({p, index});
  }
}

Integer TZtWordParser::DelimLength(const TZtDelimPoint& point) const {
  if (point.DelimIndex < 0) return 0;
  return Integer(fDelimWords[size_t(point.DelimIndex)].Word.size());
}

void TZtWordParser::Parse(StringView text) {
  fText = String(text);
  // Longest first, so that "||" is found before "|".
  std::stable_sort(fDelimWords.begin(), fDelimWords.end(),
                   [](const TDelimWord& a, const TDelimWord& b) { return a.Word.size() > b.Word.size(); });
  fPoints.Clear();
  fEscPoss.clear();
  for (size_t i = 0; i < fDelimWords.size(); ++i)
    FindOccurrences(fDelimWords[i].Word, Integer(i), fDelimWords[i].WhiteBefore, false);
  if (fPhraseChar != 0) {
    const Char phrase[1] = {fPhraseChar};
    FindOccurrences(StringView(phrase, 1), kPhraseMark, false, true);
  }
  fPoints.Sort();

  if (fPoints.Count() == 0 || fPoints.Point(0).fPos > 1 || fPoints.Point(0).DelimIndex < 0)
    fPoints.InsertValue(0, {1, kWordStart});
  fPoints.AddValue({Integer(fText.size()) + 1, kWordStart});

  // Phrase marks open and close phrases in which no delimiter counts, and a
  // point inside the delimiter word before it is no point. The end point
  // always stays: a phrase that is never closed runs to the end of the text
  // instead of losing it.
  bool inPhrase = false;
  Integer i = 1;
  while (i < fPoints.Count() - 1) {
    const TZtDelimPoint point = fPoints.Point(i);
    const TZtDelimPoint& before = fPoints.Point(i - 1);
    if (point.DelimIndex == kPhraseMark) {
      fEscPoss.push_back(point.fPos);
      fPoints.DeleteAndFree(i);
      inPhrase = !inPhrase;
    } else if (inPhrase) {
      fPoints.DeleteAndFree(i);
    } else if (before.DelimIndex >= 0 && point.fPos < before.fPos + DelimLength(before)) {
      fPoints.DeleteAndFree(i);
    } else {
      ++i;
    }
  }
  std::sort(fEscPoss.begin(), fEscPoss.end());
  First();
}

String TZtWordParser::Token() const {
  if (Bof() || Eof()) return String();
  const TZtDelimPoint& point = fPoints.Point(fPointPos);
  return point.DelimIndex < 0 ? String() : fDelimWords[size_t(point.DelimIndex)].Word;
}

String TZtWordParser::TokenText() const {
  if (Bof() || Eof()) return String();
  const TZtDelimPoint& point = fPoints.Point(fPointPos);
  const Integer first = point.fPos + DelimLength(point);  // 1-based
  const Integer end = fPoints.Point(fPointPos + 1).fPos;  // exclusive
  String result;
  for (Integer pos = first; pos < end && pos <= Integer(fText.size()); ++pos) {
    if (std::binary_search(fEscPoss.begin(), fEscPoss.end(), pos)) continue;
    result += fText[size_t(pos - 1)];
  }
  return result;
}

Integer TZtWordParser::TokenPos() const {
  if (fPointPos < 0 || fPointPos >= fPoints.Count()) return 0;
  return fPoints.Point(fPointPos).fPos;
}

// ---------------------------------------------------------------------------
// TFulltextAutomat

namespace {

enum TTokenClass { tcNone, tcJoin, tcUnary, tcModifier, tcBlockIn, tcBlockOut, tcEmpty };

TTokenClass ClassOf(const String& token, const String& tokenText) {
  if (token == u"AND" || token == u"OR") return tcJoin;
  if (token == u"(") return tcBlockIn;
  if (token == u")") return tcBlockOut;
  if (token == u"NOT") return tcUnary;
  if ((token == u"+" || token == u"-") && !tokenText.empty()) return tcModifier;
  if (token.empty() || token == u" ") return tcEmpty;
  return tcNone;
}

// The state a token of class `c` leads to from `state`; asEnd when none.
TfaState NextState(TfaState state, TTokenClass c) {
  constexpr TfaState x = asEnd;
  // Columns: join, unary, modifier, block in, block out, empty.
  static constexpr TfaState kTable[][6] = {
      /* asBegin */ {x, asUnOper, asUnModif, asBlockIn, x, asBegin},
      /* asEnd */ {x, x, x, x, x, x},
      /* asWord */ {asBinOper, x, x, x, asBlockOut, asEmpty},
      /* asBlockIn */ {x, asUnOper, asUnModif, asBlockIn, x, asEmptyWaitingExpress},
      /* asBlockOut */ {asBinOper, x, x, x, asBlockOut, asEmpty},
      /* asBinOper */ {x, asUnOper, asUnModif, asBlockIn, x, asEmptyWaitingExpress},
      /* asUnOper */ {x, x, x, asBlockIn, x, asEmptyWaitingExpress},
      /* asUnModif */ {x, x, x, x, x, x},
      /* asEmpty */ {asBinOper, asUnOper, asUnModif, asBlockIn, asBlockOut, asEmpty},
      /* asEmptyWaitingExpress */ {x, asUnOper, asUnModif, asBlockIn, x, asEmptyWaitingExpress},
  };
  if (c == tcNone) return x;
  return kTable[state][int(c) - int(tcJoin)];
}

}  // namespace

void TFulltextAutomat::Move(TfaState to) {
  const TfaState from = fState;
  if (to == asUnModif && (from == asBegin || from == asEmptyWaitingExpress)) {
    fToken = fToken == u"-" ? String(u"NOT ") : String();
  } else if (to == asUnModif && (from == asBlockIn || from == asBinOper)) {
    fToken = fToken == u"-" ? String(u" NOT ") : String();
  } else if (from == asEmpty) {
    if (to == asWord)
      fToken = u"AND ";
    else if (to == asBlockIn || to == asUnOper)
      fToken = u"AND " + fToken;
    else if (to == asUnModif)
      fToken = fToken == u"-" ? String(u"AND NOT ") : String(u"AND ");
  }
  if (to == asBlockIn) ++fBlockLevel;
  if (to == asBlockOut) --fBlockLevel;
  fState = to;
}

void TFulltextAutomat::Step(const String& token, const String& tokenText) {
  String normal = token;
  if (normal == u"&&")
    normal = u"AND";
  else if (normal == u"||" || normal == u"|")
    normal = u"OR";
  fToken = normal;
  fTokenText = tokenText;

  auto fail = [&]() {
    if (token == u"+" || token == u"-")
      throw ZtError(2918, Format(SSignWithoutWord, {token}), esInformational);
    throw ZtError(2918, Format(SCannotFollow, {token + tokenText, fOriginal}), esInformational);
  };

  const TfaState next = NextState(fState, ClassOf(fToken, fTokenText));
  if (next == asEnd) fail();
  Move(next);
  if (!fTokenText.empty()) {
    if (fState == asEnd || fState == asWord || fState == asBlockOut) fail();
    Move(asWord);
  }

  fResult += fToken;
  if (fState == asWord)
    fResult += fOnWord ? fOnWord->Complete(fTokenText) : fTokenText;
  else
    fResult += fTokenText;
  fOriginal += token;
  fOriginal += tokenText;
}

String TFulltextAutomat::Result() const {
  const bool complete = fState == asEnd || fState == asWord || fState == asBlockOut || fState == asEmpty;
  if (fBlockLevel != 0 || !complete) throw ZtError(2917, SIncomplete, esInformational);
  return u" ( " + fResult + u" ) ";
}

// ---------------------------------------------------------------------------
// TZtFullTextConditionOnWord

String TZtFullTextConditionOnWord::Complete(const String& word) {
  String literal = ZtNationalLiteralPrefix(ZtTextColumnTypeCode);
  literal += u'\'';
  for (Char c : word) {
    literal += c;
    if (c == u'\'') literal += u'\'';
  }
  literal += u'\'';
  if (fReplaceMark.empty()) return fTemplate;
  return ZRLString::SearchReplace(fTemplate, fReplaceMark, literal, {srAll});
}

// ---------------------------------------------------------------------------
// TZtFullTextConditionFinalSQL

bool TZtFullTextConditionFinalSQL::Process(const String& templ, const String& fullTextCond,
                                           const String& escape, const String& phrase,
                                           String& parsed, String& error, bool doUpper) {
  parsed.clear();
  error.clear();

  const StringView marker = ZtFullTextMarker;
  String prefix, suffix, wordTemplate = templ;
  const size_t p1 = templ.find(marker);
  if (p1 != String::npos) {
    const size_t p2 = templ.find(marker, p1 + marker.size());
    if (p2 != String::npos) {
      prefix = templ.substr(0, p1);
      suffix = templ.substr(p2 + marker.size());
      wordTemplate = templ.substr(p1 + marker.size(), p2 - p1 - marker.size());
    }
  }
  if (!fOnWord) fOnWord = NewObject<TZtFullTextConditionOnWord>();
  fOnWord->SetTemplate(wordTemplate);

  TFulltextAutomat automat;
  automat.SetOnWord(fOnWord);

  TZtWordParser parser;
  static constexpr std::pair<const char16_t*, bool> kDelimiters[] = {
      {u"AND", true}, {u"OR", true}, {u"NOT", true}, {u"(", false}, {u")", false}, {u"&&", true},
      {u"||", true},  {u"|", true},  {u"-", true},   {u"+", true},  {u" ", false},
  };
  for (const auto& [word, white] : kDelimiters) parser.AddDelimWord(word, white);
  if (!escape.empty()) parser.SetEscapeChar(escape[0]);
  if (!phrase.empty()) parser.SetPhraseChar(phrase[0]);

  String condition = fullTextCond;
  if (condition.size() > 1 && condition.front() == u'\'' && condition.back() == u'\'')
    condition = condition.substr(1, condition.size() - 2);
  if (condition.empty()) return true;

  try {
    parser.Parse(condition);
    while (!parser.Eof()) {
      const String text = doUpper ? AnsiUpperCase(parser.TokenText()) : parser.TokenText();
      automat.Step(parser.Token(), text);
      parser.Next();
    }
    parsed = prefix + automat.Result() + suffix;
  } catch (const Exception& e) {
    parsed.clear();
    error = e.Message();
    return false;
  }
  return true;
}

}  // namespace zt
