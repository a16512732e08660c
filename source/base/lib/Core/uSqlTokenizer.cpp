// The SQL tokenizer's rule table.
#include "base/lib/Core/uSqlTokenizer.h"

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

IPtr<IZtSqlTokenizer> TZtSqlTokenizer::New(const String& sql) {
  return IPtr<IZtSqlTokenizer>(NewObject<TZtSqlTokenizer>(sql));
}

void TZtSqlTokenizer::InitRules(const String& data) {
  TZtTokenizer<TZtSqlToken>::InitRules(data);
  for (const auto& rule : ZtSqlTokenRules)
    AddRule(NewObject<TZtSqlRegExTokenizerRule>(data, rule.Token, String(rule.Pattern)));
}

}  // namespace zt
