// The SQL tokenizer's rule table.
#include "base/lib/Core/uSqlTokenizer.h"

#include <algorithm>
#include <iterator>

namespace zt {

// Keywords need word boundaries so that "SELECTED" or "ORDERS" stay
// identifiers; two-word keywords come before their first word's rule.
// Quoted strings, names and parameters take runs of other characters as
// one unit, so that an unterminated quote fails in linear time instead of
// trying every way to split the rest of the text.
const TZtSqlTokenRule ZtSqlTokenRules[62] = {
    {nstComment, uR"(/\*(?:.|\n|\r)*?\*/)"},
    {nstSelect, uR"(\bSELECT\b)"},
    {nstInsert, uR"(\bINSERT\b)"},
    {nstUpdate, uR"(\bUPDATE\b)"},
    {nstDelete, uR"(\bDELETE\b)"},
    {nstFrom, uR"(\bFROM\b)"},
    {nstWhere, uR"(\bWHERE\b)"},
    {nstOrderBy, uR"(\bORDER\s+BY\b)"},
    {nstGroupBy, uR"(\bGROUP\s+BY\b)"},
    {nstHaving, uR"(\bHAVING\b)"},
    {nstUnionAll, uR"(\bUNION\s+ALL\b)"},
    {nstUnion, uR"(\bUNION\b)"},
    {nstAs, uR"(\bAS\b)"},
    {nstJoin, uR"(\bJOIN\b)"},
    {nstLeft, uR"(\bLEFT\b)"},
    {nstFull, uR"(\bFULL\b)"},
    {nstInner, uR"(\bINNER\b)"},
    {nstOuter, uR"(\bOUTER\b)"},
    {nstOn, uR"(\bON\b)"},
    {nstCase, uR"(\bCASE\b)"},
    {nstWhen, uR"(\bWHEN\b)"},
    {nstThen, uR"(\bTHEN\b)"},
    {nstElse, uR"(\bELSE\b)"},
    {nstEnd, uR"(\bEND(?!\$)\b)"},
    {nstNull, uR"(\bNULL\b)"},
    {nstNot, uR"(\bNOT\b)"},
    {nstAnd, uR"(\bAND\b)"},
    {nstOr, uR"(\bOR\b)"},
    {nstSetNoCountOn, uR"(\bSET\s+NOCOUNT\s+ON\b)"},
    {nstSet, uR"(\bSET\b)"},
    {nstLeftParen, uR"(\()"},
    {nstRightParen, uR"(\))"},
    {nstDot, uR"(\.)"},
    {nstComma, uR"(,)"},
    {nstSemicolon, uR"(;)"},
    {nstAsterisk, uR"(\*)"},
    {nstSlash, uR"(/)"},
    {nstPlus, uR"(\+)"},
    {nstLineComment, uR"(\-\-[^\n]*(?:\n|$))"},
    {nstMinus, uR"(-)"},
    {nstConcat, uR"(\|\|)"},
    {nstEqual, uR"(=)"},
    {nstNotEqual, uR"(<>|!=)"},
    {nstLessThan, uR"(<)"},
    {nstGreaterThan, uR"(>)"},
    {nstLeftSquareBracket, uR"(\[)"},
    {nstRightSquareBracket, uR"(\])"},
    {nstParameter, uR"(\:(?:"(?:[^"]++|"")*"|[_a-z][_a-z0-9$]*))"},
    {nstColon, uR"(\:)"},
    {nstReplacement1, uR"(\{\$.+?\})"},
    {nstReplacement2, uR"((?<!@)\{.+?\})"},
    {nstReplacement3, uR"(%.+?%)"},
    {nstSectionALL, uR"(#ALL)"},
    {nstSectionIB, uR"(#IB)"},
    {nstSectionORA, uR"(#ORA)"},
    {nstSectionMS, uR"(#MS)"},
    {nstLeftBrace, uR"(\{)"},
    {nstRightBrace, uR"(\})"},
    {nstWhiteSpace, uR"(\s*)"},
    {nstNumber, uR"(\d+(?:\.\d+)?)"},
    {nstString, uR"('(?:[^']++|'')*')"},
    {nstIdent, uR"((?:"(?:[^"]++|"")*"|[_a-z@#][_a-z0-9$@#]*))"},
};

namespace {

// The characters that end a line for the rule patterns ("." matches none
// of them).
bool SqlTokenLineBreak(Char c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
         c == u'\u2029';
}

// A rule for a mark that a closing mark ends further on: a comment ("/*"
// to "*/", across lines) or a replacement mark ("{" to "}", "{$" to "}",
// "%" to "%", within a line). When the opening stands at a position and
// the pattern still fails, no closing mark follows within its reach (up to
// the end of the text, or of the line, or up to a character the pattern
// cannot pass); every later opening within that reach fails as well. The
// rule remembers that reach for the rest of the pass, so that a text full
// of openings is read in linear time instead of searching to the end from
// each of them.
class TSqlClosedMarkRule : public TZtRegExTokenizerRule<TZtSqlToken> {
 public:
  using inherited = TZtRegExTokenizerRule<TZtSqlToken>;
  TSqlClosedMarkRule(const String& data, TZtSqlToken token, const String& pattern, StringView opening,
                     bool lineBound, Char notAfter)
      : inherited(data, token, pattern),
        fData(data),
        fOpening(opening),
        fLineBound(lineBound),
        fNotAfter(notAfter) {}

  bool Match(Integer& pos) override {
    if (pos < fFailsBefore) return false;
    if (inherited::Match(pos)) return true;
    // Only a failure for want of a closing mark tells anything about the
    // next openings (not one the pattern refuses for what stands before).
    const size_t at = size_t(pos - 1);
    if (StringView(fData).substr(at, fOpening.size()) == fOpening && !(fNotAfter && at > 0 && fData[at - 1] == fNotAfter))
      fFailsBefore = Integer(ReachEnd(at)) + 1;
    return false;
  }

 private:
  // Where the search for a closing mark after the opening at `at` stops
  // (0-based): the first character that the pattern cannot pass.
  size_t ReachEnd(size_t at) const {
    size_t i = at + fOpening.size();
    if (fLineBound) {
      while (i < fData.size() && !SqlTokenLineBreak(fData[i])) ++i;
    } else {
      // "(?:.|\n|\r)" passes every character but the other line breaks.
      while (i < fData.size() && (!SqlTokenLineBreak(fData[i]) || fData[i] == u'\n' || fData[i] == u'\r')) ++i;
    }
    return i;
  }

  const String fData;
  const StringView fOpening;
  const bool fLineBound;
  // A character before the opening that the pattern refuses (0 for none).
  const Char fNotAfter;
  // 1-based: openings before this position have no closing mark.
  Integer fFailsBefore = 0;
};

// The rules searching for a closing mark: their opening, whether the
// search stays within the line, and a character the pattern refuses before
// the opening.
struct TSqlClosedMark {
  TZtSqlToken Token;
  const char16_t* Opening;
  bool LineBound;
  Char NotAfter;
};
constexpr TSqlClosedMark kSqlClosedMarks[] = {
    {nstComment, u"/*", false, 0},
    {nstReplacement1, u"{$", true, 0},
    {nstReplacement2, u"{", true, u'@'},
    {nstReplacement3, u"%", true, 0},
};

}  // namespace

IPtr<IZtSqlTokenizer> TZtSqlTokenizer::New(const String& sql) {
  return IPtr<IZtSqlTokenizer>(NewObject<TZtSqlTokenizer>(sql));
}

void TZtSqlTokenizer::InitRules(const String& data) {
  TZtTokenizer<TZtSqlToken>::InitRules(data);
  for (const auto& rule : ZtSqlTokenRules) {
    const auto closed = std::ranges::find(kSqlClosedMarks, rule.Token, &TSqlClosedMark::Token);
    if (closed != std::end(kSqlClosedMarks))
      AddRule(NewObject<TSqlClosedMarkRule>(data, rule.Token, String(rule.Pattern), closed->Opening,
                                            closed->LineBound, closed->NotAfter));
    else
      AddRule(NewObject<TZtSqlRegExTokenizerRule>(data, rule.Token, String(rule.Pattern)));
  }
}

}  // namespace zt
