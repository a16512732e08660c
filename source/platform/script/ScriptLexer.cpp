/*
 * Cuts a text into tokens by advancing a small scan state (offset, line, line start) that Scan
 * receives by reference. Scan first steps over blanks and comments, then chooses a branch by the
 * first character and copies the matched source into the token. Next advances the real state,
 * while Peek scans with a copy and stores both token and state, which the following Next adopts
 * instead of scanning again. SetText must run before a new text is read, since it resets the
 * state, the look-ahead and the comment counters.
 */
#include "platform/script/ScriptLexer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace script {

namespace {

// Code units from 0xC0 up count as letters, so both halves of a surrogate pair stay within one
// name.
bool IsIdentStart(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0xC0;
}

bool IsIdentPart(Char c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(Char c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

Char AsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

bool SameAscii(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Lower-case, sorted for the binary search below.
constexpr std::array<std::u16string_view, 63> kReservedWords = {
    u"and", u"array", u"as", u"asm", u"begin", u"case",
    u"class", u"const", u"constructor", u"destructor", u"dispinterface", u"div",
    u"do", u"downto", u"else", u"end", u"except", u"exports",
    u"file", u"finalization", u"finally", u"for", u"function", u"goto",
    u"if", u"implementation", u"in", u"inherited", u"initialization", u"inline",
    u"interface", u"is", u"label", u"library", u"mod", u"nil",
    u"not", u"object", u"of", u"or", u"packed", u"procedure",
    u"program", u"property", u"raise", u"record", u"repeat", u"resourcestring",
    u"set", u"shl", u"shr", u"then", u"threadvar", u"to",
    u"try", u"type", u"unit", u"until", u"uses", u"var",
    u"while", u"with", u"xor",
};
// The binary search in IsReservedWord needs this order; a word added out of place fails the build
// rather than going unrecognised.
static_assert(std::is_sorted(kReservedWords.begin(), kReservedWords.end()));

// Two-character symbols, tried before single characters.
constexpr std::array<std::u16string_view, 5> kPairs = {u":=", u"..", u"<=", u">=", u"<>"};

constexpr StringView kSingles = u"()[],;:.+-*/=<>^@";

}  // namespace

bool TScriptToken::Is(StringView word) const { return SameAscii(Text, word); }

TScriptLexer::TScriptLexer(String text) { SetText(std::move(text)); }

void TScriptLexer::SetText(String text) {
  // Swapped rather than assigned: an empty text gives the old one's
  // memory back.
  String(std::move(text)).swap(fText);
  fState = TScanState{};
  fToken = TScriptToken{};
  fTokenEnd = 0;
  fHasPeek = false;
  fPeek = TScriptToken{};
  fCommentCount = 0;
  fUnterminatedComments = 0;
}

bool TScriptLexer::IsReservedWord(StringView word) {
  // The shortest reserved words have 2 letters (`as`) and the longest 14 (`implementation`), so
  // other lengths skip the copy and the search; a longer new word needs this limit raised.
  if (word.size() < 2 || word.size() > 14) return false;
  String lower(word);
  for (auto& c : lower) c = AsciiLower(c);
  return std::binary_search(kReservedWords.begin(), kReservedWords.end(), StringView(lower));
}

// Needs state.Pos on a CR or LF. CR LF counts as one break: with CR at offset 4 and LF at 5, Pos
// and LineStart both become 6 and Line rises by one.
void TScriptLexer::LineBreakAt(TScanState& state) {
  const Integer n = Integer(fText.size());
  if (fText[size_t(state.Pos)] == u'\r' && state.Pos + 1 < n && fText[size_t(state.Pos) + 1] == u'\n')
    state.Pos += 2;
  else
    state.Pos += 1;
  ++state.Line;
  state.LineStart = state.Pos;
}

void TScriptLexer::SkipBlanksAndComments(TScanState& state) {
  const Integer n = Integer(fText.size());
  const Char* t = fText.data();
  while (state.Pos < n) {
    const Char c = t[state.Pos];
    if (c == u'\r' || c == u'\n') {
      LineBreakAt(state);
    } else if (c <= u' ' || c == 0xA0 || c == 0xFEFF) {
      ++state.Pos;
    } else if (c == u'/' && state.Pos + 1 < n && t[state.Pos + 1] == u'/') {
      // Peek passes through here too, but Next adopts its result without scanning again, so a
      // comment is counted once.
      ++fCommentCount;
      while (state.Pos < n && t[state.Pos] != u'\r' && t[state.Pos] != u'\n') ++state.Pos;
    } else if (c == u'{' || (c == u'(' && state.Pos + 1 < n && t[state.Pos + 1] == u'*')) {
      ++fCommentCount;
      // The opening mark fixes the closing one: `*)` inside braces and `}` inside `(*` are plain
      // text, and comments do not nest.
      const bool brace = c == u'{';
      state.Pos += brace ? 1 : 2;
      bool closed = false;
      while (state.Pos < n) {
        const Char d = t[state.Pos];
        if (brace && d == u'}') {
          ++state.Pos;
          closed = true;
          break;
        }
        if (!brace && d == u'*' && state.Pos + 1 < n && t[state.Pos + 1] == u')') {
          state.Pos += 2;
          closed = true;
          break;
        }
        if (d == u'\r' || d == u'\n')
          LineBreakAt(state);
        else
          ++state.Pos;
      }
      if (!closed) ++fUnterminatedComments;
    } else {
      return;
    }
  }
}

// Leaves state just behind the token. The position fields are taken after blanks are skipped, so
// they point at the token's first character.
TScriptToken TScriptLexer::Scan(TScanState& state) {
  SkipBlanksAndComments(state);
  TScriptToken tok;
  tok.Pos = state.Pos;
  tok.Line = state.Line;
  tok.LineStart = state.LineStart;
  const Integer n = Integer(fText.size());
  const Char* t = fText.data();
  Integer p = state.Pos;
  if (p >= n) {
    tok.Kind = TScriptTokenKind::Eof;
    return tok;
  }
  const Char c = t[p];
  if (IsIdentStart(c)) {
    while (p < n && IsIdentPart(t[p])) ++p;
    tok.Text.assign(t + state.Pos, t + p);
    tok.Kind = IsReservedWord(tok.Text) ? TScriptTokenKind::Keyword : TScriptTokenKind::Identifier;
  } else if (IsDigit(c) || (c == u'$' && p + 1 < n && IsHexDigit(t[p + 1]))) {
    if (c == u'$') {
      ++p;
      while (p < n && IsHexDigit(t[p])) ++p;
    } else {
      while (p < n && IsDigit(t[p])) ++p;
      // A fraction needs a digit after the point: "1..5" is a range.
      if (p + 1 < n && t[p] == u'.' && IsDigit(t[p + 1])) {
        ++p;
        while (p < n && IsDigit(t[p])) ++p;
      }
      if (p < n && (t[p] == u'e' || t[p] == u'E')) {
        // The exponent is tried with a second index and accepted only if a digit follows: `2e-3`
        // is one number, while `2end` gives the number 2 and then the word `end`.
        Integer q = p + 1;
        if (q < n && (t[q] == u'+' || t[q] == u'-')) ++q;
        if (q < n && IsDigit(t[q])) {
          p = q;
          while (p < n && IsDigit(t[p])) ++p;
        }
      }
    }
    tok.Kind = TScriptTokenKind::Number;
    tok.Text.assign(t + state.Pos, t + p);
  } else if (c == u'\'' || (c == u'#' && p + 1 < n && IsDigit(t[p + 1])) ||
             (c == u'#' && p + 2 < n && t[p + 1] == u'$' && IsHexDigit(t[p + 2]))) {
    // Quoted parts and character codes run together into one constant.
    for (;;) {
      if (p < n && t[p] == u'\'') {
        ++p;
        bool closed = false;
        while (p < n && t[p] != u'\r' && t[p] != u'\n') {
          if (t[p] == u'\'') {
            // A doubled quote stands for one quote within the text: in `'it''s'` the scan steps
            // over both and goes on.
            if (p + 1 < n && t[p + 1] == u'\'') {
              p += 2;
              continue;
            }
            ++p;
            closed = true;
            break;
          }
          ++p;
        }
        // The line break is left unread for the next scan, which counts the line.
        if (!closed) {
          tok.Unterminated = true;
          break;
        }
      } else if (p + 1 < n && t[p] == u'#' && IsDigit(t[p + 1])) {
        ++p;
        while (p < n && IsDigit(t[p])) ++p;
      } else if (p + 2 < n && t[p] == u'#' && t[p + 1] == u'$' && IsHexDigit(t[p + 2])) {
        p += 2;
        while (p < n && IsHexDigit(t[p])) ++p;
      } else {
        break;
      }
    }
    tok.Kind = TScriptTokenKind::String;
    tok.Text.assign(t + state.Pos, t + p);
  } else {
    tok.Kind = TScriptTokenKind::Unknown;
    if (p + 1 < n) {
      const StringView two(t + p, 2);
      for (auto pair : kPairs)
        if (two == pair) {
          tok.Kind = TScriptTokenKind::Symbol;
          p += 2;
          break;
        }
    }
    if (tok.Kind == TScriptTokenKind::Unknown) {
      if (kSingles.find(c) != StringView::npos) tok.Kind = TScriptTokenKind::Symbol;
      ++p;
    }
    tok.Text.assign(t + state.Pos, t + p);
  }
  tok.Length = p - state.Pos;
  state.Pos = p;
  return tok;
}

const TScriptToken& TScriptLexer::Next() {
  if (fHasPeek) {
    // The state has to be taken over together with the token, otherwise the peeked token would be
    // scanned a second time.
    fToken = std::move(fPeek);
    fState = fPeekState;
    fHasPeek = false;
  } else {
    fToken = Scan(fState);
  }
  fTokenEnd = fToken.Kind == TScriptTokenKind::Eof ? Integer(fText.size()) : fToken.Pos + fToken.Length;
  return fToken;
}

const TScriptToken& TScriptLexer::Peek() {
  if (!fHasPeek) {
    // Works on a copy so that fState still stands behind the current token; repeated calls return
    // the stored token without scanning.
    fPeekState = fState;
    fPeek = Scan(fPeekState);
    fHasPeek = true;
  }
  return fPeek;
}

void TScriptLexer::SkipToEnd() {
  // Drops a stored look-ahead, which the next call of Next would otherwise return.
  fHasPeek = false;
  fState.Pos = Integer(fText.size());
  // The line count of the skipped text is not needed by anyone: the end
  // token keeps the line of the token it replaces.
  TScriptToken end;
  end.Kind = TScriptTokenKind::Eof;
  end.Pos = fState.Pos;
  end.Line = fToken.Line;
  end.LineStart = fToken.LineStart;
  fToken = end;
  fTokenEnd = fState.Pos;
}

// Walks the source by switching between quoted parts and `#` codes: `'a'#13'b'` gives three
// characters, a, CR and b. A quote that is never closed runs to the end of the input.
String TScriptLexer::StringValue(StringView s) {
  String out;
  size_t p = 0;
  const size_t n = s.size();
  while (p < n) {
    if (s[p] == u'\'') {
      ++p;
      while (p < n) {
        if (s[p] == u'\'') {
          if (p + 1 < n && s[p + 1] == u'\'') {
            out.push_back(u'\'');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        out.push_back(s[p++]);
      }
    } else if (s[p] == u'#') {
      ++p;
      unsigned long code = 0;
      bool any = false;
      bool tooBig = false;
      if (p < n && s[p] == u'$') {
        ++p;
        while (p < n && IsHexDigit(s[p])) {
          const Char h = s[p++];
          const unsigned d = IsDigit(h) ? unsigned(h - u'0') : unsigned(AsciiLower(h) - u'a' + 10);
          code = code * 16 + d;
          // Clamping at 0x10000 keeps the next multiplication far from overflow however many
          // digits follow, while tooBig remembers that the code must be dropped.
          if (code > 0xFFFF) tooBig = true, code = 0x10000;
          any = true;
        }
      } else {
        while (p < n && IsDigit(s[p])) {
          code = code * 10 + unsigned(s[p++] - u'0');
          if (code > 0xFFFF) tooBig = true, code = 0x10000;
          any = true;
        }
      }
      if (any && !tooBig) out.push_back(Char(code));
    } else {
      ++p;  // not part of a constant
    }
  }
  return out;
}

}  // namespace script
