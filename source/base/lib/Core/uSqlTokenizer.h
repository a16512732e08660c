// The SQL tokenizer: SQL as the framework writes it (with its replacement
// marks "{...}", "{$...}" and "%...%", ":name" parameters and the dialect
// section markers "#ALL", "#IB", "#ORA", "#MS") cut into a chain of typed
// tokens. Blanks and comments are tokens like any other; callers skip what
// they do not need. What a dialect section means is the business of the
// conversion of SQL scripts (base/lib/Core/uDBFunc.h); here the markers are
// only recognised.
//
// A tokenizer is made per SQL text (`TZtSqlTokenizer::New`), walked forward
// once and dropped. A character that no rule matches raises ENotMatched
// (base/lib/Core/uTokenizer.h) from `New` or `Next`.
#pragma once

#include "base/lib/Core/uTokenizer.h"

namespace zt {

enum TZtSqlToken : Byte {
  nstComment,
  nstSelect,
  nstInsert,
  nstUpdate,
  nstDelete,
  nstFrom,
  nstWhere,
  nstOrderBy,
  nstGroupBy,
  nstHaving,
  nstUnionAll,
  nstUnion,
  nstAs,
  nstJoin,
  nstLeft,
  nstFull,
  nstInner,
  nstOuter,
  nstOn,
  nstCase,
  nstWhen,
  nstThen,
  nstElse,
  nstEnd,
  nstNull,
  nstNot,
  nstAnd,
  nstOr,
  nstSet,
  nstLeftParen,
  nstRightParen,
  nstDot,
  nstComma,
  nstAsterisk,
  nstSlash,
  nstPlus,
  nstMinus,
  nstConcat,
  nstEqual,
  nstNotEqual,
  nstLessThan,
  nstGreaterThan,
  nstParameter,
  nstColon,
  nstReplacement1,
  nstReplacement2,
  nstReplacement3,
  nstSectionALL,
  nstSectionIB,
  nstSectionORA,
  nstSectionMS,
  nstLeftBrace,
  nstRightBrace,
  nstWhiteSpace,
  nstNumber,
  nstString,
  nstIdent,
  nstBegin,  // declared for callers; no rule makes it (BEGIN is an identifier)
  nstSetNoCountOn,
  nstLeftSquareBracket,
  nstRightSquareBracket,
  nstLineComment,
  nstSemicolon,
};
inline constexpr Integer ZtSqlTokenCount = Integer(nstSemicolon) + 1;

// The SQL tokenizer's interface: the generic one over TZtSqlToken.
using IZtSqlTokenizer = IZtTokenizer<TZtSqlToken>;
using IZtSqlTokenizerToken = IZtTokenizerToken<TZtSqlToken>;

// One rule of the SQL table and its pattern, in the order the rules are
// tried.
struct TZtSqlTokenRule {
  TZtSqlToken Token;
  const char16_t* Pattern;
};
extern const TZtSqlTokenRule ZtSqlTokenRules[62];

class TZtSqlTokenizer : public TZtTokenizer<TZtSqlToken> {
 public:
  using TZtSqlRegExTokenizerRule = TZtRegExTokenizerRule<TZtSqlToken>;

  // A tokenizer over `sql` at its first token (Eof for an empty text);
  // ENotMatched when the first token matches no rule.
  static IPtr<IZtSqlTokenizer> New(const String& sql);

  explicit TZtSqlTokenizer(const String& data) : TZtTokenizer<TZtSqlToken>(data) {}

 protected:
  void InitRules(const String& data) override;
};

}  // namespace zt
