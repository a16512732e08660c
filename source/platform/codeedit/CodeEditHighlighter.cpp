// The code editor's highlighters: one tokeniser, configured per language.
#include "platform/codeedit/CodeEditHighlighter.h"

#include <algorithm>

#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

using rtl::Char;

namespace {

bool CodeEditIsDigit(Char c) { return c >= u'0' && c <= u'9'; }
bool CodeEditIsHexDigit(Char c) {
  return CodeEditIsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool CodeEditIsSpace(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

}  // namespace

TSynCustomHighlighter::TSynCustomHighlighter(TComponent* owner)
    : TComponent(owner),
      fComment(std::make_unique<TSynHighlighterAttributes>(u"Comment", clGreen, TFontStyles{fsItalic})),
      fIdentifier(std::make_unique<TSynHighlighterAttributes>(u"Identifier", clNone)),
      fKey(std::make_unique<TSynHighlighterAttributes>(u"Reserved Word", clNavy, TFontStyles{fsBold})),
      fNumber(std::make_unique<TSynHighlighterAttributes>(u"Number", clBlue)),
      fString(std::make_unique<TSynHighlighterAttributes>(u"String", clMaroon)),
      fSymbol(std::make_unique<TSynHighlighterAttributes>(u"Symbol", clNone)),
      fSpace(std::make_unique<TSynHighlighterAttributes>(u"Space", clNone)) {}

TSynCustomHighlighter::~TSynCustomHighlighter() = default;

std::vector<TSynHighlighterAttributes*> TSynCustomHighlighter::Attributes() const {
  return {fComment.get(), fIdentifier.get(), fKey.get(), fNumber.get(), fString.get(), fSymbol.get(), fSpace.get()};
}

TSynHighlighterAttributes* TSynCustomHighlighter::GetTokenAttribute() const {
  switch (fKind) {
    case TSynTokenKind::Space: return fSpace.get();
    case TSynTokenKind::Identifier: return fIdentifier.get();
    case TSynTokenKind::Key: return fKey.get();
    case TSynTokenKind::Number: return fNumber.get();
    case TSynTokenKind::String: return fString.get();
    case TSynTokenKind::Comment: return fComment.get();
    case TSynTokenKind::Symbol:
    case TSynTokenKind::Unknown: return fSymbol.get();
  }
  return fSymbol.get();
}

bool TSynCustomHighlighter::IsIdentChar(Char c) const {
  if (c == u'_' || CodeEditIsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  // Letters beyond ASCII (accented names); surrogates are taken as letters.
  return c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F);
}

void TSynCustomHighlighter::SetKeywords(std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words) {
    fKeywords.insert(rtl::UpperCase(w));
    fLongestKeyword = std::max(fLongestKeyword, std::char_traits<char16_t>::length(w));
  }
}

bool TSynCustomHighlighter::IsKeyword(StringView word) const {
  return word.size() <= fLongestKeyword && fKeywords.count(rtl::UpperCase(word)) > 0;
}

bool TSynCustomHighlighter::StartsAt(Integer pos, StringView text) const {
  return !text.empty() && size_t(pos) + text.size() <= fLine.size() && fLine.substr(size_t(pos), text.size()) == text;
}

void TSynCustomHighlighter::SetLine(StringView line) {
  fOwnLine.assign(line);
  SetLineView(fOwnLine);
}

void TSynCustomHighlighter::SetLineView(StringView line) {
  fLine = line;
  fRun = 0;
  fTokenPos = 0;
  Next();
}

void TSynCustomHighlighter::ResumeLine(StringView line, const TSynTokenState& state) {
  fLine = line;
  fTokenPos = state.TokenPos;
  fRun = state.Run;
  fRange = state.Range;
  fKind = state.Kind;
}

void TSynCustomHighlighter::ResumeEditedToken(StringView line, const TSynTokenState& state, Integer knownTo) {
  fLine = line;
  fTokenPos = state.TokenPos;
  fRange = state.Range;
  fRun = std::clamp<Integer>(knownTo, state.TokenPos, Integer(line.size()));
  const Integer n = Integer(line.size());
  if (fQuoteName && state.TokenPos < n && fLine[size_t(state.TokenPos)] == fQuoteName) {
    // A quoted name ends at its quote, not at the end of a word: read
    // again from its start.
    fRun = state.TokenPos;
    ReadToken();
    fTokenisedChars += fRun - std::min(fRun, knownTo);
    return;
  }
  if (state.Kind == TSynTokenKind::Space) {
    fKind = TSynTokenKind::Space;
    while (fRun < n && CodeEditIsSpace(fLine[size_t(fRun)])) ++fRun;
  } else {
    while (fRun < n && IsIdentChar(fLine[size_t(fRun)])) ++fRun;
    fKind = IsKeyword(fLine.substr(size_t(fTokenPos), size_t(fRun - fTokenPos))) ? TSynTokenKind::Key
                                                                                 : TSynTokenKind::Identifier;
  }
  fTokenisedChars += fRun - std::min(fRun, knownTo);
}

// The rest of a block comment: up to and with its closing text, or to the
// end of the line (the range stays open).
void TSynCustomHighlighter::ReadComment(Integer block) {
  const String& close = fBlockComments[size_t(block)].Close;
  const Integer n = Integer(fLine.size());
  while (fRun < n) {
    if (StartsAt(fRun, close)) {
      fRun += Integer(close.size());
      fRange = 0;
      return;
    }
    ++fRun;
  }
  fRange = block + 1;
}

void TSynCustomHighlighter::Next() {
  ReadToken();
  fTokenisedChars += fRun - fTokenPos;
}

void TSynCustomHighlighter::ReadToken() {
  fTokenPos = fRun;
  const Integer n = Integer(fLine.size());
  if (fRun >= n) return;
  if (fRange > 0 && fRange <= Integer(fBlockComments.size())) {
    fKind = TSynTokenKind::Comment;
    ReadComment(fRange - 1);
    return;
  }
  const Char c = fLine[size_t(fRun)];
  if (CodeEditIsSpace(c)) {
    fKind = TSynTokenKind::Space;
    while (fRun < n && CodeEditIsSpace(fLine[size_t(fRun)])) ++fRun;
    return;
  }
  if (StartsAt(fRun, fLineComment)) {
    fKind = TSynTokenKind::Comment;
    fRun = n;
    return;
  }
  for (size_t b = 0; b < fBlockComments.size(); ++b) {
    if (!StartsAt(fRun, fBlockComments[b].Open)) continue;
    fKind = TSynTokenKind::Comment;
    fRun += Integer(fBlockComments[b].Open.size());
    ReadComment(Integer(b));
    return;
  }
  if (c == u'\'' || (fCharCodes && c == u'#')) {
    // 'it''s', #13#10 and their runs are one string token.
    fKind = TSynTokenKind::String;
    while (fRun < n) {
      const Char d = fLine[size_t(fRun)];
      if (d == u'\'') {
        ++fRun;
        while (fRun < n) {
          if (fLine[size_t(fRun)] == u'\'') {
            if (fRun + 1 < n && fLine[size_t(fRun + 1)] == u'\'') {
              fRun += 2;
              continue;
            }
            ++fRun;
            break;
          }
          ++fRun;
        }
      } else if (fCharCodes && d == u'#') {
        ++fRun;
        if (fRun < n && fLine[size_t(fRun)] == u'$') ++fRun;
        while (fRun < n && CodeEditIsHexDigit(fLine[size_t(fRun)])) ++fRun;
      } else {
        break;
      }
    }
    return;
  }
  if (fQuoteName && c == fQuoteName) {
    fKind = TSynTokenKind::Identifier;
    ++fRun;
    while (fRun < n && fLine[size_t(fRun)] != fQuoteName) ++fRun;
    if (fRun < n) ++fRun;
    return;
  }
  if (CodeEditIsDigit(c) || (fHexNumbers && c == u'$' && fRun + 1 < n && CodeEditIsHexDigit(fLine[size_t(fRun + 1)]))) {
    fKind = TSynTokenKind::Number;
    if (c == u'$') {
      ++fRun;
      while (fRun < n && CodeEditIsHexDigit(fLine[size_t(fRun)])) ++fRun;
      return;
    }
    while (fRun < n && CodeEditIsDigit(fLine[size_t(fRun)])) ++fRun;
    // A fraction, but not the ".." of a range.
    if (fRun + 1 < n && fLine[size_t(fRun)] == u'.' && CodeEditIsDigit(fLine[size_t(fRun + 1)])) {
      ++fRun;
      while (fRun < n && CodeEditIsDigit(fLine[size_t(fRun)])) ++fRun;
    }
    if (fRun < n && (fLine[size_t(fRun)] == u'e' || fLine[size_t(fRun)] == u'E')) {
      Integer e = fRun + 1;
      if (e < n && (fLine[size_t(e)] == u'+' || fLine[size_t(e)] == u'-')) ++e;
      if (e < n && CodeEditIsDigit(fLine[size_t(e)])) {
        fRun = e;
        while (fRun < n && CodeEditIsDigit(fLine[size_t(fRun)])) ++fRun;
      }
    }
    return;
  }
  if (IsIdentChar(c)) {
    while (fRun < n && IsIdentChar(fLine[size_t(fRun)])) ++fRun;
    fKind = IsKeyword(fLine.substr(size_t(fTokenPos), size_t(fRun - fTokenPos))) ? TSynTokenKind::Key
                                                                                 : TSynTokenKind::Identifier;
    return;
  }
  // One symbol character per token: brackets stand alone for matching.
  fKind = c < 0x20 ? TSynTokenKind::Unknown : TSynTokenKind::Symbol;
  ++fRun;
}

TSynScriptSyn::TSynScriptSyn(TComponent* owner) : TSynCustomHighlighter(owner) {
  fLineComment = u"//";
  fBlockComments = {{u"{", u"}"}, {u"(*", u"*)"}};
  fCharCodes = true;
  fHexNumbers = true;
  SetKeywords({u"and",     u"array",     u"as",       u"begin",   u"break",     u"case",    u"class",
               u"const",   u"constructor", u"continue", u"destructor", u"div",   u"do",      u"downto",
               u"else",    u"end",       u"except",   u"exit",    u"finally",   u"for",     u"function",
               u"goto",    u"if",        u"implementation", u"in", u"inherited", u"interface", u"is",
               u"label",   u"mod",       u"nil",      u"not",     u"of",        u"on",      u"or",
               u"procedure", u"program", u"property", u"raise",   u"record",    u"repeat",  u"set",
               u"shl",     u"shr",       u"string",   u"then",    u"to",        u"try",     u"type",
               u"unit",    u"until",     u"uses",     u"var",     u"while",     u"with",    u"xor"});
}

TSynSQLSyn::TSynSQLSyn(TComponent* owner) : TSynCustomHighlighter(owner) {
  fLineComment = u"--";
  fBlockComments = {{u"/*", u"*/"}};
  fQuoteName = u'"';
  SetKeywords({u"add",      u"all",     u"alter",    u"and",      u"any",     u"as",       u"asc",
               u"between",  u"by",      u"case",     u"cast",     u"check",   u"coalesce", u"column",
               u"commit",   u"constraint", u"count", u"create",   u"cross",   u"default",  u"delete",
               u"desc",     u"distinct", u"drop",    u"else",     u"end",     u"escape",   u"except",
               u"exists",   u"foreign", u"from",     u"full",     u"group",   u"having",   u"in",
               u"index",    u"inner",   u"insert",   u"intersect", u"into",   u"is",       u"join",
               u"key",      u"left",    u"like",     u"max",      u"min",     u"not",      u"null",
               u"on",       u"or",      u"order",    u"outer",    u"primary", u"references", u"right",
               u"rollback", u"select",  u"set",      u"sum",      u"table",   u"then",     u"union",
               u"unique",   u"update",  u"values",   u"view",     u"when",    u"where",    u"with"});
}

}  // namespace vcl
